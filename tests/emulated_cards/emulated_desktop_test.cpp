// The desktop program on emulated cards, end to end: `vevovuvado-desktop --adapter A ...
// --headless --script FILE --csv FILE` under the runner, each run naming what a card needs (a
// satellite's scan table, a terrestrial region, or an installation file with the DiSEqC port).
// What the finder shows must be what the card said, on each of the three reading paths; the
// tuning must reach the card as the transponder's SEC sequence; every fault at start-up must end
// in one line and exit code 2 with nothing written, a bus without a chip and a card unplugged
// while the window is open must not; and the program must have closed every node of the card
// before it exits.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_command.h"

using namespace emulatedcard;

namespace {

const std::string kRunner = EMULATED_CARD_PATH;
const std::string kDesktop = VEVOVUVADO_DESKTOP_PATH;
const std::string kHotbird = "/usr/share/dvb/dvb-s/Hotbird-13.0E";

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

bool fileExists(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f)
    std::fclose(f);
  return f != nullptr;
}

// "{dir}" in a case's texts stands for the run's scratch folder.
std::string expand(std::string text, const ScratchDir& dir) {
  const std::string mark = "{dir}";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
    text.replace(at, mark.size(), dir.path());
  return text;
}

// One run of the program on an emulated card.
struct Invocation {
  std::vector<std::string> runner;   // the card: kind, signal, fault
  std::vector<std::string> program;  // from --adapter on, before --headless --script --csv
  std::string script;
  std::vector<std::pair<std::string, std::string>> files;  // written into the folder first
};

struct DesktopRun {
  CommandResult result;
  bool csvMade = false;
  std::vector<Row> rows;
  std::string record;
  // The panel's rows by label, from the script's "dump {dir}/dump.json" if it has one.
  std::map<std::string, std::string> panel;
};

DesktopRun runDesktop(const ScratchDir& dir, const Invocation& how) {
  const std::string scriptFile = dir.file("script.txt");
  const std::string csv = dir.file("readings.csv");
  const std::string record = dir.file("record.txt");
  writeFile(scriptFile, expand(how.script, dir));
  for (const auto& [name, text] : how.files)
    writeFile(dir.file(name), expand(text, dir));
  std::vector<std::string> args{kRunner};
  args.insert(args.end(), how.runner.begin(), how.runner.end());
  for (const std::string& a : {std::string("--record"), record, std::string("--timeout-ms"),
                               std::string("30000"), std::string("--"), kDesktop})
    args.push_back(a);
  for (const std::string& a : how.program)
    args.push_back(expand(a, dir));
  for (const std::string& a :
       {std::string("--headless"), std::string("--script"), scriptFile, std::string("--csv"), csv})
    args.push_back(a);
  DesktopRun run;
  run.result = runAndCollect(args);
  run.csvMade = fileExists(csv);
  if (run.csvMade)
    run.rows = readCsv(csv);
  run.record = readFile(record);
  if (fileExists(dir.file("dump.json"))) {
    const nlohmann::json dump = nlohmann::json::parse(readFile(dir.file("dump.json")), nullptr,
                                                      /*allow_exceptions=*/false);
    if (dump.is_object() && dump.contains("panel")) {
      for (const nlohmann::json& row : dump["panel"]["rows"])
        run.panel[row.value("label", "")] = row.value("value", "");
    }
  }
  return run;
}

// The program closed every node of the card before it began to exit.
void expectNothingLeftOpen(const DesktopRun& run) {
  EXPECT_NE(run.record.find("open-at-exit none"), std::string::npos) << run.record;
}

// The panel's row `label`, or "" when it has none.
std::string panelRow(const DesktopRun& run, const std::string& label) {
  const auto row = run.panel.find(label);
  return row == run.panel.end() ? "" : row->second;
}

std::string panelText(const DesktopRun& run) {
  std::string text;
  for (const auto& [label, value] : run.panel)
    text += label + ": " + value + "\n";
  return text;
}

// --- What the finder shows, per reading path ---

// How the finder shows a card's SNR of `db` dB, as the texts it may show.
enum class Shown {
  decibel,     // the card's dB: one step of the noise register either way, one decimal
  overScale,   // a relative figure (0..30 dB over 0..65535 on the card) laid over 0..19.2 dB
  percentage,  // the terrestrial finder: percent of 0..30 dB, in 255 steps
};

std::string dbText(double db) {
  char text[32];
  std::snprintf(text, sizeof text, "%2.1fdB", db);
  return text;
}

std::vector<std::string> acceptedTexts(Shown shown, double db) {
  // One step of the noise register (0.0017 dB) and the card's own rounding of a relative
  // figure (19.2 / 65535 dB).
  const double step = 0.0017 + 19.2 / 65535;
  switch (shown) {
    case Shown::decibel:
      return {dbText(db - 0.0017), dbText(db), dbText(db + 0.0017)};
    case Shown::overScale: {
      const double laid = db / 30 * 19.2;
      return {dbText(laid - step), dbText(laid), dbText(laid + step)};
    }
    case Shown::percentage: {
      // The terrestrial demodulator's quality register holds 0..255 over 0..30 dB, and the
      // finder shows it as whole percent, truncated; one register step either way.
      const long q = std::lround(db / 30 * 255);
      std::vector<std::string> texts;
      for (long near = q - 1; near <= q + 1; ++near)
        texts.push_back(std::to_string(near * 100 / 255) + "%");
      return texts;
    }
  }
  return {};
}

// The card's SNR rises in steps from the tune on, each held for 750 ms (three refreshes). The
// values keep clear of the finder's rounding edges on every scale and are told apart on each.
const std::vector<double> kSnrSteps{4.52, 7.04, 11.96, 15.33, 18.71};

std::string snrSchedule() {
  std::string schedule;
  for (size_t i = 0; i < kSnrSteps.size(); ++i) {
    char step[32];
    std::snprintf(step, sizeof step, "%s%zu:%.2f", i ? "," : "", i * 750, kSnrSteps[i]);
    schedule += step;
  }
  return schedule;
}

struct PathCase {
  const char* kind;
  std::vector<std::string> program;
  const char* path;  // the panel's "Path" row
  Shown shown;
};

void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.kind;
}

class ReadingPathOf : public testing::TestWithParam<PathCase> {};

TEST_P(ReadingPathOf, FinderFollowsTheCardsSnrAsThePanelSaysItReadsIt) {
  const PathCase& c = GetParam();
  ScratchDir dir(std::string("path-") + c.kind);
  Invocation how;
  how.runner = {"--card", c.kind, "--snr-steps", snrSchedule()};
  how.program = c.program;
  how.script = "wait 4000\ndump {dir}/dump.json\n";
  const DesktopRun run = runDesktop(dir, how);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;

  std::map<std::string, double> stepOf;  // each accepted text, to the step it belongs to
  for (double db : kSnrSteps) {
    for (const std::string& text : acceptedTexts(c.shown, db))
      stepOf[text] = db;
  }
  std::map<double, int> rowsAt;
  double previous = -1;
  for (const Row& row : run.rows) {
    if (row.at("lock") != "1")
      continue;
    const std::string& text = row.at("snr_num");
    const auto step = stepOf.find(text);
    ASSERT_NE(step, stepOf.end()) << "shown " << text << " at " << row.at("time_ms")
                                  << " ms: no SNR the card had\n"
                                  << run.record;
    // The card's SNR only rises: so must what the finder shows.
    EXPECT_GE(step->second, previous) << "shown " << text << " at " << row.at("time_ms") << " ms";
    previous = step->second;
    ++rowsAt[step->second];
  }
  for (double db : kSnrSteps)
    EXPECT_GT(rowsAt[db], 0) << "the card's " << db << " dB was never shown locked";

  EXPECT_EQ(panelRow(run, "Path"), c.path) << panelText(run);
  // A figure that is no dB is never passed off as one: the panel's note and the program's
  // first line say so.
  const bool relative = c.shown == Shown::overScale;
  EXPECT_EQ(panelRow(run, "Note").find("reports no dB") != std::string::npos, relative)
      << panelText(run);
  EXPECT_EQ(run.result.output.find("reports no dB") != std::string::npos, relative)
      << run.result.output;
  expectNothingLeftOpen(run);
}

const std::vector<std::string> kHotbirdOnly{"--adapter", "0", "--satellite", "Hotbird-13.0E"};

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadingPathOf,
    testing::Values(PathCase{"stv0299", kHotbirdOnly, "direct registers", Shown::decibel},
                    PathCase{"stv0288", kHotbirdOnly, "direct registers", Shown::decibel},
                    PathCase{"dvbs2-db", kHotbirdOnly, "statistics in dB", Shown::decibel},
                    PathCase{"relative", kHotbirdOnly,
                             "relative statistics: this card reports no dB", Shown::overScale},
                    // The channel playing is tuned as the finder opens, which shows it.
                    PathCase{"dvbt",
                             {"--adapter", "0", "--region", "uk-CrystalPalace", "--playing", "490"},
                             "statistics in dB",
                             Shown::percentage}),
    [](const testing::TestParamInfo<PathCase>& param) {
      std::string name = param.param.kind;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// --- The register path against the driver's own bus traffic ---

// The registers the finder reads at 0x68 on each chip (sat/demod/register_map.h), and what
// it reads there as "i2c read 0x68 reg 0xNN" in the record.
std::vector<std::string> readsAt(const std::string& record) {
  std::vector<std::string> regs;
  for (const std::string& line : linesWith(record, "i2c read 0x68 reg ")) {
    const size_t at = line.find("reg 0x");
    regs.push_back(line.substr(at + 4, 4));
  }
  return regs;
}

struct PointerCase {
  const char* kind;
  std::vector<std::string> registers;  // every register the finder reads, as "0xNN"
};

void PrintTo(const PointerCase& c, std::ostream* os) {
  *os << c.kind;
}

class DriverPollsBetweenTransfers : public testing::TestWithParam<PointerCase> {};

// The kernel's frontend thread polls the chip's status through its own transfers, which move
// the chip's register pointer. The emulated driver does so between any two separate transfers:
// a register number written in one transfer and read in another is then read from the wrong
// register. Each reading must come whole from the register it names.
TEST_P(DriverPollsBetweenTransfers, EveryReadingComesFromTheRegisterItNames) {
  const PointerCase& c = GetParam();
  ScratchDir dir(std::string("pointer-") + c.kind);
  Invocation how;
  how.runner = {"--card", c.kind, "--snr-db", "11.96", "--i2c-driver-polls"};
  how.program = kHotbirdOnly;
  how.script = "wait 2000\ndump {dir}/dump.json\n";
  const DesktopRun run = runDesktop(dir, how);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  const std::vector<std::string> regs = readsAt(run.record);
  ASSERT_FALSE(regs.empty()) << run.record;
  for (const std::string& reg : regs) {
    EXPECT_NE(std::find(c.registers.begin(), c.registers.end(), reg), c.registers.end())
        << "a read began at " << reg << ", which the finder never asks for";
  }
  const auto firstLocked = std::find_if(run.rows.begin(), run.rows.end(),
                                        [](const Row& row) { return row.at("lock") == "1"; });
  ASSERT_NE(firstLocked, run.rows.end()) << "never locked\n" << run.record;
  const std::vector<std::string> accepted = acceptedTexts(Shown::decibel, 11.96);
  for (auto row = firstLocked; row != run.rows.end(); ++row) {
    EXPECT_EQ(row->at("lock"), "1") << "at " << row->at("time_ms") << " ms";
    EXPECT_NE(std::find(accepted.begin(), accepted.end(), row->at("snr_num")), accepted.end())
        << "shown " << row->at("snr_num") << " at " << row->at("time_ms") << " ms";
  }
  EXPECT_EQ(panelRow(run, "Note"), "") << panelText(run);
  expectNothingLeftOpen(run);
}

INSTANTIATE_TEST_SUITE_P(Chips, DriverPollsBetweenTransfers,
                         testing::Values(PointerCase{"stv0299",
                                                     {"0x00", "0x0f", "0x1b", "0x16", "0x1f",
                                                      "0x22", "0x18", "0x1d", "0x24"}},
                                         PointerCase{"stv0288",
                                                     {"0x00", "0x0f", "0x24", "0x16", "0x28",
                                                      "0x2b", "0x20", "0x26", "0x2d"}}),
                         [](const testing::TestParamInfo<PointerCase>& param) {
                           return std::string(param.param.kind);
                         });

// A bus that runs only single transfers: the finder still reads the chip, in two steps each,
// and the adapter line and the panel say so.
TEST(SingleTransfersOnly, TheFinderReadsInTwoStepsAndSaysSo) {
  ScratchDir dir("single-transfers");
  Invocation how;
  how.runner = {"--card", "stv0299", "--snr-db", "11.96", "--i2c-single-transfers"};
  how.program = kHotbirdOnly;
  how.script = "wait 1500\ndump {dir}/dump.json\n";
  const DesktopRun run = runDesktop(dir, how);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  ASSERT_FALSE(run.rows.empty());
  EXPECT_EQ(run.rows.back().at("lock"), "1");
  const std::vector<std::string> accepted = acceptedTexts(Shown::decibel, 11.96);
  EXPECT_NE(std::find(accepted.begin(), accepted.end(), run.rows.back().at("snr_num")),
            accepted.end())
      << run.rows.back().at("snr_num");
  EXPECT_EQ(panelRow(run, "Path"),
            "direct registers, in split transfers: the bus has no combined ones")
      << panelText(run);
  EXPECT_EQ(panelRow(run, "Note").rfind("the card's bus takes no combined transfers", 0), 0u)
      << panelText(run);
  // The address is selected once, for the bus kept open.
  EXPECT_EQ(linesWith(run.record, "i2c select 0x68 forced").size(), 2u)
      << "the probe's and the window's\n"
      << run.record;
  expectNothingLeftOpen(run);

  const CommandResult list = runAndCollect(
      {kRunner, "--card", "stv0299", "--i2c-single-transfers", "--", kDesktop, "--list-adapters"});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  EXPECT_NE(list.output.find("i2c-3: STV0299 (no combined transfers: split reads)"),
            std::string::npos)
      << list.output;
}

// --- Tuning ---

// Where the first DVB-S transponder of a scan table that satisfies `wanted` stands in the
// finder's list of a DVB-S card (which lists the DVB-S transponders in the table's order).
template <class Wanted>
int dvbsIndexInTable(const std::string& table, Wanted wanted) {
  std::istringstream in(readFile(table));
  std::string line;
  struct Entry {
    std::string system;
    long kHz = 0;
    std::string polarisation;
  };
  std::vector<Entry> entries;
  while (std::getline(in, line)) {
    const size_t key = line.find_first_not_of(" \t");
    if (key == std::string::npos)
      continue;
    if (line.compare(key, 9, "[CHANNEL]") == 0) {
      entries.emplace_back();
      continue;
    }
    const size_t equals = line.find('=');
    if (entries.empty() || equals == std::string::npos)
      continue;
    std::string name = line.substr(key, equals - key);
    name.erase(name.find_last_not_of(" \t") + 1);
    const std::string value = line.substr(line.find_first_not_of(" \t", equals + 1));
    if (name == "DELIVERY_SYSTEM")
      entries.back().system = value;
    else if (name == "FREQUENCY")
      entries.back().kHz = std::atol(value.c_str());
    else if (name == "POLARIZATION")
      entries.back().polarisation = value;
  }
  int index = 0;
  for (const Entry& e : entries) {
    if (e.system != "DVBS")
      continue;
    if (wanted(e.kHz, e.polarisation))
      return index;
    ++index;
  }
  return -1;
}

// The SEC calls and the tune that led to the last tune of `tuneLine`'s start, since the tune
// before it.
std::vector<std::string> secSequenceOf(const std::string& record, const std::string& tuneLine) {
  std::istringstream in(record);
  std::string line;
  std::vector<std::string> sinceLastTune;
  std::vector<std::string> found;
  while (std::getline(in, line)) {
    const size_t at = line.find_first_not_of(" 0123456789.");
    if (at == std::string::npos)
      continue;
    const std::string event = line.substr(at);
    for (const char* kind : {"voltage ", "tone ", "diseqc ", "burst ", "tune "}) {
      if (event.rfind(kind, 0) != 0)
        continue;
      if (event.rfind("tune ", 0) == 0) {
        // The tune line's other fields (symbol rate, FEC) are the table's.
        sinceLastTune.push_back(event.substr(0, std::min(event.size(), tuneLine.size())));
        if (sinceLastTune.back() == tuneLine)
          found = sinceLastTune;
        sinceLastTune.clear();
      } else {
        sinceLastTune.push_back(event);
      }
    }
  }
  return found;
}

struct TuningCase {
  const char* name;
  std::vector<std::string> program;
  std::vector<std::pair<std::string, std::string>> files;
  std::string script;
  std::vector<std::string> sequence;  // what the card is asked, in order, up to the tune
};

void PrintTo(const TuningCase& c, std::ostream* os) {
  *os << c.name;
}

// 11747 MHz H on Hotbird: the high band of the universal LNB, 11747 - 10600 = 1147 MHz.
const std::vector<std::string> kHighBandHorizontalOnPortB{
    "voltage 18", "tone off", "diseqc E0 10 38 F7",
    "burst B",    "tone on",  "tune delsys=DVB-S frequency=1147000 "};

std::string selectHighBandHorizontal() {
  const int index = dvbsIndexInTable(kHotbird, [](long kHz, const std::string& pol) {
    return kHz > 11700000 && pol == "HORIZONTAL";
  });
  return "wait 300\nselect transponder " + std::to_string(index) + "\nwait 800\n";
}

// Selects the table's DVB-S transponder at `kHz` with `polarisation` in the finder.
std::string selectTransponder(long kHz, const char* polarisation) {
  const int index =
      dvbsIndexInTable(kHotbird, [kHz, polarisation](long at, const std::string& pol) {
        return at == kHz && pol == polarisation;
      });
  return "wait 300\nselect transponder " + std::to_string(index) + "\nwait 800\n";
}

class Tuning : public testing::TestWithParam<TuningCase> {};

TEST_P(Tuning, ReachesTheCardAsTheTranspondersSecSequence) {
  const TuningCase& c = GetParam();
  ScratchDir dir(std::string("tune-") + c.name);
  Invocation how;
  how.runner = {"--card", "stv0299"};
  how.program = c.program;
  how.files = c.files;
  how.script = c.script;
  const DesktopRun run = runDesktop(dir, how);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  EXPECT_EQ(secSequenceOf(run.record, c.sequence.back()), c.sequence) << run.record;
  ASSERT_FALSE(run.rows.empty());
  EXPECT_EQ(run.rows.back().at("lock"), "1");
  expectNothingLeftOpen(run);
}

INSTANTIATE_TEST_SUITE_P(
    Sec, Tuning,
    testing::Values(
        TuningCase{"installation_file_playing",
                   {"--adapter", "0", "--installation", "{dir}/dish.json"},
                   {{"dish.json",
                     "{\n"
                     "  \"satellites\": [{\"table\": \"Hotbird-13.0E\", \"diseqc\": \"B\"}],\n"
                     "  \"playing\": \"11747H\"\n"
                     "}\n"}},
                   "wait 1000\n",
                   kHighBandHorizontalOnPortB},
        TuningCase{"options_selected",
                   {"--adapter", "0", "--satellite", "Hotbird-13.0E", "--diseqc", "B"},
                   {},
                   selectHighBandHorizontal(),
                   kHighBandHorizontalOnPortB},
        // The table's first transponder, 10719 MHz V: the low band, 10719 - 9750 = 969 MHz.
        TuningCase{"options_low_band_vertical_port_a",
                   {"--adapter", "0", "--satellite", "Hotbird-13.0E", "--diseqc", "A"},
                   {},
                   "wait 800\n",
                   {"voltage 13", "tone off", "diseqc E0 10 38 F0", "burst A", "tone off",
                    "tune delsys=DVB-S frequency=969000 "}},
        // F7 and F0 stay the same when the polarisation and band bits trade places; these two
        // do not: H low band is F2, V high band F1 (10723 - 9750, 11727 - 10600 MHz).
        TuningCase{"options_low_band_horizontal_port_a",
                   {"--adapter", "0", "--satellite", "Hotbird-13.0E", "--diseqc", "A"},
                   {},
                   selectTransponder(10723000, "HORIZONTAL"),
                   {"voltage 18", "tone off", "diseqc E0 10 38 F2", "burst A", "tone off",
                    "tune delsys=DVB-S frequency=973000 "}},
        TuningCase{"options_high_band_vertical_port_a",
                   {"--adapter", "0", "--satellite", "Hotbird-13.0E", "--diseqc", "A"},
                   {},
                   selectTransponder(11727000, "VERTICAL"),
                   {"voltage 13", "tone off", "diseqc E0 10 38 F1", "burst A", "tone on",
                    "tune delsys=DVB-S frequency=1127000 "}},
        // The README's example of a channel file: its first transponder, 11954 MHz H, on the
        // high band of the universal LNB (11954 - 10600 MHz), without DiSEqC.
        TuningCase{"readme_channel_file",
                   {"--adapter", "0", "--satellite", "19.2E", "--channels",
                    VEVOVUVADO_SOURCE_DIR "/receivers/pc/examples/astra-19.2E.conf"},
                   {},
                   "wait 800\n",
                   {"voltage 18", "tone on", "tune delsys=DVB-S frequency=1354000 "}}),
    [](const testing::TestParamInfo<TuningCase>& param) { return std::string(param.param.name); });

// The tunes the card was asked for, by their start ("tune delsys=DVB-S frequency=969000 "), in
// order.
std::vector<std::string> tunesOf(const std::string& record, size_t prefix) {
  std::istringstream in(record);
  std::string line;
  std::vector<std::string> tunes;
  while (std::getline(in, line)) {
    const size_t at = line.find("tune ");
    if (at != std::string::npos && line.find_first_not_of(" 0123456789.") == at)
      tunes.push_back(line.substr(at, prefix));
  }
  return tunes;
}

TEST(TuneBack, ClosingTheFinderTunesTheCardBackToThePlayingTransponderBeforeTheProgramEnds) {
  ScratchDir dir("tune-back");
  const int lowBandVertical = dvbsIndexInTable(kHotbird, [](long kHz, const std::string& pol) {
    return kHz < 11700000 && pol == "VERTICAL";
  });
  ASSERT_GE(lowBandVertical, 0);
  Invocation how;
  how.runner = {"--card", "stv0299"};
  how.program = {"--adapter", "0", "--installation", "{dir}/dish.json"};
  how.files = {{"dish.json",
                "{\n"
                "  \"satellites\": [{\"table\": \"Hotbird-13.0E\", \"diseqc\": \"B\"}],\n"
                "  \"playing\": \"11747H\"\n"
                "}\n"}};
  how.script = "wait 300\nselect transponder " + std::to_string(lowBandVertical) + "\nwait 800\n";
  const DesktopRun run = runDesktop(dir, how);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;

  const std::string playing = kHighBandHorizontalOnPortB.back();
  const std::vector<std::string> tunes = tunesOf(run.record, playing.size());
  ASSERT_GE(tunes.size(), 3u) << run.record;
  // Opened on the playing transponder, moved to the chosen one, and back as the finder closed:
  // the whole sequence, up to the tune, reached the card before the program closed it.
  EXPECT_EQ(tunes.front(), playing);
  EXPECT_NE(tunes[tunes.size() - 2], playing);
  EXPECT_EQ(tunes.back(), playing);
  EXPECT_EQ(secSequenceOf(run.record, playing), kHighBandHorizontalOnPortB) << run.record;
  expectNothingLeftOpen(run);
}

// --- Faults at start-up ---

std::string repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i)
    text += line;
  return text;
}

struct StartFault {
  const char* name;
  std::vector<std::string> runner;
  std::vector<std::string> program;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> said;  // what the one line must name
};

void PrintTo(const StartFault& c, std::ostream* os) {
  *os << c.name;
}

class FaultAtStart : public testing::TestWithParam<StartFault> {};

TEST_P(FaultAtStart, EndsWithOneLineAndExitCodeTwoWritingNothingAndLeavingNothingOpen) {
  const StartFault& c = GetParam();
  ScratchDir dir(std::string("fault-") + c.name);
  Invocation how;
  how.runner = c.runner;
  how.program = c.program;
  how.files = c.files;
  how.script = "wait 500\n";
  const DesktopRun run = runDesktop(dir, how);
  EXPECT_EQ(run.result.exitCode, 2) << run.result.output;
  std::string output = run.result.output;
  while (!output.empty() && output.back() == '\n')
    output.pop_back();
  EXPECT_EQ(output.rfind("vevovuvado-desktop: ", 0), 0u) << output;
  EXPECT_EQ(output.find('\n'), std::string::npos) << "more than one line:\n" << output;
  for (const std::string& word : c.said)
    EXPECT_NE(output.find(expand(word, dir)), std::string::npos) << "no \"" << word << "\" in\n"
                                                                 << output;
  // The card is looked at before anything is written.
  EXPECT_FALSE(run.csvMade);
  expectNothingLeftOpen(run);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultAtStart,
    testing::Values(
        StartFault{"no_adapter", {"--no-adapter"}, kHotbirdOnly, {}, {"no DVB adapter found"}},
        StartFault{"no_such_adapter",
                   {"--card", "stv0299"},
                   {"--adapter", "3", "--satellite", "Hotbird-13.0E"},
                   {},
                   {"no adapter 3 frontend 0", "0/0"}},
        StartFault{"permission_denied",
                   {"--card", "stv0299", "--fault", "eacces"},
                   kHotbirdOnly,
                   {},
                   {"/dev/dvb/adapter0/frontend0", "permission denied", "group video"}},
        StartFault{"busy",
                   {"--card", "stv0299", "--fault", "ebusy"},
                   kHotbirdOnly,
                   {},
                   {"/dev/dvb/adapter0/frontend0", "busy"}},
        StartFault{"unknown_lnb",
                   {"--card", "stv0299"},
                   {"--adapter", "0", "--satellite", "Hotbird-13.0E", "--lnb", "NOSUCH"},
                   {},
                   {"\"NOSUCH\"", "UNIVERSAL", "EXTENDED", "C-BAND"}},
        StartFault{"bad_installation_file",
                   {"--card", "stv0299"},
                   {"--adapter", "0", "--installation", "{dir}/dish.json"},
                   {{"dish.json",
                     "{\n"
                     "  \"satellites\": [\n"
                     "    {\"table\": \"Hotbird-13.0E\", \"diseqc\": \"E\"}\n"
                     "  ]\n"
                     "}\n"}},
                   {"{dir}/dish.json:3: ", "DiSEqC port \"E\""}},
        // Channel files that crashed libdvbv5 (tests/fuzz/seeds/channels), named on the
        // command line and in an installation file.
        StartFault{"channel_file_with_a_long_invalid_value",
                   {"--card", "stv0299"},
                   {"--adapter", "0", "--satellite", "19.2E", "--channels", "{dir}/long.conf"},
                   {{"long.conf", "[A]\n\tDELIVERY_SYSTEM = DVBS\n\tMODULATION = " +
                                      std::string(46, 'X') + "\n"}},
                   {"{dir}/long.conf:3: ", "MODULATION", "\"XXXX"}},
        StartFault{
            "installation_naming_a_group_of_71_keys",
            {"--card", "stv0299"},
            {"--adapter", "0", "--installation", "{dir}/dish.json"},
            {{"dish.json",
              "{\"satellites\": [{\"channels\": \"many.conf\", \"position\": \"19.2E\"}]}\n"},
             {"many.conf", "[A]\n" + repeated("\tDELIVERY_SYSTEM = DVBS\n", 71)}},
            {"{dir}/many.conf:48: ", "more than 46 key lines"}},
        // Its one transponder is DVB-S2, which an STV0299 cannot receive.
        StartFault{"nothing_receivable",
                   {"--card", "stv0299"},
                   {"--adapter", "0", "--satellite", "Astra-19.2E"},
                   {},
                   {"Astra-19.2E", "DVB-S2"}}),
    [](const testing::TestParamInfo<StartFault>& param) { return std::string(param.param.name); });

// --- Faults the program lives through ---

TEST(NoChipOnTheBus, FinderReadsTheFrontendsStatisticsInsteadAndRuns) {
  ScratchDir dir("no-chip");
  Invocation how;
  how.runner = {"--card", "stv0299", "--fault", "no-chip", "--snr-db", "11.96"};
  how.program = kHotbirdOnly;
  how.script = "wait 1500\ndump {dir}/dump.json\n";
  const DesktopRun run = runDesktop(dir, how);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  // The bus was asked and had no demodulator; the readings come from the frontend instead.
  EXPECT_NE(run.record.find("i2c write 0x68: no device"), std::string::npos) << run.record;
  EXPECT_EQ(run.record.find("i2c read 0x68"), std::string::npos) << run.record;
  EXPECT_NE(run.record.find("read-snr"), std::string::npos) << run.record;
  ASSERT_FALSE(run.rows.empty());
  EXPECT_EQ(run.rows.back().at("lock"), "1");
  // FE_READ_SNR has no unit: it is shown, and said to be no dB.
  EXPECT_EQ(panelRow(run, "Path"), "relative statistics: this card reports no dB")
      << panelText(run);
  EXPECT_NE(run.result.output.find("reports no dB"), std::string::npos) << run.result.output;
  expectNothingLeftOpen(run);
}

// No row (up to `untilMs`) shows a figure that only a failed read makes: the worst noise
// (-92.2 dB) or a symbol rate of -1 (-0.000 kSym).
void expectNoFailedReadFigures(const DesktopRun& run, long untilMs = LONG_MAX) {
  for (const Row& row : run.rows) {
    if (std::atol(row.at("time_ms").c_str()) > untilMs)
      break;
    for (const auto& [column, value] : row) {
      EXPECT_EQ(value.find("-92.2"), std::string::npos)
          << column << " at " << row.at("time_ms") << " ms: " << value;
      EXPECT_EQ(value.find("-0.000"), std::string::npos)
          << column << " at " << row.at("time_ms") << " ms: " << value;
    }
  }
}

class UnpluggedWhileOpen : public testing::TestWithParam<const char*> {};

TEST_P(UnpluggedWhileOpen, FinderShowsNoSignalThePanelSaysSoAndItClosesCleanly) {
  ScratchDir dir(std::string("unplug-") + GetParam());
  Invocation how;
  how.runner = {"--card", GetParam(), "--fault", "unplug-after", "1000"};
  how.program = kHotbirdOnly;
  how.script = "wait 2500\ndump {dir}/dump.json\nwait 250\n";
  const DesktopRun run = runDesktop(dir, how);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  ASSERT_FALSE(run.rows.empty());
  const auto firstLocked = std::find_if(run.rows.begin(), run.rows.end(),
                                        [](const Row& row) { return row.at("lock") == "1"; });
  ASSERT_NE(firstLocked, run.rows.end()) << "never locked before the unplug";
  const auto lost = std::find_if(firstLocked, run.rows.end(),
                                 [](const Row& row) { return row.at("lock") != "1"; });
  ASSERT_NE(lost, run.rows.end()) << "still locked after the unplug";
  for (auto row = lost; row != run.rows.end(); ++row)
    EXPECT_EQ(row->at("lock"), "0") << "locked again at " << row->at("time_ms") << " ms";
  EXPECT_GE(run.rows.end() - lost, 4) << "fewer refreshes after the unplug than its 1.5 s hold";
  EXPECT_EQ(panelRow(run, "Note"), "the card is gone: no signal") << panelText(run);
  // Once the card is gone its bus number may go to another adapter: the program tries the old
  // node once (and learns it is gone), not at every reading.
  const size_t unplug = run.record.find(" unplug\n");
  ASSERT_NE(unplug, std::string::npos) << run.record;
  EXPECT_LE(linesWith(run.record.substr(unplug), "open-attempt /dev/i2c-3").size(), 1u)
      << run.record.substr(unplug);
  expectNoFailedReadFigures(run);
  expectNothingLeftOpen(run);
}

INSTANTIATE_TEST_SUITE_P(Paths, UnpluggedWhileOpen,
                         testing::Values("stv0299", "stv0288", "dvbs2-db", "relative"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The record's tunes ("tune delsys=DVB-S frequency=969000 ...") after its line `mark`.
std::vector<std::string> tunesAfter(const std::string& record, const std::string& mark) {
  const size_t at = record.find(mark);
  return at == std::string::npos ? std::vector<std::string>{} : tunesOf(record.substr(at), 40);
}

class PluggedBackIn : public testing::TestWithParam<const char*> {};

TEST_P(PluggedBackIn, TheProgramReopensTheCardRetunesItAndSaysSo) {
  ScratchDir dir(std::string("replug-") + GetParam());
  Invocation how;
  how.runner = {"--card",       GetParam(), "--snr-db",       "11.96", "--fault",
                "unplug-after", "1000",     "--replug-after", "1500"};
  how.program = kHotbirdOnly;
  // Unplugged at 1 s, back at 2.5 s; noticed within a few seconds.
  how.script = "wait 6000\ndump {dir}/dump.json\nwait 250\n";
  const DesktopRun run = runDesktop(dir, how);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  const std::vector<std::string> before = tunesOf(run.record, 40);
  ASSERT_FALSE(before.empty()) << run.record;
  // The last transponder tuned before the unplug is tuned again once the card is back.
  const std::vector<std::string> after = tunesAfter(run.record, " plug-in\n");
  ASSERT_FALSE(after.empty()) << "not tuned again after the card came back\n" << run.record;
  EXPECT_EQ(after.front(), before.front()) << run.record;
  ASSERT_FALSE(run.rows.empty());
  EXPECT_EQ(run.rows.back().at("lock"), "1") << "no lock again after the card came back";
  const auto unlocked = std::find_if(run.rows.begin(), run.rows.end(),
                                     [](const Row& row) { return row.at("lock") == "0"; });
  EXPECT_NE(unlocked, run.rows.end()) << "the unplug was never seen";
  // Noticed within a few seconds of coming back (2.5 s), locked again by 5 s.
  const auto relocked =
      std::find_if(unlocked, run.rows.end(), [](const Row& row) { return row.at("lock") == "1"; });
  ASSERT_NE(relocked, run.rows.end());
  EXPECT_LE(std::atol(relocked->at("time_ms").c_str()), 5000) << run.record;
  EXPECT_EQ(panelRow(run, "Note"), "the card is back: reopened and tuned again") << panelText(run);
  // While it was away. (Once back, a card that gives no CNR before lock shows the worst
  // figure until it locks, as at any tune.)
  expectNoFailedReadFigures(run, 2500);
  expectNothingLeftOpen(run);
}

INSTANTIATE_TEST_SUITE_P(Paths, PluggedBackIn, testing::Values("stv0299", "dvbs2-db"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// --- What the panel says about the carrier, the same on every path ---

struct CarrierCase {
  const char* kind;
  double snrDb;         // the card's SNR; it locks at 4.0 dB, the inner code half a dB above
  const char* carrier;  // the panel's "Carrier" row, in the kernel's words
};

void PrintTo(const CarrierCase& c, std::ostream* os) {
  *os << c.kind << " at " << c.snrDb << " dB";
}

class CarrierOnCard : public testing::TestWithParam<CarrierCase> {};

TEST_P(CarrierOnCard, PanelNamesTheKernelsStatusAndTheCardsOwnFrequency) {
  const CarrierCase& c = GetParam();
  ScratchDir dir(std::string("carrier-") + c.kind);
  Invocation how;
  char steps[32];
  std::snprintf(steps, sizeof steps, "0:%.2f", c.snrDb);
  // The carrier 1.5 MHz below where the tuner was sent.
  how.runner = {"--card", c.kind, "--snr-steps", steps, "--offset-khz", "-1500"};
  how.program = kHotbirdOnly;
  how.script = "wait 1500\ndump {dir}/dump.json\n";
  const DesktopRun run = runDesktop(dir, how);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  ASSERT_FALSE(run.rows.empty());

  EXPECT_EQ(panelRow(run, "Carrier"), c.carrier) << panelText(run);
  // The finder's Lock box follows the chip's carrier bit on the registers path, and the
  // kernel's lock on the statistics paths: the panel's words are the same on both.
  const bool registers = std::string(c.kind).rfind("stv02", 0) == 0;
  const bool kernelLock = std::string(c.carrier).find(", lock") != std::string::npos;
  EXPECT_EQ(run.rows.back().at("lock"), registers || kernelLock ? "1" : "0");

  // The card's own read-back: the tuned frequency less 1.5 MHz (to the STV0299 driver's
  // derotator step), or the request itself where the driver reads nothing back (STV0288).
  const double tunedMHz = std::strtod(panelRow(run, "Tuned").c_str(), nullptr);
  ASSERT_GT(tunedMHz, 10000) << panelText(run);
  const std::string card = panelRow(run, "Card's carrier");
  ASSERT_NE(card.find(" MHz"), std::string::npos) << panelText(run);
  const double expected = std::string(c.kind) == "stv0288" ? tunedMHz : tunedMHz - 1.5;
  EXPECT_NEAR(std::strtod(card.c_str(), nullptr), expected, 0.003) << panelText(run);

  // A relative figure is never called dB.
  const std::string peak = panelRow(run, "Peak");
  const bool relative = std::string(c.kind) == "relative";
  EXPECT_EQ(peak.find("dB") == std::string::npos, relative) << peak;
  EXPECT_EQ(peak.find("(relative)") != std::string::npos, relative) << peak;
  expectNothingLeftOpen(run);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CarrierOnCard,
    testing::Values(CarrierCase{"stv0299", 4.2, "signal, carrier; no lock"},
                    CarrierCase{"stv0299", 12.0, "signal, carrier, inner code, sync, lock"},
                    CarrierCase{"stv0288", 4.2, "signal, carrier; no lock"},
                    // The STV0288's driver locks on the sync bit and never reports sync.
                    CarrierCase{"stv0288", 12.0, "signal, carrier, inner code, lock"},
                    CarrierCase{"dvbs2-db", 4.2, "signal, carrier; no lock"},
                    CarrierCase{"dvbs2-db", 12.0, "signal, carrier, inner code, sync, lock"},
                    CarrierCase{"relative", 12.0, "signal, carrier, inner code, sync, lock"}),
    [](const testing::TestParamInfo<CarrierCase>& param) {
      std::string name = std::string(param.param.kind) + "_at_" +
                         std::to_string(static_cast<int>(param.param.snrDb * 10));
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// The same carrier, read through the chip's registers and through the kernel's statistics,
// reads the same in the finder: the emulated chip's offset register has the real chip's sign
// (the derotator: the carrier less the tuned frequency, as the driver adds it to the request).
TEST(CarrierOffset, ReadsTheSameInTheFinderOnTheRegistersAndTheStatisticsPaths) {
  std::map<std::string, Row> last;
  for (const char* kind : {"stv0299", "dvbs2-db"}) {
    ScratchDir dir(std::string("offset-") + kind);
    Invocation how;
    how.runner = {"--card", kind, "--snr-steps", "0:12", "--offset-khz", "-1500"};
    how.program = kHotbirdOnly;
    how.script = "wait 1500\n";
    const DesktopRun run = runDesktop(dir, how);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
    ASSERT_FALSE(run.rows.empty());
    last[kind] = run.rows.back();
  }
  EXPECT_EQ(last["stv0299"].at("toffs_num"), last["dvbs2-db"].at("toffs_num"));
  EXPECT_EQ(last["stv0299"].at("freq_num"), last["dvbs2-db"].at("freq_num"));
  EXPECT_NE(last["stv0299"].at("toffs_num").find("-1.500"), std::string::npos)
      << last["stv0299"].at("toffs_num");
}

}  // namespace

namespace {

// The card's demux carries its satellite's NIT and SDT: after lock the program reads them
// through /dev/dvb/adapter0/demux0 and confirms the satellite it tuned, and leaves nothing open.
TEST(StreamTables, TheCardsTablesConfirmTheSatelliteAfterLock) {
  ScratchDir dir("demux");
  Invocation how;
  how.runner = {"--card", "stv0299"};
  how.program = kHotbirdOnly;
  how.script = "wait 1500\ndump {dir}/dump.json\n";
  const DesktopRun run = runDesktop(dir, how);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  ASSERT_FALSE(run.rows.empty());
  EXPECT_EQ(run.rows.back().at("lock"), "1");
  EXPECT_EQ(run.rows.back().at("identification"), "confirmed");
  EXPECT_EQ(run.rows.back().at("identified_position"), "13.0E");
  EXPECT_EQ(run.rows.back().at("network"), "Emulated 13.0E");
  EXPECT_EQ(run.rows.back().at("onid"), "318");
  EXPECT_EQ(panelRow(run, "Satellite"), "13.0E confirmed: network Emulated 13.0E")
      << panelText(run);
  // Both tables were asked of the demux with their filters.
  EXPECT_NE(run.record.find("demux-filter pid 0x0010 table 0x40"), std::string::npos) << run.record;
  EXPECT_NE(run.record.find("demux-filter pid 0x0011 table 0x42"), std::string::npos) << run.record;
  expectNothingLeftOpen(run);

  // The adapter list says the demux opens.
  const CommandResult list =
      runAndCollect({kRunner, "--card", "stv0299", "--", kDesktop, "--list-adapters"});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  EXPECT_NE(list.output.find("| direct registers | demux0: can be opened"), std::string::npos)
      << list.output;
}

}  // namespace

namespace {

// The (frequency kHz, polarisation) of every section of a DVBv5 channel file, each once.
std::set<std::pair<std::string, std::string>> carriersIn(const std::string& path) {
  std::set<std::pair<std::string, std::string>> carriers;
  std::istringstream in(readFile(path));
  std::string line, frequency;
  while (std::getline(in, line)) {
    const size_t eq = line.find(" = ");
    if (eq == std::string::npos)
      continue;
    const std::string key =
        line.substr(line.find_first_not_of('\t'), eq - line.find_first_not_of('\t'));
    const std::string value = line.substr(eq + 3);
    if (key == "FREQUENCY")
      frequency = value;
    else if (key == "POLARIZATION")
      carriers.insert({frequency, value});
  }
  return carriers;
}

// The unmodified dvbv5-scan and the program's --scan on the same emulated card, whose NIT lists
// four DVB-S transponders of its own, one DVB-S2 8PSK and one of 19.2E.
TEST(StreamTables, ScanFindsWhatDvbv5ScanFindsAndNothingTheCardCannotReceive) {
  if (runAndCollect({"sh", "-c", "command -v dvbv5-scan"}).exitCode != 0) {
    if (std::getenv("VEVOVUVADO_REQUIRE_DVB_TOOLS"))
      ADD_FAILURE() << "dvb-tools is not installed";
    GTEST_SKIP() << "dvb-tools is not installed";
  }
  ScratchDir dir("scan");
  writeFile(dir.file("initial.conf"),
            "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 10719000\n\tPOLARIZATION = "
            "VERTICAL\n\tSYMBOL_RATE = 27500000\n\tINNER_FEC = 3/4\n\tINVERSION = AUTO\n");
  const CommandResult theirs =
      runAndCollect({kRunner, "--card", "stv0299", "--", "dvbv5-scan", "-l", "EXTENDED", "-o",
                     dir.file("theirs.conf"), dir.file("initial.conf")});
  ASSERT_EQ(theirs.exitCode, 0) << theirs.output;

  Invocation how;
  how.runner = {"--card", "stv0299"};
  how.program = kHotbirdOnly;
  how.program.insert(how.program.end(), {"--scan", "{dir}/ours.conf"});
  how.script = "wait 1500\n";
  const DesktopRun run = runDesktop(dir, how);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  EXPECT_NE(run.result.output.find("--scan: wrote 4 transponders of 13.0E"), std::string::npos)
      << run.result.output;

  const auto ours = carriersIn(dir.file("ours.conf"));
  const auto found = carriersIn(dir.file("theirs.conf"));
  const std::set<std::pair<std::string, std::string>> own = {{"10719000", "VERTICAL"},
                                                             {"10723000", "HORIZONTAL"},
                                                             {"11034000", "VERTICAL"},
                                                             {"11054000", "HORIZONTAL"}};
  EXPECT_EQ(ours, own);
  // Every transponder on which dvbv5-scan found a service is in ours; dvbv5-scan tried 19.2E's
  // and the DVB-S2 one too (the NIT listed them), and found nothing there.
  ASSERT_FALSE(found.empty()) << theirs.output;
  for (const auto& carrier : found)
    EXPECT_EQ(ours.count(carrier), 1u) << carrier.first << " " << carrier.second;
  EXPECT_NE(theirs.output.find("11362000"), std::string::npos) << theirs.output;
}

}  // namespace
