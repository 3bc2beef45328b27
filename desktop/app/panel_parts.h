#pragma once
// Pieces of the panel that read the same whatever the receiver: the strip chart of the last
// minute, the tone's line, orbital positions and transponders as text.

#include <string>
#include <vector>

#include "desktop_receiver.h"
#include "host/host.h"
#include "panel_view.h"
#include "readings/reading.h"
#include "readings/readings_history.h"

struct ChartScale {
  double dbMin = 0;
  double dbMax = 15;
  double lockThresholdDb = std::nan("");  // NaN: no line
  bool shownInPercent = false;            // the finder shows its SNR in percent (terrestrial)
  bool hasPitchLane = false;              // the finder has a tone
};

// The minute up to the newest reading: the chart moves on at each refresh, not each frame.
StripChartView recentChart(const ReadingsHistory& history, const ChartScale& scale);

// The tone's line: "no audio device", "off (tick Sound)", "not playing", "1359 Hz (step 116)"
// or "silent (no SNR)".
std::string toneText(bool audioDevice, eWidget* finder, bool audioOpen, const Reading* last);

// The keys the window takes in this mode, W A S D first where they move a simulated dish or
// antenna (`dishKeys`): in a small window the last, least needed rows are left out.
std::vector<LegendRow> finderLegend(FinderMode mode, bool dishKeys);

// "19.2E", "30.0W".
std::string orbitalName(int position);
// "11836 MHz H  27500 kSym  19.2E", "474.000 MHz", "nothing" for nullptr.
std::string transponderText(const eTransponder* tp);
