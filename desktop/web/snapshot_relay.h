#pragma once
// The event streams' side of the board. One thread of the server waits on the board for each
// new snapshot and passes it on to every stream waiting here: the GUI thread that publishes
// wakes that one thread, however many clients there are, and the wake-ups of fifty streams (and
// the switches to them) are the server's cost, not the finder's.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "snapshot_board.h"

class SnapshotRelay {
 public:
  explicit SnapshotRelay(const SnapshotBoard& board);
  ~SnapshotRelay();
  SnapshotRelay(const SnapshotRelay&) = delete;
  SnapshotRelay& operator=(const SnapshotRelay&) = delete;

  void start();
  // Ends the relaying thread; waiters still waiting are woken.
  void stop();

  // As SnapshotBoard::waitNewer, for the snapshots relayed so far.
  std::shared_ptr<const SnapshotBoard::Published> waitNewer(
      uint64_t sequence, std::chrono::steady_clock::time_point deadline,
      const std::atomic<bool>& stop) const;
  // Wakes every waitNewer(), to look at its `stop` again.
  void wakeAll() const;

 private:
  void relay();

  const SnapshotBoard& board;
  std::atomic<bool> ending{false};
  std::thread thread;
  NewestSlot<SnapshotBoard::Published> newest;
};
