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
constexpr uint16_t kTransportStreamId = 1;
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

// The sections of the tuned stream on `pid`. Called with the card's mutex held.
std::vector<Section> streamSections(CardState& card, uint16_t pid) {
  const TunedParameters& tuned = card.tuned();
  if (pid == kNitPid) {
    SatelliteDelivery d;
    d.frequencyKHz = tuned.frequency + (card.sec().toneOn ? kHighOscillatorKHz : kLowOscillatorKHz);
    d.frequencyKHz -= d.frequencyKHz % 10;  // the descriptor's 10 kHz
    d.orbit = kEmulatedPosition;
    d.east = true;
    d.polarization = card.sec().voltage == 18 ? 0 : 1;
    d.symbolRate = tuned.symbolRate - tuned.symbolRate % 100;
    d.fec = 0;
    NetworkTable nit;
    nit.networkId = kNetworkId;
    nit.name = "Emulated 13.0E";
    NetworkStream s;
    s.transportStreamId = kTransportStreamId;
    s.originalNetworkId = kNetworkId;
    s.delivery = d;
    nit.streams.push_back(s);
    return buildNitSections(nit);
  }
  if (pid == kSdtPid) {
    ServiceTable sdt;
    sdt.transportStreamId = kTransportStreamId;
    sdt.originalNetworkId = kNetworkId;
    sdt.services = {{1, 1, "Emulation", "Emulated service"}};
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
