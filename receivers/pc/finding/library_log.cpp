/*
 * Formats libdvbv5's printf-style messages into single prefixed lines and writes only errors and
 * warnings to standard error.
 */
#include "library_log.h"

#include <syslog.h>

#include <cstdio>
#include <vector>

std::string libdvbv5LogLine(int level, const char* format, va_list args) {
  // syslog levels grow less urgent as they rise, so LOG_ERR passes and LOG_NOTICE is dropped.
  if (level > LOG_WARNING || format == nullptr)
    return "";
  va_list measure;
  // Measuring uses up a va_list, so a copy is measured and the original is printed.
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0)
    return "";
  std::vector<char> text(static_cast<size_t>(length) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  std::string message(text.data(), static_cast<size_t>(length));
  // libdvbv5 ends its lines itself with some messages and not with others.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
    message.pop_back();
  return "libdvbv5: " + message + "\n";
}

void libdvbv5Log(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = libdvbv5LogLine(level, format, args);
  va_end(args);
  if (!line.empty())
    std::fputs(line.c_str(), stderr);
}
