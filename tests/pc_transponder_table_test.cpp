// DVBv5 channel files and Debian's scan tables as the PC receiver reads them through libdvbv5:
// what each section gives, where a fault is (FILE:LINE), orbital positions, and finding a
// satellite's or region's table by name.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "channel_file_guard.h"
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
  // The first group has no MODULATION key, yet it must read as QPSK with modulationGiven false.
  // The reader fills in a default for DVB-S and records that the file did not give it.
  EXPECT_EQ(rows[0].modulation, static_cast<uint32_t>(QPSK)) << "DVB-S without MODULATION";
  EXPECT_FALSE(rows[0].modulationGiven);
  EXPECT_EQ(rows[1].line, 10u);
  EXPECT_EQ(rows[1].deliverySystem, static_cast<uint32_t>(SYS_DVBS2));
  EXPECT_EQ(rows[1].polarization, static_cast<uint32_t>(POLARIZATION_V));
  EXPECT_EQ(rows[1].modulation, static_cast<uint32_t>(PSK_8));
  EXPECT_EQ(rows[1].rolloff, static_cast<uint32_t>(ROLLOFF_35));
}

// A terrestrial frequency is read as written in hertz, with the channel width taken from
// BANDWIDTH_HZ rather than from the delivery system.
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
  // The text has no CODE_RATE_HP key, yet codeRateHp must come back as FEC_AUTO, so an unset code
  // rate reads as auto.
  EXPECT_EQ(rows[0].codeRateHp, static_cast<uint32_t>(FEC_AUTO));
}

// One refused file: what names the case in SCOPED_TRACE output, text holds the file's exact bytes
// (NUL bytes included), and message holds the expected error after the path, starting with
// ":LINE:".
struct BadFile {
  const char* what;
  std::string text;
  const char* message;  // after "<path>"
};

// Reads `c`'s file, which must be refused with its own message at its FILE:LINE; returns what
// was printed on standard error meanwhile.
std::string refusedWithItsMessage(const BadFile& c) {
  TempTree tree;
  const std::string path = tree.file("bad.conf", c.text);
  std::vector<TableTransponder> rows;
  std::string error;
  // Standard error is captured only around the read, so the returned text holds whatever the read
  // printed. Callers use it to tell a refusal by the check, which prints nothing, from one
  // libdvbv5 complained about.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(readTransponderFile(path, &rows, &error));
  const std::string printed = testing::internal::GetCapturedStderr();
  // The whole error must match, for example "/tmp/vevovuvado_pc_ab12cd/bad.conf:2: ...". So the
  // path comes first, with no prefix, and the line number is 1-based.
  EXPECT_EQ(error, path + c.message);
  return printed;
}

TEST(TransponderFile, AFaultIsOneLineSayingWhere) {
  const BadFile cases[] = {
      {"a value libdvbv5 does not know", "[CHANNEL]\n\tDELIVERY_SYSTEM = FOO\n",
       ":2: expected DELIVERY_SYSTEM to be one of UNDEFINED, DVBC/ANNEX_A, DVBC/ANNEX_B, DVBT, "
       "DSS, DVBS, DVBS2, DVBH, ..., not \"FOO\""},
      {"a key outside any section", "FREQUENCY = 11836000\n",
       ":1: a key before the first group: expected \"[NAME]\" first"},
      {"a polarisation that is none", "[C]\n\tDELIVERY_SYSTEM = DVBS\n\tPOLARIZATION = SIDEWAYS\n",
       ":3: expected POLARIZATION to be one of OFF, HORIZONTAL, VERTICAL, LEFT, RIGHT, not "
       "\"SIDEWAYS\""},
      {"a country that is none", "[C]\n\tCOUNTRY = XX\n",
       ":2: expected COUNTRY to be a two-letter country code, not \"XX\""},
      {"a value with a blank after it", "[C]\n\tMODULATION = QPSK \n",
       ":2: expected MODULATION to be one of QPSK, QAM/16, QAM/32, QAM/64, QAM/128, QAM/256, "
       "QAM/AUTO, VSB/8, ..., not \"QPSK \""},
      {"a key libdvbv5 cuts short", "[C]\n\tFREQUENCY=11836000\n",
       ":2: write a space before \"=\": libdvbv5 takes \"FREQUENCY=\" for the key \"FREQUENC\""},
      {"no value", "[C]\n\tFREQUENCY =\n",
       ":2: expected KEY = VALUE, not \"FREQUENCY =\": no value"},
      {"no key", "[C]\n===", ":2: expected KEY = VALUE, not \"===\""},
      {"a group without a name", "[C]\n[", ":2: a group without a name: expected \"[NAME]\""},
      {"DOS line ends", "[C]\r\n\tDELIVERY_SYSTEM = DVBS\r\n",
       ":1: a carriage return at the line's end: libdvbv5 reads only Unix line ends "
       "(dos2unix converts the file)"},
      {"a second PID list that libdvbv5 would lose the first of",
       "[C]\n\tVIDEO_PID = 101\n\tSERVICE_ID = 7\n\tvideo_pid = 102 103\n",
       ":4: a second VIDEO_PID in the group (the first is at line 2)"},
      {"a NUL byte", std::string("[C]\n\tFREQ") + '\0' + "UENCY = 1\n",
       ":2: a NUL byte: a channel file is text"},
      {"no frequency",
       "[A]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 11836000\n"
       "\tPOLARIZATION = HORIZONTAL\n\tSYMBOL_RATE = 27500000\n[B]\n\tDELIVERY_SYSTEM = DVBS\n"
       "\tPOLARIZATION = HORIZONTAL\n\tSYMBOL_RATE = 27500000\n",
       ":6: no FREQUENCY"},
      {"no polarisation on a satellite",
       "\n\n[A]\n\tDELIVERY_SYSTEM = DVBS\n"
       "\tFREQUENCY = 11836000\n\tSYMBOL_RATE = 27500000\n",
       ":3: no POLARIZATION"},
      {"no symbol rate on a satellite",
       "[A]\n\tDELIVERY_SYSTEM = DVBS2\n"
       "\tFREQUENCY = 11836000\n\tPOLARIZATION = VERTICAL\n",
       ":1: no SYMBOL_RATE"},
      {"no delivery system", "[A]\n\tFREQUENCY = 474000000\n", ":1: no DELIVERY_SYSTEM"},
  };
  // Each case builds its own TempTree inside refusedWithItsMessage, so no file is left over from
  // one case to the next.
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string printed = refusedWithItsMessage(c);
    // An empty capture means the check refused the file before libdvbv5 read it. Any text here
    // came from libdvbv5 itself.
    EXPECT_TRUE(printed.empty()) << "libdvbv5 complained of a file the check let through: "
                                 << printed;
  }
}

TEST(TransponderFile, ABadValueIsReportedAtItsOwnLine) {
  const BadFile cases[] = {
      {"a frequency of 0",
       "[A]\n\tDELIVERY_SYSTEM = DVBS\n\tPOLARIZATION = HORIZONTAL\n\tFREQUENCY = 0\n"
       "\tSYMBOL_RATE = 27500000\n",
       ":4: FREQUENCY \"0\": expected a number above 0"},
      {"a frequency that is no number",
       "[A]\n\tDELIVERY_SYSTEM = DVBT\n\n# where\n  FREQUENCY = about 474 MHz\n",
       ":5: FREQUENCY \"about 474 MHz\": expected a number above 0"},
      {"libdvbv5 keeps the first of two frequencies",
       "[A]\n\tDELIVERY_SYSTEM = DVBT\n\tFREQUENCY = x\n\tFREQUENCY = 474000000\n",
       ":3: FREQUENCY \"x\": expected a number above 0"},
      {"a symbol rate of 0 in the second group",
       "[A]\n\tDELIVERY_SYSTEM = DVBT\n\tFREQUENCY = 474000000\n[B]\n\tDELIVERY_SYSTEM = DVBS\n"
       "\tFREQUENCY = 11836000\n\tPOLARIZATION = VERTICAL\n\tSYMBOL_RATE = 0\n",
       ":8: SYMBOL_RATE \"0\": expected a number above 0"},
      {"libdvbv5 keeps the last of two polarisations",
       "[A]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 11836000\n\tPOLARIZATION = VERTICAL\n"
       "\tSYMBOL_RATE = 27500000\n\tPOLARIZATION = OFF\n",
       ":6: POLARIZATION \"OFF\": a satellite needs one"},
      {"a delivery system that is none", "[A]\n\tFREQUENCY = 1\n\tDELIVERY_SYSTEM = UNDEFINED\n",
       ":3: DELIVERY_SYSTEM \"UNDEFINED\": names no delivery system"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the message is checked here, so the captured standard error is dropped.
    refusedWithItsMessage(c);
  }
}

// Files that crashed libdvbv5 1.22.1 or took gigabytes in it, kept in the fuzz targets' seeds:
// each is now refused in one line before libdvbv5 sees it.
TEST(TransponderFile, FilesThatBrokeLibdvbv5AreRefusedInOneLine) {
  // VEVOVUVADO_SOURCE_DIR must expand to a string literal, since it is joined to the next literal
  // by concatenation. The trailing slash lets each seed's file name be appended directly.
  const std::string seeds = VEVOVUVADO_SOURCE_DIR "/tests/fuzz/seeds/channels/";
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"long-invalid-value.conf",
       ":5: expected POLARIZATION to be one of OFF, HORIZONTAL, VERTICAL, LEFT, RIGHT, not "
       "\"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX...\""},
      {"71-key-lines.conf",
       ":49: more than 46 key lines in one group; libdvbv5 holds at most 70 values in a group, "
       "some of them its own"},
      {"many-empty-groups.conf",
       ":10002: more than 10000 groups; a channel file of one satellite or region holds far "
       "fewer"},
  };
  // The seeds are read in place from the source tree with no TempTree, and standard error is not
  // captured. Only the one-line error is compared.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<TableTransponder> rows;
    std::string error;
    EXPECT_FALSE(readTransponderFile(seeds + c.file, &rows, &error));
    EXPECT_EQ(error, seeds + c.file + c.message);
  }
}

// Each bound lets through the most a file may hold, and libdvbv5 reads that safely.
TEST(TransponderFile, EachBoundAndOneBeyondIt) {
  // A minimal DVB-T group of exactly three lines. The group and line-length cases build on it, so
  // their line numbers below follow from that count.
  const std::string group = "[A]\n\tDELIVERY_SYSTEM = DVBT\n\tFREQUENCY = 474000000\n";
  // ISDB-T, to which libdvbv5 adds the most values of its own.
  std::string keys46 = "[A]\n\tDELIVERY_SYSTEM = ISDBT\n\tFREQUENCY = 474000000\n";
  for (int i = 2; i < 46; ++i)
    keys46 += "\tFREQUENCY = 474000000\n";
  std::string groups10000;
  for (int i = 0; i < 10000; ++i)
    groups10000 += group;
  const std::string line1024 = group + "#" + std::string(1023, 'x') + "\n";
  const struct {
    const char* what;
    std::string most;
    std::string beyond;
    const char* message;
  } cases[] = {
      {"key lines in a group", keys46, keys46 + "\tINVERSION = AUTO\n",
       ":48: more than 46 key lines in one group; libdvbv5 holds at most 70 values in a group, "
       "some of them its own"},
      {"groups", groups10000, groups10000 + "[Z]\n",
       ":30001: more than 10000 groups; a channel file of one satellite or region holds far "
       "fewer"},
      {"bytes in a line", line1024, group + "#" + std::string(1024, 'x') + "\n",
       ":4: a line of more than 1024 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    std::vector<TableTransponder> rows;
    std::string error;
    const std::string most = tree.file("most.conf", c.most);
    // Only the read at the bound is captured: silence there means libdvbv5 kept every value of the
    // largest accepted file.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(readTransponderFile(most, &rows, &error)) << error;
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(printed.empty()) << "libdvbv5 had to leave out values: " << printed;
    // rows and error still hold the accepted read's results; the refused read must overwrite error
    // with beyond's own message.
    const std::string beyond = tree.file("beyond.conf", c.beyond);
    EXPECT_FALSE(readTransponderFile(beyond, &rows, &error));
    EXPECT_EQ(error, beyond + c.message);
  }
}

// The check and libdvbv5 agree on every name libdvbv5 knows: each passes and reads back as
// libdvbv5's number for it, whatever its case.
TEST(TransponderFile, EveryNameLibdvbv5KnowsPassesTheCheck) {
  // Each entry ties a key to the DTV command whose name list libdvbv5 gives. It also names the
  // TableTransponder field the reader fills, reached through the member pointer.
  const struct {
    const char* key;
    unsigned command;
    uint32_t TableTransponder::*field;
  } keys[] = {
      {"MODULATION", DTV_MODULATION, &TableTransponder::modulation},
      {"INVERSION", DTV_INVERSION, &TableTransponder::inversion},
      {"INNER_FEC", DTV_INNER_FEC, &TableTransponder::innerFec},
      {"PILOT", DTV_PILOT, &TableTransponder::pilot},
      {"ROLLOFF", DTV_ROLLOFF, &TableTransponder::rolloff},
      {"CODE_RATE_HP", DTV_CODE_RATE_HP, &TableTransponder::codeRateHp},
      {"CODE_RATE_LP", DTV_CODE_RATE_LP, &TableTransponder::codeRateLp},
      {"GUARD_INTERVAL", DTV_GUARD_INTERVAL, &TableTransponder::guardInterval},
      {"TRANSMISSION_MODE", DTV_TRANSMISSION_MODE, &TableTransponder::transmissionMode},
      {"HIERARCHY", DTV_HIERARCHY, &TableTransponder::hierarchy},
      {"DELIVERY_SYSTEM", DTV_DELIVERY_SYSTEM, &TableTransponder::deliverySystem},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    // The loop below treats the result as a null-terminated array indexed by value: it stops at
    // the first null and expects each name to read back as its own index.
    const char* const* names = dvb_attr_names(static_cast<int>(k.command));
    ASSERT_NE(names, nullptr);
    // UNDEFINED names no delivery system, so those start at the next.
    const size_t first = k.command == DTV_DELIVERY_SYSTEM ? 1 : 0;
    std::string text;
    size_t count = first;
    // One group per name. Every odd index is lowercased, for example index 1, so both upper and
    // lower case are tried. count ends at the number of names.
    for (; names[count]; ++count) {
      std::string name = names[count];
      if (count % 2) {
        for (char& ch : name)
          ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      }
      // Delivery-system groups carry FREQUENCY, SYMBOL_RATE and POLARIZATION so that satellite
      // systems pass the required-key checks. Other keys are added to an otherwise complete DVB-T
      // group.
      text += k.command == DTV_DELIVERY_SYSTEM
                  ? "[G]\n\tDELIVERY_SYSTEM = " + name +
                        "\n\tFREQUENCY = 474000000\n\tSYMBOL_RATE = 1\n\tPOLARIZATION = LEFT\n"
                  : "[G]\n\tDELIVERY_SYSTEM = DVBT\n\tFREQUENCY = 474000000\n\t" +
                        std::string(k.key) + " = " + name + "\n";
    }
    TempTree tree;
    std::vector<TableTransponder> rows;
    std::string error;
    ASSERT_TRUE(readTransponderFile(tree.file("all.conf", text), &rows, &error)) << error;
    // One row per generated group; for DELIVERY_SYSTEM, UNDEFINED at index 0 was never written.
    ASSERT_EQ(rows.size(), count - first);
    // libdvbv5 takes DVBC/ANNEX_B for ATSC, so only the others read back as named.
    for (size_t i = first; i < count && k.command != DTV_DELIVERY_SYSTEM; ++i)
      EXPECT_EQ(rows[i - first].*k.field, i) << names[i];
  }
}

// A folder and a missing path must both be refused. Each error holds the name followed by ": ", so
// the message says which path failed.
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

// The check refuses nothing in Debian's scan tables.
TEST(DebianScanTables, EveryTablePassesTheCheck) {
  // Counts every table read across the five kind folders. A missing folder is skipped, but the
  // count must exceed 1000, so a machine without the tables fails here rather than passing with
  // nothing checked.
  size_t tables = 0;
  for (const char* kind : {"dvb-s", "dvb-t", "dvb-c", "isdb-t", "atsc"}) {
    const std::string folder = std::string(kScanTableRoot) + "/" + kind;
    if (!std::filesystem::is_directory(folder))
      continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      // The file is read raw into a string and given to checkChannelFile alone. Only the check is
      // tested, libdvbv5 is not involved, and a refusal reports path:line: what.
      std::ifstream file(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
      std::vector<ChannelGroup> groups;
      ChannelFileProblem problem;
      EXPECT_TRUE(checkChannelFile(text, &groups, &problem))
          << entry.path().string() << ":" << problem.line << ": " << problem.what;
      ++tables;
    }
  }
  EXPECT_GT(tables, 1000u) << "dtv-scan-tables is installed";
}

TEST(DebianScanTables, Astra192HoldsOneDvbs2TransponderAndHotbirdManyDvbsOnes) {
  std::vector<TableTransponder> rows;
  std::string error;
  // Reads the tables installed under /usr/share/dvb, so the counts 1 and 95 follow that installed
  // content.
  ASSERT_TRUE(readTransponderFile("/usr/share/dvb/dvb-s/Astra-19.2E", &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].deliverySystem, static_cast<uint32_t>(SYS_DVBS2));
  EXPECT_EQ(rows[0].frequency, 11362000u);
  // rows already holds one row. Expecting 95 afterwards means the reader replaces the rows instead
  // of appending to them.
  ASSERT_TRUE(readTransponderFile("/usr/share/dvb/dvb-s/Hotbird-13.0E", &rows, &error)) << error;
  EXPECT_EQ(rows.size(), 95u);
  int dvbs = 0;
  for (const TableTransponder& row : rows)
    dvbs += row.deliverySystem == SYS_DVBS;
  EXPECT_GT(dvbs, 50);
}

// Positions are tenths of a degree, east positive and west negative: "19.2E" gives 192, "30.0W"
// gives -300 and "13E" gives 130. "180.1E" is past 180 degrees, and "1234E", two decimals, a sign,
// no letter or a dot with no digit after it are refused.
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
    // position is compared only when parsing succeeds; nothing is required of it after a refusal.
    if (c.ok) {
      EXPECT_EQ(position, c.position) << c.text;
    }
  }
  // A name always has one decimal and a letter, so 0 reads as "0.0E".
  EXPECT_EQ(orbitalPositionName(192), "19.2E");
  EXPECT_EQ(orbitalPositionName(-8), "0.8W");
  EXPECT_EQ(orbitalPositionName(0), "0.0E");
}

// A scan-table root with the default "x\n" in each file, since lookup goes by name only. Two
// tables at 13.0E make that position ambiguous, and NoPosition has no position in its name.
class ScanTableLookup : public ::testing::Test {
 protected:
  ScanTableLookup() {
    // The folders come first because TempTree::file does not create the folders above a file.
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
  // A full name gives its path and the position taken from its suffix. A bare position such as
  // "4.0W" finds the only table ending in it, giving -40.
  ASSERT_TRUE(findSatelliteTable(tree.root, "Astra-19.2E", &path, &position, &error)) << error;
  EXPECT_EQ(path, tree.root + "/dvb-s/Astra-19.2E");
  EXPECT_EQ(position, 192);
  ASSERT_TRUE(findSatelliteTable(tree.root, "4.0W", &path, &position, &error)) << error;
  EXPECT_EQ(path, tree.root + "/dvb-s/Amos-4.0W");
  EXPECT_EQ(position, -40);
}

TEST_F(ScanTableLookup, WhatDoesNotNameOneTableSaysWhatThereIs) {
  // The candidates are listed in name order, Eutelsat before Hotbird, even though Hotbird was
  // created first.
  EXPECT_FALSE(findSatelliteTable(tree.root, "13.0E", &path, &position, &error));
  EXPECT_NE(error.find("several scan tables for 13.0E: Eutelsat-13.0E, Hotbird-13.0E"),
            std::string::npos)
      << error;
  // An unknown name whose suffix still parses as a position leads the error to suggest the table
  // at that position.
  EXPECT_FALSE(findSatelliteTable(tree.root, "Astro-19.2E", &path, &position, &error));
  EXPECT_NE(error.find("no scan table \"Astro-19.2E\""), std::string::npos) << error;
  EXPECT_NE(error.find("for 19.2E there is Astra-19.2E"), std::string::npos) << error;
  EXPECT_FALSE(findSatelliteTable(tree.root, "NoPosition", &path, &position, &error));
  EXPECT_NE(error.find("no orbital position"), std::string::npos) << error;
  // Names that climb out of dvb-s, or name no file, must be refused. Only the refusal is checked,
  // not the message.
  for (const char* escape : {"../dvb-t/de-Berlin", "", ".."}) {
    EXPECT_FALSE(findSatelliteTable(tree.root, escape, &path, &position, &error)) << escape;
  }
  // When the root has no dvb-s folder, the error points to the dtv-scan-tables package.
  EXPECT_FALSE(findSatelliteTable(tree.root + "/nothing", "Astra-19.2E", &path, &position, &error));
  EXPECT_NE(error.find("dtv-scan-tables"), std::string::npos) << error;
}

TEST_F(ScanTableLookup, TerrestrialRegions) {
  // Regions are matched by their exact name in dvb-t. An unknown one lists every region in name
  // order.
  ASSERT_TRUE(findTerrestrialRegion(tree.root, "de-Berlin", &path, &error)) << error;
  EXPECT_EQ(path, tree.root + "/dvb-t/de-Berlin");
  EXPECT_FALSE(findTerrestrialRegion(tree.root, "de-Bremen", &path, &error));
  EXPECT_NE(error.find("there is de-Berlin, de-Hamburg"), std::string::npos) << error;
  EXPECT_FALSE(findTerrestrialRegion(tree.root + "/nothing", "de-Berlin", &path, &error));
  EXPECT_NE(error.find("dtv-scan-tables"), std::string::npos) << error;
}

TEST(DeliverySystemNames, AsLibdvbv5SpellsThem) {
  // Names match libdvbv5's spelling; a number it has no name for gives "system " plus the number.
  EXPECT_EQ(deliverySystemName(SYS_DVBS), "DVBS");
  EXPECT_EQ(deliverySystemName(SYS_DVBS2), "DVBS2");
  EXPECT_EQ(deliverySystemName(SYS_DVBT2), "DVBT2");
  EXPECT_EQ(deliverySystemName(999), "system 999");
}

}  // namespace
