#include "look_angles.h"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/LocalCartesian.hpp>
#include <array>
#include <cmath>

namespace {
using Vector = std::array<double, 3>;

constexpr double kDegree = M_PI / 180;

double dot(const Vector& a, const Vector& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vector cross(const Vector& a, const Vector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// `v` less its part along the unit vector `axis`: what is seen of it looking along the axis.
Vector across(const Vector& v, const Vector& axis) {
  const double along = dot(v, axis);
  return {v[0] - along * axis[0], v[1] - along * axis[1], v[2] - along * axis[2]};
}

// The signed angle from `from` to `to`, both normal to the unit vector `axis`, right-handed
// about it: looking along the axis, clockwise is positive.
double angleAbout(const Vector& from, const Vector& to, const Vector& axis) {
  return std::atan2(dot(cross(from, to), axis), dot(from, to)) / kDegree;
}

// A polarisation's angle is a line's: brought into (-90, 90].
double asLine(double degrees) {
  while (degrees > 90)
    degrees -= 180;
  while (degrees <= -90)
    degrees += 180;
  return degrees;
}
}  // namespace

LookAngles lookAngles(const Site& site, double satelliteLongitude) {
  const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
  const GeographicLib::LocalCartesian frame(site.latitude, site.longitude, site.height, earth);
  // Over the equator the ellipsoid's normal passes through the centre, so the satellite's
  // geodetic height is exactly its radius less the equatorial radius.
  const double satelliteHeight = kGeostationaryRadius - earth.EquatorialRadius();
  Vector look{};
  frame.Forward(0, satelliteLongitude, satelliteHeight, look[0], look[1], look[2]);

  LookAngles angles;
  const double horizontal = std::hypot(look[0], look[1]);
  const double range = std::hypot(horizontal, look[2]);
  angles.elevation = std::atan2(look[2], horizontal) / kDegree;
  angles.belowHorizon = angles.elevation < 0;
  const bool overhead = horizontal < range * 1e-6;
  if (!overhead) {
    angles.azimuth = std::atan2(look[0], look[1]) / kDegree;
    if (angles.azimuth < 0)
      angles.azimuth += 360;
    if (angles.azimuth >= 360)
      angles.azimuth = 0;
  }

  // The skew, in the same east-north-up frame: the Earth's axis there is (0, cos lat, sin lat).
  const Vector unitLook{look[0] / range, look[1] / range, look[2] / range};
  const double latitude = site.latitude * kDegree;
  const Vector axis{0, std::cos(latitude), std::sin(latitude)};
  const Vector top = across(overhead ? Vector{0, 1, 0} : Vector{0, 0, 1}, unitLook);
  angles.skew = asLine(angleAbout(top, across(axis, unitLook), unitLook));
  return angles;
}
