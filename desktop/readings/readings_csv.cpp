/*
 * Turns readings into CSV text: a fixed header, then one row per reading whose columns follow that
 * header. Check boxes become 1, 0 or empty, NaN figures become empty fields, and texts are quoted
 * where needed. CsvFile writes the header on open and flushes each row as it is appended.
 */
#include "readings_csv.h"

#include <cmath>
#include <cstdio>

#include "tone_pitch.h"
#include "tuning_text.h"

namespace {
// The columns after the widget texts, in the order csvRow writes them.
const char* const kTailColumns[] = {"lock",
                                    "fec",
                                    "sync",
                                    "fec_text",
                                    "snr_sound",
                                    "pitch_hz",
                                    "true_snr_db",
                                    "azimuth_error_deg",
                                    "elevation_error_deg",
                                    "identification",
                                    "identified_position",
                                    "network",
                                    "onid",
                                    "tsid",
                                    "identification_text"};

std::string box(BoxState state) {
  switch (state) {
    case BoxState::ticked:
      return "1";
    case BoxState::unticked:
      return "0";
    case BoxState::absent:
      break;
  }
  return "";
}

// A value with `decimals` places after the point; empty for NaN (what the receiver does not know).
std::string number(int decimals, double value) {
  if (std::isnan(value))
    return "";
  // What rounds to zero is written as 0, not -0.
  if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals))
    value = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}
}  // namespace

std::string csvField(const std::string& text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote)
    return text;
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"')
      out += '"';
  }
  return out + "\"";
}

std::string csvHeader() {
  std::string header = "time_ms";
  for (const char* widget : kFinderTextWidgets)
    header += std::string(",") + widget;
  for (const char* column : kTailColumns)
    header += std::string(",") + column;
  return header;
}

std::string csvRow(const Reading& r) {
  std::string row = std::to_string(r.timeMs);
  for (const std::string& text : r.texts)
    row += "," + csvField(text);
  row += "," + box(r.lock) + "," + box(r.fec) + "," + box(r.sync) + "," + csvField(r.fecText);
  if (r.hasSnrSound) {
    // Pitch to five decimals: snr_sound 100 gives 1171.87500.
    row += "," + std::to_string(r.snrSound) + "," + number(5, pitchHz(r.snrSound));
  } else {
    // No tone: snr_sound and pitch_hz both stay empty.
    row += ",,";
  }
  row += "," + number(3, r.trueSnrDb) + "," + number(3, r.azimuthDeg) + "," +
         number(3, r.elevationDeg);
  if (!r.identification)
    return row + ",,,,,,";
  const Identification& id = *r.identification;
  row += std::string(",") + identificationStateName(id.state) + "," +
         (id.position ? orbitalPositionName(*id.position) : "") + "," +
         csvField(id.network.value_or("")) + "," + (id.onid ? std::to_string(*id.onid) : "") + "," +
         (id.tsid ? std::to_string(*id.tsid) : "") + "," + csvField(id.text);
  return row;
}

bool CsvFile::open(const std::string& path, std::string* error) {
  // Binary mode writes each newline as it is; trunc replaces an earlier file.
  out.open(path, std::ios::binary | std::ios::trunc);
  where = path;
  if (out)
    out << csvHeader() << '\n' << std::flush;
  if (!out) {
    *error = path + ": cannot write the readings";
    // Closing after a failure leaves isOpen() false, so later writes return false at once.
    out.close();
    return false;
  }
  return true;
}

bool CsvFile::write(const Reading& reading) {
  return writeRow(csvRow(reading));
}

bool CsvFile::writeRow(const std::string& row) {
  if (!out.is_open())
    return false;
  // Flushed per row so the file holds every reading so far.
  out << row << '\n' << std::flush;
  return static_cast<bool>(out);
}
