#pragma once
// Orbital positions in tenths of a degree, east positive (192 is 19.2E, -300 is 30.0W); their
// names are tuning_text.h's.

// How far apart two positions are along the arc, in tenths (0..1800): 1799E and 1799W are 2 apart.
int orbitalDistance(int a, int b);
