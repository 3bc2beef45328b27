#pragma once
// The page's pointing (finder_snapshot.h) from the program's (pointing_plan.h): the figures the
// reading event carries as "pointing".

#include <optional>

#include "finder_snapshot.h"
#include "pointing_plan.h"

// nullopt where the program has none (no site, or no satellite tuned).
std::optional<PagePointing> pagePointing(const std::optional<PointingNow>& now);
