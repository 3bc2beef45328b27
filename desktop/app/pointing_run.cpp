/*
 * Builds where to point the dish from the command-line options. The site and dish offset come from
 * the installation file, and --site replaces only the site. The declination comes from
 * --declination, or else from the magnetic model at the site. The satellites come from
 * --satellite, else from the installation file, else from the profile's LNBs.
 * pointingContextFromOptions runs the same path without satellites to give a run its site context,
 * and printPointing turns a finished setup into a plan printed as a table or JSON.
 */
#include "pointing_run.h"

#include "input/shown_text.h"
#include "installation.h"
#include "transponder_table.h"

namespace {
// "19.2E", or a name ending in one: "Astra-19.2E".
bool positionOfSatelliteName(const std::string& name, int* position) {
  // The whole name is tried first. Only when it is not a position is the text after its last dash
  // tried, so "Astra-19.2E" gives the position of "19.2E", and a name with no dash fails.
  if (parseOrbitalPosition(name, position))
    return true;
  const size_t dash = name.rfind('-');
  return dash != std::string::npos && parseOrbitalPosition(name.substr(dash + 1), position);
}

// The third field is position / 10.0, so an integer position of 192 becomes 19.2; the shown name
// is made from the same position.
PointedSatellite pointedAt(const std::string& name, int position) {
  return {name, orbitalPositionName(position), position / 10.0};
}

// The named satellites, called as the installation calls the one at the same position.
bool namedSatellites(const std::vector<std::string>& names, const Installation& installation,
                     std::vector<PointedSatellite>* satellites, std::string* error) {
  for (const std::string& name : names) {
    int position = 0;
    if (!positionOfSatelliteName(name, &position)) {
      *error = "--satellite " + quotedText(name) +
               ": --pointing needs an orbital position like 19.2E, 30.0W or Astra-19.2E";
      return false;
    }
    std::string shown = name;
    // There is no break, so when several installation satellites share the position the last one's
    // name wins. With none, the name as typed is kept.
    for (const SatelliteChoice& choice : installation.satellites) {
      if (choice.position == position)
        shown = choice.name;
    }
    satellites->push_back(pointedAt(shown, position));
  }
  return true;
}

// An empty path leaves the installation default-constructed and still succeeds, so the caller gets
// no site, offset or satellites from it.
bool readInstallation(const std::string& file, Installation* installation, std::string* error) {
  if (file.empty())
    return true;
  // The installation is read through a PcSetup that holds only the file, so installationFromSetup
  // does the parsing.
  PcSetup setup;
  setup.installationFile = file;
  return installationFromSetup(setup, installation, error);
}
}  // namespace

bool pointingSetupFromOptions(const SimOptions& options, const Profile& profile,
                              const std::string& magneticFolder, std::time_t now,
                              PointingSetup* setup, std::string* error) {
  // The setup is built in a local and moved into *setup only at the end, so any failure leaves
  // *setup untouched.
  PointingSetup result;
  Installation installation;
  if (!readInstallation(options.installation, &installation, error))
    return false;
  // The installation's site and offset are the defaults; --site below replaces only the site and
  // keeps the offset.
  result.site = installation.site;
  result.dishOffset = installation.dishOffset;
  if (!options.site.empty()) {
    Site site;
    // parseSiteText's own message is kept, prefixed with the option and its quoted text.
    if (!parseSiteText(options.site, &site, error)) {
      *error = "--site " + quotedText(options.site) + ": " + *error;
      return false;
    }
    result.site = site;
  }
  if (!options.declination.empty()) {
    double degrees = 0;
    // Anything that is not a plain number, or lies outside -180..180, is refused; -180 and 180
    // themselves pass.
    if (!parsePlainNumber(options.declination, &degrees) || degrees < -180 || degrees > 180) {
      *error = "--declination " + quotedText(options.declination) +
               ": expected degrees from -180 to 180, east positive";
      return false;
    }
    result.declination = givenDeclination(degrees);
  } else if (result.site) {
    result.declination = modelDeclination(magneticFolder, *result.site, now);
  }
  // --satellite names win. Next comes every satellite of the installation file, when a file was
  // named. Last comes each satellite of each LNB in the profile.
  if (!options.satellites.empty()) {
    if (!namedSatellites(options.satellites, installation, &result.satellites, error))
      return false;
  } else if (!options.installation.empty()) {
    for (const SatelliteChoice& choice : installation.satellites)
      result.satellites.push_back(pointedAt(choice.name, choice.position));
  } else {
    for (const LnbSpec& lnb : profile.lnbs) {
      for (const LnbSpec::Satellite& satellite : lnb.satellites) {
        // A profile satellite with no description is shown under its position's name.
        const std::string name = satellite.description.empty()
                                     ? orbitalPositionName(satellite.orbitalPosition)
                                     : satellite.description;
        result.satellites.push_back(pointedAt(name, satellite.orbitalPosition));
      }
    }
  }
  *setup = std::move(result);
  return true;
}

bool pointingContextFromOptions(const SimOptions& options, const std::string& magneticFolder,
                                std::time_t now, std::optional<PointingContext>* context,
                                std::string* error) {
  // Its satellites are not needed: the run points at the one tuned.
  SimOptions asked = options;
  // With the names cleared, a --satellite that is no orbital position cannot make namedSatellites
  // fail here, so only the site, declination and installation can give an error.
  asked.satellites.clear();
  PointingSetup setup;
  if (!pointingSetupFromOptions(asked, Profile{}, magneticFolder, now, &setup, error))
    return false;
  // The context is reset first, so one left from an earlier call becomes nullopt when no site is
  // known.
  context->reset();
  if (setup.site)
    *context = PointingContext{*setup.site, setup.dishOffset, setup.declination};
  return true;
}

bool printPointing(const PointingSetup& setup, bool json, std::FILE* out, std::string* error) {
  // Both checks run before planPointing, so it is only called with a site and at least one
  // satellite.
  if (!setup.site) {
    *error =
        "--pointing needs the site: --site LAT,LON[,HEIGHT_M], or \"site\" in the installation "
        "file";
    return false;
  }
  if (setup.satellites.empty()) {
    *error = "--pointing has no satellite to point at: name one with --satellite, like 19.2E";
    return false;
  }
  const PointingPlan plan =
      planPointing(*setup.site, setup.declination, setup.dishOffset, setup.satellites);
  // The JSON is dumped with an indent of 2 and a trailing newline.
  if (json)
    std::fprintf(out, "%s\n", pointingPlanJson(plan).dump(2).c_str());
  else
    printPointingTable(out, plan);
  return true;
}
