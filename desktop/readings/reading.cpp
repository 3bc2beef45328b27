/*
 * Parses the leading number of the SNR widget's text with strtod, and gives NaN when none is
 * found.
 */
#include "reading.h"

#include <cmath>
#include <cstdlib>

double shownSnr(const Reading& reading) {
  const std::string& text = reading.texts[0];
  const char* start = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  return end == start ? std::nan("") : value;
}
