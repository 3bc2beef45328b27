/*
 * Measures the shorter arc between two positions, wrapping at 3600 tenths.
 */
#include "orbital_position.h"

#include <cstdlib>

int orbitalDistance(int a, int b) {
  const int apart = std::abs(a - b) % 3600;
  // 1799 and -1799 are 3598 apart one way, so 3600 - 3598 = 2.
  return apart > 1800 ? 3600 - apart : apart;
}
