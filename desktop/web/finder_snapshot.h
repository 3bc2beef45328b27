#pragma once
// What the finder's page shows at one refresh, copied off the finder on the GUI thread: the
// reading (the CSV's columns), the colours the finder's own widgets have, the peak hold and
// what the receiver is. A plain value: the server turns it into JSON on its own threads.

#include <cstdint>
#include <string>

#include <optional>

#include "pointing_plan.h"
#include "readings/reading.h"

// A colour as the skin hands it to a widget.
struct SkinColour {
  std::string name;  // the skin's name ("std_green"); empty: the widget has none of its own
  uint32_t rgb = 0;  // 0xRRGGBB
};

// A progress bar of the finder.
struct BarState {
  bool present = false;
  int percent = 0;    // as the finder set it (a renderer clamps it to 0..100)
  SkinColour colour;  // the bar's fill ("leftColor"); empty name: the skin's default fill
};

struct FinderSnapshot {
  Reading reading;
  // The moment of publishing on the system's wall clock (CLOCK_REALTIME, microseconds): what a
  // client on the same machine measures the delay from the refresh to itself against.
  int64_t publishedUnixUs = 0;
  SkinColour snrColour;  // snr_num's colour: the band, blinking red and magenta at -1 dB and below
  BarState snrBar;
  BarState agc1Bar;
  BarState agcBar;
  BarState berBar;
  // The peak hold, in the unit the finder shows ("dB", or "%" on a terrestrial receiver).
  bool hasPeak = false;
  double peakSnr = 0;
  double peakAzimuthDeg = 0;
  double peakElevationDeg = 0;
  std::string peakText;  // as the desktop panel says it
  std::string snrUnit;
  // What the finder runs on: a title ("Satellite receiver · STV0299B"), and on a real card its
  // name and adapter, the path its readings take to the finder ("statistics in dB") and what is
  // wrong with it now (all empty on the simulated receiver, `trouble` while all is well).
  std::string receiver;
  std::string card;
  std::string path;
  std::string trouble;
  // The simulated receiver knows the dish's pointing error (in the reading); a real card not.
  bool hasDishError = false;
  // Where to point the dish at the chosen satellite; none where no site is known.
  std::optional<PointingNow> pointing;
};

// The strip chart's scale, fixed for the run.
struct ChartScale {
  double minimum = 0;  // dB, or percent
  double maximum = 20;
  double lockThreshold = 0;  // drawn dashed where `hasLockThreshold`
  bool hasLockThreshold = false;
  std::string unit = "dB";
};
