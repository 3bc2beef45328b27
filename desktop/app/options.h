#pragma once
// The desktop program's command line.

#include <string>
#include <vector>

struct SimOptions {
  std::string profile;  // empty: the built-in receiver
  std::string script;   // empty: interactive window, or the demonstration without a display
  std::string log;
  std::string wav;
  std::string png;
  std::string csv;     // one row per refresh; empty: none (the demonstration: readings.csv)
  std::string plot;    // the run's plot at the end; empty: none (the demonstration: signal.png)
  std::string outDir;  // where the demonstration writes; empty: "vevovuvado-out"
  std::string module;  // empty: the module built with this program
  // --measure SECONDS: the measurement mode for that many seconds (1 to 3600); 0: not asked.
  double measureSeconds = 0;
  std::string measureJson;  // the measurement's figures as JSON; empty: none
  // A real card instead of the simulated receiver: --adapter A[/F] (adapter -1: none named).
  int adapter = -1;
  int frontend = 0;
  bool listAdapters = false;
  std::string installation;             // the installation file (JSON); empty: none
  std::vector<std::string> satellites;  // --satellite, in order: scan-table names or files
  std::string lnb;                      // --lnb: the LNB type's name; empty: the common kind
  std::string diseqc;                   // --diseqc: "A".."D", "none"; empty: none
  std::string region;                   // --region: a terrestrial scan table or file
  std::string channels;                 // --channels: a DVBv5 channel file
  std::string playing;                  // --playing: the transponder playing when it opens
  std::string serve;  // --serve [ADDRESS:]PORT: the finder's page; empty: not served
  // Where the dish stands and which way a compass is off: --site LAT,LON[,HEIGHT_M] and
  // --declination DEG as given (checked when used); empty: the installation's, or none.
  std::string site;
  std::string declination;
  bool pointing = false;  // --pointing: print where to point the dish, and exit
  bool json = false;      // --json: --pointing's output as JSON
  std::string scan;       // --scan FILE: the tuned satellite's transponders; empty: none
  bool realTime = false;  // --real-time: a script's waits pass on the wall clock
  bool headless = false;
  bool help = false;
  bool version = false;
};

// False with `error` set (one line) for an unknown option, a missing value, or a value with a
// control character or longer than any path (4096 characters).
bool parseOptions(const std::vector<std::string>& args, SimOptions* options, std::string* error);
// The synopsis, printed after a bad option.
const char* usageText();
// --help: every option, the keys of the window and the exit codes.
const char* helpText();
