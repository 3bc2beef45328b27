// The desktop program on emulated cards, end to end: `vevovuvado-desktop --adapter 0
// --headless --script FILE --csv FILE` under the runner. What the finder shows must be what the
// card said (the SNR within one step of the chip's noise register, and the one decimal the
// finder shows), the tuning must reach the card as the SEC sequence of the transponder, every
// fault must end in one line and exit code 2 (an unplugged card: no lock from then on), and the
// program must have closed every node of the card before it exits.
//
// Skipped, with the reason, while the program has no --adapter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"

using namespace emulatedcard;

namespace {

const std::string kRunner = EMULATED_CARD_PATH;
#ifdef VEVOVUVADO_DESKTOP_PATH
const std::string kDesktop = VEVOVUVADO_DESKTOP_PATH;
#else
const std::string kDesktop;
#endif

// Why the program cannot run on a card, or empty when it can.
std::string whyNot() {
  static const std::string reason = [] {
    if (kDesktop.empty())
      return std::string("this build has no vevovuvado-desktop");
    const CommandResult help = runAndCollect({kDesktop, "--help"});
    if (help.output.find("--adapter") == std::string::npos)
      return std::string("vevovuvado-desktop has no --adapter yet");
    return std::string();
  }();
  return reason;
}

using Row = std::map<std::string, std::string>;

std::vector<std::string> csvCells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.push_back(cell);
      cell.clear();
    } else if (c != '\r') {
      cell += c;
    }
  }
  cells.push_back(cell);
  return cells;
}

std::vector<Row> readCsv(const std::string& path) {
  std::istringstream in(readFile(path));
  std::string line;
  std::vector<std::string> header;
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = csvCells(line);
    if (header.empty()) {
      header = cells;
      continue;
    }
    Row row;
    for (size_t i = 0; i < header.size() && i < cells.size(); ++i)
      row[header[i]] = cells[i];
    rows.push_back(row);
  }
  return rows;
}

// The finder's text for an SNR in dB.
std::string shown(double snrDb) {
  char text[32];
  std::snprintf(text, sizeof text, "%2.1fdB", snrDb);
  return text;
}

struct DesktopRun {
  CommandResult result;
  std::vector<Row> rows;
  std::string record;
};

// The finder on the card for a script's time, then closed by the script's end.
DesktopRun runDesktop(const ScratchDir& dir, std::vector<std::string> cardOptions,
                      const std::string& script) {
  const std::string scriptFile = dir.file("script.txt");
  const std::string csv = dir.file("readings.csv");
  const std::string record = dir.file("record.txt");
  writeFile(scriptFile, script);
  std::vector<std::string> args{kRunner};
  args.insert(args.end(), cardOptions.begin(), cardOptions.end());
  for (const std::string& a :
       {std::string("--record"), record, std::string("--timeout-ms"), std::string("30000"),
        std::string("--"), kDesktop, std::string("--adapter"), std::string("0"),
        std::string("--headless"), std::string("--script"), scriptFile, std::string("--csv"), csv})
    args.push_back(a);
  DesktopRun run;
  run.result = runAndCollect(args);
  run.rows = readCsv(csv);
  run.record = readFile(record);
  return run;
}

// The program closed every node of the card before it began to exit.
void expectNothingLeftOpen(const DesktopRun& run) {
  EXPECT_NE(run.record.find("open-at-exit none"), std::string::npos) << run.record;
}

struct SnrCase {
  const char* kind;
  double snrDb;
};

void PrintTo(const SnrCase& c, std::ostream* os) {
  *os << c.kind << " at " << c.snrDb << " dB";
}

class ShownSnr : public testing::TestWithParam<SnrCase> {};

TEST_P(ShownSnr, FinderShowsTheCardsSnrWithinOneRegisterStep) {
  if (!whyNot().empty())
    GTEST_SKIP() << whyNot();
  const SnrCase& c = GetParam();
  ScratchDir dir("snr");
  char db[16];
  std::snprintf(db, sizeof db, "%.3f", c.snrDb);
  const DesktopRun run = runDesktop(dir, {"--card", c.kind, "--snr-db", db}, "wait 2000\n");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  // One step of the noise register either way, then the finder's one decimal.
  const std::vector<std::string> accepted{shown(c.snrDb - 0.0017), shown(c.snrDb),
                                          shown(c.snrDb + 0.0017)};
  int lockedRows = 0;
  for (const Row& row : run.rows) {
    if (row.at("lock") != "1")
      continue;
    ++lockedRows;
    EXPECT_NE(std::find(accepted.begin(), accepted.end(), row.at("snr_num")), accepted.end())
        << "shown " << row.at("snr_num") << " at " << row.at("time_ms") << " ms, card " << c.snrDb
        << " dB";
  }
  EXPECT_GT(lockedRows, 0) << "the finder never showed lock\n" << run.result.output;
  expectNothingLeftOpen(run);
}

// 11.96 dB shows as 12.0 and 7.04 as 7.0 whichever way the last step rounds.
INSTANTIATE_TEST_SUITE_P(SatelliteKinds, ShownSnr,
                         testing::Values(SnrCase{"stv0299", 11.96}, SnrCase{"stv0288", 7.04},
                                         SnrCase{"dvbs2-db", 11.96}),
                         [](const testing::TestParamInfo<SnrCase>& param) {
                           std::string name = param.param.kind;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

double lastShownDb(const DesktopRun& run) {
  for (auto it = run.rows.rbegin(); it != run.rows.rend(); ++it) {
    const std::string& text = it->at("snr_num");
    if (!text.empty())
      return std::atof(text.c_str());
  }
  return -100;
}

TEST(ShownSnrRelative, FinderFollowsARelativeCardsSnrUpward) {
  if (!whyNot().empty())
    GTEST_SKIP() << whyNot();
  // A relative scale has no dB to compare with: the shown value must rise with the card's.
  ScratchDir low("relative-low");
  ScratchDir high("relative-high");
  const DesktopRun a = runDesktop(low, {"--card", "relative", "--snr-db", "6"}, "wait 1500\n");
  const DesktopRun b = runDesktop(high, {"--card", "relative", "--snr-db", "14"}, "wait 1500\n");
  ASSERT_EQ(a.result.exitCode, 0) << a.result.output;
  ASSERT_EQ(b.result.exitCode, 0) << b.result.output;
  EXPECT_LT(lastShownDb(a), lastShownDb(b));
  expectNothingLeftOpen(a);
  expectNothingLeftOpen(b);
}

TEST(Tuning, HighBandHorizontalOnPortBReachesTheCardAsItsSecSequence) {
  if (!whyNot().empty())
    GTEST_SKIP() << whyNot();
  ScratchDir dir("sec");
  // The built-in receiver plays 11836 MHz H, a high-band transponder; the card's LNB is on
  // DiSEqC port B.
  const DesktopRun run = runDesktop(dir, {"--card", "stv0299"}, "wait 1500\n");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  size_t at = 0;
  for (const std::string line : {"voltage 18", "tone off", "diseqc E0 10 38 F7", "burst B",
                                 "tone on", "tune delsys=DVB-S frequency=1236000"}) {
    const size_t found = run.record.find(std::string(" ") + line, at);
    ASSERT_NE(found, std::string::npos) << "no \"" << line << "\"\n" << run.record;
    at = found;
  }
  expectNothingLeftOpen(run);
}

struct FaultCase {
  const char* name;
  std::vector<std::string> options;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class Fault : public testing::TestWithParam<FaultCase> {};

TEST_P(Fault, EndsWithOneLineAndExitCodeTwoLeavingNothingOpen) {
  if (!whyNot().empty())
    GTEST_SKIP() << whyNot();
  ScratchDir dir("fault");
  const DesktopRun run = runDesktop(dir, GetParam().options, "wait 500\n");
  EXPECT_EQ(run.result.exitCode, 2) << run.result.output;
  std::string output = run.result.output;
  while (!output.empty() && output.back() == '\n')
    output.pop_back();
  EXPECT_FALSE(output.empty());
  EXPECT_EQ(output.find('\n'), std::string::npos) << "more than one line:\n" << output;
  expectNothingLeftOpen(run);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Fault,
    testing::Values(FaultCase{"eacces", {"--card", "stv0299", "--fault", "eacces"}},
                    FaultCase{"ebusy", {"--card", "stv0299", "--fault", "ebusy"}},
                    FaultCase{"no_adapter", {"--no-adapter"}}),
    [](const testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

TEST(FaultNoChip, FinderFallsBackToTheFrontendWhenNoChipAnswers) {
  if (!whyNot().empty())
    GTEST_SKIP() << whyNot();
  ScratchDir dir("no-chip");
  const DesktopRun run = runDesktop(
      dir, {"--card", "stv0299", "--fault", "no-chip", "--snr-db", "11.96"}, "wait 1500\n");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  // The bus was asked and had no demodulator; the readings come from the frontend instead.
  EXPECT_NE(run.record.find("i2c "), std::string::npos) << run.record;
  EXPECT_EQ(run.record.find("i2c read 0x68"), std::string::npos) << run.record;
  EXPECT_NE(run.record.find("read-snr"), std::string::npos) << run.record;
  EXPECT_FALSE(run.rows.empty());
  expectNothingLeftOpen(run);
}

TEST(FaultUnplug, UnpluggedCardLeavesTheFinderWithoutSignal) {
  if (!whyNot().empty())
    GTEST_SKIP() << whyNot();
  ScratchDir dir("unplug");
  const DesktopRun run =
      runDesktop(dir, {"--card", "stv0299", "--fault", "unplug-after", "1000"}, "wait 2500\n");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  ASSERT_FALSE(run.rows.empty());
  EXPECT_TRUE(std::any_of(run.rows.begin(), run.rows.end(), [](const Row& row) {
    return row.at("lock") == "1";
  })) << "never locked before the unplug";
  EXPECT_EQ(run.rows.back().at("lock"), "0") << "still locked after the unplug";
  expectNothingLeftOpen(run);
}

}  // namespace
