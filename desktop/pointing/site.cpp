/*
 * Parses and validates a site typed as LAT,LON or LAT,LON,HEIGHT, and formats a site for display.
 * parseSiteText() splits on commas, accepts each part only as a plain decimal, then range-checks
 * the whole site with checkSite(). It writes to *site only when everything passes; every failure
 * writes one sentence to *error and returns false.
 */
#include "site.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "input/shown_text.h"

namespace {
std::vector<std::string> commaParts(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    // With no comma left, find returns npos and substr takes the rest, so "a,,b" gives three parts
    // and an empty text gives one empty part.
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos)
      return parts;
    start = comma + 1;
  }
}

std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

bool inRange(const char* what, double value, double min, double max, const char* unit,
             std::string* error) {
  if (std::isfinite(value) && value >= min && value <= max)
    return true;
  *error = std::string("the ") + what + " " + shortNumber(value) + " is out of range (" +
           shortNumber(min) + " to " + shortNumber(max) + unit + ")";
  return false;
}
}  // namespace

bool parsePlainNumber(const std::string& text, double* value) {
  // Only digits, at most one point and one leading minus pass, so "+1", "1e3", " 1" and "-" are
  // all refused before from_chars runs.
  size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  bool digit = false;
  bool point = false;
  for (size_t k = i; k < text.size(); ++k) {
    const char c = text[k];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit)
    return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars must consume the whole text, and a number outside the range of double is refused
  // through `problem`.
  const auto [end, problem] = std::from_chars(first, last, *value);
  return problem == std::errc() && end == last;
}

bool checkSite(const Site& site, std::string* error) {
  return inRange("latitude", site.latitude, -90, 90, " degrees", error) &&
         inRange("longitude", site.longitude, -180, 180, " degrees", error) &&
         inRange("height", site.height, kMinSiteHeight, kMaxSiteHeight, " m", error);
}

bool checkDishOffset(double degrees, std::string* error) {
  if (std::isfinite(degrees) && degrees >= 0 && degrees < 90)
    return true;
  *error = "the offset angle " + shortNumber(degrees) + " is out of range (0 to below 90 degrees)";
  return false;
}

bool parseSiteText(const std::string& text, Site* site, std::string* error) {
  const std::vector<std::string> parts = commaParts(text);
  if (parts.size() < 2 || parts.size() > 3) {
    *error =
        "expected LAT,LON or LAT,LON,HEIGHT_M in decimal degrees and metres, like "
        "52.52,13.405,34";
    return false;
  }
  static const char* const kNames[] = {"latitude", "longitude", "height"};
  double values[3] = {0, 0, 0};
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!parsePlainNumber(parts[i], &values[i])) {
      *error = std::string("the ") + kNames[i] +
               " is not a plain decimal number: " + quotedText(parts[i]);
      return false;
    }
  }
  // With only two parts the height stays 0.
  const Site parsed{values[0], values[1], values[2]};
  if (!checkSite(parsed, error))
    return false;
  *site = parsed;
  return true;
}

std::string siteText(const Site& site) {
  char text[96];
  // Hemisphere letters replace the signs: -33.8688,151.2093 prints as "33.8688 S 151.2093 E, 0 m".
  std::snprintf(text, sizeof text, "%.4f %c %.4f %c, %.0f m", std::fabs(site.latitude),
                site.latitude < 0 ? 'S' : 'N', std::fabs(site.longitude),
                site.longitude < 0 ? 'W' : 'E', site.height);
  return text;
}
