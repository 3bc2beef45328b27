#pragma once
// Runs the identifier from what the finder sees at each refresh: a new tune or a lost lock ends
// the read of the stream before (an identification belongs to the lock it was read on), a lock
// starts one, and while locked the identifier reads what has come in.

#include <cstdint>
#include <optional>

#include "satellite_identifier.h"

// What the receiver is tuned to. Any change of it, or a higher tune count (the same transponder
// tuned again), is a new tune.
struct TunedStream {
  uint64_t tunes = 0;  // tunes so far
  uint32_t frequencyKHz = 0;
  int polarization = 0;
  int expectedPosition = 0;  // the satellite chosen, tenths of a degree east positive
  bool operator==(const TunedStream& o) const {
    return tunes == o.tunes && frequencyKHz == o.frequencyKHz && polarization == o.polarization &&
           expectedPosition == o.expectedPosition;
  }
  bool operator!=(const TunedStream& o) const { return !(*this == o); }
};

class LockFollower {
 public:
  explicit LockFollower(SatelliteIdentifier& reader) : identifier(reader) {}

  // One refresh: `tuned` absent when nothing is tuned (or the receiver is not a satellite one).
  void refresh(const std::optional<TunedStream>& tuned, bool locked, int64_t nowMs);

 private:
  SatelliteIdentifier& identifier;
  std::optional<TunedStream> last;
  bool wasLocked = false;
};
