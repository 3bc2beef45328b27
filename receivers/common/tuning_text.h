#pragma once
// Orbital positions and transponders as the program's texts name them, for every receiver.

#include <string>

#include "host/edvb.h"

// "19.2E", "30.0W", "0.0E", from tenths of a degree east (west negative).
std::string orbitalPositionName(int position);
// "11836 MHz H  27500 kSym  19.2E", "474.000 MHz", "nothing" for nullptr.
std::string transponderText(const eTransponder* tp);
