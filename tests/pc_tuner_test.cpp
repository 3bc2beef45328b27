// The PC tuner on a fake frontend and the main loop's virtual clock: the exact sequence of
// voltage, tone, DiSEqC, burst and frequency for each port, polarisation and band, the gaps
// between the steps, the tuned-in report on lock and on timeout, retuning and power saving.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "dvb_api.h"
#include "host/emainloop.h"
#include "host/receiver.h"
#include "pc_tuner.h"

namespace {

// Records each request as a line; FE_SET_PROPERTY as "tune" and its properties.
class FakeFrontend : public FrontendControl {
 public:
  // Every request is logged before the injected error is applied, so the sequence tests still see
  // a voltage step that fails; zero volts is logged as "LNB off", which is how savePower shows up.
  int setVoltage(int volts) override {
    calls.push_back(volts ? std::to_string(volts) + " V" : std::string("LNB off"));
    return result(voltageError);
  }
  int setTone(bool on) override {
    calls.push_back(on ? "tone on" : "tone off");
    return 0;
  }
  int sendDiseqc(const std::array<uint8_t, 4>& m) override {
    char text[32];
    // Each byte is printed as two upper-case hex digits, so the expected sequences compare the
    // whole four-byte message as text; the 32-byte buffer holds the 18 visible characters and the
    // terminator.
    std::snprintf(text, sizeof text, "DiSEqC %02X %02X %02X %02X", m[0], m[1], m[2], m[3]);
    calls.push_back(text);
    return 0;
  }
  int sendBurst(bool b) override {
    calls.push_back(b ? "burst B" : "burst A");
    return 0;
  }
  // Only the latest property list is kept, so property() and commands() always describe the most
  // recent tune.
  int setProperties(const std::vector<FrontendProperty>& list) override {
    calls.push_back("tune");
    properties = list;
    return result(propertyError);
  }
  // Every read is counted, failing ones too, so tests can check how often the tuner polls; the
  // status is written out before the injected error is returned.
  int readStatus(uint32_t* out) override {
    ++statusReads;
    *out = status;
    return result(statusError);
  }
  // The fake has no event source (descriptor -1), so in these tests lock is only seen through the
  // counted readStatus polls.
  void takeEvents() override {}
  int eventDescriptor() const override { return -1; }

  // Returns the value of the first matching command; a missing one records a non-fatal failure and
  // returns 0, so the test goes on and reports its other checks.
  uint32_t property(uint32_t command) const {
    for (const FrontendProperty& p : properties) {
      if (p.command == command)
        return p.value;
    }
    ADD_FAILURE() << "no property " << command;
    return 0;
  }
  // Commands in the order they were sent, letting a test check the order and that DTV_TUNE comes
  // last.
  std::vector<uint32_t> commands() const {
    std::vector<uint32_t> list;
    for (const FrontendProperty& p : properties)
      list.push_back(p.command);
    return list;
  }

  std::vector<std::string> calls;
  std::vector<FrontendProperty> properties;
  // What each readStatus reports; tests change it part-way through a run to simulate signal,
  // carrier and lock.
  uint32_t status = 0;
  int statusReads = 0;
  // The errno each call fails with, 0 for success (as the system calls: -1 and errno).
  int voltageError = 0;
  int propertyError = 0;
  int statusError = 0;

 private:
  // Behaves like a system call: 0 on success, otherwise it sets errno and returns -1.
  static int result(int error) {
    if (error == 0)
      return 0;
    errno = error;
    return -1;
  }

 public:
};

// A failed lookup records a non-fatal failure with the lookup's error text and returns a
// default-constructed LnbType.
LnbType lnbNamed(const char* name) {
  LnbType lnb;
  std::string error;
  EXPECT_TRUE(findLnbType(name, &lnb, &error)) << error;
  return lnb;
}

// The symbol rate (27500000) and automatic inversion are fixed; the default position 192 matches
// satellitePlan's default feed. The DVB-S test shows a fec of 2 sent as FEC_2_3.
eTransponder satellite(unsigned frequencyKHz, int polarisation, int position = 192, int fec = 3) {
  eTransponder tp;
  tp.satellite.valid = 1;
  tp.satellite.frequency = frequencyKHz;
  tp.satellite.symbol_rate = 27500000;
  tp.satellite.polarisation = polarisation;
  tp.satellite.fec = fec;
  tp.satellite.inversion = INVERSION_AUTO;
  tp.satellite.orbital_position = position;
  return tp;
}

class TunerTest : public ::testing::Test {
 protected:
  // Installs the virtual-time loop as the global main loop for the tuner under test.
  TunerTest() { eApp = &loop; }
  // Clears eApp only while it still points at this loop, since a test may have set it to null
  // itself.
  ~TunerTest() override {
    if (eApp == &loop)
      eApp = nullptr;
  }

  // frontendType 0 with a single feed, so a transponder at any other position has no feed and is
  // refused.
  TuningPlan satellitePlan(const char* lnb, int port, int position = 192) {
    TuningPlan plan;
    plan.frontendType = 0;
    plan.addFeed(position, SatelliteFeed{lnbNamed(lnb), port});
    return plan;
  }
  std::function<void(int)> recorder() {
    // Collects each report: 0 when tuned in, otherwise a negative errno such as -ETIMEDOUT or
    // -ENODEV.
    return [this](int error) { reports.push_back(error); };
  }

  // With virtual time the clock moves only through loop.advance, so the tests can check the gaps
  // to the exact millisecond.
  eMainloop loop{eMainloop::Time::virtualTime};
  FakeFrontend frontend;
  std::vector<int> reports;
};

struct SequenceCase {
  const char* what;
  const char* lnb;
  int port;
  unsigned frequency;
  int polarisation;
  std::vector<std::string> calls;
  uint32_t intermediate;
};

// The intermediate is worked out from the band: 12188000 is high band, so 12188000 - 10600000 =
// 1588000. 11700000 falls in the low band, giving 11700000 - 9750000 = 1950000. For C band the
// oscillator lies above the signal: 5150000 - 3803000 = 1347000.
TEST_F(TunerTest, EachPortPolarisationAndBandGivesItsExactSequence) {
  const SequenceCase cases[] = {
      {"high band H on port B",
       "UNIVERSAL",
       1,
       12188000,
       0,
       {"18 V", "tone off", "DiSEqC E0 10 38 F7", "burst B", "tone on", "tune"},
       12188000 - 10600000},
      {"low band V on port A",
       "UNIVERSAL",
       0,
       11034000,
       1,
       {"13 V", "tone off", "DiSEqC E0 10 38 F0", "burst A", "tone off", "tune"},
       11034000 - 9750000},
      {"low band H on port C: no burst",
       "EXTENDED",
       2,
       10744000,
       0,
       {"18 V", "tone off", "DiSEqC E0 10 38 FA", "tone off", "tune"},
       10744000 - 9750000},
      {"high band V on port D",
       "EXTENDED",
       3,
       12603000,
       1,
       {"13 V", "tone off", "DiSEqC E0 10 38 FD", "tone on", "tune"},
       12603000 - 10600000},
      {"no DiSEqC, high band H",
       "UNIVERSAL",
       kNoDiseqc,
       11954000,
       0,
       {"18 V", "tone on", "tune"},
       11954000 - 10600000},
      {"the switch frequency itself is low band",
       "UNIVERSAL",
       kNoDiseqc,
       11700000,
       1,
       {"13 V", "tone off", "tune"},
       11700000 - 9750000},
      {"C band: the oscillator lies above the signal",
       "C-BAND",
       kNoDiseqc,
       3803000,
       1,
       {"13 V", "tone off", "tune"},
       5150000 - 3803000},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh frontend for each case keeps one case's calls out of the next case's log.
    FakeFrontend fe;
    PcTuner tuner(fe, satellitePlan(c.lnb, c.port));
    tuner.tune(satellite(c.frequency, c.polarisation), recorder());
    // 100 ms is more than enough: the longest sequence finishes its tune 45 ms after tune() is
    // called.
    loop.advance(100);
    EXPECT_EQ(fe.calls, c.calls);
    EXPECT_EQ(fe.property(DTV_FREQUENCY), c.intermediate);
    EXPECT_EQ(tuner.requestedFrequency(), c.intermediate) << "what the device seam is told";
    // Polarisation 0 is expected to give 18 V and polarisation 1 to give 13 V.
    EXPECT_EQ(tuner.lnbVoltage(), c.polarisation == 0 ? 18 : 13);
    // Powering down ends the tuner's pending work before the next case shares the same loop.
    tuner.savePower();
  }
}

// Timeline for port B: voltage and tone off at 0 ms, DiSEqC at 15, burst at 30, then tone on and
// tune at 45. The checks at 14 and 44 prove that no step comes early.
TEST_F(TunerTest, TheStepsWaitFifteenMillisecondsEachOnTheMainLoop) {
  PcTuner tuner(frontend, satellitePlan("UNIVERSAL", 1));
  tuner.tune(satellite(12188000, 0), recorder());
  // tune() returns at once with only the first requests made.
  EXPECT_EQ(frontend.calls, (std::vector<std::string>{"18 V", "tone off"}));
  EXPECT_TRUE(tuner.busy());
  loop.advance(14);
  EXPECT_EQ(frontend.calls.size(), 2u);
  loop.advance(1);
  EXPECT_EQ(frontend.calls.back(), "DiSEqC E0 10 38 F7");
  loop.advance(15);
  EXPECT_EQ(frontend.calls.back(), "burst B");
  loop.advance(14);
  EXPECT_EQ(frontend.calls.back(), "burst B");
  loop.advance(1);
  EXPECT_EQ(frontend.calls, (std::vector<std::string>{"18 V", "tone off", "DiSEqC E0 10 38 F7",
                                                      "burst B", "tone on", "tune"}));
}

// Without DiSEqC only the voltage and tone go out at once, and the tune follows 15 ms later.
TEST_F(TunerTest, SatelliteTuneSetsTheDvbsParametersAndEndsInTune) {
  TuningPlan plan = satellitePlan("UNIVERSAL", kNoDiseqc);
  PcTuner tuner(frontend, plan);
  tuner.tune(satellite(11836000, 0, 192, 2), recorder());
  loop.advance(15);
  EXPECT_EQ(frontend.commands(),
            (std::vector<uint32_t>{DTV_DELIVERY_SYSTEM, DTV_FREQUENCY, DTV_SYMBOL_RATE,
                                   DTV_INNER_FEC, DTV_MODULATION, DTV_INVERSION, DTV_TUNE}));
  EXPECT_EQ(frontend.property(DTV_DELIVERY_SYSTEM), static_cast<uint32_t>(SYS_DVBS));
  EXPECT_EQ(frontend.property(DTV_SYMBOL_RATE), 27500000u);
  EXPECT_EQ(frontend.property(DTV_INNER_FEC), static_cast<uint32_t>(FEC_2_3));
  EXPECT_EQ(frontend.property(DTV_MODULATION), static_cast<uint32_t>(QPSK));
}

// The Transmission added for this transponder supplies the system, modulation, FEC, rolloff and
// pilot. The FEC sent is FEC_3_5 from s2, not the transponder's fec of 0.
TEST_F(TunerTest, ADvbs2TransponderIsSentWithItsSystemModulationAndRate) {
  TuningPlan plan = satellitePlan("EXTENDED", kNoDiseqc);
  const eTransponder tp = satellite(11362000, 0, 192, 0);
  Transmission s2;
  s2.deliverySystem = SYS_DVBS2;
  s2.modulation = PSK_8;
  s2.innerFec = FEC_3_5;
  s2.rolloff = ROLLOFF_AUTO;
  s2.pilot = PILOT_AUTO;
  plan.addTransmission(tp, s2);
  PcTuner tuner(frontend, plan);
  tuner.tune(tp, recorder());
  loop.advance(15);
  EXPECT_EQ(frontend.property(DTV_DELIVERY_SYSTEM), static_cast<uint32_t>(SYS_DVBS2));
  EXPECT_EQ(frontend.property(DTV_MODULATION), static_cast<uint32_t>(PSK_8));
  EXPECT_EQ(frontend.property(DTV_INNER_FEC), static_cast<uint32_t>(FEC_3_5));
  EXPECT_EQ(frontend.property(DTV_ROLLOFF), static_cast<uint32_t>(ROLLOFF_AUTO));
  EXPECT_EQ(frontend.property(DTV_PILOT), static_cast<uint32_t>(PILOT_AUTO));
  EXPECT_EQ(frontend.properties.back().command, static_cast<uint32_t>(DTV_TUNE));
}

// frontendType 2 takes the terrestrial path: a single "tune" is sent inside tune() itself, with no
// advance. The bandwidth code 1 becomes 7000000 Hz.
TEST_F(TunerTest, ATerrestrialTuneNeedsNoSecAndSendsTheChannelInHertz) {
  TuningPlan plan;
  plan.frontendType = 2;
  eTransponder tp;
  tp.terrestrial.valid = 1;
  tp.terrestrial.centre_frequency = 474000000;
  tp.terrestrial.bandwidth = 1;  // 7 MHz
  tp.terrestrial.constellation = QAM_64;
  tp.terrestrial.code_rate_hp = FEC_2_3;
  tp.terrestrial.code_rate_lp = FEC_AUTO;
  tp.terrestrial.transmission_mode = TRANSMISSION_MODE_8K;
  tp.terrestrial.guard_interval = GUARD_INTERVAL_1_4;
  tp.terrestrial.hierarchy_information = HIERARCHY_NONE;
  tp.terrestrial.inversion = INVERSION_AUTO;
  Transmission t2;
  t2.deliverySystem = SYS_DVBT2;
  plan.addTransmission(tp, t2);
  PcTuner tuner(frontend, plan);
  tuner.tune(tp, recorder());
  EXPECT_EQ(frontend.calls, (std::vector<std::string>{"tune"}));
  EXPECT_EQ(frontend.property(DTV_DELIVERY_SYSTEM), static_cast<uint32_t>(SYS_DVBT2));
  EXPECT_EQ(frontend.property(DTV_FREQUENCY), 474000000u);
  EXPECT_EQ(frontend.property(DTV_BANDWIDTH_HZ), 7000000u);
  EXPECT_EQ(frontend.property(DTV_MODULATION), static_cast<uint32_t>(QAM_64));
  EXPECT_EQ(frontend.property(DTV_CODE_RATE_HP), static_cast<uint32_t>(FEC_2_3));
  EXPECT_EQ(frontend.property(DTV_TRANSMISSION_MODE), static_cast<uint32_t>(TRANSMISSION_MODE_8K));
  EXPECT_EQ(frontend.property(DTV_GUARD_INTERVAL), static_cast<uint32_t>(GUARD_INTERVAL_1_4));
  EXPECT_EQ(tuner.lnbVoltage(), 0) << "no LNB on an aerial";
  EXPECT_EQ(tuner.requestedFrequency(), 474000000u);
  // With no LNB there is nothing to switch off, so the call log keeps its single entry.
  tuner.savePower();
  EXPECT_EQ(frontend.calls.size(), 1u) << "nothing to power down";
}

TEST_F(TunerTest, LockIsReportedAtTheNextStatusCheck) {
  PcTuner tuner(frontend, satellitePlan("UNIVERSAL", kNoDiseqc));
  int locks = 0;
  // The listener checks that it is called before the report, not after.
  tuner.setLockListener([&] {
    EXPECT_TRUE(reports.empty()) << "told before the report";
    ++locks;
  });
  tuner.tune(satellite(11836000, 0), recorder());
  // The tune goes out at 15 ms and the first status check comes 100 ms later at 115, which is the
  // single read counted next.
  loop.advance(15 + 100);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(frontend.statusReads, 1);
  frontend.status = FE_HAS_SIGNAL | FE_HAS_CARRIER;
  loop.advance(100);
  EXPECT_TRUE(reports.empty()) << "carrier without lock is not yet tuned in";
  frontend.status = FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_SYNC | FE_HAS_LOCK;
  // The next checks fall at 215, where there is a carrier without lock, and at 315; the 99 + 1
  // split shows the lock is seen exactly at 315.
  loop.advance(99);
  EXPECT_TRUE(reports.empty());
  loop.advance(1);
  EXPECT_EQ(reports, (std::vector<int>{0}));
  EXPECT_EQ(locks, 1);
  EXPECT_FALSE(tuner.busy());
  const int reads = frontend.statusReads;
  // Once the report is made, polling stops, and 5000 ms later there are still no new reads.
  loop.advance(5000);
  EXPECT_EQ(frontend.statusReads, reads) << "no polling once reported";
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(TunerTest, NoLockIsReportedAsATimeoutAfterThreeSeconds) {
  PcTuner tuner(frontend, satellitePlan("UNIVERSAL", kNoDiseqc));
  tuner.setLockListener([] { ADD_FAILURE() << "no lock to tell of"; });
  tuner.tune(satellite(11836000, 0), recorder());
  // The timeout falls at 3015 ms, which is 3000 ms after the tune at 15.
  loop.advance(15 + 2999);
  EXPECT_TRUE(reports.empty());
  loop.advance(1);
  EXPECT_EQ(reports, (std::vector<int>{-ETIMEDOUT}));
  // A modest fixed interval, never a spin.
  EXPECT_EQ(frontend.statusReads, 30);
  EXPECT_TRUE(tuner.trouble().empty()) << "no lock is a matter of the dish, not a card fault";
}

TEST_F(TunerTest, ARetuneReplacesTheTuneInProgressWhoseReportNeverComes) {
  PcTuner tuner(frontend, satellitePlan("UNIVERSAL", 0));
  std::vector<int> first;
  tuner.tune(satellite(11836000, 0), [&first](int error) { first.push_back(error); });
  // At 20 ms the voltage, tone off and DiSEqC of the first tune have gone out, but its burst has
  // not.
  loop.advance(20);  // in the middle of the DiSEqC sequence
  frontend.calls.clear();
  tuner.tune(satellite(11034000, 1), recorder());
  loop.advance(100);
  EXPECT_EQ(frontend.calls, (std::vector<std::string>{"13 V", "tone off", "DiSEqC E0 10 38 F0",
                                                      "burst A", "tone off", "tune"}))
      << "the first sequence's remaining steps are dropped";
  frontend.status = FE_HAS_LOCK;
  loop.advance(100);
  // The replaced tune's callback is never called, not even with an error.
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(reports, (std::vector<int>{0}));
}

TEST_F(TunerTest, SavePowerSwitchesTheLnbOffAndDropsAPendingReport) {
  PcTuner tuner(frontend, satellitePlan("UNIVERSAL", kNoDiseqc));
  EXPECT_EQ(tuner.lnbVoltage(), 0) << "off until the first tune";
  tuner.tune(satellite(11836000, 1), recorder());
  // At 15 ms the tune has been sent, so a lock later in the test would have been reported.
  loop.advance(15);
  EXPECT_EQ(tuner.lnbVoltage(), 13);
  tuner.savePower();
  EXPECT_EQ(frontend.calls.back(), "LNB off");
  EXPECT_EQ(tuner.lnbVoltage(), 0);
  frontend.status = FE_HAS_LOCK;
  // Even with lock present, no report comes after savePower, and the tuner is no longer busy.
  loop.advance(5000);
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(tuner.busy());
}

TEST_F(TunerTest, ACardFaultIsReportedAndNamed) {
  // Errors are set before the tune, so the voltage step fails at once and the properties fail at
  // 15 ms.
  frontend.propertyError = ENODEV;
  frontend.voltageError = EIO;
  PcTuner tuner(frontend, satellitePlan("UNIVERSAL", kNoDiseqc));
  tuner.tune(satellite(11836000, 0), recorder());
  // The frequency stays 0 because no property list has been accepted yet.
  EXPECT_EQ(tuner.requestedFrequency(), 0u) << "not tuned";
  // The voltage fault does not stop the tune (the LNB may be powered some other way), and the
  // voltage asked for stays what the finder's polarisation follows.
  EXPECT_EQ(tuner.lnbVoltage(), 18);
  loop.advance(15);
  // The report carries the property error, while trouble() names the earlier voltage fault.
  EXPECT_EQ(reports, (std::vector<int>{-ENODEV}));
  EXPECT_NE(tuner.trouble().find("LNB voltage"), std::string::npos) << tuner.trouble();

  // The second tuner shares the frontend; voltageError is still EIO, and only the status read now
  // fails.
  PcTuner lost(frontend, satellitePlan("UNIVERSAL", kNoDiseqc));
  frontend.propertyError = 0;
  frontend.statusError = ENODEV;
  reports.clear();
  lost.tune(satellite(11836000, 0), recorder());
  loop.advance(15 + 100);
  // The failed status read at the first check (115 ms) is reported as -ENODEV.
  EXPECT_EQ(reports, (std::vector<int>{-ENODEV}));
}

TEST_F(TunerTest, AFaultInsideTuneIsReportedLaterFromTheMainLoop) {
  // The terrestrial tune is sent at once, inside tune(): its report must still come later, as
  // the host promises (the plug-in may not expect the signal while it is still tuning).
  TuningPlan plan;
  plan.frontendType = 2;
  eTransponder tp;
  tp.terrestrial.valid = 1;
  tp.terrestrial.centre_frequency = 474000000;
  frontend.propertyError = EINVAL;
  PcTuner tuner(frontend, plan);
  tuner.tune(tp, recorder());
  EXPECT_EQ(frontend.calls, (std::vector<std::string>{"tune"}));
  EXPECT_TRUE(reports.empty());
  // advance(0) runs the pending loop work without moving the clock, and that is when the report
  // arrives.
  loop.advance(0);
  EXPECT_EQ(reports, (std::vector<int>{-EINVAL}));
  EXPECT_NE(tuner.trouble().find("tuning"), std::string::npos);
}

TEST_F(TunerTest, ASatelliteWithoutAFeedIsNotTuned) {
  PcTuner tuner(frontend, satellitePlan("UNIVERSAL", kNoDiseqc, 192));
  // The feed is at 192 only, so a transponder at 282 sends nothing to the frontend and is refused
  // through the loop.
  tuner.tune(satellite(11778000, 1, 282), recorder());
  EXPECT_TRUE(frontend.calls.empty());
  loop.advance(0);
  EXPECT_EQ(reports, (std::vector<int>{-EINVAL}));
  EXPECT_NE(tuner.trouble().find("28.2E"), std::string::npos);
}

// Runs through the host: tp.tune() reaches this PcTuner, and its report comes back as the
// frontend's tunedIn signal.
TEST_F(TunerTest, BehindTheHostTheReportIsTheTunedInSignal) {
  StandInReceiver receiver;
  receiver.install();
  receiver.setFrontendType(eFrontend::feSatellite);
  tpPacket& network = receiver.addNetwork("Astra-19.2E", 192);
  eTransponder& tp = receiver.addSatelliteTransponder(network, 12188000, 27500000, 0, 3);
  PcTuner tuner(frontend, satellitePlan("UNIVERSAL", 1));
  receiver.setTuner(&tuner);
  std::vector<eTransponder*> tuned;
  eFrontend::getInstance()->tunedIn.connect(
      [&tuned](eTransponder* t, int error) { tuned.push_back(error == 0 ? t : nullptr); });
  EXPECT_EQ(tp.tune(), 0);
  frontend.status = FE_HAS_LOCK;
  // 145 ms is the port B sequence ending at 45 plus the first status check 100 ms later.
  loop.advance(145);
  ASSERT_EQ(tuned.size(), 1u);
  EXPECT_EQ(tuned[0], &tp);
  EXPECT_EQ(frontend.property(DTV_FREQUENCY), 12188000u - 10600000u);
  // Power saving asked of the host frontend reaches the tuner, which turns the LNB off.
  eFrontend::getInstance()->savePower();
  EXPECT_EQ(tuner.lnbVoltage(), 0);
  receiver.uninstall();
}

TEST_F(TunerTest, WithoutAMainLoopNothingIsSent) {
  // With no main loop, tune() sends nothing and only records trouble.
  eApp = nullptr;
  PcTuner tuner(frontend, satellitePlan("UNIVERSAL", kNoDiseqc));
  tuner.tune(satellite(11836000, 0), recorder());
  EXPECT_TRUE(frontend.calls.empty());
  EXPECT_FALSE(tuner.trouble().empty());
}

}  // namespace
