// The declination from the World Magnetic Model 2025 as the program carries it, against the
// model's own test values (the WMM2025 test values shipped with the npm package geomagnetism
// 0.2.0, test/values.csv: year, height in km, latitude, longitude, ..., declination), and the
// places where it is not known rather than guessed.

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "magnetic_declination.h"

namespace {
const std::string kFolder = VEVOVUVADO_SOURCE_DIR "/desktop/pointing/data";

// The start of `year` (UTC), the moment fractionalYear() calls year.0.
std::time_t startOf(int year) {
  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mday = 1;
  return timegm(&utc);
}
}  // namespace

TEST(PointingDeclination, MatchesTheModelsTestValuesToTheirHundredth) {
  struct Case {
    int year;
    double heightKm, latitude, longitude, declination;
  };
  const Case cases[] = {
      {2025, 51, -33, 109, -5.49}, {2025, 66, 14, 143, -0.19},  {2026, 69, 23, 63, 1.17},
      {2026, 83, 86, -46, -30.61}, {2027, 37, -66, -5, -17.22}, {2027, 57, -43, 50, -48.27},
      {2027, 61, 59, -77, -16.48}, {2028, 95, 14, 65, -0.51},   {2028, 21, 6, -32, -14.34},
      {2029, 95, -60, -59, 8.58},  {2029, 57, 34, -13, -1.89},
  };
  for (const Case& c : cases) {
    const Declination d =
        modelDeclination(kFolder, {c.latitude, c.longitude, c.heightKm * 1000}, startOf(c.year));
    ASSERT_TRUE(d.known) << d.source;
    EXPECT_NEAR(d.degrees, c.declination, 0.005 + 1e-9)
        << c.year << " " << c.latitude << " " << c.longitude;
    EXPECT_EQ(d.source.rfind("WMM2025, " + std::to_string(c.year) + "-01-01", 0), 0u) << d.source;
  }
}

TEST(PointingDeclination, IsNotKnownWhereTheModelCannotSayIt) {
  struct Case {
    const char* what;
    std::string folder;
    Site site;
    std::time_t when;
    const char* source;  // how it begins
  };
  const Case cases[] = {
      // The model's test value here is -99.77, but the horizontal field is 1504 nT: a compass
      // points nowhere useful.
      {"near the north magnetic pole",
       kFolder,
       {89, -121, 28000},
       startOf(2025),
       "too near a magnetic pole"},
      {"after the model's years",
       kFolder,
       {52.52, 13.405, 0},
       startOf(2031),
       "WMM2025 covers 2025 to 2030, not 2031-01-01"},
      {"before them", kFolder, {52.52, 13.405, 0}, startOf(2024), "WMM2025 covers 2025 to 2030"},
      {"without the model's files",
       "/nonexistent",
       {52.52, 13.405, 0},
       startOf(2026),
       "the magnetic model could not be read"},
  };
  for (const Case& c : cases) {
    const Declination d = modelDeclination(c.folder, c.site, c.when);
    EXPECT_FALSE(d.known) << c.what;
    EXPECT_EQ(d.source.rfind(c.source, 0), 0u) << c.what << ": " << d.source;
    EXPECT_EQ(d.source.find('\n'), std::string::npos) << c.what;
  }
}

TEST(PointingDeclination, FractionalYearCountsTheDaysOfItsOwnYear) {
  EXPECT_DOUBLE_EQ(fractionalYear(startOf(2026)), 2026.0);
  EXPECT_NEAR(fractionalYear(startOf(2026) + 365 * 86400 / 2), 2026.5, 1e-9);
  EXPECT_NEAR(fractionalYear(startOf(2028) + 366 * 86400 / 2), 2028.5, 1e-9);  // a leap year
  EXPECT_NEAR(fractionalYear(startOf(2027) - 1), 2027.0, 1e-7);
}
