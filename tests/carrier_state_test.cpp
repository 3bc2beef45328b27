// The carrier's state in the kernel's words: every receiver's panel names it so, and a chip's
// carrier bit alone never reads as lock.

// <linux/dvb/frontend.h> uses the ioctl macros without including their header.
#include <sys/ioctl.h>

#include <gtest/gtest.h>
#include <linux/dvb/frontend.h>

#include "carrier_state.h"
#include "driver_status.h"
#include "signal_math.h"

using namespace carrierstate;

TEST(CarrierState, NamesTheSetBitsInTheKernelsOrderAndSaysWhenThereIsNoLock) {
  struct Case {
    uint32_t status;
    const char* text;
  };
  const Case cases[] = {
      {0, "no signal"},
      {kSignal, "signal; no lock"},
      {kSignal | kCarrier, "signal, carrier; no lock"},
      {kSignal | kCarrier | kInnerCode, "signal, carrier, inner code; no lock"},
      {kSignal | kCarrier | kInnerCode | kSync, "signal, carrier, inner code, sync; no lock"},
      {kSignal | kCarrier | kInnerCode | kSync | kLock, "signal, carrier, inner code, sync, lock"},
      // A carrier without the signal bit (some drivers set only what they measure).
      {kCarrier, "carrier; no lock"},
      // Bits beyond lock (FE_TIMEDOUT, FE_REINIT) name nothing.
      {0x20 | 0x40, "no signal"},
      {kSignal | 0x20, "signal; no lock"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text(c.status), c.text) << c.status;
}

TEST(CarrierState, TheSimulatedChipsStatusReadsAsADriverReadsIt) {
  // The model's status byte (carrier lock bit 7, FEC bit 4, sync bit 3 half a dB above the
  // threshold) in the kernel's bits: lock only with carrier, inner code and sync.
  struct Case {
    bool signal;
    bool locked;
    double marginDb;
    uint32_t status;
  };
  const Case cases[] = {
      {false, false, -20, 0},
      {true, false, -1, kSignal},
      {true, true, 0.0, kSignal | kCarrier},
      {true, true, 0.49, kSignal | kCarrier},
      {true, true, 0.5, kSignal | kCarrier | kInnerCode | kSync | kLock},
      {true, false, 5, kSignal},  // no carrier, no matter the margin
  };
  for (const Case& c : cases) {
    EXPECT_EQ(signalmath::frontendStatus(c.signal, c.locked, c.marginDb), c.status)
        << c.signal << c.locked << c.marginDb;
    // The status byte the model writes for the finder says the same.
    const uint8_t byte = signalmath::statusByte(c.locked, c.marginDb, 2);
    EXPECT_EQ((byte & 0x80) != 0, (c.status & kCarrier) != 0);
    EXPECT_EQ((byte & 0x10) != 0, (c.status & kInnerCode) != 0);
    EXPECT_EQ((byte & 0x08) != 0, (c.status & kSync) != 0);
  }
}

static_assert(kSignal == FE_HAS_SIGNAL && kCarrier == FE_HAS_CARRIER &&
                  kInnerCode == FE_HAS_VITERBI && kSync == FE_HAS_SYNC && kLock == FE_HAS_LOCK,
              "the kernel's status bits");

TEST(CarrierState, AChipsRegistersReadAsItsKernelDriverReadsThem) {
  // stv0288.c and stv0299.c's read_status, bit by bit: the STV0299 takes the signal from its
  // AGC2 register (0xFF - value > 10) and locks only with carrier, Viterbi and sync; the STV0288
  // takes the signal from the carrier bit, locks on the sync bit alone, never says sync, and
  // reads a status of 0xFF as nothing.
  struct Case {
    DemodChip chip;
    uint8_t status;
    uint8_t signal;  // the STV0299's register 0x18; the STV0288's driver reads none
    uint32_t bits;
  };
  const Case cases[] = {
      {DemodChip::STV0299B, 0x00, 0xFF, 0},
      {DemodChip::STV0299B, 0x00, 0xF5, 0},  // 10: not above 10
      {DemodChip::STV0299B, 0x00, 0xF4, FE_HAS_SIGNAL},
      {DemodChip::STV0299B, 0x80, 0xF4, FE_HAS_SIGNAL | FE_HAS_CARRIER},
      {DemodChip::STV0299B, 0x80, 0xFF, FE_HAS_CARRIER},
      {DemodChip::STV0299B, 0x90, 0x40, FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI},
      {DemodChip::STV0299B, 0x18, 0x40, FE_HAS_SIGNAL | FE_HAS_VITERBI | FE_HAS_SYNC},
      {DemodChip::STV0299B, 0x88, 0x40, FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_SYNC},
      {DemodChip::STV0299B, 0x9B, 0x40, 0x1F},  // the code rate's bits 2..0 say nothing
      {DemodChip::STV0299B, 0xFF, 0x00, 0x1F},
      {DemodChip::STV0299B, 0x67, 0x00, FE_HAS_SIGNAL},  // bits 6, 5, 2..0 name nothing
      {DemodChip::STV0288, 0x00, 0x00, 0},
      {DemodChip::STV0288, 0x80, 0xFF, FE_HAS_SIGNAL | FE_HAS_CARRIER},
      {DemodChip::STV0288, 0x90, 0xFF, FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI},
      {DemodChip::STV0288, 0x98, 0xFF,
       FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_LOCK},
      {DemodChip::STV0288, 0x08, 0x00, FE_HAS_LOCK},
      {DemodChip::STV0288, 0x10, 0x00, FE_HAS_VITERBI},
      {DemodChip::STV0288, 0xFF, 0x00, 0},
      {DemodChip::STV0288, 0xFE, 0x00,
       FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_LOCK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(driverstatus::kernelStatus(c.chip, c.status, c.signal), c.bits)
        << demodChipFamily(c.chip) << " status " << int{c.status} << " signal " << int{c.signal};
  }
  // Where each driver reads: the chips' status registers and the STV0299's AGC2.
  EXPECT_EQ(driverstatus::rulesOf(DemodChip::STV0299B).statusRegister, 0x1B);
  EXPECT_EQ(driverstatus::rulesOf(DemodChip::STV0299B).signalRegister, 0x18);
  EXPECT_EQ(driverstatus::rulesOf(DemodChip::STV0288).statusRegister, 0x24);
  EXPECT_EQ(driverstatus::rulesOf(DemodChip::STV0288).signalRegister, -1);
}
