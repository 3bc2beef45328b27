#pragma once
// The satellite finder's refresh on a PC: the window's widgets on the host fixture, and
// PcDevices on a fake card installed behind the plug-in's device seam. The window's own
// register readers and frontend query run unchanged against it.

#include <memory>
#include <optional>
#include <string>

#include "pc_devices.h"
#include "pc_fake_card.h"
#include "plugin/my_ebeamseek.h"
#include "sat/demod/identify.h"
#include "support/finder_fixture.h"
#include "support/measurement_roster.h"
#include "tone/tone.h"

class PcFinderFixture : public HostFixture {
 protected:
  PcFinderFixture() {
    receiver.setFrontendType(eFrontend::feSatellite);
    // No service: InitSAT returns at once, before any device access; the test builds the
    // window's widgets itself.
    receiver.setServiceAvailable(false);
    w = std::make_unique<my_eBeamseek>(eFrontend::getInstance());
    createRoster();
    lnb.lof_lo = 9750000;
    lnb.lof_hi = 10600000;
    lnb.lof_threshold = 11700000;
    tp.satellite.valid = 1;
    tp.satellite.frequency = 11000000;  // low band: the 9750 MHz oscillator
    tp.satellite.symbol_rate = 27500000;
    w->currentTP = &tp;
    w->currentLNB = &lnb;
  }
  ~PcFinderFixture() override {
    w.reset();
    installed.reset();
  }

  // A card locked on the transponder with DVBv5 statistics in dB.
  void lockedCard() {
    card.status = FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_SYNC | FE_HAS_LOCK;
    card.cnr = FakeCard::decibel(12345);
    card.strength = FakeCard::relative(45000);
    card.preErrors = FakeCard::counter(1000);
    card.frequency = 1996000;
    card.symbolRate = 27500000;
    card.innerFec = FEC_3_4;
  }

  PcDeviceConfig config(ReadingPath path) {
    PcDeviceConfig c;
    c.frontendFd = FakeCard::kFrontendFd;
    c.frontendType = eFrontend::feSatellite;
    c.path = path;
    c.lnbVoltage = [this] { return volts; };
    c.requestedFrequency = [this] { return requestedKHz; };
    return c;
  }

  // Puts a PcDevices with `c` on the fake card behind the seam, in place of any before it.
  void use(PcDeviceConfig c) {
    installed.reset();
    pc = std::make_unique<PcDevices>(std::move(c), card);
    installed.emplace(*pc);
  }

  // One refresh of the finder, as its timer runs it.
  void refresh() {
    w->refreshTimer.stop();
    w->update();
  }

  std::string text(eWidget* widget) const { return widget->getText(); }

  void createRoster() { createMeasurementRoster(w.get()); }

  FakeCard card;
  int volts = 18;
  uint32_t requestedKHz = 0;
  std::unique_ptr<PcDevices> pc;
  std::optional<SimulatedDevices::Installed> installed;
  eLNB lnb;
  eTransponder tp;
  std::unique_ptr<my_eBeamseek> w;
};
