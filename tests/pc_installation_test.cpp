// The installation a PC card is connected to, from a JSON file or the options, and the
// receiver the host describes from it: which transponders a card can receive, the LNB records,
// networks and transponder records, the transponder playing, and every fault as one line.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "dvb_api.h"
#include "host/emainloop.h"
#include "installation.h"
#include "pc_temp_tree.h"
#include "receiver_description.h"

namespace {

// Builds one section of a scan table: a bracketed name, then tab-indented KEY = value lines.
// Symbol rate 27500000 and FEC 3/4 are fixed, so callers choose only the name, the frequency in
// kHz and the polarisation word. The later checks of symbol_rate 27500000 and fec 3 trace back to
// these constants.
std::string dvbs(const std::string& name, const std::string& frequency,
                 const std::string& polarisation) {
  return "[" + name + "]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = " + frequency +
         "\n\tPOLARIZATION = " + polarisation +
         "\n\tSYMBOL_RATE = 27500000\n\tINNER_FEC = 3/4\n\tINVERSION = AUTO\n";
}

// Same layout as dvbs but with DELIVERY_SYSTEM = DVBS2 and 8PSK modulation. A card that lists only
// SYS_DVBS drops these sections, which is how the tests get transponders that are left out.
std::string dvbs2(const std::string& name, const std::string& frequency,
                  const std::string& polarisation) {
  return "[" + name + "]\n\tDELIVERY_SYSTEM = DVBS2\n\tFREQUENCY = " + frequency +
         "\n\tPOLARIZATION = " + polarisation +
         "\n\tSYMBOL_RATE = 22000000\n\tINNER_FEC = 2/3\n\tMODULATION = PSK/8\n";
}

// Scan tables of its own: a satellite at 19.2E with two DVB-S transponders and one DVB-S2,
// one at 13.0E with one DVB-S transponder, one at 28.2E with a DVB-S2 one only, and a
// terrestrial region with a DVB-T and a DVB-T2 channel.
class InstallationTest : public ::testing::Test {
 protected:
  // Each test gets a fresh tree with its own scan tables. setup.scanTableRoot points at the tree,
  // so a satellite named "Astra-19.2E" resolves to tree.root + "/dvb-s/Astra-19.2E" (checked in
  // the first test). A terrestrial region name resolves under dvb-t the same way.
  InstallationTest() {
    tree.folder("dvb-s");
    tree.folder("dvb-t");
    // In file order: A at 11836000 H and B at 10744000 V are DVB-S, and C at 11362000 H is DVB-S2.
    // On an STV0299, A and B are kept and C is dropped, so that card sees two transponders here.
    tree.file("dvb-s/Astra-19.2E", dvbs("A", "11836000", "HORIZONTAL") +
                                       dvbs("B", "10744000", "VERTICAL") +
                                       dvbs2("C", "11362000", "HORIZONTAL"));
    tree.file("dvb-s/Hotbird-13.0E", dvbs("A", "12476000", "HORIZONTAL"));
    tree.file("dvb-s/Astra-28.2E", dvbs2("A", "11778000", "VERTICAL"));
    // T is DVB-T and T2 is DVB-T2. A card listing only SYS_DVBT keeps T alone, while the region
    // still counts two transponders, as the "none of its 2 transponders" message shows.
    tree.file("dvb-t/de-Test",
              "[T]\n\tDELIVERY_SYSTEM = DVBT\n\tFREQUENCY = 474000000\n"
              "\tBANDWIDTH_HZ = 8000000\n\tCODE_RATE_HP = 2/3\n\tMODULATION = QAM/64\n"
              "[T2]\n\tDELIVERY_SYSTEM = DVBT2\n\tFREQUENCY = 522000000\n"
              "\tBANDWIDTH_HZ = 8000000\n");
    setup.scanTableRoot = tree.root;
  }

  // Rewrites dish.json in the tree on every call and points setup.installationFile at it. Every
  // fault message then begins with tree.root + "/dish.json:", which the fault table relies on.
  bool fromFile(const std::string& json, Installation* out, std::string* error) {
    setup.installationFile = tree.file("dish.json", json);
    return installationFromSetup(setup, out, error);
  }

  // Type 0 is what the satellite test finds again as reception type 0. The range 950000..2150000
  // kHz is the "950-2150 MHz" that the C-band test's message names.
  static FrontendAbilities stv0299() {
    FrontendAbilities a;
    a.type = 0;
    a.systems = {SYS_DVBS};
    a.chip = DemodChip::STV0299B;
    a.frequencyMin = 950000;
    a.frequencyMax = 2150000;
    return a;
  }
  // Same range as the STV0299 but with DVB-S2 added and no named chip. With DemodChip::none a
  // refusal names "the card (DVBS)" instead of the STV0299.
  static FrontendAbilities dvbs2Card() {
    FrontendAbilities a = stv0299();
    a.systems = {SYS_DVBS, SYS_DVBS2};
    a.chip = DemodChip::none;
    return a;
  }
  // Type 2 with a range in Hz rather than kHz: 174000000..862000000 holds the region's 474000000
  // transponder.
  static FrontendAbilities dvbtCard() {
    FrontendAbilities a;
    a.type = 2;
    a.systems = {SYS_DVBT};
    a.frequencyMin = 174000000;
    a.frequencyMax = 862000000;
    return a;
  }

  // Owns the temporary folder the tables and JSON files are written to; tree.file and tree.folder
  // return the full path they created.
  TempTree tree;
  // The options every test edits before calling installationFromSetup, directly or through
  // fromFile.
  PcSetup setup;
};

// hotbird.conf sits at tree.root, next to dish.json. The "channels" entry is therefore resolved
// against the JSON file's folder, not the scan table root.
TEST_F(InstallationTest, AFileWithTablesChannelFilesPortsAndLnbs) {
  tree.file("hotbird.conf", dvbs("X", "11034000", "VERTICAL"));
  Installation installation;
  std::string error;
  ASSERT_TRUE(fromFile(R"({
  "description": "the dish on the balcony",
  "lnb": "EXTENDED",
  "satellites": [
    {"table": "Astra-19.2E", "diseqc": "A"},
    {"channels": "hotbird.conf", "position": "13.0E", "name": "Hotbird", "lnb": "UNIVERSAL",
     "diseqc": 1},
    {"table": "Astra-28.2E", "diseqc": null}
  ],
  "playing": "11836H"
})",
                       &installation, &error))
      << error;
  // Positions are in tenths of a degree: "19.2E" becomes 192 and "13.0E" becomes 130. The origin
  // ":5" is the raw string's fifth line, where the first satellite object starts ("{",
  // description, lnb, "satellites", entry).
  ASSERT_EQ(installation.satellites.size(), 3u);
  const SatelliteChoice& astra = installation.satellites[0];
  EXPECT_EQ(astra.name, "Astra-19.2E");
  EXPECT_EQ(astra.position, 192);
  // Astra has no "lnb" of its own, so it takes the top-level "EXTENDED"; Hotbird's own "UNIVERSAL"
  // overrides that default.
  EXPECT_EQ(astra.lnb.name, "EXTENDED");
  // The port may be a letter ("A" gives 0), a number (1 gives 1) or JSON null, which gives
  // kNoDiseqc (checked for the third entry).
  EXPECT_EQ(astra.diseqcPort, 0);
  EXPECT_EQ(astra.transponderFile, tree.root + "/dvb-s/Astra-19.2E");
  EXPECT_EQ(astra.origin, tree.root + "/dish.json:5");
  const SatelliteChoice& hotbird = installation.satellites[1];
  EXPECT_EQ(hotbird.name, "Hotbird");
  EXPECT_EQ(hotbird.position, 130);
  EXPECT_EQ(hotbird.lnb.name, "UNIVERSAL");
  EXPECT_EQ(hotbird.diseqcPort, 1);
  EXPECT_EQ(hotbird.transponderFile, tree.root + "/hotbird.conf") << "beside the file";
  EXPECT_EQ(installation.satellites[2].diseqcPort, kNoDiseqc);
  EXPECT_EQ(installation.playing, "11836H");
}

// The message is compared as a prefix only, so entries cut short, such as "(known: EXTENDED,
// UNIVERSAL,", pin the start without fixing the full list of names.
struct BadInstallation {
  const char* what;
  const char* json;
  const char* message;  // after "<path>:"
};

TEST_F(InstallationTest, EachFaultOfTheFileIsOneLineWithItsPlace) {
  const BadInstallation cases[] = {
      {"not JSON", "{\n  \"satellites\": [\n    {\"table\": \"Astra-19.2E\",}\n  ]\n}",
       "3: not JSON, column 29: syntax error"},
      {"an unknown LNB lists the valid names",
       "{\n  \"satellites\": [\n    {\"table\": \"Astra-19.2E\", \"lnb\": \"QUAD\"}\n  ]\n}",
       "3: at /satellites/0/lnb: unknown LNB type \"QUAD\" (known: EXTENDED, UNIVERSAL,"},
      {"an unknown default LNB", "{\"lnb\": \"quad\"}",
       "1: at /lnb: unknown LNB type \"quad\" (known: EXTENDED"},
      {"a misspelt field", "{\n  \"satelites\": []\n}", "2: at /satelites: unknown field"},
      {"a table that does not exist",
       "{\n  \"satellites\": [\n    {},\n    {\"table\": \"Astro-19.2E\"}\n  ]\n}",
       "3: at /satellites/0: a satellite needs either a scan \"table\" or a \"channels\" file"},
      {"a wrong port", "{\"satellites\": [{\"table\": \"Astra-19.2E\", \"diseqc\": \"E\"}]}",
       "1: at /satellites/0/diseqc: unknown DiSEqC port \"E\" (expected A, B, C, D, 0 to 3, or "
       "none)"},
      {"a port number out of range",
       "{\"satellites\": [{\"table\": \"Astra-19.2E\", \"diseqc\": 4}]}",
       "1: at /satellites/0/diseqc: expected a DiSEqC port"},
      {"a channel file without its position", "{\"satellites\": [{\"channels\": \"x.conf\"}]}",
       "1: at /satellites/0: a satellite with a \"channels\" file needs its \"position\""},
      {"a position that contradicts the table",
       "{\"satellites\": [{\"table\": \"Astra-19.2E\", \"position\": \"28.2E\"}]}",
       "1: at /satellites/0/position: the table \"Astra-19.2E\" is for 19.2E"},
      {"two satellites at one position",
       "{\n\"satellites\": [\n{\"table\": \"Astra-19.2E\"},\n{\"table\": \"19.2E\"}\n]\n}",
       "4: at /satellites/1: a second satellite at 19.2E (after \"Astra-19.2E\")"},
      {"an unknown region", "{\"terrestrial\": {\"region\": \"de-Nowhere\"}}",
       "1: at /terrestrial/region: no terrestrial region \"de-Nowhere\""},
  };
  for (const BadInstallation& c : cases) {
    SCOPED_TRACE(c.what);
    Installation installation;
    std::string error;
    EXPECT_FALSE(fromFile(c.json, &installation, &error));
    const std::string expected = tree.root + "/dish.json:" + c.message;
    // The prefix check tolerates text after the expected message, and the next line requires that
    // the whole error has no line break.
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// A JSON file and the satellites option together are refused. The playing option, however,
// overrides the file's "playing": "11836H" gives way to "12476H". A folder given as the file fails
// with its path in the message.
TEST_F(InstallationTest, TheFileDoesNotMixWithTheDishOptions) {
  Installation installation;
  std::string error;
  setup.satellites = {"Astra-19.2E"};
  EXPECT_FALSE(fromFile("{}", &installation, &error));
  EXPECT_NE(error.find("do not go with it"), std::string::npos) << error;
  setup.satellites.clear();
  setup.playing = "12476H";
  ASSERT_TRUE(fromFile("{\"playing\": \"11836H\"}", &installation, &error)) << error;
  EXPECT_EQ(installation.playing, "12476H") << "the option wins";
  setup.installationFile = tree.folder("a-folder");
  EXPECT_FALSE(installationFromSetup(setup, &installation, &error));
  EXPECT_NE(error.find("a-folder: "), std::string::npos) << error;
}

// Without a file, every satellite gets the UNIVERSAL LNB, kNoDiseqc and an empty origin. "13.0E"
// is matched by position to the Hotbird-13.0E table, whose name it then takes.
TEST_F(InstallationTest, OptionsGiveTheCommonLnbWithoutDiseqc) {
  setup.satellites = {"Astra-19.2E", "13.0E"};
  Installation installation;
  std::string error;
  ASSERT_TRUE(installationFromSetup(setup, &installation, &error)) << error;
  ASSERT_EQ(installation.satellites.size(), 2u);
  for (const SatelliteChoice& sat : installation.satellites) {
    EXPECT_EQ(sat.lnb.name, "UNIVERSAL");
    EXPECT_EQ(sat.diseqcPort, kNoDiseqc);
    EXPECT_TRUE(sat.origin.empty());
  }
  EXPECT_EQ(installation.satellites[1].name, "Hotbird-13.0E");
  EXPECT_EQ(installation.satellites[1].position, 130);

  // Option values are case-insensitive: "Extended" becomes "EXTENDED" and "c" becomes port 2. The
  // same installation object is refilled, so earlier results are replaced.
  setup.lnb = "Extended";
  setup.diseqc = "c";
  ASSERT_TRUE(installationFromSetup(setup, &installation, &error)) << error;
  EXPECT_EQ(installation.satellites[0].lnb.name, "EXTENDED");
  EXPECT_EQ(installation.satellites[0].diseqcPort, 2);

  setup.lnb = "QUAD";
  EXPECT_FALSE(installationFromSetup(setup, &installation, &error));
  EXPECT_NE(error.find("known: EXTENDED, UNIVERSAL"), std::string::npos) << error;
}

// A channel file needs exactly one satellite, named by position: "23.5E" gives 235. A plain name
// ("Astra") or two satellites are refused. With no satellites at all, the file becomes one
// terrestrial entry named after the file.
TEST_F(InstallationTest, AChannelFileGoesWithOneSatelliteNamedByPosition) {
  const std::string channels = tree.file("mine.conf", dvbs("A", "11954000", "HORIZONTAL"));
  setup.channelFile = channels;
  setup.satellites = {"23.5E"};
  Installation installation;
  std::string error;
  ASSERT_TRUE(installationFromSetup(setup, &installation, &error)) << error;
  ASSERT_EQ(installation.satellites.size(), 1u);
  EXPECT_EQ(installation.satellites[0].position, 235);
  EXPECT_EQ(installation.satellites[0].transponderFile, channels);
  setup.satellites = {"Astra"};
  EXPECT_FALSE(installationFromSetup(setup, &installation, &error));
  EXPECT_NE(error.find("needs its position"), std::string::npos) << error;
  setup.satellites = {"19.2E", "13.0E"};
  EXPECT_FALSE(installationFromSetup(setup, &installation, &error));
  // Without satellites a channel file is a terrestrial card's.
  setup.satellites.clear();
  ASSERT_TRUE(installationFromSetup(setup, &installation, &error)) << error;
  ASSERT_EQ(installation.terrestrial.size(), 1u);
  EXPECT_EQ(installation.terrestrial[0].name, "mine.conf");
}

// A satellite may be given as a file path. Its position comes from the file name
// ("Astra-19.2E.conf" gives 192), and its name is the file name with its extension. A file name
// without a position ("mine.conf") is refused. A region may likewise be a path, named after its
// file.
TEST_F(InstallationTest, SatellitesAndRegionsMayBeFilesOfTheirOwn) {
  tree.folder("scans");
  const std::string astra =
      tree.file("scans/Astra-19.2E.conf", dvbs("A", "11954000", "HORIZONTAL"));
  const std::string unnamed = tree.file("scans/mine.conf", dvbs("A", "11954000", "HORIZONTAL"));
  const std::string region = tree.file("scans/here.conf",
                                       "[T]\n\tDELIVERY_SYSTEM = DVBT\n"
                                       "\tFREQUENCY = 474000000\n");
  Installation installation;
  std::string error;
  setup.satellites = {astra, "Hotbird-13.0E"};
  ASSERT_TRUE(installationFromSetup(setup, &installation, &error)) << error;
  ASSERT_EQ(installation.satellites.size(), 2u);
  EXPECT_EQ(installation.satellites[0].transponderFile, astra);
  EXPECT_EQ(installation.satellites[0].position, 192);
  EXPECT_EQ(installation.satellites[0].name, "Astra-19.2E.conf");
  setup.satellites = {unnamed};
  EXPECT_FALSE(installationFromSetup(setup, &installation, &error));
  EXPECT_NE(error.find("does not say its satellite's position"), std::string::npos) << error;
  setup.satellites.clear();
  setup.region = region;
  ASSERT_TRUE(installationFromSetup(setup, &installation, &error)) << error;
  ASSERT_EQ(installation.terrestrial.size(), 1u);
  EXPECT_EQ(installation.terrestrial[0].transponderFile, region);
  EXPECT_EQ(installation.terrestrial[0].name, "here.conf");
}

// From options to the host: describeReceiver filters the installation for the card, fillReceiver
// copies the description into the receiver, and install makes the host objects reachable through
// their getInstance accessors. Each satellite is given its own LNB record, hence two LNBs for two
// satellites sharing port B.
TEST_F(InstallationTest, AnStv0299KeepsOnlyDvbsAndTheHostGetsTheRecords) {
  setup.satellites = {"Astra-19.2E", "Hotbird-13.0E"};
  setup.lnb = "EXTENDED";
  setup.diseqc = "B";
  Installation installation;
  ReceiverDescription description;
  std::string error;
  ASSERT_TRUE(installationFromSetup(setup, &installation, &error)) << error;
  ASSERT_TRUE(describeReceiver(installation, stv0299(), &description, &error)) << error;

  StandInReceiver receiver;
  fillReceiver(description, receiver);
  receiver.install();
  EXPECT_EQ(eFrontend::getInstance()->Type(), eFrontend::feSatellite);
  EXPECT_EQ(eSystemInfo::getInstance()->getReceptionType(), 0);
  ASSERT_EQ(receiver.lnbs().size(), 2u) << "one LNB behind each satellite's port";
  const eLNB& lnb = receiver.lnbs().front();
  // The EXTENDED record holds 10600000 / 9750000 / 11700000 kHz, matching findLnbType's high, low
  // and switch frequencies.
  EXPECT_EQ(lnb.lof_hi, 10600000u);
  EXPECT_EQ(lnb.lof_lo, 9750000u);
  EXPECT_EQ(lnb.lof_threshold, 11700000u);
  eSatellite* astra = eTransponderList::getInstance()->findSatellite(192);
  ASSERT_NE(astra, nullptr);
  EXPECT_EQ(astra->getDescription(), "19.2E");
  ASSERT_EQ(receiver.networks().size(), 2u);
  const tpPacket& network = receiver.networks().front();
  EXPECT_EQ(network.name, "Astra-19.2E");
  EXPECT_EQ(network.orbital_position, 192);
  ASSERT_EQ(network.possibleTransponders.size(), 2u) << "the DVB-S2 transponder is left out";
  // A is H at 11836000 kHz and gives polarisation 0, while the back transponder, B, is V and gives
  // 1. INNER_FEC 3/4 becomes 3 and INVERSION = AUTO becomes 2.
  const eTransponder& first = network.possibleTransponders.front();
  EXPECT_EQ(first.satellite.valid, 1);
  EXPECT_EQ(first.satellite.frequency, 11836000u);
  EXPECT_EQ(first.satellite.symbol_rate, 27500000u);
  EXPECT_EQ(first.satellite.polarisation, 0);
  EXPECT_EQ(first.satellite.fec, 3) << "3/4";
  EXPECT_EQ(first.satellite.inversion, 2);
  EXPECT_EQ(first.satellite.orbital_position, 192);
  EXPECT_EQ(network.possibleTransponders.back().satellite.polarisation, 1);
  EXPECT_EQ(eDVB::getInstance()->getServiceAPI()->transponder, nullptr)
      << "nothing playing, so closing the finder powers the frontend down";
  // feedFor maps a kept transponder back to its satellite's port and LNB. The diseqc option "B"
  // gives port 1.
  const SatelliteFeed* feed = description.plan.feedFor(first);
  ASSERT_NE(feed, nullptr);
  EXPECT_EQ(feed->diseqcPort, 1);
  EXPECT_EQ(feed->lnb.name, "EXTENDED");
  receiver.uninstall();
}

// The message quotes the satellite and counts its transponders, using singular "transponder" for
// 1. It then gives each reason with its count in parentheses. Astra-28.2E has only a DVB-S2
// transponder, so the STV0299 keeps nothing.
TEST_F(InstallationTest, ASatelliteThatKeepsNothingIsAnErrorNamingItAndWhy) {
  setup.satellites = {"Astra-28.2E"};
  Installation installation;
  ReceiverDescription description;
  std::string error;
  ASSERT_TRUE(installationFromSetup(setup, &installation, &error)) << error;
  EXPECT_FALSE(describeReceiver(installation, stv0299(), &description, &error));
  EXPECT_EQ(error,
            "\"Astra-28.2E\": none of its 1 transponder can be received here: DVB-S2: the "
            "STV0299 receives DVB-S only (1)");
  // A copy of dvbs2Card with DVB-S2 removed. Because it has no chip, the reason names "the card
  // (DVBS)" rather than the STV0299.
  FrontendAbilities dvbsOnly = dvbs2Card();
  dvbsOnly.systems = {SYS_DVBS};
  EXPECT_FALSE(describeReceiver(installation, dvbsOnly, &description, &error));
  EXPECT_NE(error.find("DVB-S2: the card (DVBS) receives DVB-S only"), std::string::npos) << error;
  // A card with DVB-S2 keeps it, with how it is sent for the tuner.
  ASSERT_TRUE(describeReceiver(installation, dvbs2Card(), &description, &error)) << error;
  // The kept DVB-S2 transponder's FEC 2/3 becomes 2. Its delivery system and modulation are read
  // from the plan, not from the eTransponder.
  const eTransponder& tp = description.networks[0].transponders[0];
  EXPECT_EQ(tp.satellite.fec, 2) << "2/3";
  EXPECT_EQ(description.plan.transmissionFor(tp).deliverySystem, static_cast<uint32_t>(SYS_DVBS2));
  EXPECT_EQ(description.plan.transmissionFor(tp).modulation, static_cast<uint32_t>(PSK_8));
}

TEST_F(InstallationTest, DebiansAstraTableOnAnStv0299AndItsPlaceInTheFile) {
  // Debian's table for 19.2E lists a single DVB-S2 transponder, meant for a network scan.
  setup.scanTableRoot = kScanTableRoot;
  Installation installation;
  ReceiverDescription description;
  std::string error;
  ASSERT_TRUE(fromFile("{\n  \"satellites\": [\n    {\"table\": \"Astra-19.2E\"}\n  ]\n}",
                       &installation, &error))
      << error;
  EXPECT_FALSE(describeReceiver(installation, stv0299(), &description, &error));
  EXPECT_EQ(error.rfind(tree.root + "/dish.json:3: \"Astra-19.2E\": none of its 1 transponder", 0),
            0u)
      << error;
  EXPECT_NE(error.find("DVB-S2"), std::string::npos);
}

TEST_F(InstallationTest, TransponderBeyondTheTunersRangeAfterTheLnbAreLeftOut) {
  // Through a C-band LNB, Ku-band transponders land far outside 950-2150 MHz.
  setup.satellites = {"Hotbird-13.0E"};
  // Hotbird's only transponder is at 12476000 kHz. Against the C-BAND LNB's single 5150000 kHz
  // oscillator it differs by 7326000 kHz, far above the STV0299's 2150000 kHz top, so the
  // satellite keeps nothing.
  setup.lnb = "C-BAND";
  Installation installation;
  ReceiverDescription description;
  std::string error;
  ASSERT_TRUE(installationFromSetup(setup, &installation, &error)) << error;
  EXPECT_FALSE(describeReceiver(installation, stv0299(), &description, &error));
  EXPECT_NE(error.find("outside the tuner's 950-2150 MHz after the LNB (1)"), std::string::npos)
      << error;
}

// A DVB-T card gets a terrestrial frontend, reception type 2 and no LNB records. Its one network
// is named after the region, and T2 is dropped.
TEST_F(InstallationTest, ATerrestrialRegionOnADvbtCard) {
  setup.region = "de-Test";
  Installation installation;
  ReceiverDescription description;
  std::string error;
  ASSERT_TRUE(installationFromSetup(setup, &installation, &error)) << error;
  ASSERT_TRUE(describeReceiver(installation, dvbtCard(), &description, &error)) << error;
  StandInReceiver receiver;
  fillReceiver(description, receiver);
  receiver.install();
  EXPECT_EQ(eFrontend::getInstance()->Type(), eFrontend::feTerrestrial);
  EXPECT_EQ(eSystemInfo::getInstance()->getReceptionType(), 2);
  EXPECT_TRUE(receiver.lnbs().empty());
  ASSERT_EQ(receiver.networks().size(), 1u);
  EXPECT_EQ(receiver.networks().front().name, "de-Test");
  ASSERT_EQ(receiver.networks().front().possibleTransponders.size(), 1u) << "DVB-T2 left out";
  const eTransponder& tp = receiver.networks().front().possibleTransponders.front();
  EXPECT_EQ(tp.terrestrial.valid, 1);
  EXPECT_EQ(tp.terrestrial.centre_frequency, 474000000);
  // CODE_RATE_HP 2/3 and QAM/64 come from the file. The region file gives no transmission mode, so
  // the transponder carries TRANSMISSION_MODE_AUTO.
  EXPECT_EQ(tp.terrestrial.bandwidth, 0) << "8 MHz";
  EXPECT_EQ(tp.terrestrial.code_rate_hp, FEC_2_3);
  EXPECT_EQ(tp.terrestrial.constellation, QAM_64);
  EXPECT_EQ(tp.terrestrial.transmission_mode, TRANSMISSION_MODE_AUTO);
  receiver.uninstall();

  // Whatever its name, this card lists only SYS_DVBC_ANNEX_A, so both region transponders are
  // refused and the message counts 2, in the plural.
  FrontendAbilities t2Only = dvbtCard();
  t2Only.systems = {SYS_DVBC_ANNEX_A};
  EXPECT_FALSE(describeReceiver(installation, t2Only, &description, &error));
  EXPECT_NE(error.find("\"de-Test\": none of its 2 transponders"), std::string::npos) << error;
}

// A card whose type does not match the installation is an error in both directions. A cable card
// (type 1) is accepted with no networks at all, even alongside a satellite installation.
TEST_F(InstallationTest, TheCardsKindMustBeDescribed) {
  Installation installation;
  ReceiverDescription description;
  std::string error;
  setup.region = "de-Test";
  ASSERT_TRUE(installationFromSetup(setup, &installation, &error)) << error;
  EXPECT_FALSE(describeReceiver(installation, stv0299(), &description, &error));
  EXPECT_NE(error.find("a satellite card, and no satellite named"), std::string::npos) << error;
  setup.region.clear();
  setup.satellites = {"Astra-19.2E"};
  ASSERT_TRUE(installationFromSetup(setup, &installation, &error)) << error;
  EXPECT_FALSE(describeReceiver(installation, dvbtCard(), &description, &error));
  EXPECT_NE(error.find("a terrestrial card, and no region"), std::string::npos) << error;
  // A cable card opens with nothing to list: the finder itself says it does not do cable.
  FrontendAbilities cable;
  cable.type = 1;
  cable.systems = {SYS_DVBC_ANNEX_A};
  ASSERT_TRUE(describeReceiver(installation, cable, &description, &error)) << error;
  EXPECT_EQ(description.frontendType, 1);
  EXPECT_TRUE(description.networks.empty());
}

// The shipped example file with the real tables. The same installation gives three networks on the
// STV0299 and one, de-Berlin, on a DVB-T card; the second call replaces the description.
TEST_F(InstallationTest, TheExampleDescribesASatelliteAndATerrestrialCard) {
  setup.scanTableRoot = kScanTableRoot;
  setup.installationFile = VEVOVUVADO_SOURCE_DIR "/receivers/pc/examples/dish.json";
  Installation installation;
  ReceiverDescription description;
  std::string error;
  ASSERT_TRUE(installationFromSetup(setup, &installation, &error)) << error;
  ASSERT_TRUE(describeReceiver(installation, stv0299(), &description, &error)) << error;
  ASSERT_EQ(description.networks.size(), 3u);
  EXPECT_EQ(description.networks[1].name, "Astra 19.2E");
  EXPECT_EQ(description.networks[1].transponders.size(), 5u);
  EXPECT_GT(description.networks[2].transponders.size(), 50u);
  // An eTransponder with only orbital_position 192 set still finds its feed, so the plan looks
  // feeds up by that position.
  eTransponder astra;
  astra.satellite.orbital_position = 192;
  ASSERT_NE(description.plan.feedFor(astra), nullptr);
  EXPECT_EQ(description.plan.feedFor(astra)->diseqcPort, 1);
  ASSERT_TRUE(describeReceiver(installation, dvbtCard(), &description, &error)) << error;
  ASSERT_EQ(description.networks.size(), 1u);
  EXPECT_EQ(description.networks[0].name, "de-Berlin");
  EXPECT_FALSE(description.networks[0].transponders.empty());
}

struct PlayingCase {
  const char* playing;
  bool ok;
  unsigned frequency;
};

// installationFromSetup accepts every playing text, and the failures come from describeReceiver.
// Polarisation may be lower case, "@13.0E" restricts the search to one satellite, and "11836.4H"
// still selects the 11836000 transponder. Wrong polarisation, the dropped DVB-S2 11362H, a
// frequency absent at the named position and non-numeric text are all refused.
TEST_F(InstallationTest, TheTransponderPlayingIsOneThatWasKept) {
  setup.satellites = {"Astra-19.2E", "Hotbird-13.0E"};
  const PlayingCase cases[] = {
      {"11836H", true, 11836000},
      {"10744v", true, 10744000},
      {"12476H@13.0E", true, 12476000},
      {"11836.4H", true, 11836000},
      {"11836V", false, 0},
      {"11362H", false, 0},  // DVB-S2: not kept
      {"11836H@13.0E", false, 0},
      {"fast", false, 0},
      {"H", false, 0},
  };
  for (const PlayingCase& c : cases) {
    SCOPED_TRACE(c.playing);
    setup.playing = c.playing;
    Installation installation;
    ReceiverDescription description;
    std::string error;
    ASSERT_TRUE(installationFromSetup(setup, &installation, &error)) << error;
    EXPECT_EQ(describeReceiver(installation, stv0299(), &description, &error), c.ok) << error;
    if (!c.ok)
      continue;
    StandInReceiver receiver;
    fillReceiver(description, receiver);
    // fillReceiver makes the matched transponder current, so its frequency is the kept one
    // (11836000), not the typed one.
    ASSERT_NE(receiver.currentTransponder(), nullptr);
    EXPECT_EQ(receiver.currentTransponder()->satellite.frequency, c.frequency);
  }
}

// "N" alone means adapter N, frontend 0, and "N/M" gives both numbers. Empty parts, letters, a
// sign, 256, a third part and a trailing space are all refused with "adapter" in the message.
TEST(AdapterText, AdapterAndFrontend) {
  int adapter = -1;
  int frontend = -1;
  std::string error;
  ASSERT_TRUE(parseAdapterText("1", &adapter, &frontend, &error));
  EXPECT_EQ(adapter, 1);
  EXPECT_EQ(frontend, 0);
  ASSERT_TRUE(parseAdapterText("2/1", &adapter, &frontend, &error));
  EXPECT_EQ(adapter, 2);
  EXPECT_EQ(frontend, 1);
  for (const char* bad : {"", "/", "1/", "/1", "a", "1/b", "-1", "256", "1/2/3", "1 "}) {
    EXPECT_FALSE(parseAdapterText(bad, &adapter, &frontend, &error)) << bad;
    EXPECT_NE(error.find("adapter"), std::string::npos);
  }
}

// The numbers are the kernel's: /dev/dvb/adapterN/frontendM with N and M below 256.
TEST(AdapterText, NumbersUpTo255AreTakenAndLargerOnesRefused) {
  struct Case {
    const char* text;
    bool taken;
    int adapter;
    int frontend;
  };
  // Leading zeros are read as decimal ("007" gives 7). 4294967296 is refused even though, taken
  // modulo 2^32, it would be 0.
  const Case cases[] = {
      {"0", true, 0, 0},      {"255", true, 255, 0},      {"255/255", true, 255, 255},
      {"007", true, 7, 0},    {"0/254", true, 0, 254},    {"256", false, 0, 0},
      {"0/256", false, 0, 0}, {"256/0", false, 0, 0},     {"999", false, 0, 0},
      {"1000", false, 0, 0},  {"4294967296", false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int adapter = -1;
    int frontend = -1;
    std::string error;
    EXPECT_EQ(parseAdapterText(c.text, &adapter, &frontend, &error), c.taken);
    if (c.taken) {
      EXPECT_EQ(adapter, c.adapter);
      EXPECT_EQ(frontend, c.frontend);
    } else {
      // A refusal leaves both outputs at their -1 starting value, and the message quotes the text
      // that was refused.
      EXPECT_EQ(adapter, -1) << "nothing is set on a refusal";
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
  }
}

}  // namespace
