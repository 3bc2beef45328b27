/*
 * Builds each satellite's pointing from lookAngles(), adding the magnetic azimuth only with a
 * known declination and the mount elevation only with a dish offset. It then renders the same plan
 * three ways: a fixed-width text table, JSON with angles rounded to hundredths and null for
 * missing values, and label-value lines for a panel. planPointing() applies pointAt() to the
 * satellites in order, all sharing one site, declination and offset. dishDirection() stands apart:
 * it shifts the aimed look angles by a pointing error to say where a dish actually points.
 */
#include "pointing_plan.h"

#include <cmath>

namespace {
// The table's last line and the JSON both use this, so they state the same sign convention.
constexpr const char* kSkewSign = "clockwise seen from behind the dish is positive";

// To 0.01 degree: far finer than any dish's beam, and the JSON stays readable.
double hundredths(double degrees) {
  const double rounded = std::round(degrees * 100) / 100;
  // A value like -0.004 rounds to -0.0, which compares equal to 0, so the literal 0 replaces it
  // and drops the sign bit.
  return rounded == 0 ? 0 : rounded;  // no "-0"
}

nlohmann::ordered_json optionalDegrees(const std::optional<double>& degrees) {
  return degrees ? nlohmann::ordered_json(hundredths(*degrees)) : nlohmann::ordered_json(nullptr);
}

// Pads to `width` so the column lines up whether a value or "-" is shown: width 8 gives "   167.5"
// or "       -".
std::string optionalColumn(const std::optional<double>& degrees, int width) {
  char text[32];
  if (degrees)
    std::snprintf(text, sizeof text, "%*.1f", width, *degrees);
  else
    std::snprintf(text, sizeof text, "%*s", width, "-");
  return text;
}
std::string degreesText(double degrees, const char* before, const char* after) {
  char text[48];
  std::snprintf(text, sizeof text, "%s%.1f°%s", before, degrees, after);
  return text;
}
}  // namespace

SatellitePointing pointAt(const Site& site, const PointedSatellite& satellite,
                          const Declination& declination, std::optional<double> dishOffset) {
  SatellitePointing pointing;
  pointing.satellite = satellite;
  pointing.look = lookAngles(site, satellite.longitude);
  if (declination.known)
    pointing.azimuthMagnetic = magneticAzimuth(pointing.look.azimuth, declination);
  // Mount elevation is the look elevation less the offset: 29.7 with a 26 offset gives 3.7.
  if (dishOffset)
    pointing.mountElevation = pointing.look.elevation - *dishOffset;
  return pointing;
}

PointingPlan planPointing(const Site& site, const Declination& declination,
                          std::optional<double> dishOffset,
                          const std::vector<PointedSatellite>& satellites) {
  PointingPlan plan{site, declination, dishOffset, {}};
  for (const PointedSatellite& satellite : satellites)
    plan.satellites.push_back(pointAt(site, satellite, declination, dishOffset));
  return plan;
}

void printPointingTable(std::FILE* out, const PointingPlan& plan) {
  std::fprintf(out, "Pointing from %s (WGS84)\n", siteText(plan.site).c_str());
  if (plan.declination.known) {
    // Shown as a magnitude with E or W, so -2.3 prints as 2.3 W.
    std::fprintf(out, "Magnetic declination: %.1f %s (%s)\n", std::fabs(plan.declination.degrees),
                 plan.declination.degrees < 0 ? "W" : "E", plan.declination.source.c_str());
  } else {
    std::fprintf(out, "Magnetic azimuth not known: %s\n", plan.declination.source.c_str());
  }
  if (plan.dishOffset)
    std::fprintf(out, "Dish offset: %.1f, so the mount's elevation is lower\n", *plan.dishOffset);
  std::fprintf(out, "%-20s %-8s %8s %8s %9s %6s %8s\n", "Satellite", "Position", "Azimuth",
               "Magnetic", "Elevation", "Mount", "LNB skew");
  for (const SatellitePointing& p : plan.satellites) {
    // The optional columns arrive as strings already padded to their header widths, so the %s
    // slots keep the rows aligned; a satellite below the horizon is still listed, with a trailing
    // note.
    std::fprintf(out, "%-20s %-8s %8.1f %s %9.1f %s %8.1f%s\n", p.satellite.name.c_str(),
                 p.satellite.position.c_str(), p.look.azimuth,
                 optionalColumn(p.azimuthMagnetic, 8).c_str(), p.look.elevation,
                 optionalColumn(p.mountElevation, 6).c_str(), p.look.skew,
                 p.look.belowHorizon ? "  below the horizon" : "");
  }
  std::fprintf(out, "Degrees; azimuths clockwise from north (true, and magnetic); LNB skew: %s.\n",
               kSkewSign);
}

nlohmann::ordered_json pointingJson(const SatellitePointing& pointing,
                                    const Declination& declination) {
  // Each satellite's object repeats the plan's declination, null when it is not known; angles are
  // rounded to hundredths.
  return {
      {"satellite", pointing.satellite.position},
      {"name", pointing.satellite.name},
      {"azimuthTrue", hundredths(pointing.look.azimuth)},
      {"azimuthMagnetic", optionalDegrees(pointing.azimuthMagnetic)},
      {"declination", optionalDegrees(declination.known ? std::optional<double>(declination.degrees)
                                                        : std::nullopt)},
      {"elevation", hundredths(pointing.look.elevation)},
      {"mountElevation", optionalDegrees(pointing.mountElevation)},
      {"skew", hundredths(pointing.look.skew)},
      {"belowHorizon", pointing.look.belowHorizon},
  };
}

DishDirection dishDirection(const Site& site, double aimedLongitude, double azimuthError,
                            double elevationError) {
  const LookAngles aimed = lookAngles(site, aimedLongitude);
  // fmod can return a negative value for a westward error: an aimed azimuth of 2 with an error of
  // -5 gives -3, then 357. The elevation is not wrapped.
  double azimuth = std::fmod(aimed.azimuth + azimuthError, 360.0);
  if (azimuth < 0)
    azimuth += 360;
  return {azimuth, aimed.elevation + elevationError};
}

std::vector<PointingLine> pointingLines(const SatellitePointing& pointing,
                                        const std::optional<DishDirection>& dish) {
  std::vector<PointingLine> lines;
  char text[128];
  // An absent magnetic azimuth or mount elevation becomes an empty string, so one format serves
  // every case.
  const std::string magnetic =
      pointing.azimuthMagnetic ? degreesText(*pointing.azimuthMagnetic, " (mag ", ")") : "";
  std::snprintf(text, sizeof text, "az %.1f°%s  el %.1f°%s", pointing.look.azimuth,
                magnetic.c_str(), pointing.look.elevation,
                pointing.look.belowHorizon ? "  below the horizon" : "");
  lines.push_back({"Point " + pointing.satellite.position, text});
  const std::string mount =
      pointing.mountElevation ? degreesText(*pointing.mountElevation, "  mount el ", "") : "";
  // %+ forces a sign and the word follows it: -4.5 prints as "-4.5° anticlockwise from behind",
  // and 0 counts as clockwise.
  std::snprintf(text, sizeof text, "%+.1f° %s from behind%s", pointing.look.skew,
                pointing.look.skew < 0 ? "anticlockwise" : "clockwise", mount.c_str());
  lines.push_back({"LNB skew", text});
  if (dish) {
    std::snprintf(text, sizeof text, "az %.1f°  el %.1f°", dish->azimuth, dish->elevation);
    lines.push_back({"Dish points", text});
  }
  return lines;
}

nlohmann::ordered_json pointingPlanJson(const PointingPlan& plan) {
  // Starts as an explicit array so that an empty plan serialises as [] rather than null.
  nlohmann::ordered_json satellites = nlohmann::ordered_json::array();
  for (const SatellitePointing& p : plan.satellites)
    satellites.push_back(pointingJson(p, plan.declination));
  return {
      {"site",
       {{"latitude", plan.site.latitude},
        {"longitude", plan.site.longitude},
        {"height", plan.site.height}}},
      {"declination",
       {{"value", plan.declination.known
                      ? nlohmann::ordered_json(hundredths(plan.declination.degrees))
                      : nlohmann::ordered_json(nullptr)},
        {"source", plan.declination.source}}},
      {"dishOffset", optionalDegrees(plan.dishOffset)},
      {"skewSign", kSkewSign},
      {"satellites", satellites},
  };
}
