#include "panel_content.h"

#include <cmath>

#include "carrier_state.h"
#include "estring.h"
#include "panel_layout.h"
#include "panel_parts.h"
#include "readings/finder_readout.h"

namespace {
// For a receiver that does not tell the carrier's state: only what the finder's Lock box
// shows, named as that, since the box follows a chip's carrier bit on some paths and the
// kernel's lock on others.
std::string shownCarrier(const Reading* last) {
  if (!last)
    return "waiting for the first reading";
  switch (last->lock) {
    case BoxState::ticked:
      return "the finder's Lock box is ticked";
    case BoxState::unticked:
      return "the finder's Lock box is clear";
    case BoxState::absent:
      break;
  }
  return "not shown";
}
}  // namespace

std::string carrierText(const DesktopReceiver& receiver, const Reading* last) {
  const std::optional<uint32_t> status = receiver.carrierStatus();
  return status ? carrierstate::text(*status) : shownCarrier(last);
}

std::string shownSnrUnit(const DesktopReceiver& receiver) {
  if (receiver.mode() == FinderMode::terrestrial)
    return "%";
  return receiver.reportsDb() ? "dB" : "relative";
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
  // Labelled as the card's: the finder's own frequency is worked out by its arithmetic.
  if (const double cardMHz = receiver.cardFrequencyMHz(); std::isfinite(cardMHz))
    view.rows.push_back({"Card's carrier", eString::sprintf("%.3f MHz", cardMHz)});
  if (common.finder && common.finder->search("lock"))
    view.rows.push_back({"Carrier", carrierText(receiver, common.lastReading)});
  if (mode == FinderMode::satellite)
    view.rows.push_back({"Tone", toneText(receiver.hasAudioDevice(), common.finder,
                                          common.audioOpen, common.lastReading)});
  view.rows.push_back({"Peak", peakText(*common.peak, shownSnrUnit(receiver))});
  if (common.pointing) {
    for (PointingLine& line : pointingLines(common.pointing->pointing, common.pointing->dish))
      view.rows.push_back({std::move(line.label), std::move(line.value)});
  }
  if (common.lastReading && common.lastReading->identification) {
    const Identification& id = *common.lastReading->identification;
    // A lock on the wrong satellite is what a person aligning by hand most often misses.
    view.rows.push_back(
        {id.state == IdentificationState::kWrong ? "WRONG SATELLITE" : "Satellite", id.text});
  } else if (mode == FinderMode::satellite && !receiver.demuxPath().empty()) {
    // The row keeps its place without a lock, so the chart and the pointing view below do not
    // jump when a lock brings the tables.
    view.rows.push_back({"Satellite", "not identified: no lock"});
  }
  view.rows.insert(view.rows.end(), own.notes.begin(), own.notes.end());
  if (!common.notice.empty())
    view.rows.push_back({"Keys", common.notice});
  view.chart = recentChart(*common.history, own.chart);
  view.chart->hasTruth = receiver.knowsTruth();
  view.chart->relative = shownSnrUnit(receiver) == "relative";
  if (own.pointing) {
    view.pointing = std::move(own.pointing);
    view.pointing->spanDeg =
        pointingSpanDeg(std::hypot(view.pointing->azimuthDeg, view.pointing->elevationDeg),
                        view.pointing->beamwidthDeg);
  }
  return view;
}
