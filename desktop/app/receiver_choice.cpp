/*
 * Picks the receiver from the options: a real DVB card, opened here so that a card that cannot be
 * used fails early, or the simulated receiver of a loaded profile. It also lists the PC's DVB
 * adapters.
 */
#include "receiver_choice.h"

#include "card_receiver.h"
#include "profile/profile.h"
#include "simulated_receiver.h"

namespace {
// Copies the card-related options into a PcSetup. When PcReceiver::open returns null, its error is
// passed straight up.
bool chooseCard(const SimOptions& options, ReceiverChoice* choice, std::string* error) {
  PcSetup setup;
  setup.adapter = options.adapter;
  setup.frontend = options.frontend;
  setup.installationFile = options.installation;
  setup.satellites = options.satellites;
  setup.lnb = options.lnb;
  setup.diseqc = options.diseqc;
  setup.region = options.region;
  setup.channelFile = options.channels;
  setup.playing = options.playing;
  std::unique_ptr<PcReceiver> card = PcReceiver::open(setup, error);
  if (!card)
    return false;
  *choice = cardReceiverChoice(std::move(card));
  return true;
}

bool chooseSimulated(const SimOptions& options, ReceiverChoice* choice, std::string* error) {
  // The default profile is used unless a profile path is given; a load failure returns with the
  // loader's error.
  Profile profile = defaultProfile();
  if (!options.profile.empty() && !loadProfile(options.profile, &profile, error))
    return false;
  *choice = simulatedReceiverChoice(profile);
  return true;
}
}  // namespace

bool chooseReceiver(const SimOptions& options, ReceiverChoice* choice, std::string* error) {
  // A non-negative adapter number selects the card; any negative value selects the simulated
  // receiver.
  if (options.adapter >= 0)
    return chooseCard(options, choice, error);
  return chooseSimulated(options, choice, error);
}

bool printAdapters(FILE* out, std::string* error) {
  // Each returned line is printed as it is; an empty list counts as failure.
  const std::vector<std::string> lines = PcReceiver::listAdapters();
  if (lines.empty()) {
    *error = "no DVB adapter found (none under /dev/dvb, or the driver is not loaded)";
    return false;
  }
  for (const std::string& line : lines)
    std::fprintf(out, "%s\n", line.c_str());
  return true;
}
