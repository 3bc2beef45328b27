#pragma once
// The runner's command line:
//   emulated_card --card KIND [options] [--record FILE] -- COMMAND ARGS...

#include <optional>
#include <string>
#include <vector>

#include "card_kind.h"
#include "card_signal.h"

namespace emulatedcard {

enum class Fault { none, eacces, ebusy, noChip, unplug };

struct RunnerOptions {
  const CardKind* kind = nullptr;
  SignalSettings signal;
  bool adapter = true;
  int i2cBus = 3;
  bool chipHeldByDriver = false;
  bool driverPolls = false;
  bool combinedTransfers = true;
  Fault fault = Fault::none;
  long unplugAfterMs = 0;
  long replugAfterMs = -1;  // after the unplug; -1: never
  long timeoutMs = 60000;
  std::string record;
  std::vector<std::string> command;
};

// The options, or nullopt with `error` set to one line that says what is wrong.
std::optional<RunnerOptions> parseRunnerOptions(const std::vector<std::string>& args,
                                                std::string& error);
std::string runnerUsage();

}  // namespace emulatedcard
