/*
 * Turns the NIT and SDT a read produced, and the section counts of both readers, into one
 * Identification against the chosen satellite. judgeIdentification tries the strongest evidence
 * first: the NIT entry matching the SDT's stream, then a NIT alone whose deliveries agree on one
 * position, then the counts of bad sections, and last the plain absence of tables. The other
 * constructors give the states a read passes through before or instead of that verdict. Names from
 * the stream always go through shownText, so each text stays one line.
 */
#include "identification.h"

#include <algorithm>

#include "input/shown_text.h"
#include "orbital_position.h"
#include "tuning_text.h"

namespace {
// Caps on how many service names and distinct providers an identification carries.
constexpr size_t kServicesShown = 5;
constexpr size_t kProvidersShown = 3;

// Builds an identification with only the chosen position, state and text set; every other field
// starts empty.
Identification with(int expected, IdentificationState state, std::string text) {
  Identification id;
  id.expected = expected;
  id.state = state;
  id.text = std::move(text);
  return id;
}

// Names come from the stream: escaped and cut, so that a line stays one line however they read.
std::string networkName(const NetworkTable& nit) {
  // A NIT without a name is shown by its network id in decimal.
  return nit.name.empty() ? std::to_string(nit.networkId) : shownText(nit.name);
}

std::string networkWords(const NetworkTable& nit) {
  return "network " + networkName(nit);
}

// Takes the first five non-empty service names in table order, and providers compared after
// shownText, so two that differ only in bytes the escaping hides count once; at most three.
void fillServices(Identification* id, const ServiceTable& sdt) {
  id->onid = sdt.originalNetworkId;
  id->tsid = sdt.transportStreamId;
  for (const Service& s : sdt.services) {
    if (!s.name.empty() && id->services.size() < kServicesShown)
      id->services.push_back(shownText(s.name));
    if (!s.provider.empty() && id->providers.size() < kProvidersShown &&
        std::find(id->providers.begin(), id->providers.end(), shownText(s.provider)) ==
            id->providers.end())
      id->providers.push_back(shownText(s.provider));
  }
}

// The one position all of a NIT's satellite deliveries give, when they agree.
std::optional<int> onlyPosition(const NetworkTable& nit) {
  // Skips streams with no delivery or an impossible position; returns nullopt when two deliveries
  // disagree, and also when no delivery is left to give a position.
  std::optional<int> position;
  for (const NetworkStream& s : nit.streams) {
    if (!s.delivery || s.impossiblePosition)
      continue;
    if (position && *position != s.delivery->position())
      return std::nullopt;
    position = s.delivery->position();
  }
  return position;
}

// Confirms when the stream's position lies at most kSamePositionTenths from the chosen one,
// otherwise names both; `id` keeps the services and ids already filled in.
Identification verdict(int expected, int position, const NetworkTable& nit, Identification id) {
  id.position = position;
  if (orbitalDistance(position, expected) <= kSamePositionTenths) {
    id.state = IdentificationState::kConfirmed;
    id.text = orbitalPositionName(expected) + " confirmed: " + networkWords(nit);
  } else {
    id.state = IdentificationState::kWrong;
    id.text = "this is " + orbitalPositionName(position) + ", not " + orbitalPositionName(expected);
  }
  return id;
}

std::string sectionsWord(int n) {
  return n == 1 ? "1 section" : std::to_string(n) + " sections";
}
}  // namespace

const char* identificationStateName(IdentificationState state) {
  switch (state) {
    case IdentificationState::kReading:
      return "reading";
    case IdentificationState::kConfirmed:
      return "confirmed";
    case IdentificationState::kWrong:
      return "wrong";
    case IdentificationState::kNone:
      return "none";
    case IdentificationState::kUnknown:
      return "unknown";
    case IdentificationState::kFault:
      return "fault";
  }
  // Reached only by a value outside the enumerators, which reads as a fault.
  return "fault";
}

Identification readingIdentification(int expected) {
  return with(expected, IdentificationState::kReading, "reading the network information");
}

Identification demuxFault(int expected, const std::string& line) {
  return with(expected, IdentificationState::kFault, line);
}

Identification lockLostWhileReading(int expected) {
  return with(expected, IdentificationState::kFault,
              "lock lost while reading the network information");
}

// Whatever path returns, the services, onid, tsid and network name are already filled in; the
// state stays kUnknown unless a branch sets it.
Identification judgeIdentification(int expected, const std::optional<NetworkTable>& nit,
                                   const std::optional<ServiceTable>& sdt,
                                   const SectionCounts& nitCounts, const SectionCounts& sdtCounts) {
  Identification id = with(expected, IdentificationState::kUnknown, "");
  if (sdt)
    fillServices(&id, *sdt);
  if (nit)
    id.network = networkName(*nit);

  if (nit && sdt) {
    // The stream is matched on both tsid and onid, since a tsid alone can repeat across networks.
    const auto stream =
        std::find_if(nit->streams.begin(), nit->streams.end(), [&](const NetworkStream& s) {
          return s.transportStreamId == sdt->transportStreamId &&
                 s.originalNetworkId == sdt->originalNetworkId;
        });
    const std::string ids = " (onid " + std::to_string(sdt->originalNetworkId) + ", tsid " +
                            std::to_string(sdt->transportStreamId) + ")";
    if (stream == nit->streams.end()) {
      id.text = networkWords(*nit) + " does not list this transport stream" + ids;
      return id;
    }
    if (stream->impossiblePosition) {
      id.state = IdentificationState::kFault;
      id.text = networkWords(*nit) + " gives an impossible orbital position for this stream";
      return id;
    }
    if (!stream->delivery) {
      id.text = networkWords(*nit) + " gives no satellite delivery for this stream" + ids;
      return id;
    }
    // An orbit of 0 is taken as a position the NIT leaves unset, not as 0.0 degrees.
    if (stream->delivery->orbit == 0) {
      id.text = networkWords(*nit) + " does not give its orbital position";
      return id;
    }
    return verdict(expected, stream->delivery->position(), *nit, id);
  }

  if (nit) {
    // No SDT to match the stream with: a NIT whose every delivery gives one position still
    // tells where the dish points; one that lists several positions does not.
    const std::optional<int> position = onlyPosition(*nit);
    // A single agreed position of 0 is not judged, matching the orbit 0 case above.
    if (position && *position != 0)
      return verdict(expected, *position, *nit, id);
    if (position)
      id.text = networkWords(*nit) + " does not give its orbital position";
    else
      id.text =
          networkWords(*nit) + " gives no single position, and no SDT says which stream this is";
    return id;
  }

  // The counts are consulted only when no NIT came whole.
  const int badCrc = nitCounts.badCrc + sdtCounts.badCrc;
  const int damaged =
      nitCounts.truncated + nitCounts.garbage + sdtCounts.truncated + sdtCounts.garbage;
  // The CRC line wins when CRC failures are at least as many as truncated and garbled sections
  // together: 2 bad CRC against 1 truncated names the CRC, 1 against 2 garbled names the damage.
  if (badCrc > 0 && badCrc >= damaged) {
    id.state = IdentificationState::kFault;
    id.text = "the network information fails its CRC (" + sectionsWord(badCrc) + ")";
    return id;
  }
  if (damaged > 0) {
    id.state = IdentificationState::kFault;
    id.text =
        "the network information is damaged (" + sectionsWord(damaged) + " truncated or garbled)";
    return id;
  }
  // An SDT without a NIT still identifies the stream, but not the position, so the state stays
  // kUnknown.
  if (sdt) {
    id.text = "no NIT on this transponder, so no position";
    return id;
  }
  id.state = IdentificationState::kNone;
  id.text = "no network information on this transponder";
  return id;
}
