/*
 * Runs one command under umockdev's preload with a timeout and timed events, and reports its exit
 * code and the testbed nodes it held open at exit. The forked child waits on a release pipe until
 * the parent has seized it with ptrace, then execs. A failure to start comes back as an errno over
 * a close-on-exec report pipe, so a successful exec leaves that pipe empty. The parent polls
 * waitpid, runs due events, escalates SIGTERM to SIGKILL on timeout, and lists /proc/pid/fd at the
 * exit stop. blockChildSignal blocks SIGCHLD in the calling thread so that sigtimedwait can take
 * it.
 */
#include "command_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace emulatedcard {
namespace {

using Clock = std::chrono::steady_clock;

// After SIGTERM, a command that does not end gets SIGKILL after this long.
constexpr long kKillGraceMs = 2000;

std::vector<std::string> commandEnvironment() {
  std::vector<std::string> env;
  std::string preload = kUmockdevPreload;
  for (char** e = environ; *e; ++e) {
    // The command's own LD_PRELOAD is merged with umockdev's library placed first.
    // LD_PRELOAD=libx.so becomes kUmockdevPreload:libx.so. A value that already contains
    // kUmockdevPreload is kept as it is, and an empty value leaves kUmockdevPreload alone.
    if (std::strncmp(*e, "LD_PRELOAD=", 11) == 0) {
      if ((*e)[11] && !std::strstr(*e, kUmockdevPreload))
        preload += std::string(":") + (*e + 11);
      else if ((*e)[11])
        preload = *e + 11;
      continue;
    }
    env.emplace_back(*e);
  }
  env.push_back("LD_PRELOAD=" + preload);
  return env;
}

// The pointers point into the strings, which must outlive the list and not be resized. The null
// entry ends argv and envp for exec.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> list;
  for (std::string& s : strings)
    list.push_back(s.data());
  list.push_back(nullptr);
  return list;
}

std::map<std::string, int> openNodes(pid_t pid, const std::string& root) {
  std::map<std::string, int> nodes;
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = ::opendir(dir.c_str());
  if (!d)
    return nodes;
  while (dirent* entry = ::readdir(d)) {
    if (entry->d_name[0] == '.')
      continue;
    char target[PATH_MAX];
    const std::string link = dir + "/" + entry->d_name;
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0)
      continue;
    target[n] = '\0';
    const std::string path = target;
    // A node the unplugging removed reads "... (deleted)".
    const std::string deleted = " (deleted)";
    std::string node = path;
    if (node.size() > deleted.size() &&
        node.compare(node.size() - deleted.size(), deleted.size(), deleted) == 0)
      node.resize(node.size() - deleted.size());
    // The prefix is the root plus "/dev/" (5 characters), and the key drops the root, so
    // <root>/dev/i2c-3 counts as /dev/i2c-3. Each descriptor on a node adds one.
    if (node.compare(0, root.size() + 5, root + "/dev/") == 0)
      ++nodes[node.substr(root.size())];
  }
  ::closedir(d);
  return nodes;
}

// The errno goes to the report pipe for the parent to read. _exit skips the atexit handlers and
// the stdio flushing inherited from the parent's copy.
[[noreturn]] void childReport(int fd, int error, int code) {
  ssize_t ignored = ::write(fd, &error, sizeof error);
  (void)ignored;
  ::_exit(code);
}

}  // namespace

void blockChildSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGCHLD);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

CommandOutcome runCommand(const CommandSetup& setup) {
  CommandOutcome outcome;
  std::vector<std::string> args = setup.command;
  std::vector<std::string> env = commandEnvironment();
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  int release[2];
  int report[2];
  if (::pipe2(release, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
    outcome.error = std::string("pipe: ") + std::strerror(errno);
    return outcome;
  }
  const Clock::time_point start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    outcome.error = std::string("fork: ") + std::strerror(errno);
    return outcome;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here on: the parent has other threads.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    char go = 0;
    // The child waits until the parent has seized it, so its exit stop can be traced. If the pipe
    // closes without the byte, the child exits with 125.
    if (::read(release[0], &go, 1) != 1)
      ::_exit(125);
    if (setup.unprivileged && ::unshare(CLONE_NEWUSER) != 0)
      childReport(report[1], errno, 125);
    ::execvpe(argv[0], argv.data(), envp.data());
    childReport(report[1], errno, 127);
  }
  ::close(release[0]);
  ::close(report[1]);
  // Traced for its exit alone (and the signals it receives, passed on at once).
  outcome.exitSeen = ::ptrace(PTRACE_SEIZE, pid, nullptr,
                              reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)) == 0;
  // The release is sent only after PTRACE_SEIZE. EXITKILL kills the child if the runner dies.
  // exitSeen is false when the seize is refused.
  const char go = 1;
  ssize_t written = ::write(release[1], &go, 1);
  (void)written;
  ::close(release[1]);
  int childError = 0;
  // This read returns 0 once exec closes the pipe, or the sizeof(int) bytes of an errno the child
  // reported.
  const ssize_t got = ::read(report[0], &childError, sizeof childError);
  ::close(report[0]);
  if (got == sizeof childError) {
    outcome.error = std::string(setup.unprivileged ? "cannot start the command without its "
                                                     "privileges or start it: "
                                                   : "cannot start the command: ") +
                    std::strerror(childError);
  }

  size_t nextEvent = 0;
  bool terminated = false;
  Clock::time_point killAt{};
  bool exitInspected = false;
  for (;;) {
    int status = 0;
    // __WALL also reports ptrace stops, and WNOHANG keeps the loop free to run events and check
    // deadlines.
    const pid_t r = ::waitpid(pid, &status, WNOHANG | __WALL);
    if (r == pid) {
      if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
        break;
      }
      if (WIFSIGNALED(status)) {
        // A death by signal reads as 128 plus the signal, so SIGKILL (9) gives 137.
        outcome.exitCode = 128 + WTERMSIG(status);
        break;
      }
      if (WIFSTOPPED(status)) {
        // The ptrace event sits in bits 16 to 23 of the status. A 0 there means a plain signal
        // stop, and its signal is passed on; any other stop resumes with no signal.
        const int event = (status >> 16) & 0xFF;
        int deliver = 0;
        if (event == PTRACE_EVENT_EXIT) {
          // At the exit stop the process still has its descriptors open, so they are listed here.
          outcome.openAtExit = openNodes(pid, setup.testbedRoot);
          exitInspected = true;
        } else if (event == 0) {
          deliver = WSTOPSIG(status);
        }
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
      }
      continue;
    }
    const Clock::time_point now = Clock::now();
    const long elapsed = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
    // Due events run in order, and several that fall due together all run in one pass.
    while (nextEvent < setup.events.size() && elapsed >= setup.events[nextEvent].afterMs)
      setup.events[nextEvent++].act();
    if (!terminated && elapsed >= setup.timeoutMs) {
      terminated = true;
      outcome.timedOut = true;
      ::kill(pid, SIGTERM);
      // With a 5000 ms timeout, SIGTERM goes out at the first pass at or after 5000 ms, and
      // SIGKILL is sent on each pass from 2000 ms later until waitpid sees the end.
      killAt = now + std::chrono::milliseconds(kKillGraceMs);
    }
    if (terminated && now >= killAt)
      ::kill(pid, SIGKILL);
    // Wake for the child or within a few milliseconds for the next deadline.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    const timespec wait{0, 5 * 1000 * 1000};
    ::sigtimedwait(&set, nullptr, &wait);
  }
  // exitSeen stays true only if the seize worked and the exit stop was actually inspected, which
  // is when openAtExit was filled.
  outcome.exitSeen = outcome.exitSeen && exitInspected;
  if (outcome.timedOut)
    outcome.exitCode = 124;
  return outcome;
}

}  // namespace emulatedcard
