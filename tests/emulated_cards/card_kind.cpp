/*
 * Holds the fixed table of emulated card kinds and looks them up by the runner's option string.
 * findCardKind walks the table in order and returns a pointer into the static array, or null when
 * no option matches. cardKindOptions lists the options in table order.
 */
#include "card_kind.h"

namespace emulatedcard {
namespace {
// The names are the ones the kernel drivers of these chips give; the others say what they are.
constexpr CardKind kKinds[] = {
    {"stv0299", "ST STV0299 DVB-S", true, DemodChip::STV0299B, true, StatisticsScale::none, true,
     false},
    {"stv0288", "ST STV0288 DVB-S", true, DemodChip::STV0288, true, StatisticsScale::none, true,
     false},
    {"dvbs2-db", "Emulated DVB-S/S2 demodulator (CNR in dB)", true, DemodChip::none, true,
     StatisticsScale::decibel, false, true},
    {"relative", "Emulated DVB-S demodulator (relative statistics)", true, DemodChip::none, false,
     StatisticsScale::relative, true, false},
    {"dvbt", "Emulated DVB-T demodulator (CNR in dB)", false, DemodChip::none, false,
     StatisticsScale::decibel, false, false},
};
}  // namespace

const CardKind* findCardKind(const std::string& option) {
  for (const CardKind& kind : kKinds) {
    // The match is an exact, case-sensitive string comparison.
    if (option == kind.option)
      return &kind;
  }
  return nullptr;
}

std::vector<std::string> cardKindOptions() {
  std::vector<std::string> options;
  for (const CardKind& kind : kKinds)
    options.emplace_back(kind.option);
  return options;
}

}  // namespace emulatedcard
