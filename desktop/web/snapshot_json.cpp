/*
 * Turns a FinderSnapshot into ordered JSON for the page and wraps it, or the chart's last minute,
 * as a server-sent event. Most figures reach this code only as the finder's widget texts, so a
 * number is read from the front of each text and kept beside it. Empty texts, absent boxes and
 * non-finite numbers all become JSON null, and keys keep the order they are set in.
 */
#include "snapshot_json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "readings/tone_pitch.h"
#include "tuning_text.h"

namespace {
using json = nlohmann::ordered_json;

json text(const std::string& t) {
  // An empty widget text means no such widget, shown as null rather than "".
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
  // absent, and any value outside the three cases, gives null.
  return nullptr;
}

// As the CSV writes it: `decimals` places, and no -0.
double rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  // Rounding can give -0, which becomes 0: rounded(-0.0004, 3) rounds -0.4 to -0 and returns 0.0.
  const double r = std::round(value * scale) / scale;
  return r == 0 ? 0.0 : r;
}

json number(double value) {
  // JSON has no NaN or infinity, so those become null.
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
  const std::string band = snrBand(b.colour);
  return {{"percent", b.percent}, {"colour", colour(b.colour)}, {"band", band}};
}

std::string event(const char* name, const std::string& data, uint64_t id) {
  std::string out;
  out.reserve(data.size() + 48);
  // An id of 0 writes no id line, which is how historyEvent's events go without one.
  if (id != 0)
    out += "id: " + std::to_string(id) + "\n";
  out += "event: ";
  out += name;
  out += "\ndata: ";
  out += data;  // a dump() without indent holds no line end
  // The empty line ends the event for the client.
  out += "\n\n";
  return out;
}
}  // namespace

std::string compactJson(const json& j) {
  // No indent, ensure_ascii off so UTF-8 text passes as it is, and bytes that are not UTF-8
  // replaced rather than thrown on.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string hexColour(uint32_t rgb) {
  char text[8];
  // Only the low 24 bits are written: 0x1A2B3C gives "#1A2B3C".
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

PageIdentification pageIdentification(const Identification& id) {
  PageIdentification page;
  // Positions become names through orbitalPositionName; an absent position, onid or tsid leaves
  // the page's field unset.
  page.state = identificationStateName(id.state);
  page.text = id.text;
  if (id.position)
    page.position = orbitalPositionName(*id.position);
  page.expected = orbitalPositionName(id.expected);
  page.network = id.network;
  if (id.onid)
    page.onid = *id.onid;
  if (id.tsid)
    page.tsid = *id.tsid;
  page.services = id.services;
  return page;
}

std::string isoTime(int64_t us) {
  // Whole seconds go to gmtime_r and the milliseconds are taken apart: 1500123456 us gives second
  // 1500 and ".123".
  const time_t seconds = static_cast<time_t>(us / 1000000);
  tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>((us / 1000) % 1000));
  return text;
}

namespace {
// The finder tells its figures only as its widgets' texts, in the formats it writes them
// ("% 5.3f MHz/%s", "%d%%"): the number they begin with, and what follows it.
struct Figure {
  double value = std::nan("");
  std::string rest;  // after the number, spaces skipped
};
Figure figureOf(const std::string& text) {
  Figure f;
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtod skips leading white space itself: "11778.000 MHz/H" gives 11778 with rest "MHz/H",
  // while " ----- MHz/H" parses nothing and leaves the value NaN and the rest empty.
  const double v = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(v))
    return f;
  f.value = v;
  while (*end == ' ')
    ++end;
  f.rest = end;
  return f;
}

std::string trimmed(const std::string& t) {
  const size_t from = t.find_first_not_of(' ');
  // Only spaces are trimmed, from both ends; an all-space text gives "".
  return from == std::string::npos ? "" : t.substr(from, t.find_last_not_of(' ') - from + 1);
}

// A figure with its unit and the finder's text; null where the finder has no such widget, and
// the value null where its text holds no number (" ----- MHz/H" before the frontend answers).
json measure(const std::string& text, const char* unit) {
  if (text.empty())
    return nullptr;
  return {{"value", number(figureOf(text).value)}, {"unit", unit}, {"text", trimmed(text)}};
}

json frequency(const std::string& text) {
  json j = measure(text, "MHz");
  if (j.is_null())
    return j;
  // The polarisation is what follows the last slash of the raw text, "H" in "11778.000 MHz/H";
  // without a slash it is null.
  const size_t slash = text.rfind('/');
  j["polarisation"] = slash == std::string::npos ? json(nullptr) : json(text.substr(slash + 1));
  return j;
}

template <typename T>
json optional(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}

json pointing(const PagePointing& p) {
  json j;
  j["satellite"] = p.satellite;
  j["azimuthTrue"] = p.azimuthTrue;
  j["azimuthMagnetic"] = optional(p.azimuthMagnetic);
  j["declination"] = optional(p.declination);
  j["elevation"] = p.elevation;
  j["mountElevation"] = optional(p.mountElevation);
  j["skew"] = p.skew;
  j["belowHorizon"] = p.belowHorizon;
  j["dish"] =
      p.hasDish ? json{{"azimuth", p.dishAzimuth}, {"elevation", p.dishElevation}} : json(nullptr);
  return j;
}

json identification(const PageIdentification& i) {
  json j;
  j["state"] = i.state;
  j["text"] = i.text;
  j["position"] = optional(i.position);
  j["expected"] = i.expected;
  j["network"] = optional(i.network);
  j["onid"] = optional(i.onid);
  j["tsid"] = optional(i.tsid);
  j["services"] = i.services;
  return j;
}
}  // namespace

// Builds the reading field by field from the snapshot and its Reading; texts[0] to texts[6] are
// read, in order, as the SNR, AGC1, AGC2, errors, frequency, offset and symbol rate.
json typedReading(const FinderSnapshot& s, uint64_t sequence) {
  const Reading& r = s.reading;
  json j;
  j["sequence"] = sequence;
  j["time"] = isoTime(s.publishedUnixUs);
  j["published_unix_us"] = s.publishedUnixUs;
  j["time_ms"] = r.timeMs;
  j["snr"] = {{"value", number(shownSnr(r))},
              {"unit", s.snrUnit},
              {"text", text(r.texts[0])},
              {"colour", colour(s.snrColour)},
              {"band", snrBand(s.snrColour)}};
  j["lock"] = box(r.lock);
  j["carrier"] = box(s.carrier);
  j["fec"] = box(r.fec);
  j["sync"] = box(r.sync);
  j["fec_text"] = text(r.fecText);
  j["agc1"] = measure(r.texts[1], "%");
  j["agc2"] = measure(r.texts[2], "%");
  j["errors"] = measure(r.texts[3], "");
  j["frequency"] = frequency(r.texts[4]);
  j["offset"] = measure(r.texts[5], "MHz");
  // The finder labels the symbol rate "kSym" but writes it in thousands of kSym/s.
  j["symbol_rate"] = measure(r.texts[6], "MSym/s");
  j["bars"] = {{"snr", bar(s.snrBar)},
               {"agc1", bar(s.agc1Bar)},
               {"agc", bar(s.agcBar)},
               {"ber", bar(s.berBar)}};
  // Without a peak hold only snr is null; the unit and the finder's peak text still go out, and
  // the angles are left out.
  if (s.hasPeak) {
    j["peak"] = {{"snr", s.peakSnr},
                 {"unit", s.snrUnit},
                 {"azimuth_deg", rounded(s.peakAzimuthDeg, 3)},
                 {"elevation_deg", rounded(s.peakElevationDeg, 3)},
                 {"text", s.peakText}};
  } else {
    j["peak"] = {{"snr", nullptr}, {"unit", s.snrUnit}, {"text", s.peakText}};
  }
  // The page plays the finder's pitch whatever the finder's own "Sound" box says.
  if (r.hasSnrSound) {
    j["tone"] = {{"snr_sound", r.snrSound}, {"hz", rounded(pitchHz(r.snrSound), 5)}};
  } else {
    j["tone"] = nullptr;
  }
  // The card's own figure, apart from the finder's frequency text in the reading.
  if (std::isfinite(s.cardFrequencyMHz)) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.3f MHz", s.cardFrequencyMHz);
    j["cardFrequency"] = {
        {"value", rounded(s.cardFrequencyMHz, 3)}, {"unit", "MHz"}, {"text", shown}};
  } else {
    j["cardFrequency"] = nullptr;
  }
  j["receiver"] = {{"title", s.receiver},
                   {"card", text(s.card)},
                   {"path", text(s.path)},
                   {"trouble", text(s.trouble)}};
  if (s.hasDishError) {
    j["dish"] = {{"azimuth_error_deg", rounded(r.azimuthDeg, 3)},
                 {"elevation_error_deg", rounded(r.elevationDeg, 3)},
                 {"true_snr_db", rounded(r.trueSnrDb, 3)}};
  } else {
    j["dish"] = nullptr;
  }
  // Unlike the other parts, pointing and identification are left out of the object entirely, not
  // set to null, when the snapshot has none.
  if (s.pointing)
    j["pointing"] = pointing(*s.pointing);
  if (s.identification)
    j["identification"] = identification(*s.identification);
  return j;
}

std::string readingEvent(const FinderSnapshot& s, uint64_t sequence) {
  // The reading's sequence is also the event's id.
  return event("reading", compactJson(typedReading(s, sequence)), sequence);
}

std::string historyEvent(const std::vector<SignalPoint>& points, const ChartScale& scale) {
  json list = json::array();
  for (const SignalPoint& p : points) {
    // Each point is a three-element array rather than an object: time, the shown SNR or null when
    // not finite, and the lock flag.
    list.push_back({static_cast<int64_t>(p.timeMs),
                    std::isfinite(p.shown) ? json(p.shown) : json(nullptr), p.locked});
  }
  json j;
  j["scale"] = {
      {"minimum", scale.minimum},
      {"maximum", scale.maximum},
      {"unit", scale.unit},
      {"lock_threshold", scale.hasLockThreshold ? json(scale.lockThreshold) : json(nullptr)}};
  // The span is fixed at a minute here, whatever the points cover.
  j["span_ms"] = 60000;
  j["points"] = std::move(list);
  return event("history", compactJson(j), 0);
}
