#pragma once
// The finder's page and its clients get the readings as JSON: the latest reading alone
// (GET /readings), and server-sent events (GET /events) of each refresh and of the last minute.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "finder_snapshot.h"
#include "signal_point.h"

// One refresh as the page and its clients get it, the same object from GET /readings and in
// each "reading" event: the sequence number, the times, the SNR as a number with its unit, the
// boxes as booleans, the frequency, symbol rate and offset as numbers with units, the card's
// own read-back of the carrier frequency (cardFrequency, null without one), the other
// figures, the bars, the peak hold, the tone, the receiver, and the dish's error, the pointing
// and the identification where there are such. The README lists every field.
nlohmann::ordered_json typedReading(const FinderSnapshot& snapshot, uint64_t sequence);

// What the page shows of an identification (positions named "19.2E").
PageIdentification pageIdentification(const Identification& id);

// "2026-12-13T07:20:00.125Z" of microseconds since 1970 (UTC, to the millisecond).
std::string isoTime(int64_t unixMicroseconds);

// On one line. Texts come from the finder's widgets: a byte that is no UTF-8 becomes U+FFFD
// instead of failing the whole document.
std::string compactJson(const nlohmann::ordered_json& j);
// "#RRGGBB".
std::string hexColour(uint32_t rgb);
// The finder's band for snr_num's colour: "green", "yellow", "red", "magenta", or "" for a
// colour that is none of the finder's four.
std::string snrBand(const SkinColour& colour);

// An event "reading" with id `sequence`: typedReading() on one line.
std::string readingEvent(const FinderSnapshot& snapshot, uint64_t sequence);
// An event "history": the chart's scale and the last minute's points [time_ms, snr, locked],
// oldest first (snr null where the finder showed no number).
std::string historyEvent(const std::vector<SignalPoint>& points, const ChartScale& scale);
