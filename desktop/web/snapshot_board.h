#pragma once
// Where the GUI thread leaves the finder's state at each refresh and the server's threads pick
// it up. The GUI thread never waits for a client: publishing swaps a pointer and appends a CSV
// row and a chart point under a short lock, and wakes whoever waits. A client sees the latest
// snapshot only, never a queue of them, so a slow one skips refreshes instead of piling them up.
//
// Kept in memory, and no more: the latest snapshot, the chart's last minute (at most
// Limits::chartPoints points), and the CSV rows of the run up to Limits::csvBytes, in chunks of
// Limits::chunkBytes; past that the oldest chunk goes, and the rows it held are counted.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "finder_snapshot.h"
#include "newest_slot.h"
#include "signal_point.h"

class SnapshotBoard {
 public:
  struct Limits {
    size_t csvBytes = 8u << 20;  // about 76 000 rows, over 5 hours at 4 refreshes a second
    size_t chunkBytes = 64u << 10;
    size_t chartPoints = 1024;  // a minute at 4 Hz is 240; a burst of refreshes stays bounded
  };

  // One published snapshot. Its event text is made once, by the first server thread to ask.
  class Published {
   public:
    Published(uint64_t sequence, FinderSnapshot snapshot);
    uint64_t sequence() const { return number; }
    const FinderSnapshot& snapshot() const { return state; }
    const std::string& event() const;

   private:
    const uint64_t number;
    const FinderSnapshot state;
    mutable std::once_flag made;
    mutable std::string text;
  };

  // The CSV of the run so far, shared with the board: the chunks never change once handed out.
  struct Csv {
    std::vector<std::shared_ptr<const std::string>> chunks;  // rows, each with its line end
    size_t bytes = 0;
    uint64_t droppedRows = 0;  // the oldest rows that went over the bound
  };

  explicit SnapshotBoard(ChartScale scale);
  SnapshotBoard(ChartScale scale, Limits limits);
  SnapshotBoard(const SnapshotBoard&) = delete;
  SnapshotBoard& operator=(const SnapshotBoard&) = delete;

  // GUI thread, once per refresh. Publishing is from one thread at a time.
  void publish(FinderSnapshot snapshot);
  // The same with the reading's chart point and CSV row (without its line end) already made
  // (signalPoint(), csvRow()), as the finder session makes them once per refresh.
  void publish(FinderSnapshot snapshot, const SignalPoint& point, std::string row);

  // The latest snapshot; nullptr before the first.
  std::shared_ptr<const Published> latest() const;
  // Waits until a snapshot newer than `sequence` is there, `deadline` passes or `stop` is set
  // (and wakeAll() called), and returns the latest then (nullptr before the first).
  std::shared_ptr<const Published> waitNewer(uint64_t sequence,
                                             std::chrono::steady_clock::time_point deadline,
                                             const std::atomic<bool>& stop) const;
  // Wakes every waitNewer(), to look at its `stop` again.
  void wakeAll() const;

  const ChartScale& scale() const { return chartScale; }
  // The chart's points of the last minute up to the newest, oldest first.
  std::vector<SignalPoint> lastMinute() const;
  Csv csv() const;

 private:
  void appendRow(std::string row);

  const ChartScale chartScale;
  const Limits limits;
  uint64_t published = 0;  // only the publishing thread touches it

  NewestSlot<Published> newest;
  // The chart's minute and the CSV rows.
  mutable std::mutex mutex;
  std::deque<SignalPoint> minute;
  struct Chunk {
    std::shared_ptr<const std::string> rows;
    size_t count = 0;
  };
  std::deque<Chunk> closedChunks;
  std::string openChunk;
  size_t openRows = 0;
  size_t keptBytes = 0;
  uint64_t dropped = 0;
};
