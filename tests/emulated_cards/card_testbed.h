#pragma once
// A umockdev testbed that holds one emulated DVB card: a PCI device with the adapter's
// frontend, demux and dvr nodes under it (the layout libdvbv5's enumeration accepts) and, where
// the card has one, its I2C bus as an i2c-N adapter child with i2c-dev's /dev/i2c-N node. The
// frontend's, the demux's and the bus's calls are answered by the emulation on umockdev's worker
// thread.

#include <umockdev.h>

#include <string>
#include <utility>
#include <vector>

#include "card_state.h"

namespace emulatedcard {

// The nodes whose calls the emulation answers.
enum class EmulatedNode { frontend, bus, demux };

struct TestbedLayout {
  bool adapter = true;  // false: a machine with no DVB device
  int i2cBus = 3;       // N of /dev/i2c-N
};

class CardTestbed {
 public:
  CardTestbed(CardState& card, const TestbedLayout& layout);
  ~CardTestbed();
  CardTestbed(const CardTestbed&) = delete;
  CardTestbed& operator=(const CardTestbed&) = delete;

  // False, with a reason, when umockdev refused the devices or the handlers.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::string rootDir() const;

  // The device nodes, as a program names them ("/dev/dvb/adapter0/frontend0").
  std::vector<std::string> nodes() const;
  std::string frontendNode() const { return "/dev/dvb/adapter0/frontend0"; }
  // Where a node's backing file lies in the testbed.
  std::string backingFile(const std::string& node) const;

  // The card is pulled out: a "remove" uevent for each of its devices, then the devices and
  // their nodes go; the emulation answers ENODEV from then on.
  void unplug();
  // Plugged back in: the same devices and nodes again, an "add" uevent for each (parents
  // first), and the emulation answers as before.
  void plugIn();

 private:
  void build();
  void add(const std::string& description);
  void attach(const std::string& node, EmulatedNode kind);

  CardState& card_;
  TestbedLayout layout_;
  UMockdevTestbed* testbed_ = nullptr;
  std::vector<UMockdevIoctlBase*> handlers_;
  std::vector<std::string> devices_;  // sysfs paths, children before parents
  std::vector<std::string> nodes_;
  std::vector<std::string> descriptions_;                       // parents first
  std::vector<std::pair<std::string, EmulatedNode>> emulated_;  // node, what it is
  std::string error_;
};

}  // namespace emulatedcard
