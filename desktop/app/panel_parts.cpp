/*
 * Builds the pieces of the panel that are the same for every receiver. The strip chart copies the
 * recent readings and the axis settings. The tone line picks one of five texts by checking, in
 * this order, the audio device, the Sound box, whether the tone is playing and the last step. The
 * legend picks its rows by the finder's mode.
 */
#include "panel_parts.h"

#include "estring.h"
#include "readings/finder_readout.h"
#include "readings/tone_pitch.h"

StripChartView recentChart(const ReadingsHistory& history, const ChartAxis& scale) {
  StripChartView c;
  const auto& recent = history.recent();
  // An empty history gives a chart that ends at 0 ms and has no points.
  c.nowMs = recent.empty() ? 0 : recent.back().timeMs;
  c.spanMs = ReadingsHistory::kRecentMs;
  c.dbMin = scale.dbMin;
  c.dbMax = scale.dbMax;
  c.lockThresholdDb = scale.lockThresholdDb;
  c.shownInPercent = scale.shownInPercent;
  c.hasPitchLane = scale.hasPitchLane;
  // The top of the pitch lane is fixed at the pitch of step 192, whatever the readings hold.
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
  // No reading, a reading without an SNR step, or a step of 0 all give "silent (no SNR)".
  const int step = last && last->hasSnrSound ? last->snrSound : 0;
  return step > 0 ? eString::sprintf("%.0f Hz (step %d)", pitchHz(step), step) : "silent (no SNR)";
}

std::vector<LegendRow> finderLegend(FinderMode mode, bool dishKeys) {
  std::vector<LegendRow> rows;
  switch (mode) {
    case FinderMode::satellite:
      if (dishKeys)
        rows.push_back({"W A S D", "move the dish (Shift: finer)"});
      rows.insert(rows.end(), {{"\xE2\x86\x91 \xE2\x86\x93", "move between the lists and Sound"},
                               {"Enter", "open a list, take an entry, tick Sound"},
                               {"\xE2\x86\x90 \xE2\x86\x92", "previous or next entry of a list"},
                               {"Esc", "close a list, or quit"},
                               {"F2 g", "green key: compact view and back"},
                               {"P", "forget the best reading"},
                               {"N", "write the satellite's transponders"}});
      return rows;
    case FinderMode::terrestrial:
      if (dishKeys)
        rows.push_back({"W A S D", "aim the antenna (Shift: finer)"});
      rows.insert(rows.end(), {{"\xE2\x86\x91 \xE2\x86\x93", "move between the lists"},
                               {"Enter", "open a list, take an entry"},
                               {"\xE2\x86\x90 \xE2\x86\x92", "previous or next entry of a list"},
                               {"Esc", "close a list, or quit"},
                               {"P", "forget the best reading"}});
      return rows;
    case FinderMode::none:
      break;
  }
  // Mode none ignores dishKeys and lists only the keys for the message box.
  return {{"Enter Esc", "dismiss the message box"}, {"Esc", "then close the finder"}};
}
