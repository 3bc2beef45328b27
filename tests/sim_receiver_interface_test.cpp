// The one interface the program holds every receiver by: the answers a receiver that says
// nothing gives (the documented defaults), the simulated receiver's answers on each kind of
// profile, its model reached through the interface alone, and the script commands that need a
// model refused, at their line, on a receiver without one.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop_support/profile_named.h"
#include "desktop_support/run_simulator.h"
#include "finder_session.h"
#include "panel_content.h"
#include "profile/profile.h"
#include "script/script.h"
#include "script/script_runner.h"
#include "simulated_devices.h"
#include "simulated_receiver.h"

using namespace simtest;

namespace {
// A receiver that answers only what every receiver must: every question keeps its default.
class BareReceiver : public DesktopReceiver {
 public:
  // Only the members DesktopReceiver leaves to each receiver are overridden here. Every other
  // member keeps the base class answer, and the next test pins those answers down as the
  // documented defaults.
  DeviceSeam& seam() override { return devices; }
  eFrontendSource& frontendSource() override { return source; }
  OssAudioModel& audio() override { return devices.audio; }
  const OssAudioModel& audio() const override { return devices.audio; }
  const eSkin& skin() const override { return eSkin::builtinDefault(); }
  void start() override {}
  int noiseRegister() const override { return -1; }
  FinderMode mode() const override { return FinderMode::satellite; }
  std::string name() const override { return "the bare receiver"; }
  ReceiverPanel panel() const override { return {}; }
  OpenDescriptors openDescriptors() const override { return {}; }

 private:
  // A frontend source that reports zero for every reading and for the status, so nothing about it
  // looks like a signal.
  struct Silent : eFrontendSource {
    int snr() override { return 0; }
    int signalStrength() override { return 0; }
    int ber() override { return 0; }
    unsigned status() override { return 0; }
  };
  // One SimulatedDevices backs both seam() and the two audio() overloads, so they share the same
  // device state.
  SimulatedDevices devices;
  Silent source;
};

// Readings this receiver cannot know come back as NaN rather than zero. The flags are off apart
// from reportsDb and hasAudioDevice, and each model operation returns false.
TEST(ReceiverInterface, AReceiverThatAnswersNothingMoreGetsTheDocumentedDefaults) {
  BareReceiver r;
  EXPECT_TRUE(r.reportsDb());
  EXPECT_EQ(r.notice(), "");
  EXPECT_EQ(r.trouble(), "");
  EXPECT_EQ(r.hardwareText(), "");
  EXPECT_EQ(r.readingPathText(), "");
  EXPECT_TRUE(r.hasAudioDevice());
  EXPECT_FALSE(r.knowsTruth());
  EXPECT_FALSE(r.hasDishModel());
  // An unknown truth is NaN in each number and not locked, so a caller cannot take it for a dish
  // aimed dead on.
  const ReceiverTruth truth = r.truth();
  EXPECT_TRUE(std::isnan(truth.snrDb));
  EXPECT_FALSE(truth.locked);
  EXPECT_TRUE(std::isnan(truth.azimuthDeg));
  EXPECT_TRUE(std::isnan(truth.elevationDeg));
  EXPECT_TRUE(std::isnan(r.lockThresholdDb()));
  EXPECT_TRUE(std::isnan(r.beamwidthDeg()));
  EXPECT_FALSE(r.panelInDump());
  EXPECT_FALSE(r.sendingTune());
  // Nothing behind it to set: every operation refuses.
  EXPECT_FALSE(r.canMoveDish());
  EXPECT_FALSE(r.takesModelCommands());
  EXPECT_FALSE(r.setPointingError(1.0, 0.5));
  EXPECT_TRUE(std::isnan(r.azimuthErrorDeg()));
  EXPECT_TRUE(std::isnan(r.elevationErrorDeg()));
  // The arguments match ones the simulated receiver accepts in a later test, so the refusal comes
  // from the receiver and not from the values.
  EXPECT_FALSE(r.pinRegisters(0x68, 0x24, {0x12, 0x34}));
  EXPECT_FALSE(r.unpinRegisters(0x68, 0x24));
  EXPECT_FALSE(r.pinFrontend("snr", 100));
  EXPECT_FALSE(r.setDeviceFault("i2c", "open", true));
  // carrierStatus() returns an optional, and EXPECT_FALSE checks that it holds no value.
  EXPECT_FALSE(r.carrierStatus());
  EXPECT_TRUE(std::isnan(r.cardFrequencyMHz()));
}

// A receiver that tells its carrier's state, its frequency read-back and whether it reports dB.
class TellingReceiver : public BareReceiver {
 public:
  // The fields are public so each case can set them before composePanel reads them back through
  // the overrides below.
  FinderMode finderMode = FinderMode::satellite;
  bool db = true;
  std::optional<uint32_t> status;
  // NaN means there is no frequency read-back, and the panel then leaves out the Card's carrier
  // row.
  double cardMHz = std::nan("");
  FinderMode mode() const override { return finderMode; }
  bool reportsDb() const override { return db; }
  std::optional<uint32_t> carrierStatus() const override { return status; }
  double cardFrequencyMHz() const override { return cardMHz; }
};

// composePanel builds its rows from the receiver's answers plus the shared finder state in
// PanelCommon. Each case changes only the receiver.
TEST(ReceiverInterface, ThePanelSaysTheCarrierTheCardsFrequencyAndTheUnitAsTheReceiverTellsThem) {
  struct Case {
    FinderMode mode;
    bool db;
    std::optional<uint32_t> status;
    double cardMHz;
    const char* carrier;  // nullptr: no such row
    const char* card;     // the "Card's carrier" row, nullptr: none
    const char* peak;
    // Expected only when the receiver behind a satellite finder does not report dB. The
    // terrestrial case keeps an absolute axis even with db false.
    bool relativeAxis;
  };
  // Status flags are named from the lowest bit up: 0x03 sets signal and carrier only, while 0x1F
  // sets all five and is the only status read as lock. 12186.0004 MHz is shown to three decimals.
  const Case cases[] = {
      {FinderMode::satellite, true, 0x03, 12186.0004, "signal, carrier; no lock", "12186.000 MHz",
       "best 7.7 dB", false},
      {FinderMode::satellite, false, 0x1F, std::nan(""), "signal, carrier, inner code, sync, lock",
       nullptr, "best 7.7 (relative)", true},
      // Not told: only what the finder's box shows, and never called lock.
      {FinderMode::satellite, true, std::nullopt, std::nan(""), "the finder's Lock box is ticked",
       nullptr, "best 7.7 dB", false},
      // A terrestrial finder shows percent whatever the card's scale: no dB to deny.
      {FinderMode::terrestrial, false, 0x00, 490.0, "no signal", "490.000 MHz", "best 8%", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " " << c.db);
    TellingReceiver r;
    r.finderMode = c.mode;
    r.db = c.db;
    r.status = c.status;
    r.cardMHz = c.cardMHz;
    // A finder widget with a ticked child checkbox named lock. This is all the panel has to go on
    // when the status is nullopt.
    eWidget finder(nullptr);
    eCheckbox lock(&finder);
    lock.setName("lock");
    lock.setCheck(1);
    ReadingsHistory history;
    PeakHold peak;
    // One peak of 7.74 with NaN pointing angles. The satellite rows round it to 7.7, and the
    // terrestrial row rounds it to a whole 8%.
    peak.offer(7.74, std::nan(""), std::nan(""));
    Reading last;
    last.lock = BoxState::ticked;
    PanelCommon common;
    common.finder = &finder;
    common.history = &history;
    common.lastReading = &last;
    common.peak = &peak;
    const PanelView view = composePanel(r, common);
    // Returns the first row with this label, or nullptr, so a row's absence can be tested as well
    // as its text.
    auto row = [&view](const char* label) -> const PanelRow* {
      for (const PanelRow& shown : view.rows) {
        if (shown.label == label)
          return &shown;
      }
      return nullptr;
    };
    // Every case must show a Carrier row; only the Card's carrier row may be absent.
    ASSERT_NE(row("Carrier"), nullptr);
    EXPECT_EQ(row("Carrier")->value, c.carrier);
    if (c.card) {
      ASSERT_NE(row("Card's carrier"), nullptr);
      EXPECT_EQ(row("Card's carrier")->value, c.card);
    } else {
      EXPECT_EQ(row("Card's carrier"), nullptr);
    }
    ASSERT_NE(row("Peak"), nullptr);
    EXPECT_EQ(row("Peak")->value, c.peak);
    ASSERT_TRUE(view.chart);
    EXPECT_EQ(view.chart->relative, c.relativeAxis);
  }
}

// One simulated profile, with the answers the receiver must give on it.
struct ProfileCase {
  const char* profile;  // "" for the built-in receiver
  FinderMode mode;
  bool dish;  // a dish or antenna the finder follows
  const char* title;
};

class SimulatedAnswers : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(SimulatedAnswers, FollowTheProfile) {
  const ProfileCase& c = GetParam();
  const Profile profile = profileNamed(c.profile);
  // The session runs on virtual time, and its receiver is reached afterwards only through the
  // DesktopReceiver interface.
  FinderSession session(eMainloop::Time::virtualTime, simulatedReceiver(profile));
  const DesktopReceiver& r = session.receiver();
  EXPECT_EQ(r.mode(), c.mode);
  EXPECT_EQ(r.name(), "the simulated receiver");
  EXPECT_EQ(r.panel().title, c.title);
  EXPECT_TRUE(r.reportsDb());
  EXPECT_TRUE(r.knowsTruth());
  EXPECT_TRUE(r.takesModelCommands());
  EXPECT_EQ(r.hasDishModel(), c.dish);
  EXPECT_EQ(r.canMoveDish(), c.dish);
  // These three answers are compared exactly with the profile's fields, so the receiver passes the
  // profile's numbers through unchanged.
  EXPECT_EQ(r.hasAudioDevice(), profile.audioDevice);
  EXPECT_EQ(r.lockThresholdDb(), profile.signal.lockThresholdDb);
  EXPECT_EQ(r.beamwidthDeg(), profile.signal.beamwidthDeg);
  EXPECT_FALSE(r.panelInDump());
  EXPECT_EQ(r.notice(), "");
  EXPECT_EQ(r.hardwareText(), "") << "the page names no card";
  // The legend offers W A S D exactly where the keys move something.
  const PanelView view = session.panel();
  // True only when the legend has a first entry and that entry's keys are W A S D.
  const bool dishKeys = !view.legend.empty() && view.legend.front().keys == "W A S D";
  // The cable profile has mode none and no dish, so it gets no keys. The terrestrial profile has
  // an antenna and gets them.
  EXPECT_EQ(dishKeys, c.dish && c.mode != FinderMode::none);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, SimulatedAnswers,
    ::testing::Values(
        ProfileCase{"", FinderMode::satellite, true, "Satellite receiver \xC2\xB7 STV0299B"},
        ProfileCase{"terrestrial", FinderMode::terrestrial, true, "Terrestrial receiver"},
        ProfileCase{"cable", FinderMode::none, false, "Cable receiver"}),
    [](const ::testing::TestParamInfo<ProfileCase>& param) {
      // Test names cannot be empty, so the built-in profile's empty name becomes builtin.
      return std::string(*param.param.profile ? param.param.profile : "builtin");
    });

TEST(ReceiverInterface, TheSimulatedChoiceSaysWhatItsReceiverAnswers) {
  const ReceiverChoice choice = simulatedReceiverChoice(defaultProfile());
  // The choice's own flag must agree with what its receiver answers, which is checked by building
  // a session from choice.make.
  EXPECT_FALSE(choice.wallClockOnly) << "scripts and the demonstration run on virtual time";
  FinderSession session(eMainloop::Time::virtualTime, choice.make);
  EXPECT_EQ(choice.takesModelCommands, session.receiver().takesModelCommands());
  EXPECT_TRUE(choice.takesModelCommands);
}

TEST(ReceiverInterface, TheSimulatedModelIsSetThroughTheInterfaceAlone) {
  FinderSession session(eMainloop::Time::virtualTime, simulatedReceiver(defaultProfile()));
  DesktopReceiver& r = session.receiver();
  // The error set here comes back from both error getters and from truth(), so truth follows the
  // model's pointing.
  ASSERT_TRUE(r.setPointingError(1.25, -0.5));
  EXPECT_EQ(r.azimuthErrorDeg(), 1.25);
  EXPECT_EQ(r.elevationErrorDeg(), -0.5);
  EXPECT_EQ(r.truth().azimuthDeg, 1.25);
  EXPECT_EQ(r.truth().elevationDeg, -0.5);
  EXPECT_TRUE(r.pinRegisters(0x68, 0x24, {0x12, 0x34}));
  EXPECT_TRUE(r.unpinRegisters(0x68, 0x24));
  // Each field the frontend reports may be pinned, and a name outside that set is refused with
  // false.
  for (const char* field : {"snr", "strength", "ber", "status", "if"})
    EXPECT_TRUE(r.pinFrontend(field, 1)) << field;
  EXPECT_FALSE(r.pinFrontend("noise", 1)) << "a field the frontend does not report";
  // Every device and operation pair, 3 devices by 6 operations, is switched on and then off again,
  // leaving no fault behind.
  for (const char* device : {"i2c", "frontend", "audio"}) {
    for (const char* operation : {"open", "select", "write", "read", "short-read", "ioctl"}) {
      EXPECT_TRUE(r.setDeviceFault(device, operation, true)) << device << " " << operation;
      EXPECT_TRUE(r.setDeviceFault(device, operation, false)) << device << " " << operation;
    }
  }
  // An unknown device or an unknown operation is refused with false.
  EXPECT_FALSE(r.setDeviceFault("tuner", "open", true));
  EXPECT_FALSE(r.setDeviceFault("i2c", "seek", true));
}

// What a script acts on, with a receiver that has no model behind it.
class BareTarget : public ScriptTarget {
 public:
  // The target has no widgets, and every write reports success. So the only thing that can fail a
  // script here is the bare receiver refusing a model command.
  eWidget* findWidget(const std::string&) override { return nullptr; }
  DesktopReceiver& receiver() override { return bare; }
  bool writeDump(const std::string&, std::string*) override { return true; }
  bool writePng(const std::string&, std::string*) override { return true; }
  bool writeWindowPng(const std::string&, int, int, std::string*) override { return true; }
  bool writeScan(const std::string&, std::string*) override { return true; }

 private:
  BareReceiver bare;
};

// The same refusal is checked twice: first over the whole parsed script before running, then at
// run time when the runner reaches the command.
TEST(ReceiverInterface, ModelCommandsAreRefusedAtTheirLineOnAReceiverWithoutAModel) {
  struct Case {
    const char* text;
    const char* command;
  };
  const Case cases[] = {{"wait 10\ndish 1 0\n", "dish"},
                        {"wait 10\nreg 0x68 0x24 0x12 0x34\n", "reg"},
                        {"wait 10\nunreg 0x68 0x24\n", "unreg"},
                        {"wait 10\nfrontend snr 100\n", "frontend"},
                        {"wait 10\nfault i2c open on\n", "fault"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Script script;
    std::string error;
    ASSERT_TRUE(parseScript(c.text, "checks/s.txt", &script, &error)) << error;

    // Before the run: the whole script is looked at.
    EXPECT_FALSE(checkScriptWithoutModel(script, "checks/s.txt", &error));
    EXPECT_EQ(error, std::string("checks/s.txt:2: \"") + c.command +
                         "\" acts on the simulated receiver; this receiver has no model to move "
                         "or pin");

    // At the run: the receiver refuses through the interface, at the same line.
    eMainloop loop(eMainloop::Time::virtualTime);
    BareTarget target;
    ScriptRunner runner(script, "checks/s.txt", target);
    // Each idle call advances the runner by one script line under virtual time, so two calls are
    // needed to reach the command.
    runner.idle(loop);  // the wait
    runner.idle(loop);  // the command
    ASSERT_TRUE(runner.failed());
    // The run-time message names the receiver by its name(), here the bare receiver.
    EXPECT_EQ(runner.error(),
              "checks/s.txt:2: this receiver has no model to move or pin (the bare receiver): "
              "this works on the simulated receiver");
  }
  Script script;
  std::string error;
  // A script with no model command, such as one that only presses a key, passes the check.
  ASSERT_TRUE(parseScript("wait 10\nkey ok\n", "checks/s.txt", &script, &error)) << error;
  EXPECT_TRUE(checkScriptWithoutModel(script, "checks/s.txt", &error)) << error;
}
}  // namespace
