// LNB types by libdvbv5's names, the band, oscillator and intermediate frequency of a
// transponder through each, and the DiSEqC port names and committed-switch command.

#include <gtest/gtest.h>

#include <string>

#include "diseqc.h"
#include "lnb_type.h"

namespace {

TEST(LnbType, LibraryNamesInAnyCaseGiveTheOscillatorsInKilohertz) {
  LnbType lnb;
  std::string error;
  ASSERT_TRUE(findLnbType("extended", &lnb, &error)) << error;
  EXPECT_EQ(lnb.name, "EXTENDED");
  EXPECT_EQ(lnb.lowKHz, 9750000u);
  EXPECT_EQ(lnb.highKHz, 10600000u);
  EXPECT_EQ(lnb.switchKHz, 11700000u);
  // The host's LNB record: hi, lo and threshold in kHz.
  EXPECT_EQ(lnb.recordLofHi(), 10600000u);
  EXPECT_EQ(lnb.recordLofLo(), 9750000u);
  EXPECT_EQ(lnb.recordThreshold(), 11700000u);

  ASSERT_TRUE(findLnbType("C-BAND", &lnb, &error)) << error;
  EXPECT_EQ(lnb.lowKHz, 5150000u);
  EXPECT_EQ(lnb.highKHz, 0u);
  // A single oscillator serves both of the host's bands.
  EXPECT_EQ(lnb.recordLofHi(), 5150000u);
  EXPECT_EQ(lnb.recordLofLo(), 5150000u);
}

TEST(LnbType, AnUnknownNameListsTheValidOnes) {
  LnbType lnb;
  std::string error;
  EXPECT_FALSE(findLnbType("UNIVERSAL-X", &lnb, &error));
  EXPECT_NE(error.find("unknown LNB type \"UNIVERSAL-X\""), std::string::npos) << error;
  for (const char* name : {"UNIVERSAL", "EXTENDED", "STANDARD", "C-BAND", "DBS"})
    EXPECT_NE(error.find(name), std::string::npos) << name << " in: " << error;
  EXPECT_FALSE(findLnbType("", &lnb, &error));
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(LnbType, OnesThatSwitchByPolarisationAreRefused) {
  // A multi-point C-band LNB picks its oscillator by polarisation, which the host's record
  // (two oscillators and a frequency threshold) cannot say.
  LnbType lnb;
  std::string error;
  EXPECT_FALSE(findLnbType("C-MULT", &lnb, &error));
  EXPECT_NE(error.find("C-MULT"), std::string::npos);
  EXPECT_NE(error.find("UNIVERSAL"), std::string::npos) << "and says which would do: " << error;
  EXPECT_EQ(lnbTypeNames().find("C-MULT"), std::string::npos);
  EXPECT_NE(lnbTypeNames().find("EXTENDED"), std::string::npos);
}

struct BandCase {
  const char* lnb;
  unsigned frequency;
  bool high;
  unsigned oscillator;
  unsigned intermediate;
};

TEST(LnbBand, LowHighAndCBand) {
  const BandCase cases[] = {
      {"UNIVERSAL", 10744000, false, 9750000, 994000},
      {"UNIVERSAL", 11700000, false, 9750000, 1950000},  // the switch frequency is low band
      {"UNIVERSAL", 11701000, true, 10600000, 1101000},
      {"EXTENDED", 12750000, true, 10600000, 2150000},
      {"STANDARD", 11000000, false, 10000000, 1000000},
      {"C-BAND", 3803000, false, 5150000, 1347000},  // above the signal: LO - RF
      {"C-BAND", 4200000, false, 5150000, 950000},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(std::string(c.lnb) + " " + std::to_string(c.frequency));
    LnbType lnb;
    std::string error;
    ASSERT_TRUE(findLnbType(c.lnb, &lnb, &error)) << error;
    const LnbBand band = lnbBandFor(lnb, c.frequency);
    EXPECT_EQ(band.high, c.high);
    EXPECT_EQ(band.oscillatorKHz, c.oscillator);
    EXPECT_EQ(band.intermediateKHz, c.intermediate);
  }
}

TEST(LnbBand, ACardsReadBackIsTheCarrierThroughTheTunedBandsOscillator) {
  struct Case {
    const char* lnb;
    unsigned tuned;     // kHz
    unsigned readBack;  // the card's DTV_FREQUENCY, kHz
    unsigned carrier;   // kHz
  };
  const Case cases[] = {
      // The carrier 1.5 MHz below 12187.5 MHz (high band): the read-back less 1.5 MHz.
      {"UNIVERSAL", 12187500, 1586000, 12186000},
      {"UNIVERSAL", 12187500, 1587500, 12187500},
      {"UNIVERSAL", 10744000, 993000, 10743000},  // low band
      // Above the signal the band turns over: a lower read-back is a higher carrier.
      {"C-BAND", 3803000, 1345500, 3804500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lnb) + " " + std::to_string(c.tuned));
    LnbType lnb;
    std::string error;
    ASSERT_TRUE(findLnbType(c.lnb, &lnb, &error)) << error;
    EXPECT_EQ(radioFrequencyKHz(lnb, c.tuned, c.readBack), c.carrier);
  }
}

struct CommandCase {
  int port;
  bool horizontal;
  bool high;
  uint8_t last;
};

TEST(Diseqc, TheCommittedCommandForEveryPortPolarisationAndBand) {
  const CommandCase cases[] = {
      {0, false, false, 0xF0}, {0, false, true, 0xF1},  {0, true, false, 0xF2},
      {0, true, true, 0xF3},   {1, false, false, 0xF4}, {1, false, true, 0xF5},
      {1, true, false, 0xF6},  {1, true, true, 0xF7},   {2, false, false, 0xF8},
      {2, false, true, 0xF9},  {2, true, false, 0xFA},  {2, true, true, 0xFB},
      {3, false, false, 0xFC}, {3, false, true, 0xFD},  {3, true, false, 0xFE},
      {3, true, true, 0xFF},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE("port " + diseqcPortName(c.port) + (c.horizontal ? " H" : " V") +
                 (c.high ? " high" : " low"));
    const std::array<uint8_t, 4> expected = {0xE0, 0x10, 0x38, c.last};
    EXPECT_EQ(committedSwitchCommand(c.port, c.horizontal, c.high), expected);
  }
}

TEST(Diseqc, PortNames) {
  struct {
    const char* text;
    int port;
  } good[] = {{"A", 0},       {"b", 1}, {"C", 2}, {"d", 3}, {"0", 0}, {"3", 3}, {"none", kNoDiseqc},
              {"", kNoDiseqc}};
  for (const auto& c : good) {
    int port = 99;
    std::string error;
    EXPECT_TRUE(parseDiseqcPort(c.text, &port, &error)) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
  for (const char* bad : {"E", "4", "AB", "-1", "port A"}) {
    int port = 99;
    std::string error;
    EXPECT_FALSE(parseDiseqcPort(bad, &port, &error)) << bad;
    EXPECT_NE(error.find("A, B, C, D"), std::string::npos) << error;
  }
  EXPECT_EQ(diseqcPortName(2), "C");
  EXPECT_EQ(diseqcPortName(kNoDiseqc), "none");
}

}  // namespace
