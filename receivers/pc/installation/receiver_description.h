#pragma once
// The receiver the host describes to the finder, made from the installation and what the card
// can receive: one LNB record per satellite (each behind its own DiSEqC port), a network per
// satellite or terrestrial region with the transponders the card can receive, the frontend and
// reception type, the transponder playing (if the user named one), and the tuner's plan.

#include <string>
#include <vector>

#include "frontend_abilities.h"
#include "host/receiver.h"
#include "installation.h"
#include "tuning_plan.h"

struct ReceiverDescription {
  int frontendType = 0;
  int receptionType = 0;  // the host's system information: 0 satellite, 1 cable, 2 terrestrial
  struct Satellite {
    LnbType lnb;
    int position = 0;
    std::string description;  // "19.2E"
  };
  std::vector<Satellite> satellites;
  struct Network {
    std::string name;
    int position = 0;
    std::vector<eTransponder> transponders;
  };
  std::vector<Network> networks;
  // The transponder playing: indices into networks and their transponders, -1 for none.
  int playingNetwork = -1;
  int playingTransponder = -1;
  TuningPlan plan;
};

// Reads the transponder lists of `installation` and keeps what `frontend` can receive. A
// satellite or region that keeps nothing is an error naming it and why; so is a card whose kind
// the installation says nothing about. A cable card gets an empty description (the finder only
// tells that it does not support cable).
bool describeReceiver(const Installation& installation, const FrontendAbilities& frontend,
                      ReceiverDescription* description, std::string* error);

// Fills `receiver` (empty) with `description`.
void fillReceiver(const ReceiverDescription& description, StandInReceiver& receiver);
