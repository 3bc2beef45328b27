#include "tuning_text.h"

#include "estring.h"

std::string orbitalPositionName(int position) {
  const int tenths = position < 0 ? -position : position;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
         (position < 0 ? "W" : "E");
}

std::string transponderText(const eTransponder* tp) {
  if (!tp)
    return "nothing";
  if (tp->satellite.valid) {
    const auto& s = tp->satellite;
    // The symbol rate in the finder's own form beside it ("27.500 kSym" for 27 500 000
    // symbols a second), so one transponder never reads two ways on one screen.
    return eString::sprintf("%u MHz %c  %.3f kSym  %s", s.frequency / 1000,
                            s.polarisation == 0 ? 'H' : 'V', s.symbol_rate / 1e6,
                            orbitalPositionName(s.orbital_position).c_str());
  }
  if (tp->terrestrial.valid)
    return eString::sprintf("%.3f MHz", tp->terrestrial.centre_frequency / 1e6);
  return eString::sprintf("%.3f MHz", tp->cable.frequency / 1e3);
}
