/*
 * Keeps one lock's read of the NIT and the SDT as two TableRead instances on the same demux path.
 * locked() clears the previous lock's tables and verdict, then starts both readers; poll() drains
 * them, parses each table once it is complete, and ends the read on a read error, on both tables,
 * or on the timeout. finish() and the error path both record the time to verdict and close the
 * readers, so openDescriptors() then reports 0.
 */
#include "satellite_identifier.h"

#include <utility>

#include "table_parse.h"

SatelliteIdentifier::SatelliteIdentifier(DemuxCalls& c, std::string demuxPath)
    : calls(c), path(std::move(demuxPath)) {}

SatelliteIdentifier::~SatelliteIdentifier() {
  close();
}

int SatelliteIdentifier::openDescriptors() const {
  return (nitRead && nitRead->isOpen() ? 1 : 0) + (sdtRead && sdtRead->isOpen() ? 1 : 0);
}

// Drops both readers but keeps the tables, the verdict and its time, so they stay readable after
// the read ends.
void SatelliteIdentifier::close() {
  nitRead.reset();
  sdtRead.reset();
  reading = false;
}

void SatelliteIdentifier::locked(int expectedPosition, int64_t nowMs) {
  close();
  nit.reset();
  sdt.reset();
  verdictAfter.reset();
  parseFault.clear();
  expected = expectedPosition;
  lockedAt = nowMs;
  nitRead = std::make_unique<TableRead>(calls, path, kNitPid, kNitActual);
  sdtRead = std::make_unique<TableRead>(calls, path, kSdtPid, kSdtActual);
  std::string error;
  int err = 0;
  // The SDT reader is started only when the NIT reader started; `error` holds the line of
  // whichever failed, and the fault counts as a verdict at 0 ms.
  if (!nitRead->start(&error, &err) || !sdtRead->start(&error, &err)) {
    close();
    current = demuxFault(expected, error);
    verdictAfter = 0;
    return;
  }
  reading = true;
  current = readingIdentification(expected);
}

// A lock lost mid-read becomes a fault; a finished verdict is dropped, since it belonged to that
// lock. The time to verdict is kept.
void SatelliteIdentifier::lockLost() {
  if (reading)
    current = lockLostWhileReading(expected);
  else
    current.reset();
  close();
  nit.reset();
  sdt.reset();
}

void SatelliteIdentifier::forget() {
  close();
  current.reset();
  nit.reset();
  sdt.reset();
  verdictAfter.reset();
}

void SatelliteIdentifier::poll(int64_t nowMs) {
  if (!reading)
    return;
  nitRead->readWaiting();
  sdtRead->readWaiting();
  std::string why;
  // A table parses only while still absent. A parse failure leaves it absent and keeps the reason
  // for finish().
  if (!nit && nitRead->complete()) {
    NetworkTable table;
    if (parseNit(nitRead->sections(), &table, &why))
      nit = std::move(table);
    else
      parseFault = why;
  }
  if (!sdt && sdtRead->complete()) {
    ServiceTable table;
    if (parseSdt(sdtRead->sections(), &table, &why))
      sdt = std::move(table);
    else
      parseFault = why;
  }
  // When both readers have failed, the NIT's error is the one shown.
  const std::string& readError =
      !nitRead->readError().empty() ? nitRead->readError() : sdtRead->readError();
  if (!readError.empty()) {
    current = demuxFault(expected, readError);
    verdictAfter = nowMs - lockedAt;
    close();
    return;
  }
  // With kIdentificationTimeoutMs at 12000, a lock at 1000 ms is judged on the first poll at 13000
  // ms or later, if both tables have not come before.
  if ((nit && sdt) || nowMs - lockedAt >= kIdentificationTimeoutMs)
    finish(nowMs);
}

void SatelliteIdentifier::finish(int64_t nowMs) {
  current = judgeIdentification(expected, nit, sdt, nitRead->counts(), sdtRead->counts());
  // A parse failure is reported only when the judgement found nothing at all, so any table that
  // did parse takes precedence.
  if (current->state == IdentificationState::kNone && !parseFault.empty())
    current = demuxFault(expected, parseFault);
  verdictAfter = nowMs - lockedAt;
  close();
}
