/*
 * Builds MPEG and DVB section bytes from parsed tables: header() starts each section with zeroed
 * length and numbers, the builders append their loops, and sealed() numbers the set and hands each
 * to sealSection for its length and CRC. NIT and SDT loops are split whenever the next entry would
 * pass the section size, each section taking at least one entry. The descriptor helpers encode
 * names as DVB text and deliveries in BCD, so the parser can read back what was built.
 */
#include "section_builder.h"

#include <string>

#include "section_crc.h"

namespace {
constexpr size_t kCrcSize = 4;

// Big-endian, as every multi-byte field of a section is; only the low 16 bits of `value` are kept.
void put16(std::vector<uint8_t>* out, unsigned value) {
  out->push_back(static_cast<uint8_t>(value >> 8));
  out->push_back(static_cast<uint8_t>(value));
}

// `digits` decimal digits of `value`, four bits each, most significant first.
uint64_t bcd(uint64_t value, int digits) {
  uint64_t coded = 0;
  for (int i = 0; i < digits; ++i) {
    coded |= (value % 10) << (4 * i);
    value /= 10;
  }
  return coded;
}

// The low 12 bits of the second field are the section_length, left 0 until sealSection.
Section header(uint8_t tableId, uint16_t extension, uint8_t version,
               bool serviceInformation = true) {
  Section s;
  s.push_back(tableId);
  // section_syntax_indicator and reserved 1; the bit between them is reserved_future_use (1) in
  // the DVB tables and '0' in MPEG's PAT and PMT. The length comes last.
  put16(&s, serviceInformation ? 0xF000 : 0xB000);
  put16(&s, extension);
  // Version in bits 5..1 with the two reserved bits set, so version 3 gives 0xC7.
  s.push_back(static_cast<uint8_t>(0xC0 | (version & 0x1F) << 1 | 1));  // current_next 1
  s.push_back(0);  // section_number and last_section_number, set once all are known
  s.push_back(0);
  return s;
}

// Numbers the sections and seals each.
std::vector<Section> sealed(std::vector<Section> sections) {
  for (size_t i = 0; i < sections.size(); ++i) {
    sections[i][6] = static_cast<uint8_t>(i);
    sections[i][7] = static_cast<uint8_t>(sections.size() - 1);
    sections[i].insert(sections[i].end(), kCrcSize, 0);
    sealSection(&sections[i]);
  }
  return sections;
}

// Writes a 12-bit loop length with the reserved top four bits set.
void putLengthAt(Section* s, size_t at, size_t length) {
  (*s)[at] = static_cast<uint8_t>(0xF0 | (length >> 8 & 0x0F));
  (*s)[at + 1] = static_cast<uint8_t>(length);
}

std::vector<uint8_t> descriptor(uint8_t tag, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> d{tag, static_cast<uint8_t>(body.size())};
  d.insert(d.end(), body.begin(), body.end());
  return d;
}
}  // namespace

// Any byte under 0x20 or from 0x80 makes the whole text take the 0x15 selector, which counts
// toward `most`: "ARD" stays 3 bytes, and a non-ASCII name with `most` 10 keeps 9 bytes of it.
std::vector<uint8_t> dvbText(const std::string& text, size_t most) {
  std::vector<uint8_t> bytes;
  bool ascii = true;
  for (unsigned char c : text)
    ascii = ascii && c >= 0x20 && c < 0x80;
  if (!ascii)
    bytes.push_back(0x15);
  for (unsigned char c : text) {
    if (bytes.size() >= most || bytes.size() >= 255)
      break;
    bytes.push_back(c);
  }
  return bytes;
}

// The frequency goes in units of 10 kHz as eight BCD digits: 11778000 kHz gives 1177800, stored as
// 01 17 78 00.
std::vector<uint8_t> satelliteDeliveryDescriptor(const SatelliteDelivery& d) {
  std::vector<uint8_t> body;
  const uint64_t frequency = bcd(d.frequencyKHz / 10, 8);
  for (int shift = 24; shift >= 0; shift -= 8)
    body.push_back(static_cast<uint8_t>(frequency >> shift));
  put16(&body, static_cast<unsigned>(bcd(d.orbit, 4)));
  // Bit 7 is west/east, bits 6..5 polarization, 4..3 roll-off, 2 the DVB-S2 flag, and 1..0 the
  // modulation type; each value is masked to its width.
  body.push_back(static_cast<uint8_t>((d.east ? 0x80 : 0) | (d.polarization & 3) << 5 |
                                      (d.rollOff & 3) << 3 | (d.dvbS2 ? 0x04 : 0) |
                                      (d.modulationType & 3)));
  // Seven BCD digits of symbolRate / 100 above the FEC nibble: 27500000 gives 0275000, so with FEC
  // 3 the four bytes read 02 75 00 03.
  const uint64_t rateAndFec = bcd(d.symbolRate / 100, 7) << 4 | (d.fec & 0x0F);
  for (int shift = 24; shift >= 0; shift -= 8)
    body.push_back(static_cast<uint8_t>(rateAndFec >> shift));
  return descriptor(0x43, body);
}

void sealSection(Section* section) {
  // section_length counts everything after the length field, CRC included, so a 20-byte section
  // gets 17; the four reserved bits of byte 1 are kept.
  const size_t length = section->size() - 3;
  (*section)[1] = static_cast<uint8_t>(((*section)[1] & 0xF0) | (length >> 8 & 0x0F));
  (*section)[2] = static_cast<uint8_t>(length);
  // The CRC covers every byte before the last four and is stored big-endian.
  const uint32_t crc = mpegCrc32(section->data(), section->size() - kCrcSize);
  for (size_t i = 0; i < kCrcSize; ++i)
    (*section)[section->size() - kCrcSize + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

std::vector<Section> buildNitSections(const NetworkTable& nit, uint8_t tableId,
                                      size_t maxSectionLength) {
  // Bytes after section_length that a section may hold besides its transport stream loop.
  const size_t room = maxSectionLength + 3 - kCrcSize;
  std::vector<uint8_t> networkDescriptors;
  if (!nit.name.empty())
    networkDescriptors = descriptor(0x40, dvbText(nit.name));

  std::vector<Section> sections;
  size_t stream = 0;
  // A do-while, so a NIT with no streams still yields one section, carrying the name.
  do {
    Section s = header(tableId, nit.networkId, nit.version);
    const std::vector<uint8_t>& own =
        sections.empty() ? networkDescriptors : std::vector<uint8_t>{};
    // network_descriptors_length, with its four reserved bits set; only the first section carries
    // the name.
    put16(&s, 0xF000 | static_cast<unsigned>(own.size()));
    s.insert(s.end(), own.begin(), own.end());
    const size_t loopAt = s.size();
    // Placeholder for transport_stream_loop_length, filled in once the section's entries are
    // known.
    put16(&s, 0xF000);
    for (; stream < nit.streams.size(); ++stream) {
      const NetworkStream& ts = nit.streams[stream];
      std::vector<uint8_t> entry;
      put16(&entry, ts.transportStreamId);
      put16(&entry, ts.originalNetworkId);
      const std::vector<uint8_t> d =
          ts.delivery ? satelliteDeliveryDescriptor(*ts.delivery) : std::vector<uint8_t>{};
      put16(&entry, 0xF000 | static_cast<unsigned>(d.size()));
      entry.insert(entry.end(), d.begin(), d.end());
      // An entry that does not fit starts the next section, unless this section has none yet, so
      // one oversized entry cannot leave the loop with no progress.
      if (s.size() + entry.size() > room && s.size() > loopAt + 2)
        break;
      s.insert(s.end(), entry.begin(), entry.end());
    }
    // The loop length excludes its own two bytes.
    putLengthAt(&s, loopAt, s.size() - loopAt - 2);
    sections.push_back(std::move(s));
  } while (stream < nit.streams.size());
  return sealed(std::move(sections));
}

// A single section with version 0 and the MPEG '0' bit in the header; each program is four bytes,
// its PID behind three reserved bits.
Section buildPatSection(uint16_t transportStreamId, const std::vector<ProgramEntry>& programs) {
  Section s = header(0x00, transportStreamId, 0, false);
  for (const ProgramEntry& p : programs) {
    put16(&s, p.number);
    put16(&s, 0xE000 | (p.pmtPid & 0x1FFF));
  }
  return sealed({s})[0];
}

// A single section with the PCR PID and, for each elementary stream, its type and PID with no
// descriptors.
Section buildPmtSection(uint16_t program, uint16_t pcrPid,
                        const std::vector<ElementaryStream>& streams) {
  Section s = header(0x02, program, 0, false);
  put16(&s, 0xE000 | (pcrPid & 0x1FFF));
  put16(&s, 0xF000);  // no program descriptors
  for (const ElementaryStream& e : streams) {
    s.push_back(e.type);
    put16(&s, 0xE000 | (e.pid & 0x1FFF));
    put16(&s, 0xF000);  // no descriptors
  }
  return sealed({s})[0];
}

// Each section repeats the original_network_id; the service loop runs to the section's end with no
// length of its own, which sealSection covers.
std::vector<Section> buildSdtSections(const ServiceTable& sdt, uint8_t tableId,
                                      size_t maxSectionLength) {
  const size_t room = maxSectionLength + 3 - kCrcSize;
  std::vector<Section> sections;
  size_t next = 0;
  do {
    Section s = header(tableId, sdt.transportStreamId, sdt.version);
    put16(&s, sdt.originalNetworkId);
    s.push_back(0xFF);  // reserved_future_use
    const size_t loopAt = s.size();
    for (; next < sdt.services.size(); ++next) {
      const Service& service = sdt.services[next];
      std::vector<uint8_t> body{service.type};
      // Both names and their lengths share the descriptor's 255 bytes.
      const std::vector<uint8_t> provider = dvbText(service.provider, 120);
      // 252 is the descriptor's 255 bytes less the type and the two length bytes: a 10-byte
      // provider leaves the name at most 242.
      const std::vector<uint8_t> name = dvbText(service.name, 252 - provider.size());
      body.push_back(static_cast<uint8_t>(provider.size()));
      body.insert(body.end(), provider.begin(), provider.end());
      body.push_back(static_cast<uint8_t>(name.size()));
      body.insert(body.end(), name.begin(), name.end());
      const std::vector<uint8_t> d = descriptor(0x48, body);
      std::vector<uint8_t> entry;
      put16(&entry, service.serviceId);
      // 0xFC sets the six reserved bits and clears both EIT flags.
      entry.push_back(0xFC);  // reserved, no EIT schedule, no present/following
      // running_status 4 (running), free_CA_mode 0.
      put16(&entry, 0x8000 | static_cast<unsigned>(d.size()));
      entry.insert(entry.end(), d.begin(), d.end());
      // As in the NIT, a service that does not fit opens a new section, unless this section has no
      // service yet.
      if (s.size() + entry.size() > room && s.size() > loopAt)
        break;
      s.insert(s.end(), entry.begin(), entry.end());
    }
    sections.push_back(std::move(s));
  } while (next < sdt.services.size());
  return sealed(std::move(sections));
}
