// What identifying the satellite costs the GUI thread: the identifier's poll() at a refresh while
// the tables are on their way (nothing waiting, as on most refreshes) and when a whole table
// comes in, and a whole identification from lock to verdict, on the simulated demux.

#include <benchmark/benchmark.h>

#include "broadcast/network_broadcast.h"
#include "profile/profile.h"
#include "satellite_identifier.h"
#include "seam_demux_calls.h"
#include "simulated_devices.h"

namespace {

struct Bench {
  Bench() {
    devices.demux.setClock([this] { return now; });
    // The tables first come round 1 s after the stream starts.
    devices.demux.setStream(simulatedBroadcast(profile, 0, 0, 1000));
  }
  Profile profile = defaultProfile();
  int64_t now = 0;
  SimulatedDevices devices;
  SeamDemuxCalls calls{devices};
  SatelliteIdentifier identifier{calls, SimulatedDevices::kDemuxPath};
};

// A refresh while reading: two non-blocking reads that find nothing.
void BM_PollNothingWaiting(benchmark::State& state) {
  Bench b;
  b.identifier.locked(192, 0);
  // At the lock, before any table comes round.
  for (auto _ : state)
    b.identifier.poll(0);
  if (b.identifier.identification()->state != IdentificationState::kReading)
    state.SkipWithError("the read ended");
}
BENCHMARK(BM_PollNothingWaiting);

// Lock to verdict: the demux opened twice, both tables read, checked, parsed and judged, the
// demux closed. The loop turns every 250 ms of the stream's clock, as the refresh does.
void BM_LockToVerdict(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.identifier.locked(192, b.now);
    while (b.identifier.identification()->state == IdentificationState::kReading) {
      b.now += 250;
      b.identifier.poll(b.now);
    }
    if (b.identifier.identification()->state != IdentificationState::kConfirmed)
      state.SkipWithError(b.identifier.identification()->text.c_str());
    b.identifier.lockLost();
  }
}
BENCHMARK(BM_LockToVerdict);

}  // namespace

BENCHMARK_MAIN();
