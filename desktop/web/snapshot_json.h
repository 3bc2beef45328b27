#pragma once
// The finder's page and its clients get the readings as JSON: the latest reading alone
// (GET /readings), and server-sent events (GET /events) of each refresh and of the last minute.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "finder_snapshot.h"
#include "signal_point.h"

// The CSV's columns (readings_csv.h) under the same names with their proper types: time_ms an
// integer; the texts strings; lock, fec and sync booleans; snr_sound an integer; pitch_hz,
// true_snr_db and the dish's error numbers (rounded as the CSV writes them). A cell the CSV
// leaves empty (no such widget, no tone) is null.
nlohmann::ordered_json readingJson(const Reading& reading);

// On one line. Texts come from the finder's widgets: a byte that is no UTF-8 becomes U+FFFD
// instead of failing the whole document.
std::string compactJson(const nlohmann::ordered_json& j);
// "#RRGGBB".
std::string hexColour(uint32_t rgb);
// The finder's band for snr_num's colour: "green", "yellow", "red", "magenta", or "" for a
// colour that is none of the finder's four.
std::string snrBand(const SkinColour& colour);

// An event "reading" with id `sequence`: the reading, snr_num's text, colour and band, the bars,
// the peak hold, the tone, the receiver (a real card's name, reading path and trouble),
// (simulated) the dish, and where to point it ("pointing", pointing_plan.h; null without a site).
std::string readingEvent(const FinderSnapshot& snapshot, uint64_t sequence);
// An event "history": the chart's scale and the last minute's points [time_ms, snr, locked],
// oldest first (snr null where the finder showed no number).
std::string historyEvent(const std::vector<SignalPoint>& points, const ChartScale& scale);
