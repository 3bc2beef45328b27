#include "lnb_type.h"

#include "dvb_api.h"
#include "input/shown_text.h"

namespace {
// libdvbv5's public LNB record keeps the oscillators in MHz in its "legacy" fields. Two kinds of
// entry cannot become a host LNB record: those with both fields zero (their oscillators are only
// in the library's private table) and those with a second oscillator but no switch frequency,
// which pick the oscillator by polarisation (stacked and multi-point LNBs).
bool usable(const dvb_sat_lnb& lnb) {
  if (lnb.lowfreq == 0)
    return false;
  return lnb.highfreq == 0 || lnb.rangeswitch != 0;
}

LnbType fromLibrary(const dvb_sat_lnb& lnb) {
  LnbType type;
  type.name = lnb.alias ? lnb.alias : "";
  type.description = lnb.name ? lnb.name : "";
  type.lowKHz = lnb.lowfreq * 1000;
  type.highKHz = lnb.highfreq * 1000;
  type.switchKHz = lnb.highfreq ? lnb.rangeswitch * 1000 : 0;
  return type;
}
}  // namespace

std::string lnbTypeNames() {
  std::string names;
  for (int i = 0; const dvb_sat_lnb* lnb = dvb_sat_get_lnb(i); ++i) {
    if (!usable(*lnb) || !lnb->alias)
      continue;
    // Some short names repeat for variants of one LNB.
    const std::string name = lnb->alias;
    if ((", " + names + ", ").find(", " + name + ", ") != std::string::npos)
      continue;
    names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

bool findLnbType(const std::string& name, LnbType* lnb, std::string* error) {
  // libdvbv5 compares with strcasecmp on the short names; an empty name would match nothing.
  const int index = name.empty() ? -1 : dvb_sat_search_lnb(name.c_str());
  const dvb_sat_lnb* entry = index >= 0 ? dvb_sat_get_lnb(index) : nullptr;
  if (!entry) {
    *error = "unknown LNB type " + quotedText(name) + " (known: " + lnbTypeNames() + ")";
    return false;
  }
  if (!usable(*entry)) {
    *error = "LNB type " + quotedText(name) +
             " chooses its oscillator in a way the receiver's LNB record cannot describe (use one "
             "of: " +
             lnbTypeNames() + ")";
    return false;
  }
  *lnb = fromLibrary(*entry);
  return true;
}

LnbBand lnbBandFor(const LnbType& lnb, unsigned frequencyKHz) {
  LnbBand band;
  // The host's finder takes the high oscillator above the threshold; the tuner does the same so
  // that the frequency the finder shows and the one tuned agree.
  band.high = lnb.highKHz != 0 && lnb.switchKHz != 0 && frequencyKHz > lnb.switchKHz;
  band.oscillatorKHz = band.high ? lnb.highKHz : lnb.lowKHz;
  band.intermediateKHz = frequencyKHz >= band.oscillatorKHz ? frequencyKHz - band.oscillatorKHz
                                                            : band.oscillatorKHz - frequencyKHz;
  return band;
}
