// The simulator's panel, built from a real run of the plug-in on each kind of receiver: it
// shows a dish, its keys, a lock and a tone only where the receiver has them, and its value
// changes exactly when something it shows does.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "desktop_support/profile_named.h"
#include "desktop_support/run_simulator.h"
#include "finder_session.h"
#include "panel_content.h"
#include "panel_layout.h"
#include "panel_painter.h"
#include "simulated_receiver.h"
#include "window_layout.h"

using namespace simtest;

namespace {
// Lets `ms` of host time pass in the finder's first idle moment, hands the simulation to
// `look`, then closes whatever is open.
class LookAfter : public eInputDriver {
 public:
  LookAfter(FinderSession& s, long ms, std::function<void(FinderSession&)> f)
      : simulation(s), wait(ms), look(std::move(f)) {}
  void idle(eMainloop& loop) override {
    if (!looked) {
      looked = true;
      loop.advance(wait);
      look(simulation);
    }
    loop.postKey(eKey::exit);
  }

 private:
  FinderSession& simulation;
  long wait;
  std::function<void(FinderSession&)> look;
  bool looked = false;
};

// Runs the plug-in on `profile` and returns the panel after `ms` of host time.
PanelView panelAfter(const Profile& profile, long ms,
                     const std::function<void(FinderSession&)>& before = nullptr) {
  FinderSession simulation(eMainloop::Time::virtualTime, simulatedReceiver(profile));
  std::string error;
  EXPECT_TRUE(simulation.loadModule(VEVOVUVADO_MODULE_PATH, &error)) << error;
  PanelView panel;
  LookAfter driver(simulation, ms, [&](FinderSession& s) {
    if (before)
      before(s);
    panel = s.panel();
  });
  simulation.runPlugin(driver);
  return panel;
}

std::vector<std::string> labels(const PanelView& view) {
  std::vector<std::string> out;
  for (const PanelRow& row : view.rows)
    out.push_back(row.label);
  return out;
}

std::string legendText(const PanelView& view) {
  std::string text;
  for (const LegendRow& row : view.legend)
    text += row.keys + " " + row.action + "\n";
  return text;
}

struct Size {
  int width, height;
};

// The leftmost and the rightmost column of `image` within `area` that hold a pixel of one of
// `colors` (both -1 when none does).
struct Columns {
  int left = -1;
  int right = -1;
};
Columns columnsOf(const Image& image, const Area& area, std::initializer_list<PanelColor> colors) {
  Columns c;
  for (int y = static_cast<int>(area.y); y < static_cast<int>(area.bottom()); ++y) {
    for (int x = static_cast<int>(area.x); x < static_cast<int>(area.right()); ++x) {
      const uint32_t rgb = image.argb[static_cast<size_t>(y) * image.width + x] & 0xFFFFFF;
      for (PanelColor color : colors) {
        if (rgb == panelColor(color)) {
          c.left = c.left < 0 ? x : std::min(c.left, x);
          c.right = std::max(c.right, x);
        }
      }
    }
  }
  return c;
}

const PanelRow* rowNamed(const PanelView& view, const std::string& label) {
  for (const PanelRow& row : view.rows) {
    if (row.label == label)
      return &row;
  }
  return nullptr;
}
}  // namespace

TEST(SimPanel, SatelliteReceiverShowsTheDishLockToneChartAndTheOtherSatellites) {
  const PanelView view = panelAfter(profileNamed(""), 1500);
  EXPECT_EQ(view.title, "Satellite receiver \xC2\xB7 STV0299B");
  EXPECT_EQ(labels(view), (std::vector<std::string>{"Tuned", "Dish", "Signal", "Carrier", "Tone",
                                                    "Peak", "Satellite"}));
  // The symbol rate in the finder's own form, as its sym_num shows it beside the panel.
  EXPECT_EQ(rowNamed(view, "Tuned")->value, "11836 MHz H  27.500 kSym  19.2E");
  // The built-in dish starts 3 degrees east and 1 up: far off, no lock, nothing to hear.
  EXPECT_EQ(rowNamed(view, "Dish")->value, "az +3.00\xC2\xB0  el +1.00\xC2\xB0  3.16\xC2\xB0 off");
  EXPECT_EQ(rowNamed(view, "Carrier")->value, "no signal");
  EXPECT_EQ(rowNamed(view, "Signal")->value, "loss 25.0 dB, true SNR -13.0 dB, locks at 3.0 dB");
  EXPECT_EQ(rowNamed(view, "Tone")->value, "off (tick Sound)");
  // Kept in its place before any lock, so nothing below it moves when the tables come.
  EXPECT_EQ(rowNamed(view, "Satellite")->value, "not identified: no lock");
  const std::string keys = legendText(view);
  for (const char* needed : {"W A S D", "Sound", "lists", "F2 g", "Esc", "Enter", "P "})
    EXPECT_NE(keys.find(needed), std::string::npos) << needed << " in\n" << keys;

  ASSERT_TRUE(view.chart.has_value());
  EXPECT_TRUE(view.chart->hasPitchLane);
  EXPECT_FALSE(view.chart->shownInPercent);
  EXPECT_EQ(view.chart->points.size(), 6u);  // refreshes at 250 ... 1500 ms
  EXPECT_EQ(view.chart->lockThresholdDb, 3.0);
  ASSERT_TRUE(view.pointing.has_value());
  EXPECT_EQ(view.pointing->azimuthDeg, 3.0);
  EXPECT_EQ(view.pointing->elevationDeg, 1.0);
  EXPECT_EQ(view.pointing->beamwidthDeg, 2.0);
  EXPECT_GE(view.pointing->spanDeg, 3.16);
  EXPECT_EQ(view.pointing->centreLabel, "19.2E");
  // 13.0E to the west, 28.2E to the east: where the dish finds them.
  EXPECT_EQ(view.pointing->marks,
            (std::vector<PointingMark>{{-6.2, 0, "13.0E"}, {9.0, 0, "28.2E"}}));
}

TEST(SimPanel, TerrestrialReceiverHasAnAntennaAndLockButNoTone) {
  const PanelView view = panelAfter(profileNamed("terrestrial"), 1500);
  EXPECT_EQ(view.title, "Terrestrial receiver");
  EXPECT_EQ(labels(view),
            (std::vector<std::string>{"Tuned", "Antenna", "Signal", "Carrier", "Peak"}));
  const std::string keys = legendText(view);
  EXPECT_NE(keys.find("aim the antenna"), std::string::npos) << keys;
  EXPECT_EQ(keys.find("Sound"), std::string::npos) << keys;
  EXPECT_EQ(keys.find("green"), std::string::npos) << keys;
  ASSERT_TRUE(view.chart.has_value());
  EXPECT_FALSE(view.chart->hasPitchLane);
  EXPECT_TRUE(view.chart->shownInPercent);
  ASSERT_TRUE(view.pointing.has_value());
  EXPECT_TRUE(view.pointing->marks.empty());
  EXPECT_NE(rowNamed(view, "Peak")->value.find('%'), std::string::npos)
      << rowNamed(view, "Peak")->value;
}

TEST(SimPanel, CableReceiverHasNoDishLockChartOrDishKeys) {
  // The finder answers a cable receiver with its message box; the panel says so and no more.
  const PanelView view = panelAfter(profileNamed("cable"), 500);
  EXPECT_EQ(view.title, "Cable receiver");
  EXPECT_EQ(labels(view), std::vector<std::string>{"Finder"});
  EXPECT_FALSE(view.chart.has_value());
  EXPECT_FALSE(view.pointing.has_value());
  const std::string keys = legendText(view);
  EXPECT_EQ(keys.find("W A S D"), std::string::npos) << keys;
  EXPECT_NE(keys.find("message box"), std::string::npos) << keys;
}

TEST(SimPanel, WithoutAnAudioDeviceThereIsNoPitchLane) {
  Profile profile = profileNamed("");
  profile.audioDevice = false;
  const PanelView view = panelAfter(profile, 1000);
  EXPECT_EQ(rowNamed(view, "Tone")->value, "no audio device");
  ASSERT_TRUE(view.chart.has_value());
  EXPECT_FALSE(view.chart->hasPitchLane);
}

TEST(SimPanel, ToneRowGivesThePitchThatPlays) {
  const PanelView view = panelAfter(profileNamed(""), 1000, [](FinderSession& s) {
    s.receiver().setPointingError(0, 0);
    dynamic_cast<eCheckbox*>(s.findWidget("sound"))->toggle();
    s.loop().advance(1000);
  });
  const std::string tone = rowNamed(view, "Tone")->value;
  // About 12 dB: a step near 120, 1406 Hz.
  EXPECT_NE(tone.find(" Hz (step 1"), std::string::npos) << tone;
  EXPECT_EQ(rowNamed(view, "Carrier")->value, "signal, carrier, inner code, sync, lock");
}

TEST(SimPanel, CarrierSaysTheKernelsStatusWordsAsTheFinderShowsThem) {
  // Without the reading noise, at SNRs about the 3 dB the built-in receiver locks at: the
  // carrier with lock alone, the inner code and sync half a dB above it. The finder's Lock, FEC
  // and Sync boxes follow the chip's carrier, inner code and sync bits: the words must agree.
  struct Case {
    double azimuthDeg;  // a pointing loss of 12 * (az / 2)^2 dB off the peak of 12 dB
    const char* carrier;
  };
  const Case cases[] = {
      {0.0, "signal, carrier, inner code, sync, lock"},  // 12 dB
      {1.7127, "signal, carrier; no lock"},              // 3.2 dB
      {1.8257, "signal; no lock"},                       // 2.0 dB
      {3.0, "no signal"},                                // -13 dB
  };
  for (const Case& c : cases) {
    Profile profile = profileNamed("");
    profile.signal.jitterDb = 0;
    std::string carrier;
    bool lockBox = false, fecBox = false, syncBox = false;
    panelAfter(profile, 0, [&](FinderSession& s) {
      s.receiver().setPointingError(c.azimuthDeg, 0);
      s.loop().advance(1000);
      carrier = rowNamed(s.panel(), "Carrier")->value;
      auto ticked = [&s](const char* name) {
        auto* box = dynamic_cast<eCheckbox*>(s.findWidget(name));
        EXPECT_NE(box, nullptr) << name;
        return box && box->isChecked();
      };
      lockBox = ticked("lock");
      fecBox = ticked("fec");
      syncBox = ticked("sync");
    });
    EXPECT_EQ(carrier, c.carrier) << c.azimuthDeg;
    EXPECT_EQ(lockBox, carrier.find("carrier") != std::string::npos) << c.azimuthDeg;
    EXPECT_EQ(fecBox, carrier.find("inner code") != std::string::npos) << c.azimuthDeg;
    EXPECT_EQ(syncBox, carrier.find("sync") != std::string::npos) << c.azimuthDeg;
  }
}

TEST(SimPanel, ValueChangesExactlyWhenSomethingShownChanges) {
  FinderSession simulation(eMainloop::Time::virtualTime, simulatedReceiver(profileNamed("")));
  std::string error;
  ASSERT_TRUE(simulation.loadModule(VEVOVUVADO_MODULE_PATH, &error)) << error;
  LookAfter driver(simulation, 1000, [](FinderSession& s) {
    const PanelView first = s.panel();
    EXPECT_EQ(s.panel(), first);  // nothing happened in between
    s.receiver().setPointingError(2.5, 1.0);
    EXPECT_NE(s.panel(), first);  // the dish moved
    const PanelView moved = s.panel();
    s.loop().advance(100);  // time passes, but no refresh: nothing shown changes
    EXPECT_EQ(s.panel(), moved);
    s.loop().advance(150);  // a refresh: the chart grows
    EXPECT_NE(s.panel(), moved);
    EXPECT_EQ(s.panel().chart->points.size(), moved.chart->points.size() + 1);
  });
  simulation.runPlugin(driver);
}

TEST(SimPanel, PeakHoldKeepsTheBestShownReadingUntilForgotten) {
  const PanelView view = panelAfter(profileNamed(""), 0, [](FinderSession& s) {
    s.receiver().setPointingError(0.25, -0.1);
    s.loop().advance(1000);
    s.receiver().setPointingError(1.5, 0);
    s.loop().advance(1000);
    const std::string best = rowNamed(s.panel(), "Peak")->value;
    EXPECT_EQ(best.rfind("best 11.", 0), 0u) << best;
    EXPECT_NE(best.find("at az +0.25, el -0.10"), std::string::npos) << best;
    s.resetPeak();
    EXPECT_EQ(rowNamed(s.panel(), "Peak")->value, "best: none yet");
    s.loop().advance(250);
  });
  // After the reset only the new position's readings count: 12 dB less 6.75.
  const std::string best = rowNamed(view, "Peak")->value;
  EXPECT_EQ(best.rfind("best 5.", 0), 0u) << best;
  EXPECT_NE(best.find("at az +1.50, el +0.00"), std::string::npos) << best;
}

TEST(SimPanel, ChartPlacesEachReadingAtItsAgeWithTheNewestAtNow) {
  // Thirty seconds after the finder opened, on the satellite with the tone playing: every
  // reading is at most 30 s old, so the readings (the traces, the lock shading and the pitch
  // all stand at the same x) run from the "-30 s" mark to "now", and nothing lies left of it.
  FinderSession simulation(eMainloop::Time::virtualTime, simulatedReceiver(profileNamed("")));
  std::string error;
  ASSERT_TRUE(simulation.loadModule(VEVOVUVADO_MODULE_PATH, &error)) << error;
  LookAfter driver(simulation, 0, [](FinderSession& s) {
    s.receiver().setPointingError(0.2, 0.1);
    dynamic_cast<eCheckbox*>(s.findWidget("sound"))->toggle();
    s.loop().advance(30000);
    const PanelView view = s.panel();
    ASSERT_TRUE(view.chart.has_value());
    ASSERT_TRUE(view.chart->hasPitchLane);
    for (const Size size : {Size{1280, 576}, Size{900, 500}, Size{700, 1000}}) {
      const Image image = s.window(size.width, size.height);
      const PanelLayout layout =
          layoutPanel(layoutWindow(size.width, size.height).panel, panelMetrics(view));
      const ChartGeometry g = chartGeometry(layout.chart, true);
      const double now = g.plot.right();
      const double halfMinute = g.plot.x + g.plot.width / 2;
      const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
      // Where the painter puts each reading: the SNR, the lock and the pitch share this x.
      const std::vector<SignalPoint>& points = view.chart->points;
      ASSERT_EQ(points.size(), 120u) << where;
      EXPECT_DOUBLE_EQ(chartX(g, *view.chart, points.back().timeMs), now) << where;
      const auto older = std::count_if(points.begin(), points.end(), [&](const SignalPoint& p) {
        return chartX(g, *view.chart, p.timeMs) < halfMinute;
      });
      EXPECT_EQ(older, 0) << where << ": readings placed left of -30 s";
      // And on screen: the SNR traces (a few pixels broad) and the lock shading.
      for (const Columns c :
           {columnsOf(image, g.plot, {PanelColor::trueTrace, PanelColor::shownTrace}),
            columnsOf(image, g.plot, {PanelColor::lockShade})}) {
        ASSERT_GE(c.left, 0) << where;
        EXPECT_GE(c.left, halfMinute - 3) << where;
        EXPECT_GE(c.right, now - 3) << where;
      }
    }
  });
  simulation.runPlugin(driver);
}
