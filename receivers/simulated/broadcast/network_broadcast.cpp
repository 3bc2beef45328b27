/*
 * Builds the tables the simulated satellites send and hands them to the demux model as carousels.
 * simulatedBroadcast is the entry point: it builds a network's NIT with simulatedNit, which calls
 * addStreams and deliveryOf for each transponder, and builds one transponder's SDT with
 * simulatedSdt. It encodes both with the section builder, gives each table a period and a phase
 * taken from the indices, and then spoils the sections if the profile asks. NIT and SDT both get
 * their ids from simulatedTransportStreamId and simulatedOriginalNetworkId, so the two tables of
 * one transponder agree.
 */
#include "network_broadcast.h"

#include "section_builder.h"

namespace {
// The stated position is signed, with east positive. The descriptor takes its size and a direction
// flag: 192 gives orbit 192 east, and -50 gives orbit 50 west.
SatelliteDelivery deliveryOf(const eTransponder& tp, int statedPosition) {
  SatelliteDelivery d;
  d.frequencyKHz = tp.satellite.frequency;
  d.orbit = static_cast<uint16_t>(statedPosition < 0 ? -statedPosition : statedPosition);
  d.east = statedPosition >= 0;
  // Polarisation 0 stays 0 and any other value becomes 1.
  d.polarization = tp.satellite.polarisation == 0 ? 0 : 1;
  d.symbolRate = tp.satellite.symbol_rate;
  // The host's FEC codes 0..5 are the descriptor's (0 not given, 1 1/2 .. 5 7/8).
  d.fec =
      static_cast<uint8_t>(tp.satellite.fec >= 0 && tp.satellite.fec <= 5 ? tp.satellite.fec : 0);
  d.modulationType = 1;  // DVB-S QPSK: what the simulated chips receive
  return d;
}

// Appends one stream for each transponder whose satellite record is valid and skips the rest.
// `own` is true only for the NIT's own network, so only that network uses the tables'
// statedPosition override; networks listed from other positions always give their own orbital
// position.
void addStreams(const Profile& profile, size_t n, bool own, NetworkTable* nit) {
  const NetworkSpec& network = profile.networks[n];
  const int stated = own && network.tables.statedPosition ? *network.tables.statedPosition
                                                          : network.orbitalPosition;
  for (size_t t = 0; t < network.transponders.size(); ++t) {
    const eTransponder& tp = network.transponders[t];
    if (!tp.satellite.valid)
      continue;
    NetworkStream s;
    s.transportStreamId = simulatedTransportStreamId(network, t);
    s.originalNetworkId =
        static_cast<uint16_t>(tp.original_network_id >= 0 ? tp.original_network_id
                                                          : simulatedOriginalNetworkId(profile, n));
    s.delivery = deliveryOf(tp, stated);
    nit->streams.push_back(s);
  }
}

// Spoils every section as the profile asks, after its CRC was put in.
void damage(std::vector<Section>* sections, NetworkTablesSpec::Damage how) {
  for (Section& s : *sections) {
    if (how == NetworkTablesSpec::Damage::crc)
      s[s.size() / 2] ^= 0x10;
    else if (how == NetworkTablesSpec::Damage::truncated)
      s.resize(s.size() * 2 / 3);
  }
}
}  // namespace

uint16_t simulatedTransportStreamId(const NetworkSpec& network, size_t transponder) {
  const int own = network.transponders[transponder].transport_stream_id;
  // A transponder at index 3 with transport_stream_id -1 gets 1003; an id of 0 is kept as 0.
  return static_cast<uint16_t>(own >= 0 ? own : 1000 + static_cast<int>(transponder));
}

uint16_t simulatedOriginalNetworkId(const Profile& profile, size_t network) {
  const int own = profile.networks[network].tables.networkId;
  // Unlike the stream id, an id of 0 counts as not given here: network 0 without an id gets 1, and
  // network 2 gets 3.
  return static_cast<uint16_t>(own > 0 ? own : static_cast<int>(network) + 1);
}

NetworkTable simulatedNit(const Profile& profile, size_t n) {
  const NetworkSpec& network = profile.networks[n];
  NetworkTable nit;
  nit.networkId = simulatedOriginalNetworkId(profile, n);
  nit.name = network.tables.networkName.empty() ? network.name : network.tables.networkName;
  addStreams(profile, n, true, &nit);
  // The listed positions are handled in list order, and each adds every other network at that
  // position. A position that is listed twice adds its streams twice.
  for (int position : network.tables.alsoLists) {
    for (size_t other = 0; other < profile.networks.size(); ++other) {
      if (other != n && profile.networks[other].orbitalPosition == position)
        addStreams(profile, other, false, &nit);
    }
  }
  return nit;
}

ServiceTable simulatedSdt(const Profile& profile, size_t n, size_t t) {
  const NetworkSpec& network = profile.networks[n];
  const eTransponder& tp = network.transponders[t];
  ServiceTable sdt;
  sdt.transportStreamId = simulatedTransportStreamId(network, t);
  sdt.originalNetworkId =
      static_cast<uint16_t>(tp.original_network_id >= 0 ? tp.original_network_id
                                                        : simulatedOriginalNetworkId(profile, n));
  // Services are numbered from the stream id times 10 plus 1, so stream 1000 carries 10001, 10002
  // and so on.
  uint16_t serviceId = static_cast<uint16_t>(sdt.transportStreamId * 10);
  // A network with no services given sends two, named after the network with " 1" and " 2". Any
  // given services take the ids that follow.
  if (network.tables.services.empty()) {
    for (int i = 1; i <= 2; ++i)
      sdt.services.push_back(
          {++serviceId, 1, network.name, network.name + " " + std::to_string(i)});
  }
  for (const NetworkTablesSpec::Service& s : network.tables.services)
    sdt.services.push_back({++serviceId, 1, s.provider, s.name});
  return sdt;
}

std::vector<DemuxDeviceModel::Carousel> simulatedBroadcast(const Profile& profile, size_t n,
                                                           size_t t, int64_t startMs) {
  const NetworkTablesSpec& spec = profile.networks[n].tables;
  // If the network sends no tables, the result is empty and the demux model serves nothing on this
  // stream.
  if (!spec.sent)
    return {};
  DemuxDeviceModel::Carousel nit;
  nit.pid = kNitPid;
  nit.sections = buildNitSections(simulatedNit(profile, n));
  nit.periodMs = kSimulatedNitPeriodMs;
  // Each stream is somewhere in its cycle when the dish comes to it: the phase follows from the
  // transponder, so a run repeats.
  nit.phaseMs = startMs + static_cast<int64_t>((t * 7 + n * 13) % 10) * kSimulatedNitPeriodMs / 10;
  DemuxDeviceModel::Carousel sdt;
  sdt.pid = kSdtPid;
  sdt.sections = buildSdtSections(simulatedSdt(profile, n, t));
  sdt.periodMs = kSimulatedSdtPeriodMs;
  // The multipliers differ from the NIT's, so the two tables start apart. For t=1 and n=0,
  // (3)%10=3 puts the SDT 3*2000/10 = 600 ms after startMs, while the NIT is at 7*3000/10 = 2100
  // ms.
  sdt.phaseMs = startMs + static_cast<int64_t>((t * 3 + n * 5) % 10) * kSimulatedSdtPeriodMs / 10;
  // Damage comes after encoding, so the sections already hold their CRC. The crc mode leaves a
  // section whose CRC no longer fits, the truncated mode keeps 2/3 of each section, and any other
  // mode leaves the sections as they are.
  damage(&nit.sections, spec.damage);
  damage(&sdt.sections, spec.damage);
  return {nit, sdt};
}
