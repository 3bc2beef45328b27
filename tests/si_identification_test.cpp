// Which satellite the locked stream says it comes from: the identifier reads the NIT and the SDT
// through the simulated demux on a virtual clock, and each case ends in the line the panel shows.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "demux_probe.h"
#include "identification_json.h"
#include "lock_follower.h"
#include "satellite_identifier.h"
#include "seam_demux_calls.h"
#include "section_builder.h"
#include "si_sample_network.h"
#include "simulated_devices.h"

namespace {

using Carousels = std::vector<DemuxDeviceModel::Carousel>;

// The tables at the repetition the rules ask at the least: the NIT every 10 s, the SDT every 2 s.
DemuxDeviceModel::Carousel carousel(uint16_t pid, std::vector<Section> sections, int64_t period,
                                    int64_t phase) {
  DemuxDeviceModel::Carousel c;
  c.pid = pid;
  c.sections = std::move(sections);
  c.periodMs = period;
  c.phaseMs = phase;
  return c;
}

Carousels broadcast(const NetworkTable& nit, const ServiceTable& sdt) {
  return {carousel(kNitPid, buildNitSections(nit, kNitActual, 100), 10000, 7000),
          carousel(kSdtPid, buildSdtSections(sdt), 2000, 300)};
}

std::vector<Section> changed(std::vector<Section> sections, std::function<void(Section&)> change) {
  for (Section& s : sections)
    change(s);
  return sections;
}

class Identify : public ::testing::Test {
 protected:
  Identify() {
    devices.demux.setClock([this] { return now; });
  }

  // Locks at the present time on a transponder of `expected`, and turns the loop every 250 ms
  // until a verdict or `mostMs`.
  const Identification& lockAndWait(int expected, int64_t mostMs = 20000) {
    identifier.locked(expected, now);
    const int64_t until = now + mostMs;
    while (now < until && identifier.identification() &&
           identifier.identification()->state == IdentificationState::kReading) {
      now += 250;
      identifier.poll(now);
    }
    return *identifier.identification();
  }

  int64_t now = 100000;
  SimulatedDevices devices;
  SeamDemuxCalls calls{devices};
  SatelliteIdentifier identifier{calls, SimulatedDevices::kDemuxPath};
};

TEST_F(Identify, EachCaseSaysItsLine) {
  NetworkTable noPosition = sample::astra192();
  for (NetworkStream& s : noPosition.streams)
    s.delivery->orbit = 0;
  NetworkTable impossible = sample::astra192();
  ServiceTable unlisted = sample::astra192Services();
  unlisted.transportStreamId = 9999;
  ServiceTable neighbours = sample::astra192Services();
  neighbours.originalNetworkId = 3;  // the 23.5E stream the 19.2E network lists first
  const Carousels astra = broadcast(sample::astra192(), sample::astra192Services());
  NetworkTable twoLines = sample::astra192();
  twoLines.name = "ASTRA\n1";
  const std::vector<Section> impossibleNit =
      changed(buildNitSections(sample::astra192(), kNitActual, 100), [](Section& s) {
        // Every delivery's orbital position 0x1A 0x92: not BCD.
        for (size_t i = 0; i + 13 <= s.size(); ++i)
          if (s[i] == 0x43 && s[i + 1] == 11 && s[i + 6] == 0x01 && s[i + 7] == 0x92)
            s[i + 6] = 0x1A;
        s.resize(s.size());
        sealSection(&s);
      });

  // Each case locks at a whole 10 s, so a carousel of phase 0 sends at the lock and then every
  // period: in the 12 s a read may take, the NIT twice and the SDT 7 times (6 s and 13 at 1 s).
  const size_t nitSections = astra[0].sections.size();
  ASSERT_GT(nitSections, 1u);
  const std::string damagedSections = std::to_string(2 * nitSections + 7) + " sections";

  struct Case {
    const char* what;
    Carousels stream;
    int expected;
    IdentificationState state;
    std::string text;
    std::optional<int> position;
  } cases[] = {
      {"right satellite", astra, 192, IdentificationState::kConfirmed,
       "19.2E confirmed: network ASTRA 1", 192},
      {"a name that would break the line", broadcast(twoLines, sample::astra192Services()), 192,
       IdentificationState::kConfirmed, "19.2E confirmed: network ASTRA1", 192},
      {"a neighbour on the same frequency",
       broadcast(sample::hotbird130(), sample::hotbird130Services()), 192,
       IdentificationState::kWrong, "this is 13.0E, not 19.2E", 130},
      {"the stream the network lists first", broadcast(sample::astra192(), neighbours), 192,
       IdentificationState::kWrong, "this is 23.5E, not 19.2E", 235},
      {"within a tenth or two", astra, 191, IdentificationState::kConfirmed,
       "19.1E confirmed: network ASTRA 1", 192},
      {"nothing on the stream",
       {},
       192,
       IdentificationState::kNone,
       "no network information on this transponder",
       std::nullopt},
      {"position left at 0", broadcast(noPosition, sample::astra192Services()), 192,
       IdentificationState::kUnknown, "network ASTRA 1 does not give its orbital position",
       std::nullopt},
      {"stream not in the network", broadcast(sample::astra192(), unlisted), 192,
       IdentificationState::kUnknown,
       "network ASTRA 1 does not list this transport stream (onid 1, tsid 9999)", std::nullopt},
      {"impossible position",
       {carousel(kNitPid, impossibleNit, 10000, 0), astra[1]},
       192,
       IdentificationState::kFault,
       "network ASTRA 1 gives an impossible orbital position for this stream",
       std::nullopt},
      {"every CRC wrong",
       {carousel(kNitPid, changed(astra[0].sections, [](Section& s) { s[9] ^= 1; }), 10000, 0),
        carousel(kSdtPid, changed(astra[1].sections, [](Section& s) { s[12] ^= 1; }), 2000, 0)},
       192,
       IdentificationState::kFault,
       "the network information fails its CRC (" + damagedSections + ")",
       std::nullopt},
      {"truncated sections",
       {carousel(kNitPid, changed(astra[0].sections, [](Section& s) { s.resize(s.size() / 2); }),
                 10000, 0),
        carousel(kSdtPid, changed(astra[1].sections, [](Section& s) { s.resize(10); }), 2000, 0)},
       192,
       IdentificationState::kFault,
       "the network information is damaged (" + damagedSections + " truncated or garbled)",
       std::nullopt},
      {"garbage",
       {carousel(kNitPid, {Section(40, 0x40)}, 1000, 0),
        carousel(kSdtPid, {Section{0x42, 0x70, 3, 1, 2, 3}}, 1000, 0)},
       192,
       IdentificationState::kFault,
       "the network information is damaged (26 sections truncated or garbled)",
       std::nullopt},
      {"another network's NIT alone",
       {carousel(kNitPid, buildNitSections(sample::hotbird130(), kNitOther), 1000, 0), astra[1]},
       192,
       IdentificationState::kUnknown,
       "no NIT on this transponder, so no position",
       std::nullopt},
      {"another network's NIT beside this one's",
       {carousel(kNitPid, buildNitSections(sample::hotbird130(), kNitOther), 1000, 0), astra[0],
        astra[1]},
       192,
       IdentificationState::kConfirmed,
       "19.2E confirmed: network ASTRA 1",
       192},
      {"a NIT of one position and no SDT",
       {carousel(kNitPid, buildNitSections(sample::hotbird130()), 1000, 0)},
       192,
       IdentificationState::kWrong,
       "this is 13.0E, not 19.2E",
       130},
      {"a NIT of several positions and no SDT",
       {astra[0]},
       192,
       IdentificationState::kUnknown,
       "network ASTRA 1 gives no single position, and no SDT says which stream this is",
       std::nullopt},
  };
  for (const Case& c : cases) {
    now += 100000 - now % 10000;
    devices.demux.setStream(c.stream);
    const Identification id = lockAndWait(c.expected);
    EXPECT_EQ(id.state, c.state) << c.what;
    EXPECT_EQ(id.text, c.text) << c.what;
    EXPECT_EQ(id.position, c.position) << c.what;
    EXPECT_EQ(id.expected, c.expected) << c.what;
    EXPECT_EQ(devices.openDescriptors(), 0) << c.what;
  }
}

TEST_F(Identify, GivesNetworkIdsAndServices) {
  devices.demux.setStream(broadcast(sample::astra192(), sample::astra192Services()));
  const Identification id = lockAndWait(192);
  EXPECT_EQ(id.network, "ASTRA 1");
  EXPECT_EQ(id.onid, 1);
  EXPECT_EQ(id.tsid, 1057);
  EXPECT_EQ(id.services, (std::vector<std::string>{"Das Erste", "arte", "PHOENIX", "Bayern 1"}));
  EXPECT_EQ(id.providers, (std::vector<std::string>{"ARD"}));
  ASSERT_TRUE(identifier.network());
  EXPECT_EQ(identifier.network()->streams.size(), 7u);
  // The NIT's next repetition is 7 s after lock at the latest (its phase); the loop turns every
  // 250 ms.
  ASSERT_TRUE(identifier.timeToVerdictMs());
  EXPECT_LE(*identifier.timeToVerdictMs(), 7250);
  EXPECT_STREQ(identificationStateName(id.state), "confirmed");
  EXPECT_EQ(identificationJson(id), nlohmann::json::parse(R"({
      "state": "confirmed", "text": "19.2E confirmed: network ASTRA 1", "position": "19.2E",
      "expected": "19.2E", "network": "ASTRA 1", "onid": 1, "tsid": 1057,
      "services": ["Das Erste", "arte", "PHOENIX", "Bayern 1"], "providers": ["ARD"]})"));
}

TEST_F(Identify, SaysNullForWhatTheStreamDidNotSay) {
  EXPECT_TRUE(identificationJson(identifier.identification()).is_null());
  devices.demux.setStream({});
  EXPECT_EQ(identificationJson(lockAndWait(-300)), nlohmann::json::parse(R"({
      "state": "none", "text": "no network information on this transponder", "position": null,
      "expected": "30.0W", "network": null, "onid": null, "tsid": null, "services": [],
      "providers": []})"));
}

TEST_F(Identify, TheDemuxThatWillNotOpenSaysWhy) {
  const struct {
    int err;
    const char* text;
  } cases[] = {
      {EACCES, "cannot open the demux /dev/dvb/card0/demux0: Permission denied"},
      {EBUSY, "cannot open the demux /dev/dvb/card0/demux0: Device or resource busy"},
  };
  for (const auto& c : cases) {
    devices.demux.failOpens(c.err);
    identifier.locked(192, now);
    ASSERT_TRUE(identifier.identification());
    EXPECT_EQ(identifier.identification()->state, IdentificationState::kFault);
    EXPECT_EQ(identifier.identification()->text, c.text);
    EXPECT_EQ(devices.openDescriptors(), 0);
  }
  // The adapter list says the same in its own words.
  EXPECT_EQ(demuxAccessLine(calls, SimulatedDevices::kDemuxPath),
            "demux0: cannot be opened: Device or resource busy");
  devices.demux.failOpens(0);
  EXPECT_EQ(demuxAccessLine(calls, SimulatedDevices::kDemuxPath), "demux0: can be opened");
  EXPECT_EQ(devices.openDescriptors(), 0);
}

TEST_F(Identify, NothingOutlivesItsLock) {
  devices.demux.setStream(broadcast(sample::astra192(), sample::astra192Services()));
  EXPECT_FALSE(identifier.identification());
  identifier.locked(192, now);
  EXPECT_EQ(identifier.identification()->state, IdentificationState::kReading);
  EXPECT_EQ(identifier.identification()->text, "reading the network information");
  EXPECT_EQ(devices.demux.activeFilters(), 2);
  now += 1000;
  identifier.poll(now);
  identifier.lockLost();
  EXPECT_EQ(identifier.identification()->state, IdentificationState::kFault);
  EXPECT_EQ(identifier.identification()->text, "lock lost while reading the network information");
  EXPECT_EQ(devices.openDescriptors(), 0);

  // Identified, then the lock goes: nothing is claimed any more.
  EXPECT_EQ(lockAndWait(192).state, IdentificationState::kConfirmed);
  identifier.lockLost();
  EXPECT_FALSE(identifier.identification());
  EXPECT_FALSE(identifier.network());

  // The next lock is read afresh, on whatever the dish now sees.
  devices.demux.setStream(broadcast(sample::hotbird130(), sample::hotbird130Services()));
  EXPECT_EQ(lockAndWait(192).text, "this is 13.0E, not 19.2E");
  EXPECT_EQ(identifier.network()->name, "Eutelsat 13E");
}

TEST_F(Identify, ADamagedRepetitionIsMadeUpByTheNext) {
  // Every other NIT repetition fails its CRC; the good one after it still identifies.
  Carousels stream = broadcast(sample::astra192(), sample::astra192Services());
  DemuxDeviceModel::Carousel bad = stream[0];
  bad.sections = changed(bad.sections, [](Section& s) { s[9] ^= 1; });
  bad.periodMs = stream[0].periodMs = 2000;
  bad.phaseMs = 0;
  stream[0].phaseMs = 1000;
  stream.push_back(bad);
  devices.demux.setStream(stream);
  EXPECT_EQ(lockAndWait(192).text, "19.2E confirmed: network ASTRA 1");
}

TEST_F(Identify, ATableThatChangesVersionIsCollectedAgain) {
  // Version 3's later sections, then version 4's first, and only 5 s later the rest of version
  // 4: the table is whole only then, never a mix of the two versions.
  NetworkTable v4 = sample::astra192();
  v4.version = 4;
  v4.name = "ASTRA 1 NEW";
  std::vector<Section> v3 = buildNitSections(sample::astra192(), kNitActual, 100);
  std::vector<Section> v4Rest = buildNitSections(v4, kNitActual, 100);
  ASSERT_GT(v3.size(), 1u);
  const std::vector<Section> v4First(v4Rest.begin(), v4Rest.begin() + 1);
  v4Rest.erase(v4Rest.begin());
  v3.erase(v3.begin());
  now = 1000000;
  devices.demux.setStream(
      {carousel(kNitPid, v3, 10000, 0), carousel(kNitPid, v4First, 10000, 100),
       carousel(kNitPid, v4Rest, 10000, 5000),
       carousel(kSdtPid, buildSdtSections(sample::astra192Services()), 2000, 0)});
  EXPECT_EQ(lockAndWait(192).text, "19.2E confirmed: network ASTRA 1 NEW");
  EXPECT_GE(*identifier.timeToVerdictMs(), 5000);
}

}  // namespace

namespace {

class Follow : public Identify {
 protected:
  // Ten refreshes of 250 ms each with the receiver as given.
  void refreshes(const std::optional<TunedStream>& tuned, bool locked, int count = 10) {
    for (int i = 0; i < count; ++i) {
      now += 250;
      follower.refresh(tuned, locked, now);
    }
  }
  std::string said() const {
    return identifier.identification() ? identifier.identification()->text : "(nothing)";
  }

  LockFollower follower{identifier};
};

TEST_F(Follow, EveryLockIsReadAndNothingOutlivesIt) {
  devices.demux.setStream(broadcast(sample::astra192(), sample::astra192Services()));
  const TunedStream astra{1, 11362000, 0, 192};
  refreshes(astra, false);
  EXPECT_EQ(said(), "(nothing)");
  refreshes(astra, true, 40);
  EXPECT_EQ(said(), "19.2E confirmed: network ASTRA 1");
  refreshes(astra, false, 1);
  EXPECT_EQ(said(), "(nothing)");
  // Locked again: read again.
  refreshes(astra, true, 1);
  EXPECT_EQ(said(), "reading the network information");
  refreshes(astra, false, 1);
  EXPECT_EQ(said(), "lock lost while reading the network information");
  // The same transponder tuned again while reading: dropped quietly, read anew.
  refreshes(astra, true, 1);
  refreshes(TunedStream{2, 11362000, 0, 192}, true, 1);
  EXPECT_EQ(said(), "reading the network information");
  // Another satellite chosen on the same carrier: a new read, judged against it.
  refreshes(TunedStream{3, 11362000, 0, 130}, true, 40);
  EXPECT_EQ(said(), "this is 19.2E, not 13.0E");
  // Nothing tuned: nothing said, nothing open.
  refreshes(std::nullopt, false, 1);
  EXPECT_EQ(said(), "(nothing)");
  EXPECT_EQ(devices.openDescriptors(), 0);
}

}  // namespace
