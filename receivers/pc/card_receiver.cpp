#include "card_receiver.h"

#include "demod_registers.h"
#include "statistics_registers.h"
#include "tuning_text.h"

namespace {
const char* title(FinderMode mode) {
  switch (mode) {
    case FinderMode::satellite:
      return "Satellite card";
    case FinderMode::terrestrial:
      return "Terrestrial card";
    case FinderMode::none:
      break;
  }
  return "DVB card";
}
}  // namespace

CardReceiver::CardReceiver(std::unique_ptr<PcReceiver> card, StandInReceiver& h)
    : pc(std::move(card)), host(h) {
  pc->install(host);
}

const OssAudioModel& CardReceiver::audio() const {
  // The card hands out its audio device for playing only; reading its state changes nothing.
  return const_cast<PcReceiver&>(*pc).audio();
}

void CardReceiver::start() {
  // The terrestrial finder shows the channel playing as a receiver has it, already tuned, and
  // tunes only when another one is chosen; the satellite finder tunes its transponder as it
  // opens. So a terrestrial card must be on the playing channel before the finder opens, or it
  // would show no signal there. The tuner is asked directly: the finder did not ask for this
  // tune, and its tuned-in report is not the finder's to see.
  if (mode() != FinderMode::terrestrial)
    return;
  if (const eTransponder* playing = host.currentTransponder()) {
    pc->tuner().tune(*playing, [](int) {});
    tunedAtStart = playing;
  }
}

FinderMode CardReceiver::mode() const {
  return finderModeOf(pc->description().frontendType);
}

std::string CardReceiver::name() const {
  return pc->adapterText() + ", " + pc->cardName();
}

std::string CardReceiver::hardwareText() const {
  return pc->cardName() + ", " + pc->adapterText();
}

std::string CardReceiver::notice() const {
  if (!pc->reportsNoDb())
    return "";
  const bool terrestrial = mode() == FinderMode::terrestrial;
  return pc->adapterText() + " reports no dB: the SNR shown (and snr_num in the CSV) " +
         "is its relative figure " +
         (terrestrial ? std::string("in percent of its full scale")
                      : "laid over " + cardmath::scaleText(demodregisters::kFullScaleSnrDb));
}

ReceiverPanel CardReceiver::panel() const {
  ReceiverPanel view;
  const FinderMode finderMode = mode();
  view.title = std::string(title(finderMode)) + " \xC2\xB7 " + pc->adapterText();
  view.rows.push_back({"Card", pc->cardName()});
  if (finderMode == FinderMode::none) {
    view.rows.push_back({"Finder", "not for this card: see its message"});
    return view;
  }
  view.rows.push_back({"Path", pc->pathText()});
  const eTransponder* tuned = host.lastTuned() ? host.lastTuned() : tunedAtStart;
  if (finderMode == FinderMode::satellite) {
    const std::string lnb =
        tuned && tuned->satellite.valid ? pc->lnbText(tuned->satellite.orbital_position) : "";
    view.rows.push_back({"LNB", lnb.empty() ? "none tuned yet" : lnb});
  }
  // The terrestrial finder tunes nothing until a channel is chosen.
  view.rows.push_back({"Tuned", !tuned && finderMode == FinderMode::terrestrial
                                    ? "nothing yet: choose a channel in the list"
                                    : transponderText(tuned)});
  const std::string trouble = pc->trouble();
  if (!trouble.empty())
    view.notes.push_back({"Note", trouble});
  view.chart.dbMin = 0;
  view.chart.dbMax = finderMode == FinderMode::terrestrial ? 100 : 20;
  view.chart.shownInPercent = finderMode == FinderMode::terrestrial;
  view.chart.hasPitchLane = finderMode == FinderMode::satellite;
  return view;
}

OpenDescriptors CardReceiver::openDescriptors() const {
  const int audioOpen = audio().openDescriptors();
  const int all = pc->openDescriptors();
  return {all - audioOpen, 0, audioOpen};
}

ReceiverChoice cardReceiverChoice(std::unique_ptr<PcReceiver> card) {
  // The choice is copied about; the card goes to the one receiver built from it.
  auto held = std::make_shared<std::unique_ptr<PcReceiver>>(std::move(card));
  ReceiverChoice choice;
  choice.make = [held](StandInReceiver& host) -> std::unique_ptr<DesktopReceiver> {
    if (!*held)
      return nullptr;
    return std::make_unique<CardReceiver>(std::move(*held), host);
  };
  choice.wallClockOnly = true;
  choice.takesModelCommands = false;
  return choice;
}
