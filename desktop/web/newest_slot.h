#pragma once
// The newest of a series of shared items, numbered by their sequence(), with threads waiting
// for one newer than they saw: the snapshot board's and the relay's hand-over point. Putting
// swaps a pointer under a short lock and wakes the waiters; a waiter sees only the newest item.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

template <typename Item>
class NewestSlot {
 public:
  using Pointer = std::shared_ptr<const Item>;

  // Makes `item` the newest and hands back the one it replaces, for the caller to let go
  // outside the lock.
  Pointer put(Pointer item) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      item.swap(newest);
    }
    changed.notify_all();
    return item;
  }

  // The newest item; nullptr before the first.
  Pointer get() const {
    std::lock_guard<std::mutex> lock(mutex);
    return newest;
  }

  // Waits until an item newer than `sequence` is there, `deadline` passes or `stop` is set (and
  // wakeAll() called), and returns the newest then (nullptr before the first).
  Pointer waitNewer(uint64_t sequence, std::chrono::steady_clock::time_point deadline,
                    const std::atomic<bool>& stop) const {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_until(lock, deadline,
                       [&] { return stop.load() || (newest && newest->sequence() > sequence); });
    return newest;
  }

  // Wakes every waitNewer(), to look at its `stop` again.
  void wakeAll() const {
    // Taking the lock orders the caller's `stop` before a waiter's check of it: no wake is lost.
    { std::lock_guard<std::mutex> lock(mutex); }
    changed.notify_all();
  }

 private:
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  Pointer newest;
};
