#include "card_session.h"

#include <fstream>

#include "card_receiver.h"
#include "dump/host_windows.h"
#include "dump/state_dump.h"
#include "input/shown_text.h"

CardOpening::CardOpening() = default;
CardOpening::~CardOpening() = default;

namespace {
// The finder session on a card: the card is built into the session's receiver.
class CardSession : public FinderSession {
 public:
  CardSession(std::unique_ptr<PcReceiver> card, eMainloop::Time time)
      : FinderSession(time, [&card](StandInReceiver& host) {
          return std::make_unique<CardReceiver>(std::move(card), host);
        }) {
    // Most cards tell dB from relative only once they lock: the notice comes when it is known,
    // before or at the first reading that shows it, in every mode.
    tellOnce();
    onRefresh = [this](const Reading&, int64_t) { tellOnce(); };
  }

  // A card's dump holds its panel too: what the card is, the path its readings take, its LNB
  // and port and what is wrong with it are told there and in no widget of the finder.
  bool writeDump(const std::string& path, std::string* error) override {
    nlohmann::json state = dumpState(finderWindow(), host(), receiver().openDescriptors(),
                                     receiver().audio(), loop().nowMs());
    const PanelView shown = panel();
    nlohmann::json rows = nlohmann::json::array();
    for (const PanelRow& row : shown.rows)
      rows.push_back({{"label", row.label}, {"value", row.value}});
    state["panel"] = {{"title", shown.title}, {"rows", rows}};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
      out << state.dump(2) << "\n";
    if (!out) {
      *error = shownPath(path) + ": cannot write the dump";
      return false;
    }
    return true;
  }

 private:
  void tellOnce() {
    if (told)
      return;
    const std::string line = cardNotice(*this);
    if (line.empty())
      return;
    std::fprintf(stderr, "vevovuvado-desktop: %s\n", line.c_str());
    told = true;
  }

  bool told = false;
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

std::string cardNotice(const FinderSession& session) {
  const auto* card = dynamic_cast<const CardReceiver*>(&session.receiver());
  if (!card || !card->reportsNoDb())
    return "";
  const bool terrestrial = card->mode() == FinderMode::terrestrial;
  return card->card().adapterText() + " reports no dB: the SNR shown (and snr_num in the CSV) " +
         "is its relative figure " +
         (terrestrial ? "in percent of its full scale" : "laid over 0..19.2 dB");
}

std::string describeCard(const FinderSession& session) {
  const auto* card = dynamic_cast<const CardReceiver*>(&session.receiver());
  if (!card)
    return "the simulated receiver";
  return card->card().adapterText() + ", " + card->card().cardName();
}
