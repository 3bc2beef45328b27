#pragma once
// The simulated receiver as the desktop program drives it: a profile's receiver, the device
// models behind the device seam and the signal model that moves them, on the host's clock.

#include "desktop_receiver.h"
#include "profile/profile.h"
#include "signal_model/signal_model.h"
#include "simulated_devices.h"

class SimulatedReceiver : public DesktopReceiver {
 public:
  // Describes the profile's receiver to `host`; needs eApp.
  SimulatedReceiver(const Profile& profile, StandInReceiver& host);

  const Profile& profile() const { return description; }
  SignalModel& model() { return signal; }
  const SignalModel& model() const { return signal; }
  SimulatedDevices& devices() { return models; }
  const SimulatedDevices& devices() const { return models; }

  DeviceSeam& seam() override { return models; }
  eFrontendSource& frontendSource() override { return signal; }
  OssAudioModel& audio() override { return models.audio; }
  const OssAudioModel& audio() const override { return models.audio; }
  const eSkin& skin() const override { return description.skin; }
  void start() override { signal.start(); }
  int noiseRegister() const override;
  FinderMode mode() const override;
  bool wallClockOnly() const override { return false; }
  bool knowsPointing() const override;
  double chartTopDb() const override { return description.signal.peakSnrDb; }
  double lockThresholdDb() const override { return description.signal.lockThresholdDb; }
  void addTruth(Reading* reading) const override;
  PanelView panel(const PanelCommon& common) const override;
  OpenDescriptors openDescriptors() const override;
  SignalModel* signalModel() override { return &signal; }
  SimulatedDevices* simulatedDevices() override { return &models; }

 private:
  const Profile description;
  SimulatedDevices models;
  SignalModel signal;
};
