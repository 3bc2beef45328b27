/*
 * Turns a time into a fractional year, loads the WMM files from the folder on each call, and
 * evaluates the field at the site to get a declination, or a reason it is not known. Errors
 * derived from std::exception while the model is read or evaluated are caught and become the
 * source text. magneticAzimuth() then subtracts a known declination from a true azimuth.
 */
#include "magnetic_declination.h"

#include <GeographicLib/MagneticModel.hpp>
#include <cmath>
#include <cstdio>
#include <exception>

namespace {
// Below this horizontal field a compass points nowhere useful: the model's blackout zone.
constexpr double kWeakestHorizontalField = 2000;  // nT

std::string dateText(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

std::string yearText(double year) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f", year);
  return text;
}
}  // namespace

double fractionalYear(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  const int year = utc.tm_year + 1900;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // tm_yday counts from 0, so midnight on 1 January gives 0 and the bare year.
  const double secondsOfYear =
      utc.tm_yday * 86400.0 + utc.tm_hour * 3600.0 + utc.tm_min * 60.0 + utc.tm_sec;
  return year + secondsOfYear / ((leap ? 366 : 365) * 86400.0);
}

Declination modelDeclination(const std::string& folder, const Site& site, std::time_t when) {
  Declination declination;
  const double year = fractionalYear(when);
  try {
    const GeographicLib::MagneticModel model(kMagneticModelName, folder);
    // Keeps the model's own name past its first three characters behind "WMM" for the text a
    // person sees.
    const std::string name = "WMM" + model.MagneticModelName().substr(3);
    if (!(year >= model.MinTime() && year <= model.MaxTime())) {
      declination.source = name + " covers " + yearText(model.MinTime()) + " to " +
                           yearText(model.MaxTime()) + ", not " + dateText(when);
      return declination;
    }
    double east = 0;
    double north = 0;
    double up = 0;
    model(year, site.latitude, site.longitude, site.height, east, north, up);
    double horizontal = 0;
    double total = 0;
    double degrees = 0;
    double inclination = 0;
    GeographicLib::MagneticModel::FieldComponents(east, north, up, horizontal, total, degrees,
                                                  inclination);
    // Written as !(x >= limit) so that a NaN horizontal field also counts as too weak.
    if (!(horizontal >= kWeakestHorizontalField) || !std::isfinite(degrees)) {
      declination.source = "too near a magnetic pole for a compass";
      return declination;
    }
    declination.known = true;
    declination.degrees = degrees;
    declination.source = name + ", " + dateText(when);
  } catch (const std::exception& e) {
    declination.source = std::string("the magnetic model could not be read (") + e.what() + ")";
  }
  return declination;
}

Declination givenDeclination(double degrees) {
  return Declination{true, degrees, "given"};
}

double magneticAzimuth(double trueAzimuth, const Declination& declination) {
  // fmod keeps the sign: true 2 with declination 5 gives -3, then 357; the last check catches a
  // tiny negative that rounds up to 360.
  double azimuth = std::fmod(trueAzimuth - declination.degrees, 360.0);
  if (azimuth < 0)
    azimuth += 360;
  return azimuth >= 360 ? 0 : azimuth;
}
