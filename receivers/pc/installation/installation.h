#pragma once
// The dish and aerial the card is connected to: per satellite its position, LNB type, DiSEqC
// port and where its transponders are listed; for a terrestrial card the region's list. Read
// from a small JSON installation file or from the options.
//
// The installation file (unknown fields are refused, so a misspelt name shows):
//   {
//     "description": "free text",                         optional
//     "lnb": "EXTENDED",                                  optional, the default LNB type
//     "satellites": [                                     optional
//       {"table": "Astra-19.2E", "diseqc": "A"},
//       {"channels": "hotbird.conf", "position": "13.0E", "name": "Hotbird", "lnb": "UNIVERSAL",
//        "diseqc": 1}
//     ],
//     "terrestrial": {"region": "de-Berlin"},             optional; or {"channels": "file"}
//     "playing": "11836H",                                optional
//     "site": {"latitude": 52.52, "longitude": 13.405, "height": 34},   optional
//     "dish": {"offset": 26.5}                            optional
//   }
// A satellite has a scan "table" (its position is in the name) or a DVBv5 "channels" file
// with a "position"; "diseqc" is A-D, 0-3, "none" or null. Channel files are found relative to
// the installation file. The "site" is where the dish stands (WGS84 degrees, north and east
// positive; "height" in metres, optional, 0 by default) and the "dish" "offset" its offset
// angle in degrees: what --pointing needs.

#include <optional>
#include <string>
#include <vector>

#include "lnb_type.h"
#include "pc_setup.h"
#include "site.h"

struct SatelliteChoice {
  // Where it was described: "FILE:LINE" of its entry, or "" for the options. Messages about
  // it start with this.
  std::string origin;
  std::string name;  // as the finder lists it
  int position = 0;  // tenths of a degree, east positive
  LnbType lnb;
  int diseqcPort = -1;
  std::string transponderFile;  // a scan table or a channel file
};

struct TerrestrialChoice {
  std::string origin;
  std::string name;
  std::string transponderFile;  // a region's table or a channel file
};

struct Installation {
  std::vector<SatelliteChoice> satellites;
  std::vector<TerrestrialChoice> terrestrial;  // none or one
  std::string playing;
  std::string playingOrigin;
  std::optional<Site> site;
  std::optional<double> dishOffset;  // degrees, 0 to below 90
};

// The installation from the setup: its file when it names one (the options then may add only
// `playing`), otherwise the options. On failure `error` is one line ("FILE:LINE: problem" for
// the file).
bool installationFromSetup(const PcSetup& setup, Installation* installation, std::string* error);

// An installation file's text, `source` its name and `folder` where its channel files are.
bool parseInstallation(const std::string& text, const std::string& source,
                       const std::string& folder, const std::string& scanTableRoot,
                       Installation* installation, std::string* error);
