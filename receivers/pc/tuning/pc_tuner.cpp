#include "pc_tuner.h"

#include <poll.h>

#include <cerrno>
#include <cstring>

#include "diseqc.h"
#include "dvb_api.h"
#include "host/emainloop.h"
#include "transponder_table.h"

namespace {
// The host's tuner reports a failure as a negative errno; the frontend's calls fail as the
// system calls do.
int hostError(int result) {
  return result < 0 ? -errno : 0;
}
}  // namespace

PcTuner::PcTuner(FrontendControl& c, TuningPlan p, PcTunerTiming t)
    : control(c), plan(std::move(p)), timing(t) {}

PcTuner::~PcTuner() {
  stop();
}

void PcTuner::stop() {
  // A loop that is gone took its timers and watches with it.
  if (loop && eApp == loop) {
    if (pendingCall)
      loop->cancel(pendingCall);
    if (watchId)
      loop->unwatch(watchId);
  }
  pendingCall = 0;
  watchId = 0;
  steps.clear();
  nextStep = 0;
  watchingLock = false;
  report = nullptr;
}

void PcTuner::tune(const eTransponder& tp, std::function<void(int)> reportTo) {
  stop();
  fault.clear();
  loop = eApp;
  if (!loop) {
    fault = "no main loop to tune on";
    return;
  }
  report = std::move(reportTo);
  lastTuned = tp;
  if (plan.frontendType == 0 && tp.satellite.valid) {
    satelliteSteps(tp);
  } else if (plan.frontendType == 2 && tp.terrestrial.valid) {
    terrestrialSteps(tp);
  } else {
    fault = "this card cannot tune that transponder";
    finishLater(-EINVAL);
    return;
  }
  if (!steps.empty())
    runSteps();
}

bool PcTuner::retune() {
  if (!lastTuned)
    return false;
  const eTransponder tp = *lastTuned;
  tune(tp, [](int) {});
  return true;
}

void PcTuner::savePower() {
  stop();
  lastTuned.reset();
  fault.clear();
  if (plan.frontendType == 0)
    setVoltage(0);
}

void PcTuner::satelliteSteps(const eTransponder& tp) {
  const SatelliteFeed* feed = plan.feedFor(tp);
  if (!feed) {
    fault = "no LNB for " + orbitalPositionName(tp.satellite.orbital_position);
    finishLater(-EINVAL);
    return;
  }
  const LnbBand band = lnbBandFor(feed->lnb, tp.satellite.frequency);
  const bool horizontal = tp.satellite.polarisation == 0;
  const Transmission t = plan.transmissionFor(tp);
  std::vector<FrontendProperty> properties = {
      {DTV_DELIVERY_SYSTEM, t.deliverySystem},
      {DTV_FREQUENCY, band.intermediateKHz},
      {DTV_SYMBOL_RATE, tp.satellite.symbol_rate},
      {DTV_INNER_FEC, t.innerFec},
      {DTV_MODULATION, t.modulation},
      {DTV_INVERSION, static_cast<uint32_t>(tp.satellite.inversion)},
  };
  if (t.deliverySystem == SYS_DVBS2) {
    properties.push_back({DTV_ROLLOFF, t.rolloff});
    properties.push_back({DTV_PILOT, t.pilot});
  }
  properties.push_back({DTV_TUNE, 0});

  // As a DiSEqC 1.0 switch and the LNB behind it expect: the LNB's supply first (it selects the
  // polarisation), the tone off while the switch listens, the committed command for the port,
  // the tone burst that older switches take instead (ports A and B), then the tone that selects
  // the band, each 15 ms after the one before.
  const int volts = horizontal ? 18 : 13;
  const int port = feed->diseqcPort;
  const bool high = band.high;
  steps.push_back({0, [this, volts] { setVoltage(volts); }});
  if (port != kNoDiseqc) {
    steps.push_back({0, [this] { note("22 kHz tone", hostError(control.setTone(false))); }});
    const auto command = committedSwitchCommand(port, horizontal, high);
    steps.push_back({timing.secGapMs,
                     [this, command] { note("DiSEqC", hostError(control.sendDiseqc(command))); }});
    if (port < 2) {
      steps.push_back({timing.secGapMs, [this, port] {
                         note("tone burst", hostError(control.sendBurst(port == 1)));
                       }});
    }
  }
  steps.push_back(
      {timing.secGapMs, [this, high] { note("22 kHz tone", hostError(control.setTone(high))); }});
  steps.push_back({0, [this, properties] { sendTune(properties); }});
}

void PcTuner::terrestrialSteps(const eTransponder& tp) {
  const Transmission t = plan.transmissionFor(tp);
  const auto& terr = tp.terrestrial;
  const std::vector<FrontendProperty> properties = {
      {DTV_DELIVERY_SYSTEM, t.deliverySystem},
      {DTV_FREQUENCY, static_cast<uint32_t>(terr.centre_frequency)},
      {DTV_BANDWIDTH_HZ, bandwidthHertz(terr.bandwidth)},
      {DTV_CODE_RATE_HP, static_cast<uint32_t>(terr.code_rate_hp)},
      {DTV_CODE_RATE_LP, static_cast<uint32_t>(terr.code_rate_lp)},
      {DTV_MODULATION, static_cast<uint32_t>(terr.constellation)},
      {DTV_TRANSMISSION_MODE, static_cast<uint32_t>(terr.transmission_mode)},
      {DTV_GUARD_INTERVAL, static_cast<uint32_t>(terr.guard_interval)},
      {DTV_HIERARCHY, static_cast<uint32_t>(terr.hierarchy_information)},
      {DTV_INVERSION, static_cast<uint32_t>(terr.inversion)},
      {DTV_TUNE, 0},
  };
  steps.push_back({0, [this, properties] { sendTune(properties); }});
}

void PcTuner::runSteps() {
  // The step that is due and those that follow it at once. A step that ends the tune clears
  // the list.
  do {
    const std::function<void()> act = steps[nextStep++].act;
    act();
    if (steps.empty())
      return;
  } while (nextStep < steps.size() && steps[nextStep].delayMs == 0);
  if (nextStep < steps.size()) {
    pendingCall = loop->callLater(steps[nextStep].delayMs, [this] {
      pendingCall = 0;
      runSteps();
    });
    return;
  }
  steps.clear();
  nextStep = 0;
}

void PcTuner::setVoltage(int volts) {
  // Kept even when the request fails: the card may power the LNB some other way, and the
  // polarisation the finder shows follows what the host asked for.
  voltage.store(volts, std::memory_order_relaxed);
  note("LNB voltage", hostError(control.setVoltage(volts)));
}

void PcTuner::note(const char* what, int error) {
  if (error < 0 && fault.empty())
    fault = std::string(what) + ": " + std::strerror(-error);
}

void PcTuner::sendTune(const std::vector<FrontendProperty>& properties) {
  const int error = hostError(control.setProperties(properties));
  if (error < 0) {
    note("tuning", error);
    finishLater(error);
    return;
  }
  for (const FrontendProperty& p : properties) {
    if (p.command == DTV_FREQUENCY)
      requested.store(p.value, std::memory_order_relaxed);
  }
  startLockWatch();
}

void PcTuner::startLockWatch() {
  watchingLock = true;
  checksLeft = timing.lockTimeoutMs / (timing.statusCheckMs > 0 ? timing.statusCheckMs : 1);
  if (checksLeft < 1)
    checksLeft = 1;
  // The frontend queues an event at each change of its status and polls POLLPRI while one
  // waits. Not POLLIN: a plain file standing in for a frontend (umockdev) polls readable at
  // once and for ever, and the loop would spin on it.
  const int fd = control.eventDescriptor();
  if (fd >= 0) {
    watchId = loop->watch(fd, POLLPRI, [this](short revents) {
      if (revents & (POLLERR | POLLHUP | POLLNVAL)) {
        loop->unwatch(watchId);
        watchId = 0;
        return;
      }
      control.takeEvents();
      uint32_t status = 0;
      if (control.readStatus(&status) == 0 && (status & FE_HAS_LOCK))
        finish(0);
    });
  }
  pendingCall = loop->callLater(timing.statusCheckMs, [this] {
    pendingCall = 0;
    checkLock();
  });
}

void PcTuner::checkLock() {
  uint32_t status = 0;
  const int error = hostError(control.readStatus(&status));
  if (error < 0) {
    note("frontend status", error);
    finish(error);
    return;
  }
  if (status & FE_HAS_LOCK) {
    finish(0);
    return;
  }
  if (--checksLeft <= 0) {
    finish(-ETIMEDOUT);
    return;
  }
  pendingCall = loop->callLater(timing.statusCheckMs, [this] {
    pendingCall = 0;
    checkLock();
  });
}

void PcTuner::finish(int error) {
  std::function<void(int)> reportTo = std::move(report);
  stop();
  if (error == 0 && onLock)
    onLock();
  // Last: the report may tune again.
  if (reportTo)
    reportTo(error);
}

void PcTuner::finishLater(int error) {
  std::function<void(int)> reportTo = std::move(report);
  stop();
  if (!loop || !reportTo)
    return;
  pendingCall = loop->callLater(0, [this, reportTo, error] {
    pendingCall = 0;
    reportTo(error);
  });
}
