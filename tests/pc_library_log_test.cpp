// libdvbv5's own words while the program looks for cards: its errors and warnings reach
// standard error, its chatter does not.

#include <syslog.h>

#include <gtest/gtest.h>

#include <string>

#include "library_log.h"

namespace {

std::string lineFor(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = libdvbv5LogLine(level, format, args);
  va_end(args);
  return line;
}

TEST(Libdvbv5Log, ErrorsAndWarningsGoThroughInOneLineAndTheRestStaysOut) {
  struct Case {
    int level;
    const char* expected;
  };
  const Case cases[] = {
      {LOG_EMERG, "libdvbv5: /dev/dvb/adapter0/frontend0: Device or resource busy (16)\n"},
      {LOG_CRIT, "libdvbv5: /dev/dvb/adapter0/frontend0: Device or resource busy (16)\n"},
      {LOG_ERR, "libdvbv5: /dev/dvb/adapter0/frontend0: Device or resource busy (16)\n"},
      {LOG_WARNING, "libdvbv5: /dev/dvb/adapter0/frontend0: Device or resource busy (16)\n"},
      {LOG_NOTICE, ""},
      {LOG_INFO, ""},
      {LOG_DEBUG, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lineFor(c.level, "%s: %s (%d)", "/dev/dvb/adapter0/frontend0",
                      "Device or resource busy", 16),
              c.expected)
        << c.level;
  }
  // A message that ends its own line is not given a second end.
  EXPECT_EQ(lineFor(LOG_ERR, "udev_new failed\n"), "libdvbv5: udev_new failed\n");
  // A long message is whole.
  const std::string longer(5000, 'x');
  EXPECT_EQ(lineFor(LOG_WARNING, "%s", longer.c_str()), "libdvbv5: " + longer + "\n");
}

TEST(Libdvbv5Log, TheLogFunctionWritesOnStandardError) {
  testing::internal::CaptureStderr();
  libdvbv5Log(LOG_ERR, "can't open %s", "/dev/dvb/adapter3/frontend0");
  libdvbv5Log(LOG_INFO, "Found dvb %s", "frontend");
  libdvbv5Log(LOG_DEBUG, "looking at %d devices", 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "libdvbv5: can't open /dev/dvb/adapter3/frontend0\n");
}

}  // namespace
