/*
 * Reads one refresh of a frontend's statistics through CardCalls: FE_READ_STATUS first, then one
 * FE_GET_PROPERTY for the seven properties in kProperties, then a DVBv3 call for each figure whose
 * DVBv5 statistic came back with length 0. A failure whose errno says the card is gone ends the
 * read with readings.answered left false. A figure the driver merely lacks stays at its default
 * and is no failure. The gone tests used here and on the bus side are defined in this file too.
 */
#include "frontend_statistics.h"

// <linux/dvb/frontend.h> uses the ioctl macros without including their header.
#include <sys/ioctl.h>

#include <linux/dvb/frontend.h>

#include <cerrno>
#include <iterator>

using cardmath::CardFigure;

namespace {
// Indexes both kProperties and props, so its order must match the array below entry for entry.
enum PropertyIndex { kCnr, kStrength, kPreErrors, kPostErrors, kFrequency, kSymbolRate, kFec };
constexpr uint32_t kProperties[] = {
    DTV_STAT_CNR,
    DTV_STAT_SIGNAL_STRENGTH,
    DTV_STAT_PRE_ERROR_BIT_COUNT,
    DTV_STAT_POST_ERROR_BIT_COUNT,
    DTV_FREQUENCY,
    DTV_SYMBOL_RATE,
    DTV_INNER_FEC,
};
constexpr size_t kPropertyCount = std::size(kProperties);

// A statistic the driver keeps has at least one layer; length 0 is what sends a figure to its
// DVBv3 call.
bool kept(const dtv_property& p) {
  return p.u.st.len > 0;
}

// A measure (CNR, strength) of the global layer; `none` when the driver has none now.
CardFigure measure(const dtv_property& p) {
  CardFigure figure;
  if (!kept(p))
    return figure;
  // Only the first entry, the global layer, is read; any scale other than decibel or relative
  // leaves the figure at none.
  const dtv_stats& s = p.u.st.stat[0];
  if (s.scale == FE_SCALE_DECIBEL) {
    figure.scale = CardFigure::Scale::decibel;
    figure.value = s.svalue;
  } else if (s.scale == FE_SCALE_RELATIVE) {
    figure.scale = CardFigure::Scale::relative;
    figure.value = static_cast<int64_t>(s.uvalue);
  }
  return figure;
}

// The count is taken only when the driver labels it FE_SCALE_COUNTER; otherwise the caller tries
// the other counter or FE_READ_BER.
bool counter(const dtv_property& p, uint64_t* value) {
  if (!kept(p) || p.u.st.stat[0].scale != FE_SCALE_COUNTER)
    return false;
  *value = p.u.st.stat[0].uvalue;
  return true;
}

// One DVBv3 reading. False when the driver has none; a failure that says the card is gone is
// kept in `*failure`.
template <class Value>
bool readV3(CardCalls& calls, int fd, unsigned long request, Value* value, int* failure) {
  if (calls.ioctl(fd, request, value) == 0)
    return true;
  const int error = errno;
  // Any other errno only means no reading, so the refresh goes on without this figure.
  if (frontendGone(error))
    *failure = error;
  return false;
}
}  // namespace

bool frontendGone(int error) {
  return error == ENODEV || error == ESHUTDOWN;
}

bool busGone(int error, bool opening) {
  // On an open bus ENXIO is a chip that did not acknowledge, not a missing adapter.
  if (opening && (error == ENOENT || error == ENXIO))
    return true;
  return error == ENODEV || error == ESHUTDOWN;
}

FrontendRead readFrontendStatistics(CardCalls& calls, int fd) {
  FrontendRead out;
  cardmath::CardReadings& r = out.readings;
  fe_status_t status{};
  // Without status nothing else is read: failure holds the errno and readings.answered stays
  // false.
  if (calls.ioctl(fd, FE_READ_STATUS, &status) != 0) {
    out.failure = errno;
    return out;
  }
  r.status = static_cast<uint32_t>(status);

  // Value-initialised so a statistic the driver leaves alone keeps length 0 and reads as not kept.
  dtv_property props[kPropertyCount]{};
  for (size_t i = 0; i < kPropertyCount; ++i)
    props[i].cmd = kProperties[i];
  dtv_properties request{static_cast<uint32_t>(kPropertyCount), props};
  if (calls.ioctl(fd, FE_GET_PROPERTY, &request) != 0) {
    const int error = errno;
    if (frontendGone(error)) {
      out.failure = error;
      return out;
    }
    // A kernel that refuses the request keeps no DVBv5 statistics: all from DVBv3 below.
    for (dtv_property& p : props)
      p = dtv_property{};
  } else {
    r.cnr = measure(props[kCnr]);
    r.strength = measure(props[kStrength]);
    uint64_t count = 0;
    if (counter(props[kPreErrors], &count)) {
      r.bitErrorCounter = count;
      r.bitErrorCounterKind = DTV_STAT_PRE_ERROR_BIT_COUNT;
    } else if (counter(props[kPostErrors], &count)) {
      r.bitErrorCounter = count;
      r.bitErrorCounterKind = DTV_STAT_POST_ERROR_BIT_COUNT;
    }
    // Read-backs are taken as the driver filled them; a frequency or symbol rate of 0 is what
    // CardReadings treats as unknown.
    r.frequencyKHz = props[kFrequency].u.data;
    r.symbolRate = props[kSymbolRate].u.data;
    r.innerFec = static_cast<int>(props[kFec].u.data);
  }

  // Holds the errno of any DVBv3 call that said the card is gone; later calls still run, and the
  // last such errno is kept.
  int gone = 0;
  if (!kept(props[kCnr])) {
    uint16_t snr = 0;
    // DVBv3 SNR and strength carry no scale, so both are kept as relative 0..65535 figures.
    if (readV3(calls, fd, FE_READ_SNR, &snr, &gone))
      r.cnr = CardFigure{CardFigure::Scale::relative, snr};
  }
  if (!kept(props[kStrength])) {
    uint16_t strength = 0;
    if (readV3(calls, fd, FE_READ_SIGNAL_STRENGTH, &strength, &gone))
      r.strength = CardFigure{CardFigure::Scale::relative, strength};
  }
  // FE_READ_BER is asked only when neither DVBv5 counter is kept, so the chip's own count never
  // stands in for a DVBv5 counter.
  if (!kept(props[kPreErrors]) && !kept(props[kPostErrors])) {
    uint32_t errors = 0;
    if (readV3(calls, fd, FE_READ_BER, &errors, &gone))
      r.v3ErrorCount = errors;
  }
  // Figures already read stay in out.readings, but answered stays false, so they count for
  // nothing.
  if (gone != 0) {
    out.failure = gone;
    return out;
  }
  r.answered = true;
  return out;
}

// A single-property read outside the refresh; on failure *kHz is left untouched and errno is the
// ioctl's.
int readFrontendFrequency(CardCalls& calls, int fd, uint32_t* kHz) {
  dtv_property p{};
  p.cmd = DTV_FREQUENCY;
  dtv_properties request{1, &p};
  if (calls.ioctl(fd, FE_GET_PROPERTY, &request) != 0)
    return -1;
  *kHz = p.u.data;
  return 0;
}
