#pragma once
// Magnetic declination: how far a compass's north lies east of true north, in degrees. From
// the World Magnetic Model (WMM2025, read by GeographicLib's MagneticModel from the files in
// data/), or from the user. Never guessed: where neither gives it, it is not known.

#include <ctime>
#include <string>

#include "site.h"

struct Declination {
  bool known = false;
  double degrees = 0;  // east positive, -180 to 180; meaningful only when known
  // Where it came from ("WMM2025, 2026-12-13"; "given") or, when not known, why, as a clause
  // that fits after "magnetic azimuth not known: ".
  std::string source;
};

// The magnetic model's files: wmm2025.wmm and wmm2025.wmm.cof.
constexpr const char* kMagneticModelName = "wmm2025";

// The model's declination at `site` at time `when`. Not known when the model's files cannot be
// read, outside the years the model covers, or where the field's horizontal part is too weak
// for a compass (below 2000 nT, the model's own "blackout zone" near the magnetic poles).
Declination modelDeclination(const std::string& folder, const Site& site, std::time_t when);

// A declination the user gave, -180 to 180 degrees east positive.
Declination givenDeclination(double degrees);

// `when` as a fractional year (2026-07-02 12:00 UTC is about 2026.5).
double fractionalYear(std::time_t when);

// A true azimuth made magnetic: true less the declination, in 0 to below 360.
double magneticAzimuth(double trueAzimuth, const Declination& declination);
