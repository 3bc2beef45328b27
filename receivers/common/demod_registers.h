#pragma once
// Where each demodulator keeps each reading, and how it scales them: the one register map on
// this side of the plug-in, which the simulated receiver writes, the PC card's seam reads and
// emulates, and the emulated PC cards answer from. It restates the module's own table
// (sat/demod/register_map.h), and a test holds the two together.

#include "demod_chip.h"

namespace demodregisters {

// The satellite demodulator's I2C address on every card and receiver that carries one.
inline constexpr int kAddress = 0x68;
// Register 0x00: the chip's identification.
inline constexpr int kIdentificationRegister = 0x00;
inline constexpr int kStv0299bId = 0xA1;
inline constexpr int kStv0288Id = 0x11;
// What an STV0299 answers at register 0x00 while in standby (after its last user closed it).
inline constexpr int kStv0299StandbyId = 0x80;
// Register 0x0F, bit 7: the AGC1 level counts down.
inline constexpr int kAgcDirectionRegister = 0x0F;

struct ChipRegisters {
  int status, agc1, symbolRate, offset, agc2, errors, noise;
  double symbolRateDivisor;  // value / divisor = kSym/s
  double offsetClockKHz;     // value * clock / 65536 = kHz
};
inline constexpr ChipRegisters kStv0299b{0x1B, 0x16, 0x1F,      0x22, 0x18,
                                         0x1D, 0x24, 190.65018, 88000};
inline constexpr ChipRegisters kStv0288{0x24, 0x16, 0x28,      0x2B,  0x20,
                                        0x26, 0x2D, 167.77216, 100000};

// The finder's SNR from the noise value: kFullScaleSnrDb at 0, falling kDbPerNoiseUnit per
// unit. The SNR scale of the satellite finder, and the scale a relative figure is laid over.
inline constexpr double kFullScaleSnrDb = 19.2;
inline constexpr double kDbPerNoiseUnit = 0.0017;
// The noise value for `snrDb` is (kFullScaleSnrDb - snrDb) / kDbPerNoiseUnit.
constexpr double snrDbOfNoise(int noise) {
  return kFullScaleSnrDb - kDbPerNoiseUnit * noise;
}

// The device at 0x08: on a satellite receiver a plain-read byte whose bit 3 is the
// polarisation (set: horizontal), on a terrestrial one the terrestrial demodulator.
inline constexpr int kSecondDeviceAddress = 0x08;
inline constexpr int kPolarisationHorizontalBit = 0x08;
inline constexpr int kTerrestrialId = 70;
// The terrestrial demodulator's quality: 0..255 over 0..kTerrestrialFullScaleDb.
inline constexpr int kTerrestrialQualityRegister = 0x1C;
inline constexpr double kTerrestrialFullScaleDb = 30.0;

// The map of a satellite chip (the STV0299B's for anything else).
constexpr const ChipRegisters& registersOf(DemodChip chip) {
  return chip == DemodChip::STV0288 ? kStv0288 : kStv0299b;
}

}  // namespace demodregisters
