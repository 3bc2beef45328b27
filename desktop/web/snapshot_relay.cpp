/*
 * Runs one thread that waits on a SnapshotBoard and puts each newer snapshot into its own
 * NewestSlot, where the stream threads wait; stop() ends that thread, then wakes those streams.
 */
#include "snapshot_relay.h"

SnapshotRelay::SnapshotRelay(const SnapshotBoard& b) : board(b) {}

SnapshotRelay::~SnapshotRelay() {
  stop();
}

void SnapshotRelay::start() {
  if (!thread.joinable())
    thread = std::thread([this] { relay(); });
}

void SnapshotRelay::stop() {
  if (!thread.joinable())
    return;
  // Set first, then the board's waiters woken, so the thread's wait returns and its loop sees the
  // flag.
  ending.store(true);
  board.wakeAll();
  thread.join();
  wakeAll();
}

void SnapshotRelay::relay() {
  uint64_t seen = 0;
  while (!ending.load()) {
    // The deadline only bounds a wait that a lost wake-up could make long; wakeAll() ends it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::shared_ptr<const SnapshotBoard::Published> latest = board.waitNewer(seen, until, ending);
    // A timeout or a stop hands back the same snapshot or none, which is skipped.
    if (!latest || latest->sequence() <= seen)
      continue;
    seen = latest->sequence();
    newest.put(std::move(latest));
  }
}

std::shared_ptr<const SnapshotBoard::Published> SnapshotRelay::waitNewer(
    uint64_t sequence, std::chrono::steady_clock::time_point deadline,
    const std::atomic<bool>& stop) const {
  return newest.waitNewer(sequence, deadline, stop);
}

void SnapshotRelay::wakeAll() const {
  newest.wakeAll();
}
