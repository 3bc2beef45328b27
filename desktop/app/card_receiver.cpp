#include "card_receiver.h"

#include <cmath>

#include "estring.h"
#include "panel_parts.h"
#include "readings/finder_readout.h"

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

// The carrier as the finder's own lock box shows it: a card tells nothing the finder does not.
std::string carrier(const Reading* last) {
  if (!last)
    return "waiting for the first reading";
  switch (last->lock) {
    case BoxState::ticked:
      return last->sync == BoxState::ticked ? "locked, in sync" : "locked";
    case BoxState::unticked:
      return "no lock";
    case BoxState::absent:
      break;
  }
  return "not shown";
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

bool CardReceiver::reportsNoDb() const {
  // The panel's path says so once the card's scale is known (many cards give no CNR before
  // they lock).
  return pc->pathText().find("no dB") != std::string::npos;
}

void CardReceiver::addTruth(Reading* reading) const {
  reading->trueSnrDb = std::nan("");
  reading->modelLocked = false;
  reading->azimuthDeg = std::nan("");
  reading->elevationDeg = std::nan("");
}

PanelView CardReceiver::panel(const PanelCommon& common) const {
  PanelView view;
  const FinderMode finderMode = mode();
  view.title = std::string(title(finderMode)) + " \xC2\xB7 " + pc->adapterText();
  view.legend = finderLegend(finderMode, false);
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
  if (common.finder && common.finder->search("lock"))
    view.rows.push_back({"Carrier", carrier(common.lastReading)});
  if (finderMode == FinderMode::satellite)
    view.rows.push_back(
        {"Tone", toneText(true, common.finder, common.audioOpen, common.lastReading)});
  view.rows.push_back(
      {"Peak", peakText(*common.peak, finderMode == FinderMode::terrestrial ? "%" : "dB")});
  const std::string trouble = pc->trouble();
  if (!trouble.empty())
    view.rows.push_back({"Note", trouble});
  if (!common.notice.empty())
    view.rows.push_back({"Keys", common.notice});

  ChartScale scale;
  scale.dbMin = 0;
  scale.dbMax = finderMode == FinderMode::terrestrial ? 100 : 20;
  scale.shownInPercent = finderMode == FinderMode::terrestrial;
  scale.hasPitchLane = finderMode == FinderMode::satellite;
  view.chart = recentChart(*common.history, scale);
  view.chart->hasTruth = false;
  return view;
}

OpenDescriptors CardReceiver::openDescriptors() const {
  const int audioOpen = audio().openDescriptors();
  const int all = pc->openDescriptors();
  return {all - audioOpen, 0, audioOpen};
}
