// The honesty check: Debian's own DVB tools, unmodified, against each emulated card. What
// dvb-fe-tool says about the frontend and what dvbv5-zap shows once tuned must be what a
// kernel driver of that kind would make them show, and the SEC sequence libdvbv5 sends for a
// transponder must arrive at the card as the record says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "run_command.h"
#include "signal_math.h"

using namespace emulatedcard;

namespace {

const std::string kRunner = EMULATED_CARD_PATH;

// Whether dvb-tools is there; CI's step sets VEVOVUVADO_REQUIRE_DVB_TOOLS, where its absence
// is a failure rather than a reason to skip.
bool toolsInstalled() {
  const bool installed =
      runAndCollect({"sh", "-c", "command -v dvb-fe-tool && command -v dvbv5-zap"}).exitCode == 0;
  if (!installed && std::getenv("VEVOVUVADO_REQUIRE_DVB_TOOLS"))
    ADD_FAILURE() << "dvb-tools is not installed";
  return installed;
}

CommandResult underCard(std::vector<std::string> options, const std::vector<std::string>& cmd) {
  std::vector<std::string> args{kRunner};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("--");
  args.insert(args.end(), cmd.begin(), cmd.end());
  return runAndCollect(args);
}

struct FrontendCase {
  const char* kind;
  const char* name;
  std::vector<std::string> systems;  // the lines under "Supported delivery system"
};

void PrintTo(const FrontendCase& c, std::ostream* os) {
  *os << c.kind;
}

class FrontendTool : public testing::TestWithParam<FrontendCase> {};

TEST_P(FrontendTool, DvbFeToolSeesTheNameAndDeliverySystems) {
  if (!toolsInstalled())
    GTEST_SKIP() << "dvb-tools is not installed";
  const FrontendCase& c = GetParam();
  const CommandResult r = underCard({"--card", c.kind}, {"dvb-fe-tool"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find(std::string("Device ") + c.name +
                          " (/dev/dvb/adapter0/frontend0) capabilities:"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("DVB API Version 5.11"), std::string::npos) << r.output;
  const size_t from = r.output.find("Supported delivery system");
  ASSERT_NE(from, std::string::npos) << r.output;
  std::string expected;
  for (const std::string& line : c.systems)
    expected += line + "\n";
  const size_t list = r.output.find('\n', from) + 1;
  EXPECT_EQ(r.output.substr(list, expected.size()), expected) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FrontendTool,
    testing::Values(FrontendCase{"stv0299", "ST STV0299 DVB-S", {"    [DVBS]"}},
                    FrontendCase{"stv0288", "ST STV0288 DVB-S", {"    [DVBS]"}},
                    FrontendCase{"dvbs2-db",
                                 "Emulated DVB-S/S2 demodulator (CNR in dB)",
                                 {"    [DVBS]", "     DVBS2"}},
                    FrontendCase{"relative",
                                 "Emulated DVB-S demodulator (relative statistics)",
                                 {"    [DVBS]"}},
                    FrontendCase{"dvbt", "Emulated DVB-T demodulator (CNR in dB)", {"    [DVBT]"}}),
    [](const testing::TestParamInfo<FrontendCase>& param) {
      std::string name = param.param.kind;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// What dvb-fe-tool and dvbv5-zap print as C/N for an old chip's FE_READ_SNR: a percentage of
// 65535, with the value the chip's driver works out from its noise register.
std::string chipCnrPercent(double snrDb) {
  const long noise = signalmath::noiseValueForSnr(snrDb);
  const long value = std::clamp(3L * ((0xFFFFL - noise) - 0xA100L), 0L, 65535L);
  char text[32];
  std::snprintf(text, sizeof text, "C/N= %.2f%%", value * 100.0 / 65535);
  return text;
}

std::string satelliteChannels(const ScratchDir& dir) {
  const std::string file = dir.file("channels.conf");
  writeFile(file,
            "[HIGH H]\n\tSERVICE_ID = 1\n\tVIDEO_PID = 101\n\tAUDIO_PID = 102\n"
            "\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 11836000\n\tPOLARIZATION = HORIZONTAL\n"
            "\tSYMBOL_RATE = 27500000\n\tINNER_FEC = 3/4\n\tINVERSION = AUTO\n"
            "[LOW V]\n\tSERVICE_ID = 2\n\tVIDEO_PID = 201\n\tAUDIO_PID = 202\n"
            "\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 10832000\n\tPOLARIZATION = VERTICAL\n"
            "\tSYMBOL_RATE = 22000000\n\tINNER_FEC = 5/6\n\tINVERSION = AUTO\n");
  return file;
}

struct ZapCase {
  const char* kind;
  std::string cnr;  // what dvbv5-zap prints as C/N once locked at 11.25 dB
  // Its status once locked: the STV0288's driver never reports FE_HAS_SYNC (0x17).
  const char* lock = "Lock   (0x1f)";
};

void PrintTo(const ZapCase& c, std::ostream* os) {
  *os << c.kind;
}

class Zap : public testing::TestWithParam<ZapCase> {};

TEST_P(Zap, TunedToolShowsLockAndTheCardsCarrierToNoise) {
  if (!toolsInstalled())
    GTEST_SKIP() << "dvb-tools is not installed";
  ScratchDir dir("zap");
  const std::string channels = satelliteChannels(dir);
  const CommandResult r = underCard(
      {"--card", GetParam().kind, "--snr-db", "11.25", "--tune-delay-ms", "100"},
      {"dvbv5-zap", "-c", channels, "-l", "EXTENDED", "-S", "1", "-x", "-t", "2", "HIGH H"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> locked = linesWith(r.output, GetParam().lock);
  ASSERT_FALSE(locked.empty()) << r.output;
  EXPECT_NE(locked.back().find(GetParam().cnr), std::string::npos)
      << "wanted " << GetParam().cnr << "\n"
      << r.output;
}

INSTANTIATE_TEST_SUITE_P(Kinds, Zap,
                         testing::Values(ZapCase{"stv0299", chipCnrPercent(11.25)},
                                         ZapCase{"stv0288", chipCnrPercent(11.25), "Lock   (0x17)"},
                                         ZapCase{"dvbs2-db", "C/N= 11.25dB"},
                                         // Relative: 0..30 dB over 0..65535.
                                         ZapCase{"relative", "C/N= 37.50%"}),
                         [](const testing::TestParamInfo<ZapCase>& param) {
                           std::string name = param.param.kind;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(ZapTerrestrial, TunesTheTerrestrialCardAndShowsItsCarrierToNoiseInDecibels) {
  if (!toolsInstalled())
    GTEST_SKIP() << "dvb-tools is not installed";
  ScratchDir dir("zap-t");
  const std::string channels = dir.file("channels.conf");
  writeFile(channels,
            "[T]\n\tSERVICE_ID = 1\n\tVIDEO_PID = 101\n\tAUDIO_PID = 102\n"
            "\tDELIVERY_SYSTEM = DVBT\n\tFREQUENCY = 506000000\n\tBANDWIDTH_HZ = 8000000\n");
  const std::string record = dir.file("record.txt");
  const CommandResult r = underCard(
      {"--card", "dvbt", "--snr-db", "18.5", "--tune-delay-ms", "100", "--record", record},
      {"dvbv5-zap", "-c", channels, "-x", "-t", "2", "T"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> locked = linesWith(r.output, "Lock   (0x1f)");
  ASSERT_FALSE(locked.empty()) << r.output;
  EXPECT_NE(locked.back().find("C/N= 18.50dB"), std::string::npos) << r.output;
  EXPECT_NE(readFile(record).find("tune delsys=DVB-T frequency=506000000"), std::string::npos);
}

struct SecCase {
  const char* channel;
  const char* port;                   // dvbv5-zap's -S
  std::vector<std::string> sequence;  // the record's lines, in order
};

void PrintTo(const SecCase& c, std::ostream* os) {
  *os << c.channel << " on port " << c.port;
}

class SecSequence : public testing::TestWithParam<SecCase> {};

TEST_P(SecSequence, CardRecordsVoltageToneDiseqcBurstAndTheIntermediateFrequency) {
  if (!toolsInstalled())
    GTEST_SKIP() << "dvb-tools is not installed";
  ScratchDir dir("sec");
  const std::string channels = satelliteChannels(dir);
  const std::string record = dir.file("record.txt");
  const CommandResult r =
      underCard({"--card", "stv0299", "--tune-delay-ms", "50", "--record", record},
                {"dvbv5-zap", "-c", channels, "-l", "EXTENDED", "-S", GetParam().port, "-x", "-t",
                 "1", GetParam().channel});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string text = readFile(record);
  size_t at = 0;
  for (const std::string& line : GetParam().sequence) {
    const size_t found = text.find(" " + line, at);
    ASSERT_NE(found, std::string::npos) << "no \"" << line << "\" after offset " << at << "\n"
                                        << text;
    at = found + line.size();
  }
  // The tool closes the frontend before it exits, with the LNB switched off.
  EXPECT_NE(text.find("voltage off", at), std::string::npos) << text;
  EXPECT_NE(text.find("open-at-exit none"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Transponders, SecSequence,
    testing::Values(
        // 11836 MHz H is in the high band: 18 V, tone on, IF = 11836 - 10600 MHz.
        SecCase{"HIGH H",
                "1",
                {"voltage 18", "tone off", "diseqc E0 10 38 F7", "burst B", "tone on",
                 "tune delsys=DVB-S frequency=1236000 symbol_rate=27500000"}},
        // 10832 MHz V is in the low band: 13 V, tone off, IF = 10832 - 9750 MHz.
        SecCase{"LOW V",
                "0",
                {"voltage 13", "tone off", "diseqc E0 10 38 F0", "burst A", "tone off",
                 "tune delsys=DVB-S frequency=1082000 symbol_rate=22000000"}}),
    [](const testing::TestParamInfo<SecCase>& param) {
      return std::string(param.param.channel[0] == 'H' ? "high_band_h_port_b"
                                                       : "low_band_v_port_a");
    });

}  // namespace
