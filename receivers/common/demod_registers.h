#pragma once
// Where each satellite demodulator keeps each reading, and how it scales them: the register
// map that the simulated receiver writes and the emulated PC cards answer from.

#include "demod_chip.h"

namespace demodregisters {

// The satellite demodulator's I2C address on every card and receiver that carries one.
inline constexpr int kAddress = 0x68;
// Register 0x00: the chip's identification.
inline constexpr int kIdentificationRegister = 0x00;
inline constexpr int kStv0299bId = 0xA1;
inline constexpr int kStv0288Id = 0x11;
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

// The map of a satellite chip (the STV0299B's for anything else).
constexpr const ChipRegisters& registersOf(DemodChip chip) {
  return chip == DemodChip::STV0288 ? kStv0288 : kStv0299b;
}

}  // namespace demodregisters
