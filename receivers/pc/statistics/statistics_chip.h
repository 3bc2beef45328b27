#pragma once
// The readings the seam makes from the card's frontend statistics (pc_devices.h says what the
// finder then shows): one refresh reads them (frontend_statistics.h) and writes the emulated
// chip's registers on an I2C bus model, and serves the host frontend's SNR(), SignalStrength(),
// BER() and Status(). A refresh serves each reading once; the first reading asked for a second
// time starts the next refresh.
//
// A card that is gone (its frontend answering ENODEV) reads as no signal at all: no lock, a
// CNR of 0 dB, no AGC, no symbol rate, the most errors.
//
// Not thread-safe: the seam calls it under its own lock.

#include <cstdint>
#include <optional>
#include <set>

#include "card_calls.h"
#include "i2c_bus_model.h"
#include "statistics_registers.h"

// What the host says at the moment of a call, asked before the seam takes its lock.
struct HostSide {
  int lnbVolts = 0;
  uint32_t requestedKHz = 0;
};

class StatisticsChip {
 public:
  // The readings a refresh serves once each besides the bus registers.
  enum Reading { snrReading = 0x10000, strengthReading, berReading, statusReading };
  static int registerReading(int address, int reg) { return address * 256 + reg; }

  // `emulateDemodulator`: the statistics paths, where the seam answers for the chip at 0x68 on
  // `bus`; on the registers path only the device at 0x08 is the seam's.
  StatisticsChip(CardCalls& calls, int frontendFd, int frontendType, bool emulateDemodulator,
                 I2cBusModel& bus);

  // A card back as a new device: its frontend is `fd`, and nothing is known of it yet.
  void setFrontend(int fd) {
    frontendFd = fd;
    statisticsFailure = 0;
    cardGone = false;
  }
  bool satellite() const { return frontendType != 2; }
  double fullScaleDb() const {
    return satellite() ? demodregisters::kFullScaleSnrDb : demodregisters::kTerrestrialFullScaleDb;
  }

  // Whether the register follows the statistics (so a read of it is a reading).
  bool liveRegister(int address, int reg) const;
  // Refreshes first when there is nothing yet or `reading` was served since the last refresh.
  void serve(int reading, const HostSide& host);

  bool refreshed() const { return hasRefreshed; }
  bool locked() const;
  // This refresh's error count; none when the card gave no error figure of any kind.
  const std::optional<uint64_t>& errors() const { return errorCount; }
  // The errno of the last refresh, 0 for success.
  int failure() const { return statisticsFailure; }
  const cardmath::CardReadings& now() const { return readings; }

  // The host frontend's readings of the last refresh.
  int snr() const;
  int signalStrength() const;
  int ber() const;
  unsigned status() const;

  // Writes the registers from the readings (at the start: no signal).
  void writeRegisters(const HostSide& host);

 private:
  void refresh(const HostSide& host);
  void put(int reg, uint32_t value, int width);
  std::optional<double> cnrDb() const;

  CardCalls& calls;
  int frontendFd;
  int frontendType;
  bool emulatesDemodulator;
  I2cBusModel& bus;

  bool hasRefreshed = false;
  bool cardGone = false;
  cardmath::CardReadings readings;
  std::optional<uint64_t> errorCount;
  std::optional<uint64_t> lastCounter;
  uint32_t lastCounterKind = 0;
  std::set<int> served;
  int statisticsFailure = 0;
};
