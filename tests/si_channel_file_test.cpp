// --scan's transponder list: from the NIT of a locked transponder, only this satellite's
// deliveries the card can receive, written as a DVBv5 channel file that libdvbv5 and the
// program's own --channels reader read back.

#include <gtest/gtest.h>
#include <libdvbv5/dvb-file.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "channel_file.h"
#include "pc_temp_tree.h"
#include "si_sample_network.h"
#include "transponder_table.h"

namespace {

// Reduces a delivery list to its frequencies in kHz, in order, so whole lists compare in one
// check.
std::vector<uint32_t> frequencies(const std::vector<SatelliteDelivery>& list) {
  std::vector<uint32_t> out;
  for (const SatelliteDelivery& d : list)
    out.push_back(d.frequencyKHz);
  return out;
}

// Positions are in tenths of a degree east. 13.0E keeps only 10773250, 23.5E only 11362000, and
// 28.2E nothing.
TEST(ScanTransponders, KeepsThisSatellitesReceivableDeliveries) {
  const NetworkTable astra = sample::astra192();
  // 23.5E's and 13.0E's entries are out; 19.3E is within 0.2 degrees; the DVB-S2 8PSK one is
  // for a DVB-S2 card only.
  EXPECT_EQ(frequencies(scanTransponders(astra, 192, DemodulatorReach::kDvbsQpsk)),
            (std::vector<uint32_t>{11362000, 11836500, 12109500, 12603500}));
  EXPECT_EQ(frequencies(scanTransponders(astra, 192, DemodulatorReach::kDvbs2)),
            (std::vector<uint32_t>{11362000, 11494000, 11836500, 12109500, 12603500}));
  EXPECT_EQ(frequencies(scanTransponders(astra, 130, DemodulatorReach::kDvbsQpsk)),
            (std::vector<uint32_t>{10773250}));
  EXPECT_EQ(frequencies(scanTransponders(astra, 235, DemodulatorReach::kDvbsQpsk)),
            (std::vector<uint32_t>{11362000}));
  EXPECT_TRUE(scanTransponders(astra, 282, DemodulatorReach::kDvbsQpsk).empty());
}

TEST(ScanTransponders, LeavesOutWhatNoCardCouldTune) {
  NetworkTable nit;
  // Each stream is built from the running list size, so no two streams share that value.
  auto add = [&](SatelliteDelivery d, bool impossible = false) {
    NetworkStream s = sample::stream(static_cast<uint16_t>(nit.streams.size()), 1, d);
    s.impossiblePosition = impossible;
    nit.streams.push_back(s);
  };
  // Position 1799, queried as -1799, lies 0.2 degrees away across the 180 degree line, so these
  // entries count as this satellite.
  add(sample::delivery(10714000, 1799, 0, 22000000, 5));            // across the 180 degree line
  add(sample::delivery(10714000, 1799, 0, 22000000, 5));            // the same again
  add(sample::delivery(10714000, 1799, 1, 22000000, 5));            // the other polarisation
  add(sample::delivery(10729000, 1799, 0, 22000000, 5, false, 0));  // DVB-S, "auto": QPSK
  // 8PSK said to be DVB-S: a DVB-S2 transponder the operator filed wrong.
  add(sample::delivery(10744000, 1799, 0, 22000000, 5, false, 2));
  add(sample::delivery(10758000, 1799, 0, 22000000, 5, true, 1));   // DVB-S2 QPSK
  add(sample::delivery(10773000, 1799, 0, 22000000, 5, false, 3));  // 16QAM
  add(sample::delivery(10788000, 0, 0, 22000000, 5));               // no position
  add(sample::delivery(10803000, 1799, 0, 22000000, 5), true);
  add(sample::delivery(10818000, 1799, 0, 0, 5));  // no symbol rate
  NetworkStream bare;
  nit.streams.push_back(bare);  // no delivery at all
  // The QPSK card keeps one copy of the duplicate, both polarisations and the DVB-S "auto" entry.
  // The DVB-S2 card also keeps the 8PSK entry filed as DVB-S and the DVB-S2 QPSK one. Both cards
  // drop 16QAM, a missing or impossible position, a zero symbol rate and the stream without a
  // delivery.
  const std::vector<SatelliteDelivery> qpsk =
      scanTransponders(nit, -1799, DemodulatorReach::kDvbsQpsk);
  EXPECT_EQ(frequencies(qpsk), (std::vector<uint32_t>{10714000, 10714000, 10729000}));
  EXPECT_EQ(qpsk[0].polarization, 0);
  EXPECT_EQ(qpsk[1].polarization, 1);
  EXPECT_EQ(frequencies(scanTransponders(nit, -1799, DemodulatorReach::kDvbs2)),
            (std::vector<uint32_t>{10714000, 10714000, 10729000, 10744000, 10758000}));
}

// Frees the libdvbv5 file through dvb_file_free, including when an assertion returns early.
struct FileFree {
  void operator()(dvb_file* f) const { dvb_file_free(f); }
};

// Fails the test, naming the property, when the entry lacks it; the result is then 0.
uint32_t prop(dvb_entry* e, unsigned cmd) {
  uint32_t v = 0;
  EXPECT_EQ(dvb_retrieve_entry_prop(e, cmd, &v), 0) << cmd;
  return v;
}

TEST(ChannelFile, ReadsBackAsWritten) {
  TempTree tree;
  const std::string path = tree.root + "/19.2E.conf";
  SatelliteDelivery s2 = sample::delivery(11494000, 192, 0, 22000000, 2, true, 2);
  s2.rollOff = 1;
  // Per the expected table, polarisations 0, 1 and 3 read back as H, V and R, and fec codes 2, 3,
  // 5 and 15 as 2/3, 3/4, 7/8 and none. The third entry is not flagged DVB-S2, yet its 8PSK gets
  // it written as DVB-S2.
  const std::vector<SatelliteDelivery> list = {
      sample::delivery(11362000, 192, 0, 22000000, 2), s2,
      sample::delivery(11538000, 192, 1, 22000000, 3, false, 2),
      sample::delivery(12603500, 192, 1, 27500000, 5),
      sample::delivery(10714000, 192, 3, 4000000, 15)};
  std::string error;
  ASSERT_TRUE(writeChannelFile(path, list, &error)) << error;

  std::unique_ptr<dvb_file, FileFree> file(
      dvb_read_file_format(path.c_str(), SYS_UNDEFINED, FILE_DVBV5));
  ASSERT_TRUE(file);
  struct Expected {
    uint32_t system, frequency, polarization, symbolRate, fec, modulation;
  } expected[] = {
      {SYS_DVBS, 11362000, POLARIZATION_H, 22000000, FEC_2_3, QPSK},
      {SYS_DVBS2, 11494000, POLARIZATION_H, 22000000, FEC_2_3, PSK_8},
      {SYS_DVBS2, 11538000, POLARIZATION_V, 22000000, FEC_3_4, PSK_8},
      {SYS_DVBS, 12603500, POLARIZATION_V, 27500000, FEC_7_8, QPSK},
      {SYS_DVBS, 10714000, POLARIZATION_R, 4000000, FEC_NONE, QPSK},
  };
  size_t i = 0;
  // The index check stops at an extra entry before the table is read past its end.
  for (dvb_entry* e = file->first_entry; e; e = e->next, ++i) {
    ASSERT_LT(i, std::size(expected));
    EXPECT_EQ(prop(e, DTV_DELIVERY_SYSTEM), expected[i].system) << i;
    EXPECT_EQ(prop(e, DTV_FREQUENCY), expected[i].frequency) << i;
    EXPECT_EQ(prop(e, DTV_POLARIZATION), expected[i].polarization) << i;
    EXPECT_EQ(prop(e, DTV_SYMBOL_RATE), expected[i].symbolRate) << i;
    EXPECT_EQ(prop(e, DTV_INNER_FEC), expected[i].fec) << i;
    EXPECT_EQ(prop(e, DTV_MODULATION), expected[i].modulation) << i;
  }
  EXPECT_EQ(i, std::size(expected));
  EXPECT_EQ(prop(file->first_entry->next, DTV_ROLLOFF), static_cast<uint32_t>(ROLLOFF_25));

  // The program's own reader (--channels) takes it too.
  std::vector<TableTransponder> read;
  ASSERT_TRUE(readTransponderFile(path, &read, &error)) << error;
  ASSERT_EQ(read.size(), list.size());
  EXPECT_EQ(read[1].deliverySystem, static_cast<uint32_t>(SYS_DVBS2));
  EXPECT_EQ(read[3].frequency, 12603500u);

  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // 8PSK is spelled PSK/8 in the file text.
  EXPECT_NE(text.str().find("MODULATION = PSK/8"), std::string::npos) << text.str();
}

TEST(ChannelFile, SaysWhyItCannotWrite) {
  std::string error;
  EXPECT_FALSE(writeChannelFile("/nonexistent-folder/x.conf", {}, &error));
  // rfind from position 0 matches only at the start, so this checks that the error begins with the
  // path message.
  EXPECT_EQ(error.rfind("cannot write the channel file /nonexistent-folder/x.conf", 0), 0u)
      << error;
}

}  // namespace
