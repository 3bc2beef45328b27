// The reading event's "pointing" from the program's pointing: every figure from its own source,
// absent without a site, magnetic figures and the mount elevation null where not known.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "page_pointing.h"
#include "snapshot_json.h"

namespace {
nlohmann::json typed(const std::optional<PointingNow>& now) {
  FinderSnapshot s;
  s.pointing = pagePointing(now);
  return nlohmann::json::parse(compactJson(typedReading(s, 1)));
}

const Site kSydney{-33.87, 151.21, 58};
}  // namespace

TEST(WebPagePointing, EveryFigureComesFromItsOwnSource) {
  const Declination declination = givenDeclination(12.6);
  // 19.2E is below Sydney's horizon: the figures are still there, and say so.
  const PointingNow now{pointAt(kSydney, {"Astra", "19.2E", 19.2}, declination, 22.0), declination,
                        dishDirection(kSydney, 19.2, 0.75, -0.25)};
  const LookAngles look = lookAngles(kSydney, 19.2);
  const nlohmann::json p = typed(now)["pointing"];
  EXPECT_EQ(p["satellite"], "19.2E");
  EXPECT_DOUBLE_EQ(p["azimuthTrue"].get<double>(), look.azimuth);
  EXPECT_DOUBLE_EQ(p["azimuthMagnetic"].get<double>(), look.azimuth - 12.6);
  EXPECT_DOUBLE_EQ(p["declination"].get<double>(), 12.6);
  EXPECT_DOUBLE_EQ(p["elevation"].get<double>(), look.elevation);
  EXPECT_DOUBLE_EQ(p["mountElevation"].get<double>(), look.elevation - 22.0);
  EXPECT_DOUBLE_EQ(p["skew"].get<double>(), look.skew);
  EXPECT_EQ(p["belowHorizon"], true);
  EXPECT_NEAR(p["dish"]["azimuth"].get<double>(), look.azimuth + 0.75, 1e-9);
  EXPECT_NEAR(p["dish"]["elevation"].get<double>(), look.elevation - 0.25, 1e-9);
}

TEST(WebPagePointing, UnknownFiguresAreNullAndNoSiteIsNoPointing) {
  const Declination unknown{false, 0, "WMM2025 covers 2025 to 2030, not 2031-01-01"};
  const PointingNow now{pointAt(kSydney, {"Optus", "156.0E", 156}, unknown, std::nullopt), unknown,
                        std::nullopt};
  const nlohmann::json p = typed(now)["pointing"];
  EXPECT_TRUE(p["azimuthMagnetic"].is_null());
  EXPECT_TRUE(p["declination"].is_null());
  EXPECT_TRUE(p["mountElevation"].is_null());
  EXPECT_TRUE(p["dish"].is_null());
  EXPECT_EQ(p["belowHorizon"], false);
  EXPECT_FALSE(typed(std::nullopt).contains("pointing"));
}
