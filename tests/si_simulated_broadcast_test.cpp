// The simulated satellites' tables: what each network of a profile broadcasts on its
// transponders, read back by the identifier through the demux model as the program reads it.

#include <gtest/gtest.h>

#include <string>

#include "broadcast/network_broadcast.h"
#include "profile/profile.h"
#include "satellite_identifier.h"
#include "seam_demux_calls.h"
#include "simulated_devices.h"

namespace {

class Broadcast : public ::testing::Test {
 protected:
  Broadcast() {
    devices.demux.setClock([this] { return now; });
  }

  // The dish receives transponder `t` of network `n` from now on; the finder chose `expected`.
  Identification receive(size_t n, size_t t, int expected) {
    devices.demux.setStream(simulatedBroadcast(profile, n, t, now));
    identifier.locked(expected, now);
    for (int turn = 0;
         turn < 60 && identifier.identification()->state == IdentificationState::kReading; ++turn) {
      now += 250;
      identifier.poll(now);
    }
    Identification id = *identifier.identification();
    identifier.lockLost();
    now += 100000;
    return id;
  }

  Profile profile = defaultProfile();
  int64_t now = 5000;
  SimulatedDevices devices;
  SeamDemuxCalls calls{devices};
  SatelliteIdentifier identifier{calls, SimulatedDevices::kDemuxPath};
};

TEST_F(Broadcast, EverySatelliteSaysWhereItIs) {
  const struct {
    size_t network, transponder;
    int expected;
    std::string text;
  } cases[] = {
      {0, 0, 192, "19.2E confirmed: network Satellite 19.2E"},
      {0, 5, 192, "19.2E confirmed: network Satellite 19.2E"},
      {1, 2, 130, "13.0E confirmed: network Satellite 13.0E"},
      {1, 0, 192, "this is 13.0E, not 19.2E"},
      {2, 0, 192, "this is 28.2E, not 19.2E"},
  };
  for (const auto& c : cases) {
    const Identification id = receive(c.network, c.transponder, c.expected);
    EXPECT_EQ(id.text, c.text);
    EXPECT_EQ(id.tsid, 1000 + c.transponder);
    EXPECT_EQ(id.onid, c.network + 1);
    ASSERT_EQ(id.services.size(), 2u);
    EXPECT_EQ(id.services[0], profile.networks[c.network].name + " 1");
  }
  EXPECT_EQ(devices.openDescriptors(), 0);
}

TEST_F(Broadcast, TheProfileSpoilsOrChangesTheTables) {
  NetworkTablesSpec& tables = profile.networks[0].tables;
  tables.sent = false;
  EXPECT_EQ(receive(0, 0, 192).text, "no network information on this transponder");
  tables.sent = true;
  tables.damage = NetworkTablesSpec::Damage::crc;
  EXPECT_EQ(receive(0, 0, 192).state, IdentificationState::kFault);
  tables.damage = NetworkTablesSpec::Damage::truncated;
  EXPECT_EQ(receive(0, 0, 192).text.rfind("the network information is damaged", 0), 0u);
  tables.damage = NetworkTablesSpec::Damage::none;
  tables.statedPosition = 0;
  EXPECT_EQ(receive(0, 0, 192).text, "network Satellite 19.2E does not give its orbital position");
  tables.statedPosition.reset();
  tables.networkName = "ASTRA 1";
  tables.networkId = 1;
  profile.networks[1].tables.networkId = 318;
  tables.services = {{"ARD", "Das Erste"}, {"ZDFvision", "ZDF"}};
  const Identification id = receive(0, 0, 192);
  EXPECT_EQ(id.text, "19.2E confirmed: network ASTRA 1");
  EXPECT_EQ(id.services, (std::vector<std::string>{"Das Erste", "ZDF"}));
  EXPECT_EQ(id.providers, (std::vector<std::string>{"ARD", "ZDFvision"}));
}

TEST_F(Broadcast, ANitOfSeveralPositionsStillTellsTheStreamsOwn) {
  // 19.2E's NIT lists 13.0E's and 28.2E's transponders too (13.0E's 11836 H among them, the
  // same carrier as 19.2E's), and 13.0E's lists 19.2E's: each stream is found by its ids.
  profile.networks[0].tables.alsoLists = {130, 282};
  profile.networks[1].tables.alsoLists = {192};
  const NetworkTable nit = simulatedNit(profile, 0);
  EXPECT_EQ(nit.streams.size(), 6u + 4u + 1u);
  EXPECT_EQ(receive(0, 2, 192).text, "19.2E confirmed: network Satellite 19.2E");
  EXPECT_EQ(receive(1, 1, 192).text, "this is 13.0E, not 19.2E");
}

}  // namespace
