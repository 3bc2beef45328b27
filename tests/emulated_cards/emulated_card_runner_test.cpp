// The runner and its emulated cards seen through plain system calls (card_probe): what each
// kind has on its bus, that the chip's registers and the frontend's readings follow the one
// signal, lock after a tune, the faults as the kernel reports them, and the runner's own
// behaviour (exit codes, time limit, descriptors left open at exit).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "run_command.h"
#include "signal_math.h"

using namespace emulatedcard;

namespace {

const std::string kRunner = EMULATED_CARD_PATH;
const std::string kProbe = CARD_PROBE_PATH;
// The node paths the probe steps and the expected output lines name; the record lines checked at
// the end of the file spell the same two paths out literally, so they change together.
const std::string kFrontend = "/dev/dvb/adapter0/frontend0";
const std::string kBus = "/dev/i2c-3";

// Builds "runner OPTIONS -- card_probe STEPS": options configure the emulated card, everything
// after "--" is the probe's own step list, e.g. probe({"--card", "stv0299"}, {"open", kFrontend})
// runs the probe's open on the frontend node under an emulated STV0299.
CommandResult probe(const std::vector<std::string>& options,
                    const std::vector<std::string>& steps) {
  std::vector<std::string> args{kRunner};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("--");
  args.push_back(kProbe);
  args.insert(args.end(), steps.begin(), steps.end());
  return runAndCollect(args);
}

// Appending "\n" makes the expected text end a line, so "regs 0x00: a1" does not match a longer
// line such as "regs 0x00: a1 b2".
bool has(const CommandResult& r, const std::string& line) {
  return r.output.find(line + "\n") != std::string::npos;
}

// The two bytes of a 16-bit value, high byte first, in the form a two-register regs line is
// compared with: 0x1234 gives "12 34".
std::string hexWord(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02x %02x", (value >> 8) & 0xFF, value & 0xFF);
  return text;
}

struct BusCase {
  const char* kind;
  const char* fault;  // "" for none
  const char* open;   // what opening the bus gives
  const char* regs;   // what reading register 0x00 at 0x68 gives, "" when the bus is absent
};

// Lets gtest name a failing case readably, e.g. "stv0299 with no-chip" instead of the struct's
// bytes.
void PrintTo(const BusCase& c, std::ostream* os) {
  *os << c.kind << (*c.fault ? " with " : "") << c.fault;
}

class CardBus : public testing::TestWithParam<BusCase> {};

TEST_P(CardBus, AnswersAtTheDemodulatorsAddressAsTheKindSays) {
  const BusCase& c = GetParam();
  std::vector<std::string> options{"--card", c.kind};
  if (*c.fault) {
    options.push_back("--fault");
    options.push_back(c.fault);
  }
  // Opens the frontend for its info, then the bus, selects address 0x68 and reads one register
  // from 0x00; on kinds whose bus is absent the open fails with ENOENT and the later steps only
  // produce lines this test does not check.
  const CommandResult r =
      probe(options, {"open", kFrontend, "info", "open", kBus, "select", "0x68", "regs", "0", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(has(r, "open " + kFrontend + " ok")) << r.output;
  EXPECT_TRUE(has(r, std::string("open ") + kBus + " " + c.open)) << r.output;
  // An empty regs means the bus is absent, so no register line is expected.
  if (*c.regs) {
    EXPECT_TRUE(has(r, c.regs)) << r.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CardBus,
                         testing::Values(BusCase{"stv0299", "", "ok", "regs 0x00: a1"},
                                         BusCase{"stv0288", "", "ok", "regs 0x00: 11"},
                                         BusCase{"stv0299", "no-chip", "ok", "regs ENXIO"},
                                         BusCase{"stv0288", "no-chip", "ok", "regs ENXIO"},
                                         BusCase{"dvbs2-db", "", "ok", "regs ENXIO"},
                                         BusCase{"relative", "", "ENOENT", ""},
                                         BusCase{"dvbt", "", "ENOENT", ""}),
                         [](const testing::TestParamInfo<BusCase>& param) {
                           // Every fault used here is no-chip, so any non-empty fault adds
                           // "_no_chip"; dashes become underscores because gtest names must be
                           // identifiers, e.g. "dvbs2-db" becomes "dvbs2_db".
                           std::string name = std::string(param.param.kind) +
                                              (*param.param.fault ? "_no_chip" : "");
                           for (char& ch : name)
                             ch = ch == '-' ? '_' : ch;
                           return name;
                         });

TEST(CardNames, FrontendInfoNamesTheChip) {
  const CommandResult a = probe({"--card", "stv0299"}, {"open", kFrontend, "info"});
  const CommandResult b = probe({"--card", "stv0288"}, {"open", kFrontend, "info"});
  EXPECT_TRUE(has(a, "info ST STV0299 DVB-S")) << a.output;
  EXPECT_TRUE(has(b, "info ST STV0288 DVB-S")) << b.output;
}

struct NoiseCase {
  const char* kind;
  const char* noiseRegister;
};

void PrintTo(const NoiseCase& c, std::ostream* os) {
  *os << c.kind;
}

class ChipNoise : public testing::TestWithParam<NoiseCase> {};

TEST_P(ChipNoise, NoiseRegisterAndOldSnrCallFollowTheSignal) {
  // One runner per SNR; the expected register pair comes from the same signalmath conversion the
  // emulation is checked against.
  for (const double snrDb : {3.5, 9.87, 15.0}) {
    char db[16];
    std::snprintf(db, sizeof db, "%.2f", snrDb);
    const CommandResult r = probe({"--card", GetParam().kind, "--snr-db", db},
                                  {"open", kFrontend, "snr", "open", kBus, "select", "0x68", "regs",
                                   GetParam().noiseRegister, "2"});
    const unsigned noise = signalmath::noiseValueForSnr(snrDb);
    const std::string regs =
        std::string("regs ") + GetParam().noiseRegister + ": " + hexWord(noise);
    EXPECT_TRUE(has(r, regs)) << "SNR " << db << " wants " << regs << "\n" << r.output;
    // The chips' drivers: 3 * ((0xffff - noise) - 0xa100), clamped to 16 bits.
    const long oldSnr = std::clamp(3L * ((0xFFFFL - noise) - 0xA100L), 0L, 65535L);
    EXPECT_TRUE(has(r, "snr " + std::to_string(oldSnr))) << r.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chips, ChipNoise, testing::Values(NoiseCase{"stv0299", "0x24"}, NoiseCase{"stv0288", "0x2d"}),
    [](const testing::TestParamInfo<NoiseCase>& param) { return std::string(param.param.kind); });

TEST(CardSignal, LocksAfterTheTuneDelayOnceTheScheduledSnrClearsTheThreshold) {
  ScratchDir dir("lock");
  const std::string record = dir.file("record.txt");
  // 2 dB until 1000 ms, then 10 dB; the threshold is 4 dB and the tune takes 100 ms. The status
  // reads fall before the tune, just after it, 200 ms in (tuned, yet 2 dB is below 4), and about
  // 1200 ms in, when 10 dB clears the threshold and all lock bits show.
  const CommandResult r =
      probe({"--card", "stv0299", "--snr-steps", "0:2.0,1000:10.0", "--tune-delay-ms", "100",
             "--lock-threshold-db", "4", "--record", record},
            {"open", kFrontend, "status", "tune", "1236000", "27500000", "status", "sleep", "200",
             "status", "sleep", "1000", "status"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Not tuned, tuning, tuned below the threshold: the AGC's signal only. Then lock.
  const std::vector<std::string> statuses = linesWith(r.output, "status ");
  // Exactly one line per status step: a missing or extra read would shift every index below.
  ASSERT_EQ(statuses.size(), 4u) << r.output;
  EXPECT_EQ(statuses[0], "status 0x01");
  EXPECT_EQ(statuses[1], "status 0x01");
  EXPECT_EQ(statuses[2], "status 0x01");
  EXPECT_EQ(statuses[3], "status 0x1f");
  const std::string text = readFile(record);
  EXPECT_NE(text.find("tune delsys=DVB-S frequency=1236000 symbol_rate=27500000"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("status 0x1f snr_db=10.000"), std::string::npos) << text;
}

TEST(CardFaults, KernelRefusesTheOpenWithEaccesOnEveryNode) {
  const CommandResult r =
      probe({"--card", "stv0299", "--fault", "eacces"}, {"open", kFrontend, "open", kBus});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(has(r, "open " + kFrontend + " EACCES")) << r.output;
  EXPECT_TRUE(has(r, "open " + kBus + " EACCES")) << r.output;
}

TEST(CardFaults, KernelRefusesTheFrontendWithEbusyAndLeavesTheBusAlone) {
  const CommandResult r = probe({"--card", "stv0299", "--fault", "ebusy"},
                                {"open", kFrontend, "open", kBus, "select", "0x68"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(has(r, "open " + kFrontend + " EBUSY")) << r.output;
  EXPECT_TRUE(has(r, "open " + kBus + " ok")) << r.output;
}

TEST(CardFaults, UnpluggedCardAnswersEnodevAndItsNodesAreGone) {
  ScratchDir dir("unplug");
  const std::string record = dir.file("record.txt");
  // The unplug comes at 1000 ms; the probe sleeps 1500 ms after opening, so its register read and
  // its second frontend open both fall after the card is gone.
  const CommandResult r =
      probe({"--card", "stv0299", "--fault", "unplug-after", "1000", "--record", record},
            {"open", kFrontend, "status", "open", kBus, "sleep", "1500", "regs", "0", "1", "open",
             kFrontend});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // The second open replaced the probe's descriptor: the status goes to the bus's.
  EXPECT_TRUE(has(r, "status 0x01")) << r.output;
  EXPECT_TRUE(has(r, "regs ENODEV")) << r.output;
  EXPECT_TRUE(has(r, "open " + kFrontend + " ENOENT")) << r.output;
  // Record lines begin with a time, so the event is matched with its leading space and ending
  // newline.
  EXPECT_NE(readFile(record).find(" unplug\n"), std::string::npos);
}

TEST(CardFaults, DriverBoundDemodulatorIsBusyUnlessForced) {
  const CommandResult r =
      probe({"--card", "stv0299", "--i2c-driver-bound"},
            {"open", kBus, "select", "0x68", "select", "0x68", "force", "regs", "0", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(has(r, "select 0x68 EBUSY")) << r.output;
  EXPECT_TRUE(has(r, "select 0x68 ok")) << r.output;
  EXPECT_TRUE(has(r, "regs 0x00: a1")) << r.output;
}

TEST(CardFaults, MachineWithoutAdapterHasNoFrontend) {
  const CommandResult r = probe({"--no-adapter"}, {"open", kFrontend});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(has(r, "open " + kFrontend + " ENOENT")) << r.output;
}

TEST(Runner, PassesTheCommandsExitCodeOn) {
  // The dvbt kind has no bus to touch, so only the command's own exit status matters: it must come
  // through unchanged.
  EXPECT_EQ(runAndCollect({kRunner, "--card", "dvbt", "--", "sh", "-c", "exit 7"}).exitCode, 7);
  EXPECT_EQ(runAndCollect({kRunner, "--card", "dvbt", "--", "true"}).exitCode, 0);
}

TEST(Runner, StopsAHangingCommandAtItsTimeLimit) {
  ScratchDir dir("timeout");
  const CommandResult r = runAndCollect({kRunner, "--card", "stv0299", "--timeout-ms", "300",
                                         "--record", dir.file("r.txt"), "--", "sleep", "30"});
  // 124 marks a command stopped at its time limit, apart from 125, the runner's own failure.
  EXPECT_EQ(r.exitCode, 124) << r.output;
  EXPECT_NE(r.output.find("was stopped"), std::string::npos) << r.output;
  EXPECT_NE(readFile(dir.file("r.txt")).find(" timeout\n"), std::string::npos);
}

TEST(Runner, RefusesBadOptionsWithItsOwnExitCode) {
  // An unknown kind, no command after the options, an unparsable SNR schedule and an unknown
  // fault: each must be refused before any command runs.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{kRunner, "--card", "nosuch", "--", "true"},
        std::vector<std::string>{kRunner, "--card", "stv0299"},
        std::vector<std::string>{kRunner, "--card", "stv0299", "--snr-steps", "x", "--", "true"},
        std::vector<std::string>{kRunner, "--fault", "melt", "--", "true"}}) {
    const CommandResult r = runAndCollect(args);
    EXPECT_EQ(r.exitCode, 125) << r.output;
    EXPECT_NE(r.output.find("emulated_card: "), std::string::npos) << r.output;
  }
}

TEST(Runner, RecordsTheDescriptorsACommandStillHeldWhenItExited) {
  ScratchDir dir("descriptors");
  const std::string leaked = dir.file("leaked.txt");
  const std::string tidy = dir.file("tidy.txt");
  // The first probe exits holding both descriptors; the second closes each node right after
  // opening it.
  ASSERT_EQ(
      probe({"--card", "stv0299", "--record", leaked}, {"open", kFrontend, "open", kBus}).exitCode,
      0);
  ASSERT_EQ(probe({"--card", "stv0299", "--record", tidy},
                  {"open", kFrontend, "close", "open", kBus, "close"})
                .exitCode,
            0);
  const std::string a = readFile(leaked);
  const std::string b = readFile(tidy);
  // One descriptor each was still open when the leaky probe exited; the tidy run shows none open
  // at exit, yet its single frontend open is still counted among the attempts.
  EXPECT_NE(a.find("open-at-exit /dev/dvb/adapter0/frontend0 1"), std::string::npos) << a;
  EXPECT_NE(a.find("open-at-exit /dev/i2c-3 1"), std::string::npos) << a;
  EXPECT_NE(b.find("open-at-exit none"), std::string::npos) << b;
  EXPECT_NE(b.find("open-attempts /dev/dvb/adapter0/frontend0 1"), std::string::npos) << b;
}

}  // namespace
