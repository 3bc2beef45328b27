// A card's statistics to register bytes, each checked through the finder's own arithmetic
// (sat/measurement.h, terr/terr_measurement.h): what the finder shows from the bytes is what
// the card reported.

// <linux/dvb/frontend.h> uses the ioctl macros without including their header.
#include <sys/ioctl.h>

#include <gtest/gtest.h>
#include <linux/dvb/frontend.h>

#include <cmath>
#include <optional>
#include <string>

#include "sat/demod/register_map.h"
#include "sat/measurement.h"
#include "statistics_registers.h"
#include "terr/terr_measurement.h"

namespace {

using namespace cardmath;

// The largest difference allowed between a dB figure and what the finder shows after that figure
// went through the 16-bit noise register.
constexpr double kRegisterStepDb = 0.0017;
const SatelliteChip& emulatedChip() {
  return satelliteChip(0);  // the STV0299B, whose map the emulation uses
}

// The receivers' one register map (demod_registers.h) must be the module's, chip by chip:
// the emulated chip, the real chips' seam and the emulated cards all read it.
TEST(PcDevicesArithmetic, TheRegisterMapIsTheOneTheFinderReads) {
  struct Case {
    int demodType;
    DemodChip chip;
    const char* name;
  };
  for (const Case& c :
       {Case{0, DemodChip::STV0299B, "STV0299B"}, Case{1, DemodChip::STV0288, "STV0288"}}) {
    SCOPED_TRACE(c.name);
    // demodType 0 and 1 pick the finder's table entries that must match the STV0299B and STV0288
    // maps.
    const SatelliteChip& finder = satelliteChip(c.demodType);
    const demodregisters::ChipRegisters& map = demodregisters::registersOf(c.chip);
    EXPECT_STREQ(finder.name, c.name);
    EXPECT_EQ(finder.statusRegister, map.status);
    EXPECT_EQ(finder.agc1Register, map.agc1);
    EXPECT_EQ(finder.symbolRateRegister, map.symbolRate);
    EXPECT_EQ(finder.offsetRegister, map.offset);
    EXPECT_EQ(finder.agc2Register, map.agc2);
    EXPECT_EQ(finder.errorRegister, map.errors);
    EXPECT_EQ(finder.noiseRegister, map.noise);
    EXPECT_EQ(finder.symbolRateDivisor, map.symbolRateDivisor);
    EXPECT_EQ(finder.offsetClockKHz, map.offsetClockKHz);
    // The full scale and the step of the noise value, as the finder shows a reading.
    for (int noise : {0, 1, 4032, 11294, 65535}) {
      SCOPED_TRACE(noise);
      EXPECT_DOUBLE_EQ(snrDb(noise), demodregisters::snrDbOfNoise(noise));
    }
  }
  // The emulated map must be the very object registersOf returns for the emulated chip, not just
  // an equal copy.
  EXPECT_EQ(&kEmulatedMap, &demodregisters::registersOf(kEmulatedChip));
  EXPECT_EQ(kSatDemodAddress, static_cast<unsigned long>(demodregisters::kAddress));
  EXPECT_EQ(kSecondDeviceAddress, static_cast<unsigned long>(demodregisters::kSecondDeviceAddress));
  EXPECT_EQ(kStv0299bId, demodregisters::kStv0299bId);
  EXPECT_EQ(kTerrestrialDemodId, demodregisters::kTerrestrialId);
  // Each terrestrial register the statistics write, besides register 0x00, must be the map's
  // quality register.
  for (const RegisterUse& use : kRegisterMap) {
    if (use.chip == Chip::terrestrial && use.reg != 0x00) {
      EXPECT_EQ(use.reg, demodregisters::kTerrestrialQualityRegister);
    }
  }
}

// 24201 values, one every 0.001 dB, each rounded to the noise register and read back with the
// finder's formula.
TEST(PcDevicesArithmetic, CnrInDbComesBackThroughTheFindersFormulaWithinOneRegisterStep) {
  // Every thousandth of a dB from -5 to 19.2 dB.
  for (int milliDb = -5000; milliDb <= 19200; ++milliDb) {
    const double db = milliDb / 1000.0;
    const double shown = snrDb(noiseRegister(db));
    ASSERT_LE(std::fabs(shown - db), kRegisterStepDb) << db << " dB shown as " << shown;
  }
  struct Case {
    std::optional<double> db;
    uint16_t noise;
    double shown;
  };
  // The top of the scale, 19.2 dB, is register 0, and lower figures give larger noise values. For
  // example, 12.345 dB becomes 4032, which reads back as 12.3456 dB, inside one step.
  const Case cases[] = {
      {19.2, 0, 19.2},
      {12.345, 4032, 12.3456},
      {0.0, 11294, 0.0002},
      {-5.0, 14235, -4.9995},
      // Above 19.2 dB the register is 0: the finder shows 19.2 dB however good the signal.
      {19.3, 0, 19.2},
      {30.0, 0, 19.2},
      // No figure at all reads as the worst noise, as a failed register read does.
      {std::nullopt, 65535, -92.2095},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db ? std::to_string(*c.db) : "none");
    EXPECT_EQ(noiseRegister(c.db), c.noise);
    EXPECT_NEAR(snrDb(noiseRegister(c.db)), c.shown, 1e-9);
  }
}

// Decibel figures are in thousandths of a dB: 12345 is 12.345 dB. Relative figures are a share of
// 65535 laid over the full scale, with the value first clamped to 0..65535. So 70000 gives the
// full 19.2 dB, -3 gives 0, and 13107 over 30 dB gives exactly 6.0, since 13107 is a fifth of
// 65535.
TEST(PcDevicesArithmetic, FiguresToDb) {
  using Scale = CardFigure::Scale;
  struct Case {
    CardFigure figure;
    double fullScale;
    std::optional<double> db;
  };
  const Case cases[] = {
      {{Scale::decibel, 12345}, demodregisters::kFullScaleSnrDb, 12.345},
      {{Scale::decibel, -2500}, demodregisters::kFullScaleSnrDb, -2.5},
      // dB is passed on as it is; the register saturates, not the figure.
      {{Scale::decibel, 25000}, demodregisters::kFullScaleSnrDb, 25.0},
      {{Scale::relative, 0}, demodregisters::kFullScaleSnrDb, 0.0},
      {{Scale::relative, 65535}, demodregisters::kFullScaleSnrDb, 19.2},
      {{Scale::relative, 32768}, demodregisters::kFullScaleSnrDb, 32768 * 19.2 / 65535},
      {{Scale::relative, 70000}, demodregisters::kFullScaleSnrDb, 19.2},
      {{Scale::relative, -3}, demodregisters::kFullScaleSnrDb, 0.0},
      {{Scale::relative, 65535}, demodregisters::kTerrestrialFullScaleDb, 30.0},
      {{Scale::relative, 13107}, demodregisters::kTerrestrialFullScaleDb, 6.0},
      {{Scale::none, 12345}, demodregisters::kFullScaleSnrDb, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.figure.scale) << " " << c.figure.value
                                    << " over " << c.fullScale);
    const std::optional<double> db = cnrDb(c.figure, c.fullScale);
    ASSERT_EQ(db.has_value(), c.db.has_value());
    if (db) {
      EXPECT_NEAR(*db, *c.db, 1e-9);
    }
  }
}

// The inverse of the relative scale, rounded and clamped. 9.6 of 19.2 dB is 32767.5 of 65535 and
// rounds to 32768; -1 dB clamps to 0 and 25 dB to 65535.
TEST(PcDevicesArithmetic, RelativeAndDbBothWays) {
  struct Case {
    double db;
    double fullScale;
    uint16_t relative;
  };
  const Case cases[] = {
      {0, 19.2, 0},      {19.2, 19.2, 65535}, {9.6, 19.2, 32768}, {-1, 19.2, 0},
      {25, 19.2, 65535}, {15, 30, 32768},     {30, 30, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.db << " dB over " << c.fullScale);
    EXPECT_EQ(relativeFromDb(c.db, c.fullScale), c.relative);
  }
  // A relative figure laid over the scale and back is the figure itself.
  for (int relative = 0; relative <= 65535; relative += 7) {
    ASSERT_EQ(relativeFromDb(dbFromRelative(relative, 19.2), 19.2), relative);
    ASSERT_EQ(relativeFromDb(dbFromRelative(relative, 30), 30), relative);
  }
}

TEST(PcDevicesArithmetic, StatusBitsForEveryFrontendStatus) {
  // Every combination of the seven FE_* status bits: the finder's lock, FEC and sync boxes.
  for (uint32_t status = 0; status < 0x80; ++status) {
    SCOPED_TRACE(status);
    const bool lock = status & FE_HAS_LOCK;
    const bool viterbi = status & FE_HAS_VITERBI;
    const bool sync = status & FE_HAS_SYNC;
    // FEC_2_3 adds no bits of its own (see the 0x98 row below), so only the lock (0x80), Viterbi
    // (0x10) and sync (0x08) bits are checked here.
    const uint8_t byte = statusRegister(status, FEC_2_3);
    EXPECT_EQ((byte & 0x80) != 0, lock);
    EXPECT_EQ((byte & 0x10) != 0, viterbi);
    EXPECT_EQ((byte & 0x08) != 0, sync);
    // The finder's boxes chain: FEC is shown only with lock, and sync only with lock and FEC,
    // whatever the raw bits say.
    const LockState shown = lockState(byte);
    EXPECT_EQ(shown.lock, lock);
    EXPECT_EQ(shown.fec, lock && viterbi);
    EXPECT_EQ(shown.sync, lock && viterbi && sync);
    EXPECT_STREQ(fecCaption(emulatedChip(), byte), lock && viterbi ? "FEC 2/3" : "FEC");
  }
  struct Case {
    uint32_t status;
    int fec;
    uint8_t byte;
  };
  const uint32_t all = FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_SYNC | FE_HAS_LOCK;
  // The low bits carry the code rate, and only where Viterbi is set. FEC_1_2 adds 0x04 to 0x98,
  // making 0x9C. Lock without Viterbi gives 0x80 whatever the rate. Viterbi alone with FEC_3_4
  // gives 0x10 plus 0x01, which is 0x11.
  const Case cases[] = {
      {all, FEC_2_3, 0x98},
      {all, FEC_1_2, 0x9C},
      {FE_HAS_LOCK | FE_HAS_CARRIER, FEC_1_2, 0x80},  // the rate only with FEC
      {FE_HAS_VITERBI, FEC_3_4, 0x11},
      {FE_HAS_SIGNAL | FE_HAS_CARRIER, FEC_3_4, 0x00},
      {0, FEC_3_4, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.fec);
    EXPECT_EQ(statusRegister(c.status, c.fec), c.byte);
  }
}

// The status is locked with Viterbi and sync, so the rate bits are always laid and the caption
// depends on the rate alone.
TEST(PcDevicesArithmetic, CodeRatesAsTheFinderCaptionsThem) {
  struct Case {
    int fec;
    const char* caption;
  };
  const Case cases[] = {
      {FEC_1_2, "FEC 1/2"},
      {FEC_2_3, "FEC 2/3"},
      {FEC_3_4, "FEC 3/4"},
      {FEC_5_6, "FEC 5/6"},
      {FEC_7_8, "FEC 7/8"},
      // No guess where the card does not say: the caption says it is not known.
      {FEC_AUTO, "FEC 6?"},
      {FEC_NONE, "FEC 6?"},
      {FEC_8_9, "FEC 6?"},
      {FEC_3_5, "FEC 6?"},
      {FEC_9_10, "FEC 6?"},
      {FEC_4_5, "FEC 6?"},
      {-1, "FEC 6?"},
  };
  // Only the five rates from 1/2 to 7/8 get a rate caption; any other value, including -1, gives
  // the unknown caption.
  const uint32_t locked = FE_HAS_LOCK | FE_HAS_VITERBI | FE_HAS_SYNC;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fec);
    EXPECT_STREQ(fecCaption(emulatedChip(), statusRegister(locked, c.fec)), c.caption);
  }
}

// The receiver's status word keeps each FE_* flag the finder reads: lock and sync through the
// finder's own functions, and signal, carrier and Viterbi as bits 0x02, 0x10 and 0x20.
TEST(PcDevicesArithmetic, ReceiverStatusWordForEveryFrontendStatus) {
  for (uint32_t status = 0; status < 0x80; ++status) {
    SCOPED_TRACE(status);
    const unsigned word = receiverStatusWord(status);
    EXPECT_EQ(terrLockFromStatus(word), (status & FE_HAS_LOCK) ? 1 : 0);
    EXPECT_EQ(terrSyncFromStatus(word), (status & FE_HAS_SYNC) ? 1 : 0);
    EXPECT_EQ((word & 0x02) != 0, (status & FE_HAS_SIGNAL) != 0);
    EXPECT_EQ((word & 0x10) != 0, (status & FE_HAS_CARRIER) != 0);
    EXPECT_EQ((word & 0x20) != 0, (status & FE_HAS_VITERBI) != 0);
    // No bit outside 0x7A is ever set, so 0x01, 0x04 and 0x80 stay clear for every status.
    EXPECT_EQ(word & ~0x7Au, 0u);
  }
}

TEST(PcDevicesArithmetic, SignalStrengthToAgc) {
  using Scale = CardFigure::Scale;
  struct Case {
    CardFigure strength;
    uint16_t relative;
    int percent;
  };
  // A relative strength is clamped to 65535. Decibel strengths run linearly from -90 dB (0) to -20
  // dB (65535) and clamp beyond: -55 dB is the midpoint, 32767.5, rounded to 32768. A strength
  // with no scale reads as 0.
  const Case cases[] = {
      {{Scale::relative, 65535}, 65535, 100}, {{Scale::relative, 45000}, 45000, 68},
      {{Scale::relative, 655}, 655, 0},       {{Scale::relative, 0}, 0, 0},
      {{Scale::relative, 70000}, 65535, 100}, {{Scale::decibel, -90000}, 0, 0},
      {{Scale::decibel, -55000}, 32768, 50},  {{Scale::decibel, -20000}, 65535, 100},
      {{Scale::decibel, -100000}, 0, 0},      {{Scale::decibel, 0}, 65535, 100},
      {{Scale::none, 40000}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.strength.scale) << " " << c.strength.value);
    const uint16_t relative = strengthRelative(c.strength);
    EXPECT_EQ(relative, c.relative);
    // The bar percent is the truncated share of 65535: 45000 gives 68.66, shown as 68, and 655
    // gives 0.9995, shown as 0.
    EXPECT_EQ(agc2Percent(agc2Register(relative)), c.percent);
    EXPECT_EQ(agc1Percent(agc1Register(relative), 0), c.percent);
  }
  // Both bars show the percentage of every strength exactly.
  for (int relative = 0; relative <= 65535; ++relative) {
    const int percent = relative * 100 / 65535;
    const auto r = static_cast<uint16_t>(relative);
    ASSERT_EQ(agc2Percent(agc2Register(r)), percent) << relative;
    ASSERT_EQ(agc1Percent(agc1Register(r), 0), percent) << relative;
  }
}

TEST(PcDevicesArithmetic, ErrorCounts) {
  struct Since {
    uint64_t counter;
    std::optional<uint64_t> previous;
    uint64_t errors;
  };
  // With no previous reading the counter itself is the count. A counter below the previous one
  // counts from zero again. Differences above 32 bits stay exact.
  const Since since[] = {
      {100, std::nullopt, 100},
      {150, 100, 50},
      {100, 100, 0},
      {20, 100, 20},  // the driver reset its counter at a tune
      {0x1'0000'0010, 0x1'0000'0000, 16},
  };
  for (const Since& c : since) {
    SCOPED_TRACE(c.counter);
    EXPECT_EQ(errorsSince(c.counter, c.previous), c.errors);
  }
  struct Register {
    bool locked;
    uint64_t errors;
    uint16_t value;
  };
  // Unlocked, the register always reads 65535 whatever the count. Locked, the count is written as
  // it is and clamps at 65535.
  const Register registers[] = {
      {true, 0, 0},      {true, 1234, 1234}, {true, 65535, 65535},      {true, 70000, 65535},
      {false, 0, 65535}, {false, 12, 65535}, {true, 1ull << 40, 65535},
  };
  for (const Register& c : registers) {
    SCOPED_TRACE(testing::Message() << c.locked << " " << c.errors);
    EXPECT_EQ(errorRegister(c.locked, c.errors), c.value);
  }
}

// The register is read back with the emulated map's divisor; each rate must show as its whole
// kSym/s, including 27499, the edges 1000 and 45000, and 0.
TEST(PcDevicesArithmetic, SymbolRateAsTheFinderShowsIt) {
  struct Case {
    uint32_t symbolsPerSecond;
    double kSym;
  };
  const Case cases[] = {
      {27500000, 27500}, {22000000, 22000}, {29900000, 29900}, {30000000, 30000},
      {1000000, 1000},   {45000000, 45000}, {27499000, 27499}, {0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbolsPerSecond);
    EXPECT_EQ(symbolRate(static_cast<int>(symbolRateRegister(c.symbolsPerSecond)),
                         kEmulatedMap.symbolRateDivisor),
              c.kSym);
  }
}

TEST(PcDevicesArithmetic, OffsetMakesTheReceivedFrequencyTheReadBack) {
  struct Case {
    uint32_t requested;  // 0: the host did not say
    uint32_t readBack;
    int16_t offset;
    double receivedMHz;  // with the low-band oscillator, 9750 MHz
  };
  // The offset is the read-back minus the requested frequency in the chip's register units: 3000
  // kHz low gives 2234 and 3125 kHz high gives -2327. When either frequency is 0 the offset is 0.
  // The received frequency is the 9750 MHz oscillator plus the reported frequency and offset, so
  // 1996 minus 3 MHz gives 11743.
  const Case cases[] = {
      {1996000, 1996000, 0, 11746.0},
      {1996000, 1993000, 2234, 11743.0},
      {1996000, 1999125, -2327, 11749.125},
      {0, 1993000, 0, 11743.0},
      {1996000, 0, 0, 11746.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.requested << " " << c.readBack);
    const int16_t offset = offsetRegister(c.requested, c.readBack);
    EXPECT_EQ(offset, c.offset);
    // FE_GET_FRONTEND reports the requested frequency where it is known (pc_devices.h).
    const uint32_t reported = c.requested != 0 ? c.requested : c.readBack;
    // The comparison is exact, so the offset must convert back to the same whole or eighth MHz the
    // read-back gives.
    EXPECT_EQ(receivedMHz(9750000, reported, offset, emulatedChip().offsetClockKHz), c.receivedMHz);
  }
  // The offset text agrees: the finder's one factor is the STV0299B's clock.
  EXPECT_NEAR(offsetMHz(offsetRegister(1996000, 1993000)), 3.0, 0.0014);
}

TEST(PcDevicesArithmetic, PolarisationFromTheLnbVoltage) {
  struct Case {
    int volts;
    const char* letter;
  };
  // 18 V selects horizontal; 13 V, and no voltage at all, read as vertical.
  const Case cases[] = {{18, "H"}, {13, "V"}, {0, "V"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volts);
    EXPECT_STREQ(polarisationLetter(polarisationByte(c.volts)), c.letter);
  }
}

TEST(PcDevicesArithmetic, TerrestrialQuality) {
  struct Case {
    std::optional<double> db;
    uint8_t quality;
    int percent;
  };
  // Quality is the dB figure as a share of 30 dB over 255, rounded and clamped. 15 dB is 127.5 and
  // rounds to 128, shown as 50 percent after truncation (50.2). 6 dB gives 51, which is exactly 20
  // percent. No figure gives 0.
  const Case cases[] = {
      {30.0, 255, 100}, {15.0, 128, 50},  {6.0, 51, 20},        {0.0, 0, 0},
      {-3.0, 0, 0},     {35.0, 255, 100}, {std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db ? std::to_string(*c.db) : "none");
    EXPECT_EQ(terrestrialQualityRegister(c.db), c.quality);
    EXPECT_EQ(terrSnrPercent(terrestrialQualityRegister(c.db)), c.percent);
  }
}

}  // namespace
