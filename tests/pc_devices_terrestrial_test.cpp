// The terrestrial finder on a DVB-T card: PcDevices emulates the demodulator at 0x08
// (identification 70, quality register 0x1C) and is the host frontend's source of SNR(),
// SignalStrength(), BER() and Status(), all from one refresh of the card's statistics.

#include <optional>
#include <string>

#include "pc_devices.h"
#include "pc_fake_card.h"
#include "terr_fixture.h"

namespace {

// Each test starts on a locked card whose statistics reach the window only through PcDevices on
// the statistics path, with the window already open.
class PcTerrestrialTest : public TerrFixture {
 protected:
  // PcDevices must exist before installed holds it, and the receiver's source and the regions are
  // set before openWindow, so the window sees them from its first reads.
  PcTerrestrialTest() {
    card.status = FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_SYNC | FE_HAS_LOCK;
    // 15000 mdB is 15 dB, half of the 0..30 dB scale, so the SNR shows 50%.
    card.cnr = FakeCard::decibel(15000);
    // A relative 32768 of 65535 likewise shows as a 50% AGC.
    card.strength = FakeCard::relative(32768);
    card.preErrors = FakeCard::counter(300);
    card.frequency = 482000000;
    // The simulated demodulator is not there: only the seam's answers the window.
    devices.i2c.removeDevice(kTerrestrialDemodAddress);
    PcDeviceConfig c;
    c.frontendFd = FakeCard::kFrontendFd;
    c.frontendType = eFrontend::feTerrestrial;
    c.path = ReadingPath::statisticsDb;
    pc = std::make_unique<PcDevices>(std::move(c), card);
    installed.emplace(*pc);
    receiver.setFrontendSource(pc.get());
    fillRegions();
    window = openWindow();
  }
  // Teardown runs in reverse order: the window goes first, then the receiver drops the source,
  // then the seam is uninstalled, so the window never outlives what it reads.
  ~PcTerrestrialTest() override {
    window.reset();
    receiver.setFrontendSource(nullptr);
    installed.reset();
  }

  std::string text(eWidget* widget) const { return widget->getText(); }

  // Declared before pc, so it is destroyed after the PcDevices built on it.
  FakeCard card;
  std::unique_ptr<PcDevices> pc;
  std::optional<SimulatedDevices::Installed> installed;
  std::unique_ptr<my_eBeamseek> window;
};

TEST_F(PcTerrestrialTest, TheWindowFindsTheEmulatedDemodulator) {
  EXPECT_EQ(window->demodType, 2);
  EXPECT_EQ(pc->openDescriptors(), 0);
  EXPECT_EQ(card.statusReads, 0);  // the identification is fixed
}

// For the logged SNR, 15000 of 30000 mdB scaled to 65535 gives 32767.5, which shows as 32768.
TEST_F(PcTerrestrialTest, OneRefreshShowsTheCardsStatistics) {
  debuglog::clear();
  window->my_terr_update();
  EXPECT_EQ(text(window->snrNum), "50%");  // 15 dB of 30
  EXPECT_EQ(window->snrBar->getPerc(), 50);
  EXPECT_EQ(text(window->terrAgcNum), "50%");
  EXPECT_EQ(text(window->berNum), "300");
  EXPECT_TRUE(window->lockBox->isChecked());
  EXPECT_TRUE(window->syncBox->isChecked());
  // SNR() goes only into the log: the CNR over 0..30 dB as 0..65535.
  EXPECT_EQ(log().at(0).rfind("[Beamseek] SNR 32768(", 0), 0u) << log().at(0);
  // SNR(), SignalStrength(), BER(), register 0x1C and Status(): one read of the card.
  EXPECT_EQ(card.statusReads, 1);
  EXPECT_EQ(card.statisticsReads, 1);
  EXPECT_EQ(card.v3Reads, 0);
  // The second refresh shows 40, the counter's rise from 300 to 340, so the BER shown is the
  // growth between refreshes.
  card.preErrors = FakeCard::counter(340);
  window->my_terr_update();
  EXPECT_EQ(text(window->berNum), "40");
  EXPECT_EQ(card.statusReads, 2);
  EXPECT_EQ(pc->openDescriptors(), 0);
  EXPECT_EQ(pc->trouble(), "");
}

// Lock follows FE_HAS_LOCK alone and sync FE_HAS_SYNC alone: lock with carrier gives lock without
// sync, and sync with Viterbi gives sync without lock.
TEST_F(PcTerrestrialTest, LockAndSyncFromTheFrontendStatus) {
  struct Case {
    uint32_t status;
    bool lock, sync;
  };
  const Case cases[] = {
      {FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_SYNC | FE_HAS_LOCK, true, true},
      {FE_HAS_LOCK | FE_HAS_CARRIER, true, false},
      {FE_HAS_SYNC | FE_HAS_VITERBI, false, true},
      {FE_HAS_SIGNAL, false, false},
      {0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    card.status = c.status;
    window->my_terr_update();
    EXPECT_EQ(window->lockBox->isChecked() != 0, c.lock);
    EXPECT_EQ(window->syncBox->isChecked() != 0, c.sync);
  }
}

// 41 dB clamps to 100%, 6 dB is 6/30 = 20%, and a relative 13107 is 13107/65535 = 20%. An empty
// stat falls back to the DVBv3 SNR, while a stat that is present but not available now gives 0%
// and the DVBv3 value is not used.
TEST_F(PcTerrestrialTest, QualityFromAnyKindOfCnr) {
  struct Case {
    const char* what;
    FakeCard::Stat cnr;
    std::optional<uint16_t> v3Snr;
    const char* percent;
    const char* trouble;
  };
  const char* const noDb = "the card reports no dB: its relative SNR is shown over 0..30 dB";
  const Case cases[] = {
      {"30 dB", FakeCard::decibel(30000), std::nullopt, "100%", ""},
      {"above", FakeCard::decibel(41000), std::nullopt, "100%", ""},
      {"6 dB", FakeCard::decibel(6000), std::nullopt, "20%", ""},
      {"relative", FakeCard::relative(13107), std::nullopt, "20%", noDb},
      {"DVBv3", {}, 65535, "100%", noDb},
      {"none now", FakeCard::notNow(), 65535, "0%", "the card gives no SNR now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both readings are set on every case, so nothing carries over from the case before.
    card.cnr = c.cnr;
    card.v3Snr = c.v3Snr;
    window->my_terr_update();
    EXPECT_EQ(text(window->snrNum), c.percent);
    EXPECT_EQ(pc->trouble(), c.trouble);
  }
}

// When unplugged, every percentage drops to 0% and the BER to 65535. Plugging back in restores the
// lock and clears the trouble on the next refresh, with no descriptor left open in between.
TEST_F(PcTerrestrialTest, UnpluggedTheWindowShowsNoSignal) {
  window->my_terr_update();
  ASSERT_TRUE(window->lockBox->isChecked());
  card.unplug();
  window->my_terr_update();
  EXPECT_EQ(text(window->snrNum), "0%");
  EXPECT_EQ(text(window->terrAgcNum), "0%");
  EXPECT_EQ(text(window->berNum), "65535");
  EXPECT_FALSE(window->lockBox->isChecked());
  EXPECT_FALSE(window->syncBox->isChecked());
  EXPECT_EQ(pc->trouble(), "the card is gone: no signal");
  EXPECT_EQ(pc->openDescriptors(), 0);
  card.plugIn();
  window->my_terr_update();
  EXPECT_TRUE(window->lockBox->isChecked());
  EXPECT_EQ(pc->trouble(), "");
}

}  // namespace
