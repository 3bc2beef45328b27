#include "lock_follower.h"

void LockFollower::refresh(const std::optional<TunedStream>& tuned, bool locked, int64_t nowMs) {
  if (tuned != last) {
    // Another stream: what was read, or is being read, was the last one's.
    identifier.forget();
    last = tuned;
    wasLocked = false;
  }
  if (!tuned)
    return;
  if (locked && !wasLocked)
    identifier.locked(tuned->expectedPosition, nowMs);
  else if (!locked && wasLocked)
    identifier.lockLost();
  wasLocked = locked;
  if (locked)
    identifier.poll(nowMs);
}
