#pragma once
// Transponder lists in libdvbv5's DVBv5 file format: a channel file as dvbv5-scan writes it, or
// one of Debian's scan tables (dtv-scan-tables: /usr/share/dvb/dvb-s/<Name>-<position>,
// /usr/share/dvb/dvb-t/<cc>-<Region>). libdvbv5 reads them; this adds where each transponder
// stands in the file, the checks the receiver needs, and finding a table by its name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tuning_text.h"  // orbitalPositionName

// One [CHANNEL] section as libdvbv5 read it. Values are the DVBv5 API's (enum fe_delivery_system,
// fe_code_rate, fe_modulation, ...; polarisation as libdvbv5's dvb_sat_polarization).
struct TableTransponder {
  size_t line = 0;  // where its section starts
  uint32_t deliverySystem = 0;
  uint32_t frequency = 0;   // satellite: kHz; terrestrial and cable: Hz
  uint32_t symbolRate = 0;  // sym/s; 0 where it has none
  uint32_t polarization = 0;
  uint32_t innerFec = 0;
  uint32_t modulation = 0;
  bool modulationGiven = false;
  uint32_t inversion = 0;
  uint32_t rolloff = 0;
  uint32_t pilot = 0;
  uint32_t bandwidthHz = 0;  // terrestrial; 0 automatic
  uint32_t codeRateHp = 0;
  uint32_t codeRateLp = 0;
  uint32_t transmissionMode = 0;
  uint32_t guardInterval = 0;
  uint32_t hierarchy = 0;
};

// Reads the DVBv5 file at `path` (a regular file of at most 16 MiB). The file is checked
// before libdvbv5 sees it (channel_file_guard.h). Each section needs a delivery system and a
// frequency, a satellite one also its symbol rate and polarisation. On failure `error` is one
// line, "FILE:LINE: problem" at the line of the value at fault (the section's line when a
// value is missing), or "FILE: problem". A file without any section is no error here.
bool readTransponderFile(const std::string& path, std::vector<TableTransponder>* transponders,
                         std::string* error);

// Where Debian's scan tables are, unless a test says otherwise.
inline constexpr const char* kScanTableRoot = "/usr/share/dvb";

// An orbital position as the tables' names end: "19.2E", "30W" -> 192, -300 (tenths of a degree,
// east positive).
bool parseOrbitalPosition(const std::string& text, int* position);

// A satellite's scan table, by its file name ("Astra-19.2E") or by its position alone ("19.2E",
// when one table has it). Gives the path and the position from the name; otherwise `error`
// says what exists.
bool findSatelliteTable(const std::string& root, const std::string& name, std::string* path,
                        int* position, std::string* error);
// A terrestrial region's table by its file name ("de-Berlin").
bool findTerrestrialRegion(const std::string& root, const std::string& name, std::string* path,
                           std::string* error);

// "DVBS2", "DVBT", ... as libdvbv5 spells delivery systems.
std::string deliverySystemName(uint32_t system);
