/*
 * Formats orbital positions and transponders as short display text.
 */
#include "tuning_text.h"

#include "estring.h"

// Tenths of a degree, negative for west: -75 gives 7.5W and 192 gives 19.2E.
std::string orbitalPositionName(int position) {
  const int tenths = position < 0 ? -position : position;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
         (position < 0 ? "W" : "E");
}

// A null transponder reads "nothing". For satellite, frequency and symbol rate are divided by
// 1000, and any polarisation other than 0 shows as V.
std::string transponderText(const eTransponder* tp) {
  if (!tp)
    return "nothing";
  if (tp->satellite.valid) {
    const auto& s = tp->satellite;
    return eString::sprintf("%u MHz %c  %u kSym  %s", s.frequency / 1000,
                            s.polarisation == 0 ? 'H' : 'V', s.symbol_rate / 1000,
                            orbitalPositionName(s.orbital_position).c_str());
  }
  if (tp->terrestrial.valid)
    return eString::sprintf("%.3f MHz", tp->terrestrial.centre_frequency / 1e6);
  // Cable is the fallback whenever neither satellite nor terrestrial is valid.
  return eString::sprintf("%.3f MHz", tp->cable.frequency / 1e3);
}
