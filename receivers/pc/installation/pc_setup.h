#pragma once
// What the user tells the program about the card and the dish: which frontend, and what it
// receives, from an installation file or from options.

#include <string>
#include <vector>

#include "transponder_table.h"

struct PcSetup {
  int adapter = 0;
  int frontend = 0;
  // A JSON installation file (installation.h); empty: the options below describe it.
  std::string installationFile;
  // Satellites by scan-table name ("Astra-19.2E"), by position ("19.2E"), or as a DVBv5
  // channel file of one whose name holds its position ("dir/Astra-19.2E.conf"); all on the one
  // LNB and port below.
  std::vector<std::string> satellites;
  std::string lnb;     // libdvbv5's LNB name; empty: UNIVERSAL
  std::string diseqc;  // A-D, 0-3, or empty/"none" for no switch
  // Terrestrial: a region's scan table ("de-Berlin"), or such a file.
  std::string region;
  // A DVBv5 channel file (dvbv5-scan's output): a terrestrial card's channels, or the
  // transponders of the one satellite named.
  std::string channelFile;
  // The transponder playing when the finder opens, which closing it tunes back to: "11836H",
  // "12188.5V@19.2E", or a terrestrial "474" (MHz). Empty: none, so closing it powers the
  // frontend down.
  std::string playing;

  // Where the system's tables and devices are (tests point them elsewhere).
  std::string scanTableRoot = kScanTableRoot;
  std::string sysRoot = "/sys";
};

// "--adapter A" or "A/F" (frontend 0 by default).
bool parseAdapterText(const std::string& text, int* adapter, int* frontend, std::string* error);
