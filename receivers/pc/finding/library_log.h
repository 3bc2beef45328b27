#pragma once
// What libdvbv5 says while it looks at the computer's cards. Its errors and warnings are the
// user's to see: when it fails, its own line says why. Its notices, information and debugging
// are noise in a program that says what matters in its own lines.

#include <cstdarg>
#include <string>

// A libdvbv5 log function (dvb_logfunc): errors and warnings (syslog's LOG_WARNING and more
// urgent) as one line "libdvbv5: MESSAGE" on standard error; anything else left out.
void libdvbv5Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The line libdvbv5Log writes for one message, with its newline; "" for a message left out.
std::string libdvbv5LogLine(int level, const char* format, va_list args);
