/*
 * Pure conversions from a frontend's figures to the emulated chips' register values and the host's
 * readings. Relative figures run over 0..65535 and map linearly onto a dB full scale and back,
 * while dB figures arrive in thousandths. The register encodings the finder inverts come from
 * signal_math, so this code only scales, clamps and picks the inputs. noSignalRegisters() builds a
 * whole register image for a card that is gone.
 */
#include "statistics_registers.h"

// <linux/dvb/frontend.h> uses the ioctl macros without including their header.
#include <sys/ioctl.h>

#include <linux/dvb/frontend.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "signal_math.h"

namespace cardmath {
namespace {
// The top of every relative scale, and the values the noise and error registers hold with no
// signal.
constexpr int64_t kFullRelative = 65535;
constexpr uint16_t kWorstNoise = 65535;
constexpr uint16_t kMostErrors = 65535;
// No code rate is written "6/..": the finder's caption "FEC 6?" says the rate is unknown.
constexpr int kUnknownCodeRate = 6;
// Signal strength in dBm: a tuner's input runs from about -90 dBm (barely there) to -20 dBm
// (far more than a dish delivers); the AGC bars span that.
constexpr double kWeakestDbm = -90.0;
constexpr double kStrongestDbm = -20.0;

// The host's FEC codes of a transponder record, which signal_math's table is indexed by.
struct FecRow {
  // Pairs each fe_code_rate with the host's FEC code; any rate not listed falls to
  // kUnknownCodeRate.
  int feCodeRate;
  int hostFec;
};
constexpr FecRow kFecRows[] = {
    {FEC_1_2, 1}, {FEC_2_3, 2}, {FEC_3_4, 3}, {FEC_5_6, 4}, {FEC_7_8, 5},
};

// The receiver's frontend status bits.
constexpr unsigned kReceiverSignal = 0x02;
// The bits receiverStatusWord() builds from FE_HAS_* status bits.
constexpr unsigned kReceiverLock = 0x08;
constexpr unsigned kReceiverCarrier = 0x10;
constexpr unsigned kReceiverViterbi = 0x20;
constexpr unsigned kReceiverSync = 0x40;
}  // namespace

// Example: with a 20 dB full scale, 32768 gives 32768 * 20 / 65535, about 10.0 dB; a negative
// value gives 0 dB and anything above 65535 the full scale.
double dbFromRelative(int64_t relative, double fullScaleDb) {
  const int64_t r = std::clamp<int64_t>(relative, 0, kFullRelative);
  return static_cast<double>(r) * fullScaleDb / static_cast<double>(kFullRelative);
}

// Example: 5 dB of 20 gives 0.25 * 65535 = 16383.75, rounded to 16384; negatives give 0 and
// anything above the full scale 65535.
uint16_t relativeFromDb(double db, double fullScaleDb) {
  const double fraction = std::clamp(db / fullScaleDb, 0.0, 1.0);
  return static_cast<uint16_t>(std::lround(fraction * kFullRelative));
}

std::optional<double> cnrDb(const CardFigure& cnr, double fullScaleDb) {
  switch (cnr.scale) {
    case CardFigure::Scale::decibel:
      // The driver gives thousandths of a dB: 9600 reads 9.6 dB.
      return static_cast<double>(cnr.value) / 1000.0;
    case CardFigure::Scale::relative:
      return dbFromRelative(cnr.value, fullScaleDb);
    case CardFigure::Scale::none:
      break;
  }
  return std::nullopt;
}

uint16_t noiseRegister(std::optional<double> db) {
  return db ? signalmath::noiseValueForSnr(*db) : kWorstNoise;
}

uint8_t terrestrialQualityRegister(std::optional<double> db) {
  return db ? signalmath::terrestrialQuality(*db) : 0;
}

uint16_t strengthRelative(const CardFigure& strength) {
  switch (strength.scale) {
    case CardFigure::Scale::relative:
      // A relative figure is only clamped into 0..65535.
      return static_cast<uint16_t>(std::clamp<int64_t>(strength.value, 0, kFullRelative));
    case CardFigure::Scale::decibel: {
      // Example: -55000 is -55 dBm, (-55 + 90) / 70 = 0.5, and 0.5 * 65535 = 32767.5 rounds to
      // 32768.
      const double dbm = static_cast<double>(strength.value) / 1000.0;
      const double fraction =
          std::clamp((dbm - kWeakestDbm) / (kStrongestDbm - kWeakestDbm), 0.0, 1.0);
      return static_cast<uint16_t>(std::lround(fraction * kFullRelative));
    }
    case CardFigure::Scale::none:
      break;
  }
  return 0;
}

namespace {
int strengthPercent(uint16_t strength) {
  // Truncates: 32768 * 100 / 65535 gives 50, and 65535 gives 100.
  return static_cast<int>(strength * 100 / kFullRelative);
}
}  // namespace

uint16_t agc2Register(uint16_t strength) {
  return signalmath::agc2ValueForPercent(strengthPercent(strength));
}

uint8_t agc1Register(uint16_t strength) {
  return signalmath::agc1ByteForPercent(strengthPercent(strength), false);
}

int codeRateIndex(int feCodeRate) {
  // Finds the host FEC code for the card's rate and lets signal_math number it as the STV0299B
  // does.
  for (const FecRow& row : kFecRows) {
    if (row.feCodeRate == feCodeRate)
      return signalmath::codeRateIndex(DemodChip::STV0299B, row.hostFec);
  }
  return kUnknownCodeRate;
}

uint8_t statusRegister(uint32_t feStatus, int feCodeRate) {
  return signalmath::statusBits((feStatus & FE_HAS_LOCK) != 0, (feStatus & FE_HAS_VITERBI) != 0,
                                (feStatus & FE_HAS_SYNC) != 0, codeRateIndex(feCodeRate));
}

unsigned receiverStatusWord(uint32_t feStatus) {
  // Each listed FE_HAS_* bit sets its own receiver bit; any other status bit is dropped.
  unsigned word = 0;
  if (feStatus & FE_HAS_SIGNAL)
    word |= kReceiverSignal;
  if (feStatus & FE_HAS_LOCK)
    word |= kReceiverLock;
  if (feStatus & FE_HAS_CARRIER)
    word |= kReceiverCarrier;
  if (feStatus & FE_HAS_VITERBI)
    word |= kReceiverViterbi;
  if (feStatus & FE_HAS_SYNC)
    word |= kReceiverSync;
  return word;
}

uint64_t errorsSince(uint64_t counter, std::optional<uint64_t> previous) {
  // Example: previous 1000 and counter 1250 give 250; counter 40 after a reset gives 40; with no
  // previous the whole counter counts.
  if (previous && counter >= *previous)
    return counter - *previous;
  return counter;
}

uint16_t errorRegister(bool locked, uint64_t errors) {
  // Without lock 65535 whatever the count; with lock, 70000 errors clamp to 65535.
  if (!locked)
    return kMostErrors;
  return static_cast<uint16_t>(std::min<uint64_t>(errors, kMostErrors));
}

uint32_t symbolRateRegister(uint32_t symbolsPerSecond) {
  return signalmath::symbolRateValue(symbolsPerSecond, kEmulatedMap.symbolRateDivisor);
}

int16_t offsetRegister(uint32_t requestedKHz, uint32_t readBackKHz) {
  // A 0 on either side is unknown, so no offset is written.
  if (requestedKHz == 0 || readBackKHz == 0)
    return 0;
  // Positive when the card found the carrier below the request: 1000000 asked and 999500 read back
  // give +500 kHz, which the finder subtracts to show 999500.
  const double offsetKHz = static_cast<double>(requestedKHz) - static_cast<double>(readBackKHz);
  return signalmath::carrierOffsetValue(offsetKHz, kEmulatedMap.offsetClockKHz);
}

uint8_t polarisationByte(int lnbVolts) {
  // Only exactly 18 V sets the horizontal bit; any other voltage, 0 included, reads 0x00.
  return lnbVolts == 18 ? demodregisters::kPolarisationHorizontalBit : 0x00;
}

std::string scaleText(double db) {
  char text[32];
  // %g writes 30 as "30" and 19.2 as "19.2", with no trailing zeros.
  std::snprintf(text, sizeof text, "0..%g dB", db);
  return text;
}

std::array<uint8_t, 256> noSignalRegisters(DemodChip chip) {
  const demodregisters::ChipRegisters& map = demodregisters::registersOf(chip);
  // Zero-initialised, so every register not set below (lock, AGC, symbol rate, offset) reads 0.
  std::array<uint8_t, 256> regs{};
  regs[demodregisters::kIdentificationRegister] = static_cast<uint8_t>(
      chip == DemodChip::STV0288 ? demodregisters::kStv0288Id : demodregisters::kStv0299bId);
  // The noise value for 0 dB, high byte first, at the chip's noise register and the one after it.
  const uint16_t noise = noiseRegister(0.0);
  regs[static_cast<size_t>(map.noise)] = static_cast<uint8_t>(noise >> 8);
  regs[static_cast<size_t>(map.noise + 1)] = static_cast<uint8_t>(noise & 0xFF);
  // The most errors, 65535, high byte first, at the chip's error register and the one after it.
  regs[static_cast<size_t>(map.errors)] = static_cast<uint8_t>(kMostErrors >> 8);
  regs[static_cast<size_t>(map.errors + 1)] = static_cast<uint8_t>(kMostErrors & 0xFF);
  return regs;
}

}  // namespace cardmath
