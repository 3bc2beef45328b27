#include "card_record.h"

#include <cstdarg>

namespace emulatedcard {

CardRecord::CardRecord(const std::string& path, std::chrono::steady_clock::time_point start)
    : path_(path), start_(start) {
  if (!path_.empty())
    file_ = std::fopen(path_.c_str(), "we");
}

CardRecord::~CardRecord() {
  if (file_)
    std::fclose(file_);
}

void CardRecord::line(const std::string& text) {
  if (!file_)
    return;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  std::lock_guard<std::mutex> lock(mutex_);
  std::fprintf(file_, "%10.3f %s\n", ms, text.c_str());
  // A test reads the record while the command may still run; nothing waits in a buffer.
  std::fflush(file_);
}

void CardRecord::linef(const char* format, ...) {
  if (!file_)
    return;
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  line(buffer);
}

}  // namespace emulatedcard
