#include "orbital_position.h"

#include <cstdlib>

bool parseOrbitalPosition(const std::string& text, int* position) {
  // One to three digits, an optional tenth, and E or W.
  size_t i = 0;
  int whole = 0;
  while (i < text.size() && i < 3 && text[i] >= '0' && text[i] <= '9')
    whole = whole * 10 + (text[i++] - '0');
  if (i == 0)
    return false;
  int tenth = 0;
  if (i < text.size() && text[i] == '.') {
    if (i + 1 >= text.size() || text[i + 1] < '0' || text[i + 1] > '9')
      return false;
    tenth = text[i + 1] - '0';
    i += 2;
  }
  if (i + 1 != text.size() || (text[i] != 'E' && text[i] != 'W'))
    return false;
  const int tenths = whole * 10 + tenth;
  if (tenths > 1800)
    return false;
  *position = text[i] == 'E' ? tenths : -tenths;
  return true;
}

std::string orbitalPositionName(int position) {
  const int tenths = position < 0 ? -position : position;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
         (position < 0 ? "W" : "E");
}

int orbitalDistance(int a, int b) {
  const int apart = std::abs(a - b) % 3600;
  return apart > 1800 ? 3600 - apart : apart;
}
