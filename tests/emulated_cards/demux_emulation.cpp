#include "demux_emulation.h"

#include <linux/dvb/dmx.h>
#include <linux/dvb/frontend.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "section_builder.h"

namespace emulatedcard {
namespace {

constexpr const char* kFilterKey = "demux-filter";
constexpr uint16_t kNetworkId = 318;
// A universal LNB: the emulated card's intermediate frequency back to the transponder's.
constexpr uint32_t kLowOscillatorKHz = 9750000;
constexpr uint32_t kHighOscillatorKHz = 10600000;

// A descriptor's filter: PID, table_id and mask, and how many sections it has read (which
// section of the carousel comes next).
struct Filter {
  uint16_t pid = 0;
  uint8_t table = 0;
  uint8_t mask = 0;
  unsigned served = 0;
};

Filter* filterOf(UMockdevIoctlClient* client) {
  return static_cast<Filter*>(g_object_get_data(&client->parent_instance, kFilterKey));
}

void setFilter(UMockdevIoctlClient* client, const Filter* filter) {
  g_object_set_data_full(&client->parent_instance, kFilterKey,
                         filter ? new Filter(*filter) : nullptr,
                         [](gpointer p) { delete static_cast<Filter*>(p); });
}

// The emulated satellite's network as its NIT lists it: four DVB-S transponders of its own, one
// DVB-S2 8PSK, which the STV0299 and STV0288 cannot receive, and one on another satellite, as
// operators' tables do. Only its own transponders carry a stream.
struct NetworkEntry {
  uint32_t kHz;
  uint8_t polarization;  // 0 horizontal, 1 vertical
  uint32_t symbolRate;
  uint8_t fec;  // FEC_inner of the descriptor
  bool dvbS2;
  uint8_t modulation;  // 1 QPSK, 2 8PSK
  int position;
  uint16_t tsid;
};
constexpr NetworkEntry kNetwork[] = {
    {10719000, 1, 27500000, 3, false, 1, kEmulatedPosition, 1},
    {10723000, 0, 29900000, 3, false, 1, kEmulatedPosition, 2},
    {11034000, 1, 27500000, 3, false, 1, kEmulatedPosition, 3},
    {11054000, 0, 29900000, 5, false, 1, kEmulatedPosition, 4},
    {11096000, 0, 29900000, 2, true, 2, kEmulatedPosition, 5},
    {11362000, 0, 22000000, 2, false, 1, 192, 6},
};
constexpr uint16_t kPmtPid = 0x0100;
// Carriers closer than this are one to the tuner.
constexpr uint32_t kSameCarrierKHz = 2000;

// The stream on the tuned carrier: an own transponder of the network, or none.
const NetworkEntry* tunedEntry(CardState& card) {
  const uint32_t kHz =
      card.tuned().frequency + (card.sec().toneOn ? kHighOscillatorKHz : kLowOscillatorKHz);
  const uint8_t polarization = card.sec().voltage == 18 ? 0 : 1;
  for (const NetworkEntry& e : kNetwork) {
    const uint32_t apart = e.kHz > kHz ? e.kHz - kHz : kHz - e.kHz;
    if (e.position == kEmulatedPosition && !e.dvbS2 && apart <= kSameCarrierKHz &&
        e.polarization == polarization)
      return &e;
  }
  return nullptr;
}

// The sections of the tuned stream on `pid`: its PAT, the PMT of its one program, the NIT and
// its SDT. Called with the card's mutex held.
std::vector<Section> streamSections(CardState& card, uint16_t pid) {
  const NetworkEntry* tuned = tunedEntry(card);
  if (!tuned)
    return {};
  const uint16_t program = static_cast<uint16_t>(tuned->tsid * 10 + 1);
  if (pid == 0x0000)
    return {buildPatSection(tuned->tsid, {{program, kPmtPid}})};
  if (pid == kPmtPid)
    return {buildPmtSection(program, 0x0101, {{0x02, 0x0101}, {0x04, 0x0102}})};
  if (pid == kNitPid) {
    NetworkTable nit;
    nit.networkId = kNetworkId;
    nit.name = "Emulated 13.0E";
    for (const NetworkEntry& e : kNetwork) {
      SatelliteDelivery d;
      d.frequencyKHz = e.kHz;
      d.orbit = static_cast<uint16_t>(e.position);
      d.east = true;
      d.polarization = e.polarization;
      d.symbolRate = e.symbolRate;
      d.fec = e.fec;
      d.dvbS2 = e.dvbS2;
      d.modulationType = e.modulation;
      NetworkStream s;
      s.transportStreamId = e.tsid;
      s.originalNetworkId = kNetworkId;
      s.delivery = d;
      nit.streams.push_back(s);
    }
    return buildNitSections(nit);
  }
  if (pid == kSdtPid) {
    ServiceTable sdt;
    sdt.transportStreamId = tuned->tsid;
    sdt.originalNetworkId = kNetworkId;
    sdt.services = {{program, 1, "Emulation", "Emulated " + std::to_string(tuned->kHz / 1000)}};
    return buildSdtSections(sdt);
  }
  return {};
}

}  // namespace

bool answerDemuxIoctl(CardState& card, UMockdevIoctlClient* client, IoctlCall& call) {
  std::lock_guard<std::mutex> lock(card.mutex());
  if (card.unplugged()) {
    call.fail(ENODEV);
    return true;
  }
  switch (call.request()) {
    case DMX_SET_FILTER: {
      const auto* params = call.argumentAs<dmx_sct_filter_params>();
      if (!params) {
        call.fail(EFAULT);
        return true;
      }
      Filter filter;
      filter.pid = static_cast<uint16_t>(params->pid);
      filter.table = params->filter.filter[0];
      filter.mask = params->filter.mask[0];
      setFilter(client, &filter);
      card.record().linef("demux-filter pid 0x%04x table 0x%02x", filter.pid, filter.table);
      call.complete(0);
      return true;
    }
    case DMX_STOP:
      setFilter(client, nullptr);
      call.complete(0);
      return true;
    case DMX_START:
    case DMX_SET_BUFFER_SIZE:
      call.complete(0);
      return true;
    default:
      card.record().linef("unknown-ioctl 0x%08lx on the demux", call.request());
      return false;
  }
}

bool answerDemuxRead(CardState& card, UMockdevIoctlClient* client, IoctlCall& call) {
  std::lock_guard<std::mutex> lock(card.mutex());
  if (card.unplugged()) {
    call.fail(ENODEV);
    return true;
  }
  Filter* filter = filterOf(client);
  if (!filter) {
    call.fail(EINVAL);
    return true;
  }
  std::vector<Section> matching;
  if (card.statusNow() & FE_HAS_LOCK) {
    for (Section& s : streamSections(card, filter->pid)) {
      if (((s[0] ^ filter->table) & filter->mask) == 0)
        matching.push_back(std::move(s));
    }
  }
  if (matching.empty()) {
    call.fail(ETIMEDOUT);
    return true;
  }
  const Section& next = matching[filter->served++ % matching.size()];
  if (call.bufferLength() < next.size()) {
    call.fail(EOVERFLOW);
    return true;
  }
  std::memcpy(call.buffer(), next.data(), next.size());
  call.complete(static_cast<long>(next.size()));
  return true;
}

}  // namespace emulatedcard
