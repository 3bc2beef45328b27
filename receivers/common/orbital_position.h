#pragma once
// An orbital position in tenths of a degree, east positive (192 is 19.2E, -300 is 30.0W), and its
// name as scan tables and people write it.

#include <string>

// "19.2E", "30W" -> 192, -300. One to three digits, an optional tenth, and E or W; at most 180.0.
bool parseOrbitalPosition(const std::string& text, int* position);
// 192 -> "19.2E", -300 -> "30.0W".
std::string orbitalPositionName(int position);
// How far apart two positions are along the arc, in tenths (0..1800): 1799E and 1799W are 2 apart.
int orbitalDistance(int a, int b);
