#pragma once
// The one signal an emulated card receives. Its SNR in dB follows a schedule of steps counted
// from the last tune; the card locks once the tune delay has passed and the SNR is at or above
// the lock threshold. Every register, statistic and status the card reports is worked out from
// the Reading of the moment, so what a program shows can be compared with what the card said.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace emulatedcard {

using Clock = std::chrono::steady_clock;

struct SnrStep {
  long fromMs;  // since the last tune (since the start before any tune)
  double snrDb;
};

struct SignalSettings {
  std::vector<SnrStep> steps{{0, 12.0}};
  double lockThresholdDb = 4.0;
  long tuneDelayMs = 150;
  double carrierOffsetKHz = 0.0;
};

// "0:8.0,2000:12.5": steps sorted by time, the first from 0 ms. Nullopt when malformed.
std::optional<std::vector<SnrStep>> parseSnrSteps(const std::string& text);

struct Reading {
  double snrDb = 0;
  double marginDb = 0;   // SNR over the lock threshold
  bool tuned = false;    // a tune happened
  bool settled = false;  // and its delay has passed: the carrier is found
  bool locked = false;   // settled with the SNR at or above the threshold
  double level = 0;      // 0..1, the signal level the AGC sees (follows the SNR)
  long msSinceTune = 0;  // since the last tune, or since the start before any tune
};

class CardSignal {
 public:
  CardSignal(SignalSettings settings, Clock::time_point start);

  void tuned(Clock::time_point when);
  Reading at(Clock::time_point when) const;
  const SignalSettings& settings() const { return settings_; }

 private:
  SignalSettings settings_;
  Clock::time_point start_;
  std::optional<Clock::time_point> lastTune_;
};

}  // namespace emulatedcard
