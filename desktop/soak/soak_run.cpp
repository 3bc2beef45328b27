/*
 * Soaks the finder with a script: a driver wraps the ScriptRunner, and at each idle call it counts
 * the receiver's open I2C, frontend and audio descriptors and samples resident memory before
 * handing the call on. runSoak runs the finder with that driver, then records the script's
 * outcome, the descriptors still open and the final memory.
 */
#include "soak_run.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "script/script_runner.h"

namespace {
// /proc is read once in this many checks: often enough to see a peak, cheap over 100000 lines.
constexpr long kChecksPerRssSample = 64;

class SoakDriver : public eInputDriver {
 public:
  SoakDriver(ScriptRunner& r, FinderSession& s, SoakResult& out, long warm)
      : runner(r), simulation(s), result(out), warmUpChecks(warm) {}

  void idle(eMainloop& loop) override {
    // The check runs before the runner's next batch of commands, so it sees the state the finder
    // settled into while waiting.
    check();
    runner.idle(loop);
  }

 private:
  void check() {
    const OpenDescriptors open = simulation.receiver().openDescriptors();
    const int bus = open.i2c;
    const int frontend = open.frontend;
    const int audio = open.audio;
    // A healthy moment has no bus or frontend descriptor open and exactly one audio descriptor;
    // only the first bad check is described, later ones are just counted.
    if (bus != 0 || frontend != 0 || audio != 1) {
      if (result.badChecks++ == 0) {
        std::ostringstream what;
        what << "at " << simulation.loop().nowMs() << " ms: i2c " << bus << ", frontend "
             << frontend << ", audio " << audio << " open";
        result.firstBad = what.str();
      }
    }
    // `n` is the count before this check, so the first check is number 0.
    const long n = result.checks++;
    if (n == 0)
      result.rssFirstKb = residentKb();
    // At the warm-up check the peak is reset to the warm baseline.
    if (n == warmUpChecks)
      result.rssWarmKb = result.rssPeakKb = residentKb();
    // After warm-up, /proc is read only on every 64th check: with a warm-up of 10, on checks 64,
    // 128 and so on.
    if (n > warmUpChecks && n % kChecksPerRssSample == 0)
      result.rssPeakKb = std::max(result.rssPeakKb, residentKb());
  }

  ScriptRunner& runner;
  FinderSession& simulation;
  SoakResult& result;
  const long warmUpChecks;
};
}  // namespace

long residentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // rfind from position 0 tests for the prefix; stol skips the spaces and stops at " kB".
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6));
  }
  return 0;
}

SoakResult runSoak(FinderSession& simulation, const Script& script, long warmUpChecks) {
  SoakResult result;
  ScriptRunner runner(script, "soak", simulation);
  SoakDriver driver(runner, simulation, result, warmUpChecks);
  simulation.runPlugin(driver);
  runner.checkAllRan();
  result.ran = !runner.failed();
  result.error = runner.error();
  const OpenDescriptors open = simulation.receiver().openDescriptors();
  result.openAfter = open.i2c + open.frontend + open.audio;
  result.rssEndKb = residentKb();
  // The final reading is folded into the peak, so the peak is never below the end value.
  result.rssPeakKb = std::max(result.rssPeakKb, result.rssEndKb);
  return result;
}
