/*
 * Turns the kernel's frontend status bits into one comma-separated phrase in fixed signal-to-lock
 * order, with a lock note or a no-signal fallback.
 */
#include "carrier_state.h"

namespace carrierstate {

std::string text(uint32_t feStatus) {
  static const struct {
    uint32_t bit;
    const char* word;
  } kWords[] = {{kSignal, "signal"},
                {kCarrier, "carrier"},
                {kInnerCode, "inner code"},
                {kSync, "sync"},
                {kLock, "lock"}};
  std::string out;
  for (const auto& w : kWords) {
    if (feStatus & w.bit)
      out += (out.empty() ? "" : ", ") + std::string(w.word);
  }
  // Bits outside the five are ignored, and a lock with no other bit reads just "lock".
  if (feStatus & kLock)
    return out;
  return out.empty() ? "no signal" : out + "; no lock";
}

}  // namespace carrierstate
