#pragma once
// The direction from a site to a geostationary satellite: the look vector from the site's
// point on the WGS84 ellipsoid to the satellite 42 164 km from the Earth's centre over the
// equator, in the site's east-north-up frame. No spherical Earth anywhere.

#include "site.h"

// The geostationary orbit's radius, from the Earth's centre, in metres.
constexpr double kGeostationaryRadius = 42164000;

struct LookAngles {
  // Degrees clockwise from true north, 0 to below 360. Straight overhead (the look vector
  // leaves the vertical by less than a millimetre per kilometre) it is 0.
  double azimuth = 0;
  // Degrees above the site's horizon (the plane normal to the ellipsoid), -90 to 90.
  double elevation = 0;
  // How far to turn the LNB from upright, in degrees, -90 to 90 (a polarisation is a line,
  // so a half turn changes nothing): clockwise seen from behind the dish is positive. It is
  // the angle, about the look vector, from the local vertical to the Earth's axis, both seen
  // along the look vector: the satellite's vertical polarisation is parallel to the axis, and
  // its horizontal one to the equatorial plane. Overhead, the dish's top is taken to face north.
  double skew = 0;
  // The satellite is below the site's horizon: elevation below 0.
  bool belowHorizon = false;
};

// `site` must pass checkSite(); `satelliteLongitude` is in degrees, east positive (any value:
// it is taken modulo 360).
LookAngles lookAngles(const Site& site, double satelliteLongitude);
