#pragma once
// The simulated receiver's profiles by name, for the tests that build a receiver in process.

#include <gtest/gtest.h>

#include <string>

#include "desktop_support/run_simulator.h"
#include "profile/profile.h"

namespace simtest {

// The profile profiles/NAME.json (a failure to load it fails the test), or the built-in
// receiver's for "".
inline Profile profileNamed(const std::string& name) {
  Profile profile = defaultProfile();
  std::string error;
  if (!name.empty()) {
    EXPECT_TRUE(loadProfile(profilePath(name), &profile, &error)) << error;
  }
  return profile;
}

}  // namespace simtest
