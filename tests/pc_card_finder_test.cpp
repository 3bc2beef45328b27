// Finding what a card is: its I2C buses in sysfs, the demodulator that answers on one, what its
// frontend says of itself, the reading path that follows, the listing line, and the messages
// for a frontend that will not open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card_finder.h"
#include "pc_fake_card_io.h"
#include "pc_temp_tree.h"

namespace {

constexpr const char* kCard = "/devices/pci0000:00/0000:00:1e.0/0000:05:01.0";

// Only children named "i2c-" followed by digits count, and they come sorted by bus number, not by
// text: 3, 9, 10 rather than the string order 10, 3, 9. The frontend sits in the card's dvb class
// folder, so the card is found two levels up. The tree lives under a temporary root, and the
// "/sys" path is resolved against it.
TEST(CardI2cBuses, AreTheI2cChildrenOfTheFrontendsParentInBusOrder) {
  TempTree sys;
  sys.folder(std::string(kCard) + "/dvb/dvb0.frontend0");
  sys.folder(std::string(kCard) + "/i2c-10");
  sys.folder(std::string(kCard) + "/i2c-9");
  sys.folder(std::string(kCard) + "/i2c-3");
  // Not buses of the card: other names, and a bus of another device.
  sys.folder(std::string(kCard) + "/i2c-dev");
  // A digit run followed by other characters is not a bus name, and a file such as "vendor" is not
  // a folder.
  sys.folder(std::string(kCard) + "/i2c-4x");
  sys.file(std::string(kCard) + "/vendor");
  // A bus under another PCI device (1f.0 beside the card's 1e.0) must not be listed.
  sys.folder("/devices/pci0000:00/0000:00:1f.0/i2c-0");
  const std::vector<std::string> buses =
      i2cBusesOf(sys.root, "/sys" + std::string(kCard) + "/dvb/dvb0.frontend0");
  EXPECT_EQ(buses, (std::vector<std::string>{"/dev/i2c-3", "/dev/i2c-9", "/dev/i2c-10"}));
}

TEST(CardI2cBuses, AUsbBoxWithoutAClassFolderAndACardWithoutBuses) {
  TempTree sys;
  // A frontend placed straight under its device has that device as its parent.
  sys.folder("/devices/usb1/1-2/dvb0.frontend0");
  sys.folder("/devices/usb1/1-2/i2c-7");
  EXPECT_EQ(i2cBusesOf(sys.root, "/sys/devices/usb1/1-2/dvb0.frontend0"),
            (std::vector<std::string>{"/dev/i2c-7"}));
  // A card with a dvb folder but no i2c children gives an empty list.
  sys.folder("/devices/pci0000:00/0000:00:02.0/dvb/dvb1.frontend0");
  EXPECT_TRUE(
      i2cBusesOf(sys.root, "/sys/devices/pci0000:00/0000:00:02.0/dvb/dvb1.frontend0").empty());
  // A frontend path that does not exist in the tree also gives an empty list rather than an error.
  EXPECT_TRUE(i2cBusesOf(sys.root, "/sys/devices/nowhere/dvb/dvb2.frontend0").empty());
}

// One row per answer the demodulator's register 0 could give, with the chip that answer should
// name.
struct ProbeCase {
  const char* what;
  int answer;  // -1: no device at 0x68
  // When set, the fake card refuses the address select (I2C_SLAVE_FORCE).
  bool forceRefused;
  DemodChip expected;
};

// Every row runs twice: on a bus that takes combined transfers (I2C_RDWR) and on one that only
// takes single ones.
TEST(DemodulatorProbe, AsksRegisterZeroAt0x68AndNamesTheChip) {
  const ProbeCase cases[] = {
      {"STV0299 awake", 0xA1, false, DemodChip::STV0299B},
      {"STV0299 in standby", 0x80, false, DemodChip::STV0299B},
      {"STV0288", 0x11, false, DemodChip::STV0288},
      {"some other chip", 0x42, false, DemodChip::none},
      {"nothing at 0x68", -1, false, DemodChip::none},
      {"the address refused", 0xA1, true, DemodChip::none},
  };
  for (bool combined : {true, false}) {
    for (const ProbeCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (combined ? ", combined" : ", split"));
      FakeCardIo card;
      card.i2cAnswers["/dev/i2c-3"] = c.answer;
      card.i2cForceRefused = c.forceRefused;
      card.i2cCombined = combined;
      // Starts as the opposite of the truth, so the check below proves probeDemodulator writes it
      // in every case.
      bool saidCombined = !combined;
      // A combined transfer needs no address select, so a refused select changes nothing there.
      // "The address refused" thus expects none when split but STV0299B when combined, because its
      // answer 0xA1 still arrives.
      const DemodChip expected = combined && c.forceRefused && c.answer >= 0
                                     ? DemodChip::STV0299B  // nothing to select
                                     : c.expected;
      EXPECT_EQ(probeDemodulator(card, "/dev/i2c-3", &saidCombined), expected);
      EXPECT_EQ(saidCombined, combined);
      // The register number and the read in one transfer where the bus can; else the address
      // selected, then a write and a read.
      if (combined) {
        // Combined: the bus's functions are asked first, then one transfer carries the register
        // number and the one-byte read.
        EXPECT_EQ(card.requests,
                  (std::vector<std::string>{"I2C_FUNCS", "I2C_RDWR 0x68: write 00, read 1"}));
      } else if (!c.forceRefused && c.answer >= 0) {
        // Split: after the functions query, the address is forced, then register 0 is written and
        // a byte is read.
        EXPECT_EQ(card.requests, (std::vector<std::string>{"I2C_FUNCS", "I2C_SLAVE_FORCE 0x68",
                                                           "write 00", "read"}));
      } else {
        // For a refused select or an empty address, only the first two requests are pinned; what
        // follows a failure is left open.
        ASSERT_GE(card.requests.size(), 2u);
        EXPECT_EQ(card.requests[1], "I2C_SLAVE_FORCE 0x68");
      }
      // The bus descriptor is closed again on every path, including the failures.
      EXPECT_EQ(card.openNow(), 0) << "the bus is closed again";
    }
  }
  FakeCardIo card;
  // A bus with no entry in i2cAnswers does not open on the fake card; the probe then names no chip
  // and needs no combined flag.
  EXPECT_EQ(probeDemodulator(card, "/dev/i2c-5"), DemodChip::none) << "a bus that does not open";
}

// Three buses are tried in bus order. The first gives no answer, the second names the chip, and
// probing stops there.
TEST(FrontendFacts, ASatelliteCardWhoseChipAnswersReadsRegisters) {
  TempTree sys;
  sys.folder(std::string(kCard) + "/dvb/dvb0.frontend0");
  sys.folder(std::string(kCard) + "/i2c-3");
  sys.folder(std::string(kCard) + "/i2c-4");
  sys.folder(std::string(kCard) + "/i2c-5");
  FakeCardIo card;
  card.i2cAnswers["/dev/i2c-3"] = -1;  // flexcop's EEPROM bus: nothing at 0x68
  card.i2cAnswers["/dev/i2c-4"] = 0xA1;
  card.i2cAnswers["/dev/i2c-5"] = 0x11;  // never asked: the first answer wins
  // The adapter and frontend numbers and the bus kind "pci" are what the listing line later shows
  // as "0/0" and "pci".
  FrontendNode node{0, 0, card.frontendPath, "/sys" + std::string(kCard) + "/dvb/dvb0.frontend0",
                    "pci"};
  const int fd = card.open(card.frontendPath.c_str(), O_RDONLY);
  FrontendFacts facts;
  // A return of 0 means the frontend was learned. Name, type 0, systems and frequency limit come
  // from the fake card's defaults.
  ASSERT_EQ(learnFrontend(card, sys.root, node, fd, &facts), 0);
  EXPECT_EQ(facts.name, "ST STV0299 DVB-S");
  EXPECT_EQ(facts.abilities.type, 0);
  EXPECT_EQ(facts.abilities.systems, (std::vector<uint32_t>{SYS_DVBS}));
  EXPECT_EQ(facts.abilities.frequencyMax, 2150000u);
  EXPECT_EQ(facts.abilities.chip, DemodChip::STV0299B);
  EXPECT_EQ(facts.i2cDevice, "/dev/i2c-4");
  // The chip answered on a bus, so the direct register path is chosen over the statistics.
  EXPECT_EQ(facts.path, ReadingPath::registers);
  EXPECT_EQ(card.opensOf("/dev/i2c-5"), 0);
  EXPECT_EQ(adapterLine(facts),
            "0/0 | ST STV0299 DVB-S | DVBS | pci | i2c-4: STV0299 | direct registers");
  // A bus that runs only single transfers is said so: its reads are split, and the driver's
  // own transfers may come between.
  card.i2cCombined = false;
  // The same facts object and descriptor are learned again, so every field must be rewritten, not
  // left from the first run.
  ASSERT_EQ(learnFrontend(card, sys.root, node, fd, &facts), 0);
  EXPECT_FALSE(facts.combinedTransfers);
  EXPECT_EQ(adapterLine(facts),
            "0/0 | ST STV0299 DVB-S | DVBS | pci | i2c-4: STV0299 (no combined transfers: split "
            "reads) | direct registers");
  // The descriptor opened by the test itself is closed here; after that nothing of the card may
  // stay open.
  card.close(fd);
  EXPECT_EQ(card.openNow(), 0);
}

// One frontend as the statistics describe it: its type, delivery systems, CNR statistic length and
// scale, and the reading path and listing line expected.
struct PathCase {
  const char* what;
  int type;
  std::vector<uint32_t> systems;
  uint32_t cnrLength;
  uint8_t cnrScale;
  ReadingPath expected;
  const char* line;
};

// Every bus answers 0x42, which names no chip, so the CNR statistic decides. Decibels give the dB
// path. A relative scale or no statistic at all gives the relative path. A kept CNR with no scale
// yet gives the relative path, but the line says either may follow.
TEST(FrontendFacts, WithoutAnAnsweringChipTheStatisticsDecideThePath) {
  const PathCase cases[] = {
      {"DVB-S2 card with CNR in dB",
       FE_QPSK,
       {SYS_DVBS, SYS_DVBS2},
       1,
       FE_SCALE_DECIBEL,
       ReadingPath::statisticsDb,
       "0/0 | Card | DVBS DVBS2 | usb | i2c-3: none | statistics in dB"},
      {"relative CNR",
       FE_QPSK,
       {SYS_DVBS},
       1,
       FE_SCALE_RELATIVE,
       ReadingPath::statisticsRelative,
       "0/0 | Card | DVBS | usb | i2c-3: none | relative statistics"},
      {"no DVBv5 statistics at all",
       FE_QPSK,
       {SYS_DVBS},
       0,
       FE_SCALE_DECIBEL,
       ReadingPath::statisticsRelative,
       "0/0 | Card | DVBS | usb | i2c-3: none | relative statistics"},
      {"a CNR kept but none before lock",
       FE_QPSK,
       {SYS_DVBS, SYS_DVBS2},
       1,
       FE_SCALE_NOT_AVAILABLE,
       ReadingPath::statisticsRelative,
       "0/0 | Card | DVBS DVBS2 | usb | i2c-3: none | statistics (dB or relative: no CNR before "
       "lock)"},
      {"terrestrial, not probed",
       FE_OFDM,
       {SYS_DVBT, SYS_DVBT2},
       1,
       FE_SCALE_DECIBEL,
       ReadingPath::statisticsDb,
       "0/0 | Card | DVBT DVBT2 | usb | I2C not probed | statistics in dB"},
  };
  TempTree sys;
  sys.folder("/devices/usb1/1-2/dvb/dvb0.frontend0");
  sys.folder("/devices/usb1/1-2/i2c-3");
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeCardIo card;
    card.name = "Card";
    card.type = c.type;
    card.systems = c.systems;
    card.cnrLength = c.cnrLength;
    card.cnrScale = c.cnrScale;
    card.i2cAnswers["/dev/i2c-3"] = 0x42;
    FrontendNode node{0, 0, card.frontendPath, "/sys/devices/usb1/1-2/dvb/dvb0.frontend0", "usb"};
    const CardFd fd(card, card.open(card.frontendPath.c_str(), O_RDONLY));
    FrontendFacts facts;
    ASSERT_EQ(learnFrontend(card, sys.root, node, fd.get(), &facts), 0);
    EXPECT_EQ(facts.path, c.expected);
    EXPECT_EQ(facts.abilities.chip, DemodChip::none);
    EXPECT_EQ(adapterLine(facts), c.line);
    // Only a satellite (FE_QPSK) frontend has its bus probed, once; the terrestrial frontend's bus
    // is never opened and its line says so.
    EXPECT_EQ(card.opensOf("/dev/i2c-3"), c.type == FE_QPSK ? 1 : 0);
  }
}

// The fake card does not answer the delivery-system query, so the frontend type alone decides:
// FE_OFDM gives SYS_DVBT and nothing else.
TEST(FrontendFacts, AnOldDriverWithoutDeliverySystemsGetsTheOneOfItsType) {
  FakeCardIo card;
  card.knowsEnumDelsys = false;
  card.type = FE_OFDM;
  const CardFd fd(card, card.open(card.frontendPath.c_str(), O_RDONLY));
  std::string name;
  FrontendAbilities abilities;
  ASSERT_EQ(readFrontendInfo(card, fd.get(), &name, &abilities), 0);
  EXPECT_EQ(abilities.systems, (std::vector<uint32_t>{SYS_DVBT}));
}

// Each errno gets its own hint, and every line names the device path.
TEST(OpenFailure, EachFaultIsOneLineThatSaysWhatToDo) {
  const std::string denied = openFailure("/dev/dvb/adapter0/frontend0", EACCES);
  EXPECT_NE(denied.find("/dev/dvb/adapter0/frontend0"), std::string::npos);
  EXPECT_NE(denied.find("permission denied"), std::string::npos);
  EXPECT_NE(denied.find("group video"), std::string::npos);
  const std::string busy = openFailure("/dev/dvb/adapter1/frontend0", EBUSY);
  EXPECT_NE(busy.find("/dev/dvb/adapter1/frontend0 is busy"), std::string::npos);
  EXPECT_NE(busy.find("another program"), std::string::npos);
  // ENODEV says the device is gone.
  EXPECT_NE(openFailure("/dev/dvb/adapter0/frontend0", ENODEV).find("gone"), std::string::npos);
  // No listed errno, including EIO with no hint of its own, may make the message more than one
  // line.
  for (int error : {EACCES, EPERM, EBUSY, ENODEV, EIO}) {
    const std::string line = openFailure("/dev/dvb/adapter0/frontend0", error);
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
}

}  // namespace
