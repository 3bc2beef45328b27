/*
 * Parses the SNR schedule text and, for any moment, works out what the card's one signal looks
 * like. parseSnrSteps checks every item and sorts the steps. CardSignal keeps those steps, the
 * runner's start and the time of the last tune. at() derives every field of a Reading from the
 * milliseconds since the last tune, or since the start when no tune has happened.
 */
#include "card_signal.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace emulatedcard {

std::optional<std::vector<SnrStep>> parseSnrSteps(const std::string& text) {
  std::vector<SnrStep> steps;
  std::stringstream items(text);
  std::string item;
  // Each comma-separated item must be ms:dB, and one bad item rejects the whole text: "0:8.0,x"
  // gives nullopt.
  while (std::getline(items, item, ',')) {
    const size_t colon = item.find(':');
    if (colon == std::string::npos)
      return std::nullopt;
    const std::string ms = item.substr(0, colon);
    const std::string db = item.substr(colon + 1);
    char* end = nullptr;
    const long fromMs = std::strtol(ms.c_str(), &end, 10);
    // strtol must consume the whole ms part, so "12a" leaves end on 'a' and fails. Negative times
    // are refused.
    if (ms.empty() || *end || fromMs < 0)
      return std::nullopt;
    const double snrDb = std::strtod(db.c_str(), &end);
    if (db.empty() || *end)
      return std::nullopt;
    steps.push_back({fromMs, snrDb});
  }
  if (steps.empty())
    return std::nullopt;
  // The sort is stable, so steps given with the same time keep their order and the later one wins
  // in at(). For example, "500:3,100:9" becomes 100:9 then 500:3, and the first is then moved to
  // 0.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const SnrStep& a, const SnrStep& b) { return a.fromMs < b.fromMs; });
  // Before the first step the first step's SNR holds.
  steps.front().fromMs = 0;
  return steps;
}

CardSignal::CardSignal(SignalSettings settings, Clock::time_point start)
    : settings_(std::move(settings)), start_(start) {}

void CardSignal::tuned(Clock::time_point when) {
  lastTune_ = when;
}

Reading CardSignal::at(Clock::time_point when) const {
  Reading r;
  const Clock::time_point from = lastTune_ ? *lastTune_ : start_;
  r.msSinceTune =
      static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(when - from).count());
  r.snrDb = settings_.steps.front().snrDb;
  // The steps are sorted, so the last step reached wins. With 0:8,2000:12.5 the SNR is 8 at 1500
  // ms and 12.5 at 2000 ms.
  for (const SnrStep& step : settings_.steps) {
    if (step.fromMs <= r.msSinceTune)
      r.snrDb = step.snrDb;
  }
  r.marginDb = r.snrDb - settings_.lockThresholdDb;
  r.tuned = lastTune_.has_value();
  // With the defaults (150 ms delay, 12 dB, 4 dB threshold), at 100 ms the margin is already 8 but
  // the card is not locked; at 150 ms it is. The level for 12 dB is 22/30, about 0.733.
  r.settled = r.tuned && r.msSinceTune >= settings_.tuneDelayMs;
  r.locked = r.settled && r.marginDb >= 0;
  // The AGC sees more signal the better the SNR: nothing at -10 dB, full level at 20 dB.
  r.level = std::clamp((r.snrDb + 10.0) / 30.0, 0.0, 1.0);
  return r;
}

}  // namespace emulatedcard
