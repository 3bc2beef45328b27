#pragma once
// How the finder's readings reach it from a real card on a PC.

enum class ReadingPath {
  // The card's demodulator (an STV0299 or STV0288) answers on an I2C bus that i2c-dev exposes:
  // the plug-in reads its registers directly, as on the receiver.
  registers,
  // The kernel's statistics, with the carrier-to-noise ratio in dB (DTV_STAT_CNR in decibels).
  statisticsDb,
  // The kernel's statistics with no dB: a relative CNR (0..65535) or only the DVBv3 calls.
  statisticsRelative,
};

// The one name of each path, in --list-adapters, the panel and the page: "direct registers",
// "statistics in dB", "relative statistics"; for statistics whose scale a card tells only once
// it locks (`cnrScaleKnown` false), "statistics (dB or relative: no CNR before lock)".
inline const char* readingPathName(ReadingPath path, bool cnrScaleKnown = true) {
  if (path != ReadingPath::registers && !cnrScaleKnown)
    return "statistics (dB or relative: no CNR before lock)";
  switch (path) {
    case ReadingPath::registers:
      return "direct registers";
    case ReadingPath::statisticsDb:
      return "statistics in dB";
    case ReadingPath::statisticsRelative:
      break;
  }
  return "relative statistics";
}
