/*
 * Keeps the newest snapshot in a NewestSlot and, under one mutex, a bounded deque of chart points
 * and a chunked CSV buffer that the server's threads copy out. Publishing numbers snapshots from 1
 * and fills the minute and the CSV first, putting the snapshot only after, so a reader woken by it
 * finds both.
 */
#include "snapshot_board.h"

#include "readings/readings_csv.h"
#include "readings/readings_history.h"
#include "snapshot_json.h"

SnapshotBoard::Published::Published(uint64_t sequence, FinderSnapshot snapshot)
    : number(sequence), state(std::move(snapshot)) {}

const std::string& SnapshotBoard::Published::event() const {
  // Built by the first caller; any other thread asking meanwhile waits in call_once, and all then
  // share the one text.
  std::call_once(made, [this] { text = readingEvent(state, number); });
  return text;
}

SnapshotBoard::SnapshotBoard(ChartScale scale) : SnapshotBoard(std::move(scale), Limits{}) {}

SnapshotBoard::SnapshotBoard(ChartScale scale, Limits l) : chartScale(std::move(scale)), limits(l) {
  openChunk.reserve(limits.chunkBytes);
}

void SnapshotBoard::publish(FinderSnapshot snapshot) {
  const SignalPoint point = signalPoint(snapshot.reading);
  std::string row = csvRow(snapshot.reading);
  publish(std::move(snapshot), point, std::move(row));
}

void SnapshotBoard::publish(FinderSnapshot snapshot, const SignalPoint& point, std::string row) {
  // Everything that takes time is done before the lock: the row's end, the allocation.
  row += '\n';
  // ++published makes the first sequence 1, so a reader that has seen 0 takes any snapshot as
  // newer.
  std::shared_ptr<const Published> next =
      std::make_shared<const Published>(++published, std::move(snapshot));
  {
    std::lock_guard<std::mutex> lock(mutex);
    minute.push_back(point);
    // Points older than kRecentMs before the newest one go, and so do the oldest beyond
    // chartPoints.
    while (!minute.empty() && (minute.front().timeMs < point.timeMs - ReadingsHistory::kRecentMs ||
                               minute.size() > limits.chartPoints))
      minute.pop_front();
    appendRow(std::move(row));
  }
  // Last, so whoever is woken finds the snapshot's row and point already there. The snapshot
  // before this one is let go here, outside every lock.
  newest.put(std::move(next));
}

void SnapshotBoard::appendRow(std::string row) {
  openChunk += row;
  ++openRows;
  // keptBytes counts the open chunk too, each row with its line end.
  keptBytes += row.size();
  if (openChunk.size() >= limits.chunkBytes) {
    closedChunks.push_back({std::make_shared<const std::string>(std::move(openChunk)), openRows});
    openChunk = std::string();
    openChunk.reserve(limits.chunkBytes);
    openRows = 0;
  }
  // Only closed chunks go, oldest first, each adding its row count to `dropped`; the open chunk is
  // never dropped.
  while (keptBytes > limits.csvBytes && !closedChunks.empty()) {
    keptBytes -= closedChunks.front().rows->size();
    dropped += closedChunks.front().count;
    closedChunks.pop_front();
  }
}

std::shared_ptr<const SnapshotBoard::Published> SnapshotBoard::latest() const {
  return newest.get();
}

std::shared_ptr<const SnapshotBoard::Published> SnapshotBoard::waitNewer(
    uint64_t sequence, std::chrono::steady_clock::time_point deadline,
    const std::atomic<bool>& stop) const {
  return newest.waitNewer(sequence, deadline, stop);
}

void SnapshotBoard::wakeAll() const {
  newest.wakeAll();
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
