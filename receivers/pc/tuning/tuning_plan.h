#pragma once
// What the tuner needs beyond the host's transponder records: which LNB and DiSEqC port feed
// each satellite, and how each transponder is sent (the host's record has no delivery system,
// modulation or roll-off, and only the older code rates).

#include <cstdint>
#include <map>
#include <tuple>

#include "diseqc.h"
#include "host/edvb.h"
#include "lnb_type.h"

struct SatelliteFeed {
  LnbType lnb;
  int diseqcPort = kNoDiseqc;
};

// DVBv5 values (enum fe_delivery_system, fe_modulation, fe_code_rate, ...).
struct Transmission {
  uint32_t deliverySystem = 0;
  uint32_t modulation = 0;
  uint32_t innerFec = 0;
  uint32_t rolloff = 0;
  uint32_t pilot = 0;
};

class TuningPlan {
 public:
  int frontendType = 0;  // 0 satellite, 1 cable, 2 terrestrial

  void addFeed(int orbitalPosition, const SatelliteFeed& feed) { feeds[orbitalPosition] = feed; }
  void addTransmission(const eTransponder& tp, const Transmission& transmission) {
    transmissions[keyOf(tp)] = transmission;
  }
  // The feed of the transponder's satellite, or nullptr.
  const SatelliteFeed* feedFor(const eTransponder& tp) const;
  // How `tp` is sent: as recorded, otherwise DVB-S (or DVB-T) from the host's record alone.
  Transmission transmissionFor(const eTransponder& tp) const;

 private:
  using Key = std::tuple<int, long long, int>;
  Key keyOf(const eTransponder& tp) const;

  std::map<int, SatelliteFeed> feeds;
  std::map<Key, Transmission> transmissions;
};

// The host's code rates (0 automatic, 1 1/2, 2 2/3, 3 3/4, 4 5/6, 5 7/8) and the DVBv5 ones.
int hostFecCode(uint32_t fec);
uint32_t kernelFec(int hostCode);
// The host's terrestrial bandwidth codes are the DVB API's older ones (0 8 MHz, 1 7 MHz, 2 6 MHz,
// 3 automatic, 4 5 MHz, 5 10 MHz, 6 1.712 MHz).
int hostBandwidthCode(uint32_t hertz);
uint32_t bandwidthHertz(int hostCode);
