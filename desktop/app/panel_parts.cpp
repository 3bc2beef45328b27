#include "panel_parts.h"

#include <cstdlib>

#include "estring.h"
#include "readings/finder_readout.h"
#include "readings/tone_pitch.h"

StripChartView recentChart(const ReadingsHistory& history, const ChartScale& scale) {
  StripChartView c;
  const auto& recent = history.recent();
  c.nowMs = recent.empty() ? 0 : recent.back().timeMs;
  c.spanMs = ReadingsHistory::kRecentMs;
  c.dbMin = scale.dbMin;
  c.dbMax = scale.dbMax;
  c.lockThresholdDb = scale.lockThresholdDb;
  c.shownInPercent = scale.shownInPercent;
  c.hasPitchLane = scale.hasPitchLane;
  c.pitchMaxHz = pitchHz(192);
  c.points.assign(recent.begin(), recent.end());
  return c;
}

std::string toneText(bool audioDevice, eWidget* finder, bool audioOpen, const Reading* last) {
  if (!audioDevice)
    return "no audio device";
  if (!boxTicked(finder, "sound"))
    return "off (tick Sound)";
  if (!audioOpen)
    return "not playing";
  const int step = last && last->hasSnrSound ? last->snrSound : 0;
  return step > 0 ? eString::sprintf("%.0f Hz (step %d)", pitchHz(step), step) : "silent (no SNR)";
}

std::string orbitalName(int position) {
  return eString::sprintf("%.1f%c", std::abs(position) / 10.0, position < 0 ? 'W' : 'E');
}

std::string transponderText(const eTransponder* tp) {
  if (!tp)
    return "nothing";
  if (tp->satellite.valid) {
    const auto& s = tp->satellite;
    return eString::sprintf("%u MHz %c  %u kSym  %s", s.frequency / 1000,
                            s.polarisation == 0 ? 'H' : 'V', s.symbol_rate / 1000,
                            orbitalName(s.orbital_position).c_str());
  }
  if (tp->terrestrial.valid)
    return eString::sprintf("%.3f MHz", tp->terrestrial.centre_frequency / 1e6);
  return eString::sprintf("%.3f MHz", tp->cable.frequency / 1e3);
}
