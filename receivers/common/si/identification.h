#pragma once
// Which satellite the dish sees, told from the tables of the transport stream it is locked on,
// and the verdict against the satellite the user chose.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "si_tables.h"
#include "table_read.h"

enum class IdentificationState {
  kReading,    // locked; the tables are on their way
  kConfirmed,  // the stream's position is the chosen satellite's
  kWrong,      // the stream says another position
  kNone,       // no section of either table came in time
  kUnknown,    // tables came, but they do not give this stream's position
  kFault,      // the demux, the sections or the lock failed the reading
};

// "reading", "confirmed", "wrong", "none", "unknown", "fault".
const char* identificationStateName(IdentificationState state);

struct Identification {
  IdentificationState state = IdentificationState::kReading;
  std::string text;             // one line, as the panel shows it
  int expected = 0;             // the chosen satellite, tenths of a degree east positive
  std::optional<int> position;  // what the stream says, same units
  std::optional<std::string> network;
  std::optional<uint16_t> onid;
  std::optional<uint16_t> tsid;
  std::vector<std::string> services;   // the first few service names
  std::vector<std::string> providers;  // their providers, each once
};

// How far the stream's position may lie from the chosen one and still confirm it: positions are
// given in tenths, and operators round a cluster's slots to its nominal position.
inline constexpr int kSamePositionTenths = 2;

// What a finished read says, against the satellite at `expected`. `nit` and `sdt` are the
// tables that came whole (absent otherwise); `nitCounts` and `sdtCounts` what each reader saw.
Identification judgeIdentification(int expected, const std::optional<NetworkTable>& nit,
                                   const std::optional<ServiceTable>& sdt,
                                   const SectionCounts& nitCounts, const SectionCounts& sdtCounts);

// The states that end a read before any table could: the demux would not open, or the lock
// went while reading.
Identification demuxFault(int expected, const std::string& line);
Identification lockLostWhileReading(int expected);
Identification readingIdentification(int expected);
