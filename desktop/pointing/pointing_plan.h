#pragma once
// Where to point the dish at each satellite from one site: the look angles, the magnetic
// azimuth where the declination is known, and the mounting elevation of an offset dish. As a
// table for a person and as JSON (one satellite's object has the fields and names of the page's
// "pointing"), and as the panel's lines.

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "look_angles.h"
#include "magnetic_declination.h"
#include "site.h"

struct PointedSatellite {
  std::string name;      // as the installation names it: "Astra 19.2E"
  std::string position;  // "19.2E", "30.0W"
  double longitude = 0;  // degrees, east positive
};

struct SatellitePointing {
  PointedSatellite satellite;
  LookAngles look;
  std::optional<double> azimuthMagnetic;  // degrees, 0 to below 360; none without a declination
  // The look elevation less the dish's offset angle: what to set on an offset dish's
  // elevation scale. None when the offset is not known.
  std::optional<double> mountElevation;
};

// Where a dish points, in the look angles' terms: degrees of azimuth from true north and of
// elevation above the horizon.
struct DishDirection {
  double azimuth = 0;
  double elevation = 0;
};

// A dish meant for the satellite at `aimedLongitude`, off by the given pointing error (degrees,
// east and up positive), as a simulated dish is.
DishDirection dishDirection(const Site& site, double aimedLongitude, double azimuthError,
                            double elevationError);

struct PointingPlan {
  Site site;
  Declination declination;
  std::optional<double> dishOffset;  // degrees
  std::vector<SatellitePointing> satellites;
};

// `site` must pass checkSite().
SatellitePointing pointAt(const Site& site, const PointedSatellite& satellite,
                          const Declination& declination, std::optional<double> dishOffset);
PointingPlan planPointing(const Site& site, const Declination& declination,
                          std::optional<double> dishOffset,
                          const std::vector<PointedSatellite>& satellites);

// The table for a person: a heading with the site, the declination's source and the offset,
// one row per satellite, and a last line with the conventions.
void printPointingTable(std::FILE* out, const PointingPlan& plan);

// {"satellite": "19.2E", "name": ..., "azimuthTrue": 172.71, "azimuthMagnetic": 167.6 or
// null, "declination": 5.11 or null, "elevation": 29.74, "mountElevation": 3.74 or null,
// "skew": -4.47, "belowHorizon": false}; angles in degrees rounded to 0.01.
nlohmann::ordered_json pointingJson(const SatellitePointing& pointing,
                                    const Declination& declination);

// What the program knows of where the dish stands, for the panel and the page.
struct PointingContext {
  Site site;
  std::optional<double> dishOffset;
  Declination declination;
};

// The pointing at the chosen satellite as the panel and the page show it, with where the dish
// points where the program knows it (the simulated dish).
struct PointingNow {
  SatellitePointing pointing;
  Declination declination;
  std::optional<DishDirection> dish;
};

// The panel's lines for one satellite, label and value: where to point ("Point 19.2E": "az
// 172.7° (mag 167.5°)  el 29.7°"), the skew and mount elevation, and where the dish points.
struct PointingLine {
  std::string label;
  std::string value;
};
std::vector<PointingLine> pointingLines(const SatellitePointing& pointing,
                                        const std::optional<DishDirection>& dish);

// {"site": {"latitude", "longitude", "height"}, "declination": {"value": 5.11 or null,
//  "source": "WMM2025, 2026-12-13"}, "dishOffset": 26 or null,
//  "skewSign": "clockwise seen from behind the dish is positive", "satellites": [...]}.
nlohmann::ordered_json pointingPlanJson(const PointingPlan& plan);
