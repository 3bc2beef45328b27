/*
 * Builds fixed NIT and SDT contents for the service information tests. delivery and stream
 * assemble single entries, and astra192 and hotbird130 give two networks whose tuned streams share
 * the 11362000 kHz carrier. astra192Services and hotbird130Services give the matching SDTs. The
 * astra192 NIT lists tsid 1057 twice, under onid 3 at 23.5E and under onid 1 at 19.2E, so only
 * matching onid and tsid together picks the right position.
 */
#pragma once
// Two neighbouring satellites' tables for the service information tests: 19.2E's network lists
// its own transport streams and, first, one of 23.5E's, so only matching the tuned stream's ids
// finds the right position.

#include "si_tables.h"

namespace sample {

inline SatelliteDelivery delivery(uint32_t kHz, int position, uint8_t polarization,
                                  uint32_t symbolRate, uint8_t fec, bool s2 = false,
                                  uint8_t modulation = 1) {
  SatelliteDelivery d;
  d.frequencyKHz = kHz;
  // `position` is signed, in tenths of a degree, with negative meaning west: -300 gives orbit 300
  // and east false, that is 30.0W.
  d.orbit = static_cast<uint16_t>(position < 0 ? -position : position);
  d.east = position >= 0;
  d.polarization = polarization;
  d.symbolRate = symbolRate;
  d.fec = fec;
  d.dvbS2 = s2;
  d.modulationType = modulation;
  return d;
}

inline NetworkStream stream(uint16_t tsid, uint16_t onid, const SatelliteDelivery& d) {
  NetworkStream s;
  s.transportStreamId = tsid;
  s.originalNetworkId = onid;
  s.delivery = d;
  return s;
}

inline NetworkTable astra192() {
  NetworkTable nit;
  nit.networkId = 1;
  nit.version = 3;
  nit.name = "ASTRA 1";
  nit.streams = {
      stream(1057, 3, delivery(11362000, 235, 0, 22000000, 2)),  // 23.5E's, listed first
      stream(1057, 1, delivery(11362000, 192, 0, 22000000, 2)),
      stream(1101, 1, delivery(12109500, 192, 0, 27500000, 3)),
      stream(1019, 1, delivery(11494000, 192, 0, 22000000, 2, true, 2)),
      stream(1093, 1, delivery(12603500, 192, 0, 22000000, 5)),
      stream(1073, 1, delivery(11836500, 193, 0, 27500000, 3)),  // within 0.2 degrees
      stream(1201, 1, delivery(10773250, 130, 0, 22000000, 5)),  // another satellite's
  };
  return nit;
}

inline ServiceTable astra192Services() {
  ServiceTable sdt;
  sdt.transportStreamId = 1057;
  sdt.originalNetworkId = 1;
  sdt.version = 7;
  sdt.services = {{10301, 1, "ARD", "Das Erste"},
                  {10302, 1, "ARD", "arte"},
                  {10303, 1, "ARD", "PHOENIX"},
                  {10304, 2, "ARD", "Bayern 1"}};
  return sdt;
}

// No version is set here, so the hotbird130 NIT and its SDT keep whatever NetworkTable and
// ServiceTable default to.
inline NetworkTable hotbird130() {
  NetworkTable nit;
  nit.networkId = 318;
  nit.name = "Eutelsat 13E";
  nit.streams = {stream(12400, 318, delivery(11362000, 130, 0, 27500000, 3))};
  return nit;
}

inline ServiceTable hotbird130Services() {
  ServiceTable sdt;
  sdt.transportStreamId = 12400;
  sdt.originalNetworkId = 318;
  sdt.services = {{8, 1, "RAI", "Rai 1"}, {9, 1, "RAI", "Rai 2"}};
  return sdt;
}

}  // namespace sample
