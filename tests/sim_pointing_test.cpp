// --pointing as a person runs it at home, with no card: the JSON is what the pointing library
// computes for the site, the table says the same, and a bad site is one line and exit code 2.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>

#include "desktop_support/run_simulator.h"
#include "look_angles.h"
#include "magnetic_declination.h"
#include "profile/profile.h"
#include "tuning_text.h"

using namespace simtest;

namespace {
// The magnetic model's data, which the tests below read themselves to compute the expected
// declination.
const std::string kMagneticFolder = VEVOVUVADO_SOURCE_DIR "/desktop/pointing/data";

// Adds --pointing --json to the caller's arguments and requires a clean exit with nothing on
// stderr. It parses without exceptions, so output that is not JSON yields a discarded value, which
// callers check with is_discarded.
nlohmann::json pointingJson(const std::vector<std::string>& more, const std::string& folder) {
  std::vector<std::string> args{"--pointing", "--json"};
  args.insert(args.end(), more.begin(), more.end());
  const SimRun run = runSimulator(folder, args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return nlohmann::json::parse(run.out, nullptr, false);
}

// Compares one satellite entry with lookAngles for the same site. The 0.005 margin accepts any
// value within half a hundredth of the library's, and the extra 1e-9 keeps a value lying exactly
// on that edge from failing through floating-point error.
void expectPointing(const nlohmann::json& p, const Site& site, double longitude,
                    const std::string& position) {
  SCOPED_TRACE(position);
  const LookAngles look = lookAngles(site, longitude);
  EXPECT_EQ(p["satellite"], position);
  EXPECT_NEAR(p["azimuthTrue"].get<double>(), look.azimuth, 0.005 + 1e-9);
  EXPECT_NEAR(p["elevation"].get<double>(), look.elevation, 0.005 + 1e-9);
  EXPECT_NEAR(p["skew"].get<double>(), look.skew, 0.005 + 1e-9);
  EXPECT_EQ(p["belowHorizon"], look.belowHorizon);
}
}  // namespace

TEST(SimPointing, JsonIsWhatTheLibraryComputesForTheSite) {
  const Site sydney{-33.87, 151.21, 58};
  // Three spellings of a position: a plain "156.0E", a named "Astra-19.2E" and an unpadded "177W".
  // The output normalises them to 19.2E and 177.0W, and 177W is checked as longitude -177.
  const nlohmann::json j =
      pointingJson({"--site", "-33.87,151.21,58", "--satellite", "156.0E", "--satellite",
                    "Astra-19.2E", "--satellite", "177W", "--declination", "12.5"},
                   freshFolder());
  ASSERT_FALSE(j.is_discarded());
  ASSERT_EQ(j["satellites"].size(), 3u);
  expectPointing(j["satellites"][0], sydney, 156.0, "156.0E");
  expectPointing(j["satellites"][1], sydney, 19.2, "19.2E");
  expectPointing(j["satellites"][2], sydney, -177.0, "177.0W");
  // Seen from Sydney, 19.2E is under the horizon, and the program still lists it rather than
  // dropping it.
  EXPECT_EQ(j["satellites"][1]["belowHorizon"], true);
  for (const nlohmann::json& p : j["satellites"]) {
    EXPECT_NEAR(p["declination"].get<double>(), 12.5, 1e-9);
    // The expected magnetic azimuth is the true azimuth less the declination, wrapped into 0 to
    // 360: a true azimuth of 5.0 gives -7.5 and then 352.5. The 0.011 margin covers two values
    // that may each be off by up to 0.005.
    double magnetic = p["azimuthTrue"].get<double>() - 12.5;
    magnetic += magnetic < 0 ? 360 : 0;
    EXPECT_NEAR(p["azimuthMagnetic"].get<double>(), magnetic, 0.011);
    // No dish offset was given, so there is no mount elevation to report.
    EXPECT_TRUE(p["mountElevation"].is_null());
  }
  EXPECT_DOUBLE_EQ(j["site"]["latitude"].get<double>(), -33.87);
  EXPECT_DOUBLE_EQ(j["site"]["height"].get<double>(), 58);
  EXPECT_EQ(j["declination"]["source"], "given");
}

TEST(SimPointing, DeclinationComesFromTheMagneticModelWhenNotGiven) {
  const Site berlin{52.52, 13.405, 0};
  // The clock is read before the run, so the test's model reading and the program's are taken at
  // nearly the same moment.
  const std::time_t now = std::time(nullptr);
  const nlohmann::json j =
      pointingJson({"--site", "52.52,13.405", "--satellite", "19.2E"}, freshFolder());
  ASSERT_FALSE(j.is_discarded());
  const Declination model = modelDeclination(kMagneticFolder, berlin, now);
  const nlohmann::json& p = j["satellites"][0];
  // Whether the model knows the declination depends on today's date, so both outcomes are checked
  // rather than assumed.
  if (model.known) {
    EXPECT_NEAR(j["declination"]["value"].get<double>(), model.degrees, 0.011);
    EXPECT_NEAR(p["azimuthMagnetic"].get<double>(), p["azimuthTrue"].get<double>() - model.degrees,
                0.011);
    EXPECT_EQ(j["declination"]["source"].get<std::string>().rfind("WMM2025, ", 0), 0u);
  } else {
    // Outside the model's years: not known, and never invented.
    EXPECT_TRUE(j["declination"]["value"].is_null());
    EXPECT_TRUE(p["azimuthMagnetic"].is_null());
  }
}

TEST(SimPointing, TheInstallationFileGivesSiteOffsetAndSatellitesAndSiteOverridesIt) {
  const std::string folder = freshFolder();
  writeFile(folder + "/dish.json",
            "{\"satellites\": [\n"
            "  {\"channels\": \"a.conf\", \"position\": \"19.2E\", \"name\": \"Astra\"},\n"
            "  {\"channels\": \"h.conf\", \"position\": \"13.0E\", \"name\": \"Hotbird\"}],\n"
            " \"site\": {\"latitude\": 48.2, \"longitude\": 16.37, \"height\": 200},\n"
            " \"dish\": {\"offset\": 24}}\n");
  // The installation file alone supplies the site, the offset 24 and both satellites, listed in
  // the file's order and with the file's names.
  const nlohmann::json fromFile = pointingJson({"--installation", "dish.json"}, folder);
  ASSERT_EQ(fromFile["satellites"].size(), 2u);
  EXPECT_EQ(fromFile["satellites"][0]["name"], "Astra");
  EXPECT_EQ(fromFile["satellites"][1]["name"], "Hotbird");
  expectPointing(fromFile["satellites"][1], {48.2, 16.37, 200}, 13.0, "13.0E");
  // The mount elevation is the look elevation less the file's 24-degree offset.
  EXPECT_NEAR(fromFile["satellites"][1]["mountElevation"].get<double>(),
              lookAngles({48.2, 16.37, 200}, 13.0).elevation - 24, 0.005 + 1e-9);
  EXPECT_EQ(fromFile["dishOffset"], 24.0);

  // --site replaces the file's site, and its height defaults to 0 when omitted. Naming 19.2E picks
  // the file's matching entry, so the name Astra is kept and Hotbird is left out.
  const nlohmann::json overridden = pointingJson(
      {"--installation", "dish.json", "--site", "40.4,-3.7", "--satellite", "19.2E"}, folder);
  ASSERT_EQ(overridden["satellites"].size(), 1u);
  EXPECT_EQ(overridden["satellites"][0]["name"], "Astra");
  expectPointing(overridden["satellites"][0], {40.4, -3.7, 0}, 19.2, "19.2E");
}

TEST(SimPointing, TheTableSaysTheSameAndMarksASatelliteBelowTheHorizon) {
  const SimRun run =
      runSimulator(freshFolder(), {"--pointing", "--site", "52.52,13.405", "--satellite", "19.2E",
                                   "--satellite", "120W", "--declination", "-3"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The site is printed to four decimals. The omitted height shows as 0 m.
  EXPECT_NE(run.out.find("Pointing from 52.5200 N 13.4050 E, 0 m (WGS84)"), std::string::npos)
      << run.out;
  // A negative declination is west: the -3 given is printed as 3.0 W.
  EXPECT_NE(run.out.find("Magnetic declination: 3.0 W (given)"), std::string::npos) << run.out;
  // Azimuth 172.7 true, 175.7 magnetic, elevation 29.7, skew -4.5; 120W below the horizon.
  EXPECT_NE(run.out.find("19.2E       172.7    175.7      29.7      -     -4.5\n"),
            std::string::npos)
      << run.out;
  // The 120W row carries a negative elevation, with no magnetic azimuth or mount figure, and is
  // marked below the horizon.
  EXPECT_NE(run.out.find("-32.1      -     29.3  below the horizon\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("LNB skew: clockwise seen from behind the dish is positive"),
            std::string::npos);
}

TEST(SimPointing, BadSitesAndAskingWithoutOneAreOneLineAndExitCode2) {
  struct Case {
    std::vector<std::string> args;
    const char* says;  // after "vevovuvado-desktop: "
  };
  // Each expected message is only a prefix, and some stop mid-sentence, so only the start of
  // stderr is compared.
  const Case cases[] = {
      {{"--site", "91,0"}, "--site \"91,0\": the latitude 91 is out of range"},
      {{"--site", "0,-180.01"}, "--site \"0,-180.01\": the longitude -180.01 is out of range"},
      {{"--site", "nan,1"}, "--site \"nan,1\": the latitude is not a plain decimal number"},
      {{"--site", "52.5"}, "--site \"52.5\": expected LAT,LON or LAT,LON,HEIGHT_M"},
      {{"--site", "52,13,abc"}, "--site \"52,13,abc\": the height is not a plain decimal number"},
      {{"--site", "52,13", "--declination", "east"}, "--declination \"east\": expected degrees"},
      {{"--site", "52,13", "--declination", "200"}, "--declination \"200\": expected degrees"},
      {{"--site", "52,13", "--satellite", "Astra"}, "--satellite \"Astra\": --pointing needs an"},
      {{"--satellite", "19.2E"}, "--pointing needs the site"},
      {{"--installation", "missing.json", "--site", "52,13"}, "missing.json: cannot be read"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--pointing"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const SimRun run = runSimulator(freshFolder(), args);
    EXPECT_EQ(run.exitCode, 2) << c.says;
    // rfind with position 0 returns 0 only when stderr begins with the tool's name and the
    // expected message.
    EXPECT_EQ(run.err.rfind(std::string("vevovuvado-desktop: ") + c.says, 0), 0u) << run.err;
    // The first newline being the last character means exactly one line, terminated.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// A run (not --pointing) takes the site for its panel and page, and refuses a bad one before
// anything is written.
TEST(SimPointing, ARunRefusesABadSiteBeforeWritingAnything) {
  const std::string folder = freshFolder();
  // A longitude of 200 must be refused before the --out folder is created.
  const SimRun run = runSimulator(folder, {"--headless", "--out", "out", "--site", "52.52,200"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err,
            "vevovuvado-desktop: --site \"52.52,200\": the longitude 200 is out of range (-180 to "
            "180 degrees)\n");
  // stat fails when the path does not exist, which is the proof that nothing was written.
  struct stat st {};
  EXPECT_NE(stat((folder + "/out").c_str(), &st), 0) << "nothing written";
}

// With no satellite named and no installation file, --pointing points at the simulated
// receiver's satellites, in its profile's order.
TEST(SimPointing, WithoutNamesItPointsAtTheSimulatedReceiversSatellites) {
  // The expected order walks the default profile's LNBs and, within each, its satellites, named by
  // orbitalPositionName in the same form the JSON uses.
  std::vector<std::string> expected;
  for (const LnbSpec& lnb : defaultProfile().lnbs) {
    for (const LnbSpec::Satellite& satellite : lnb.satellites)
      expected.push_back(orbitalPositionName(satellite.orbitalPosition));
  }
  // Guards against an empty expectation, which an empty output would match trivially.
  ASSERT_FALSE(expected.empty());
  const nlohmann::json j = pointingJson({"--site", "40.4,-3.7"}, freshFolder());
  std::vector<std::string> got;
  for (const nlohmann::json& p : j["satellites"])
    got.push_back(p["satellite"].get<std::string>());
  EXPECT_EQ(got, expected);
}
