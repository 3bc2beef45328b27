// What the finder's page gets: the readings as JSON with the CSV's columns and proper types, the
// events made of a snapshot, and the board the GUI thread publishes to (the latest only, the
// chart's minute, the CSV of the run within its bound).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "readings/readings_csv.h"
#include "readings/readings_history.h"
#include "snapshot_board.h"
#include "snapshot_json.h"

namespace {
using nlohmann::json;

Reading satelliteReading() {
  Reading r;
  r.timeMs = 1250;
  r.texts = {"11.9dB", "80%", "30%", "0", " 11834.875 MHz/H", " 1.186 MHz", " 27.500 kSym"};
  r.lock = BoxState::ticked;
  r.fec = BoxState::ticked;
  r.sync = BoxState::unticked;
  r.fecText = "FEC 1/2";
  r.hasSnrSound = true;
  r.snrSound = 119;
  r.trueSnrDb = 12.00049;
  r.azimuthDeg = -0.0001;
  r.elevationDeg = 0.25;
  return r;
}

Reading terrestrialReading() {
  Reading r;
  r.timeMs = 500;
  r.texts = {"63%", "", "41%", "12", "", "", ""};
  r.lock = BoxState::ticked;
  r.sync = BoxState::ticked;
  r.trueSnrDb = 20;
  return r;
}

json parsedEvent(const std::string& event, std::string* name) {
  const size_t eventAt = event.find("event: ");
  const size_t dataAt = event.find("\ndata: ");
  *name = event.substr(eventAt + 7, event.find('\n', eventAt) - eventAt - 7);
  EXPECT_EQ(event.substr(event.size() - 2), "\n\n") << "an event ends with an empty line";
  return json::parse(event.substr(dataAt + 7, event.size() - 2 - dataAt - 7));
}

// Splits a CSV line at commas outside quotes.
std::vector<std::string> csvCells(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

TEST(WebReadingJson, HasTheCsvColumnsWithTheirTypes) {
  for (const Reading& reading : {satelliteReading(), terrestrialReading()}) {
    const nlohmann::ordered_json j = readingJson(reading);
    const std::vector<std::string> header = csvCells(csvHeader());
    const std::vector<std::string> row = csvCells(csvRow(reading));
    ASSERT_EQ(j.size(), header.size());
    size_t column = 0;
    for (const auto& [key, value] : j.items()) {
      SCOPED_TRACE(key);
      EXPECT_EQ(key, header[column]) << "the CSV's order";
      const std::string& cell = row[column++];
      if (cell.empty()) {
        EXPECT_TRUE(value.is_null());
      } else if (key == "lock" || key == "fec" || key == "sync") {
        ASSERT_TRUE(value.is_boolean());
        EXPECT_EQ(value.get<bool>(), cell == "1");
      } else if (key == "time_ms" || key == "snr_sound") {
        ASSERT_TRUE(value.is_number_integer());
        EXPECT_EQ(std::to_string(value.get<int64_t>()), cell);
      } else if (value.is_number()) {
        EXPECT_DOUBLE_EQ(value.get<double>(), std::stod(cell)) << "as the CSV rounds it";
      } else {
        ASSERT_TRUE(value.is_string());
        EXPECT_EQ(value.get<std::string>(), cell);
      }
    }
  }
}

TEST(WebReadingJson, KeepsTextsThatAreNoUtf8) {
  Reading r = satelliteReading();
  r.texts[4] = "\xFF 11836 MHz";
  const std::string text = compactJson(readingJson(r));
  EXPECT_NE(text.find("\"\xEF\xBF\xBD 11836 MHz\""), std::string::npos) << text;
}

TEST(WebEvents, AReadingCarriesTheFinderWidgetsAsTheyAre) {
  FinderSnapshot s;
  s.reading = satelliteReading();
  s.snrColour = {"std_dmagenta", 0xA02090};
  s.snrBar = {true, 62, {"std_green", 0x20B040}};
  s.agcBar = {true, 30, {}};
  s.hasPeak = true;
  s.peakSnr = 12.3;
  s.peakText = "best 12.3 dB at az +0.00, el +0.25";
  s.receiver = "Satellite receiver \xC2\xB7 STV0299B";
  s.hasDishError = true;
  s.snrUnit = "dB";
  s.publishedUnixUs = 1234567;
  std::string name;
  const json e = parsedEvent(readingEvent(s, 42), &name);
  EXPECT_EQ(name, "reading");
  EXPECT_EQ(e["sequence"], 42);
  EXPECT_EQ(e["snr"]["text"], "11.9dB");
  EXPECT_DOUBLE_EQ(e["snr"]["value"].get<double>(), 11.9);
  EXPECT_EQ(e["snr"]["colour"]["rgb"], "#A02090");
  EXPECT_EQ(e["snr"]["band"], "magenta");
  EXPECT_EQ(e["bars"]["snr"]["percent"], 62);
  EXPECT_EQ(e["bars"]["snr"]["colour"]["name"], "std_green");
  EXPECT_TRUE(e["bars"]["agc"]["colour"].is_null());
  EXPECT_TRUE(e["bars"]["ber"].is_null()) << "a bar the finder lacks";
  EXPECT_EQ(e["tone"]["snr_sound"], 119);
  EXPECT_DOUBLE_EQ(e["tone"]["hz"].get<double>(), 119 * 11.71875);
  EXPECT_EQ(e["peak"]["text"], s.peakText);
  EXPECT_EQ(e["receiver"]["title"], s.receiver);
  EXPECT_TRUE(e["receiver"]["card"].is_null());
  EXPECT_TRUE(e["receiver"]["trouble"].is_null());
  EXPECT_DOUBLE_EQ(e["dish"]["elevation_error_deg"].get<double>(), 0.25);
  EXPECT_EQ(e["published_unix_us"], 1234567);
  EXPECT_EQ(e["reading"], json::parse(compactJson(readingJson(s.reading))));

  // A real card names itself and knows no dish; a terrestrial finder has no tone.
  s.reading = terrestrialReading();
  s.card = "ST STV0299 DVB-S, adapter 0/0 (pci)";
  s.path = "statistics in dB";
  s.trouble = "no signal";
  s.hasDishError = false;
  s.hasPeak = false;
  const json t = parsedEvent(readingEvent(s, 43), &name);
  EXPECT_TRUE(t["tone"].is_null());
  EXPECT_TRUE(t["dish"].is_null());
  EXPECT_TRUE(t["peak"]["snr"].is_null());
  EXPECT_EQ(t["receiver"]["card"], "ST STV0299 DVB-S, adapter 0/0 (pci)");
  EXPECT_EQ(t["receiver"]["path"], "statistics in dB");
  EXPECT_EQ(t["receiver"]["trouble"], "no signal");
}

TEST(WebEvents, NameTheFinderFourBandsBySkinColour) {
  struct Case {
    const char* skinName;
    const char* band;
  };
  for (const Case& c :
       {Case{"std_green", "green"}, Case{"std_dyellow", "yellow"}, Case{"std_red", "red"},
        Case{"std_dmagenta", "magenta"}, Case{"std_gray+7", ""}, Case{"", ""}})
    EXPECT_EQ(snrBand({c.skinName, 0}), c.band) << c.skinName;
}

TEST(WebEvents, HistoryHasTheScaleAndThePointsOldestFirst) {
  SignalPoint a;
  a.timeMs = 250;
  a.shown = 11.5;
  a.locked = true;
  SignalPoint b;
  b.timeMs = 500;
  ChartScale scale;
  scale.minimum = 0;
  scale.maximum = 15;
  scale.hasLockThreshold = true;
  scale.lockThreshold = 3;
  std::string name;
  const json h = parsedEvent(historyEvent({a, b}, scale), &name);
  EXPECT_EQ(name, "history");
  EXPECT_EQ(h["points"], json::parse("[[250, 11.5, true], [500, null, false]]"));
  EXPECT_EQ(h["scale"]["maximum"], 15);
  EXPECT_EQ(h["scale"]["lock_threshold"], 3);
  EXPECT_EQ(h["span_ms"], 60000);
}

FinderSnapshot at(int64_t timeMs) {
  FinderSnapshot s;
  s.reading = satelliteReading();
  s.reading.timeMs = timeMs;
  return s;
}

std::string csvOf(const SnapshotBoard::Csv& csv) {
  std::string all;
  for (const auto& chunk : csv.chunks)
    all += *chunk;
  return all;
}

TEST(WebBoard, HoldsTheLatestSnapshotAndTheChartMinute) {
  SnapshotBoard board{ChartScale{}};
  EXPECT_EQ(board.latest(), nullptr);
  for (int i = 1; i <= 400; ++i)
    board.publish(at(250 * i));
  ASSERT_NE(board.latest(), nullptr);
  EXPECT_EQ(board.latest()->sequence(), 400u);
  EXPECT_EQ(board.latest()->snapshot().reading.timeMs, 100000);
  const std::vector<SignalPoint> minute = board.lastMinute();
  ASSERT_FALSE(minute.empty());
  EXPECT_EQ(minute.back().timeMs, 100000);
  EXPECT_EQ(minute.front().timeMs, 40000) << "a minute back from the newest, no more";
  // The event text is the snapshot's, made once and then the same object.
  const auto latest = board.latest();
  EXPECT_EQ(&latest->event(), &latest->event());
  EXPECT_EQ(latest->event(), readingEvent(latest->snapshot(), 400));
}

TEST(WebBoard, KeepsTheCsvOfTheRunWithinItsBound) {
  SnapshotBoard::Limits limits;
  limits.chunkBytes = 1000;
  limits.csvBytes = 5000;
  SnapshotBoard board(ChartScale{}, limits);
  std::string whole;
  for (int i = 1; i <= 20; ++i) {
    board.publish(at(250 * i));
    whole += csvRow(at(250 * i).reading) + "\n";
  }
  SnapshotBoard::Csv csv = board.csv();
  EXPECT_EQ(csv.droppedRows, 0u);
  EXPECT_EQ(csvOf(csv), whole) << "rows as --csv writes them, in order";
  EXPECT_EQ(csv.bytes, whole.size());

  for (int i = 21; i <= 400; ++i)
    board.publish(at(250 * i));
  csv = board.csv();
  EXPECT_GT(csv.droppedRows, 0u);
  EXPECT_LE(csv.bytes, limits.csvBytes + limits.chunkBytes + 200);
  const std::string kept = csvOf(csv);
  EXPECT_EQ(kept.size(), csv.bytes);
  // What is kept are the newest rows, whole, and the dropped ones are counted exactly.
  const size_t rowsKept = static_cast<size_t>(std::count(kept.begin(), kept.end(), '\n'));
  EXPECT_EQ(rowsKept + csv.droppedRows, 400u);
  EXPECT_EQ(kept.substr(kept.size() - csvRow(at(100000).reading).size() - 1),
            csvRow(at(100000).reading) + "\n");
  EXPECT_EQ(kept.rfind(std::to_string(250 * (csv.droppedRows + 1)) + ",", 0), 0u)
      << "the first row kept follows the last dropped";
}

TEST(WebBoard, TakesTheRowAndPointTheSessionMadeOnceInsteadOfMakingThemAgain) {
  SnapshotBoard made{ChartScale{}};
  SnapshotBoard given{ChartScale{}};
  for (int i = 1; i <= 8; ++i) {
    made.publish(at(250 * i));
    const FinderSnapshot s = at(250 * i);
    given.publish(s, signalPoint(s.reading), csvRow(s.reading));
  }
  EXPECT_EQ(csvOf(given.csv()), csvOf(made.csv()));
  EXPECT_EQ(given.lastMinute(), made.lastMinute());
  // What it is handed is what it keeps: nothing is worked out from the reading again.
  SnapshotBoard board{ChartScale{}};
  SignalPoint point = signalPoint(at(500).reading);
  point.timeMs = 777;
  board.publish(at(500), point, "the row as made");
  EXPECT_EQ(csvOf(board.csv()), "the row as made\n");
  ASSERT_EQ(board.lastMinute().size(), 1u);
  EXPECT_EQ(board.lastMinute().front().timeMs, 777);
}

TEST(WebBoard, WakesAWaiterForANewSnapshotAndOnStop) {
  SnapshotBoard board{ChartScale{}};
  std::atomic<bool> stop{false};
  const auto far = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  std::thread publisher([&] { board.publish(at(250)); });
  const auto got = board.waitNewer(0, far, stop);
  publisher.join();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->sequence(), 1u);

  std::thread stopper([&] {
    stop.store(true);
    board.wakeAll();
  });
  const auto same = board.waitNewer(1, far, stop);
  stopper.join();
  EXPECT_EQ(same->sequence(), 1u) << "woken by the stop, with nothing newer";

  std::atomic<bool> never{false};
  const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
  EXPECT_EQ(board.waitNewer(1, soon, never)->sequence(), 1u) << "the deadline ends the wait";
}
}  // namespace
