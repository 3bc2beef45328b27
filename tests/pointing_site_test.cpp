// Where the dish stands, as a person types it: what is taken, and what is refused in one line.

#include <gtest/gtest.h>

#include <cmath>

#include "site.h"

// Each parse starts from {1, 2, 3}, so a field left unset would show. A missing height becomes 0,
// the range ends themselves are accepted, ".5" and "7." are taken, and "-0" compares equal to 0.
TEST(PointingSite, TakesLatitudeLongitudeAndAnOptionalHeight) {
  struct Case {
    const char* text;
    Site site;
  };
  const Case cases[] = {
      {"52.52,13.405,34", {52.52, 13.405, 34}},
      {"52.52,13.405", {52.52, 13.405, 0}},
      {"-33.9,-70", {-33.9, -70, 0}},
      {"90,180,-1000", {90, 180, -1000}},
      {"-90,-180,9000", {-90, -180, 9000}},
      {"0,0,0", {0, 0, 0}},
      {".5,7.", {0.5, 7, 0}},
      {"-0,-0.0", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Filled with values that no case expects, so a field the parser did not write would fail the
    // check.
    Site site{1, 2, 3};
    std::string error;
    ASSERT_TRUE(parseSiteText(c.text, &site, &error)) << c.text << ": " << error;
    EXPECT_DOUBLE_EQ(site.latitude, c.site.latitude) << c.text;
    EXPECT_DOUBLE_EQ(site.longitude, c.site.longitude) << c.text;
    EXPECT_DOUBLE_EQ(site.height, c.site.height) << c.text;
  }
}

// Only the start of each message is compared (rfind at 0). Signs other than minus, exponents, hex,
// spaces, empty fields and a 500-digit number are all refused, and a newline in the input appears
// escaped, so the message stays one line.
TEST(PointingSite, RefusesWhatIsNotASiteInOneLineThatSaysWhy) {
  struct Case {
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"90.001,0", "the latitude 90.001 is out of range (-90 to 90 degrees)"},
      {"-91,0", "the latitude -91 is out of range"},
      {"0,180.5", "the longitude 180.5 is out of range (-180 to 180 degrees)"},
      {"0,-181", "the longitude -181 is out of range"},
      {"0,0,9001", "the height 9001 is out of range (-1000 to 9000 m)"},
      {"0,0,-1001", "the height -1001 is out of range"},
      {"nan,0", "the latitude is not a plain decimal number: \"nan\""},
      {"0,inf", "the longitude is not a plain decimal number: \"inf\""},
      {"0,0,NaN", "the height is not a plain decimal number: \"NaN\""},
      {"1e1,0", "the latitude is not a plain decimal number"},
      {"0x10,0", "the latitude is not a plain decimal number"},
      {"+5,0", "the latitude is not a plain decimal number"},
      {"52.52N,13.4E", "the latitude is not a plain decimal number: \"52.52N\""},
      {" 52,13", "the latitude is not a plain decimal number"},
      {"52,", "the longitude is not a plain decimal number: \"\""},
      {",13", "the latitude is not a plain decimal number: \"\""},
      {"52..1,13", "the latitude is not a plain decimal number"},
      {"-,13", "the latitude is not a plain decimal number"},
      {".,13", "the latitude is not a plain decimal number"},
      {"52", "expected LAT,LON or LAT,LON,HEIGHT_M"},
      {"52;13", "expected LAT,LON or LAT,LON,HEIGHT_M"},
      {"1,2,3,4", "expected LAT,LON or LAT,LON,HEIGHT_M"},
      {std::string("52\n,13"), "the latitude is not a plain decimal number: \"52\\n\""},
      {std::string(500, '9') + ",0", "the latitude is not a plain decimal number"},
  };
  for (const Case& c : cases) {
    Site site{1, 2, 3};
    std::string error;
    EXPECT_FALSE(parseSiteText(c.text, &site, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << c.text << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // Even the 500-digit input must give a message under 160 characters, so the offending text
    // cannot be echoed in full.
    EXPECT_LT(error.size(), 160u) << error;
    // A refused text must leave the caller's site as it was.
    EXPECT_DOUBLE_EQ(site.latitude, 1) << "a refused site leaves the old one";
  }
}

// checkSite refuses NaN and infinite values, which parseSiteText's plain-decimal rule never lets
// through; its message says "out of range".
TEST(PointingSite, CheckRefusesWhatNoTextCanSay) {
  const Site bad[] = {{std::nan(""), 0, 0}, {0, INFINITY, 0}, {0, 0, -INFINITY}, {0, 0, NAN}};
  for (const Site& site : bad) {
    std::string error;
    EXPECT_FALSE(checkSite(site, &error));
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
  }
}
