#include "driver_status.h"

#include "carrier_state.h"
#include "demod_registers.h"

namespace driverstatus {
namespace {
using namespace carrierstate;

// The Linux drivers' own mapping, read register by register from their read_status:
//  - stv0299.c: signal = 0xFF - reg 0x18 (the AGC2 integrator's high byte), FE_HAS_SIGNAL when
//    signal > 10; reg 0x1B (VSTATUS): 0x80 FE_HAS_CARRIER, 0x10 FE_HAS_VITERBI, 0x08
//    FE_HAS_SYNC, all three (0x98) FE_HAS_LOCK.
//  - stv0288.c: reg 0x24 (VSTATUS), 0xFF read as 0: 0x80 FE_HAS_CARRIER | FE_HAS_SIGNAL,
//    0x10 FE_HAS_VITERBI, 0x08 FE_HAS_LOCK; it never reports FE_HAS_SYNC.
const DriverRules kStv0299Driver{
    DemodChip::STV0299B,
    demodregisters::kStv0299b.status,
    {{0x80, kCarrier}, {0x10, kInnerCode}, {0x08, kSync}, {0x98, kLock}},
    4,
    demodregisters::kStv0299b.agc2,
    10,
    false};
const DriverRules kStv0288Driver{DemodChip::STV0288,
                                 demodregisters::kStv0288.status,
                                 {{0x80, kCarrier | kSignal}, {0x10, kInnerCode}, {0x08, kLock}},
                                 3,
                                 -1,
                                 0,
                                 true};
}  // namespace

const DriverRules& rulesOf(DemodChip chip) {
  return chip == DemodChip::STV0288 ? kStv0288Driver : kStv0299Driver;
}

uint32_t kernelStatus(DemodChip chip, uint8_t statusByte, uint8_t signalByte) {
  const DriverRules& driver = rulesOf(chip);
  const uint8_t status = driver.allOnesIsNothing && statusByte == 0xFF ? 0 : statusByte;
  uint32_t bits = 0;
  if (driver.signalRegister >= 0 && 0xFF - signalByte > driver.signalAbove)
    bits |= kSignal;
  for (size_t i = 0; i < driver.ruleCount; ++i) {
    if ((status & driver.rules[i].mask) == driver.rules[i].mask)
      bits |= driver.rules[i].bits;
  }
  return bits;
}

}  // namespace driverstatus
