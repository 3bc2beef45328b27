#include "panel_content.h"

#include <cmath>

#include "panel_layout.h"
#include "panel_parts.h"
#include "readings/finder_readout.h"

namespace {
// The carrier as the finder's own lock box shows it, for a receiver that knows nothing more.
std::string shownCarrier(const Reading* last) {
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

std::string shownSnrUnit(FinderMode mode) {
  return mode == FinderMode::terrestrial ? "%" : "dB";
}

PanelView composePanel(const DesktopReceiver& receiver, const PanelCommon& common) {
  ReceiverPanel own = receiver.panel();
  const FinderMode mode = receiver.mode();
  PanelView view;
  view.title = std::move(own.title);
  view.legend = finderLegend(mode, receiver.canMoveDish());
  view.rows = std::move(own.rows);
  if (mode == FinderMode::none)
    return view;
  if (common.finder && common.finder->search("lock"))
    view.rows.push_back({"Carrier", own.carrier ? *own.carrier : shownCarrier(common.lastReading)});
  if (mode == FinderMode::satellite)
    view.rows.push_back({"Tone", toneText(receiver.hasAudioDevice(), common.finder,
                                          common.audioOpen, common.lastReading)});
  view.rows.push_back({"Peak", peakText(*common.peak, shownSnrUnit(mode))});
  if (common.pointing) {
    for (PointingLine& line : pointingLines(common.pointing->pointing, common.pointing->dish))
      view.rows.push_back({std::move(line.label), std::move(line.value)});
  }
  if (common.lastReading && common.lastReading->identification) {
    const Identification& id = *common.lastReading->identification;
    // A lock on the wrong satellite is what a person aligning by hand most often misses.
    view.rows.push_back(
        {id.state == IdentificationState::kWrong ? "WRONG SATELLITE" : "Satellite", id.text});
  }
  view.rows.insert(view.rows.end(), own.notes.begin(), own.notes.end());
  if (!common.notice.empty())
    view.rows.push_back({"Keys", common.notice});
  view.chart = recentChart(*common.history, own.chart);
  view.chart->hasTruth = receiver.knowsTruth();
  if (own.pointing) {
    view.pointing = std::move(own.pointing);
    view.pointing->spanDeg =
        pointingSpanDeg(std::hypot(view.pointing->azimuthDeg, view.pointing->elevationDeg),
                        view.pointing->beamwidthDeg);
  }
  return view;
}
