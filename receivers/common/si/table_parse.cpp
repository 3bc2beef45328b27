/*
 * Feeds cleaned NIT or SDT sections one by one to libdvbv5's table init calls and copies the
 * finished table into plain structs. The library logs through one dummy frontend. Its log function
 * keepLog writes into a thread-local string that a LogTo points at for one parse, and the first
 * message becomes part of the failure text. The NIT's impossible-position flags come from the
 * CleanSections, not from libdvbv5.
 */
#include "table_parse.h"

#include <libdvbv5/desc_network_name.h>
#include <libdvbv5/desc_sat.h>
#include <libdvbv5/desc_service.h>
#include <libdvbv5/descriptors.h>
#include <libdvbv5/dvb-fe.h>
#include <libdvbv5/nit.h>
#include <libdvbv5/sdt.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "input/shown_text.h"

namespace {
// What libdvbv5 says while one table is parsed on this thread.
thread_local std::string* parseLog = nullptr;

// Keeps only the first message of a parse, cut to what fits in the buffer. Outside a LogTo, or
// once a line is kept, messages are dropped; the level is ignored.
__attribute__((format(printf, 2, 3))) void keepLog(int, const char* format, ...) {
  if (!parseLog || !parseLog->empty())
    return;
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  *parseLog = line;
}

// The parsers want a frontend's parameters only for their logging: one dummy for the process,
// made once and kept (libdvbv5 has no call that frees a dummy).
dvb_v5_fe_parms* logParms() {
  // Made on first use. A null dummy is returned as is, and both parse calls then fail.
  static dvb_v5_fe_parms* parms = [] {
    dvb_v5_fe_parms* p = dvb_fe_dummy();
    if (p)
      p->logfunc = keepLog;
    return p;
  }();
  return parms;
}

// Points keepLog at one string for its scope, so any return, failing or not, detaches the log.
class LogTo {
 public:
  explicit LogTo(std::string* text) { parseLog = text; }
  ~LogTo() { parseLog = nullptr; }
  LogTo(const LogTo&) = delete;
  LogTo& operator=(const LogTo&) = delete;
};

std::string text(const char* s) {
  return s ? s : "";
}

struct NitFree {
  void operator()(dvb_table_nit* t) const { dvb_table_nit_free(t); }
};
struct SdtFree {
  void operator()(dvb_table_sdt* t) const { dvb_table_sdt_free(t); }
};

bool failed(std::string* why, const std::string& table, const std::string& said) {
  *why = "libdvbv5 cannot parse the " + table + (said.empty() ? "" : ": " + shownText(said, 120));
  return false;
}
}  // namespace

bool parseNit(const std::vector<CleanSection>& sections, NetworkTable* nit, std::string* why) {
  dvb_v5_fe_parms* parms = logParms();
  if (!parms || sections.empty())
    return failed(why, "NIT", "");
  std::string log;
  LogTo logging(&log);
  dvb_table_nit* raw = nullptr;
  std::unique_ptr<dvb_table_nit, NitFree> table;
  // raw is passed back for each section, so each call sees the table the previous one left. table
  // owns it only while the result is checked, so a failing call frees it; release keeps it alive
  // for the next section.
  for (const CleanSection& s : sections) {
    const ssize_t used =
        dvb_table_nit_init(parms, s.bytes.data(), static_cast<ssize_t>(s.bytes.size()), &raw);
    table.reset(raw);
    if (used < 0 || !raw)
      return failed(why, "NIT", log);
    table.release();
  }
  // From here table frees the finished table on return.
  table.reset(raw);

  NetworkTable out;
  out.networkId = raw->header.id;
  out.version = raw->header.version;
  // Only the first network name descriptor counts; break leaves the find loop.
  dvb_desc_find(struct dvb_desc_network_name, name, raw, network_name_descriptor) {
    out.name = text(name->network_name);
    break;
  }
  dvb_nit_transport_foreach(tran, raw) {
    NetworkStream stream;
    stream.transportStreamId = tran->transport_id;
    stream.originalNetworkId = tran->network_id;
    // Only the first satellite delivery descriptor counts, with its fields as libdvbv5 decoded
    // them.
    dvb_desc_find(struct dvb_desc_sat, sat, tran, satellite_delivery_system_descriptor) {
      SatelliteDelivery d;
      d.frequencyKHz = sat->frequency;
      d.orbit = sat->orbit;
      d.east = sat->west_east;
      d.polarization = sat->polarization;
      d.rollOff = sat->roll_off;
      d.dvbS2 = sat->modulation_system;
      d.modulationType = sat->modulation_type;
      d.symbolRate = sat->symbol_rate;
      d.fec = sat->fec;
      stream.delivery = d;
      break;
    }
    // A stream is flagged when any section recorded the same pair of transport_stream_id and
    // original_network_id.
    for (const CleanSection& s : sections)
      for (const auto& ids : s.impossiblePositions)
        if (ids.first == stream.transportStreamId && ids.second == stream.originalNetworkId)
          stream.impossiblePosition = true;
    out.streams.push_back(stream);
  }
  *nit = std::move(out);
  return true;
}

bool parseSdt(const std::vector<CleanSection>& sections, ServiceTable* sdt, std::string* why) {
  dvb_v5_fe_parms* parms = logParms();
  if (!parms || sections.empty())
    return failed(why, "SDT", "");
  std::string log;
  LogTo logging(&log);
  dvb_table_sdt* raw = nullptr;
  std::unique_ptr<dvb_table_sdt, SdtFree> table;
  for (const CleanSection& s : sections) {
    const ssize_t used =
        dvb_table_sdt_init(parms, s.bytes.data(), static_cast<ssize_t>(s.bytes.size()), &raw);
    table.reset(raw);
    if (used < 0 || !raw)
      return failed(why, "SDT", log);
    table.release();
  }
  table.reset(raw);

  ServiceTable out;
  out.transportStreamId = raw->header.id;
  out.originalNetworkId = raw->network_id;
  out.version = raw->header.version;
  // A service without a service descriptor keeps type 1 and empty names.
  dvb_sdt_service_foreach(service, raw) {
    Service s;
    s.serviceId = service->service_id;
    dvb_desc_find(struct dvb_desc_service, d, service, service_descriptor) {
      s.type = d->service_type;
      s.provider = text(d->provider);
      s.name = text(d->name);
      break;
    }
    out.services.push_back(std::move(s));
  }
  *sdt = std::move(out);
  return true;
}
