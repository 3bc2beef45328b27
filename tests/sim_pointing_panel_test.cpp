// Where to point the dish in a run: with a site the panel says it for the satellite tuned, and
// where the simulated dish points for comparison; without one it says nothing of it.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "desktop_support/run_simulator.h"
#include "finder_session.h"
#include "pointing_run.h"
#include "simulated_receiver.h"

using namespace simtest;

namespace {
// On the first idle call it moves virtual time on by a fixed 1500 ms and hands the session to the
// callback once. Every idle call posts Exit, so the plug-in closes right after the look.
class LookAfter : public eInputDriver {
 public:
  LookAfter(FinderSession& s, std::function<void(FinderSession&)> f)
      : session(s), look(std::move(f)) {}
  void idle(eMainloop& loop) override {
    // The flag keeps the callback to a single call even if the loop goes idle again before the
    // posted Exit is handled.
    if (!looked) {
      looked = true;
      loop.advance(1500);
      look(session);
    }
    loop.postKey(eKey::exit);
  }

 private:
  FinderSession& session;
  std::function<void(FinderSession&)> look;
  bool looked = false;
};

// Returns the first row whose label matches exactly, or null, so a test can assert that a row
// exists or that it is absent.
const PanelRow* rowLabelled(const PanelView& view, const std::string& label) {
  for (const PanelRow& row : view.rows) {
    if (row.label == label)
      return &row;
  }
  return nullptr;
}

// The pointing context has to be set before the module loads and runs, so the panel knows the site
// from its first refresh. Passing nullopt means the run has no site at all.
void runWith(const Profile& profile, std::optional<PointingContext> where,
             const std::function<void(FinderSession&)>& look) {
  FinderSession session(eMainloop::Time::virtualTime, simulatedReceiver(profile));
  session.setPointingContext(where);
  std::string error;
  // An ASSERT failure in a void helper returns only from runWith, so the caller's later statements
  // still run.
  ASSERT_TRUE(session.loadModule(VEVOVUVADO_MODULE_PATH, &error)) << error;
  LookAfter driver(session, look);
  session.runPlugin(driver);
}

// Latitude, longitude and height in metres, in the same order as the Site literals used elsewhere
// in these tests.
const Site kBerlin{52.52, 13.405, 34};
}  // namespace

TEST(SimPointingPanel, SaysWhereToPointAtTheTunedSatelliteAndWhereTheDishPoints) {
  const Profile profile = defaultProfile();  // tuned to 19.2E, the dish aimed at it
  // A dish offset of 26.0 and a given declination of 4.4. The magnetic azimuth is the true azimuth
  // less 4.4 (172.7 gives 168.3), and the mount elevation is the look elevation less 26.0 (29.7
  // gives 3.7).
  const PointingContext where{kBerlin, 26.0, givenDeclination(4.4)};
  runWith(profile, where, [&](FinderSession& session) {
    // The pointing error adds to the look angles: the dish points at az 172.7 + 1.0 = 173.7 and el
    // 29.7 - 0.5 = 29.2, as the "Dish points" row shows.
    ASSERT_TRUE(session.receiver().setPointingError(1.0, -0.5));
    const std::optional<PointingNow> now = session.pointingNow();
    ASSERT_TRUE(now);
    const LookAngles look = lookAngles(kBerlin, 19.2);
    EXPECT_EQ(now->pointing.satellite.position, "19.2E");
    EXPECT_NEAR(now->pointing.look.azimuth, look.azimuth, 1e-9);
    EXPECT_NEAR(*now->pointing.azimuthMagnetic, look.azimuth - 4.4, 1e-9);
    EXPECT_NEAR(*now->pointing.mountElevation, look.elevation - 26.0, 1e-9);
    ASSERT_TRUE(now->dish);
    EXPECT_NEAR(now->dish->azimuth, look.azimuth + 1.0, 1e-9);
    EXPECT_NEAR(now->dish->elevation, look.elevation - 0.5, 1e-9);

    const PanelView panel = session.panel();
    const PanelRow* point = rowLabelled(panel, "Point 19.2E");
    const PanelRow* skew = rowLabelled(panel, "LNB skew");
    const PanelRow* dish = rowLabelled(panel, "Dish points");
    ASSERT_TRUE(point && skew && dish);
    // Each value is shown to one decimal.
    EXPECT_EQ(point->value, "az 172.7° (mag 168.3°)  el 29.7°");
    EXPECT_EQ(skew->value, "-4.5° anticlockwise from behind  mount el 3.7°");
    EXPECT_EQ(dish->value, "az 173.7°  el 29.2°");
  });
}

TEST(SimPointingPanel, NothingWithoutASiteOrASatellite) {
  // With no context there is nothing to compute, so the panel leaves out even the LNB skew row.
  runWith(defaultProfile(), std::nullopt, [](FinderSession& session) {
    EXPECT_FALSE(session.pointingNow());
    EXPECT_FALSE(rowLabelled(session.panel(), "LNB skew"));
  });
  Profile terrestrial = defaultProfile();
  std::string error;
  ASSERT_TRUE(loadProfile(profilePath("terrestrial"), &terrestrial, &error)) << error;
  // A site alone is not enough: the terrestrial receiver tunes no satellite, so there is still no
  // pointing and no skew row.
  runWith(terrestrial, PointingContext{kBerlin, std::nullopt, Declination{}},
          [](FinderSession& session) {
            EXPECT_FALSE(session.pointingNow());
            EXPECT_FALSE(rowLabelled(session.panel(), "LNB skew"));
          });
}

// A run's site comes from --site or the installation file (a card's), whatever its satellites
// are called: a card's --satellite names a scan table or a channel file, not a position.
TEST(SimPointingPanel, ARunsSiteComesFromTheOptionsOrTheInstallationFile) {
  const std::string folder = freshFolder();
  writeFile(folder + "/dish.json",
            "{\"satellites\": [{\"channels\": \"a.conf\", \"position\": \"19.2E\"}],\n"
            " \"site\": {\"latitude\": 48.2, \"longitude\": 16.37, \"height\": 200},\n"
            " \"dish\": {\"offset\": 24}}\n");
  const std::string magnetic = VEVOVUVADO_SOURCE_DIR "/desktop/pointing/data";
  std::string error;
  std::optional<PointingContext> where;

  // A card run with an installation file: the site, its height and the dish offset 24 all come
  // from the file, and the declination comes from the "3" given as text.
  SimOptions card;
  card.adapter = 0;
  card.installation = folder + "/dish.json";
  card.declination = "3";
  ASSERT_TRUE(pointingContextFromOptions(card, magnetic, 0, &where, &error)) << error;
  ASSERT_TRUE(where);
  EXPECT_DOUBLE_EQ(where->site.latitude, 48.2);
  EXPECT_DOUBLE_EQ(where->site.height, 200);
  EXPECT_EQ(where->dishOffset, 24.0);
  EXPECT_TRUE(where->declination.known);
  EXPECT_DOUBLE_EQ(where->declination.degrees, 3);

  // --site replaces only the site. The dish offset still comes from the installation file.
  card.site = "40.4,-3.7";
  ASSERT_TRUE(pointingContextFromOptions(card, magnetic, 0, &where, &error)) << error;
  ASSERT_TRUE(where);
  EXPECT_DOUBLE_EQ(where->site.latitude, 40.4);
  EXPECT_EQ(where->dishOffset, 24.0) << "the dish is still the installation's";

  // Satellite names (a file path and a name) give no position or site to this function: it
  // succeeds but leaves no context.
  SimOptions named;
  named.adapter = 0;
  named.satellites = {folder + "/Astra.conf", "Hotbird-13.0E"};
  ASSERT_TRUE(pointingContextFromOptions(named, magnetic, 0, &where, &error)) << error;
  EXPECT_FALSE(where) << "no site given";
  named.site = "40.4,-3.7,650";
  ASSERT_TRUE(pointingContextFromOptions(named, magnetic, 0, &where, &error)) << error;
  ASSERT_TRUE(where);
  EXPECT_FALSE(where->dishOffset);
  // The 0 passed as the third argument is the time given to the magnetic model. With no
  // declination given, the model's answer is used, and for that time it is not known.
  EXPECT_FALSE(where->declination.known) << "1970 is outside the model's years";
}
