/*
 * Chooses the satellite transponders a demodulator can tune from a network table and writes them
 * as a libdvbv5 channel file. scanTransponders skips streams without a usable delivery descriptor,
 * beyond kScanPositionTenths of the position, or not receivable. It keeps one entry per frequency
 * and polarization, then sorts them. writeChannelFile builds a calloc'd dvb_file with one linked
 * dvb_entry per transponder, each entry's properties coming from the small value-mapping helpers.
 * It then makes sure the path can be created before libdvbv5 writes the file.
 */
#include "channel_file.h"

#include <fcntl.h>
#include <libdvbv5/dvb-file.h>
#include <libdvbv5/dvb-v5-std.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "orbital_position.h"

namespace {
// Codes not listed here, 0 and 10 to 14 among them, become FEC_AUTO.
uint32_t fecValue(uint8_t fec) {
  switch (fec) {
    case 1:
      return FEC_1_2;
    case 2:
      return FEC_2_3;
    case 3:
      return FEC_3_4;
    case 4:
      return FEC_5_6;
    case 5:
      return FEC_7_8;
    case 6:
      return FEC_8_9;
    case 7:
      return FEC_3_5;
    case 8:
      return FEC_4_5;
    case 9:
      return FEC_9_10;
    case 15:
      return FEC_NONE;
    default:
      return FEC_AUTO;
  }
}

// Code 2 maps to PSK_8 and code 3 to QAM_16. Code 1 maps to QPSK, as does code 0 without the S2
// bit.
uint32_t modulationValue(const SatelliteDelivery& d) {
  switch (d.modulationType) {
    case 2:
      return PSK_8;
    case 3:
      return QAM_16;
    default:
      // "auto" on DVB-S can only be QPSK.
      return d.dvbS2 && d.modulationType == 0 ? QAM_AUTO : QPSK;
  }
}

uint32_t polarizationValue(uint8_t polarization) {
  static const uint32_t values[] = {POLARIZATION_H, POLARIZATION_V, POLARIZATION_L, POLARIZATION_R};
  // Masking to two bits keeps any byte inside the table. The same holds for roll-off below.
  return values[polarization & 3];
}

uint32_t rollOffValue(uint8_t rollOff) {
  static const uint32_t values[] = {ROLLOFF_35, ROLLOFF_25, ROLLOFF_20, ROLLOFF_AUTO};
  return values[rollOff & 3];
}

struct FileFree {
  void operator()(dvb_file* f) const { dvb_file_free(f); }
};
}  // namespace

// A zero frequency or symbol rate is never receivable. The DVB-S QPSK reach rejects any S2 stream,
// even a QPSK one. Other reaches take QPSK or 8PSK in either system, but not 16QAM or code 0 with
// the S2 bit.
bool receivable(const SatelliteDelivery& d, DemodulatorReach reach) {
  if (d.frequencyKHz == 0 || d.symbolRate == 0)
    return false;
  const bool qpsk = d.modulationType == 1 || (d.modulationType == 0 && !d.dvbS2);
  if (reach == DemodulatorReach::kDvbsQpsk)
    return !d.dvbS2 && qpsk;
  return qpsk || d.modulationType == 2;
}

std::vector<SatelliteDelivery> scanTransponders(const NetworkTable& nit, int position,
                                                DemodulatorReach reach) {
  std::vector<SatelliteDelivery> found;
  for (const NetworkStream& s : nit.streams) {
    // Streams without a delivery descriptor, flagged impossiblePosition, or with orbit 0 are
    // skipped.
    if (!s.delivery || s.impossiblePosition || s.delivery->orbit == 0)
      continue;
    const SatelliteDelivery& d = *s.delivery;
    if (orbitalDistance(d.position(), position) > kScanPositionTenths || !receivable(d, reach))
      continue;
    // The first stream seen at a frequency and polarization wins, along with its other parameters.
    const bool again = std::any_of(found.begin(), found.end(), [&](const SatelliteDelivery& f) {
      return f.frequencyKHz == d.frequencyKHz && f.polarization == d.polarization;
    });
    if (!again)
      found.push_back(d);
  }
  // Sorted by frequency, then by polarization code, so the output does not depend on the table's
  // stream order.
  std::sort(found.begin(), found.end(), [](const SatelliteDelivery& a, const SatelliteDelivery& b) {
    return a.frequencyKHz != b.frequencyKHz ? a.frequencyKHz < b.frequencyKHz
                                            : a.polarization < b.polarization;
  });
  return found;
}

bool writeChannelFile(const std::string& path, const std::vector<SatelliteDelivery>& transponders,
                      std::string* error) {
  // libdvbv5 frees what it is given with free(): everything here comes from calloc.
  std::unique_ptr<dvb_file, FileFree> file(static_cast<dvb_file*>(calloc(1, sizeof(dvb_file))));
  if (!file) {
    *error = "no memory for the channel file";
    return false;
  }
  dvb_entry** last = &file->first_entry;
  for (const SatelliteDelivery& d : transponders) {
    auto* entry = static_cast<dvb_entry*>(calloc(1, sizeof(dvb_entry)));
    if (!entry) {
      *error = "no memory for the channel file";
      return false;
    }
    *last = entry;
    last = &entry->next;
    ++file->n_entries;
    entry->sat_number = -1;
    // 8PSK and 16QAM exist only in DVB-S2, whatever the modulation_system bit says.
    const bool s2 = d.dvbS2 || d.modulationType >= 2;
    dvb_store_entry_prop(entry, DTV_DELIVERY_SYSTEM, s2 ? SYS_DVBS2 : SYS_DVBS);
    dvb_store_entry_prop(entry, DTV_FREQUENCY, d.frequencyKHz);
    dvb_store_entry_prop(entry, DTV_POLARIZATION, polarizationValue(d.polarization));
    dvb_store_entry_prop(entry, DTV_SYMBOL_RATE, d.symbolRate);
    dvb_store_entry_prop(entry, DTV_INNER_FEC, fecValue(d.fec));
    dvb_store_entry_prop(entry, DTV_MODULATION, modulationValue(d));
    // Roll-off is stored only for DVB-S2 entries.
    if (s2)
      dvb_store_entry_prop(entry, DTV_ROLLOFF, rollOffValue(d.rollOff));
    dvb_store_entry_prop(entry, DTV_INVERSION, INVERSION_AUTO);
  }
  // libdvbv5 tells a file it cannot create on standard error; the program says it in its own line.
  const int probe = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (probe < 0) {
    *error = "cannot write the channel file " + path + ": " + std::strerror(errno);
    return false;
  }
  ::close(probe);
  // errno is cleared so a failure that sets no errno gives the message without a reason.
  errno = 0;
  if (dvb_write_file_format(path.c_str(), file.get(), SYS_DVBS, FILE_DVBV5) != 0) {
    *error = "cannot write the channel file " + path +
             (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  return true;
}
