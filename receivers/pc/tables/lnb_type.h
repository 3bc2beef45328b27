#pragma once
// LNB types as libdvbv5 names them ("UNIVERSAL", "EXTENDED", "C-BAND", ...), and the
// arithmetic of a transponder's band, oscillator and intermediate frequency through one.

#include <string>

struct LnbType {
  std::string name;         // libdvbv5's short name, as the user gives it ("EXTENDED")
  std::string description;  // libdvbv5's long one
  unsigned lowKHz = 0;      // the oscillator of the low band (the only one of a single-band LNB)
  unsigned highKHz = 0;     // the oscillator of the high band; 0 on a single-band LNB
  unsigned switchKHz = 0;   // frequencies above this are in the high band; 0: single band
  // What the host's LNB record says: both oscillators and the switch in kHz. A single-band LNB
  // gets its one oscillator twice, so that either choice of the host's is right.
  unsigned recordLofHi() const { return highKHz ? highKHz : lowKHz; }
  unsigned recordLofLo() const { return lowKHz; }
  unsigned recordThreshold() const { return switchKHz; }
};

// The LNB type libdvbv5 knows by `name` (any case). An unknown name, or one whose oscillator
// is switched by polarisation or not described in libdvbv5's public record (which the host's LNB
// record cannot express), fails with `error` naming the valid names.
bool findLnbType(const std::string& name, LnbType* lnb, std::string* error);
// The names findLnbType() accepts, comma-separated.
std::string lnbTypeNames();

// How a transponder at `frequencyKHz` goes through `lnb`.
struct LnbBand {
  bool high = false;  // the high band: the 22 kHz tone on
  unsigned oscillatorKHz = 0;
  unsigned intermediateKHz = 0;  // |RF - LO|: a C-band LNB's oscillator lies above the signal
};
LnbBand lnbBandFor(const LnbType& lnb, unsigned frequencyKHz);
