/*
 * Turns an installation and the card's abilities into a ReceiverDescription, then copies it into a
 * StandInReceiver. describeReceiver reads each satellite's or region's transponder file and keeps
 * only the rows `receivable` accepts; each kept row becomes an eTransponder in that network and a
 * transmission in the tuning plan. The plan gets a satellite's feed only when at least one of its
 * rows was kept. findPlaying runs last, because it stores indices into the networks already built.
 * fillReceiver expects an empty receiver, so that those indices still point at the same entries.
 */
#include "receiver_description.h"

#include <cstdlib>
#include <iterator>
#include <map>

#include "dvb_api.h"
#include "input/shown_text.h"

namespace {
// Why transponders were left out, by reason, in the order met.
class Reasons {
 public:
  // The first time a reason is seen it is also appended to `order`, so `text` lists reasons in the
  // order they were met, each counted once.
  void add(const std::string& why) {
    if (counts[why]++ == 0)
      order.push_back(why);
  }
  // Example: add("a"), add("b"), add("a") gives "a (2); b (1)". With nothing added the result is
  // "".
  std::string text() const {
    std::string all;
    for (const std::string& why : order)
      all += (all.empty() ? "" : "; ") + why + " (" + std::to_string(counts.at(why)) + ")";
    return all;
  }

 private:
  std::map<std::string, int> counts;
  std::vector<std::string> order;
};

// Options-made choices have an empty origin, so their messages carry no "FILE:LINE: " lead.
std::string prefix(const std::string& origin) {
  return origin.empty() ? "" : origin + ": ";
}

std::string noneKept(const std::string& name, size_t total, const Reasons& reasons) {
  return quotedText(name) + ": none of its " + std::to_string(total) + " transponder" +
         (total == 1 ? "" : "s") + " can be received here: " + reasons.text();
}

// Circular L maps to 0 together with H, and R maps to 1 together with V. Every polarisation other
// than H or L becomes 1.
eTransponder satelliteRecord(const TableTransponder& row, int position) {
  eTransponder tp;
  tp.satellite.valid = 1;
  tp.satellite.frequency = row.frequency;
  tp.satellite.symbol_rate = row.symbolRate;
  // Circular polarisations go as libdvbv5 sends them: left on 18 V as horizontal, right as
  // vertical.
  tp.satellite.polarisation =
      (row.polarization == POLARIZATION_H || row.polarization == POLARIZATION_L) ? 0 : 1;
  tp.satellite.fec = hostFecCode(row.innerFec);
  tp.satellite.inversion = static_cast<int>(row.inversion);
  tp.satellite.orbital_position = position;
  return tp;
}

eTransponder terrestrialRecord(const TableTransponder& row) {
  eTransponder tp;
  tp.terrestrial.valid = 1;
  tp.terrestrial.centre_frequency = static_cast<int>(row.frequency);
  tp.terrestrial.bandwidth = hostBandwidthCode(row.bandwidthHz);
  tp.terrestrial.code_rate_hp = static_cast<int>(row.codeRateHp);
  tp.terrestrial.code_rate_lp = static_cast<int>(row.codeRateLp);
  tp.terrestrial.constellation = static_cast<int>(row.modulation);
  tp.terrestrial.transmission_mode = static_cast<int>(row.transmissionMode);
  tp.terrestrial.guard_interval = static_cast<int>(row.guardInterval);
  tp.terrestrial.hierarchy_information = static_cast<int>(row.hierarchy);
  tp.terrestrial.inversion = static_cast<int>(row.inversion);
  return tp;
}

Transmission transmissionOf(const TableTransponder& row) {
  Transmission t;
  t.deliverySystem = row.deliverySystem;
  t.modulation = row.modulation;
  t.innerFec = row.innerFec;
  t.rolloff = row.rolloff;
  t.pilot = row.pilot;
  return t;
}

// Works on `d` in place. On failure, describeReceiver discards its local description, so the
// transmissions already added to the plan do not escape.
bool describeSatellite(const SatelliteChoice& sat, const FrontendAbilities& frontend,
                       ReceiverDescription* d, std::string* error) {
  std::vector<TableTransponder> rows;
  if (!readTransponderFile(sat.transponderFile, &rows, error))
    return false;
  ReceiverDescription::Network network{sat.name, sat.position, {}};
  Reasons reasons;
  for (const TableTransponder& row : rows) {
    std::string why;
    // The card sees the LNB's intermediate frequency, not the transponder's, so that is the
    // frequency checked against the frontend's range.
    const LnbBand band = lnbBandFor(sat.lnb, row.frequency);
    if (!receivable(frontend, row, band.intermediateKHz, &why)) {
      reasons.add(why);
      continue;
    }
    const eTransponder tp = satelliteRecord(row, sat.position);
    network.transponders.push_back(tp);
    d->plan.addTransmission(tp, transmissionOf(row));
  }
  // These checks come after the loop. An empty file reports "no transponders", and a non-empty
  // file with nothing kept reports the counted reasons from `Reasons`.
  if (rows.empty()) {
    *error = prefix(sat.origin) + quotedText(sat.name) + ": no transponders in " +
             shownPath(sat.transponderFile);
    return false;
  }
  if (network.transponders.empty()) {
    *error = prefix(sat.origin) + noneKept(sat.name, rows.size(), reasons);
    return false;
  }
  // The satellite record and its feed are added only when something was kept, so a satellite that
  // fails leaves no LNB or DiSEqC entry behind.
  d->satellites.push_back({sat.lnb, sat.position, orbitalPositionName(sat.position)});
  d->plan.addFeed(sat.position, SatelliteFeed{sat.lnb, sat.diseqcPort});
  d->networks.push_back(std::move(network));
  return true;
}

bool describeTerrestrial(const TerrestrialChoice& terr, const FrontendAbilities& frontend,
                         ReceiverDescription* d, std::string* error) {
  std::vector<TableTransponder> rows;
  if (!readTransponderFile(terr.transponderFile, &rows, error))
    return false;
  ReceiverDescription::Network network{terr.name, 0, {}};
  Reasons reasons;
  for (const TableTransponder& row : rows) {
    std::string why;
    // There is no LNB in the way, so the row's own frequency is checked.
    if (!receivable(frontend, row, row.frequency, &why)) {
      reasons.add(why);
      continue;
    }
    const eTransponder tp = terrestrialRecord(row);
    network.transponders.push_back(tp);
    d->plan.addTransmission(tp, transmissionOf(row));
  }
  if (rows.empty()) {
    *error = prefix(terr.origin) + quotedText(terr.name) + ": no channels in " +
             shownPath(terr.transponderFile);
    return false;
  }
  if (network.transponders.empty()) {
    *error = prefix(terr.origin) + noneKept(terr.name, rows.size(), reasons);
    return false;
  }
  d->networks.push_back(std::move(network));
  return true;
}

// "11836H", "12188.5V@19.2E", "474": a frequency in MHz, a polarisation for a satellite, and
// optionally the satellite.
struct PlayingChoice {
  long long kiloHertz = 0;
  int polarisation = -1;  // 0 H, 1 V, -1 not given
  bool hasPosition = false;
  int position = 0;
};

bool parsePlaying(const std::string& text, PlayingChoice* choice) {
  std::string rest = text;
  const auto at = rest.find('@');
  if (at != std::string::npos) {
    if (!parseOrbitalPosition(rest.substr(at + 1), &choice->position))
      return false;
    choice->hasPosition = true;
    rest.erase(at);
  }
  if (!rest.empty() &&
      (rest.back() == 'H' || rest.back() == 'V' || rest.back() == 'h' || rest.back() == 'v')) {
    choice->polarisation = (rest.back() == 'H' || rest.back() == 'h') ? 0 : 1;
    rest.pop_back();
  }
  // Only digits and dots are allowed, with no leading dot. Input such as "1.2.3" passes this test
  // but is refused below, because strtod stops at the second dot.
  if (rest.empty() || rest.size() > 12 ||
      rest.find_first_not_of("0123456789.") != std::string::npos || rest[0] == '.') {
    return false;
  }
  char* end = nullptr;
  const double mhz = std::strtod(rest.c_str(), &end);
  if (*end != '\0' || mhz <= 0 || mhz > 100000)
    return false;
  // Adding 0.5 before truncating rounds to the nearest kHz.
  choice->kiloHertz = static_cast<long long>(mhz * 1000 + 0.5);
  return true;
}

// Within a megahertz, as a person rounds a frequency.
bool nearby(long long a, long long b) {
  // The difference must be strictly under 1000 kHz, so 11836 matches 11836.5 but not 11837.
  return std::llabs(a - b) < 1000;
}

// An empty `playing` is not an error: nothing is chosen, and the indices stay -1.
bool findPlaying(const Installation& installation, ReceiverDescription* d, std::string* error) {
  if (installation.playing.empty())
    return true;
  const std::string lead = prefix(installation.playingOrigin);
  PlayingChoice choice;
  if (!parsePlaying(installation.playing, &choice)) {
    *error = lead + "expected the transponder playing as MHz with H or V, like 11836H or " +
             "12188V@19.2E, or a terrestrial 474, not " + quotedText(installation.playing);
    return false;
  }
  const bool satellite = d->frontendType == 0;
  // The first match, in network and then transponder order, wins. The position filter applies only
  // to satellite cards. A terrestrial card ignores it and the polarisation.
  for (size_t n = 0; n < d->networks.size(); ++n) {
    const ReceiverDescription::Network& network = d->networks[n];
    if (satellite && choice.hasPosition && network.position != choice.position)
      continue;
    for (size_t t = 0; t < network.transponders.size(); ++t) {
      const eTransponder& tp = network.transponders[t];
      const bool match =
          satellite
              ? nearby(tp.satellite.frequency, choice.kiloHertz) &&
                    (choice.polarisation < 0 || tp.satellite.polarisation == choice.polarisation)
              : nearby(tp.terrestrial.centre_frequency / 1000, choice.kiloHertz);
      if (match) {
        d->playingNetwork = static_cast<int>(n);
        d->playingTransponder = static_cast<int>(t);
        return true;
      }
    }
  }
  *error = lead + "the transponder playing, " + quotedText(installation.playing) +
           ", is none of those listed that this card can receive";
  return false;
}
}  // namespace

bool describeReceiver(const Installation& installation, const FrontendAbilities& frontend,
                      ReceiverDescription* description, std::string* error) {
  ReceiverDescription d;
  d.frontendType = frontend.type;
  d.plan.frontendType = frontend.type;
  switch (frontend.type) {
    // 0 is the satellite frontend type and 2 terrestrial. Any other type is taken as cable, gets
    // no networks, and so fails findPlaying whenever a playing transponder is named.
    case 0:
      d.receptionType = 0;
      if (installation.satellites.empty()) {
        *error =
            "a satellite card, and no satellite named: name one (like Astra-19.2E) or give "
            "an installation file";
        return false;
      }
      for (const SatelliteChoice& sat : installation.satellites) {
        if (!describeSatellite(sat, frontend, &d, error))
          return false;
      }
      break;
    case 2:
      d.receptionType = 2;
      if (installation.terrestrial.empty()) {
        *error =
            "a terrestrial card, and no region or channel file named: name a region (like "
            "de-Berlin) or give an installation file";
        return false;
      }
      // Only the first terrestrial choice is described.
      if (!describeTerrestrial(installation.terrestrial.front(), frontend, &d, error))
        return false;
      break;
    default:
      d.receptionType = 1;
      break;
  }
  if (!findPlaying(installation, &d, error))
    return false;
  *description = std::move(d);
  return true;
}

// `d.satellites` and `d.networks` are added in order. The playing indices are then applied to
// `receiver.networks()`, which therefore must hold only these networks.
void fillReceiver(const ReceiverDescription& d, StandInReceiver& receiver) {
  receiver.setFrontendType(d.frontendType);
  receiver.setReceptionType(d.receptionType);
  for (const ReceiverDescription::Satellite& sat : d.satellites) {
    // Each satellite gets its own LNB record, and its satellite is attached to it.
    eLNB& lnb =
        receiver.addLNB(sat.lnb.recordLofHi(), sat.lnb.recordLofLo(), sat.lnb.recordThreshold());
    receiver.addSatellite(lnb, sat.position, sat.description);
  }
  for (const ReceiverDescription::Network& spec : d.networks) {
    tpPacket& network = receiver.addNetwork(spec.name, spec.position);
    network.possibleTransponders.assign(spec.transponders.begin(), spec.transponders.end());
  }
  if (d.playingNetwork >= 0 && d.playingTransponder >= 0) {
    auto network = std::next(receiver.networks().begin(), d.playingNetwork);
    auto tp = std::next(network->possibleTransponders.begin(), d.playingTransponder);
    receiver.setCurrentTransponder(*tp);
  } else {
    // Without a playing transponder the receiver is left with no current one.
    receiver.clearCurrentTransponder();
  }
}
