#pragma once
// --pointing: where to point the dish from the site, for each satellite, without a card: the
// site, the dish's offset and the satellites from the options, the installation file or the
// simulated receiver, and the declination from the user or the World Magnetic Model.

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "pointing_plan.h"
#include "profile/profile.h"

struct PointingSetup {
  std::optional<Site> site;  // none: not given anywhere
  std::optional<double> dishOffset;
  Declination declination;
  std::vector<PointedSatellite> satellites;
};

// The setup from the options (--site, --declination, --satellite, --installation) and the
// simulated receiver's `profile`; the World Magnetic Model is read from `magneticFolder` for
// the time `now`. False with `error` set to one line for a bad site, declination, satellite
// or installation file.
bool pointingSetupFromOptions(const SimOptions& options, const Profile& profile,
                              const std::string& magneticFolder, std::time_t now,
                              PointingSetup* setup, std::string* error);

// The site, offset and declination from the options and the installation file, for the panel
// and the page of a run; nullopt in `context` where no site is given. False with `error` set to
// one line for a bad site, declination or installation file.
bool pointingContextFromOptions(const SimOptions& options, const std::string& magneticFolder,
                                std::time_t now, std::optional<PointingContext>* context,
                                std::string* error);

// Prints the table (or with `json` the JSON) to `out`. False with `error` set to one line
// when there is no site or no satellite to point at.
bool printPointing(const PointingSetup& setup, bool json, std::FILE* out, std::string* error);
