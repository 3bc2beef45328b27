/*
 * Implements the desktop receiver on a profile. The profile fixes the demodulator, mode, skin and
 * chart scale. The device models answer the device seam. The signal model serves as the frontend
 * source and supplies the values added to readings and to the panel.
 */
#include "simulated_receiver.h"

#include "panel_content.h"
#include "profile/profile_apply.h"

// description is declared before models and signal, so both exist by the time signal's constructor
// receives them.
SimulatedReceiver::SimulatedReceiver(const Profile& p, StandInReceiver& host)
    : description(p), signal(models, host, description) {
  applyProfile(description, host);
  // The audio model reports a device present only when the profile describes one.
  models.audio.setPresent(description.audioDevice);
}

int SimulatedReceiver::noiseRegister() const {
  // Only these two demodulator chips have a register; any other chip gives -1.
  switch (description.demodulator) {
    case DemodChip::STV0299B:
      return 0x24;
    case DemodChip::STV0288:
      return 0x2D;
    default:
      return -1;
  }
}

FinderMode SimulatedReceiver::mode() const {
  return finderMode(description);
}

bool SimulatedReceiver::knowsPointing() const {
  return hasDish(description);
}

void SimulatedReceiver::addTruth(Reading* reading) const {
  const SignalModel::Report r = signal.report();
  reading->trueSnrDb = r.snrDb;
  reading->modelLocked = r.locked;
  // The dish errors and the model's SNR and lock come from the signal model, alongside what the
  // reading already holds.
  reading->azimuthDeg = signal.azimuthError();
  reading->elevationDeg = signal.elevationError();
}

PanelView SimulatedReceiver::panel(const PanelCommon& common) const {
  PanelInputs in;
  in.profile = &description;
  in.model = signal.report();
  in.azimuthDeg = signal.azimuthError();
  in.elevationDeg = signal.elevationError();
  in.finder = common.finder;
  in.audioOpen = common.audioOpen;
  in.history = common.history;
  in.lastReading = common.lastReading;
  in.peak = common.peak;
  return buildPanel(in);
}

OpenDescriptors SimulatedReceiver::openDescriptors() const {
  return {models.i2c.openDescriptors(), models.frontend.openDescriptors(),
          models.audio.openDescriptors()};
}
