#include "panel_content.h"

#include <cmath>
#include <cstdlib>
#include <set>

#include "estring.h"
#include "panel_layout.h"
#include "panel_parts.h"
#include "readings/finder_readout.h"
#include "readings/tone_pitch.h"

namespace {
const char* const kDegree = "\xC2\xB0";

std::string title(const Profile& p) {
  switch (finderMode(p)) {
    case FinderMode::satellite:
      return std::string("Satellite receiver \xC2\xB7 ") + demodChipName(p.demodulator);
    case FinderMode::terrestrial:
      return "Terrestrial receiver";
    case FinderMode::none:
      break;
  }
  return p.frontendType == 1 ? "Cable receiver"
                             : eString::sprintf("Receiver of type %d", p.frontendType);
}

std::string tuned(const SignalModel::Report& r) {
  return transponderText(r.hasTransponder ? &r.transponder : nullptr);
}

// How far the dish is off what it is tuned to: another satellite lies further along in azimuth.
double offTuned(const PanelInputs& in) {
  double az = in.azimuthDeg;
  const auto& s = in.model.transponder.satellite;
  if (finderMode(*in.profile) == FinderMode::satellite && in.model.hasTransponder && s.valid)
    az -= (s.orbital_position - in.profile->signal.aimedPosition) / 10.0;
  return std::hypot(az, in.elevationDeg);
}

std::string carrier(const PanelInputs& in) {
  if (in.model.tuning)
    return "tuning";
  if (in.model.locked)
    return "locked";
  return eString::sprintf("no lock (needs %.1f dB)", in.profile->signal.lockThresholdDb);
}

std::string tone(const PanelInputs& in) {
  return toneText(in.profile->audioDevice, in.finder, in.audioOpen, in.lastReading);
}

StripChartView chart(const PanelInputs& in) {
  const Profile& p = *in.profile;
  ChartScale scale;
  scale.dbMin = std::floor(std::min(0.0, p.signal.lockThresholdDb - 3) / 5) * 5;
  scale.dbMax = std::ceil((p.signal.peakSnrDb + 3) / 5) * 5;
  scale.lockThresholdDb = p.signal.lockThresholdDb;
  scale.shownInPercent = finderMode(p) == FinderMode::terrestrial;
  scale.hasPitchLane = finderMode(p) == FinderMode::satellite && p.audioDevice;
  return recentChart(*in.history, scale);
}

PointingView pointing(const PanelInputs& in) {
  const Profile& p = *in.profile;
  PointingView v;
  v.azimuthDeg = in.azimuthDeg;
  v.elevationDeg = in.elevationDeg;
  v.beamwidthDeg = p.signal.beamwidthDeg;
  v.spanDeg = pointingSpanDeg(std::hypot(in.azimuthDeg, in.elevationDeg), v.beamwidthDeg);
  if (finderMode(p) != FinderMode::satellite) {
    v.centreLabel = "transmitter";
    return v;
  }
  v.centreLabel = orbitalName(p.signal.aimedPosition);
  std::set<int> positions;
  for (const LnbSpec& lnb : p.lnbs) {
    for (const LnbSpec::Satellite& s : lnb.satellites)
      positions.insert(s.orbitalPosition);
  }
  for (const NetworkSpec& n : p.networks)
    positions.insert(n.orbitalPosition);
  for (int position : positions) {
    if (position != p.signal.aimedPosition)
      v.marks.push_back({(position - p.signal.aimedPosition) / 10.0, 0, orbitalName(position)});
  }
  return v;
}

// Most needed first: a small panel leaves out the last ones.
}  // namespace

FinderMode finderMode(const Profile& profile) {
  return finderModeOf(profile.frontendType);
}

bool hasDish(const Profile& profile) {
  return finderMode(profile) != FinderMode::none;
}

std::string shownSnrUnit(const Profile& profile) {
  return finderMode(profile) == FinderMode::terrestrial ? "%" : "dB";
}

PanelView buildPanel(const PanelInputs& in) {
  const Profile& p = *in.profile;
  PanelView view;
  view.title = title(p);
  view.legend = finderLegend(finderMode(p), true);
  const FinderMode mode = finderMode(p);
  if (mode == FinderMode::none) {
    view.rows.push_back({"Finder", "not for this receiver: see its message"});
    return view;
  }
  view.rows.push_back({"Tuned", tuned(in.model)});
  view.rows.push_back({mode == FinderMode::satellite ? "Dish" : "Antenna",
                       eString::sprintf("az %+.2f%s  el %+.2f%s  %.2f%s off", in.azimuthDeg,
                                        kDegree, in.elevationDeg, kDegree, offTuned(in), kDegree)});
  view.rows.push_back({"Signal", eString::sprintf("loss %.1f dB, true SNR %.1f dB", in.model.lossDb,
                                                  in.model.snrDb)});
  if (in.finder && in.finder->search("lock"))
    view.rows.push_back({"Carrier", carrier(in)});
  if (mode == FinderMode::satellite)
    view.rows.push_back({"Tone", tone(in)});
  view.rows.push_back({"Peak", peakText(*in.peak, shownSnrUnit(p))});
  view.chart = chart(in);
  view.pointing = pointing(in);
  return view;
}
