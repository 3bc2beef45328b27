#include "snapshot_board.h"

#include "readings/readings_csv.h"
#include "readings/readings_history.h"
#include "snapshot_json.h"

SnapshotBoard::Published::Published(uint64_t sequence, FinderSnapshot snapshot)
    : number(sequence), state(std::move(snapshot)) {}

const std::string& SnapshotBoard::Published::event() const {
  std::call_once(made, [this] { text = readingEvent(state, number); });
  return text;
}

SnapshotBoard::SnapshotBoard(ChartScale scale) : SnapshotBoard(std::move(scale), Limits{}) {}

SnapshotBoard::SnapshotBoard(ChartScale scale, Limits l) : chartScale(std::move(scale)), limits(l) {
  openChunk.reserve(limits.chunkBytes);
}

void SnapshotBoard::publish(FinderSnapshot snapshot) {
  // Everything that takes time is done before the lock: the row, the point, the allocation.
  std::string row = csvRow(snapshot.reading);
  row += '\n';
  const SignalPoint point = signalPoint(snapshot.reading);
  std::shared_ptr<const Published> next =
      std::make_shared<const Published>(++published, std::move(snapshot));
  {
    std::lock_guard<std::mutex> lock(mutex);
    next.swap(newest);
    minute.push_back(point);
    while (!minute.empty() && (minute.front().timeMs < point.timeMs - ReadingsHistory::kRecentMs ||
                               minute.size() > limits.chartPoints))
      minute.pop_front();
    appendRow(std::move(row));
  }
  changed.notify_all();
  // `next` holds the snapshot before this one now and lets it go here, outside the lock.
}

void SnapshotBoard::appendRow(std::string row) {
  openChunk += row;
  ++openRows;
  keptBytes += row.size();
  if (openChunk.size() >= limits.chunkBytes) {
    closedChunks.push_back({std::make_shared<const std::string>(std::move(openChunk)), openRows});
    openChunk = std::string();
    openChunk.reserve(limits.chunkBytes);
    openRows = 0;
  }
  while (keptBytes > limits.csvBytes && !closedChunks.empty()) {
    keptBytes -= closedChunks.front().rows->size();
    dropped += closedChunks.front().count;
    closedChunks.pop_front();
  }
}

std::shared_ptr<const SnapshotBoard::Published> SnapshotBoard::latest() const {
  std::lock_guard<std::mutex> lock(mutex);
  return newest;
}

std::shared_ptr<const SnapshotBoard::Published> SnapshotBoard::waitNewer(
    uint64_t sequence, std::chrono::steady_clock::time_point deadline,
    const std::atomic<bool>& stop) const {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait_until(lock, deadline,
                     [&] { return stop.load() || (newest && newest->sequence() > sequence); });
  return newest;
}

void SnapshotBoard::wakeAll() const {
  // Taking the lock orders the caller's `stop` before a waiter's check of it: no wake is lost.
  { std::lock_guard<std::mutex> lock(mutex); }
  changed.notify_all();
}

std::vector<SignalPoint> SnapshotBoard::lastMinute() const {
  std::lock_guard<std::mutex> lock(mutex);
  return std::vector<SignalPoint>(minute.begin(), minute.end());
}

SnapshotBoard::Csv SnapshotBoard::csv() const {
  Csv out;
  std::lock_guard<std::mutex> lock(mutex);
  out.chunks.reserve(closedChunks.size() + 1);
  for (const Chunk& c : closedChunks)
    out.chunks.push_back(c.rows);
  if (!openChunk.empty())
    out.chunks.push_back(std::make_shared<const std::string>(openChunk));
  out.bytes = keptBytes;
  out.droppedRows = dropped;
  return out;
}
