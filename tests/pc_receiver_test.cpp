// The PC receiver as the program uses it, on a fake card: opening (and each fault of it as one
// line), what the panel is told, the description installed into the host, tuning through the
// host down to the card's requests, the seam's polarisation following the LNB voltage, and
// every descriptor closed at the end.

#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "card_receiver.h"
#include "host/emainloop.h"
#include "pc_fake_card_io.h"
#include "pc_receiver.h"
#include "pc_temp_tree.h"
#include "seam/device_requests.h"
#include "seam/device_seam.h"

namespace {

// The card's folder below the sys root. The fixture builds its dvb0.frontend0 and two i2c buses
// under tree.root + "/sys", and node's sysfs path points at the frontend folder inside it.
constexpr const char* kCardFolder = "/devices/pci0000:00/0000:00:1e.0/0000:05:01.0";

class ReceiverTest : public ::testing::Test {
 protected:
  // eApp is pointed at this virtual-time loop so host code reaches it; the destructor clears eApp
  // only if it still points there. The bus answers decide the path: i2c-3 gives no answer (-1) and
  // i2c-4 answers 0xA1. The first test then expects "/dev/i2c-4", an STV0299 name and "direct
  // registers".
  ReceiverTest() {
    eApp = &loop;
    tree.folder("sys" + std::string(kCardFolder) + "/dvb/dvb0.frontend0");
    tree.folder("sys" + std::string(kCardFolder) + "/i2c-3");
    tree.folder("sys" + std::string(kCardFolder) + "/i2c-4");
    tree.folder("dvb-s");
    tree.folder("dvb-t");
    tree.file("dvb-s/Astra-19.2E",
              "[A]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 12188000\n\tPOLARIZATION = HORIZONTAL\n"
              "\tSYMBOL_RATE = 27500000\n\tINNER_FEC = 3/4\n"
              "[B]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 11034000\n\tPOLARIZATION = VERTICAL\n"
              "\tSYMBOL_RATE = 27500000\n\tINNER_FEC = 3/4\n");
    tree.file("dvb-t/de-Test", "[T]\n\tDELIVERY_SYSTEM = DVBT\n\tFREQUENCY = 474000000\n");
    setup.scanTableRoot = tree.root;
    setup.sysRoot = tree.root + "/sys";
    setup.satellites = {"Astra-19.2E"};
    setup.diseqc = "B";
    node = {0, 0, card.frontendPath, "/sys" + std::string(kCardFolder) + "/dvb/dvb0.frontend0",
            "pci"};
    card.i2cAnswers["/dev/i2c-3"] = -1;
    card.i2cAnswers["/dev/i2c-4"] = 0xA1;
  }
  ~ReceiverTest() override {
    if (eApp == &loop)
      eApp = nullptr;
  }

  // Opens through the fixture's FakeCardIo with the current setup and node. Tests change card
  // fields and setup before calling it, and a null result comes with a one-line error.
  std::unique_ptr<PcReceiver> open(std::string* error) {
    return PcReceiver::openFrontend(card, setup, node, error);
  }
  // The frontend requests made since `from`.
  std::vector<std::string> frontendRequests(size_t from) const {
    std::vector<std::string> list;
    for (size_t i = from; i < card.requests.size(); ++i) {
      if (card.requests[i].rfind("FE_", 0) == 0 && card.requests[i] != "FE_GET_INFO")
        list.push_back(card.requests[i]);
    }
    return list;
  }

  // Virtual time: loop.advance(ms) runs whatever falls due, without waiting, which makes timed
  // steps such as lock checks repeatable.
  eMainloop loop{eMainloop::Time::virtualTime};
  TempTree tree;
  FakeCardIo card;
  PcSetup setup;
  FrontendNode node;
};

// The frontend is opened O_RDWR | O_NONBLOCK. lnbText answers only for a configured position: 192
// has port B and 130 gives "". After opening, only the frontend descriptor remains, and destroying
// rx closes it.
TEST_F(ReceiverTest, AnStv0299CardOpensOnTheRegistersPathAndTellsThePanel) {
  std::string error;
  auto rx = open(&error);
  ASSERT_NE(rx, nullptr) << error;
  EXPECT_EQ(card.frontendFlags & O_ACCMODE, O_RDWR);
  EXPECT_TRUE(card.frontendFlags & O_NONBLOCK);
  EXPECT_EQ(rx->cardName(), "ST STV0299 DVB-S");
  EXPECT_EQ(rx->adapterText(), "adapter 0/0 (pci)");
  EXPECT_EQ(rx->pathText(), "direct registers");
  EXPECT_EQ(rx->facts().i2cDevice, "/dev/i2c-4");
  EXPECT_EQ(rx->noiseRegister(), 0x24);
  EXPECT_EQ(rx->lnbText(192), "UNIVERSAL, DiSEqC port B");
  EXPECT_EQ(rx->lnbText(130), "");
  EXPECT_EQ(rx->trouble(), "");
  EXPECT_EQ(card.openNow(), 1) << "only the frontend stays open";
  rx.reset();
  EXPECT_EQ(card.openNow(), 0);
}

struct PathCase {
  const char* what;
  int answer;  // at 0x68 on the card's bus
  std::vector<uint32_t> systems;
  uint32_t cnrLength;
  uint8_t cnrScale;
  int noiseRegister;
  const char* path;
};

// A chip that answers on the bus sets the noise register itself; 0x11 gives 0x2D. With no answer
// (-1) the path comes from the card's CNR scale, and the register stays 0x24 in both statistics
// cases.
TEST_F(ReceiverTest, TheNoiseRegisterAndPathTextFollowTheChipOrTheStatistics) {
  const PathCase cases[] = {
      {"STV0288", 0x11, {SYS_DVBS}, 0, 0, 0x2D, "direct registers"},
      {"statistics in dB",
       -1,
       {SYS_DVBS, SYS_DVBS2},
       1,
       FE_SCALE_DECIBEL,
       0x24,
       "statistics in dB"},
      {"relative statistics",
       -1,
       {SYS_DVBS},
       1,
       FE_SCALE_RELATIVE,
       0x24,
       "relative statistics: this card reports no dB"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    card.i2cAnswers["/dev/i2c-4"] = c.answer;
    card.systems = c.systems;
    card.cnrLength = c.cnrLength;
    card.cnrScale = c.cnrScale;
    std::string error;
    auto rx = open(&error);
    ASSERT_NE(rx, nullptr) << error;
    EXPECT_EQ(rx->noiseRegister(), c.noiseRegister);
    EXPECT_EQ(rx->pathText(), c.path);
  }
}

// While the CNR scale is not available, the path stays undecided and no trouble is claimed. A tune
// without lock, even after 3100 ms, does not settle it. Once the card locks with a dB scale, 200
// ms after tuning the path becomes statistics in dB.
TEST_F(ReceiverTest, ACardWithoutCnrBeforeLockIsKnownForDbOnceItLocks) {
  card.i2cAnswers["/dev/i2c-4"] = -1;
  card.systems = {SYS_DVBS, SYS_DVBS2};
  card.cnrLength = 1;
  card.cnrScale = FE_SCALE_NOT_AVAILABLE;
  std::string error;
  auto rx = open(&error);
  ASSERT_NE(rx, nullptr) << error;
  EXPECT_EQ(rx->pathText(), "statistics (dB or relative: no CNR before lock)");
  EXPECT_EQ(rx->trouble(), "") << "no claim that the card reports no dB";
  StandInReceiver receiver;
  rx->install(receiver);
  receiver.install();
  receiver.networks().front().possibleTransponders.front().tune();
  loop.advance(3100);  // no lock: still not known
  EXPECT_EQ(rx->pathText(), "statistics (dB or relative: no CNR before lock)");
  card.cnrScale = FE_SCALE_DECIBEL;
  card.status = FE_HAS_LOCK;
  receiver.networks().front().possibleTransponders.front().tune();
  loop.advance(200);
  EXPECT_EQ(rx->pathText(), "statistics in dB");
  EXPECT_EQ(rx->facts().path, ReadingPath::statisticsDb);
  receiver.uninstall();
}

// Non-satellite cards get noise register -1 and an empty lnbText. A cable card still opens and
// installs as feCable with no networks, because the finder reports cable itself.
TEST_F(ReceiverTest, TerrestrialAndCableCardsOpenWithoutANoiseRegister) {
  card.type = FE_OFDM;
  card.systems = {SYS_DVBT};
  card.frequencyMin = 174000000;
  card.frequencyMax = 862000000;
  setup.satellites.clear();
  setup.diseqc.clear();
  setup.region = "de-Test";
  std::string error;
  auto rx = open(&error);
  ASSERT_NE(rx, nullptr) << error;
  EXPECT_EQ(rx->noiseRegister(), -1);
  EXPECT_EQ(rx->lnbText(0), "");
  rx.reset();

  // The finder shows its own message for cable: the card must still open.
  card.type = FE_QAM;
  card.systems = {SYS_DVBC_ANNEX_A};
  rx = open(&error);
  ASSERT_NE(rx, nullptr) << error;
  EXPECT_EQ(rx->noiseRegister(), -1);
  StandInReceiver receiver;
  rx->install(receiver);
  receiver.install();
  EXPECT_EQ(eFrontend::getInstance()->Type(), eFrontend::feCable);
  EXPECT_TRUE(receiver.networks().empty());
  receiver.uninstall();
}

struct OpenFault {
  const char* what;
  int openError;
  const char* expected;
};

// Each open error becomes one line that starts with the frontend path and a remedy, checked as a
// prefix with rfind(..., 0), and no descriptor is left open.
TEST_F(ReceiverTest, AFrontendThatWillNotOpenIsOneLineAndLeavesNothingOpen) {
  const OpenFault cases[] = {
      {"permission", EACCES,
       "/dev/dvb/adapter0/frontend0: permission denied: add your user to the group video"},
      {"busy", EBUSY, "/dev/dvb/adapter0/frontend0 is busy: another program is using the card"},
  };
  for (const OpenFault& c : cases) {
    SCOPED_TRACE(c.what);
    card.frontendOpenError = c.openError;
    std::string error;
    EXPECT_EQ(open(&error), nullptr);
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    EXPECT_EQ(card.openNow(), 0);
  }
}

// The LNB name is checked before any open, so the frontend path is never opened.
TEST_F(ReceiverTest, AnInstallationFaultIsFoundBeforeTheCardIsTouched) {
  setup.lnb = "QUAD";
  std::string error;
  EXPECT_EQ(open(&error), nullptr);
  EXPECT_NE(error.find("unknown LNB type \"QUAD\""), std::string::npos) << error;
  EXPECT_EQ(card.opensOf(card.frontendPath), 0);
}

// Here the frontend is opened, the description then fails for the card, and the descriptor is
// closed again before null is returned.
TEST_F(ReceiverTest, ASatelliteTheCardCannotReceiveClosesTheFrontendAgain) {
  tree.file("dvb-s/Astra-28.2E",
            "[A]\n\tDELIVERY_SYSTEM = DVBS2\n\tFREQUENCY = 11778000\n\tPOLARIZATION = VERTICAL\n"
            "\tSYMBOL_RATE = 27500000\n\tMODULATION = PSK/8\n");
  setup.satellites = {"Astra-28.2E"};
  std::string error;
  EXPECT_EQ(open(&error), nullptr);
  EXPECT_NE(error.find("\"Astra-28.2E\": none of its 1 transponder"), std::string::npos) << error;
  EXPECT_NE(error.find("the STV0299 receives DVB-S only"), std::string::npos) << error;
  EXPECT_EQ(card.openNow(), 0);
}

// Transponder A at 12188000 kHz is above UNIVERSAL's 11700000 switch, so the high band's 10600000
// oscillator gives 1588000. Horizontal gives 18 V. Port B (1), H and high give command byte F7.
// The tone is off during the DiSEqC message and burst, then on for the high band.
TEST_F(ReceiverTest, InstalledTheHostTunesTheCardAndTheSeamShowsThePolarisation) {
  std::string error;
  auto rx = open(&error);
  ASSERT_NE(rx, nullptr) << error;
  StandInReceiver receiver;
  rx->install(receiver);
  receiver.install();
  EXPECT_EQ(receiver.currentTuner(), &rx->tuner());
  ASSERT_EQ(receiver.networks().size(), 1u);
  ASSERT_EQ(receiver.lnbs().size(), 1u);
  EXPECT_EQ(eDVB::getInstance()->getServiceAPI()->transponder, nullptr);

  const size_t before = card.requests.size();
  eTransponder& high = receiver.networks().front().possibleTransponders.front();
  EXPECT_EQ(high.tune(), 0);
  loop.advance(100);
  EXPECT_EQ(frontendRequests(before),
            (std::vector<std::string>{
                "FE_SET_VOLTAGE 18", "FE_SET_TONE off", "FE_DISEQC_SEND_MASTER_CMD E0 10 38 F7",
                "FE_DISEQC_SEND_BURST B", "FE_SET_TONE on",
                "FE_SET_PROPERTY 17=5 3=1588000 8=27500000 9=3 4=0 6=2 1=0"}));
  // The plug-in reads the polarisation byte at 0x08 through the seam: bit 3 set for H (18 V).
  DeviceSeam& seam = rx->seam();
  // Reads one byte at address 0x08 through the seam, the way the plug-in does. Bit 3 follows the
  // LNB voltage: set after the horizontal tune, clear after the vertical one.
  auto polarisationByte = [&seam]() {
    const int fd = seam.open(devpath::kI2cBus, O_RDWR | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(seam.ioctl(fd, kI2cSlaveForce, reinterpret_cast<void*>(0x08)), 0);
    unsigned char byte = 0;
    EXPECT_EQ(seam.read(fd, &byte, 1), 1);
    seam.close(fd);
    return byte;
  };
  EXPECT_TRUE(polarisationByte() & 0x08);
  eTransponder& vertical = receiver.networks().front().possibleTransponders.back();
  vertical.tune();
  loop.advance(100);
  EXPECT_FALSE(polarisationByte() & 0x08);

  // Closing the finder with nothing playing powers the LNB down.
  eFrontend::getInstance()->savePower();
  EXPECT_EQ(card.requests.back(), "FE_SET_VOLTAGE off");
  EXPECT_EQ(rx->tuner().lnbVoltage(), 0);

  // The receiver goes first while still installed: it gets its tuner and readings back.
  rx.reset();
  EXPECT_EQ(receiver.currentTuner(), nullptr);
  EXPECT_EQ(card.openNow(), 0);
  receiver.uninstall();
}

// The playing transponder becomes the service API's transponder. 11034000 kHz is below 11700000,
// so it uses the low band. V gives 13 V first, and port B, V and low give command byte F4.
TEST_F(ReceiverTest, TheTransponderPlayingIsTheServicesAndTunedBackTo) {
  setup.playing = "11034V";
  std::string error;
  auto rx = open(&error);
  ASSERT_NE(rx, nullptr) << error;
  StandInReceiver receiver;
  rx->install(receiver);
  receiver.install();
  eTransponder* playing = eDVB::getInstance()->getServiceAPI()->transponder;
  ASSERT_NE(playing, nullptr);
  EXPECT_EQ(playing->satellite.frequency, 11034000u);
  const size_t before = card.requests.size();
  playing->tune();
  loop.advance(100);
  const std::vector<std::string> requests = frontendRequests(before);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front(), "FE_SET_VOLTAGE 13");
  EXPECT_NE(std::find(requests.begin(), requests.end(), "FE_DISEQC_SEND_MASTER_CMD E0 10 38 F4"),
            requests.end());
  receiver.uninstall();
}

// As the program's receiver, a card answers the interface's questions from what it reports, and
// refuses what only a model behind a receiver could do.
TEST_F(ReceiverTest, AsTheProgramsReceiverACardAnswersFromWhatItReports) {
  // One open card per case is handed to cardReceiverChoice. make succeeds once; a second call
  // returns null. Every model-only operation returns false, and the notice appears only when the
  // card reports no dB.
  struct Case {
    const char* what;
    int answer;  // at 0x68 on the card's bus
    uint8_t cnrScale;
    const char* path;
    bool reportsDb;
  };
  const Case cases[] = {
      {"registers", 0xA1, FE_SCALE_NOT_AVAILABLE, "direct registers", true},
      {"statistics in dB", -1, FE_SCALE_DECIBEL, "statistics in dB", true},
      {"relative", -1, FE_SCALE_RELATIVE, "relative statistics: this card reports no dB", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    card.i2cAnswers["/dev/i2c-4"] = c.answer;
    card.systems = {SYS_DVBS};
    card.cnrLength = 1;
    card.cnrScale = c.cnrScale;
    std::string error;
    auto rx = open(&error);
    ASSERT_NE(rx, nullptr) << error;
    const std::string cardName = rx->cardName();
    const ReceiverChoice choice = cardReceiverChoice(std::move(rx));
    EXPECT_TRUE(choice.wallClockOnly);
    EXPECT_FALSE(choice.takesModelCommands);
    StandInReceiver host;
    std::unique_ptr<DesktopReceiver> r = choice.make(host);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(choice.make(host), nullptr) << "the card goes to one receiver only";
    host.install();
    EXPECT_EQ(r->mode(), FinderMode::satellite);
    EXPECT_EQ(r->name(), "adapter 0/0 (pci), " + cardName);
    EXPECT_EQ(r->hardwareText(), cardName + ", adapter 0/0 (pci)");
    EXPECT_EQ(r->readingPathText(), c.path);
    EXPECT_EQ(r->reportsDb(), c.reportsDb);
    if (c.reportsDb) {
      EXPECT_EQ(r->notice(), "");
    } else {
      EXPECT_EQ(r->notice(),
                "adapter 0/0 (pci) reports no dB: the SNR shown (and snr_num in the CSV) is its "
                "relative figure laid over 0..19.2 dB");
    }
    EXPECT_FALSE(r->knowsTruth());
    EXPECT_FALSE(r->hasDishModel());
    EXPECT_TRUE(std::isnan(r->lockThresholdDb()));
    EXPECT_TRUE(r->panelInDump());
    EXPECT_FALSE(r->canMoveDish());
    EXPECT_FALSE(r->takesModelCommands());
    EXPECT_FALSE(r->setPointingError(1, 0));
    EXPECT_FALSE(r->pinRegisters(0x68, 0x24, {0}));
    EXPECT_FALSE(r->pinFrontend("snr", 1));
    EXPECT_FALSE(r->setDeviceFault("i2c", "open", true));
    const ReceiverPanel panel = r->panel();
    ASSERT_GE(panel.rows.size(), 2u);
    EXPECT_EQ(panel.rows[0].label, "Card");
    EXPECT_EQ(panel.rows[1].label, "Path");
    EXPECT_EQ(panel.rows[1].value, c.path);
    EXPECT_FALSE(panel.carrier) << "the program says the carrier from the finder's lock box";
    EXPECT_FALSE(panel.pointing);
    r.reset();
    host.uninstall();
  }
}

}  // namespace
