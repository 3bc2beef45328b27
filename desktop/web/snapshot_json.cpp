#include "snapshot_json.h"

#include <cmath>
#include <cstdio>

#include "readings/tone_pitch.h"

namespace {
using json = nlohmann::ordered_json;

json text(const std::string& t) {
  return t.empty() ? json(nullptr) : json(t);
}

json box(BoxState state) {
  switch (state) {
    case BoxState::ticked:
      return true;
    case BoxState::unticked:
      return false;
    case BoxState::absent:
      break;
  }
  return nullptr;
}

// As the CSV writes it: `decimals` places, and no -0.
double rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double r = std::round(value * scale) / scale;
  return r == 0 ? 0.0 : r;
}

json number(double value) {
  return std::isfinite(value) ? json(value) : json(nullptr);
}

json colour(const SkinColour& c) {
  if (c.name.empty())
    return nullptr;
  return {{"name", c.name}, {"rgb", hexColour(c.rgb)}};
}

json bar(const BarState& b) {
  if (!b.present)
    return nullptr;
  return {{"percent", b.percent}, {"colour", colour(b.colour)}};
}

std::string event(const char* name, const std::string& data, uint64_t id) {
  std::string out;
  out.reserve(data.size() + 48);
  if (id != 0)
    out += "id: " + std::to_string(id) + "\n";
  out += "event: ";
  out += name;
  out += "\ndata: ";
  out += data;  // a dump() without indent holds no line end
  out += "\n\n";
  return out;
}
}  // namespace

std::string compactJson(const json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string hexColour(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

std::string snrBand(const SkinColour& c) {
  // The four colours the finder gives snr_num, by the skin names it looks them up by.
  if (c.name == "std_green")
    return "green";
  if (c.name == "std_dyellow")
    return "yellow";
  if (c.name == "std_red")
    return "red";
  if (c.name == "std_dmagenta")
    return "magenta";
  return "";
}

json readingJson(const Reading& r) {
  json j;
  j["time_ms"] = r.timeMs;
  for (size_t i = 0; i < kFinderTextWidgets.size(); ++i)
    j[kFinderTextWidgets[i]] = text(r.texts[i]);
  j["lock"] = box(r.lock);
  j["fec"] = box(r.fec);
  j["sync"] = box(r.sync);
  j["fec_text"] = text(r.fecText);
  j["snr_sound"] = r.hasSnrSound ? json(r.snrSound) : json(nullptr);
  j["pitch_hz"] = r.hasSnrSound ? json(rounded(pitchHz(r.snrSound), 5)) : json(nullptr);
  j["true_snr_db"] = rounded(r.trueSnrDb, 3);
  j["azimuth_error_deg"] = rounded(r.azimuthDeg, 3);
  j["elevation_error_deg"] = rounded(r.elevationDeg, 3);
  return j;
}

std::string readingEvent(const FinderSnapshot& s, uint64_t sequence) {
  json j;
  j["reading"] = readingJson(s.reading);
  j["published_unix_us"] = s.publishedUnixUs;
  j["snr"] = {{"text", text(s.reading.texts[0])},
              {"value", number(shownSnr(s.reading))},
              {"unit", s.snrUnit},
              {"colour", colour(s.snrColour)},
              {"band", snrBand(s.snrColour)}};
  j["bars"] = {{"snr", bar(s.snrBar)},
               {"agc1", bar(s.agc1Bar)},
               {"agc", bar(s.agcBar)},
               {"ber", bar(s.berBar)}};
  if (s.hasPeak) {
    j["peak"] = {{"snr", s.peakSnr},
                 {"azimuth_deg", rounded(s.peakAzimuthDeg, 3)},
                 {"elevation_deg", rounded(s.peakElevationDeg, 3)},
                 {"text", s.peakText}};
  } else {
    j["peak"] = {{"snr", nullptr}, {"text", s.peakText}};
  }
  // The page plays the finder's pitch whatever the finder's own "Sound" box says.
  if (s.reading.hasSnrSound) {
    j["tone"] = {{"snr_sound", s.reading.snrSound},
                 {"hz", rounded(pitchHz(s.reading.snrSound), 5)}};
  } else {
    j["tone"] = nullptr;
  }
  j["receiver"] = {{"title", s.receiver},
                   {"card", text(s.card)},
                   {"path", text(s.path)},
                   {"trouble", text(s.trouble)}};
  if (s.hasDishError) {
    j["dish"] = {{"azimuth_error_deg", rounded(s.reading.azimuthDeg, 3)},
                 {"elevation_error_deg", rounded(s.reading.elevationDeg, 3)},
                 {"true_snr_db", rounded(s.reading.trueSnrDb, 3)}};
  } else {
    j["dish"] = nullptr;
  }
  j["pointing"] = s.pointing ? pointingJson(*s.pointing) : json(nullptr);
  j["sequence"] = sequence;
  return event("reading", compactJson(j), sequence);
}

std::string historyEvent(const std::vector<SignalPoint>& points, const ChartScale& scale) {
  json list = json::array();
  for (const SignalPoint& p : points) {
    list.push_back({static_cast<int64_t>(p.timeMs),
                    std::isfinite(p.shown) ? json(p.shown) : json(nullptr), p.locked});
  }
  json j;
  j["scale"] = {
      {"minimum", scale.minimum},
      {"maximum", scale.maximum},
      {"unit", scale.unit},
      {"lock_threshold", scale.hasLockThreshold ? json(scale.lockThreshold) : json(nullptr)}};
  j["span_ms"] = 60000;
  j["points"] = std::move(list);
  return event("history", compactJson(j), 0);
}
