// What the finder's page gets: the readings as JSON with the CSV's columns and proper types, the
// events made of a snapshot, and the board the GUI thread publishes to (the latest only, the
// chart's minute, the CSV of the run within its bound).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "readings/readings_csv.h"
#include "readings/readings_history.h"
#include "snapshot_board.h"
#include "snapshot_json.h"

namespace {
using nlohmann::json;

// A satellite reading whose seven texts fill, in order, the SNR, AGC1, AGC2, errors, frequency,
// offset and symbol-rate slots, as the typed reading's tests read them back. Some texts keep
// leading blanks for the typed reading to trim. The true SNR and dish errors have more digits than
// a short figure, and the column test compares them with the CSV cell parsed back.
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

// Locked on the neighbour, and the tables have said so.
Reading identifiedReading() {
  // Builds on the satellite reading and adds an identification in the wrong state. Its positions
  // are integers here and become page form only through pageIdentification in snapshotOf.
  Reading r = satelliteReading();
  Identification wrong;
  wrong.state = IdentificationState::kWrong;
  wrong.text = "this is 13.0E, not 19.2E";
  wrong.expected = 192;
  wrong.position = 130;
  wrong.network = "Eutelsat 13E";
  wrong.onid = 318;
  wrong.tsid = 12400;
  wrong.services = {"Rai 1"};
  r.identification = wrong;
  return r;
}

// Only SNR, AGC2 and errors have texts. FEC, carrier and the SNR sound are left at their defaults,
// which the typed reading shows as null rather than false.
Reading terrestrialReading() {
  Reading r;
  r.timeMs = 500;
  r.texts = {"63%", "", "41%", "12", "", "", ""};
  r.lock = BoxState::ticked;
  r.sync = BoxState::ticked;
  r.trueSnrDb = 20;
  return r;
}

// Expects one "event: NAME" line, one "data: JSON" line and a closing blank line; 7 is the length
// of both "event: " and "\ndata: ". For example, "event: reading\ndata: {}\n\n" gives the name
// "reading" and the data "{}".
json parsedEvent(const std::string& event, std::string* name) {
  const size_t eventAt = event.find("event: ");
  const size_t dataAt = event.find("\ndata: ");
  *name = event.substr(eventAt + 7, event.find('\n', eventAt) - eventAt - 7);
  EXPECT_EQ(event.substr(event.size() - 2), "\n\n") << "an event ends with an empty line";
  return json::parse(event.substr(dataAt + 7, event.size() - 2 - dataAt - 7));
}

// Splits a CSV line at commas outside quotes.
std::vector<std::string> csvCells(const std::string& line) {
  // Starts with one empty cell, so an empty line gives one empty cell and a trailing comma gives a
  // trailing empty cell.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Inside quotes, a doubled quote stands for one quote, so "a""b" becomes a"b and the second
    // quote is skipped.
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back() += '"';
      ++i;
    } else if (c == '"') {
      // Any other quote only opens or closes quoting and is not kept in the cell.
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// The least a snapshot needs for the typed reading. The page identification is filled only when
// the reading carries one, so satellite and terrestrial readings have none.
FinderSnapshot snapshotOf(const Reading& reading) {
  FinderSnapshot s;
  s.reading = reading;
  s.snrUnit = "dB";
  s.peakText = "best: none yet";
  if (reading.identification)
    s.identification = pageIdentification(*reading.identification);
  return s;
}

// Every column of the CSV row finds its value in the typed reading, under its typed name.
TEST(WebTypedReading, AgreesWithTheCsvRowColumnForColumn) {
  // The three readings cover filled texts, empty texts and the identification columns in turn.
  for (const Reading& reading : {satelliteReading(), terrestrialReading(), identifiedReading()}) {
    FinderSnapshot s = snapshotOf(reading);
    // Without hasDishError the dish object is null, and the dish columns would find no values.
    s.hasDishError = true;
    const json j = json::parse(compactJson(typedReading(s, 7)));
    const std::vector<std::string> header = csvCells(csvHeader());
    const std::vector<std::string> row = csvCells(csvRow(reading));
    // Header and row are matched by index, so they must have the same number of cells.
    ASSERT_EQ(header.size(), row.size());
    // Where each column lives in the typed reading: a path, and whether it is the finder's text.
    const std::map<std::string, json::json_pointer> where = {
        {"time_ms", json::json_pointer("/time_ms")},
        {"snr_num", json::json_pointer("/snr/text")},
        {"agc1_num", json::json_pointer("/agc1/text")},
        {"agc_num", json::json_pointer("/agc2/text")},
        {"ber_num", json::json_pointer("/errors/text")},
        {"freq_num", json::json_pointer("/frequency/text")},
        {"toffs_num", json::json_pointer("/offset/text")},
        {"sym_num", json::json_pointer("/symbol_rate/text")},
        {"lock", json::json_pointer("/lock")},
        {"fec", json::json_pointer("/fec")},
        {"sync", json::json_pointer("/sync")},
        {"fec_text", json::json_pointer("/fec_text")},
        {"snr_sound", json::json_pointer("/tone/snr_sound")},
        {"pitch_hz", json::json_pointer("/tone/hz")},
        {"true_snr_db", json::json_pointer("/dish/true_snr_db")},
        {"azimuth_error_deg", json::json_pointer("/dish/azimuth_error_deg")},
        {"elevation_error_deg", json::json_pointer("/dish/elevation_error_deg")},
        {"identification", json::json_pointer("/identification/state")},
        {"identified_position", json::json_pointer("/identification/position")},
        {"network", json::json_pointer("/identification/network")},
        {"onid", json::json_pointer("/identification/onid")},
        {"tsid", json::json_pointer("/identification/tsid")},
        {"identification_text", json::json_pointer("/identification/text")},
    };
    for (size_t column = 0; column < header.size(); ++column) {
      const std::string& name = header[column];
      const std::string& cell = row[column];
      SCOPED_TRACE(name + " = \"" + cell + "\"");
      // Every CSV column must have an entry in the map above, so a new CSV column fails here until
      // it is given a path.
      ASSERT_EQ(where.count(name), 1u) << "a CSV column the typed reading does not carry";
      const json::json_pointer at = where.at(name);
      // An empty cell means the typed reading must either leave the field out or set it to null.
      if (cell.empty()) {
        EXPECT_TRUE(!j.contains(at) || j.at(at).is_null());
        continue;
      }
      ASSERT_TRUE(j.contains(at));
      const json& value = j.at(at);
      // The CSV writes flags as "1" for ticked; any other cell must be false in the JSON.
      if (name == "lock" || name == "fec" || name == "sync") {
        ASSERT_TRUE(value.is_boolean());
        EXPECT_EQ(value.get<bool>(), cell == "1");
      } else if (value.is_number_integer()) {
        EXPECT_EQ(std::to_string(value.get<int64_t>()), cell);
      } else if (value.is_number()) {
        EXPECT_DOUBLE_EQ(value.get<double>(), std::stod(cell)) << "as the CSV rounds it";
      } else {
        ASSERT_TRUE(value.is_string());
        // The typed reading trims the finder's leading blanks ("% 5.3f").
        EXPECT_EQ(value.get<std::string>(), cell.substr(cell.find_first_not_of(' ')));
      }
    }
  }
}

TEST(WebTypedReading, GivesTheFiguresAsNumbersWithTheirUnits) {
  FinderSnapshot s = snapshotOf(satelliteReading());
  s.publishedUnixUs = int64_t{1797147000123456};  // 2026-12-13T07:30:00.123456Z
  s.carrier = BoxState::ticked;
  const json j = json::parse(compactJson(typedReading(s, 9)));
  // The sequence is the number passed to typedReading, not anything in the snapshot.
  EXPECT_EQ(j["sequence"], 9);
  // The microseconds are cut to milliseconds: 123456 µs shows as .123.
  EXPECT_EQ(j["time"], "2026-12-13T07:30:00.123Z");
  EXPECT_EQ(j["time_ms"], 1250);
  // The value is the leading number of "11.9dB", and the unit is taken from snrUnit.
  EXPECT_EQ(j["snr"]["value"], 11.9);
  EXPECT_EQ(j["snr"]["unit"], "dB");
  EXPECT_EQ(j["lock"], true);
  EXPECT_EQ(j["carrier"], true);
  EXPECT_EQ(j["fec"], true);
  EXPECT_EQ(j["sync"], false);
  // The frequency text is trimmed, and the polarisation is the letter after the slash.
  EXPECT_EQ(j["frequency"], json::parse(R"({"value": 11834.875, "unit": "MHz",
      "text": "11834.875 MHz/H", "polarisation": "H"})"));
  EXPECT_EQ(j["offset"]["value"], 1.186);
  EXPECT_EQ(j["offset"]["unit"], "MHz");
  EXPECT_EQ(j["symbol_rate"]["value"], 27.5);
  // The finder's " 27.500 kSym" becomes the value 27.5 with the unit MSym/s.
  EXPECT_EQ(j["symbol_rate"]["unit"], "MSym/s");
  EXPECT_EQ(j["agc1"]["value"], 80);
  EXPECT_EQ(j["agc2"]["value"], 30);
  EXPECT_EQ(j["errors"]["value"], 0);
  // snapshotOf sets no pointing, and the satellite reading has no identification, so both keys are
  // left out entirely rather than set to null.
  EXPECT_FALSE(j.contains("pointing")) << "no site known";
  EXPECT_FALSE(j.contains("identification")) << "not locked yet";

  // A card that reports no dB, a terrestrial finder in percent: the unit says which.
  struct Case {
    // The same leading number is expected whatever unit is given, so the unit names the scale
    // without changing the value.
    Reading reading;
    const char* unit;
    double value;
  };
  for (const Case& c :
       {Case{satelliteReading(), "relative", 11.9}, Case{terrestrialReading(), "%", 63}}) {
    FinderSnapshot t = snapshotOf(c.reading);
    t.snrUnit = c.unit;
    const json k = json::parse(compactJson(typedReading(t, 1)));
    EXPECT_EQ(k["snr"]["value"], c.value);
    EXPECT_EQ(k["snr"]["unit"], c.unit);
    // The peak takes the same unit as the SNR.
    EXPECT_EQ(k["peak"]["unit"], c.unit);
  }
  // The terrestrial reading has no frequency text and leaves carrier and FEC untold.
  const json terrestrial =
      json::parse(compactJson(typedReading(snapshotOf(terrestrialReading()), 1)));
  EXPECT_TRUE(terrestrial["frequency"].is_null());
  EXPECT_TRUE(terrestrial["carrier"].is_null()) << "not told: null, not false";
  EXPECT_TRUE(terrestrial["fec"].is_null());
}

TEST(WebTypedReading, KeepsTextsThatAreNoNumberOrNoUtf8) {
  Reading r = satelliteReading();
  // 0xFF is not valid UTF-8, and the output must carry U+FFFD (EF BF BD) in its place so the JSON
  // still parses.
  r.texts[4] = "\xFF 11836 MHz";
  // A symbol-rate text with no digits gives a null value but keeps its text.
  r.texts[6] = " ----- MHz/V";
  const std::string text = compactJson(typedReading(snapshotOf(r), 1));
  EXPECT_NE(text.find("\"\xEF\xBF\xBD 11836 MHz\""), std::string::npos) << text;
  const json j = json::parse(text);
  EXPECT_TRUE(j["frequency"]["value"].is_null());
  EXPECT_TRUE(j["symbol_rate"]["value"].is_null());
  EXPECT_EQ(j["symbol_rate"]["text"], "----- MHz/V") << "the finder's text stays";
}

// A snapshot in which every figure differs from every other, so a field that carries another's
// value (the azimuth error the elevation's) cannot pass.
FinderSnapshot everyFieldDistinct() {
  // Each figure below is checked against its own path in the reading event.
  FinderSnapshot s;
  s.reading = satelliteReading();
  s.reading.azimuthDeg = -1.125;
  s.reading.elevationDeg = 0.375;
  s.reading.trueSnrDb = 9.5;
  // The colour is a skin name and an rgb value; the event shows the rgb as "#C8A000" and the band
  // as yellow.
  s.snrColour = {"std_dyellow", 0xC8A000};
  s.snrBar = {true, 62, {"std_green", 0x20B040}};
  // An empty colour means the skin's default fill, which appears as null.
  s.agc1Bar = {true, 81, {}};
  s.agcBar = {true, 31, {}};
  s.berBar = {true, 3, {}};
  s.hasPeak = true;
  s.peakSnr = 12.3;
  s.peakAzimuthDeg = 0.25;
  s.peakElevationDeg = -0.5;
  s.peakText = "best 12.3 dB at az +0.25, el -0.50";
  s.snrUnit = "dB";
  s.receiver = "Satellite receiver \xC2\xB7 STV0299B";
  s.card = "ST STV0299 DVB-S, adapter 0/0 (pci)";
  s.path = "statistics in dB";
  s.trouble = "no signal";
  s.hasDishError = true;
  s.carrier = BoxState::unticked;
  // The event shows this read-back as the value 12186.0 with the text "12186.000 MHz", apart from
  // the finder's frequency text.
  s.cardFrequencyMHz = 12186.0004;
  s.publishedUnixUs = 1234567;
  PagePointing p;
  p.satellite = "19.2E";
  p.azimuthTrue = 172.7;
  p.azimuthMagnetic = 168.9;
  p.declination = 3.8;
  p.elevation = 29.7;
  p.mountElevation = 5.7;
  p.skew = 4.4;
  p.hasDish = true;
  p.dishAzimuth = 171.0;
  p.dishElevation = 30.1;
  s.pointing = p;
  PageIdentification i;
  i.state = "wrong";
  i.text = "13.0E, not 19.2E: network Hot Bird";
  i.position = "13.0E";
  i.expected = "19.2E";
  i.network = "Hot Bird";
  i.onid = 318;
  i.tsid = 12400;
  i.services = {"Rai 1", "Rai 2"};
  s.identification = i;
  return s;
}

TEST(WebEvents, AReadingCarriesEveryFieldFromItsOwnSource) {
  const FinderSnapshot s = everyFieldDistinct();
  std::string name;
  // 42 is the sequence that appears as /sequence.
  const json e = parsedEvent(readingEvent(s, 42), &name);
  EXPECT_EQ(name, "reading");
  // The event's data must equal the typed reading object with the same sequence.
  EXPECT_EQ(e, json::parse(compactJson(typedReading(s, 42))))
      << "the event and GET /readings carry the same object";
  // Each path is checked one by one, so a failure names the field that is wrong.
  struct Case {
    const char* path;
    json expected;
  };
  // The expected tone frequency is 119 × 11.71875 = 1394.53125 Hz, from the reading's SNR sound.
  const std::vector<Case> cases = {
      {"/sequence", 42},
      {"/published_unix_us", 1234567},
      {"/time_ms", 1250},
      {"/snr/text", "11.9dB"},
      {"/snr/value", 11.9},
      {"/snr/unit", "dB"},
      {"/snr/colour/rgb", "#C8A000"},
      {"/snr/band", "yellow"},
      {"/lock", true},
      {"/carrier", false},
      {"/fec", true},
      {"/sync", false},
      {"/fec_text", "FEC 1/2"},
      {"/agc1/text", "80%"},
      {"/agc2/text", "30%"},
      {"/errors/text", "0"},
      {"/frequency/text", "11834.875 MHz/H"},
      {"/offset/text", "1.186 MHz"},
      {"/symbol_rate/text", "27.500 kSym"},
      {"/bars/snr/percent", 62},
      {"/bars/snr/colour/name", "std_green"},
      {"/bars/snr/band", "green"},
      {"/bars/agc1/percent", 81},
      {"/bars/agc/percent", 31},
      {"/bars/ber/percent", 3},
      {"/peak/snr", 12.3},
      {"/peak/azimuth_deg", 0.25},
      {"/peak/elevation_deg", -0.5},
      {"/peak/text", "best 12.3 dB at az +0.25, el -0.50"},
      {"/tone/snr_sound", 119},
      {"/tone/hz", 119 * 11.71875},
      {"/receiver/title", "Satellite receiver \xC2\xB7 STV0299B"},
      {"/receiver/card", "ST STV0299 DVB-S, adapter 0/0 (pci)"},
      {"/receiver/path", "statistics in dB"},
      {"/receiver/trouble", "no signal"},
      // The card's own read-back, typed and apart from the finder's frequency text.
      {"/cardFrequency",
       json::parse(R"({"value": 12186.0, "unit": "MHz", "text": "12186.000 MHz"})")},
      {"/dish/azimuth_error_deg", -1.125},
      {"/dish/elevation_error_deg", 0.375},
      {"/dish/true_snr_db", 9.5},
      {"/pointing/satellite", "19.2E"},
      {"/pointing/azimuthTrue", 172.7},
      {"/pointing/azimuthMagnetic", 168.9},
      {"/pointing/declination", 3.8},
      {"/pointing/elevation", 29.7},
      {"/pointing/mountElevation", 5.7},
      {"/pointing/skew", 4.4},
      {"/pointing/belowHorizon", false},
      {"/pointing/dish/azimuth", 171.0},
      {"/pointing/dish/elevation", 30.1},
      {"/identification/state", "wrong"},
      {"/identification/text", "13.0E, not 19.2E: network Hot Bird"},
      {"/identification/position", "13.0E"},
      {"/identification/expected", "19.2E"},
      {"/identification/network", "Hot Bird"},
      {"/identification/onid", 318},
      {"/identification/tsid", 12400},
      {"/identification/services", json::array({"Rai 1", "Rai 2"})},
  };
  // contains comes first, so a missing path fails the assertion before at would throw.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const json::json_pointer at(c.path);
    ASSERT_TRUE(e.contains(at));
    EXPECT_EQ(e.at(at), c.expected);
  }

  // Without a card, a tone, a dish or a peak: null, not a stale or made-up value.
  FinderSnapshot t = s;
  // The terrestrial reading has no SNR sound, so the tone must be null.
  t.reading = terrestrialReading();
  t.card.clear();
  t.path.clear();
  t.trouble.clear();
  // A NaN card frequency means there is no read-back, and cardFrequency must be null.
  t.cardFrequencyMHz = std::nan("");
  t.hasDishError = false;
  t.hasPeak = false;
  t.pointing.reset();
  t.identification.reset();
  // A default bar is one the finder lacks; it appears as null under bars.
  t.berBar = {};
  t.agcBar.colour = {};
  const json n = parsedEvent(readingEvent(t, 43), &name);
  EXPECT_TRUE(n["tone"].is_null());
  EXPECT_TRUE(n["dish"].is_null());
  EXPECT_TRUE(n["peak"]["snr"].is_null());
  EXPECT_TRUE(n["receiver"]["card"].is_null());
  EXPECT_TRUE(n["cardFrequency"].is_null());
  EXPECT_TRUE(n["receiver"]["trouble"].is_null());
  EXPECT_TRUE(n["bars"]["ber"].is_null()) << "a bar the finder lacks";
  EXPECT_TRUE(n["bars"]["agc"]["colour"].is_null()) << "the skin's default fill";
  EXPECT_FALSE(n.contains("pointing"));
  EXPECT_FALSE(n.contains("identification"));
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
  // b has no shown value and is not locked, so its point is [500, null, false].
  b.timeMs = 500;
  ChartScale scale;
  scale.minimum = 0;
  scale.maximum = 15;
  scale.hasLockThreshold = true;
  scale.lockThreshold = 3;
  std::string name;
  const json h = parsedEvent(historyEvent({a, b}, scale), &name);
  EXPECT_EQ(name, "history");
  // Each point is [time_ms, shown, locked], oldest first, in the order given.
  EXPECT_EQ(h["points"], json::parse("[[250, 11.5, true], [500, null, false]]"));
  EXPECT_EQ(h["scale"]["maximum"], 15);
  EXPECT_EQ(h["scale"]["lock_threshold"], 3);
  // The chart spans a minute, which is 60000 ms.
  EXPECT_EQ(h["span_ms"], 60000);
}

// The satellite reading at another time, so the boards get rows and points that differ only in
// time.
FinderSnapshot at(int64_t timeMs) {
  FinderSnapshot s;
  s.reading = satelliteReading();
  s.reading.timeMs = timeMs;
  return s;
}

// Joins the chunks in order; a chunk is reached through a pointer and is not copied into the
// board's result.
std::string csvOf(const SnapshotBoard::Csv& csv) {
  std::string all;
  for (const auto& chunk : csv.chunks)
    all += *chunk;
  return all;
}

TEST(WebBoard, HoldsTheLatestSnapshotAndTheChartMinute) {
  // Before any publish, latest is null.
  SnapshotBoard board{ChartScale{}};
  EXPECT_EQ(board.latest(), nullptr);
  // 400 snapshots 250 ms apart, with times from 250 up to 100000.
  for (int i = 1; i <= 400; ++i)
    board.publish(at(250 * i));
  ASSERT_NE(board.latest(), nullptr);
  // Sequences count publications from 1, so the 400th has 400.
  EXPECT_EQ(board.latest()->sequence(), 400u);
  EXPECT_EQ(board.latest()->snapshot().reading.timeMs, 100000);
  const std::vector<SignalPoint> minute = board.lastMinute();
  ASSERT_FALSE(minute.empty());
  EXPECT_EQ(minute.back().timeMs, 100000);
  // 100000 − 60000 = 40000, so the minute keeps the points from 40000 to 100000, with both ends
  // included.
  EXPECT_EQ(minute.front().timeMs, 40000) << "a minute back from the newest, no more";
  // The event text is the snapshot's, made once and then the same object.
  const auto latest = board.latest();
  // The same address from both calls means the event text is built once and kept with the
  // snapshot.
  EXPECT_EQ(&latest->event(), &latest->event());
  EXPECT_EQ(latest->event(), readingEvent(latest->snapshot(), 400));
}

TEST(WebBoard, KeepsTheCsvOfTheRunWithinItsBound) {
  SnapshotBoard::Limits limits;
  // The CSV is held in chunks of about 1000 bytes, with 5000 bytes in all.
  limits.chunkBytes = 1000;
  limits.csvBytes = 5000;
  SnapshotBoard board(ChartScale{}, limits);
  std::string whole;
  // Twenty rows stay under the bound, so the joined chunks must equal the rows exactly, each
  // ending in a newline.
  for (int i = 1; i <= 20; ++i) {
    board.publish(at(250 * i));
    whole += csvRow(at(250 * i).reading) + "\n";
  }
  SnapshotBoard::Csv csv = board.csv();
  EXPECT_EQ(csv.droppedRows, 0u);
  EXPECT_EQ(csvOf(csv), whole) << "rows as --csv writes them, in order";
  EXPECT_EQ(csv.bytes, whole.size());

  // 400 rows are more than the bound holds, so older rows are dropped.
  for (int i = 21; i <= 400; ++i)
    board.publish(at(250 * i));
  csv = board.csv();
  EXPECT_GT(csv.droppedRows, 0u);
  // The kept bytes may go past the bound by up to one chunk, plus 200 bytes of slack.
  EXPECT_LE(csv.bytes, limits.csvBytes + limits.chunkBytes + 200);
  const std::string kept = csvOf(csv);
  EXPECT_EQ(kept.size(), csv.bytes);
  // What is kept are the newest rows, whole, and the dropped ones are counted exactly.
  const size_t rowsKept = static_cast<size_t>(std::count(kept.begin(), kept.end(), '\n'));
  // Each kept row ends in a newline, so kept rows plus dropped rows must count all 400 published.
  EXPECT_EQ(rowsKept + csv.droppedRows, 400u);
  EXPECT_EQ(kept.substr(kept.size() - csvRow(at(100000).reading).size() - 1),
            csvRow(at(100000).reading) + "\n");
  // The first kept row is the next one after the dropped rows; for example, with 100 dropped it
  // begins "25250,". rfind at 0 checks that prefix.
  EXPECT_EQ(kept.rfind(std::to_string(250 * (csv.droppedRows + 1)) + ",", 0), 0u)
      << "the first row kept follows the last dropped";
}

TEST(WebBoard, TakesTheRowAndPointTheSessionMadeOnceInsteadOfMakingThemAgain) {
  SnapshotBoard made{ChartScale{}};
  SnapshotBoard given{ChartScale{}};
  for (int i = 1; i <= 8; ++i) {
    made.publish(at(250 * i));
    const FinderSnapshot s = at(250 * i);
    // This board is given the point and the row made beforehand, instead of deriving them itself.
    given.publish(s, signalPoint(s.reading), csvRow(s.reading));
  }
  // Both ways must give the same CSV and the same chart minute.
  EXPECT_EQ(csvOf(given.csv()), csvOf(made.csv()));
  EXPECT_EQ(given.lastMinute(), made.lastMinute());
  // What it is handed is what it keeps: nothing is worked out from the reading again.
  SnapshotBoard board{ChartScale{}};
  SignalPoint point = signalPoint(at(500).reading);
  // 777 differs from the reading's 500, so a point rebuilt from the reading would show.
  point.timeMs = 777;
  // A row that is no real CSV row must still be kept as given, with a newline added.
  board.publish(at(500), point, "the row as made");
  EXPECT_EQ(csvOf(board.csv()), "the row as made\n");
  ASSERT_EQ(board.lastMinute().size(), 1u);
  EXPECT_EQ(board.lastMinute().front().timeMs, 777);
}

TEST(WebBoard, WakesAWaiterForANewSnapshotAndOnStop) {
  SnapshotBoard board{ChartScale{}};
  std::atomic<bool> stop{false};
  const auto far = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // The publish may land before or after the wait starts; either way waitNewer(0) returns sequence
  // 1.
  std::thread publisher([&] { board.publish(at(250)); });
  const auto got = board.waitNewer(0, far, stop);
  publisher.join();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->sequence(), 1u);

  std::thread stopper([&] {
    // The flag is set before wakeAll, so the woken waiter sees it and returns instead of waiting
    // again.
    stop.store(true);
    board.wakeAll();
  });
  // Nothing newer than 1 is published, so the stop returns the current latest.
  const auto same = board.waitNewer(1, far, stop);
  stopper.join();
  EXPECT_EQ(same->sequence(), 1u) << "woken by the stop, with nothing newer";

  std::atomic<bool> never{false};
  // The stop flag is never set, so only the 20 ms deadline ends this wait, which then returns the
  // latest.
  const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
  EXPECT_EQ(board.waitNewer(1, soon, never)->sequence(), 1u) << "the deadline ends the wait";
}
}  // namespace
