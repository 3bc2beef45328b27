#pragma once
// What the simulator's panel beside the receiver's screen shows, as a plain value: the panel is
// drawn from it alone, and two of them compare equal exactly when they draw the same picture,
// so a window can tell whether anything visible changed between two frames.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "receiver_panel.h"
#include "signal_point.h"

// One line of the key legend ("W A S D", "move the dish"). A panel lists them most needed
// first: where not all fit at a readable size, the last ones are left out.
struct LegendRow {
  std::string keys;
  std::string action;
  bool operator==(const LegendRow& o) const { return keys == o.keys && action == o.action; }
};

// The strip chart: SNR over the last minute, lock shaded, and the tone's pitch in a lane below.
// A reading stands at its age: the right edge is now, the left edge `spanMs` before it.
struct StripChartView {
  double nowMs = 0;       // host time at the right edge
  double spanMs = 60000;  // from the left edge to the right
  double dbMin = 0;       // the SNR axis, dB
  double dbMax = 15;
  double lockThresholdDb = std::nan("");  // drawn as a dashed line; NaN: none
  // The finder shows its SNR in percent (terrestrial): that trace gets its own 0..100 scale.
  bool shownInPercent = false;
  // The SNR is a card's relative figure laid over the dB axis: the axis does not say dB.
  bool relative = false;
  bool hasPitchLane = false;        // the finder has a tone
  bool hasTruth = true;             // the receiver knows the true SNR (the simulated one)
  double pitchMaxHz = 2250;         // the pitch lane's top
  std::vector<SignalPoint> points;  // oldest first

  bool operator==(const StripChartView& o) const {
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    return nowMs == o.nowMs && spanMs == o.spanMs && dbMin == o.dbMin && dbMax == o.dbMax &&
           same(lockThresholdDb, o.lockThresholdDb) && shownInPercent == o.shownInPercent &&
           relative == o.relative && hasPitchLane == o.hasPitchLane && hasTruth == o.hasTruth &&
           pitchMaxHz == o.pitchMaxHz && points == o.points;
  }
};

struct PanelView {
  std::string title;
  std::vector<PanelRow> rows;
  std::optional<StripChartView> chart;
  std::optional<PointingView> pointing;
  std::vector<LegendRow> legend;

  bool operator==(const PanelView& o) const {
    return title == o.title && rows == o.rows && chart == o.chart && pointing == o.pointing &&
           legend == o.legend;
  }
  bool operator!=(const PanelView& o) const { return !(*this == o); }
};
