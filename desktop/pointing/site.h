#pragma once
// Where the dish stands: a point on the WGS84 ellipsoid. Latitude and longitude are geodetic
// degrees, north and east positive; the height is in metres above the ellipsoid (a GPS
// height; within a few tens of metres of the height above sea level, which moves a look
// angle by far less than a dish's beam).

#include <string>

struct Site {
  double latitude = 0;   // -90 to 90
  double longitude = 0;  // -180 to 180
  double height = 0;     // kMinSiteHeight to kMaxSiteHeight metres
};

// Below the Dead Sea's shore and above any roof a dish is put on: surely a slip.
constexpr double kMinSiteHeight = -1000;
constexpr double kMaxSiteHeight = 9000;

// False with `error` set to one line when a part is out of range or not a finite number.
bool checkSite(const Site& site, std::string* error);

// "LAT,LON" or "LAT,LON,HEIGHT_M": plain decimal numbers ("52.52,13.405,34"; "-33.9,18.4").
// False with `error` set to one line for anything else: a part missing or extra, a part that
// is not a plain number ("nan", "1e3", "52N", " 52"), or a value out of range.
bool parseSiteText(const std::string& text, Site* site, std::string* error);

// A dish's offset angle: 0 (a prime-focus dish) to below 90 degrees. False with `error` set to
// one line otherwise.
bool checkDishOffset(double degrees, std::string* error);

// A plain decimal number as a person types a coordinate: an optional minus sign, digits and
// at most one point ("-33.9", "26"; not "nan", "1e3", "+5", " 5").
bool parsePlainNumber(const std::string& text, double* value);

// "52.5200 N 13.4050 E, 34 m" for headings.
std::string siteText(const Site& site);
