// The NIT and SDT sections the simulator builds, the checks every section read from a demux
// passes, and the copy that reaches libdvbv5's parsers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "section_builder.h"
#include "section_crc.h"
#include "section_guard.h"
#include "si_sample_network.h"
#include "table_parse.h"

namespace {

// A section of `tableId` around `body` (the bytes after last_section_number), length and CRC
// put right, so that only what `body` says can be wrong.
Section sectionAround(uint8_t tableId, uint16_t extension, const std::vector<uint8_t>& body) {
  // The header follows the MPEG-2 long form: 0xF0 sets section_syntax_indicator and the reserved
  // bits with a zero length for sealSection to fill, 0xC1 is version 0 with current_next_indicator
  // set, and the section is number 0 of last 0.
  Section s{tableId, 0xF0, 0, static_cast<uint8_t>(extension >> 8), static_cast<uint8_t>(extension),
            0xC1,    0,    0};
  s.insert(s.end(), body.begin(), body.end());
  // Four zero bytes take the place of the CRC_32, so the section already has its final size when
  // it is sealed.
  s.insert(s.end(), 4, 0);
  sealSection(&s);
  return s;
}

// Runs each section through checkSection and then the NIT or SDT cleaner; a failure is recorded
// with EXPECT and its reason, and the cleaned copy is still appended, so one bad section does not
// stop the rest of the test.
std::vector<CleanSection> cleaned(const std::vector<Section>& sections, bool nit) {
  std::vector<CleanSection> out;
  for (const Section& s : sections) {
    SectionHeader header;
    EXPECT_EQ(checkSection(s.data(), s.size(), &header), SectionFault::kNone);
    CleanSection c;
    std::string why;
    EXPECT_TRUE(nit ? cleanNitSection(s, &c, &why) : cleanSdtSection(s, &c, &why)) << why;
    out.push_back(c);
  }
  return out;
}

// Feeds the cleaned sections to parseNit; if parsing fails the test fails with the reason, and the
// table is returned as parseNit left it.
NetworkTable parsedNit(const std::vector<Section>& sections) {
  NetworkTable nit;
  std::string why;
  EXPECT_TRUE(parseNit(cleaned(sections, true), &nit, &why)) << why;
  return nit;
}

// A NIT with one transport stream entry (tsid 1, onid 1) carrying `descriptors`.
Section nitWithStreamDescriptors(const std::vector<uint8_t>& descriptors) {
  // Each two-byte length carries its 12-bit value under four reserved bits set to one, so 0xF0
  // followed by 0 is an empty network descriptor loop.
  std::vector<uint8_t> body{0xF0, 0};  // no network descriptors
  // The transport stream loop holds one entry: 6 bytes of transport_stream_id, original_network_id
  // and descriptor loop length, then the descriptors, so 13 bytes of descriptors give a loop of
  // 19.
  const size_t loop = 6 + descriptors.size();
  // The shift binds tighter than |, so only the top four bits of the length join the reserved
  // bits.
  body.push_back(static_cast<uint8_t>(0xF0 | loop >> 8));
  body.push_back(static_cast<uint8_t>(loop));
  // transport_stream_id 1 and original_network_id 1, high byte first.
  body.insert(body.end(), {0, 1, 0, 1});
  body.push_back(static_cast<uint8_t>(0xF0 | descriptors.size() >> 8));
  body.push_back(static_cast<uint8_t>(descriptors.size()));
  body.insert(body.end(), descriptors.begin(), descriptors.end());
  // Table 0x40 is the NIT of the actual network; the extension carries network_id 1.
  return sectionAround(0x40, 1, body);
}

// The first check is the standard CRC-32/MPEG-2 check value for "123456789"; the second shows that
// the CRC taken over a whole built section, its stored CRC included, comes out zero.
TEST(SectionCrc, IsTheMpeg2Crc) {
  const std::string check = "123456789";
  EXPECT_EQ(mpegCrc32(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x0376E6E7u);
  const std::vector<Section> nit = buildNitSections(sample::astra192());
  EXPECT_EQ(mpegCrc32(nit[0].data(), nit[0].size()), 0u);
}

// Frequency, orbital position and symbol rate are packed as BCD digits: 11362000 becomes 01 13 62
// 00, orbit 192 becomes 01 92, and 27500000 becomes the seven digits 0275000 followed by the FEC
// code 3 in the last nibble, giving 02 75 00 03.
TEST(SectionBuilder, SatelliteDeliveryIsBcd) {
  struct Case {
    SatelliteDelivery d;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {sample::delivery(11362000, 192, 0, 27500000, 3),
       {0x43, 11, 0x01, 0x13, 0x62, 0x00, 0x01, 0x92, 0x81, 0x02, 0x75, 0x00, 0x03}},
      // West, circular right, DVB-S2 8PSK, roll-off 0.20, 9/10.
      {[] {
         // The lambda builds this case in place because rollOff is set after sample::delivery
         // returns; orbit -300 comes out as BCD 03 00, with the west_east_flag clear in the flags
         // byte 0x76.
         SatelliteDelivery d = sample::delivery(12015000, -300, 3, 29950000, 9, true, 2);
         d.rollOff = 2;
         return d;
       }(),
       {0x43, 11, 0x01, 0x20, 0x15, 0x00, 0x03, 0x00, 0x76, 0x02, 0x99, 0x50, 0x09}},
  };
  // The whole descriptor is compared, tag 0x43 and length 11 included.
  for (const Case& c : cases)
    EXPECT_EQ(satelliteDeliveryDescriptor(c.d), c.bytes);
}

// Plain ASCII goes out without a selector, other text gets the UTF-8 selector 0x15 before its
// bytes (ó is C3 B3), and any text is cut to 255 bytes so its length fits one byte.
TEST(SectionBuilder, TextsAsciiOrUtf8) {
  EXPECT_EQ(dvbText("ARD"), (std::vector<uint8_t>{'A', 'R', 'D'}));
  EXPECT_EQ(dvbText("Só"), (std::vector<uint8_t>{0x15, 'S', 0xC3, 0xB3}));
  EXPECT_EQ(dvbText(std::string(300, 'x')).size(), 255u);
}

TEST(SectionBuilder, NitAndSdtComeBackThroughLibdvbv5) {
  const NetworkTable astra = sample::astra192();
  // Each table is built once under the SI section limit and once under a small limit that forces a
  // split, and must read back the same either way.
  for (size_t most : {kMaxSiSectionLength, size_t{60}}) {
    const std::vector<Section> sections = buildNitSections(astra, kNitActual, most);
    EXPECT_EQ(sections.size() > 1, most == 60);
    const NetworkTable nit = parsedNit(sections);
    EXPECT_EQ(nit.networkId, 1);
    EXPECT_EQ(nit.version, 3);
    EXPECT_EQ(nit.name, "ASTRA 1");
    ASSERT_EQ(nit.streams.size(), astra.streams.size());
    for (size_t i = 0; i < nit.streams.size(); ++i) {
      EXPECT_EQ(nit.streams[i].transportStreamId, astra.streams[i].transportStreamId);
      EXPECT_EQ(nit.streams[i].originalNetworkId, astra.streams[i].originalNetworkId);
      ASSERT_TRUE(nit.streams[i].delivery);
      // The delivery descriptors must survive the BCD round trip intact; the streamed index names
      // the stream that differs.
      EXPECT_TRUE(*nit.streams[i].delivery == *astra.streams[i].delivery) << i;
    }
  }
  ServiceTable services = sample::astra192Services();
  // The added service has a long text and a non-ASCII one, so the 40-byte limit must split the SDT
  // and the UTF-8 selector must come back through libdvbv5.
  services.services.push_back({10399, 1, "Zweites Deutsches Fernsehen", "Só 3sat"});
  for (size_t most : {kMaxSiSectionLength, size_t{40}}) {
    const std::vector<Section> sections = buildSdtSections(services, kSdtActual, most);
    EXPECT_EQ(sections.size() > 1, most == 40);
    ServiceTable sdt;
    std::string why;
    ASSERT_TRUE(parseSdt(cleaned(sections, false), &sdt, &why)) << why;
    EXPECT_EQ(sdt.transportStreamId, 1057);
    EXPECT_EQ(sdt.originalNetworkId, 1);
    ASSERT_EQ(sdt.services.size(), services.services.size());
    for (size_t i = 0; i < sdt.services.size(); ++i) {
      EXPECT_EQ(sdt.services[i].serviceId, services.services[i].serviceId);
      EXPECT_EQ(sdt.services[i].type, services.services[i].type);
      EXPECT_EQ(sdt.services[i].provider, services.services[i].provider);
      EXPECT_EQ(sdt.services[i].name, services.services[i].name);
    }
  }
}

TEST(SectionBuilder, LongTablesSpreadOverNumberedSections) {
  NetworkTable big = sample::astra192();
  // Stream ids are the running index, so the 200 entries stay distinct, and the test requires that
  // they need more than two sections.
  while (big.streams.size() < 200)
    big.streams.push_back(sample::stream(static_cast<uint16_t>(big.streams.size()), 1,
                                         sample::delivery(10700000, 192, 1, 22000000, 5)));
  const std::vector<Section> sections = buildNitSections(big);
  ASSERT_GT(sections.size(), 2u);
  for (size_t i = 0; i < sections.size(); ++i) {
    SectionHeader header;
    ASSERT_EQ(checkSection(sections[i].data(), sections[i].size(), &header), SectionFault::kNone);
    // section_length counts the bytes after its own field, so a whole section may be three bytes
    // longer than the limit on that length.
    EXPECT_LE(sections[i].size(), kMaxSiSectionLength + 3);
    // Sections are numbered from 0 in order, and each one names the number of the last.
    EXPECT_EQ(header.number, i);
    EXPECT_EQ(header.lastNumber, sections.size() - 1);
  }
  EXPECT_EQ(parsedNit(sections).streams.size(), 200u);
}

TEST(SectionCheck, SaysWhatIsWrongWithASection) {
  const Section good = buildSdtSections(sample::astra192Services())[0];
  // Each case changes a copy of one good SDT section, so only the named fault separates it from a
  // section that passes.
  auto changed = [&](auto change) {
    Section s = good;
    change(s);
    return s;
  };
  struct Case {
    const char* what;
    Section bytes;
    SectionFault fault;
  } cases[] = {
      {"whole", good, SectionFault::kNone},
      {"two bytes", Section(good.begin(), good.begin() + 2), SectionFault::kTruncated},
      {"cut short", Section(good.begin(), good.end() - 1), SectionFault::kTruncated},
      {"length below a header and CRC", changed([](Section& s) { s[2] = 8, s.resize(11); }),
       SectionFault::kTruncated},
      {"bytes after its end", changed([](Section& s) { s.push_back(0xFF); }),
       SectionFault::kGarbage},
      {"short form", changed([](Section& s) { s[1] &= 0x7F; }), SectionFault::kGarbage},
      {"number past last", changed([](Section& s) { s[6] = 2, s[7] = 1, sealSection(&s); }),
       SectionFault::kGarbage},
      {"longer than SI allows", changed([](Section& s) { s.resize(1030), sealSection(&s); }),
       SectionFault::kGarbage},
      {"one bit flipped", changed([](Section& s) { s[20] ^= 0x04; }), SectionFault::kBadCrc},
      {"CRC itself damaged", changed([](Section& s) { s.back() ^= 0x80; }), SectionFault::kBadCrc},
  };
  // A length of 8 is below the 9 that the five header bytes after the length and the 4 CRC bytes
  // need; "short form" clears section_syntax_indicator; the resealed cases keep length and CRC
  // consistent, so only numbering or size is at fault.
  for (const Case& c : cases) {
    SectionHeader header;
    EXPECT_EQ(checkSection(c.bytes.data(), c.bytes.size(), &header), c.fault) << c.what;
  }
}

// Every section here passes checkSection, as the ASSERT below confirms, so only the cleaner can
// catch lengths inside the body that overrun the section or fall short of its end.
TEST(SectionGuard, RefusesLoopsThatDoNotAddUp) {
  struct Case {
    const char* what;
    Section bytes;
  } cases[] = {
      {"network descriptors longer than the section", sectionAround(0x40, 1, {0xF0, 40, 0xF0, 0})},
      {"network name longer than its loop",
       sectionAround(0x40, 1, {0xF0, 3, 0x40, 5, 'A', 0xF0, 0})},
      {"loop length short of the end",
       sectionAround(0x40, 1, {0xF0, 0, 0xF0, 0, 0, 1, 0, 1, 0xF0, 0})},
      {"cut transport stream entry", sectionAround(0x40, 1, {0xF0, 0, 0xF0, 4, 0, 1, 0, 1})},
      {"stream descriptors past the end",
       sectionAround(0x40, 1, {0xF0, 0, 0xF0, 6, 0, 1, 0, 1, 0xF0, 9})},
      {"descriptor longer than the stream's loop", nitWithStreamDescriptors({0x43, 13, 1, 2, 3})},
      {"no room for the loop length", sectionAround(0x40, 1, {0xF0, 0})},
  };
  for (const Case& c : cases) {
    SectionHeader header;
    ASSERT_EQ(checkSection(c.bytes.data(), c.bytes.size(), &header), SectionFault::kNone) << c.what;
    CleanSection clean;
    std::string why;
    EXPECT_FALSE(cleanNitSection(c.bytes, &clean, &why)) << c.what;
    // The reason names the kind of table, so a log shows which section was refused.
    EXPECT_NE(why.find("NIT section"), std::string::npos) << why;
  }
  // After original_network_id 1 and the reserved byte, the first section stops before the
  // service's descriptor loop length, the second declares 20 bytes of descriptors but holds 2, and
  // the third stops before the reserved byte.
  const std::vector<Section> sdts = {
      sectionAround(0x42, 1057, {0, 1, 0xFF, 0x27, 0x3D, 0xFC}),
      sectionAround(0x42, 1057, {0, 1, 0xFF, 0x27, 0x3D, 0xFC, 0x80, 20, 0x48, 1}),
      sectionAround(0x42, 1057, {0, 1}),
  };
  for (const Section& s : sdts) {
    CleanSection clean;
    std::string why;
    EXPECT_FALSE(cleanSdtSection(s, &clean, &why));
    EXPECT_NE(why.find("SDT section"), std::string::npos) << why;
  }
}

// A delivery descriptor of the wrong length is dropped without setting impossiblePosition, while
// bad BCD digits or an orbit past 180 degrees drop it and set that flag.
TEST(SectionGuard, PassesOnlyDescriptorsItHasChecked) {
  const std::vector<uint8_t> good =
      satelliteDeliveryDescriptor(sample::delivery(11362000, 192, 0, 22000000, 2));
  // Copies the descriptor with one byte replaced: byte 2 starts the frequency, bytes 6 and 7 hold
  // the orbit, and byte 10 lies in the symbol rate.
  auto with = [](std::vector<uint8_t> d, size_t at, uint8_t value) {
    d[at] = value;
    return d;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> descriptors;
    bool delivery;
    bool impossible;
  } cases[] = {
      {"a good one", good, true, false},
      {"after a service list and private data",
       [&] {
         // A service list descriptor and a private data specifier descriptor come first, so the
         // delivery descriptor is only found by walking the loop past them.
         std::vector<uint8_t> d{0x41, 3, 0x27, 0x3D, 1, 0x5F, 4, 0, 0, 0, 5};
         d.insert(d.end(), good.begin(), good.end());
         return d;
       }(),
       true, false},
      {"two bytes long", {0x43, 2, 0x01, 0x13}, false, false},
      {"twelve bytes long",
       [&] {
         // The loop still adds up at 12 bytes, but a satellite delivery descriptor is 11 bytes
         // long.
         std::vector<uint8_t> d = good;
         d[1] = 12;
         d.push_back(0);
         return d;
       }(),
       false, false},
      {"orbit not BCD", with(good, 7, 0x9A), false, true},
      {"orbit beyond 180 degrees", with(good, 6, 0x18), false, true},  // 185.2
      {"frequency not BCD", with(good, 2, 0xF1), false, true},
      {"symbol rate not BCD", with(good, 10, 0x0C), false, true},
  };
  for (const Case& c : cases) {
    const NetworkTable nit = parsedNit({nitWithStreamDescriptors(c.descriptors)});
    ASSERT_EQ(nit.streams.size(), 1u) << c.what;
    EXPECT_EQ(nit.streams[0].delivery.has_value(), c.delivery) << c.what;
    EXPECT_EQ(nit.streams[0].impossiblePosition, c.impossible) << c.what;
    if (c.delivery) {
      // Orbit 192 shows that the values of the kept descriptor are read, and not just its
      // presence.
      EXPECT_EQ(nit.streams[0].delivery->orbit, 192) << c.what;
    }
  }
}

TEST(SectionGuard, TextsLibdvbv5CannotTakeAreLeftOut) {
  struct Case {
    std::vector<uint8_t> name;
    const char* parsed;
  } cases[] = {
      {{'A', 'S', 'T', 'R', 'A'}, "ASTRA"},
      {{0x05, 'A', 'B'}, "AB"},  // ISO 8859-9
      {{0x10}, ""},              // a selector without its table number
      {{0x10, 0x00}, ""},
      {{0x10, 0x00, 0x0C, 'A'}, ""},  // no such table
      {{0x12, 'A', 'B'}, ""},         // reserved
      {{0x1F, 0x01}, ""},
      {{0x10, 0x00, 0x02, 'A'}, "A"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> body;
    // The network name descriptor's tag and length byte come on top of the name.
    const size_t length = 2 + c.name.size();
    body.push_back(static_cast<uint8_t>(0xF0 | length >> 8));
    body.push_back(static_cast<uint8_t>(length));
    // Tag 0x40 is network_name_descriptor; the 0xF0 and 0 after the name make an empty transport
    // stream loop.
    body.push_back(0x40);
    body.push_back(static_cast<uint8_t>(c.name.size()));
    body.insert(body.end(), c.name.begin(), c.name.end());
    body.insert(body.end(), {0xF0, 0});
    // A text whose character table libdvbv5 cannot take comes back as an empty name, and the parse
    // still succeeds.
    EXPECT_EQ(parsedNit({sectionAround(0x40, 1, body)}).name, c.parsed);
  }
  // A service descriptor whose names' lengths do not fill it is left out whole.
  const Section sdt = sectionAround(
      0x42, 1057, {0, 1, 0xFF, 0x27, 0x3D, 0xFC, 0x80, 8, 0x48, 6, 1, 9, 'A', 1, 'B', 'C'});
  CleanSection clean;
  std::string why;
  // The section is accepted because its loops add up; the fault lies inside one descriptor.
  ASSERT_TRUE(cleanSdtSection(sdt, &clean, &why)) << why;
  ServiceTable parsed;
  ASSERT_TRUE(parseSdt({clean}, &parsed, &why)) << why;
  ASSERT_EQ(parsed.services.size(), 1u);
  EXPECT_EQ(parsed.services[0].serviceId, 0x273D);
  // The service stays, with service_id 0x273D, but its name is empty.
  EXPECT_EQ(parsed.services[0].name, "");
}

}  // namespace
