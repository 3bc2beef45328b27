// The stand-in receiver with a real frontend behind it: tunes and power saving go to the tuner,
// whose report becomes the frontend's tuned-in signal; without a tuner nothing changes.

#include <cerrno>
#include <functional>
#include <vector>

#include "host/receiver.h"
#include "support/finder_fixture.h"

namespace {

// A tuner that keeps what it was asked and lets the test report when it likes.
class HeldTuner : public eTuner {
 public:
  void tune(const eTransponder& tp, std::function<void(int)> report) override {
    tuned.push_back(tp.satellite.frequency);
    pending = std::move(report);
  }
  void savePower() override {
    ++powerSaves;
    pending = nullptr;
  }
  void reportNow(int error) {
    auto report = std::move(pending);
    pending = nullptr;
    report(error);
  }

  std::vector<unsigned> tuned;
  int powerSaves = 0;
  std::function<void(int)> pending;
};

class TunerHookTest : public HostFixture {
 protected:
  TunerHookTest() {
    receiver.fillDefaultSatellite();
    eFrontend::getInstance()->tunedIn.connect([this](eTransponder* tp, int error) {
      reportedTp.push_back(tp);
      reportedError.push_back(error);
    });
  }
  eTransponder& firstTransponder() {
    return receiver.networks().front().possibleTransponders.front();
  }

  std::vector<eTransponder*> reportedTp;
  std::vector<int> reportedError;
};

TEST_F(TunerHookTest, ATuneGoesToTheTunerAndItsReportIsTheTunedInSignal) {
  HeldTuner tuner;
  receiver.setTuner(&tuner);
  eTransponder& tp = firstTransponder();
  EXPECT_EQ(tp.tune(), 0);
  ASSERT_EQ(tuner.tuned.size(), 1u);
  EXPECT_EQ(tuner.tuned[0], tp.satellite.frequency);
  EXPECT_EQ(receiver.tuneCount(), 1);
  EXPECT_EQ(receiver.lastTuned(), &tp);
  // The built-in delay plays no part: time passing reports nothing, the tuner decides.
  loop.advance(5000);
  EXPECT_TRUE(reportedTp.empty());
  EXPECT_EQ(receiver.pendingTunedInCount(), 0u);
  tuner.reportNow(-ETIMEDOUT);
  ASSERT_EQ(reportedTp.size(), 1u);
  EXPECT_EQ(reportedTp[0], &tp);
  EXPECT_EQ(reportedError[0], -ETIMEDOUT);
  EXPECT_EQ(receiver.tunedInCount(), 1);
}

TEST_F(TunerHookTest, SavePowerReachesTheTunerAndIsStillCounted) {
  HeldTuner tuner;
  receiver.setTuner(&tuner);
  eFrontend::getInstance()->savePower();
  EXPECT_EQ(tuner.powerSaves, 1);
  EXPECT_EQ(receiver.savePowerCount(), 1);
}

TEST_F(TunerHookTest, WithoutATunerTheDelayedReportStays) {
  HeldTuner tuner;
  receiver.setTuner(&tuner);
  receiver.setTuner(nullptr);
  receiver.setTuneDelayMs(300);
  receiver.setTuneError(-5);
  firstTransponder().tune();
  eFrontend::getInstance()->savePower();
  EXPECT_TRUE(tuner.tuned.empty());
  EXPECT_EQ(tuner.powerSaves, 0);
  loop.advance(300);
  ASSERT_EQ(reportedError.size(), 1u);
  EXPECT_EQ(reportedError[0], -5);
}

TEST_F(TunerHookTest, AReportAfterTheReceiverIsGoneIsDropped) {
  HeldTuner tuner;
  int delivered = 0;
  {
    StandInReceiver shortLived;
    shortLived.install();
    shortLived.fillDefaultSatellite();
    shortLived.setTuner(&tuner);
    eFrontend::getInstance()->tunedIn.connect([&delivered](eTransponder*, int) { ++delivered; });
    shortLived.networks().front().possibleTransponders.front().tune();
    shortLived.uninstall();
  }
  receiver.install();
  ASSERT_TRUE(tuner.pending);
  // The sanitizer runs would catch a report that reached the receiver that is gone.
  tuner.reportNow(0);
  EXPECT_EQ(delivered, 0);
  EXPECT_TRUE(reportedTp.empty());
}

}  // namespace
