// The installation file's "site" (where the dish stands) and "dish" (its offset angle), which
// --pointing and the panel read: taken when right, refused with the file, line and place when
// not.

#include <gtest/gtest.h>

#include <string>

#include "installation.h"

namespace {
// Every parse runs under the name dish.json, which every error message must begin with.
bool parse(const std::string& text, Installation* installation, std::string* error) {
  return parseInstallation(text, "dish.json", ".", "/nonexistent", installation, error);
}
}  // namespace

TEST(InstallationSite, SiteAndOffsetAreTakenWithTheHeightOptional) {
  Installation installation;
  std::string error;
  ASSERT_TRUE(
      parse("{\"site\": {\"latitude\": 52.52, \"longitude\": 13.405, \"height\": 34},\n"
            " \"dish\": {\"offset\": 26.5}}",
            &installation, &error))
      << error;
  ASSERT_TRUE(installation.site && installation.dishOffset);
  EXPECT_DOUBLE_EQ(installation.site->latitude, 52.52);
  EXPECT_DOUBLE_EQ(installation.site->longitude, 13.405);
  EXPECT_DOUBLE_EQ(installation.site->height, 34);
  EXPECT_DOUBLE_EQ(*installation.dishOffset, 26.5);

  // The same Installation is reused: the second parse leaves dishOffset empty although the first
  // set it, and the third parse clears site, so no field is kept from an earlier parse. A missing
  // height becomes 0.
  ASSERT_TRUE(parse("{\"site\": {\"latitude\": -33, \"longitude\": -70}}", &installation, &error))
      << error;
  ASSERT_TRUE(installation.site);
  EXPECT_DOUBLE_EQ(installation.site->height, 0);
  EXPECT_FALSE(installation.dishOffset);

  ASSERT_TRUE(parse("{}", &installation, &error)) << error;
  EXPECT_FALSE(installation.site);
  EXPECT_FALSE(installation.dishOffset);
}

TEST(InstallationSite, BadSitesAndOffsetsAreRefusedAtTheirPlace) {
  struct Case {
    const char* json;
    const char* says;  // what the one line holds
  };
  const Case cases[] = {
      {"{\n\"site\": {\"latitude\": 91, \"longitude\": 0}}",
       "dish.json:2: at /site: the latitude 91 is out of range (-90 to 90 degrees)"},
      {"{\"site\": {\"latitude\": 0, \"longitude\": -180.5}}",
       "the longitude -180.5 is out of range"},
      {"{\"site\": {\"latitude\": 0, \"longitude\": 0, \"height\": 12000}}",
       "the height 12000 is out of range"},
      {"{\"site\": {\"latitude\": 52}}", "missing field \"longitude\""},
      {"{\"site\": {\"latitude\": \"52.5\", \"longitude\": 13}}",
       "at /site/latitude: expected a number"},
      {"{\"site\": {\"lat\": 52, \"longitude\": 13}}", "at /site/lat: unknown field"},
      {"{\"site\": [52, 13]}", "at /site: expected an object"},
      {"{\"dish\": {\"offset\": 90}}",
       "at /dish/offset: the offset angle 90 is out of range (0 to below 90 degrees)"},
      {"{\"dish\": {\"offset\": -1}}", "at /dish/offset: the offset angle -1 is out of range"},
      {"{\"dish\": {}}", "missing field \"offset\""},
      {"{\"dish\": {\"offset\": 20, \"size\": 80}}", "at /dish/size: unknown field"},
  };
  // A fresh Installation and error string for each case keep the cases apart.
  for (const Case& c : cases) {
    Installation installation;
    std::string error;
    EXPECT_FALSE(parse(c.json, &installation, &error)) << c.json;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.json << "\n" << error;
    EXPECT_EQ(error.rfind("dish.json:", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}
