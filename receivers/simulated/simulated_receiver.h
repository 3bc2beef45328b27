#pragma once
// The simulated receiver as the desktop program drives it: a profile's receiver, the device
// models behind the device seam and the signal model that moves them, on the host's clock. It
// knows the truth behind what the finder shows, and takes the script commands and keys that
// move its dish, pin its registers and readings and make its devices fail.

#include "desktop_receiver.h"
#include "profile/profile.h"
#include "seam_demux_calls.h"
#include "signal_model/signal_model.h"
#include "simulated_devices.h"

class SimulatedReceiver : public DesktopReceiver {
 public:
  // Describes the profile's receiver to `host`; needs eApp.
  SimulatedReceiver(const Profile& profile, StandInReceiver& host);

  const Profile& profile() const { return description; }
  SignalModel& model() { return signal; }
  const SimulatedDevices& devices() const { return models; }

  DeviceSeam& seam() override { return models; }
  eFrontendSource& frontendSource() override { return signal; }
  OssAudioModel& audio() override { return models.audio; }
  const OssAudioModel& audio() const override { return models.audio; }
  const eSkin& skin() const override { return description.skin; }
  void start() override { signal.start(); }
  int noiseRegister() const override;
  FinderMode mode() const override;
  std::string name() const override { return "the simulated receiver"; }
  ReceiverPanel panel() const override;
  // As the model's chip showed it at the last refresh.
  std::optional<uint32_t> carrierStatus() const override;
  OpenDescriptors openDescriptors() const override;

  bool hasAudioDevice() const override { return description.audioDevice; }
  bool knowsTruth() const override { return true; }
  bool hasDishModel() const override;
  ReceiverTruth truth() const override;
  double lockThresholdDb() const override { return description.signal.lockThresholdDb; }
  double beamwidthDeg() const override { return description.signal.beamwidthDeg; }

  bool canMoveDish() const override;
  bool setPointingError(double azimuthDeg, double elevationDeg) override;
  double azimuthErrorDeg() const override { return signal.azimuthError(); }
  double elevationErrorDeg() const override { return signal.elevationError(); }
  std::optional<int> aimedOrbitalPosition() const override;
  bool takesModelCommands() const override { return true; }
  bool pinRegisters(int address, int reg, const std::vector<uint8_t>& bytes) override;
  bool unpinRegisters(int address, int reg) override;
  bool pinFrontend(const std::string& field, long value) override;
  bool setDeviceFault(const std::string& device, const std::string& operation, bool on) override;
  DemuxCalls* demuxCalls() override { return &demux; }
  std::string demuxPath() const override { return SimulatedDevices::kDemuxPath; }

 private:
  const Profile description;
  SimulatedDevices models;
  SignalModel signal;
  SeamDemuxCalls demux{models};
};

// Builds the simulated receiver of `profile` (copied) into a host: what a finder session takes.
ReceiverMaker simulatedReceiver(const Profile& profile);
// The choice of the simulated receiver of `profile`: on virtual time where the program asks for
// it, and taking every script command.
ReceiverChoice simulatedReceiverChoice(const Profile& profile);
