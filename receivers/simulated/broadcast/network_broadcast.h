#pragma once
// What the simulated satellites broadcast: each network of a profile sends, on every one of its
// transponders, a NIT of its network (table 0x40: its name, and its transponders' satellite
// deliveries) and that transponder's SDT (table 0x42), as the demux model serves them. The
// profile's "tables" can switch them off, spoil them, make the NIT give another position, or
// make it list other networks' transponders as well.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "demux_device_model.h"
#include "profile/profile.h"
#include "si_tables.h"

// How often a table comes round on the simulated streams, and when first after a stream
// starts. The NIT comes more often than the 10 s the rules allow at the least; the SDT at the
// 2 s they ask.
inline constexpr int64_t kSimulatedNitPeriodMs = 3000;
inline constexpr int64_t kSimulatedSdtPeriodMs = 2000;

// The ids a transponder's stream has: its own where the profile gives them, otherwise the
// network's id and 1000 + its index.
uint16_t simulatedTransportStreamId(const NetworkSpec& network, size_t transponder);
uint16_t simulatedOriginalNetworkId(const Profile& profile, size_t network);

// The NIT of network `n`: its transponders, then those of the networks at the positions its
// tables' also_lists names.
NetworkTable simulatedNit(const Profile& profile, size_t network);
// The SDT of transponder `t` of network `n`.
ServiceTable simulatedSdt(const Profile& profile, size_t network, size_t transponder);

// What the demux model serves while the dish receives transponder `t` of network `n`; the
// carousels start at `startMs` on the stream's clock. Empty when the network sends no tables.
std::vector<DemuxDeviceModel::Carousel> simulatedBroadcast(const Profile& profile, size_t network,
                                                           size_t transponder, int64_t startMs);
