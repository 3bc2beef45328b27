#pragma once
// One table read from one demux descriptor: a section filter on its PID and table_id, then
// non-blocking reads, each a whole section, until sections 0..last_section_number of one version
// are in. Driven from the caller's loop (readWaiting() never waits), so a refresh is never held
// up; destroying it stops the filter and closes the descriptor.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "demux_calls.h"
#include "section_guard.h"

// What went wrong with the sections one reader saw.
struct SectionCounts {
  int good = 0;
  int badCrc = 0;
  int truncated = 0;
  int garbage = 0;  // also sections whose loops do not add up
  int lost = 0;     // the demux's buffer overflowed
  bool any() const { return good + badCrc + truncated + garbage > 0; }
};

class TableRead {
 public:
  TableRead(DemuxCalls& calls, std::string demuxPath, uint16_t pid, uint8_t tableId);
  ~TableRead();
  TableRead(const TableRead&) = delete;
  TableRead& operator=(const TableRead&) = delete;

  // Opens the demux and sets the filter. On failure `error` is one line and `errnoValue` the
  // open's or the ioctl's errno; nothing stays open.
  bool start(std::string* error, int* errnoValue);
  // Reads every section waiting now (at most a bounded number), and returns.
  void readWaiting();
  // Stops the filter and closes the descriptor; the sections read stay.
  void stop();

  bool complete() const { return done; }
  bool isOpen() const { return fd >= 0; }
  // The whole table, cleaned, sections 0..last in order; empty before complete().
  const std::vector<CleanSection>& sections() const { return ordered; }
  const SectionCounts& counts() const { return seen; }
  // A read error other than "nothing yet" (one line), or empty.
  const std::string& readError() const { return failure; }

 private:
  void take(const uint8_t* data, size_t size);

  DemuxCalls& calls;
  const std::string path;
  const uint16_t pid;
  const uint8_t tableId;
  int fd = -1;
  bool done = false;
  // Sections of the version being collected, by number.
  std::map<uint8_t, CleanSection> collected;
  SectionHeader first;
  bool started = false;
  std::vector<CleanSection> ordered;
  SectionCounts seen;
  std::string failure;
};
