#pragma once
// Section bytes of a NIT and an SDT, built as a transport stream carries them (EN 300 468): the
// simulated receiver's demux serves them, and the tests feed them to the reader. A table whose
// loop does not fit one section is split over as many as it needs, numbered 0..last.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "si_tables.h"

using Section = std::vector<uint8_t>;

// The NIT's sections: the network name in the first, the transport stream loop spread over all.
// `tableId` is 0x40 (this network) or 0x41 (another); `maxSectionLength` (at most 1021) lets a
// test force several sections.
std::vector<Section> buildNitSections(const NetworkTable& nit, uint8_t tableId = kNitActual,
                                      size_t maxSectionLength = kMaxSiSectionLength);
// The SDT's sections, 0x42 (this transport stream) or 0x46.
std::vector<Section> buildSdtSections(const ServiceTable& sdt, uint8_t tableId = kSdtActual,
                                      size_t maxSectionLength = kMaxSiSectionLength);

// A program association table (table 0x00 on PID 0): each program's number and its PMT's PID.
struct ProgramEntry {
  uint16_t number = 0;
  uint16_t pmtPid = 0;
};
Section buildPatSection(uint16_t transportStreamId, const std::vector<ProgramEntry>& programs);
// A program map table (table 0x02 on the program's PMT PID): its PCR PID and elementary streams.
struct ElementaryStream {
  uint8_t type = 0;  // stream_type: 0x02 MPEG-2 video, 0x04 MPEG-2 audio, ...
  uint16_t pid = 0;
};
Section buildPmtSection(uint16_t program, uint16_t pcrPid,
                        const std::vector<ElementaryStream>& streams);

// The 13 bytes of a satellite_delivery_system_descriptor, tag and length included.
std::vector<uint8_t> satelliteDeliveryDescriptor(const SatelliteDelivery& d);
// A DVB text: the bytes as given when they are all ASCII, otherwise UTF-8 behind its table
// selector (0x15); at most `most` (up to 255) bytes.
std::vector<uint8_t> dvbText(const std::string& text, size_t most = 255);

// Puts section_length and the CRC into a section whose last four bytes are its CRC's room.
void sealSection(Section* section);
