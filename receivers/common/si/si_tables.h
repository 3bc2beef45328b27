#pragma once
// What the network information table (NIT) and the service description table (SDT) of a
// transport stream say, as plain values: what the simulator builds its sections from, and what
// the reader gives back after libdvbv5 has parsed them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// PIDs and table ids of the two tables (EN 300 468).
inline constexpr uint16_t kNitPid = 0x0010;
inline constexpr uint16_t kSdtPid = 0x0011;
inline constexpr uint8_t kNitActual = 0x40;  // this network
inline constexpr uint8_t kNitOther = 0x41;
inline constexpr uint8_t kSdtActual = 0x42;  // this transport stream
inline constexpr uint8_t kSdtOther = 0x46;
// The longest section_length a table of service information may have.
inline constexpr size_t kMaxSiSectionLength = 1021;

// A satellite_delivery_system_descriptor (tag 0x43), its fields as the descriptor codes them.
struct SatelliteDelivery {
  uint32_t frequencyKHz = 0;  // 8 BCD digits of 10 kHz: at most 999 999 990
  uint16_t orbit = 0;         // tenths of a degree, 4 BCD digits; 0 when the network leaves it out
  bool east = true;
  uint8_t polarization = 0;    // 0 linear horizontal, 1 linear vertical, 2 circular left, 3 right
  uint8_t rollOff = 0;         // DVB-S2 only: 0 0.35, 1 0.25, 2 0.20
  bool dvbS2 = false;          // modulation_system
  uint8_t modulationType = 1;  // 0 auto, 1 QPSK, 2 8PSK, 3 16QAM
  uint32_t symbolRate = 0;     // symbols/s, 7 BCD digits of 100 symbols/s
  uint8_t fec = 0;             // FEC_inner: 1 1/2, 2 2/3, 3 3/4, 4 5/6, 5 7/8, ... 15 none

  // Tenths of a degree, east positive, as orbitalPositionName() takes it.
  int position() const { return east ? orbit : -static_cast<int>(orbit); }
  bool operator==(const SatelliteDelivery& o) const {
    return frequencyKHz == o.frequencyKHz && orbit == o.orbit && east == o.east &&
           polarization == o.polarization && rollOff == o.rollOff && dvbS2 == o.dvbS2 &&
           modulationType == o.modulationType && symbolRate == o.symbolRate && fec == o.fec;
  }
};

// One entry of the NIT's transport stream loop.
struct NetworkStream {
  uint16_t transportStreamId = 0;
  uint16_t originalNetworkId = 0;
  std::optional<SatelliteDelivery> delivery;
  // The entry had a satellite delivery descriptor whose BCD fields were not digits, or whose
  // position lies beyond 180 degrees: no place in the sky.
  bool impossiblePosition = false;
};

struct NetworkTable {
  uint16_t networkId = 0;
  uint8_t version = 0;
  std::string name;  // network_name_descriptor; empty when there is none
  std::vector<NetworkStream> streams;
};

struct Service {
  uint16_t serviceId = 0;
  uint8_t type = 1;  // service_type: 1 television, 2 radio, ...
  std::string provider;
  std::string name;
};

struct ServiceTable {
  uint16_t transportStreamId = 0;
  uint16_t originalNetworkId = 0;
  uint8_t version = 0;
  std::vector<Service> services;
};
