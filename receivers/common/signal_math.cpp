/*
 * Turns link-budget figures into raw values that demodulators and frontends report: noise, AGC,
 * symbol rate, carrier offset, error counts, status bytes and code-rate indexes. Each function
 * works alone. The only shared data are the code-rate table and the 0.5 dB margin that the
 * satellite and terrestrial status values need before they show sync.
 */
#include "signal_math.h"

#include "demod_registers.h"

#include <algorithm>
#include <cmath>

namespace signalmath {
namespace {
// Rows are looked up by fec. A code not in the table falls back to the first row, whose indexes
// equal those of 3/4.
struct CodeRateRow {
  int fec;       // the host's code in the transponder record
  int stv0299b;  // index in the chip's status byte
  int stv0288;
};
// 3/4 stands for an automatic or unknown code.
constexpr CodeRateRow kCodeRates[] = {
    {0, 1, 2},  // automatic: 3/4
    {1, 4, 0},  // 1/2
    {2, 0, 1},  // 2/3
    {3, 1, 2},  // 3/4
    {4, 2, 3},  // 5/6
    {5, 3, 4},  // 7/8
};
constexpr double kSyncMarginDb = 0.5;

double clamp(double v, double lo, double hi) {
  return std::min(hi, std::max(lo, v));
}
}  // namespace

double pointingLossDb(double azimuthDeg, double elevationDeg, double beamwidthDeg) {
  // The two errors combine into one off-axis angle: 0.3 and 0.4 degrees with a 1-degree beamwidth
  // give 0.5, a ratio of 0.5 and a loss of 3 dB.
  const double angle = std::hypot(azimuthDeg, elevationDeg);
  const double ratio = angle / beamwidthDeg;
  return std::min(kSidelobeFloorDb, 12.0 * ratio * ratio);
}

uint16_t noiseValueForSnr(double snrDb) {
  using demodregisters::kDbPerNoiseUnit;
  using demodregisters::kFullScaleSnrDb;
  // A higher SNR gives a smaller value; an SNR above full scale clamps to 0.
  return static_cast<uint16_t>(
      std::lround(clamp((kFullScaleSnrDb - snrDb) / kDbPerNoiseUnit, 0, 65535)));
}

uint8_t agc1ByteForPercent(int percent, bool inverted) {
  const int wanted = std::clamp(percent, 0, 100);
  int best = 0;
  int bestDistance = 1000;
  // Tries all 256 bytes against the finder's formula. Bytes above 127 are read as byte - 255, so
  // byte 0 shows 50, byte 127 shows 100 and byte 128 shows 0. On a tie the lower byte stays.
  for (int byte = 0; byte < 256; ++byte) {
    const int a = byte > 127 ? byte - 255 : byte;
    int shown = (a * 100 + 12800) / 255;
    if (inverted)
      shown = 100 - shown;
    const int distance = std::abs(shown - wanted);
    if (distance < bestDistance) {
      best = byte;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

uint16_t agc2ValueForPercent(int percent) {
  // Rounding up: 50 gives 32768, and 32768 * 100 / 65535 truncates to 50, where 32767 would show
  // 49.
  const int p = std::clamp(percent, 0, 100);
  // The smallest value the finder shows as p (it truncates value * 100 / 65535).
  return static_cast<uint16_t>((p * 65535 + 99) / 100);
}

uint32_t symbolRateValue(unsigned symbolsPerSecond, double divisor) {
  // 27 500 000 symbols/s with divisor 2 gives 27500 * 2 = 55000.
  const double value = std::round(symbolsPerSecond / 1000.0 * divisor);
  return static_cast<uint32_t>(clamp(value, 0, 0xFFFFFF));
}

int16_t carrierOffsetValue(double offsetKHz, double clockKHz) {
  // 500 kHz with a 1000 kHz clock gives 32768, clamped to 32767.
  return static_cast<int16_t>(std::lround(clamp(offsetKHz * 65536.0 / clockKHz, -32768, 32767)));
}

uint16_t errorCount(double marginDb) {
  if (marginDb <= 0)
    return 65535;
  // A margin of 1.25 dB gives 65535 / 10, rounded to 6554.
  return static_cast<uint16_t>(std::lround(65535.0 * std::pow(10.0, -marginDb / 1.25)));
}

uint8_t statusBits(bool carrierLock, bool fecLock, bool sync, int codeRateIndex) {
  unsigned byte = 0;
  if (carrierLock)
    byte |= 0x80;
  // Only three bits of the index fit; higher bits are masked off.
  if (fecLock)
    byte |= 0x10 | (static_cast<unsigned>(codeRateIndex) & 7);
  if (sync)
    byte |= 0x08;
  return static_cast<uint8_t>(byte);
}

uint8_t statusByte(bool locked, double marginDb, int codeRateIndex) {
  // Lock with less margin sets only the carrier bit.
  const bool synced = locked && marginDb >= kSyncMarginDb;
  return statusBits(locked, synced, synced, codeRateIndex);
}

int codeRateIndex(DemodChip chip, int fec) {
  const CodeRateRow* row = &kCodeRates[0];
  for (const CodeRateRow& r : kCodeRates) {
    if (r.fec == fec)
      row = &r;
  }
  return chip == DemodChip::STV0288 ? row->stv0288 : row->stv0299b;
}

uint8_t terrestrialQuality(double snrDb) {
  // 15 dB gives 0.5 * 255 = 127.5, rounded to 128.
  return static_cast<uint8_t>(std::lround(clamp(snrDb / 30.0, 0, 1) * 255));
}

int terrestrialStrength(double lossDb) {
  // On target this gives 55705; every 20 dB of loss divides it by ten.
  return static_cast<int>(std::lround(65535.0 * 0.85 * std::pow(10.0, -lossDb / 20.0)));
}

unsigned terrestrialStatus(bool locked, double marginDb) {
  if (!locked)
    return 0;
  // 0x08 is lock alone; 0x48 adds bit 6 for sync.
  return marginDb < kSyncMarginDb ? 0x08u : 0x48u;
}

}  // namespace signalmath
