/*
 * Builds an Installation of satellites, a terrestrial choice, playing, site and dish, either from
 * command-line options or from a JSON installation file. installationFromSetup picks the source:
 * options go to installationFromOptions, a file goes through readInputFile and parseInstallation.
 * The file's readers report problems through JsonFields with file and line. Either way two
 * satellites may not share an orbital position, scan tables are found under scanTableRoot, and the
 * caller's Installation is written only on success.
 */
#include "installation.h"

#include <sys/stat.h>

#include <climits>

#include "diseqc.h"
#include "input/input_file.h"
#include "input/shown_text.h"
#include "json_document.h"
#include "json_fields.h"
#include "json_lines.h"

namespace {
// The LNB used when neither option nor file names one.
constexpr const char* kCommonLnb = "UNIVERSAL";

std::string baseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Folder against which relative paths are resolved: "inst.json" gives "." and "/inst.json" gives
// "/".
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Empty and absolute paths stay as given; "ch.conf" in folder "/etc/x" becomes "/etc/x/ch.conf".
std::string within(const std::string& folder, const std::string& path) {
  if (path.empty() || path[0] == '/')
    return path;
  return folder + "/" + path;
}

// A position as a table's name or a position alone gives it: "Astra-19.2E", "19.2E".
bool positionOfName(const std::string& name, int* position) {
  // When the whole name is not a position, only the text after the last dash is tried, so
  // "Astra-19.2E" gives its "19.2E".
  if (parseOrbitalPosition(name, position))
    return true;
  const auto dash = name.rfind('-');
  return dash != std::string::npos && parseOrbitalPosition(name.substr(dash + 1), position);
}

// A channel file's position from its name: "Astra-19.2E", "astra-19.2E.conf".
bool positionOfFileName(const std::string& path, int* position) {
  // The bare file name is tried first, then again without what follows its last dot, so
  // "astra-19.2E.conf" is read as "astra-19.2E".
  const std::string name = baseName(path);
  if (positionOfName(name, position))
    return true;
  const auto dot = name.rfind('.');
  return dot != std::string::npos && positionOfName(name.substr(0, dot), position);
}

bool isFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name on the command line that means a file rather than a scan table: a path, or a file
// here that no table is called.
bool namesAFile(const std::string& name, const std::string& tableFolder) {
  // Any slash makes it a path. Without one, a file of that name in the table folder makes it a
  // table name, even when a file of that name exists here too.
  return name.find('/') != std::string::npos || (!isFile(tableFolder + "/" + name) && isFile(name));
}

// The "diseqc" field: "A".."D", "0".."3", "none", 0..3 or null.
bool readPort(JsonFields& entry, int* port) {
  *port = kNoDiseqc;
  // A missing field and null both mean no DiSEqC switch.
  if (!entry.has("diseqc"))
    return true;
  JsonFields field = entry.member("diseqc");
  const nlohmann::json& value = field.json();
  if (value.is_null())
    return true;
  // An integer gives the port directly, and 4 or -1 fail. A string goes to parseDiseqcPort, and
  // any other JSON type fails.
  if (value.is_number_integer()) {
    const auto n = value.get<long long>();
    if (n < 0 || n > 3)
      return field.fail("expected a DiSEqC port: A to D, 0 to 3, \"none\" or null");
    *port = static_cast<int>(n);
    return true;
  }
  if (!value.is_string())
    return field.fail("expected a DiSEqC port: A to D, 0 to 3, \"none\" or null");
  std::string problem;
  if (!parseDiseqcPort(value.get<std::string>(), port, &problem))
    return field.fail(problem);
  return true;
}

bool readLnb(JsonFields& entry, const std::string& fallback, LnbType* lnb) {
  std::string name = fallback;
  if (entry.has("lnb") && !entry.text("lnb", &name))
    return false;
  std::string problem;
  if (!findLnbType(name, lnb, &problem)) {
    // The error points at the satellite's own "lnb" when it gave one; otherwise it points at the
    // entry whose inherited LNB failed.
    return entry.has("lnb") ? entry.member("lnb").fail(problem) : entry.fail(problem);
  }
  return true;
}

// Holds references only, so it must not outlive the strings of the parseInstallation call that
// makes it. origin gives "file:line" for a value's place.
struct FileContext {
  const std::string& text;
  const std::string& source;
  const std::string& folder;
  const std::string& scanTableRoot;
  std::string origin(const JsonFields& f) const {
    return shownPath(source) + ":" + std::to_string(lineOfPlace(text, f.where()));
  }
};

bool readSatellite(const FileContext& context, JsonFields entry, const std::string& defaultLnb,
                   SatelliteChoice* sat) {
  if (!entry.expectObject({"table", "channels", "position", "name", "lnb", "diseqc"}))
    return false;
  // Equal presence means both were given or neither was, and exactly one is required.
  if (entry.has("table") == entry.has("channels"))
    return entry.fail("a satellite needs either a scan \"table\" or a \"channels\" file");
  sat->origin = context.origin(entry);
  if (!readLnb(entry, defaultLnb, &sat->lnb) || !readPort(entry, &sat->diseqcPort))
    return false;
  int stated = 0;
  std::string positionText;
  if (entry.has("position")) {
    if (!entry.text("position", &positionText))
      return false;
    if (!parseOrbitalPosition(positionText, &stated)) {
      return entry.member("position")
          .fail("expected an orbital position like \"19.2E\" or \"30.0W\", not " +
                quotedText(positionText));
    }
  }
  if (entry.has("table")) {
    std::string table;
    std::string problem;
    if (!entry.text("table", &table))
      return false;
    if (!findSatelliteTable(context.scanTableRoot, table, &sat->transponderFile, &sat->position,
                            &problem)) {
      return entry.member("table").fail(problem);
    }
    // A stated position must agree with the table's, so "19.2E" beside a table for 13.0E fails.
    if (entry.has("position") && stated != sat->position) {
      return entry.member("position")
          .fail("the table " + quotedText(table) + " is for " + orbitalPositionName(sat->position));
    }
    sat->name = baseName(sat->transponderFile);
  } else {
    std::string channels;
    if (!entry.text("channels", &channels))
      return false;
    // A channel file carries no position of its own, so the entry must give one, and the position
    // becomes the default name.
    if (!entry.has("position"))
      return entry.fail("a satellite with a \"channels\" file needs its \"position\"");
    sat->position = stated;
    // Resolved against the installation file's folder, not the working directory.
    sat->transponderFile = within(context.folder, channels);
    sat->name = orbitalPositionName(stated);
  }
  // An explicit "name" replaces the default name set above.
  return !entry.has("name") || entry.text("name", &sat->name);
}

bool readTerrestrial(const FileContext& context, JsonFields entry, TerrestrialChoice* terr) {
  if (!entry.expectObject({"region", "channels", "name"}))
    return false;
  if (entry.has("region") == entry.has("channels"))
    return entry.fail("terrestrial reception needs either a \"region\" or a \"channels\" file");
  terr->origin = context.origin(entry);
  if (entry.has("region")) {
    std::string region;
    std::string problem;
    if (!entry.text("region", &region))
      return false;
    if (!findTerrestrialRegion(context.scanTableRoot, region, &terr->transponderFile, &problem))
      return entry.member("region").fail(problem);
    terr->name = region;
  } else {
    std::string channels;
    if (!entry.text("channels", &channels))
      return false;
    terr->transponderFile = within(context.folder, channels);
    terr->name = baseName(channels);
  }
  return !entry.has("name") || entry.text("name", &terr->name);
}

bool readSite(JsonFields& top, std::optional<Site>* site) {
  // fields starts as a copy of top and is replaced by the "site" object. "height" is optional and
  // keeps Site's default when absent.
  JsonFields fields = top;
  Site read;
  if (!top.object("site", &fields) || !fields.expectObject({"latitude", "longitude", "height"}) ||
      !fields.number("latitude", &read.latitude) || !fields.number("longitude", &read.longitude) ||
      (fields.has("height") && !fields.number("height", &read.height))) {
    return false;
  }
  std::string problem;
  // Range checks run after every field is read, so an out-of-range value is reported on the site
  // object.
  if (!checkSite(read, &problem))
    return fields.fail(problem);
  *site = read;
  return true;
}

bool readDish(JsonFields& top, std::optional<double>* offset) {
  JsonFields fields = top;
  double degrees = 0;
  if (!top.object("dish", &fields) || !fields.expectObject({"offset"}) ||
      !fields.number("offset", &degrees)) {
    return false;
  }
  std::string problem;
  if (!checkDishOffset(degrees, &problem))
    return fields.member("offset").fail(problem);
  *offset = degrees;
  return true;
}

// Every named satellite gets the same LNB and DiSEqC port. A channel file serves the one satellite
// named, or becomes the terrestrial channel list when no satellite is named.
bool installationFromOptions(const PcSetup& setup, Installation* installation, std::string* error) {
  Installation result;
  LnbType lnb;
  int port = kNoDiseqc;
  if (!findLnbType(setup.lnb.empty() ? kCommonLnb : setup.lnb, &lnb, error) ||
      !parseDiseqcPort(setup.diseqc, &port, error)) {
    return false;
  }
  if (!setup.channelFile.empty() && setup.satellites.size() > 1) {
    *error = "a channel file holds the transponders of one satellite, and " +
             std::to_string(setup.satellites.size()) + " are named";
    return false;
  }
  for (const std::string& name : setup.satellites) {
    SatelliteChoice sat;
    sat.lnb = lnb;
    sat.diseqcPort = port;
    sat.name = name;
    // There are three routes. With a channel file the name gives only the position; a name that
    // names a file is itself a channel file; anything else is a scan table under scanTableRoot.
    if (!setup.channelFile.empty()) {
      // The channel file lists the transponders; the name only says where the satellite is.
      if (!positionOfName(name, &sat.position)) {
        *error = "the satellite " + quotedText(name) +
                 " of a channel file needs its position, like 19.2E or Astra-19.2E";
        return false;
      }
      sat.transponderFile = setup.channelFile;
    } else if (namesAFile(name, setup.scanTableRoot + "/dvb-s")) {
      // A channel file of one satellite, whose name says where it is.
      if (!positionOfFileName(name, &sat.position)) {
        *error = "the channel file " + shownPath(name) +
                 " does not say its satellite's position in its name (like Astra-19.2E.conf); "
                 "give it with --channels and the position as the satellite, or in an "
                 "installation file";
        return false;
      }
      sat.transponderFile = name;
      sat.name = baseName(name);
    } else {
      if (!findSatelliteTable(setup.scanTableRoot, name, &sat.transponderFile, &sat.position,
                              error)) {
        return false;
      }
      sat.name = baseName(sat.transponderFile);
    }
    // Two names at one position fail; for example "Astra-19.2E" and "19.2E" both resolve to 19.2E.
    for (const SatelliteChoice& other : result.satellites) {
      if (other.position == sat.position) {
        *error = quotedText(name) + " and " + quotedText(other.name) + " are both at " +
                 orbitalPositionName(sat.position) +
                 ": the finder tells satellites apart by their position";
        return false;
      }
    }
    result.satellites.push_back(sat);
  }
  // Without satellites, both a region and a channel file would give the terrestrial list, so only
  // one may be given.
  if (!setup.region.empty() && !setup.channelFile.empty() && setup.satellites.empty()) {
    *error = "a terrestrial region and a channel file both name the channels: give one";
    return false;
  }
  if (!setup.region.empty()) {
    TerrestrialChoice terr;
    terr.name = setup.region;
    // A name that names a file replaces the region lookup under "dvb-t".
    if (namesAFile(setup.region, setup.scanTableRoot + "/dvb-t")) {
      terr.transponderFile = setup.region;
      terr.name = baseName(setup.region);
    } else if (!findTerrestrialRegion(setup.scanTableRoot, setup.region, &terr.transponderFile,
                                      error)) {
      return false;
    }
    result.terrestrial.push_back(terr);
  } else if (!setup.channelFile.empty() && setup.satellites.empty()) {
    // A channel file with no satellite named is taken as terrestrial.
    TerrestrialChoice terr;
    terr.transponderFile = setup.channelFile;
    terr.name = baseName(setup.channelFile);
    result.terrestrial.push_back(terr);
  }
  result.playing = setup.playing;
  *installation = std::move(result);
  return true;
}
}  // namespace

// A bare number is an adapter with frontend 0, so "2" gives 2/0. Parts over three digits, empty
// parts as in "1/", and values over 255 fail.
bool parseAdapterText(const std::string& text, int* adapter, int* frontend, std::string* error) {
  // "A" or "A/F", each 0 to 255.
  auto number = [](const std::string& part, int* out) {
    if (part.empty() || part.size() > 3)
      return false;
    int n = 0;
    for (char c : part) {
      if (c < '0' || c > '9')
        return false;
      n = n * 10 + (c - '0');
    }
    *out = n;
    return n <= 255;
  };
  const auto slash = text.find('/');
  int a = 0;
  int f = 0;
  const bool ok = slash == std::string::npos
                      ? number(text, &a)
                      : number(text.substr(0, slash), &a) && number(text.substr(slash + 1), &f);
  if (!ok) {
    *error = "expected an adapter number, or adapter/frontend like 1/0, not " + quotedText(text);
    return false;
  }
  *adapter = a;
  *frontend = f;
  return true;
}

// Stops at the first failure through the ok chain. JsonFields record that failure in problem,
// which locatedProblem turns into a message with source and line.
bool parseInstallation(const std::string& text, const std::string& source,
                       const std::string& folder, const std::string& scanTableRoot,
                       Installation* installation, std::string* error) {
  nlohmann::json document;
  if (!parseJsonDocument(text, source, &document, error))
    return false;
  const FileContext context{text, source, folder, scanTableRoot};
  Installation result;
  JsonProblem problem;
  JsonFields top(document, "", &problem);
  std::string defaultLnb = kCommonLnb;
  std::string description;
  bool ok = top.expectObject(
                {"description", "lnb", "satellites", "terrestrial", "playing", "site", "dish"}) &&
            (!top.has("description") || top.text("description", &description)) &&
            (!top.has("lnb") || top.text("lnb", &defaultLnb));
  // The top-level LNB is checked here once, so a bad name is reported at its own field even when
  // no satellite inherits it.
  if (ok && top.has("lnb")) {
    LnbType checked;
    std::string why;
    if (!findLnbType(defaultLnb, &checked, &why))
      ok = top.member("lnb").fail(why);
  }
  if (ok && top.has("satellites")) {
    JsonFields sats = top;
    ok = top.array("satellites", &sats);
    for (size_t i = 0; ok && i < sats.size(); ++i) {
      SatelliteChoice sat;
      JsonFields entry = sats.element(i);
      ok = readSatellite(context, entry, defaultLnb, &sat);
      // Each entry is compared with the satellites already accepted, and a second one at the same
      // position fails, naming the first.
      for (const SatelliteChoice& other : result.satellites) {
        if (ok && other.position == sat.position) {
          ok = entry.fail("a second satellite at " + orbitalPositionName(sat.position) +
                          " (after " + quotedText(other.name) +
                          "): the finder tells satellites apart by their position");
        }
      }
      if (ok)
        result.satellites.push_back(sat);
    }
  }
  if (ok && top.has("terrestrial")) {
    JsonFields terrestrial = top;
    TerrestrialChoice terr;
    ok = top.object("terrestrial", &terrestrial) && readTerrestrial(context, terrestrial, &terr);
    if (ok)
      result.terrestrial.push_back(terr);
  }
  if (ok && top.has("playing")) {
    ok = top.text("playing", &result.playing);
    // Records where "playing" was written so that later messages can point at it.
    result.playingOrigin = context.origin(top.member("playing"));
  }
  if (ok && top.has("site"))
    ok = readSite(top, &result.site);
  if (ok && top.has("dish"))
    ok = readDish(top, &result.dishOffset);
  if (!ok) {
    // A reader that fails without recording a problem still yields a located message.
    if (!problem.failed)
      problem = JsonProblem{true, "", "invalid installation"};
    *error = locatedProblem(text, source, problem);
    return false;
  }
  *installation = std::move(result);
  return true;
}

bool installationFromSetup(const PcSetup& setup, Installation* installation, std::string* error) {
  if (setup.installationFile.empty())
    return installationFromOptions(setup, installation, error);
  // With an installation file, only the playing option may be given alongside it.
  if (!setup.satellites.empty() || !setup.lnb.empty() || !setup.diseqc.empty() ||
      !setup.region.empty() || !setup.channelFile.empty()) {
    *error =
        "an installation file describes the dish and aerial: satellites, LNB, DiSEqC, region "
        "and channel file options do not go with it";
    return false;
  }
  std::string text;
  if (!readInputFile(setup.installationFile, &text, error) ||
      !parseInstallation(text, setup.installationFile, folderOf(setup.installationFile),
                         setup.scanTableRoot, installation, error)) {
    return false;
  }
  // A playing option overrides the file's, and the file origin is cleared because the value no
  // longer comes from there.
  if (!setup.playing.empty()) {
    installation->playing = setup.playing;
    installation->playingOrigin.clear();
  }
  return true;
}
