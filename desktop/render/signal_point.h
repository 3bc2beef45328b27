#pragma once
// One refresh as the strip chart and the plot draw it.

#include <cmath>

struct SignalPoint {
  double timeMs = 0;              // host time
  double shown = std::nan("");    // the SNR the finder shows (dB, or percent on a terrestrial
                                  // receiver); NaN when it shows none
  double trueSnrDb = 0;           // the signal model's SNR; NaN on a real card
  bool locked = false;            // the finder shows lock
  double pitchHz = std::nan("");  // the tone heard; NaN while none plays
  double azimuthDeg = 0;          // the dish's pointing error; NaN on a real card
  double elevationDeg = 0;

  bool operator==(const SignalPoint& o) const {
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    return timeMs == o.timeMs && same(shown, o.shown) && same(trueSnrDb, o.trueSnrDb) &&
           locked == o.locked && same(pitchHz, o.pitchHz) && same(azimuthDeg, o.azimuthDeg) &&
           same(elevationDeg, o.elevationDeg);
  }
  bool operator!=(const SignalPoint& o) const { return !(*this == o); }
};
