#pragma once
// Tunes the card when the plug-in asks the host to: LNB voltage, 22 kHz tone, DiSEqC and the
// frequency, then watches for lock and reports through the host's tuned-in signal. Nothing
// blocks the GUI thread: the gaps the switch and LNB need between the steps are timers of the
// main loop, and lock is seen from the frontend's events (a watched descriptor) or, at the
// latest, at a status check every so often; a tune that does not lock is reported after a
// timeout.
//
// The steps are made here on the bare frontend, not with libdvbv5's dvb_fe_set_parms: that one
// sends 13 V with the tone off for DiSEqC ports C and D whatever the transponder (horizontal or
// high-band transponders there never lock) and wraps the intermediate frequency of a C-band LNB,
// whose oscillator lies above the signal.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontend_control.h"
#include "host/receiver.h"
#include "tuning_plan.h"

class eMainloop;

struct PcTunerTiming {
  long secGapMs = 15;         // between voltage, DiSEqC, burst and the final tone
  long statusCheckMs = 100;   // how often lock is checked besides the frontend's events
  long lockTimeoutMs = 3000;  // reported as -ETIMEDOUT when the frontend has not locked by then
};

class PcTuner : public eTuner {
 public:
  PcTuner(FrontendControl& control, TuningPlan plan, PcTunerTiming timing = {});
  ~PcTuner() override;
  PcTuner(const PcTuner&) = delete;
  PcTuner& operator=(const PcTuner&) = delete;

  // eTuner: needs the host's main loop (eApp); without one nothing is sent.
  void tune(const eTransponder& tp, std::function<void(int error)> report) override;
  void savePower() override;

  // Tunes again to what the last tune() asked for, reporting to nobody (a card that came back
  // needs its LNB, switch and frequency anew). False when there is nothing to tune to: no tune
  // yet, or savePower() since.
  bool retune();

  // Called on the GUI thread each time a tune locks, before its report.
  void setLockListener(std::function<void()> listener) { onLock = std::move(listener); }

  // The LNB voltage set last: 13, 18, or 0 while the LNB is off (at first, and after
  // savePower()). Safe from any thread.
  int lnbVoltage() const { return voltage.load(std::memory_order_relaxed); }
  // The frequency the last tune set, as DTV_FREQUENCY took it (kHz: the intermediate
  // frequency on a satellite card; Hz on a terrestrial one); 0 before the first. Safe from any
  // thread.
  uint32_t requestedFrequency() const { return requested.load(std::memory_order_relaxed); }
  // What went wrong with the card at the last tune, in a few words; empty when nothing did.
  const std::string& trouble() const { return fault; }
  // Whether a tune waits for its steps or for lock.
  bool busy() const { return !steps.empty() || watchingLock; }
  // Whether a tune has steps left to send (the frequency is the last).
  bool sendingSteps() const { return !steps.empty(); }

 private:
  struct Step {
    long delayMs;  // after the step before
    std::function<void()> act;
  };

  void stop();
  void runSteps();
  void satelliteSteps(const eTransponder& tp);
  void terrestrialSteps(const eTransponder& tp);
  void setVoltage(int volts);
  void note(const char* what, int error);
  // FE_SET_PROPERTY, then the lock watch; a failure ends the tune.
  void sendTune(const std::vector<FrontendProperty>& properties);
  void startLockWatch();
  void checkLock();
  void finish(int error);
  // Reports `error` from the main loop (never from inside tune()).
  void finishLater(int error);

  FrontendControl& control;
  TuningPlan plan;
  std::optional<eTransponder> lastTuned;
  PcTunerTiming timing;
  eMainloop* loop = nullptr;
  std::vector<Step> steps;
  size_t nextStep = 0;
  uint64_t pendingCall = 0;
  uint64_t watchId = 0;
  bool watchingLock = false;
  long checksLeft = 0;
  std::function<void(int)> report;
  std::function<void()> onLock;
  std::atomic<int> voltage{0};
  std::atomic<uint32_t> requested{0};
  std::string fault;
};
