#pragma once
// The kernel's frontend status bits (FE_READ_STATUS) worked out from a satellite demodulator's
// own registers, exactly as the chip's Linux driver works them out in its read_status. On the
// registers path the module already reads those registers at every refresh, so the card's
// seam names the carrier's state in the kernel's words without asking the kernel; the emulated
// cards' drivers answer FE_READ_STATUS from the same rules, so the two cannot disagree.

#include <cstddef>
#include <cstdint>

#include "demod_chip.h"

namespace driverstatus {

// One line of a driver's read_status: when every bit of `mask` is set in the chip's status
// register, the driver reports `bits` (carrierstate's FE_HAS_* values).
struct StatusRule {
  uint8_t mask;
  uint32_t bits;
};

struct DriverRules {
  DemodChip chip;
  int statusRegister;
  StatusRule rules[4];
  size_t ruleCount;
  // FE_HAS_SIGNAL from an AGC register, when 0xFF minus its value exceeds `signalAbove`; -1:
  // the driver takes the signal from the status register (a rule above).
  int signalRegister;
  int signalAbove;
  // The driver reads a status of 0xFF (a bus answering all ones) as 0.
  bool allOnesIsNothing;
};

// The drivers' rules, one per chip (the STV0299B's for any other chip).
const DriverRules& rulesOf(DemodChip chip);

// The status bits the chip's driver reports for these register values. `signalByte` is the
// value of rulesOf(chip).signalRegister; it is ignored where the driver reads none.
uint32_t kernelStatus(DemodChip chip, uint8_t statusByte, uint8_t signalByte);

}  // namespace driverstatus
