/*
 * Checks a whole long-form section's length, syntax bit, numbering and CRC, then rebuilds a NIT or
 * SDT section keeping only the descriptors the identification reads. checkSection works on raw
 * demux bytes. cleanNitSection and cleanSdtSection expect a section it passed, walk it by its own
 * lengths, and refuse it with a one-line reason when a loop overruns or misfits. Each copy starts
 * from the original header through startCopy, gets its loop lengths rewritten for what was kept,
 * and ends in finishCopy.
 */
#include "section_guard.h"

#include "section_crc.h"

namespace {
// table_id through last_section_number; the first 3 of these bytes lie outside section_length,
// which is why lengths below subtract or add 3.
constexpr size_t kHeaderSize = 8;
constexpr size_t kCrcSize = 4;

unsigned read16(const uint8_t* p) {
  return static_cast<unsigned>(p[0] << 8 | p[1]);
}
// The low 12 bits of a big-endian pair, with the reserved bits above them dropped: bytes 0xF0 0x1A
// give 26.
unsigned read12(const uint8_t* p) {
  return read16(p) & 0x0FFF;
}

// Appends big-endian, high byte first.
void put16(Section* out, unsigned value) {
  out->push_back(static_cast<uint8_t>(value >> 8));
  out->push_back(static_cast<uint8_t>(value));
}

// Whether `bytes` of BCD are all decimal digits (the last nibble of `bytes` skipped when
// `lastHalf` is false).
bool allDigits(const uint8_t* p, size_t bytes, bool lastHalf = true) {
  // Each byte holds two digits, high nibble first; with lastHalf false the final low nibble is not
  // checked, because in the satellite descriptor it holds FEC_inner.
  for (size_t i = 0; i < bytes; ++i) {
    if ((p[i] >> 4) > 9)
      return false;
    if ((i + 1 < bytes || lastHalf) && (p[i] & 0x0F) > 9)
      return false;
  }
  return true;
}

// A DVB text libdvbv5's string parser can take: a first byte that selects no table, or one of
// the tables EN 300 468 defines, with the bytes that selection needs.
bool textParsable(const uint8_t* p, size_t length) {
  // An empty text, or one whose first byte is printable, carries no selector bytes to check.
  if (length == 0 || p[0] >= 0x20)
    return true;
  const uint8_t selector = p[0];
  if (selector >= 0x01 && selector <= 0x0B)
    return true;
  // Selector 0x10 needs two more bytes, a zero and a part number 1..15 other than 0x0C, so at
  // least three bytes in all.
  if (selector == 0x10)
    return length >= 3 && p[1] == 0 && p[2] >= 0x01 && p[2] <= 0x0F && p[2] != 0x0C;
  // Of the remaining bytes below 0x20, only 0x11 and 0x13..0x15 pass.
  return selector == 0x11 || (selector >= 0x13 && selector <= 0x15);
}

// A descriptor loop of `length` bytes at `p`: each descriptor's length within the loop, and the
// loop filled exactly. Calls keep(tag, body, bodyLength) for each.
template <typename Keep>
bool walkDescriptors(const uint8_t* p, size_t length, Keep keep) {
  // A descriptor needs its two bytes of tag and length, then its body inside the loop. With length
  // 5 and a descriptor 0x40 0x04 at 0, 4 > 5 - 0 - 2 = 3, so the walk fails. An empty loop passes
  // with no calls.
  size_t at = 0;
  while (at < length) {
    if (length - at < 2 || p[at + 1] > length - at - 2)
      return false;
    keep(p[at], p + at + 2, static_cast<size_t>(p[at + 1]));
    at += 2 + p[at + 1];
  }
  return true;
}

// Callers pass lengths that came from a one-byte field, so the cast keeps them whole.
void putDescriptor(Section* out, uint8_t tag, const uint8_t* body, size_t length) {
  out->push_back(tag);
  out->push_back(static_cast<uint8_t>(length));
  out->insert(out->end(), body, body + length);
}

// Copies header and `bodyAt` bytes of fixed fields; the caller appends the loops.
Section startCopy(const Section& section, size_t bodyAt) {
  // The first bodyAt bytes of the original, header included, as they stand.
  return Section(section.begin(), section.begin() + static_cast<std::ptrdiff_t>(bodyAt));
}

// The four CRC bytes go in as zeros, then sealSection gets the whole copy.
void finishCopy(Section* copy) {
  copy->insert(copy->end(), kCrcSize, 0);
  sealSection(copy);
}

bool refuse(std::string* why, const std::string& text) {
  *why = text;
  return false;
}
}  // namespace

SectionFault checkSection(const uint8_t* data, size_t size, SectionHeader* header) {
  // Three bytes are the least that holds section_length.
  if (size < 3)
    return SectionFault::kTruncated;
  const size_t length = read12(data + 1);
  // The whole section is section_length + 3, and the length must cover the 5 header bytes after it
  // plus the 4 CRC bytes. With size 20, a length of 17 passes this check and a length of 18 counts
  // as truncated.
  if (size < length + 3 || length < kHeaderSize - 3 + kCrcSize)
    return SectionFault::kTruncated;
  // Bytes beyond the section, a clear section_syntax_indicator (bit 7 of byte 1) or a length past
  // kMaxSiSectionLength are garbage, not truncation.
  if (size > length + 3 || !(data[1] & 0x80) || length > kMaxSiSectionLength)
    return SectionFault::kGarbage;
  header->tableId = data[0];
  header->extension = static_cast<uint16_t>(read16(data + 3));
  header->version = (data[5] >> 1) & 0x1F;
  header->number = data[6];
  header->lastNumber = data[7];
  if (header->number > header->lastNumber)
    return SectionFault::kGarbage;
  // Run over the section with its CRC, the sum is 0 when intact.
  if (mpegCrc32(data, size) != 0)
    return SectionFault::kBadCrc;
  return SectionFault::kNone;
}

bool cleanNitSection(const Section& section, CleanSection* clean, std::string* why) {
  const uint8_t* p = section.data();
  // A section checkSection passed has at least 12 bytes, so end is at least kHeaderSize.
  const size_t end = section.size() - kCrcSize;
  size_t at = kHeaderSize;
  if (end < at + 2)
    return refuse(why, "a NIT section too short for its network descriptors' length");
  const size_t networkLength = read12(p + at);
  at += 2;
  // The network loop must leave room for the two-byte transport_stream_loop_length after it.
  if (networkLength > end - at || end - at - networkLength < 2)
    return refuse(why, "a NIT section whose network descriptors overrun it");

  Section copy = startCopy(section, kHeaderSize);
  Section names;
  // Only network_name_descriptors whose text the parser can take are kept; every other network
  // descriptor is dropped.
  const bool walked =
      walkDescriptors(p + at, networkLength, [&](uint8_t tag, const uint8_t* body, size_t length) {
        if (tag == 0x40 && textParsable(body, length))
          putDescriptor(&names, tag, body, length);
      });
  if (!walked)
    return refuse(why, "a NIT section with a network descriptor longer than its loop");
  // The four reserved bits are set and the length counts only the kept names.
  put16(&copy, 0xF000 | static_cast<unsigned>(names.size()));
  copy.insert(copy.end(), names.begin(), names.end());
  at += networkLength;

  const size_t loopLength = read12(p + at);
  at += 2;
  // The transport stream loop must end exactly where the CRC starts.
  if (loopLength != end - at)
    return refuse(why, "a NIT section whose transport stream loop does not fill it");
  const size_t loopAt = copy.size();
  // The loop length is written as zero for now and patched once every entry has been copied.
  put16(&copy, 0xF000);
  while (at < end) {
    // Each entry starts with six fixed bytes: transport_stream_id, original_network_id and its
    // descriptors length.
    if (end - at < 6)
      return refuse(why, "a NIT section with a cut transport stream entry");
    const uint16_t tsid = static_cast<uint16_t>(read16(p + at));
    const uint16_t onid = static_cast<uint16_t>(read16(p + at + 2));
    const size_t length = read12(p + at + 4);
    at += 6;
    if (length > end - at)
      return refuse(why, "a NIT section whose transport stream descriptors overrun it");
    Section kept;
    bool impossible = false;
    const bool ok =
        walkDescriptors(p + at, length, [&](uint8_t tag, const uint8_t* body, size_t bodyLength) {
          if (tag != 0x43)
            return;
          // frequency, orbital_position and symbol_rate (7 digits, then FEC) in BCD.
          const bool digits = bodyLength == 11 && allDigits(body, 4) && allDigits(body + 4, 2) &&
                              allDigits(body + 7, 4, false);
          // Four BCD digits at body[4..5] in tenths of a degree: bytes 0x19 0x20 give 1920, that
          // is 192.0 degrees.
          const unsigned orbit = digits ? (body[4] >> 4) * 1000u + (body[4] & 0x0F) * 100u +
                                              (body[5] >> 4) * 10u + (body[5] & 0x0F)
                                        : 0;
          // An 11-byte descriptor with bad BCD or a position past 1800 flags the entry and is
          // dropped. Only the first good one is kept, and satellite descriptors of any other
          // length are dropped without a flag.
          if (bodyLength == 11 && (!digits || orbit > 1800))
            impossible = true;
          else if (bodyLength == 11 && kept.empty())
            putDescriptor(&kept, tag, body, bodyLength);
        });
    if (!ok)
      return refuse(why, "a NIT section with a transport stream descriptor longer than its loop");
    // The entry is still copied, without that descriptor, and its ids are recorded so the parsed
    // stream can be flagged.
    if (impossible)
      clean->impossiblePositions.emplace_back(tsid, onid);
    put16(&copy, tsid);
    put16(&copy, onid);
    put16(&copy, 0xF000 | static_cast<unsigned>(kept.size()));
    copy.insert(copy.end(), kept.begin(), kept.end());
    at += length;
  }
  // Two entries, each with one kept 13-byte descriptor, give 2 * (6 + 13) = 38.
  const size_t keptLoop = copy.size() - loopAt - 2;
  copy[loopAt] = static_cast<uint8_t>(0xF0 | (keptLoop >> 8));
  copy[loopAt + 1] = static_cast<uint8_t>(keptLoop);
  finishCopy(&copy);
  clean->bytes = std::move(copy);
  return true;
}

bool cleanSdtSection(const Section& section, CleanSection* clean, std::string* why) {
  const uint8_t* p = section.data();
  const size_t end = section.size() - kCrcSize;
  size_t at = kHeaderSize + 3;  // original_network_id, reserved_future_use
  // Three bytes are the least that holds transport_stream_loop_length. This check also keeps end -
  // at from wrapping below.
  if (end < at)
    return refuse(why, "an SDT section too short for its original network id");
  Section copy = startCopy(section, at);
  // Each service entry is service_id, a flags byte, then a 16-bit field whose low 12 bits give the
  // descriptors length. The first three bytes are copied as they are.
  while (at < end) {
    if (end - at < 5)
      return refuse(why, "an SDT section with a cut service entry");
    const size_t length = read12(p + at + 3);
    copy.insert(copy.end(), p + at, p + at + 3);
    at += 5;
    if (length > end - at)
      return refuse(why, "an SDT section whose service descriptors overrun it");
    Section kept;
    const bool ok =
        walkDescriptors(p + at, length, [&](uint8_t tag, const uint8_t* body, size_t bodyLength) {
          // service_type, then the provider's and the service's names, each behind its length.
          if (tag != 0x48 || bodyLength < 3 || !kept.empty())
            return;
          // Past the provider's text there must still be one byte for the name's length. With
          // bodyLength 10 and provider 4, 4 <= 7 passes, and the name length at body[6] must be 3.
          const size_t provider = body[1];
          if (provider > bodyLength - 3)
            return;
          // The name must fill the rest of the descriptor exactly.
          const size_t name = body[2 + provider];
          if (name != bodyLength - 3 - provider || !textParsable(body + 2, provider) ||
              !textParsable(body + 3 + provider, name))
            return;
          // Only the first service descriptor that passes is kept.
          putDescriptor(&kept, tag, body, bodyLength);
        });
    if (!ok)
      return refuse(why, "an SDT section with a service descriptor longer than its loop");
    // The top four bits of the original field stay; the low twelve become the kept length.
    put16(&copy, (read16(p + at - 2) & 0xF000) | static_cast<unsigned>(kept.size()));
    copy.insert(copy.end(), kept.begin(), kept.end());
    at += length;
  }
  finishCopy(&copy);
  clean->bytes = std::move(copy);
  return true;
}
