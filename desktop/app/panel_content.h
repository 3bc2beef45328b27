#pragma once
// What the program's panel says: the receiver's part of it (DesktopReceiver::panel()) and what
// reads the same on every receiver (the carrier, the tone, the peak hold, the keys, the chart's
// readings). A plain value (see render/panel_view.h) made fresh for each frame, true to the
// finder's mode.

#include <string>

#include "desktop_receiver.h"
#include "host/host.h"
#include "panel_view.h"
#include "pointing_plan.h"
#include "readings/peak_hold.h"
#include "readings/reading.h"
#include "readings/readings_history.h"

// What the program knows for the panel, whatever the receiver.
struct PanelCommon {
  eWidget* finder = nullptr;  // nullptr before the finder is built
  bool audioOpen = false;     // the tone thread holds the audio device
  const ReadingsHistory* history = nullptr;
  const Reading* lastReading = nullptr;  // nullptr before the first refresh
  const PeakHold* peak = nullptr;
  std::string notice;  // a line about the last key, or empty
  // Where to point the dish at the satellite tuned; nullopt: no site, or none tuned.
  std::optional<PointingNow> pointing;
};

// The unit of the SNR the finder shows in `mode`: "%" terrestrial, "dB" otherwise.
std::string shownSnrUnit(FinderMode mode);

PanelView composePanel(const DesktopReceiver& receiver, const PanelCommon& common);
