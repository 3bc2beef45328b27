/*
 * Builds a finder session whose receiver factory makes a SimulatedReceiver from the given profile.
 */
#include "simulation.h"

Simulation::Simulation(const Profile& profile, eMainloop::Time time)
    : FinderSession(time, [&profile](StandInReceiver& host) {
        return std::make_unique<SimulatedReceiver>(profile, host);
      }) {}
