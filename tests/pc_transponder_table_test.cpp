// DVBv5 channel files and Debian's scan tables as the PC receiver reads them through libdvbv5:
// what each section gives, where a fault is (FILE:LINE), orbital positions, and finding a
// satellite's or region's table by name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvb_api.h"
#include "pc_temp_tree.h"
#include "transponder_table.h"

namespace {

constexpr const char* kTwoSatelliteTransponders =
    "# a channel file as dvbv5-scan writes it\n"
    "[ONE]\n"
    "\tDELIVERY_SYSTEM = DVBS\n"
    "\tFREQUENCY = 11836000\n"
    "\tPOLARIZATION = HORIZONTAL\n"
    "\tSYMBOL_RATE = 27500000\n"
    "\tINNER_FEC = 3/4\n"
    "\tINVERSION = AUTO\n"
    "\n"
    "[TWO]\n"
    "\tDELIVERY_SYSTEM = DVBS2\n"
    "\tFREQUENCY = 11362000\n"
    "\tPOLARIZATION = VERTICAL\n"
    "\tSYMBOL_RATE = 22000000\n"
    "\tINNER_FEC = 2/3\n"
    "\tMODULATION = PSK/8\n"
    "\tROLLOFF = 35\n"
    "\tINVERSION = AUTO\n";

TEST(TransponderFile, ReadsEachSectionWithItsLine) {
  TempTree tree;
  const std::string path = tree.file("sat.conf", kTwoSatelliteTransponders);
  std::vector<TableTransponder> rows;
  std::string error;
  ASSERT_TRUE(readTransponderFile(path, &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].line, 2u);
  EXPECT_EQ(rows[0].deliverySystem, static_cast<uint32_t>(SYS_DVBS));
  EXPECT_EQ(rows[0].frequency, 11836000u);
  EXPECT_EQ(rows[0].polarization, static_cast<uint32_t>(POLARIZATION_H));
  EXPECT_EQ(rows[0].symbolRate, 27500000u);
  EXPECT_EQ(rows[0].innerFec, static_cast<uint32_t>(FEC_3_4));
  EXPECT_EQ(rows[0].modulation, static_cast<uint32_t>(QPSK)) << "DVB-S without MODULATION";
  EXPECT_FALSE(rows[0].modulationGiven);
  EXPECT_EQ(rows[1].line, 10u);
  EXPECT_EQ(rows[1].deliverySystem, static_cast<uint32_t>(SYS_DVBS2));
  EXPECT_EQ(rows[1].polarization, static_cast<uint32_t>(POLARIZATION_V));
  EXPECT_EQ(rows[1].modulation, static_cast<uint32_t>(PSK_8));
  EXPECT_EQ(rows[1].rolloff, static_cast<uint32_t>(ROLLOFF_35));
}

TEST(TransponderFile, ATerrestrialRegionIsInHertzWithItsBandwidth) {
  TempTree tree;
  const std::string path = tree.file("de-Test",
                                     "[CHANNEL]\n"
                                     "\tDELIVERY_SYSTEM = DVBT2\n"
                                     "\tFREQUENCY = 474000000\n"
                                     "\tBANDWIDTH_HZ = 8000000\n"
                                     "\tMODULATION = QAM/AUTO\n");
  std::vector<TableTransponder> rows;
  std::string error;
  ASSERT_TRUE(readTransponderFile(path, &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].deliverySystem, static_cast<uint32_t>(SYS_DVBT2));
  EXPECT_EQ(rows[0].frequency, 474000000u);
  EXPECT_EQ(rows[0].bandwidthHz, 8000000u);
  EXPECT_EQ(rows[0].codeRateHp, static_cast<uint32_t>(FEC_AUTO));
}

struct BadFile {
  const char* what;
  const char* text;
  const char* message;  // after "<path>"
};

TEST(TransponderFile, AFaultIsOneLineSayingWhere) {
  const BadFile cases[] = {
      {"a value libdvbv5 does not know", "[CHANNEL]\n\tDELIVERY_SYSTEM = FOO\n",
       ":2: value FOO is invalid for DELIVERY_SYSTEM"},
      {"a key outside any section", "FREQUENCY = 11836000\n",
       ":1: key/value without a channel group"},
      {"a polarisation that is none", "[C]\n\tDELIVERY_SYSTEM = DVBS\n\tPOLARIZATION = SIDEWAYS\n",
       ":3: value SIDEWAYS is invalid for POLARIZATION"},
      {"no frequency",
       "[A]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 11836000\n"
       "\tPOLARIZATION = HORIZONTAL\n\tSYMBOL_RATE = 27500000\n[B]\n\tDELIVERY_SYSTEM = DVBS\n"
       "\tPOLARIZATION = HORIZONTAL\n\tSYMBOL_RATE = 27500000\n",
       ":6: no FREQUENCY (or 0)"},
      {"no polarisation on a satellite",
       "\n\n[A]\n\tDELIVERY_SYSTEM = DVBS\n"
       "\tFREQUENCY = 11836000\n\tSYMBOL_RATE = 27500000\n",
       ":3: no POLARIZATION"},
      {"no symbol rate on a satellite",
       "[A]\n\tDELIVERY_SYSTEM = DVBS2\n"
       "\tFREQUENCY = 11836000\n\tPOLARIZATION = VERTICAL\n",
       ":1: no SYMBOL_RATE (or 0)"},
      {"no delivery system", "[A]\n\tFREQUENCY = 474000000\n", ":1: no DELIVERY_SYSTEM"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    const std::string path = tree.file("bad.conf", c.text);
    std::vector<TableTransponder> rows;
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readTransponderFile(path, &rows, &error));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, path + c.message);
    EXPECT_TRUE(printed.empty()) << "libdvbv5's own words reach the terminal: " << printed;
  }
}

TEST(TransponderFile, WhatIsNoRegularFileIsRefusedBeforeLibdvbv5SeesIt) {
  TempTree tree;
  std::vector<TableTransponder> rows;
  std::string error;
  EXPECT_FALSE(readTransponderFile(tree.folder("a-folder"), &rows, &error));
  EXPECT_NE(error.find("a-folder: "), std::string::npos) << error;
  EXPECT_FALSE(readTransponderFile(tree.root + "/missing", &rows, &error));
  EXPECT_NE(error.find("missing: "), std::string::npos) << error;
  // An empty file holds no sections, which is no fault of the file's.
  ASSERT_TRUE(readTransponderFile(tree.file("empty", ""), &rows, &error)) << error;
  EXPECT_TRUE(rows.empty());
}

TEST(DebianScanTables, Astra192HoldsOneDvbs2TransponderAndHotbirdManyDvbsOnes) {
  std::vector<TableTransponder> rows;
  std::string error;
  ASSERT_TRUE(readTransponderFile("/usr/share/dvb/dvb-s/Astra-19.2E", &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].deliverySystem, static_cast<uint32_t>(SYS_DVBS2));
  EXPECT_EQ(rows[0].frequency, 11362000u);
  ASSERT_TRUE(readTransponderFile("/usr/share/dvb/dvb-s/Hotbird-13.0E", &rows, &error)) << error;
  EXPECT_EQ(rows.size(), 95u);
  int dvbs = 0;
  for (const TableTransponder& row : rows)
    dvbs += row.deliverySystem == SYS_DVBS;
  EXPECT_GT(dvbs, 50);
}

TEST(OrbitalPosition, ParsedAndNamed) {
  struct {
    const char* text;
    bool ok;
    int position;
  } cases[] = {{"19.2E", true, 192}, {"30.0W", true, -300}, {"0.8W", true, -8},
               {"180E", true, 1800}, {"13E", true, 130},    {"180.1E", false, 0},
               {"19.2", false, 0},   {"E", false, 0},       {"19.25E", false, 0},
               {"1234E", false, 0},  {"19.E", false, 0},    {"-19.2E", false, 0}};
  for (const auto& c : cases) {
    int position = 0;
    EXPECT_EQ(parseOrbitalPosition(c.text, &position), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(position, c.position) << c.text;
    }
  }
  EXPECT_EQ(orbitalPositionName(192), "19.2E");
  EXPECT_EQ(orbitalPositionName(-8), "0.8W");
  EXPECT_EQ(orbitalPositionName(0), "0.0E");
}

class ScanTableLookup : public ::testing::Test {
 protected:
  ScanTableLookup() {
    tree.folder("dvb-s");
    tree.folder("dvb-t");
    tree.file("dvb-s/Astra-19.2E");
    tree.file("dvb-s/Hotbird-13.0E");
    tree.file("dvb-s/Eutelsat-13.0E");
    tree.file("dvb-s/Amos-4.0W");
    tree.file("dvb-s/NoPosition");
    tree.file("dvb-t/de-Berlin");
    tree.file("dvb-t/de-Hamburg");
  }
  TempTree tree;
  std::string path;
  int position = 0;
  std::string error;
};

TEST_F(ScanTableLookup, ByNameOrByAPositionOnlyOneTableHas) {
  ASSERT_TRUE(findSatelliteTable(tree.root, "Astra-19.2E", &path, &position, &error)) << error;
  EXPECT_EQ(path, tree.root + "/dvb-s/Astra-19.2E");
  EXPECT_EQ(position, 192);
  ASSERT_TRUE(findSatelliteTable(tree.root, "4.0W", &path, &position, &error)) << error;
  EXPECT_EQ(path, tree.root + "/dvb-s/Amos-4.0W");
  EXPECT_EQ(position, -40);
}

TEST_F(ScanTableLookup, WhatDoesNotNameOneTableSaysWhatThereIs) {
  EXPECT_FALSE(findSatelliteTable(tree.root, "13.0E", &path, &position, &error));
  EXPECT_NE(error.find("several scan tables for 13.0E: Eutelsat-13.0E, Hotbird-13.0E"),
            std::string::npos)
      << error;
  EXPECT_FALSE(findSatelliteTable(tree.root, "Astro-19.2E", &path, &position, &error));
  EXPECT_NE(error.find("no scan table \"Astro-19.2E\""), std::string::npos) << error;
  EXPECT_NE(error.find("for 19.2E there is Astra-19.2E"), std::string::npos) << error;
  EXPECT_FALSE(findSatelliteTable(tree.root, "NoPosition", &path, &position, &error));
  EXPECT_NE(error.find("no orbital position"), std::string::npos) << error;
  for (const char* escape : {"../dvb-t/de-Berlin", "", ".."}) {
    EXPECT_FALSE(findSatelliteTable(tree.root, escape, &path, &position, &error)) << escape;
  }
  EXPECT_FALSE(findSatelliteTable(tree.root + "/nothing", "Astra-19.2E", &path, &position, &error));
  EXPECT_NE(error.find("dtv-scan-tables"), std::string::npos) << error;
}

TEST_F(ScanTableLookup, TerrestrialRegions) {
  ASSERT_TRUE(findTerrestrialRegion(tree.root, "de-Berlin", &path, &error)) << error;
  EXPECT_EQ(path, tree.root + "/dvb-t/de-Berlin");
  EXPECT_FALSE(findTerrestrialRegion(tree.root, "de-Bremen", &path, &error));
  EXPECT_NE(error.find("there is de-Berlin, de-Hamburg"), std::string::npos) << error;
  EXPECT_FALSE(findTerrestrialRegion(tree.root + "/nothing", "de-Berlin", &path, &error));
  EXPECT_NE(error.find("dtv-scan-tables"), std::string::npos) << error;
}

TEST(DeliverySystemNames, AsLibdvbv5SpellsThem) {
  EXPECT_EQ(deliverySystemName(SYS_DVBS), "DVBS");
  EXPECT_EQ(deliverySystemName(SYS_DVBS2), "DVBS2");
  EXPECT_EQ(deliverySystemName(SYS_DVBT2), "DVBT2");
  EXPECT_EQ(deliverySystemName(999), "system 999");
}

}  // namespace
