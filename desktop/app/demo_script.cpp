/*
 * Holds the built-in demonstration as one script text: the dish starts on a neighbouring
 * satellite, moves off, sweeps east in quarter-degree steps every 250 ms, settles near the peak,
 * then the green key is pressed twice.
 */
#include "demo_script.h"

namespace {
// A raw string keeps the script's # comments and line breaks as written; being static, its pointer
// stays valid for the whole run.
const char kDemoScript[] =
    R"(# Start on the neighbour 6.2 degrees west, which sends the same carrier: the finder locks,
# and the tables it broadcasts say it is the wrong satellite.
dish -6.2 0.3
wait 1000
toggle sound
wait 3500
# Off it, and well off the satellite wanted.
dish -4.0 0.5
wait 500
# Sweep east across the satellite, a quarter degree every quarter second.
dish -3.75 0.5
wait 250
dish -3.5 0.5
wait 250
dish -3.25 0.5
wait 250
dish -3.0 0.5
wait 250
dish -2.75 0.5
wait 250
dish -2.5 0.5
wait 250
dish -2.25 0.4
wait 250
dish -2.0 0.4
wait 250
dish -1.75 0.3
wait 250
dish -1.5 0.3
wait 250
dish -1.25 0.2
wait 250
dish -1.0 0.2
wait 250
dish -0.75 0.1
wait 250
dish -0.5 0.1
wait 250
dish -0.25 0.05
wait 250
dish 0.0 0.0
wait 250
dish 0.25 0.0
wait 250
dish 0.5 0.0
wait 250
dish 0.75 0.0
wait 250
dish 1.0 0.0
wait 250
# Back onto the peak and leave it there, until the tables confirm the satellite.
dish 0.6 0.0
wait 250
dish 0.3 0.0
wait 250
dish 0.1 0.0
wait 3500
# The green key switches to the compact layout and back.
key green
wait 1000
key green
wait 1000
)";
}  // namespace

const char* demoScriptText() {
  return kDemoScript;
}
