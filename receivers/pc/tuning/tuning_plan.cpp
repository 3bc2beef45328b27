/*
 * Converts the host's FEC and bandwidth codes to the kernel's values and back through two lookup
 * tables. Gives TuningPlan its per-transponder lookups: the feed by orbital position, and the
 * transmission by a key built from the transponder, with defaults taken from the transponder
 * itself when the plan stores none.
 */
#include "tuning_plan.h"

#include "dvb_api.h"

namespace {
struct FecPair {
  int host;
  uint32_t kernel;
};
// Only host codes 1 to 5 have pairs, and both directions search this one table, so they are
// inverses for these five.
constexpr FecPair kFecCodes[] = {
    {1, FEC_1_2}, {2, FEC_2_3}, {3, FEC_3_4}, {4, FEC_5_6}, {5, FEC_7_8},
};

struct BandwidthPair {
  int host;
  uint32_t hertz;
};
// Code 3 has no pair because it stands for automatic; for example 7000000 Hz gives code 1, and
// code 1 gives 7000000 Hz.
constexpr BandwidthPair kBandwidths[] = {
    {0, 8000000}, {1, 7000000}, {2, 6000000}, {4, 5000000}, {5, 10000000}, {6, 1712000},
};
constexpr int kBandwidthAuto = 3;
}  // namespace

int hostFecCode(uint32_t fec) {
  for (const FecPair& pair : kFecCodes) {
    if (pair.kernel == fec)
      return pair.host;
  }
  // Automatic, and the DVB-S2 rates the host's record has no code for.
  return 0;
}

uint32_t kernelFec(int hostCode) {
  for (const FecPair& pair : kFecCodes) {
    if (pair.host == hostCode)
      return pair.kernel;
  }
  // Code 0 and any unknown code become FEC_AUTO.
  return FEC_AUTO;
}

int hostBandwidthCode(uint32_t hertz) {
  for (const BandwidthPair& pair : kBandwidths) {
    if (pair.hertz == hertz)
      return pair.host;
  }
  // A width not in the table, 0 included, becomes automatic.
  return kBandwidthAuto;
}

uint32_t bandwidthHertz(int hostCode) {
  for (const BandwidthPair& pair : kBandwidths) {
    if (pair.host == hostCode)
      return pair.hertz;
  }
  return 0;  // the driver finds it
}

TuningPlan::Key TuningPlan::keyOf(const eTransponder& tp) const {
  if (tp.satellite.valid) {
    // Any nonzero polarisation gives 1, so all of them share one key.
    return {tp.satellite.orbital_position, tp.satellite.frequency,
            tp.satellite.polarisation ? 1 : 0};
  }
  // A terrestrial key uses only the centre frequency, with position and polarisation 0.
  return {0, tp.terrestrial.centre_frequency, 0};
}

const SatelliteFeed* TuningPlan::feedFor(const eTransponder& tp) const {
  // A null result means no feed for that position; otherwise the pointer points into feeds.
  const auto it = feeds.find(tp.satellite.orbital_position);
  return it == feeds.end() ? nullptr : &it->second;
}

Transmission TuningPlan::transmissionFor(const eTransponder& tp) const {
  const auto it = transmissions.find(keyOf(tp));
  if (it != transmissions.end())
    return it->second;
  // With no stored entry, a satellite gets DVB-S, QPSK and its own FEC, and a terrestrial
  // transponder gets DVB-T, its constellation and automatic FEC.
  Transmission t;
  if (tp.satellite.valid) {
    t.deliverySystem = SYS_DVBS;
    t.modulation = QPSK;
    t.innerFec = kernelFec(tp.satellite.fec);
  } else {
    t.deliverySystem = SYS_DVBT;
    t.modulation = static_cast<uint32_t>(tp.terrestrial.constellation);
    t.innerFec = FEC_AUTO;
  }
  t.rolloff = ROLLOFF_AUTO;
  t.pilot = PILOT_AUTO;
  return t;
}
