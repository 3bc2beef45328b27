/*
 * Decides whether a frontend can take a transponder by delivery system, DVB-S modulation, tuned
 * frequency and symbol rate, and words any refusal for messages. receivable relies on hasSystem
 * and receiverWords of the FrontendAbilities learned from the card.
 */
#include "frontend_abilities.h"

#include <algorithm>

#include "dvb_api.h"

namespace {
// The satellite intermediate-frequency band every DVB-S tuner covers, for drivers that give no
// range.
constexpr uint32_t kSatelliteIfMinKHz = 950000;
constexpr uint32_t kSatelliteIfMaxKHz = 2150000;

// Truncates to whole megahertz: 2150000 kHz with perMHz 1000 gives "2150".
std::string megahertz(uint32_t value, uint32_t perMHz) {
  return std::to_string(value / perMHz);
}
}  // namespace

bool FrontendAbilities::hasSystem(uint32_t system) const {
  return std::find(systems.begin(), systems.end(), system) != systems.end();
}

// With a register-read chip it gives "the STV0299"; otherwise it lists the systems, as in "the
// card (DVBS DVBS2)".
std::string FrontendAbilities::receiverWords() const {
  if (const char* name = demodChipFamily(chip))
    return std::string("the ") + name;
  std::string words = "the card (";
  for (size_t i = 0; i < systems.size(); ++i)
    words += (i ? " " : "") + deliverySystemName(systems[i]);
  return words + ")";
}

// Checks run in a fixed order, and the first failure sets why. The symbol rate is checked last on
// every kind of frontend.
bool receivable(const FrontendAbilities& frontend, const TableTransponder& tp,
                uint32_t tunedFrequency, std::string* why) {
  const uint32_t system = tp.deliverySystem;
  const bool satellite = frontend.type == 0;
  if (satellite) {
    // The two register-read demodulators receive DVB-S alone, whatever the card's driver claims.
    const bool registerChip = demodChipFamily(frontend.chip) != nullptr;
    if (system != SYS_DVBS && system != SYS_DVBS2) {
      *why = deliverySystemName(system) + ": not a DVB-S or DVB-S2 transponder";
      return false;
    }
    if (system == SYS_DVBS2 && (registerChip || !frontend.hasSystem(SYS_DVBS2))) {
      *why = "DVB-S2: " + frontend.receiverWords() + " receives DVB-S only";
      return false;
    }
    // A frontend listing DVB-S2 also takes DVB-S, so either system admits a DVB-S transponder.
    if (system == SYS_DVBS && !frontend.hasSystem(SYS_DVBS) && !frontend.hasSystem(SYS_DVBS2)) {
      *why = "DVB-S: " + frontend.receiverWords() + " does not receive it";
      return false;
    }
    // QAM_AUTO passes as well as QPSK.
    if (system == SYS_DVBS && tp.modulation != QPSK && tp.modulation != QAM_AUTO) {
      *why = "DVB-S with a modulation other than QPSK";
      return false;
    }
    // A zero bound from the driver falls back to 950 to 2150 MHz of intermediate frequency.
    const uint32_t low = frontend.frequencyMin ? frontend.frequencyMin : kSatelliteIfMinKHz;
    const uint32_t high = frontend.frequencyMax ? frontend.frequencyMax : kSatelliteIfMaxKHz;
    if (tunedFrequency < low || tunedFrequency > high) {
      *why = "outside the tuner's " + megahertz(low, 1000) + "-" + megahertz(high, 1000) +
             " MHz after the LNB";
      return false;
    }
  } else {
    if (!frontend.hasSystem(system)) {
      *why = deliverySystemName(system) + ": " + frontend.receiverWords() + " does not receive it";
      return false;
    }
    // Off satellite, a zero bound leaves that side of the range unchecked.
    if ((frontend.frequencyMin && tunedFrequency < frontend.frequencyMin) ||
        (frontend.frequencyMax && tunedFrequency > frontend.frequencyMax)) {
      *why = "outside the tuner's " + megahertz(frontend.frequencyMin, 1000000) + "-" +
             megahertz(frontend.frequencyMax, 1000000) + " MHz";
      return false;
    }
  }
  // A transponder without a symbol rate skips this check, and a zero bound skips its side.
  if (tp.symbolRate && ((frontend.symbolRateMin && tp.symbolRate < frontend.symbolRateMin) ||
                        (frontend.symbolRateMax && tp.symbolRate > frontend.symbolRateMax))) {
    *why = "symbol rate outside the tuner's range";
    return false;
  }
  return true;
}
