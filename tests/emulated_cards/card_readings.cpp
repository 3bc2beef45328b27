#include "card_readings.h"

#include <linux/dvb/frontend.h>

#include <algorithm>
#include <cmath>

#include "demod_registers.h"
#include "driver_status.h"
#include "signal_math.h"

namespace emulatedcard {
namespace {

void put(RegisterFile& regs, int reg, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) {
    const int shift = 8 * (width - 1 - i);
    regs[static_cast<size_t>(reg + i)] = static_cast<uint8_t>((value >> shift) & 0xFF);
  }
}

uint32_t get(const RegisterFile& regs, int reg, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i)
    value = (value << 8) | regs[static_cast<size_t>(reg + i)];
  return value;
}

// The host's FEC code (0 automatic, 1 1/2, 2 2/3, 3 3/4, 4 5/6, 5 7/8) for the kernel's.
int hostFec(uint32_t fec) {
  switch (fec) {
    case FEC_1_2:
      return 1;
    case FEC_2_3:
      return 2;
    case FEC_3_4:
      return 3;
    case FEC_5_6:
      return 4;
    case FEC_7_8:
      return 5;
    default:
      return 0;
  }
}

uint16_t clamp16(long value) {
  return static_cast<uint16_t>(std::clamp(value, 0L, 65535L));
}

// The bit-error ratio before and after the inner code for a margin over the lock threshold.
double preBer(double marginDb) {
  return 1e-2 * signalmath::errorCount(marginDb) / 65535.0;
}

}  // namespace

RegisterFile chipRegisters(DemodChip chip, const Reading& reading, const TunedParameters& tuned,
                           double carrierOffsetKHz) {
  RegisterFile regs{};
  const demodregisters::ChipRegisters& map = demodregisters::registersOf(chip);
  regs[demodregisters::kIdentificationRegister] =
      chip == DemodChip::STV0288 ? demodregisters::kStv0288Id : demodregisters::kStv0299bId;
  regs[demodregisters::kAgcDirectionRegister] = 0x00;
  const int rate = signalmath::codeRateIndex(chip, hostFec(tuned.innerFec));
  // The carrier is found only once the tune has settled; before that the chip searches.
  const bool locked = reading.locked;
  regs[static_cast<size_t>(map.status)] = signalmath::statusByte(locked, reading.marginDb, rate);
  regs[static_cast<size_t>(map.agc1)] =
      signalmath::agc1ByteForPercent(static_cast<int>(std::lround(20 + 60 * reading.level)), false);
  put(regs, map.symbolRate,
      locked ? signalmath::symbolRateValue(tuned.symbolRate, map.symbolRateDivisor) : 0, 3);
  put(regs, map.offset,
      static_cast<uint16_t>(
          signalmath::carrierOffsetValue(locked ? carrierOffsetKHz : 0.0, map.offsetClockKHz)),
      2);
  put(regs, map.agc2,
      signalmath::agc2ValueForPercent(static_cast<int>(std::lround(90 - 60 * reading.level))), 2);
  put(regs, map.errors, locked ? signalmath::errorCount(reading.marginDb) : 65535, 2);
  put(regs, map.noise, signalmath::noiseValueForSnr(reading.snrDb), 2);
  return regs;
}

double noiseRegisterDb(const RegisterFile& regs, DemodChip chip) {
  const demodregisters::ChipRegisters& map = demodregisters::registersOf(chip);
  return demodregisters::snrDbOfNoise(static_cast<int>(get(regs, map.noise, 2)));
}

unsigned frontendStatus(const CardKind& kind, const Reading& reading, const RegisterFile& regs) {
  if (kind.chip == DemodChip::STV0299B || kind.chip == DemodChip::STV0288) {
    // As the chip's kernel driver reads it, from the same registers the card's seam reads on
    // the registers path: the two can only agree.
    const driverstatus::DriverRules& driver = driverstatus::rulesOf(kind.chip);
    const uint8_t signal =
        driver.signalRegister >= 0 ? regs[static_cast<size_t>(driver.signalRegister)] : 0;
    return driverstatus::kernelStatus(kind.chip, regs[static_cast<size_t>(driver.statusRegister)],
                                      signal);
  }
  unsigned status = 0;
  if (reading.tuned && reading.level > 0)
    status |= FE_HAS_SIGNAL;
  if (reading.locked)
    status |= FE_HAS_CARRIER;
  // Within half a dB of the threshold the inner code does not hold yet.
  if (reading.locked && reading.marginDb >= 0.5)
    status |= FE_HAS_VITERBI | FE_HAS_SYNC | FE_HAS_LOCK;
  return status;
}

uint32_t readBackFrequency(const CardKind& kind, const Reading& reading, const RegisterFile& regs,
                           const TunedParameters& tuned, double carrierOffsetKHz) {
  if (!kind.satellite || kind.chip == DemodChip::STV0288)
    return tuned.frequency;
  if (kind.chip == DemodChip::STV0299B) {
    const demodregisters::ChipRegisters& map = demodregisters::registersOf(kind.chip);
    // stv0299_get_frontend, with the 88 MHz master clock of the cards that carry it.
    constexpr int32_t kMasterClockHz = 88000000;
    int32_t derotator = static_cast<int16_t>(get(regs, map.offset, 2));
    derotator *= kMasterClockHz >> 16;
    derotator += 500;
    derotator /= 1000;
    return static_cast<uint32_t>(static_cast<int64_t>(tuned.frequency) + derotator);
  }
  if (!reading.locked)
    return tuned.frequency;
  return static_cast<uint32_t>(static_cast<int64_t>(tuned.frequency) +
                               std::lround(carrierOffsetKHz));
}

V3Readings v3Readings(const CardKind& kind, const Reading& reading, const RegisterFile& regs) {
  V3Readings v;
  if (kind.chip == DemodChip::STV0299B || kind.chip == DemodChip::STV0288) {
    // The chips' kernel drivers: strength from the AGC2 level, SNR from the noise value, the
    // error count as it stands; no unit in any of them.
    const demodregisters::ChipRegisters& map = demodregisters::registersOf(kind.chip);
    const long signal = 0xFFFFL - static_cast<long>(get(regs, map.agc2, 2));
    v.strength = clamp16(signal * 5 / 4);
    const long xsnr = 0xFFFFL - static_cast<long>(get(regs, map.noise, 2));
    v.snr = clamp16(3 * (xsnr - 0xA100L));
    v.ber = get(regs, map.errors, 2);
    return v;
  }
  // A driver with relative statistics hands the same values to the old calls.
  v.snr = clamp16(std::lround(std::clamp(reading.snrDb, 0.0, 30.0) / 30.0 * 65535));
  v.strength = clamp16(std::lround(reading.level * 65535));
  v.ber = reading.locked ? signalmath::errorCount(reading.marginDb) : 65535;
  return v;
}

Statistics statistics(const CardKind& kind, const Reading& reading, const TunedParameters& tuned,
                      long tuneDelayMs) {
  Statistics s;
  const Statistic none{FE_SCALE_NOT_AVAILABLE, 0};
  s = {none, none, none, none, none, none, none, none};
  if (kind.statistics == StatisticsScale::relative) {
    const V3Readings v = v3Readings(kind, reading, RegisterFile{});
    s.strength = {FE_SCALE_RELATIVE, v.strength};
    if (reading.settled)
      s.cnr = {FE_SCALE_RELATIVE, v.snr};
    return s;
  }
  if (kind.statistics != StatisticsScale::decibel)
    return s;
  // Strength in 0.001 dBm: -70 dBm with no signal up to -40 dBm at full level.
  s.strength = {FE_SCALE_DECIBEL, std::lround((-70.0 + 30.0 * reading.level) * 1000)};
  if (reading.settled)
    s.cnr = {FE_SCALE_DECIBEL, std::lround(reading.snrDb * 1000)};
  if (!reading.locked)
    return s;
  const double lockedSeconds = std::max(0L, reading.msSinceTune - tuneDelayMs) / 1000.0;
  // QPSK carries two bits a symbol; a terrestrial multiplex about 20 Mbit/s.
  const double bitsPerSecond = kind.satellite ? 2.0 * tuned.symbolRate : 20e6;
  const double totalBits = std::floor(bitsPerSecond * lockedSeconds);
  const double pre = preBer(reading.marginDb);
  const double post = pre * pre;
  const double totalBlocks = std::floor(totalBits / (188 * 8));
  s.preTotalBits = {FE_SCALE_COUNTER, static_cast<int64_t>(totalBits)};
  s.preErrorBits = {FE_SCALE_COUNTER, static_cast<int64_t>(std::floor(totalBits * pre))};
  s.postTotalBits = s.preTotalBits;
  s.postErrorBits = {FE_SCALE_COUNTER, static_cast<int64_t>(std::floor(totalBits * post))};
  s.totalBlocks = {FE_SCALE_COUNTER, static_cast<int64_t>(totalBlocks)};
  s.errorBlocks = {FE_SCALE_COUNTER,
                   static_cast<int64_t>(std::floor(totalBlocks * std::min(1.0, post * 188 * 8)))};
  return s;
}

}  // namespace emulatedcard
