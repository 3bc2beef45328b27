#include "card_session.h"

#include "card_receiver.h"

CardOpening::CardOpening() = default;
CardOpening::~CardOpening() = default;

namespace {
// The finder session on a card: the card is built into the session's receiver.
class CardSession : public FinderSession {
 public:
  CardSession(std::unique_ptr<PcReceiver> card, eMainloop::Time time)
      : FinderSession(time, [&card](StandInReceiver& host) {
          return std::make_unique<CardReceiver>(std::move(card), host);
        }) {}
};
}  // namespace

std::unique_ptr<CardOpening> openCard(const SimOptions& options, std::string* error) {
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
    return nullptr;
  auto opening = std::make_unique<CardOpening>();
  opening->card = std::move(card);
  return opening;
}

std::unique_ptr<FinderSession> makeCardSession(std::unique_ptr<CardOpening> opening,
                                               eMainloop::Time time) {
  return std::make_unique<CardSession>(std::move(opening->card), time);
}

bool printAdapters(FILE* out, std::string* error) {
  const std::vector<std::string> lines = PcReceiver::listAdapters();
  if (lines.empty()) {
    *error = "no DVB adapter found (none under /dev/dvb, or the driver is not loaded)";
    return false;
  }
  for (const std::string& line : lines)
    std::fprintf(out, "%s\n", line.c_str());
  return true;
}

std::string describeCard(const FinderSession& session) {
  const auto* card = dynamic_cast<const CardReceiver*>(&session.receiver());
  if (!card)
    return "the simulated receiver";
  return card->card().adapterText() + ", " + card->card().cardName();
}
