#pragma once
// Pieces of the panel that read the same whatever the receiver: the strip chart of the last
// minute, the tone's line and the key legend.

#include <string>
#include <vector>

#include "desktop_receiver.h"
#include "host/host.h"
#include "panel_view.h"
#include "readings/reading.h"
#include "readings/readings_history.h"

// The minute up to the newest reading: the chart moves on at each refresh, not each frame.
StripChartView recentChart(const ReadingsHistory& history, const ChartAxis& scale);

// The tone's line: "no audio device", "off (tick Sound)", "not playing", "1359 Hz (step 116)"
// or "silent (no SNR)".
std::string toneText(bool audioDevice, eWidget* finder, bool audioOpen, const Reading* last);

// The keys the window takes in this mode, W A S D first where they move a simulated dish or
// antenna (`dishKeys`): in a small window the last, least needed rows are left out.
std::vector<LegendRow> finderLegend(FinderMode mode, bool dishKeys);
