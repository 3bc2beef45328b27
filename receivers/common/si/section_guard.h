#pragma once
// What stands between a demux and libdvbv5's table parsers. libdvbv5 trusts the lengths inside a
// section (a descriptor loop longer than its section, a satellite descriptor shorter than 11
// bytes, a text selector without its bytes) and reads past its buffer when they lie. So a section
// is checked whole first (its length, syntax, numbering and CRC), then walked here by its own
// lengths and copied with only the descriptors the identification reads, each checked for the
// size its parser expects. Only that copy reaches libdvbv5.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "section_builder.h"

enum class SectionFault {
  kNone,
  kTruncated,  // shorter than a section header, or than its section_length says
  kGarbage,    // not a long-form section, numbers out of order, or loops that do not add up
  kBadCrc,
};

// The bytes every long-form section starts with.
struct SectionHeader {
  uint8_t tableId = 0;
  uint16_t extension = 0;  // network_id (NIT), transport_stream_id (SDT)
  uint8_t version = 0;
  uint8_t number = 0;
  uint8_t lastNumber = 0;
};

// Checks `size` bytes as one whole section as a demux read returns it, CRC included.
SectionFault checkSection(const uint8_t* data, size_t size, SectionHeader* header);

// A checked NIT or SDT section reduced to what the identification reads.
struct CleanSection {
  Section bytes;
  // Transport streams (transport_stream_id, original_network_id) whose satellite delivery
  // descriptor gave no possible position (BCD that is not digits, beyond 180 degrees).
  std::vector<std::pair<uint16_t, uint16_t>> impossiblePositions;
};

// For a section checkSection() passed: false with `why` (one line) when its loops do not add up.
bool cleanNitSection(const Section& section, CleanSection* clean, std::string* why);
bool cleanSdtSection(const Section& section, CleanSection* clean, std::string* why);
