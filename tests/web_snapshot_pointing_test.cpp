// The reading event carries where to point the dish in the shape the page and the panel share:
// null without a site, else the satellite's look angles, and where the simulated dish points.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "snapshot_json.h"

namespace {
nlohmann::json eventData(const FinderSnapshot& snapshot) {
  const std::string event = readingEvent(snapshot, 7);
  const size_t dataAt = event.find("\ndata: ");
  EXPECT_NE(dataAt, std::string::npos) << event;
  return nlohmann::json::parse(event.substr(dataAt + 7, event.size() - 2 - dataAt - 7));
}
}  // namespace

TEST(WebSnapshotPointing, NullWithoutASiteAndTheSharedShapeWithOne) {
  FinderSnapshot none;
  const nlohmann::json without = eventData(none);
  ASSERT_TRUE(without.contains("pointing"));
  EXPECT_TRUE(without["pointing"].is_null());

  const Site berlin{52.52, 13.405, 0};
  const Declination declination = givenDeclination(4.5);
  FinderSnapshot with;
  with.pointing = PointingNow{pointAt(berlin, {"Astra", "19.2E", 19.2}, declination, 26.0),
                              declination, dishDirection(berlin, 19.2, 0.5, -0.25)};
  const nlohmann::json p = eventData(with)["pointing"];
  const LookAngles look = lookAngles(berlin, 19.2);
  EXPECT_EQ(p["satellite"], "19.2E");
  EXPECT_NEAR(p["azimuthTrue"].get<double>(), look.azimuth, 0.005);
  EXPECT_NEAR(p["azimuthMagnetic"].get<double>(), look.azimuth - 4.5, 0.005);
  EXPECT_NEAR(p["declination"].get<double>(), 4.5, 1e-9);
  EXPECT_NEAR(p["elevation"].get<double>(), look.elevation, 0.005);
  EXPECT_NEAR(p["mountElevation"].get<double>(), look.elevation - 26, 0.005);
  EXPECT_NEAR(p["skew"].get<double>(), look.skew, 0.005);
  EXPECT_EQ(p["belowHorizon"], false);
  EXPECT_NEAR(p["dish"]["azimuth"].get<double>(), look.azimuth + 0.5, 0.005);
  EXPECT_NEAR(p["dish"]["elevation"].get<double>(), look.elevation - 0.25, 0.005);
}
