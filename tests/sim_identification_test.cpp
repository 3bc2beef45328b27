// End to end on the simulated receiver: after each lock the program reads the stream's tables
// through the simulated demux and says which satellite the dish sees, in the dump, the panel and
// the CSV, a neighbour on the same carrier included.

#include <gtest/gtest.h>

#include "desktop_support/run_simulator.h"
#include "profile/profile.h"
#include "transponder_table.h"

using namespace simtest;
using json = nlohmann::json;

namespace {

// The built-in receiver with 13.0E, 6.2 degrees west, also on 19.2E's playing carrier
// (11836 MHz H, 27500 kSym).
std::string neighbourProfile(const json& tables19 = json::object()) {
  // Starting from the built-in profile's own JSON keeps every other setting as it is. Only the
  // second network gains this transponder, with the same frequency and symbol rate as the carrier
  // the first network plays, so the simulated demux has that network's tables to serve when the
  // dish is swung to it.
  json doc = json::parse(defaultProfileJson());
  doc["networks"][1]["transponders"].push_back({{"satellite",
                                                 {{"valid", 1},
                                                  {"frequency", 11836000},
                                                  {"symbol_rate", 27500000},
                                                  {"polarisation", 0},
                                                  {"fec", 1},
                                                  {"inversion", 2},
                                                  {"orbital_position", 130}}}});
  // Each case of the second test passes its own table settings here, and they replace whatever the
  // first network's "tables" key held. The other two tests pass nothing, so they get the default
  // empty object.
  doc["networks"][0]["tables"] = tables19;
  return doc.dump(2);
}

TEST(SimIdentification, ANeighbourIsFlaggedAndTheRightSatelliteConfirmed) {
  const std::string dir = freshFolder();
  writeFile(dir + "/n.json", neighbourProfile());
  // Two pointings, each given 4000 ms before its dump: first the neighbour at 6.2 degrees west,
  // then straight at the tuned satellite. The CSV runs across both, so it must hold rows for each
  // verdict.
  const SimRun run = runScript(dir,
                               "dish -6.2 0\nwait 4000\ndump west.json\n"
                               "dish 0 0\nwait 4000\ndump on.json\n",
                               "n.json", {"--csv", "r.csv"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json west = readJson(dir + "/west.json");
  // On the neighbour the lock is real, so the position, onid and tsid are those read from the
  // neighbour's tables, while "expected" stays the satellite the receiver is tuned for.
  EXPECT_EQ(west["identification"]["state"], "wrong") << west["identification"];
  EXPECT_EQ(west["identification"]["text"], "this is 13.0E, not 19.2E");
  EXPECT_EQ(west["identification"]["position"], "13.0E");
  EXPECT_EQ(west["identification"]["expected"], "19.2E");
  EXPECT_EQ(west["identification"]["onid"], 2);
  EXPECT_EQ(west["identification"]["tsid"], 1003);
  const json on = readJson(dir + "/on.json");
  // Back at 0 0 the first network's own tables are read, so the verdict flips to confirmed, and
  // the service names come from that network.
  EXPECT_EQ(on["identification"]["state"], "confirmed") << on["identification"];
  EXPECT_EQ(on["identification"]["text"], "19.2E confirmed: network Satellite 19.2E");
  EXPECT_EQ(on["identification"]["services"], json::parse(R"(["Satellite 19.2E 1",
                                                              "Satellite 19.2E 2"])"));

  // The CSV says it at every refresh: reading after each lock, then the verdict.
  const std::vector<std::string> lines = readLines(dir + "/r.csv");
  // More than ten lines means a header plus rows from both waits, not just one or two refreshes.
  ASSERT_GT(lines.size(), 10u);
  // The header must name these columns in this order, because the row patterns below match them
  // field by field as one comma-joined substring.
  EXPECT_NE(lines[0].find(",identification,identified_position,network,onid,tsid,"
                          "identification_text"),
            std::string::npos);
  // Each counter adds 1 for every matching row (a bool converts to 0 or 1). Only "at least one" is
  // checked, so the test does not depend on which refresh first reports a verdict.
  int wrong = 0, confirmed = 0, reading = 0;
  for (const std::string& line : lines) {
    wrong += line.find(",wrong,13.0E,Satellite 13.0E,2,1003,") != std::string::npos;
    confirmed += line.find(",confirmed,19.2E,Satellite 19.2E,1,1000,") != std::string::npos;
    // A reading row leaves position, network, onid and tsid empty, hence the four bare commas
    // before its text.
    reading += line.find(",reading,,,,,reading the network information") != std::string::npos;
  }
  EXPECT_GT(wrong, 0);
  EXPECT_GT(confirmed, 0);
  EXPECT_GT(reading, 0);
}

TEST(SimIdentification, TablesTheProfileSpoilsOrLeavesOut) {
  const struct {
    json tables;
    const char* state;
    const char* text;
  } cases[] = {
      {{{"sent", false}}, "none", "no network information on this transponder"},
      {{{"damage", "crc"}}, "fault", nullptr},
      {{{"stated_position", 0}},
       "unknown",
       "network Satellite 19.2E does not give its orbital position"},
  };
  // Each case gets its own folder, so a dump left over from one case can never be read as
  // another's.
  for (const auto& c : cases) {
    const std::string dir = freshFolder();
    writeFile(dir + "/p.json", neighbourProfile(c.tables));
    // A single pointing straight at the satellite, with 14000 ms to wait, far more than the first
    // test's 4000, before the one dump.
    const SimRun run = runScript(dir, "dish 0 0\nwait 14000\ndump d.json\n", "p.json");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json d = readJson(dir + "/d.json");
    EXPECT_EQ(d["identification"]["state"], c.state) << c.tables;
    // The CRC case has a null text, so only its state is checked.
    if (c.text) {
      EXPECT_EQ(d["identification"]["text"], c.text) << c.tables;
    }
  }
}

}  // namespace

namespace {

TEST(SimIdentification, ScanWritesTheConfirmedSatellitesTransponders) {
  const std::string dir = freshFolder();
  writeFile(dir + "/n.json", neighbourProfile());
  // On the neighbour a scan line refuses; on the right satellite --scan and the line write.
  const SimRun refused = runScript(dir, "dish -6.2 0\nwait 4000\nscan west.conf\n", "n.json");
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("script.txt:3: the dish sees 13.0E, not 19.2E: nothing scanned"),
            std::string::npos)
      << refused.err;
  // The dish visits the neighbour first and then the right satellite, so the scan line and --scan
  // both come after the confirmation and both write files.
  const SimRun run = runScript(dir, "dish -6.2 0\nwait 4000\ndish 0 0\nwait 4000\nscan line.conf\n",
                               "n.json", {"--scan", "option.conf"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("--scan: wrote 6 transponders of 19.2E to option.conf"), std::string::npos)
      << run.out;
  // Both files must read back as the same six frequencies, in ascending order, the neighbour's
  // carrier among them.
  for (const char* file : {"option.conf", "line.conf"}) {
    std::vector<TableTransponder> read;
    std::string error;
    ASSERT_TRUE(readTransponderFile(dir + "/" + file, &read, &error)) << error;
    std::vector<uint32_t> frequencies;
    for (const TableTransponder& t : read)
      frequencies.push_back(t.frequency);
    EXPECT_EQ(frequencies,
              (std::vector<uint32_t>{10744000, 11494000, 11836000, 11954000, 12188000, 12603000}))
        << file;
  }
  // Nothing confirmed before the end: --scan says so and the run fails.
  const SimRun none = runScript(dir, "dish -6.2 0\nwait 4000\n", "n.json", {"--scan", "x.conf"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("--scan x.conf: the dish sees 13.0E, not 19.2E: nothing scanned"),
            std::string::npos)
      << none.err;
}

}  // namespace
