#pragma once
// The desktop program on the simulated receiver: a finder session whose receiver is a profile's,
// with its device models and signal model, which tests, scripts and measurements reach here.

#include "finder_session.h"
#include "profile/profile.h"
#include "simulated_receiver.h"

class Simulation : public FinderSession {
 public:
  Simulation(const Profile& profile, eMainloop::Time time);

  const Profile& receiverProfile() const { return simulated().profile(); }
  SignalModel& signalModel() { return simulated().model(); }
  SimulatedDevices& simulatedDevices() { return simulated().devices(); }
  const SimulatedDevices& deviceModels() const { return simulated().devices(); }

 private:
  SimulatedReceiver& simulated() { return static_cast<SimulatedReceiver&>(receiver()); }
  const SimulatedReceiver& simulated() const {
    return static_cast<const SimulatedReceiver&>(receiver());
  }
};
