// Profile documents: every field checked for presence, type and range, so a bad file gets one
// message that says where it went wrong instead of a receiver half filled with zeros.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "input/input_file.h"
#include "input/shown_text.h"
#include "json_document.h"
#include "json_fields.h"
#include "profile.h"
#include "transponder_json.h"

namespace {
using json = nlohmann::json;

struct ChipName {
  DemodChip chip;
  const char* name;
};
// Both directions go through this one table: readDemodulator maps a profile's text to a chip, and
// demodChipName maps a chip back to its text. A chip that has no row here is rejected on reading
// and written as "none".
constexpr ChipName kChipNames[] = {
    {DemodChip::STV0299B, "STV0299B"},
    {DemodChip::STV0288, "STV0288"},
    {DemodChip::terrestrial, "terrestrial"},
    {DemodChip::none, "none"},
};

// "#RRGGBB"
bool parseColour(const std::string& text, uint32_t* rgb) {
  if (text.size() != 7 || text[0] != '#')
    return false;
  // The length and '#' check has passed, so exactly six digits follow. Each digit shifts the value
  // four bits, and case does not matter: "#1A2b3C" gives 0x1A2B3C. On any non-hex digit the
  // function returns before *rgb is written.
  uint32_t v = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0)
      return false;
    v = v * 16 + static_cast<uint32_t>(digit);
  }
  *rgb = v;
  return true;
}

// All four fields are required: x and y from -4096 to 4096, width and height from 0 to 4096. The
// outputs are written only when all four read, so a failure leaves position and size unchanged.
bool readGeometry(JsonFields& f, ePoint* position, eSize* size) {
  int x = 0, y = 0, w = 0, h = 0;
  if (!(f.integer("x", -4096, 4096, &x) && f.integer("y", -4096, 4096, &y) &&
        f.integer("width", 0, 4096, &w) && f.integer("height", 0, 4096, &h))) {
    return false;
  }
  *position = ePoint(x, y);
  *size = eSize(w, h);
  return true;
}

// Geometry is required; text and font are optional. expectObject limits the member names to the
// six listed.
bool readSkinChild(JsonFields f, eSkinChild* child) {
  if (!f.expectObject({"x", "y", "width", "height", "text", "font"}))
    return false;
  if (!readGeometry(f, &child->position, &child->size))
    return false;
  // The text is read into a local first, so hasText is set only when the read succeeded.
  if (f.has("text")) {
    std::string text;
    if (!f.text("text", &text))
      return false;
    child->hasText = true;
    child->text = text;
  }
  // An absent font leaves child->font as it was.
  return !f.has("font") || f.text("font", &child->font);
}

bool readSkinElement(JsonFields f, eSkinElement* element) {
  if (!f.expectObject({"x", "y", "width", "height", "title", "children"}))
    return false;
  if (!readGeometry(f, &element->position, &element->clientSize))
    return false;
  if (f.has("title")) {
    std::string title;
    if (!f.text("title", &title))
      return false;
    element->hasTitle = true;
    element->title = title;
  }
  if (!f.has("children"))
    return true;
  // This copy only gives `children` a value; f.object replaces it with the "children" member.
  JsonFields children = f;
  if (!f.object("children", &children))
    return false;
  // The callback cannot return a result. A child that fails to read is not stored, and the
  // element's result comes from children.ok() once the walk is done.
  children.forEachMember([&](const std::string& name, JsonFields child) {
    eSkinChild c;
    if (readSkinChild(child, &c))
      element->children[name] = c;
  });
  return children.ok();
}

// Overlays a profile's colours, fonts and elements onto *skin, which parseProfile has already set
// to the built-in default, so a profile names only what it changes. Each section is optional.
// Entries applied before a failing one stay in *skin, but parseProfile drops the whole Profile on
// failure.
bool readSkin(JsonFields f, eSkin* skin) {
  if (!f.expectObject({"colors", "fonts", "elements"}))
    return false;
  // `part` is reused for each section in turn.
  JsonFields part = f;
  if (f.has("colors")) {
    if (!f.object("colors", &part))
      return false;
    part.forEachMember([&](const std::string& name, JsonFields colour) {
      uint32_t rgb = 0;
      // A colour must be a JSON string of the form "#RRGGBB"; a number or a shorter form is
      // reported at that colour's own place.
      if (!colour.json().is_string() || !parseColour(colour.json().get<std::string>(), &rgb)) {
        colour.fail("expected a colour \"#RRGGBB\"");
        return;
      }
      skin->setColor(name, rgb);
    });
    if (!part.ok())
      return false;
  }
  if (f.has("fonts")) {
    if (!f.object("fonts", &part))
      return false;
    part.forEachMember([&](const std::string& name, JsonFields font) {
      std::string family;
      int size = 0;
      bool bold = false;
      // A font needs all three fields, with size from 1 to 200; one that fails is not set, and
      // part.ok() reports it afterwards.
      if (font.expectObject({"family", "size", "bold"}) && font.text("family", &family) &&
          font.integer("size", 1, 200, &size) && font.boolean("bold", &bold)) {
        skin->setFont(name, family, size, bold);
      }
    });
    if (!part.ok())
      return false;
  }
  if (f.has("elements")) {
    if (!f.object("elements", &part))
      return false;
    part.forEachMember([&](const std::string& name, JsonFields element) {
      eSkinElement e;
      if (readSkinElement(element, &e))
        skin->setElement(name, e);
    });
    if (!part.ok())
      return false;
  }
  return true;
}

// `f` is the "lnbs" array. The loop also stops once f reports a problem. Each LNB needs all four
// fields, and every satellite needs an orbital position from -1800 to 1800 and a description.
bool readLnbs(JsonFields f, std::vector<LnbSpec>* lnbs) {
  for (size_t i = 0; i < f.size() && f.ok(); ++i) {
    JsonFields entry = f.element(i);
    LnbSpec lnb;
    JsonFields sats = entry;
    if (!(entry.expectObject({"lof_hi", "lof_lo", "threshold", "satellites"}) &&
          entry.unsignedInteger("lof_hi", &lnb.lofHi) &&
          entry.unsignedInteger("lof_lo", &lnb.lofLo) &&
          entry.unsignedInteger("threshold", &lnb.threshold) && entry.array("satellites", &sats))) {
      return false;
    }
    for (size_t s = 0; s < sats.size(); ++s) {
      JsonFields sat = sats.element(s);
      LnbSpec::Satellite spec;
      if (!(sat.expectObject({"orbital_position", "description"}) &&
            sat.integer("orbital_position", -1800, 1800, &spec.orbitalPosition) &&
            sat.text("description", &spec.description))) {
        return false;
      }
      lnb.satellites.push_back(spec);
    }
    // An LNB is appended only after all its satellites read, so *lnbs never holds a half-read
    // entry.
    lnbs->push_back(lnb);
  }
  return f.ok();
}

// Every member is optional, and each absent one keeps its NetworkTablesSpec default. `list` is
// reused for "also_lists" and then "services".
bool readTables(JsonFields f, NetworkTablesSpec* t) {
  if (!f.expectObject({"sent", "damage", "network_name", "network_id", "stated_position",
                       "also_lists", "services"}))
    return false;
  if (f.has("sent") && !f.boolean("sent", &t->sent))
    return false;
  if (f.has("damage")) {
    std::string damage;
    if (!f.text("damage", &damage))
      return false;
    // Matching is exact and case-sensitive; any other string fails with a message that lists the
    // three accepted words.
    if (damage == "none")
      t->damage = NetworkTablesSpec::Damage::none;
    else if (damage == "crc")
      t->damage = NetworkTablesSpec::Damage::crc;
    else if (damage == "truncated")
      t->damage = NetworkTablesSpec::Damage::truncated;
    else
      return f.member("damage").fail("unknown damage " + quotedText(damage) +
                                     " (expected none, crc or truncated)");
  }
  if (f.has("network_name") && !f.text("network_name", &t->networkName))
    return false;
  // The range starts at 1, so the default 0, which stands for the network's index + 1, cannot be
  // given explicitly.
  if (f.has("network_id") && !f.integer("network_id", 1, 0xFFFF, &t->networkId))
    return false;
  if (f.has("stated_position")) {
    int stated = 0;
    if (!f.integer("stated_position", -1800, 1800, &stated))
      return false;
    // statedPosition is set only when the member is present, so an absent one stays empty and
    // means the network's own position. A given 0 is stored and leaves the position out.
    t->statedPosition = stated;
  }
  JsonFields list = f;
  if (f.has("also_lists")) {
    if (!f.array("also_lists", &list))
      return false;
    for (size_t i = 0; i < list.size(); ++i) {
      int position = 0;
      JsonFields element = list.element(i);
      // Array elements are checked by hand on the raw JSON because they have no member name to
      // give JsonFields. Reading them as long long first makes an out-of-range value such as 3600
      // fail instead of being narrowed.
      if (!element.json().is_number_integer() || element.json().get<long long>() < -1800 ||
          element.json().get<long long>() > 1800)
        return element.fail("must be an orbital position from -1800 to 1800");
      position = element.json().get<int>();
      t->alsoLists.push_back(position);
    }
  }
  if (f.has("services")) {
    if (!f.array("services", &list))
      return false;
    for (size_t i = 0; i < list.size(); ++i) {
      JsonFields entry = list.element(i);
      NetworkTablesSpec::Service service;
      if (!(entry.expectObject({"provider", "name"}) && entry.text("provider", &service.provider) &&
            entry.text("name", &service.name)))
        return false;
      t->services.push_back(service);
    }
  }
  return f.ok();
}

// `f` is the "networks" array. A network's orbital position takes any int here, and "tables" is
// optional. Transponders are read only after the network's own fields, and the network is appended
// only once every transponder has read.
bool readNetworks(JsonFields f, std::vector<NetworkSpec>* networks) {
  for (size_t i = 0; i < f.size() && f.ok(); ++i) {
    JsonFields entry = f.element(i);
    NetworkSpec network;
    JsonFields tps = entry;
    JsonFields tables = entry;
    if (!(entry.expectObject({"name", "orbital_position", "transponders", "tables"}) &&
          entry.text("name", &network.name) &&
          entry.integer("orbital_position", INT_MIN, INT_MAX, &network.orbitalPosition) &&
          entry.array("transponders", &tps) &&
          (!entry.has("tables") ||
           (entry.object("tables", &tables) && readTables(tables, &network.tables))))) {
      return false;
    }
    for (size_t t = 0; t < tps.size(); ++t) {
      eTransponder tp;
      if (!transponderFromJson(tps.element(t), &tp))
        return false;
      network.transponders.push_back(tp);
    }
    networks->push_back(network);
  }
  return f.ok();
}

// This must run after readNetworks, because it checks the indices against p->networks. The member
// is required but may be null, which leaves both indices at -1. Example: {"network": 1,
// "transponder": 0} with one network fails with "network 1 does not exist".
bool readCurrent(JsonFields& top, Profile* p) {
  if (!top.has("current_transponder"))
    return top.fail("missing field \"current_transponder\"");
  if (top.json()["current_transponder"].is_null())
    return true;
  JsonFields current = top;
  if (!(top.object("current_transponder", &current) &&
        current.expectObject({"network", "transponder"}) &&
        current.integer("network", 0, INT_MAX, &p->currentNetwork) &&
        current.integer("transponder", 0, INT_MAX, &p->currentTransponder))) {
    return false;
  }
  // Indices have already been checked to be non-negative, so only the upper bound is left to test.
  if (p->currentNetwork >= static_cast<int>(p->networks.size())) {
    return current.fail("network " + std::to_string(p->currentNetwork) + " does not exist");
  }
  const auto& tps = p->networks[static_cast<size_t>(p->currentNetwork)].transponders;
  if (p->currentTransponder >= static_cast<int>(tps.size())) {
    return current.fail("transponder " + std::to_string(p->currentTransponder) +
                        " does not exist in network " + std::to_string(p->currentNetwork));
  }
  return true;
}

// Every member is required. The tune delay and the seed go through wider locals: the seed as long
// long so that the full range 0 to UINT_MAX fits before it is narrowed to unsigned.
bool readSignal(JsonFields f, SignalParameters* s) {
  JsonFields dish = f;
  int tuneDelay = 0;
  long long seed = 0;
  if (!(f.expectObject({"peak_snr_db", "lock_threshold_db", "beamwidth_deg", "jitter_db",
                        "carrier_offset_khz", "aimed_position", "dish", "tune_delay_ms", "seed"}) &&
        f.number("peak_snr_db", &s->peakSnrDb) &&
        f.number("lock_threshold_db", &s->lockThresholdDb) &&
        f.number("beamwidth_deg", &s->beamwidthDeg) && f.number("jitter_db", &s->jitterDb) &&
        f.number("carrier_offset_khz", &s->carrierOffsetKHz) &&
        f.integer("aimed_position", -1800, 1800, &s->aimedPosition) && f.object("dish", &dish) &&
        dish.expectObject({"azimuth", "elevation"}) &&
        dish.number("azimuth", &s->azimuthErrorDeg) &&
        dish.number("elevation", &s->elevationErrorDeg) &&
        f.integer("tune_delay_ms", 0, 60000, &tuneDelay) &&
        f.integer("seed", 0, UINT_MAX, &seed))) {
    return false;
  }
  // number() takes no range, so the signs are checked afterwards. Beamwidth must be strictly
  // positive, while a jitter of 0 is allowed and gives readings without noise.
  if (s->beamwidthDeg <= 0) {
    return f.member("beamwidth_deg").fail("must be above 0");
  }
  if (s->jitterDb < 0)
    return f.member("jitter_db").fail("must not be negative");
  // These two members are set only once every check has passed; the other members were already
  // written by the reads above.
  s->tuneDelayMs = tuneDelay;
  s->seed = static_cast<unsigned>(seed);
  return true;
}

// The name must equal a table entry exactly, including case.
bool readDemodulator(JsonFields& top, DemodChip* chip) {
  std::string name;
  if (!top.text("demodulator", &name))
    return false;
  for (const ChipName& row : kChipNames) {
    if (name == row.name) {
      *chip = row.chip;
      return true;
    }
  }
  return top.member("demodulator")
      .fail("unknown demodulator " + quotedText(name) +
            " (expected STV0299B, STV0288, terrestrial or none)");
}

}  // namespace

const char* demodChipName(DemodChip chip) {
  for (const ChipName& row : kChipNames) {
    if (row.chip == chip)
      return row.name;
  }
  // A chip with no row in kChipNames is reported as "none".
  return "none";
}

// The error is cleared first, so a successful parse leaves it empty.
bool parseProfile(const std::string& text, const std::string& source, Profile* profile,
                  std::string* error) {
  error->clear();
  json document;
  if (!parseJsonDocument(text, source, &document, error))
    return false;

  Profile p;
  // The skin starts as the built-in one, so readSkin only overlays what the profile gives.
  p.skin = eSkin::builtinDefault();
  JsonProblem problem;
  // `top` and every JsonFields taken from it record their first failure in `problem`, which is
  // then turned into the error line.
  JsonFields top(document, "", &problem);
  JsonFields part = top;
  // "description" is allowed but never read. agc_inverted, service_available and skin are
  // optional; all other members are required. readCurrent has to come after readNetworks in this
  // chain.
  if (top.expectObject({"description", "frontend_type", "reception_type", "demodulator",
                        "agc_inverted", "audio_device", "service_available", "skin", "lnbs",
                        "networks", "current_transponder", "signal"}) &&
      top.integer("frontend_type", INT_MIN, INT_MAX, &p.frontendType) &&
      top.integer("reception_type", INT_MIN, INT_MAX, &p.receptionType) &&
      readDemodulator(top, &p.demodulator) && top.boolean("audio_device", &p.audioDevice) &&
      (!top.has("agc_inverted") || top.boolean("agc_inverted", &p.agcInverted)) &&
      (!top.has("service_available") || top.boolean("service_available", &p.serviceAvailable)) &&
      (!top.has("skin") || (top.object("skin", &part) && readSkin(part, &p.skin))) &&
      top.array("lnbs", &part) && readLnbs(part, &p.lnbs) && top.array("networks", &part) &&
      readNetworks(part, &p.networks) && readCurrent(top, &p) && top.object("signal", &part) &&
      readSignal(part, &p.signal)) {
    *profile = std::move(p);
    // *profile is replaced only after everything has read, so on failure it keeps whatever it held
    // before.
    return true;
  }
  // A reader that returned false without recording a problem gets the generic "invalid profile"
  // message with no place. locatedProblem then turns the problem into the "<source>:<line>: ..."
  // line.
  if (!problem.failed)
    problem = JsonProblem{true, "", "invalid profile"};
  *error = locatedProblem(text, source, problem);
  return false;
}

// A file that cannot be read gets readInputFile's message; for text that was read, the path serves
// as the source in parse errors.
bool loadProfile(const std::string& path, Profile* profile, std::string* error) {
  std::string text;
  return readInputFile(path, &text, error) && parseProfile(text, path, profile, error);
}
