// The satellite finder on a card that reports only the kernel's standard statistics: the
// window's own register readers and frontend query against PcDevices' emulated STV0299B,
// filled from a fake card's FE_READ_STATUS, FE_GET_PROPERTY and DVBv3 answers.

#include <fcntl.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "pc_finder_fixture.h"
#include "seam/device_requests.h"

namespace {

constexpr double kRegisterStepDb = 0.0017;
const char* const kNoDb = "the card reports no dB: its relative SNR is shown over 0..19.2 dB";

class PcStatisticsTest : public PcFinderFixture {
 protected:
  PcStatisticsTest() {
    lockedCard();
    use(config(ReadingPath::statisticsDb));
    identifySatelliteDemodulator(*w);
  }
};

TEST_F(PcStatisticsTest, TheFinderIdentifiesTheEmulatedChipWithoutAskingTheCard) {
  EXPECT_EQ(w->demodType, 0);
  EXPECT_EQ(w->agcInverted, 0);
  EXPECT_TRUE(logHasInOrder({"[Vevovuvado] kennung a1", "[Vevovuvado] STV0299B"}));
  // Identification and AGC control are fixed registers: no refresh of the statistics.
  EXPECT_EQ(card.statusReads, 0);
  EXPECT_EQ(card.statisticsReads, 0);
  EXPECT_EQ(pc->openDescriptors(), 0);
}

TEST_F(PcStatisticsTest, SnrShowsTheCardsDbWithinOneRegisterStep) {
  struct Case {
    FakeCard::Stat cnr;
    const char* text;
    int tone;
  };
  const Case cases[] = {
      {FakeCard::decibel(12345), "12.3dB", 123},
      {FakeCard::decibel(7600), "7.6dB", 75},  // 7.5992 dB after the register
      {FakeCard::decibel(5050), "5.0dB", 50},
      {FakeCard::decibel(-2500), "-2.5dB", 0},
      {FakeCard::decibel(19200), "19.2dB", 192},
      // Above 19.2 dB the register saturates: the finder cannot show more.
      {FakeCard::decibel(25000), "19.2dB", 192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    card.cnr = c.cnr;
    refresh();
    EXPECT_EQ(text(w->snrNum), c.text);
    EXPECT_EQ(snr_sound.load(), c.tone);
    EXPECT_EQ(pc->trouble(), "");
  }
  // Across the finder's range the shown figure and the tone stay within the display's
  // rounding and one register step of the card's dB.
  for (int milliDb = -5000; milliDb <= 19200; milliDb += 37) {
    SCOPED_TRACE(milliDb);
    const double db = milliDb / 1000.0;
    card.cnr = FakeCard::decibel(milliDb);
    refresh();
    const double shown = std::strtod(text(w->snrNum).c_str(), nullptr);
    ASSERT_LE(std::fabs(shown - db), 0.05 + kRegisterStepDb);
    if (db >= kRegisterStepDb) {
      ASSERT_LE(std::fabs(snr_sound.load() / 10.0 + 0.05 - db), 0.05 + kRegisterStepDb);
    }
  }
}

TEST_F(PcStatisticsTest, WithoutDbTheCardsFigureSpansTheFindersScaleAndThePanelIsTold) {
  struct Case {
    const char* what;
    FakeCard::Stat cnr;
    std::optional<uint16_t> v3Snr;
    const char* text;
    int tone;
    const char* trouble;
  };
  const Case cases[] = {
      {"relative", FakeCard::relative(32768), 1000, "9.6dB", 96, kNoDb},
      {"relative full", FakeCard::relative(65535), std::nullopt, "19.2dB", 192, kNoDb},
      {"DVBv3 only", {}, 65535, "19.2dB", 192, kNoDb},
      {"DVBv3 only, low", {}, 0, "0.0dB", 0, kNoDb},
      // The driver keeps the statistic but has no value now: no figure, and no DVBv3 guess.
      {"not now", FakeCard::notNow(), 40000, "-92.2dB", 0, "the card gives no SNR now"},
      {"none at all", {}, std::nullopt, "-92.2dB", 0, "the card gives no SNR now"},
      {"dB again", FakeCard::decibel(12345), 1000, "12.3dB", 123, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    card.cnr = c.cnr;
    card.v3Snr = c.v3Snr;
    refresh();
    EXPECT_EQ(text(w->snrNum), c.text);
    EXPECT_EQ(snr_sound.load(), c.tone);
    EXPECT_EQ(pc->trouble(), c.trouble);
  }
}

TEST_F(PcStatisticsTest, TheRelativePathSaysSoBeforeTheFirstRefresh) {
  use(config(ReadingPath::statisticsRelative));
  EXPECT_EQ(pc->trouble(), kNoDb);
  use(config(ReadingPath::statisticsDb));
  EXPECT_EQ(pc->trouble(), "");
}

TEST_F(PcStatisticsTest, LockFecSyncAndTheCodeRate) {
  const uint32_t all = FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_SYNC | FE_HAS_LOCK;
  struct Case {
    uint32_t status;
    uint32_t fec;
    bool lock, fec_, sync;
    const char* caption;
  };
  const Case cases[] = {
      {all, FEC_2_3, true, true, true, "FEC 2/3"},
      {all, FEC_1_2, true, true, true, "FEC 1/2"},
      {all, FEC_7_8, true, true, true, "FEC 7/8"},
      {all, FEC_AUTO, true, true, true, "FEC 6?"},
      {all, FEC_9_10, true, true, true, "FEC 6?"},
      {FE_HAS_LOCK | FE_HAS_VITERBI | FE_HAS_CARRIER, FEC_5_6, true, true, false, "FEC 5/6"},
      {FE_HAS_LOCK | FE_HAS_CARRIER, FEC_3_4, true, false, false, "FEC"},
      {FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_SYNC, FEC_3_4, false, false, false,
       "FEC"},
      {0, FEC_3_4, false, false, false, "FEC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.fec);
    card.status = c.status;
    card.innerFec = c.fec;
    refresh();
    EXPECT_EQ(w->lockBox->isChecked() != 0, c.lock);
    EXPECT_EQ(w->fecBox->isChecked() != 0, c.fec_);
    EXPECT_EQ(w->syncBox->isChecked() != 0, c.sync);
    EXPECT_EQ(text(w->fecBox), c.caption);
  }
}

TEST_F(PcStatisticsTest, FrequencyOffsetAndPolarisation) {
  struct Case {
    int volts;
    uint32_t requested;
    uint32_t readBack;
    const char* frequency;
    const char* offset;
  };
  const Case cases[] = {
      {18, 0, 1996000, " 11746.000 MHz/H", " 0.000 MHz"},
      {13, 0, 1996000, " 11746.000 MHz/V", " 0.000 MHz"},
      {0, 0, 1996000, " 11746.000 MHz/V", " 0.000 MHz"},
      {18, 0, 1993000, " 11743.000 MHz/H", " 0.000 MHz"},
      {18, 1996000, 1996000, " 11746.000 MHz/H", " 0.000 MHz"},
      // A driver that measures the carrier: the offset is its distance from the request.
      {18, 1996000, 1993000, " 11743.000 MHz/H", " 3.000 MHz"},
      {13, 1996000, 1999125, " 11749.125 MHz/V", "-3.125 MHz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    volts = c.volts;
    requestedKHz = c.requested;
    card.frequency = c.readBack;
    refresh();
    EXPECT_EQ(text(w->freqNum), c.frequency);
    EXPECT_EQ(text(w->offsetNum), c.offset);
  }
}

TEST_F(PcStatisticsTest, AgcAndSymbolRate) {
  card.strength = FakeCard::relative(45000);
  refresh();
  EXPECT_EQ(text(w->agcNum), "68%");
  EXPECT_EQ(text(w->agc1Num), "68%");
  EXPECT_EQ(w->agcBar->getPerc(), 68);
  EXPECT_EQ(text(w->symNum), " 27.500 kSym");
  card.strength = FakeCard::decibel(-55000);
  card.symbolRate = 22000000;
  refresh();
  EXPECT_EQ(text(w->agcNum), "50%");
  EXPECT_EQ(text(w->agc1Num), "50%");
  EXPECT_EQ(text(w->symNum), " 22.000 kSym");
}

TEST_F(PcStatisticsTest, ErrorCounts) {
  struct Step {
    const char* what;
    FakeCard::Stat pre, post;
    std::optional<uint32_t> v3Ber;
    uint32_t status;
    const char* errors;
  };
  const uint32_t locked = FE_HAS_LOCK | FE_HAS_VITERBI | FE_HAS_SYNC;
  const Step steps[] = {
      {"first count: since the driver reset it", FakeCard::counter(1000), {}, 7, locked, "1000"},
      {"counted since the last refresh", FakeCard::counter(1250), {}, 7, locked, "250"},
      {"none since", FakeCard::counter(1250), {}, 7, locked, "0"},
      {"reset at a tune", FakeCard::counter(40), {}, 7, locked, "40"},
      {"post-Viterbi where no pre", {}, FakeCard::counter(90), 7, locked, "90"},
      {"post counts on", {}, FakeCard::counter(100), 7, locked, "10"},
      {"DVBv3 only: the chip's own count", {}, {}, 321, locked, "321"},
      {"huge", FakeCard::counter(1ll << 40), {}, 7, locked, "65535"},
      {"no lock", FakeCard::counter((1ll << 40) + 5), {}, 7, FE_HAS_SIGNAL, "65535"},
      // Lock and no error figure of any kind: the finder's own sign of an unreadable count.
      {"no figure", {}, {}, std::nullopt, locked, "-1"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    card.preErrors = s.pre;
    card.postErrors = s.post;
    card.v3Ber = s.v3Ber;
    card.status = s.status;
    refresh();
    EXPECT_EQ(text(w->berNum), s.errors);
  }
}

// A card that keeps both bit-error counters: the count shown is the pre-FEC one, whichever
// way the two move, and the host's BER() with it.
TEST_F(PcStatisticsTest, WithBothCountersThePreFecCountIsShown) {
  struct Step {
    const char* what;
    int64_t pre, post;
    const char* errors;  // counted since the refresh before, pre-FEC
  };
  const Step steps[] = {
      {"first: since the driver reset them", 5000, 30, "5000"},
      {"the pre-FEC count moves, the post-FEC one does not", 5600, 30, "600"},
      {"the post-FEC count moves more", 5610, 9000, "10"},
      {"both reset at a tune", 70, 2, "70"},
  };
  card.status = FE_HAS_LOCK | FE_HAS_VITERBI | FE_HAS_SYNC;
  card.v3Ber = std::nullopt;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    card.preErrors = FakeCard::counter(s.pre);
    card.postErrors = FakeCard::counter(s.post);
    refresh();
    EXPECT_EQ(text(w->berNum), s.errors);
  }
  // BER() serves the last refresh's count once, then refreshes.
  card.preErrors = FakeCard::counter(170);
  card.postErrors = FakeCard::counter(1002);
  EXPECT_EQ(pc->ber(), 70);
  EXPECT_EQ(pc->ber(), 100);
}

TEST_F(PcStatisticsTest, EachRefreshReadsTheFrontendOnce) {
  for (int tick = 1; tick <= 3; ++tick) {
    refresh();
    EXPECT_EQ(card.statusReads, tick);
    EXPECT_EQ(card.statisticsReads, tick);
    EXPECT_EQ(card.frequencyReads, tick);  // the finder's FE_GET_FRONTEND
    EXPECT_EQ(card.v3Reads, 0);            // every figure came as a DVBv5 statistic
  }
  // A driver without DVBv5 statistics: the three DVBv3 readings, every refresh, and the DVBv5
  // request every refresh too, so statistics that come later (with lock) are taken at once.
  card.cnr = {};
  card.strength = {};
  card.preErrors = {};
  card.v3Snr = 65535;
  card.v3Strength = 65535;
  card.v3Ber = 12;
  for (int tick = 1; tick <= 2; ++tick) {
    refresh();
    EXPECT_EQ(card.v3Reads, 3 * tick);
    EXPECT_EQ(text(w->snrNum), "19.2dB");
    EXPECT_EQ(text(w->agcNum), "100%");
    EXPECT_EQ(text(w->berNum), "12");
  }
  card.cnr = FakeCard::decibel(12345);
  refresh();
  EXPECT_EQ(text(w->snrNum), "12.3dB");
  EXPECT_EQ(card.v3Reads, 6 + 2);
  EXPECT_EQ(card.statisticsReads, 6);
  EXPECT_EQ(pc->openDescriptors(), 0);
}

TEST_F(PcStatisticsTest, HostReadingsShareARefreshAndAskingAgainStartsTheNext) {
  card.strength = FakeCard::relative(45000);
  EXPECT_EQ(pc->snr(), 42137);  // 12.345 dB over 19.2 dB
  EXPECT_EQ(pc->signalStrength(), 45000);
  EXPECT_EQ(pc->ber(), 1000);
  EXPECT_EQ(pc->status(), 0x7Au);
  EXPECT_EQ(card.statusReads, 1);
  card.cnr = FakeCard::decibel(19200);
  EXPECT_EQ(pc->snr(), 65535);
  EXPECT_EQ(card.statusReads, 2);
  EXPECT_EQ(pc->ber(), 0);  // the same counter again: no errors since
}

TEST_F(PcStatisticsTest, UnpluggedMidRunTheFinderShowsNoSignalAndNothingLeaks) {
  refresh();
  ASSERT_TRUE(w->lockBox->isChecked());
  ASSERT_EQ(text(w->snrNum), "12.3dB");

  card.unplug();
  debuglog::clear();
  refresh();
  EXPECT_FALSE(w->lockBox->isChecked());
  EXPECT_FALSE(w->fecBox->isChecked());
  EXPECT_FALSE(w->syncBox->isChecked());
  // No signal, as a card with none reads: 0 dB, not the worst figure of a failed read.
  EXPECT_EQ(text(w->snrNum), "0.0dB");
  EXPECT_EQ(snr_sound.load(), 0);
  EXPECT_EQ(text(w->agcNum), "0%");
  EXPECT_EQ(text(w->berNum), "65535");
  EXPECT_EQ(text(w->symNum), " 0.000 kSym");
  // The frequency query fails as it would; the polarisation is the host's.
  EXPECT_EQ(text(w->freqNum), " ----- MHz/H");
  EXPECT_EQ(log(), std::vector<std::string>{"Fehler bein FE_GET_FRONTEND"});
  EXPECT_EQ(pc->trouble(), "the card is gone: no signal");
  EXPECT_EQ(pc->status(), 0u);
  EXPECT_EQ(pc->openDescriptors(), 0);
  EXPECT_FALSE(card.frontendClosed);

  card.plugIn();
  refresh();
  EXPECT_TRUE(w->lockBox->isChecked());
  EXPECT_EQ(text(w->snrNum), "12.3dB");
  EXPECT_EQ(pc->trouble(), "");
}

TEST_F(PcStatisticsTest, AFrontendThatDoesNotAnswerReadsAsNoSignalForThatRefresh) {
  card.frontendError = EIO;
  refresh();
  EXPECT_FALSE(w->lockBox->isChecked());
  EXPECT_EQ(text(w->snrNum), "-92.2dB");
  EXPECT_EQ(pc->trouble().rfind("the card's frontend does not answer: ", 0), 0u) << pc->trouble();
  card.frontendError = 0;
  refresh();
  EXPECT_TRUE(w->lockBox->isChecked());
  EXPECT_EQ(pc->trouble(), "");
}

TEST_F(PcStatisticsTest, TheFrontendPathIsTheSeamsOwnDescriptor) {
  DeviceSeam& pcSeam = *pc;
  const int fd = pcSeam.open(devpath::kFrontend, O_RDWR | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  EXPECT_NE(fd, FakeCard::kFrontendFd);
  EXPECT_EQ(pc->openDescriptors(), 1);
  FrontendParameters parameters{};
  parameters.rest[0] = 0xDEADBEEF;
  card.frequency = 1234567;
  ASSERT_EQ(pcSeam.ioctl(fd, kFeGetFrontend, &parameters), 0);
  EXPECT_EQ(parameters.frequency, 1234567u);
  EXPECT_EQ(parameters.rest[0], 0xDEADBEEFu);  // only the first field is defined
  EXPECT_EQ(pcSeam.ioctl(fd, kFeGetFrontend + 1, &parameters), -1);
  EXPECT_EQ(pcSeam.read(fd, &parameters, 4), -1);
  EXPECT_EQ(pcSeam.close(fd), 0);
  EXPECT_EQ(pcSeam.close(fd), -1);
  EXPECT_FALSE(card.frontendClosed);
  EXPECT_EQ(pc->openDescriptors(), 0);
  EXPECT_EQ(pcSeam.open("/dev/dvb/card0/demux0", O_RDWR), -1);

  // Without a frontend there is nothing to open.
  PcDeviceConfig none = config(ReadingPath::statisticsDb);
  none.frontendFd = -1;
  use(none);
  EXPECT_EQ(pc->open(devpath::kFrontend, O_RDWR), -1);
  EXPECT_EQ(pc->openDescriptors(), 0);
}

}  // namespace
