// emulated_card: runs a command against an emulated DVB card on umockdev. See runnerUsage().

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "card_record.h"
#include "card_state.h"
#include "card_testbed.h"
#include "command_runner.h"
#include "node_faults.h"
#include "runner_options.h"

using namespace emulatedcard;

namespace {
// umockdev accepts a command's connections to the emulation on its own thread, so an open the
// command never used may be accepted only after the command has exited: wait until no new one
// comes for a while (half a second at the most) before the totals are written.
void letOpenAttemptsSettle(CardState& card) {
  auto attempts = [&card] {
    std::lock_guard<std::mutex> lock(card.mutex());
    int all = 0;
    for (const auto& entry : card.openTotals())
      all += entry.second;
    return all;
  };
  int seen = attempts();
  for (int round = 0; round < 10; ++round) {
    usleep(50000);
    const int now = attempts();
    if (now == seen && round > 0)
      return;
    seen = now;
  }
}

constexpr int kRunnerFailed = 125;

// umockdev sends a uevent after looking the device up through libudev, which must see the
// testbed's sysfs: the runner runs under the preload too. Starts itself again under it once.
void enterPreload(char** argv) {
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload && std::strstr(preload, kUmockdevPreload))
    return;
  std::string value = kUmockdevPreload;
  if (preload && *preload)
    value += std::string(":") + preload;
  setenv("LD_PRELOAD", value.c_str(), 1);
  execv("/proc/self/exe", argv);
  std::fprintf(stderr, "emulated_card: cannot start again under umockdev's preload: %s\n",
               std::strerror(errno));
  std::exit(kRunnerFailed);
}
}  // namespace

int main(int argc, char** argv) {
  enterPreload(argv);
  // Before umockdev starts its thread, which must not take the command's SIGCHLD.
  blockChildSignal();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(runnerUsage().c_str(), stdout);
    return 0;
  }
  std::string error;
  const auto options = parseRunnerOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "emulated_card: %s\n%s", error.c_str(), runnerUsage().c_str());
    return kRunnerFailed;
  }
  const Clock::time_point start = Clock::now();
  CardRecord record(options->record, start);
  if (!record.ok()) {
    std::fprintf(stderr, "emulated_card: cannot write %s: %s\n", options->record.c_str(),
                 std::strerror(errno));
    return kRunnerFailed;
  }
  CardState card(*options->kind, options->signal, record, start);
  if (options->fault == Fault::noChip)
    card.silenceChip();
  if (options->chipHeldByDriver)
    card.holdChipByDriver();
  if (options->driverPolls)
    card.letDriverPollBetweenTransfers();
  if (!options->combinedTransfers)
    card.refuseCombinedTransfers();
  TestbedLayout layout;
  layout.adapter = options->adapter;
  layout.i2cBus = options->i2cBus;
  CardTestbed testbed(card, layout);
  if (!testbed.ok()) {
    std::fprintf(stderr, "emulated_card: %s\n", testbed.error().c_str());
    return kRunnerFailed;
  }
  NodeFaults faults;
  if (options->adapter && !faults.apply(options->fault, testbed, error)) {
    std::fprintf(stderr, "emulated_card: %s\n", error.c_str());
    return kRunnerFailed;
  }
  record.linef("card %s%s snr_db=%.3f threshold_db=%.3f tune_delay_ms=%ld",
               options->adapter ? options->kind->option : "none",
               options->fault == Fault::none ? "" : " with a fault",
               options->signal.steps.front().snrDb, options->signal.lockThresholdDb,
               options->signal.tuneDelayMs);

  CommandSetup setup;
  setup.command = options->command;
  setup.unprivileged = faults.commandUnprivileged();
  setup.timeoutMs = options->timeoutMs;
  setup.testbedRoot = testbed.rootDir();
  if (options->fault == Fault::unplug && options->adapter) {
    setup.events.push_back({options->unplugAfterMs, [&testbed] { testbed.unplug(); }});
    if (options->replugAfterMs >= 0) {
      setup.events.push_back(
          {options->unplugAfterMs + options->replugAfterMs, [&testbed] { testbed.plugIn(); }});
    }
  }
  const CommandOutcome outcome = runCommand(setup);
  if (!outcome.error.empty())
    std::fprintf(stderr, "emulated_card: %s\n", outcome.error.c_str());
  if (outcome.timedOut) {
    std::fprintf(stderr, "emulated_card: the command ran past %ld ms and was stopped\n",
                 options->timeoutMs);
    record.line("timeout");
  }
  record.linef("exit %d", outcome.exitCode);
  if (outcome.exitSeen) {
    if (outcome.openAtExit.empty())
      record.line("open-at-exit none");
    for (const auto& [node, count] : outcome.openAtExit)
      record.linef("open-at-exit %s %d", node.c_str(), count);
  } else {
    record.line("open-at-exit unknown");
  }
  letOpenAttemptsSettle(card);
  {
    std::lock_guard<std::mutex> lock(card.mutex());
    for (const auto& [node, count] : card.openTotals())
      record.linef("open-attempts %s %d", node.c_str(), count);
    for (const auto& [node, count] : card.callTotals())
      record.linef("calls %s %d", node.c_str(), count);
  }
  return outcome.exitCode;
}
