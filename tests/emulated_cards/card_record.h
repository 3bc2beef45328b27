#pragma once
// The record of what an emulated card was asked and what it answered, one line per event with
// the milliseconds since the runner started: "  1234.567 voltage 18". Safe to write from the
// emulation's thread and the runner's at once. Without a file nothing is written.

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace emulatedcard {

class CardRecord {
 public:
  CardRecord(const std::string& path, std::chrono::steady_clock::time_point start);
  ~CardRecord();
  CardRecord(const CardRecord&) = delete;
  CardRecord& operator=(const CardRecord&) = delete;

  bool ok() const { return path_.empty() || file_ != nullptr; }
  void line(const std::string& text);
  // printf-style convenience.
  void linef(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  std::string path_;
  std::chrono::steady_clock::time_point start_;
  std::FILE* file_ = nullptr;
  std::mutex mutex_;
};

}  // namespace emulatedcard
