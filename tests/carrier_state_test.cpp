// The carrier's state in the kernel's words: every receiver's panel names it so, and a chip's
// carrier bit alone never reads as lock.

#include <gtest/gtest.h>

#include "carrier_state.h"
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
