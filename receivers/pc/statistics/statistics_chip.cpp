/*
 * Keeps one refresh of frontend readings, mirrors them into an I2C bus model as register bytes,
 * and answers the host's SNR, strength, BER and status from the same readings. serve() decides
 * when a new refresh is due: each reading is served once per refresh, and asking again for one
 * already served starts the next. refresh() reads the card, turns the DVBv5 bit-error counter into
 * a count since the previous refresh, and rewrites the registers. The constructor writes the
 * no-signal registers before any refresh.
 */
#include "statistics_chip.h"

// <linux/dvb/frontend.h> uses the ioctl macros without including their header.
#include <sys/ioctl.h>

#include <linux/dvb/frontend.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "frontend_statistics.h"

using namespace cardmath;

// Type 2 is the one type satellite() rejects, and it never emulates the demodulator, whatever
// emulateDemodulator says.
StatisticsChip::StatisticsChip(CardCalls& cardCalls, int fd, int type, bool emulateDemodulator,
                               I2cBusModel& emulated)
    : calls(cardCalls),
      frontendFd(fd),
      frontendType(type),
      emulatesDemodulator(emulateDemodulator && type != 2),
      bus(emulated) {
  using namespace demodregisters;
  // On a satellite card the second device's plain read byte starts at 0, and the emulated
  // demodulator gets its identification and an AGC direction of 0; otherwise only the terrestrial
  // chip's identification is set.
  if (satellite()) {
    bus.setPlainReadByte(kSecondDeviceAddress, 0);
    if (emulatesDemodulator) {
      bus.setRegister(kAddress, kIdentificationRegister, kStv0299bId);
      bus.setRegister(kAddress, kAgcDirectionRegister, 0);
    }
  } else {
    bus.setRegister(kSecondDeviceAddress, kIdentificationRegister, kTerrestrialId);
  }
  // Until the first refresh the chip shows no signal.
  writeRegisters(HostSide{});
}

bool StatisticsChip::locked() const {
  return (readings.status & FE_HAS_LOCK) != 0;
}

// On a non-satellite card only the terrestrial quality register is live; on a satellite card only
// the emulated demodulator's seven mapped registers are, and none are when the seam does not
// emulate it.
bool StatisticsChip::liveRegister(int address, int reg) const {
  if (!satellite()) {
    return address == demodregisters::kSecondDeviceAddress &&
           reg == demodregisters::kTerrestrialQualityRegister;
  }
  if (!emulatesDemodulator || address != demodregisters::kAddress)
    return false;
  const demodregisters::ChipRegisters& map = kEmulatedMap;
  for (int live :
       {map.status, map.agc1, map.symbolRate, map.offset, map.agc2, map.errors, map.noise}) {
    if (reg == live)
      return true;
  }
  return false;
}

void StatisticsChip::serve(int reading, const HostSide& host) {
  // Example: SNR, then strength, then SNR again: the first call refreshes because nothing is read
  // yet, strength is served from that refresh, and the second SNR starts a new refresh, after
  // which served holds only SNR.
  if (!hasRefreshed || served.count(reading) != 0)
    refresh(host);
  served.insert(reading);
}

void StatisticsChip::refresh(const HostSide& host) {
  FrontendRead read;
  // With no descriptor (a card not reopened) the read counts as ENODEV, so it takes the gone path.
  if (frontendFd >= 0) {
    read = readFrontendStatistics(calls, frontendFd);
  } else {
    read.failure = ENODEV;
  }
  statisticsFailure = read.failure;
  cardGone = frontendGone(read.failure);
  readings = read.readings;
  errorCount.reset();
  // Example: counter reads of 1000 then 1250 give 250 errors, and a drop to 40 after a tune gives
  // 40. A DVBv3 count is used as it is; with neither figure errorCount stays empty.
  if (readings.answered && readings.bitErrorCounter) {
    // A count from the other counter than last time has no previous value to go from.
    if (readings.bitErrorCounterKind != lastCounterKind)
      lastCounter.reset();
    errorCount = errorsSince(*readings.bitErrorCounter, lastCounter);
    lastCounter = readings.bitErrorCounter;
    lastCounterKind = readings.bitErrorCounterKind;
  } else if (readings.answered && readings.v3ErrorCount) {
    errorCount = *readings.v3ErrorCount;
  }
  served.clear();
  hasRefreshed = true;
  writeRegisters(host);
}

std::optional<double> StatisticsChip::cnrDb() const {
  // A card that is gone has no signal: 0 dB, not the worst figure a failed read stands for.
  if (cardGone)
    return 0.0;
  return cardmath::cnrDb(readings.cnr, fullScaleDb());
}

// Writes `width` bytes high byte first from `reg` upward: 0x012345 with width 3 puts 0x01, 0x23
// and 0x45 at reg, reg+1 and reg+2.
void StatisticsChip::put(int reg, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) {
    const int shift = 8 * (width - 1 - i);
    bus.setRegister(demodregisters::kAddress, reg + i,
                    static_cast<uint8_t>((value >> shift) & 0xFF));
  }
}

void StatisticsChip::writeRegisters(const HostSide& host) {
  if (!satellite()) {
    bus.setRegister(demodregisters::kSecondDeviceAddress,
                    demodregisters::kTerrestrialQualityRegister,
                    terrestrialQualityRegister(cnrDb()));
    return;
  }
  if (!emulatesDemodulator)
    return;
  const demodregisters::ChipRegisters& map = kEmulatedMap;
  const uint16_t strength = strengthRelative(readings.strength);
  put(map.status, statusRegister(readings.status, readings.innerFec), 1);
  put(map.agc1, agc1Register(strength), 1);
  put(map.agc2, agc2Register(strength), 2);
  put(map.symbolRate, symbolRateRegister(readings.symbolRate), 3);
  // The offset compares the frequency the host asked for with the card's read-back;
  // offsetRegister() gives 0 when either is 0.
  put(map.offset, static_cast<uint16_t>(offsetRegister(host.requestedKHz, readings.frequencyKHz)),
      2);
  put(map.errors, errorRegister(locked(), errorCount.value_or(0)), 2);
  put(map.noise, noiseRegister(cnrDb()), 2);
}

int StatisticsChip::snr() const {
  const std::optional<double> db = cnrDb();
  // Without any CNR figure the host's SNR reads 0.
  return db ? relativeFromDb(*db, fullScaleDb()) : 0;
}

int StatisticsChip::signalStrength() const {
  return strengthRelative(readings.strength);
}

int StatisticsChip::ber() const {
  // Without lock BER reads 65535, as the error register does; -1 means locked but no error figure
  // of any kind; otherwise the count capped at INT_MAX.
  if (!locked())
    return errorRegister(false, 0);
  if (!errorCount)
    return -1;
  return static_cast<int>(std::min<uint64_t>(*errorCount, INT_MAX));
}

unsigned StatisticsChip::status() const {
  return receiverStatusWord(readings.status);
}
