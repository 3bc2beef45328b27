// How long after lock the simulator's satellite is identified: for every transponder of the
// built-in profile, locks at every 50 ms of the tables' cycle, the loop turning every 250 ms as
// the finder's refresh does. Virtual time, so the figures are the same on any machine: they
// follow from the repetition the simulated streams use (kSimulatedNitPeriodMs,
// kSimulatedSdtPeriodMs) and the refresh.
//
//   identification_time

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "broadcast/network_broadcast.h"
#include "profile/profile.h"
#include "satellite_identifier.h"
#include "seam_demux_calls.h"
#include "simulated_devices.h"

int main() {
  const Profile profile = defaultProfile();
  int64_t now = 0;
  SimulatedDevices devices;
  devices.demux.setClock([&] { return now; });
  SeamDemuxCalls calls(devices);
  SatelliteIdentifier identifier(calls, SimulatedDevices::kDemuxPath);
  std::vector<int64_t> times;
  int unconfirmed = 0;
  const int64_t cycle = std::max(kSimulatedNitPeriodMs, kSimulatedSdtPeriodMs);
  for (size_t n = 0; n < profile.networks.size(); ++n) {
    for (size_t t = 0; t < profile.networks[n].transponders.size(); ++t) {
      for (int64_t offset = 0; offset < cycle; offset += 50) {
        now = 1000000 * static_cast<int64_t>(times.size() + 1);
        devices.demux.setStream(simulatedBroadcast(profile, n, t, now - offset));
        identifier.locked(profile.networks[n].orbitalPosition, now);
        while (identifier.identification()->state == IdentificationState::kReading) {
          now += 250;
          identifier.poll(now);
        }
        unconfirmed += identifier.identification()->state != IdentificationState::kConfirmed;
        times.push_back(*identifier.timeToVerdictMs());
        identifier.lockLost();
      }
    }
  }
  std::sort(times.begin(), times.end());
  const double mean = static_cast<double>(std::accumulate(times.begin(), times.end(), int64_t{0})) /
                      static_cast<double>(times.size());
  std::printf("NIT every %lld ms, SDT every %lld ms, refresh every 250 ms\n",
              static_cast<long long>(kSimulatedNitPeriodMs),
              static_cast<long long>(kSimulatedSdtPeriodMs));
  std::printf("locks: %zu, not confirmed: %d\n", times.size(), unconfirmed);
  std::printf(
      "lock to identification (ms): min %lld, mean %.0f, median %lld, p99 %lld, max %lld\n",
      static_cast<long long>(times.front()), mean, static_cast<long long>(times[times.size() / 2]),
      static_cast<long long>(times[times.size() * 99 / 100]), static_cast<long long>(times.back()));
  return unconfirmed == 0 ? 0 : 1;
}
