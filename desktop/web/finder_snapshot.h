#pragma once
// What the finder's page shows at one refresh, copied off the finder on the GUI thread: the
// reading (the CSV's columns), the colours the finder's own widgets have, the peak hold and
// what the receiver is. A plain value: the server turns it into JSON on its own threads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// Where to point the dish for the chosen satellite from the site, in degrees. Optional figures
// are absent where they are not known (no magnetic model or declination, no offset dish).
struct PagePointing {
  std::string satellite;  // "19.2E"
  double azimuthTrue = 0;
  std::optional<double> azimuthMagnetic;
  std::optional<double> declination;  // east positive
  double elevation = 0;
  std::optional<double> mountElevation;  // an offset dish's face: the elevation less its offset
  double skew = 0;  // the LNB's turn, clockwise seen from behind the dish positive
  bool belowHorizon = false;
  // Where the simulated dish points now, for comparison; absent on a real card.
  bool hasDish = false;
  double dishAzimuth = 0;
  double dishElevation = 0;
};

// Which satellite the tuned signal comes from, as the tables it carries say.
struct PageIdentification {
  std::string state;  // "reading", "confirmed", "wrong", "none", "unknown", "fault"
  std::string text;   // "19.2E confirmed: network ASTRA 1"
  std::optional<std::string> position;  // the position the tables give
  std::string expected;                 // the position the finder is set to
  std::optional<std::string> network;
  std::optional<int> onid;
  std::optional<int> tsid;
  std::vector<std::string> services;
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
  std::string snrUnit;   // "dB", "%", or "relative" where a card reports no dB
  // What the finder runs on: a title ("Satellite receiver · STV0299B"), and on a real card its
  // name and adapter, the path its readings take to the finder ("statistics in dB") and what is
  // wrong with it now (all empty on the simulated receiver, `trouble` while all is well).
  std::string receiver;
  std::string card;
  std::string path;
  std::string trouble;
  // The simulated receiver knows the dish's pointing error (in the reading); a real card not.
  bool hasDishError = false;
  // The carrier found, where the receiver tells it (the finder has no box for it).
  BoxState carrier = BoxState::absent;
  std::optional<PagePointing> pointing;              // once a site is known
  std::optional<PageIdentification> identification;  // once the finder has locked
};

// The strip chart's scale, fixed for the run.
struct ChartScale {
  double minimum = 0;  // dB, or percent
  double maximum = 20;
  double lockThreshold = 0;  // drawn dashed where `hasLockThreshold`
  bool hasLockThreshold = false;
  std::string unit = "dB";
};
