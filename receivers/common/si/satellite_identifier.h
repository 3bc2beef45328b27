#pragma once
// Reads the NIT and the SDT of the transport stream the finder is locked on, through a demux, and
// says which satellite that is. Driven by the caller's loop with its clock: locked() when a lock
// begins, poll() on every turn (it never waits), lockLost() when the lock goes. What it says
// belongs to one lock: a new lock starts over, and a lost one ends the read.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "demux_calls.h"
#include "identification.h"
#include "si_tables.h"
#include "table_read.h"

// How long after lock the tables may take: the NIT comes at least every 10 s, plus margin.
inline constexpr int64_t kIdentificationTimeoutMs = 12000;

class SatelliteIdentifier {
 public:
  SatelliteIdentifier(DemuxCalls& calls, std::string demuxPath);
  ~SatelliteIdentifier();
  SatelliteIdentifier(const SatelliteIdentifier&) = delete;
  SatelliteIdentifier& operator=(const SatelliteIdentifier&) = delete;

  // A lock on a transponder of the satellite at `expected` (tenths of a degree, east positive)
  // at `nowMs` on the caller's clock.
  void locked(int expected, int64_t nowMs);
  void lockLost();
  // Another tune: whatever was read or is being read is dropped without a word.
  void forget();
  // Reads what is waiting and, once both tables are in or the time is up, gives the verdict and
  // closes the demux.
  void poll(int64_t nowMs);

  // Absent before the first lock and after a lock that was identified is lost.
  const std::optional<Identification>& identification() const { return current; }
  // This lock's NIT once it came whole (what --scan writes from).
  const std::optional<NetworkTable>& network() const { return nit; }
  // The milliseconds from lock to the verdict, once there is one.
  std::optional<int64_t> timeToVerdictMs() const { return verdictAfter; }
  // Descriptors this identifier holds open on the demux now (0, 1 or 2).
  int openDescriptors() const;

 private:
  void finish(int64_t nowMs);
  void close();

  DemuxCalls& calls;
  const std::string path;
  std::unique_ptr<TableRead> nitRead;
  std::unique_ptr<TableRead> sdtRead;
  std::optional<NetworkTable> nit;
  std::optional<ServiceTable> sdt;
  std::optional<Identification> current;
  std::optional<int64_t> verdictAfter;
  int expected = 0;
  int64_t lockedAt = 0;
  bool reading = false;
  std::string parseFault;
};
