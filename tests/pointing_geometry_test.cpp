// Look angles against values computed apart from the program, over sites in both hemispheres,
// on the equator, near the poles, either side of 180 degrees, with the satellite on the site's
// own longitude, overhead, and below the horizon. The expected values come from GeographicLib's
// command-line CartConvert and a few lines of Python, as printed by
//   tests/pointing/geometry_table.sh
// which gives for each row the exact commands:
//   echo "0 SATLON 35785863" | CartConvert -p 9 -l LAT LON HEIGHT     (the look vector, ENU)
//   echo "90 0 0" | CartConvert -p 9 -l LAT LON HEIGHT, and "-90 0 0"  (the Earth's axis)
// then azimuth = atan2(e, n), elevation = atan2(u, hypot(e, n)), and the skew as the signed
// angle about the look vector from the dish's horizontal (vertical x look) to the satellite's
// horizontal polarisation (axis x look), taken modulo 180.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "look_angles.h"
#include "magnetic_declination.h"
#include "pointing_plan.h"

namespace {
// What a person can set on a dish's scales, and far finer than its beam.
constexpr double kTolerance = 0.05;

struct Expected {
  const char* what;
  double latitude, longitude, height, satellite;
  double azimuth, elevation, skew;
};

const Expected kTable[] = {
    {"Berlin to 19.2E (the reference)", 52.52, 13.405, 0, 19.2, 172.7076, 29.7383, -4.4680},
    {"Berlin to 30.0W", 52.52, 13.405, 0, -30.0, 230.0265, 17.9872, 28.0407},
    {"Berlin, 34 m, to 28.2E", 52.52, 13.405, 34, 28.2, 161.5803, 28.4210, -11.1812},
    {"Berlin to 120.0W: below the horizon", 52.52, 13.405, 0, -120.0, 306.9155, -32.0572, 29.3108},
    {"Jungfraujoch, 3454 m, to 13.0E", 46.5475, 7.9851, 3454, 13.0, 173.1029, 36.2652, -4.7727},
    {"Cape Town to 19.2E", -33.92, 18.42, 0, 19.2, 1.3987, 50.5875, 1.1660},
    {"Sydney to 156.0E", -33.87, 151.21, 58, 156.0, 8.5580, 50.3163, 7.1302},
    {"Sydney to 19.2E: below the horizon", -33.87, 151.21, 58, 19.2, 243.3153, -40.3623, -48.0791},
    {"Buenos Aires to 61.0W", -34.60, -58.38, 25, -61.0, 355.3890, 49.7286, -3.8122},
    {"On the equator to 36.0E", 0.0, 37.0, 0, 36.0, 270.0000, 88.8218, 90.0000},
    {"On the equator, the satellite overhead", 0.0, 19.2, 0, 19.2, 0.0000, 90.0000, 0.0000},
    {"On the equator, 80 degrees of longitude off", 0.0, 0.0, 0, 80.0, 90.0000, 1.3017, 90.0000},
    {"The satellite on the site own longitude, north", 45.0, 7.0, 0, 7.0, 180.0000, 38.2026,
     0.0000},
    {"The satellite on the site own longitude, south", -45.0, -7.0, 0, -7.0, 0.0000, 38.2026,
     0.0000},
    {"Longyearbyen, near the north pole", 78.22, 15.65, 10, 19.2, 176.3731, 3.0981, -0.7485},
    {"85 N: below the horizon", 85.0, 0.0, 0, 0.0, 180.0000, -3.6539, 0.0000},
    {"McMurdo, near the south pole", -77.85, 166.67, 10, 166.7, 0.0307, 3.4945, 0.0065},
    {"The south pole: below the horizon", -90.0, 0.0, 2835, 19.2, 19.2000, -8.5773, 0.0000},
    {"Fiji to 177.0W, across 180", -18.14, 178.44, 0, -177.0, 14.3817, 68.0958, 13.6734},
    {"Samoa to 172.0E, across 180", -13.83, -171.76, 0, 172.0, 309.3452, 65.1550, -48.7271},
    {"Just east of 180 to 179.9W", 10.0, 179.9, 0, -179.9, 178.8472, 78.2414, -1.1358},
    {"Just west of 180 to 180.0E", 10.0, -179.9, 0, 180.0, 180.5764, 78.2431, 0.5679},
};

// The difference of two directions, or of two lines (period 180), brought near zero.
double turnDifference(double a, double b, double period) {
  double d = std::fmod(a - b, period);
  if (d > period / 2)
    d -= period;
  if (d < -period / 2)
    d += period;
  return std::fabs(d);
}
}  // namespace

TEST(PointingGeometry, LookAnglesMatchTheIndependentTableTo5Hundredths) {
  double largest = 0;
  const char* worst = "";
  for (const Expected& e : kTable) {
    SCOPED_TRACE(e.what);
    const LookAngles got = lookAngles({e.latitude, e.longitude, e.height}, e.satellite);
    const double azimuth = turnDifference(got.azimuth, e.azimuth, 360);
    const double elevation = std::fabs(got.elevation - e.elevation);
    const double skew = turnDifference(got.skew, e.skew, 180);
    EXPECT_LE(azimuth, kTolerance) << got.azimuth << " against " << e.azimuth;
    EXPECT_LE(elevation, kTolerance) << got.elevation << " against " << e.elevation;
    EXPECT_LE(skew, kTolerance) << got.skew << " against " << e.skew;
    EXPECT_EQ(got.belowHorizon, e.elevation < 0);
    EXPECT_GE(got.azimuth, 0);
    EXPECT_LT(got.azimuth, 360);
    EXPECT_GT(got.skew, -90);
    EXPECT_LE(got.skew, 90);
    for (double d : {azimuth, elevation, skew}) {
      if (d > largest) {
        largest = d;
        worst = e.what;
      }
    }
  }
  std::printf("largest difference from the table: %.6f degrees (%s)\n", largest, worst);
}

// The skew's sign as a person at the dish sees it: north of the equator a satellite west of
// the site needs the LNB turned clockwise seen from behind the dish, one east of it
// anticlockwise; south of the equator the other way round.
TEST(PointingGeometry, SkewSignFollowsTheSideOfTheSatelliteAndTheHemisphere) {
  struct Case {
    double latitude, satellite;
    bool clockwise;
  };
  const Case cases[] = {{50, -10, true}, {50, 30, false}, {-35, -10, false}, {-35, 30, true}};
  for (const Case& c : cases) {
    const LookAngles got = lookAngles({c.latitude, 10, 0}, c.satellite);
    EXPECT_EQ(got.skew > 0, c.clockwise) << c.latitude << " to " << c.satellite << ": " << got.skew;
    EXPECT_GT(std::fabs(got.skew), 5);
  }
}

// A satellite's longitude is a direction: 180 and -180, 19.2 and 379.2 are the same place.
TEST(PointingGeometry, SatelliteLongitudesThatNameOnePlaceGiveOneDirection) {
  const Site fiji{-18.14, 178.44, 0};
  const std::pair<double, double> same[] = {{180, -180}, {19.2, 379.2}, {-177, 183}};
  for (const auto& [a, b] : same) {
    const LookAngles one = lookAngles(fiji, a);
    const LookAngles other = lookAngles(fiji, b);
    EXPECT_NEAR(one.elevation, other.elevation, 1e-9);
    EXPECT_LT(turnDifference(one.azimuth, other.azimuth, 360), 1e-9);
    EXPECT_LT(turnDifference(one.skew, other.skew, 180), 1e-9);
  }
}

TEST(PointingPlan, MagneticAzimuthAndMountElevationComeFromTheDeclinationAndOffset) {
  const Site berlin{52.52, 13.405, 0};
  const PointedSatellite astra{"Astra", "19.2E", 19.2};
  const SatellitePointing plain = pointAt(berlin, astra, Declination{}, std::nullopt);
  EXPECT_FALSE(plain.azimuthMagnetic);
  EXPECT_FALSE(plain.mountElevation);

  const SatellitePointing offset = pointAt(berlin, astra, givenDeclination(5.2), 26.5);
  ASSERT_TRUE(offset.azimuthMagnetic && offset.mountElevation);
  EXPECT_NEAR(*offset.azimuthMagnetic, offset.look.azimuth - 5.2, 1e-9);
  EXPECT_NEAR(*offset.mountElevation, offset.look.elevation - 26.5, 1e-9);

  // Across north, both ways.
  struct Case {
    double trueAzimuth, declination, magnetic;
  };
  const Case wraps[] = {{2, 5, 357}, {358, -5, 3}, {0, 0, 0}, {180, -180, 0}, {359.99, 0, 359.99}};
  for (const Case& c : wraps) {
    EXPECT_NEAR(magneticAzimuth(c.trueAzimuth, givenDeclination(c.declination)), c.magnetic, 1e-9)
        << c.trueAzimuth << " less " << c.declination;
  }
}

TEST(PointingPlan, JsonCarriesEveryFieldOfTheSharedShapeRoundedOrNull) {
  const Site sydney{-33.87, 151.21, 58};
  const PointedSatellite west{"Astra 19.2E", "19.2E", 19.2};
  const PointingPlan known = planPointing(sydney, givenDeclination(12.5), 20.0, {west});
  const nlohmann::ordered_json j = pointingPlanJson(known);
  const nlohmann::ordered_json& p = j["satellites"][0];
  const LookAngles look = lookAngles(sydney, 19.2);
  EXPECT_EQ(p["satellite"], "19.2E");
  EXPECT_EQ(p["name"], "Astra 19.2E");
  EXPECT_NEAR(p["azimuthTrue"].get<double>(), look.azimuth, 0.005);
  EXPECT_NEAR(p["azimuthMagnetic"].get<double>(), look.azimuth - 12.5, 0.005);
  EXPECT_NEAR(p["declination"].get<double>(), 12.5, 1e-9);
  EXPECT_NEAR(p["elevation"].get<double>(), look.elevation, 0.005);
  EXPECT_NEAR(p["mountElevation"].get<double>(), look.elevation - 20, 0.005);
  EXPECT_NEAR(p["skew"].get<double>(), look.skew, 0.005);
  EXPECT_EQ(p["belowHorizon"], true);
  EXPECT_EQ(j["dishOffset"], 20.0);
  EXPECT_EQ(j["declination"]["source"], "given");

  const nlohmann::ordered_json unknown =
      pointingPlanJson(planPointing(sydney, Declination{false, 0, "why"}, std::nullopt, {west}));
  EXPECT_TRUE(unknown["satellites"][0]["azimuthMagnetic"].is_null());
  EXPECT_TRUE(unknown["satellites"][0]["declination"].is_null());
  EXPECT_TRUE(unknown["satellites"][0]["mountElevation"].is_null());
  EXPECT_TRUE(unknown["declination"]["value"].is_null());
  EXPECT_TRUE(unknown["dishOffset"].is_null());
}

TEST(PointingPlan, TheDishDirectionIsTheAimedLookAnglesWithTheError) {
  const Site berlin{52.52, 13.405, 0};
  const LookAngles look = lookAngles(berlin, 19.2);
  // A simulated dish meant for 19.2E, 1.5 degrees east and 0.5 degree low of it.
  const DishDirection dish = dishDirection(berlin, 19.2, 1.5, -0.5);
  EXPECT_NEAR(dish.azimuth, look.azimuth + 1.5, 1e-9);
  EXPECT_NEAR(dish.elevation, look.elevation - 0.5, 1e-9);
  // Across north: a dish just west of a satellite due north stays within 0 to 360.
  const DishDirection west = dishDirection({-45, -7, 0}, -7, -1, 0);
  EXPECT_NEAR(west.azimuth, 359, 1e-6);
}

TEST(PointingPlan, PanelLinesSayDirectionSkewWayAndMount) {
  const Site berlin{52.52, 13.405, 0};
  const SatellitePointing east =
      pointAt(berlin, {"Astra", "19.2E", 19.2}, givenDeclination(5.2), 26.0);
  const std::vector<PointingLine> lines =
      pointingLines(east, dishDirection(berlin, 19.2, 1.0, 0.0));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].label, "Point 19.2E");
  EXPECT_EQ(lines[0].value, "az 172.7° (mag 167.5°)  el 29.7°");
  EXPECT_EQ(lines[1].label, "LNB skew");
  EXPECT_EQ(lines[1].value, "-4.5° anticlockwise from behind  mount el 3.7°");
  EXPECT_EQ(lines[2].label, "Dish points");
  EXPECT_EQ(lines[2].value, "az 173.7°  el 29.7°");

  const SatellitePointing west = pointAt(berlin, {"", "120.0W", -120}, Declination{}, std::nullopt);
  const std::vector<PointingLine> below = pointingLines(west, std::nullopt);
  ASSERT_EQ(below.size(), 2u);
  EXPECT_EQ(below[0].value, "az 306.9°  el -32.1°  below the horizon");
  EXPECT_EQ(below[1].value, "+29.3° clockwise from behind");
}
