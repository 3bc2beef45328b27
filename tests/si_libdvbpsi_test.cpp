// The simulator's NIT and SDT sections decoded by libdvbpsi, a decoder that shares no code with
// libdvbv5 or with the builder: it takes them as a transport stream carries them (188-byte
// packets), checks their CRC, and must find every field the builder was given.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <dvbpsi/dvbpsi.h>
// dvbpsi.h first: the others use its types.
#include <dvbpsi/demux.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/dr_40.h>
#include <dvbpsi/dr_43.h>
#include <dvbpsi/dr_48.h>
#include <dvbpsi/nit.h>
#include <dvbpsi/pat.h>
#include <dvbpsi/pmt.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/sdt.h>
}

#include "section_builder.h"
#include "si_sample_network.h"

namespace {

// libdvbpsi's complaints (a CRC that fails, a section it drops), all of them.
std::vector<std::string> complaints;

// Registered with every dvbpsi handle below at warning level; it keeps only errors and warnings in
// `complaints`. Each test clears that vector before decoding and expects it empty afterwards, so
// any complaint fails the test.
void keepMessage(dvbpsi_t*, const dvbpsi_msg_level_t level, const char* msg) {
  if (level == DVBPSI_MSG_ERROR || level == DVBPSI_MSG_WARN)
    complaints.emplace_back(msg);
}

// The sections as TS packets on `pid`: each section starts a packet (pointer_field 0), the rest
// of a packet is stuffed with 0xFF.
std::vector<std::vector<uint8_t>> packets(uint16_t pid, const std::vector<Section>& sections) {
  std::vector<std::vector<uint8_t>> out;
  // The continuity counter runs across all sections on the pid rather than restarting per section,
  // and the mask at 412 wraps it in 4 bits, so consecutive packets count 0 to 15 and wrap as a TS
  // demux expects.
  uint8_t counter = 0;
  for (const Section& s : sections) {
    size_t at = 0;
    bool first = true;
    // A section is split over as many packets as it needs. A 300-byte section puts 183 bytes in
    // the first packet, after the pointer_field, and 117 in the second, leaving that packet's last
    // 67 bytes as 0xFF stuffing.
    while (at < s.size()) {
      std::vector<uint8_t> p(188, 0xFF);
      p[0] = 0x47;
      // 0x40 is payload_unit_start_indicator, set only on the packet where a section begins. The
      // pid's high 5 bits go here and its low 8 bits in the next byte.
      p[1] = static_cast<uint8_t>((first ? 0x40 : 0) | (pid >> 8 & 0x1F));
      p[2] = static_cast<uint8_t>(pid);
      p[3] = static_cast<uint8_t>(0x10 | (counter++ & 0x0F));  // payload only
      // A packet carries 184 payload bytes after its 4-byte header. The first packet of a section
      // gives one of them to the pointer_field.
      size_t room = 184, put = 4;
      if (first) {
        p[put++] = 0;  // pointer_field
        --room;
      }
      const size_t n = std::min(room, s.size() - at);
      std::memcpy(p.data() + put, s.data() + at, n);
      at += n;
      first = false;
      out.push_back(std::move(p));
    }
  }
  return out;
}

// Reads `digits` nibbles, most significant first: 0x0192 with 4 digits gives 1, 9, 2, which makes
// 192.
uint64_t fromBcd(uint64_t coded, int digits) {
  uint64_t value = 0;
  for (int i = digits - 1; i >= 0; --i)
    value = value * 10 + (coded >> (4 * i) & 0x0F);
  return value;
}

// Compares the bytes as they stand, with no character-set decoding.
std::string bytesText(const uint8_t* p, size_t n) {
  return std::string(p, p + n);
}

// Owns every table libdvbpsi hands to the callbacks and deletes them on scope exit, so a test can
// stop at an ASSERT without leaking them.
struct Decoded {
  std::vector<dvbpsi_nit_t*> nits;
  std::vector<dvbpsi_sdt_t*> sdts;
  ~Decoded() {
    for (dvbpsi_nit_t* n : nits)
      dvbpsi_nit_delete(n);
    for (dvbpsi_sdt_t* s : sdts)
      dvbpsi_sdt_delete(s);
  }
};

// `data` is the Decoded* passed through dvbpsi_AttachDemux and the attach calls in newSubtable.
// Each complete table is appended here.
void gotNit(void* data, dvbpsi_nit_t* nit) {
  static_cast<Decoded*>(data)->nits.push_back(nit);
}
void gotSdt(void* data, dvbpsi_sdt_t* sdt) {
  static_cast<Decoded*>(data)->sdts.push_back(sdt);
}

// Called by the demux for each new table id and extension. 0x40 and 0x41 are NIT actual and other,
// and 0x42 and 0x46 are SDT actual and other. Any other subtable gets no decoder, so its sections
// are not decoded.
void newSubtable(dvbpsi_t* handle, uint8_t tableId, uint16_t extension, void* data) {
  if (tableId == 0x40 || tableId == 0x41)
    dvbpsi_nit_attach(handle, tableId, extension, gotNit, data);
  if (tableId == 0x42 || tableId == 0x46)
    dvbpsi_sdt_attach(handle, tableId, extension, gotSdt, data);
}

// Feeds the sections on `pid` to a fresh libdvbpsi demux.
void decode(uint16_t pid, const std::vector<Section>& sections, Decoded* decoded) {
  dvbpsi_t* handle = dvbpsi_new(keepMessage, DVBPSI_MSG_WARN);
  ASSERT_NE(handle, nullptr);
  // The demux must be attached before the first packet is pushed, or the first subtable would not
  // be seen.
  ASSERT_TRUE(dvbpsi_AttachDemux(handle, newSubtable, decoded));
  for (std::vector<uint8_t>& p : packets(pid, sections))
    dvbpsi_packet_push(handle, p.data());
  // Detach before delete, so the subtable decoders are released while the handle still exists.
  dvbpsi_DetachDemux(handle);
  dvbpsi_delete(handle);
}

dvbpsi_descriptor_t* find(dvbpsi_descriptor_t* d, uint8_t tag) {
  for (; d; d = d->p_next)
    if (d->i_tag == tag)
      return d;
  return nullptr;
}

TEST(Libdvbpsi, DecodesTheSimulatorsNit) {
  NetworkTable big = sample::astra192();
  // A 30.0W DVB-S2 entry with modulation 2 and roll-off 2, so the west flag, the S2 system and the
  // roll-off field each get checked with a non-default value.
  SatelliteDelivery s2 = sample::delivery(11494000, -300, 3, 29950000, 9, true, 2);
  s2.rollOff = 2;
  big.streams.push_back(sample::stream(9, 2, s2));
  // Filler streams take tsid equal to the current count, 8 up to 119, and step by 250 kHz. The
  // first filler is 10700000 + 250 * 8 = 10702000 kHz.
  while (big.streams.size() < 120)
    big.streams.push_back(
        sample::stream(static_cast<uint16_t>(big.streams.size()), 1,
                       sample::delivery(10700000 + 250 * big.streams.size(), 192, 1, 22000000, 5)));
  for (const std::vector<Section>& sections :
       {buildNitSections(sample::astra192()), buildNitSections(big)}) {
    // Tells the two tables apart by section count, which assumes astra192 fits one section and the
    // 120-stream table does not.
    const NetworkTable& table = sections.size() == 1 ? sample::astra192() : big;
    complaints.clear();
    Decoded decoded;
    decode(kNitPid, sections, &decoded);
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty vector.
    EXPECT_TRUE(complaints.empty()) << complaints.front();
    // However many sections the table spans, libdvbpsi calls back once per complete table.
    ASSERT_EQ(decoded.nits.size(), 1u);
    dvbpsi_nit_t* nit = decoded.nits[0];
    EXPECT_EQ(nit->i_table_id, 0x40);
    EXPECT_EQ(nit->i_network_id, table.networkId);
    EXPECT_EQ(nit->i_version, table.version);
    EXPECT_TRUE(nit->b_current_next);
    dvbpsi_descriptor_t* nameDescriptor = find(nit->p_first_descriptor, 0x40);
    ASSERT_NE(nameDescriptor, nullptr);
    const dvbpsi_network_name_dr_t* name = dvbpsi_DecodeNetworkNameDr(nameDescriptor);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(bytesText(name->i_name_byte, name->i_name_length), table.name);

    size_t i = 0;
    for (dvbpsi_nit_ts_t* ts = nit->p_first_ts; ts; ts = ts->p_next, ++i) {
      ASSERT_LT(i, table.streams.size());
      const NetworkStream& want = table.streams[i];
      EXPECT_EQ(ts->i_ts_id, want.transportStreamId) << i;
      EXPECT_EQ(ts->i_orig_network_id, want.originalNetworkId) << i;
      dvbpsi_descriptor_t* raw = find(ts->p_first_descriptor, 0x43);
      ASSERT_NE(raw, nullptr) << i;
      const dvbpsi_sat_deliv_sys_dr_t* sat = dvbpsi_DecodeSatDelivSysDr(raw);
      ASSERT_NE(sat, nullptr) << i;
      const SatelliteDelivery& d = *want.delivery;
      // libdvbpsi leaves the BCD fields coded.
      EXPECT_EQ(fromBcd(sat->i_frequency, 8) * 10, d.frequencyKHz) << i;
      EXPECT_EQ(fromBcd(sat->i_orbital_position, 4), d.orbit) << i;
      // A west_east_flag of 1 means east.
      EXPECT_EQ(sat->i_west_east_flag, d.east ? 1 : 0) << i;
      EXPECT_EQ(sat->i_polarization, d.polarization) << i;
      EXPECT_EQ(sat->i_roll_off, d.rollOff) << i;
      EXPECT_EQ(sat->i_modulation_system, d.dvbS2 ? 1 : 0) << i;
      EXPECT_EQ(sat->i_modulation_type, d.modulationType) << i;
      // Symbol rate is 7 BCD digits in units of 100 symbols per second: 0220000 gives 220000, and
      // times 100 that is 22000000.
      EXPECT_EQ(fromBcd(sat->i_symbol_rate, 7) * 100, d.symbolRate) << i;
      EXPECT_EQ(sat->i_fec_inner, d.fec) << i;
    }
    // Checks that no stream was dropped, beyond the order and content checks in the loop.
    EXPECT_EQ(i, table.streams.size());
  }
}

TEST(Libdvbpsi, DecodesTheSimulatorsSdt) {
  ServiceTable table = sample::astra192Services();
  // Forty extra services with long provider names make the SDT span several sections, as 543
  // asserts.
  for (int n = 0; n < 40; ++n)
    table.services.push_back({static_cast<uint16_t>(20000 + n), 2,
                              "Provider of service " + std::to_string(n),
                              "Radio " + std::to_string(n)});
  const std::vector<Section> sections = buildSdtSections(table);
  ASSERT_GT(sections.size(), 1u);
  complaints.clear();
  Decoded decoded;
  decode(kSdtPid, sections, &decoded);
  EXPECT_TRUE(complaints.empty()) << complaints.front();
  ASSERT_EQ(decoded.sdts.size(), 1u);
  dvbpsi_sdt_t* sdt = decoded.sdts[0];
  EXPECT_EQ(sdt->i_table_id, 0x42);
  EXPECT_EQ(sdt->i_extension, table.transportStreamId);
  EXPECT_EQ(sdt->i_network_id, table.originalNetworkId);
  EXPECT_EQ(sdt->i_version, table.version);
  size_t i = 0;
  for (dvbpsi_sdt_service_t* s = sdt->p_first_service; s; s = s->p_next, ++i) {
    ASSERT_LT(i, table.services.size());
    EXPECT_EQ(s->i_service_id, table.services[i].serviceId);
    EXPECT_EQ(s->i_running_status, 4);
    dvbpsi_descriptor_t* raw = find(s->p_first_descriptor, 0x48);
    ASSERT_NE(raw, nullptr);
    const dvbpsi_service_dr_t* d = dvbpsi_DecodeServiceDr(raw);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->i_service_type, table.services[i].type);
    EXPECT_EQ(bytesText(d->i_service_provider_name, d->i_service_provider_name_length),
              table.services[i].provider);
    EXPECT_EQ(bytesText(d->i_service_name, d->i_service_name_length), table.services[i].name);
  }
  EXPECT_EQ(i, table.services.size());
}

// The emulated cards' PAT and PMT, which dvbv5-scan needs to find a service.
TEST(Libdvbpsi, DecodesThePatAndPmt) {
  complaints.clear();
  struct Got {
    dvbpsi_pat_t* pat = nullptr;
    dvbpsi_pmt_t* pmt = nullptr;
  } got;
  dvbpsi_t* handle = dvbpsi_new(keepMessage, DVBPSI_MSG_WARN);
  // Capture-less lambdas convert to the plain function pointers libdvbpsi expects. PAT and PMT get
  // their own handles and decoders, with no demux.
  ASSERT_TRUE(dvbpsi_pat_attach(
      handle, [](void* data, dvbpsi_pat_t* pat) { static_cast<Got*>(data)->pat = pat; }, &got));
  for (std::vector<uint8_t>& p : packets(0, {buildPatSection(7, {{71, 0x100}, {72, 0x200}})}))
    dvbpsi_packet_push(handle, p.data());
  dvbpsi_pat_detach(handle);
  dvbpsi_delete(handle);
  handle = dvbpsi_new(keepMessage, DVBPSI_MSG_WARN);
  // The PMT decoder is for program 71 on pid 0x100, where the PAT above places it.
  ASSERT_TRUE(dvbpsi_pmt_attach(
      handle, 71, [](void* data, dvbpsi_pmt_t* pmt) { static_cast<Got*>(data)->pmt = pmt; }, &got));
  for (std::vector<uint8_t>& p :
       packets(0x100, {buildPmtSection(71, 0x101, {{0x02, 0x101}, {0x04, 0x102}})}))
    dvbpsi_packet_push(handle, p.data());
  dvbpsi_pmt_detach(handle);
  dvbpsi_delete(handle);
  EXPECT_TRUE(complaints.empty()) << complaints.front();

  ASSERT_NE(got.pat, nullptr);
  EXPECT_EQ(got.pat->i_ts_id, 7);
  std::vector<std::pair<int, int>> programs;
  for (dvbpsi_pat_program_t* p = got.pat->p_first_program; p; p = p->p_next)
    programs.emplace_back(p->i_number, p->i_pid);
  EXPECT_EQ(programs, (std::vector<std::pair<int, int>>{{71, 0x100}, {72, 0x200}}));
  // These tables have no Decoded to own them, so they are freed by hand.
  dvbpsi_pat_delete(got.pat);
  ASSERT_NE(got.pmt, nullptr);
  EXPECT_EQ(got.pmt->i_program_number, 71);
  EXPECT_EQ(got.pmt->i_pcr_pid, 0x101);
  std::vector<std::pair<int, int>> streams;
  for (dvbpsi_pmt_es_t* e = got.pmt->p_first_es; e; e = e->p_next)
    streams.emplace_back(e->i_type, e->i_pid);
  EXPECT_EQ(streams, (std::vector<std::pair<int, int>>{{0x02, 0x101}, {0x04, 0x102}}));
  dvbpsi_pmt_delete(got.pmt);
}

TEST(Libdvbpsi, RefusesASectionWhoseCrcFails) {
  std::vector<Section> sections = buildSdtSections(sample::astra192Services());
  // Flipping one bit of the first section's body makes its CRC fail. libdvbpsi then drops the
  // section, no SDT completes, and at least one complaint is logged.
  sections[0][15] ^= 0x20;
  complaints.clear();
  Decoded decoded;
  decode(kSdtPid, sections, &decoded);
  EXPECT_TRUE(decoded.sdts.empty());
  ASSERT_FALSE(complaints.empty());
}

}  // namespace
