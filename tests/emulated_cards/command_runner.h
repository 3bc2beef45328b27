#pragma once
// Runs the command under umockdev's preload and waits for it, within a time limit, while the
// emulation answers its calls on umockdev's thread. It watches the command's last moment:
// traced only for its exit, the command stops as it begins to exit, before the kernel closes
// its files, and the runner counts which emulated nodes it still had open then.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace emulatedcard {

inline constexpr const char* kUmockdevPreload = "libumockdev-preload.so.0";

struct CommandSetup {
  std::vector<std::string> command;
  bool unprivileged = false;  // run in a user namespace with no mapping
  long timeoutMs = 60000;
  std::string testbedRoot;  // descriptors on files below it are emulated nodes
  // Each called once, its time in ms after the start, in the order given.
  struct TimedEvent {
    long afterMs = 0;
    std::function<void()> act;
  };
  std::vector<TimedEvent> events;
};

struct CommandOutcome {
  int exitCode = 125;
  bool timedOut = false;
  bool exitSeen = false;                  // whether the descriptors at exit could be counted
  std::map<std::string, int> openAtExit;  // node -> descriptors
  std::string error;                      // why the command did not start
};

// SIGCHLD must be blocked in every thread (blockChildSignal() first thing in main()).
void blockChildSignal();
CommandOutcome runCommand(const CommandSetup& setup);

}  // namespace emulatedcard
