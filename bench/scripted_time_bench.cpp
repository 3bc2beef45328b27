/*
 * Registers benchmark cases that each run a generated receiver script to its end under virtual
 * time, with the plug-in module loaded. registerScriptedRuns crosses three tone settings with two
 * wait styles into ScriptedRun values. scriptText turns each value into script text, and
 * BM_ScriptedTime parses it once, then rebuilds the session every iteration. Each iteration adds
 * up wall time, front-end queries and tone seconds. Checks and teardown run with timing paused.
 */
#include "scripted_time_bench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "finder_session.h"
#include "profile/profile.h"
#include "script/script.h"
#include "script/script_runner.h"
#include "simulated_receiver.h"

#ifndef VEVOVUVADO_MODULE_PATH
#error "VEVOVUVADO_MODULE_PATH: the build passes the plug-in module's path"
#endif

namespace {
constexpr long kStepMs = 250;  // one refresh period

enum class Tone { on, idle, noDevice };

struct ScriptedRun {
  Tone tone;
  bool inSteps;  // 250 ms waits instead of one
  // Total virtual time the waits cover; also the divisor that scales wall time to one virtual
  // hour.
  long virtualSeconds;
};

std::string scriptText(const ScriptedRun& run) {
  // Close to the satellite: locked, a pitch of about 10 dB, the refresh doing all its work.
  std::string text = "dish 0.2 0.1\n";
  if (run.tone == Tone::on)
    text += "toggle sound\n";
  if (run.inSteps) {
    // E.g. 60 s gives 60000 / 250 = 240 wait lines; a remainder below 250 ms is dropped.
    const long steps = run.virtualSeconds * 1000 / kStepMs;
    // Each "wait 250\n" is exactly 9 characters, so the text grows without reallocating.
    text.reserve(text.size() + static_cast<size_t>(steps) * 9);
    for (long i = 0; i < steps; ++i)
      text += "wait 250\n";
  } else {
    // E.g. 60 s gives the single line "wait 60000".
    text += "wait " + std::to_string(run.virtualSeconds * 1000) + "\n";
  }
  return text;
}

// One iteration: a fresh simulated receiver, the module loaded, the script run to its end and
// the finder closed. The counters say what happened, so a broken run cannot pass for a fast one.
void BM_ScriptedTime(benchmark::State& state, ScriptedRun run) {
  debuglog::setSink([](const std::string&) {});
  Script script;
  std::string error;
  if (!parseScript(scriptText(run), "bench", &script, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Profile profile = defaultProfile();
  profile.audioDevice = run.tone != Tone::noDevice;

  double wallSeconds = 0;
  double refreshes = 0;
  double playedSeconds = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    // The receiver built here, held by its own type to count its device models' work.
    SimulatedReceiver* simulated = nullptr;
    auto simulation = std::make_unique<FinderSession>(
        eMainloop::Time::virtualTime,
        [&](StandInReceiver& host) -> std::unique_ptr<DesktopReceiver> {
          auto receiver = std::make_unique<SimulatedReceiver>(profile, host);
          // The raw pointer stays valid only while `simulation` owns the receiver, so it is read
          // before the reset below.
          simulated = receiver.get();
          return receiver;
        });
    if (!simulation->loadModule(VEVOVUVADO_MODULE_PATH, &error)) {
      state.SkipWithError(error.c_str());
      // Leaves the loop; the counters below then average only what earlier iterations added.
      break;
    }
    ScriptRunner runner(script, "bench", *simulation);
    simulation->runPlugin(runner);
    // Covers session construction, module loading and the script run, but not the paused work
    // after it.
    wallSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    state.PauseTiming();
    runner.checkAllRan();
    if (runner.failed()) {
      state.SkipWithError(runner.error().c_str());
      break;
    }
    refreshes += simulated->devices().frontend.queries();
    // Accepted samples divided by the model's rate give seconds of tone played.
    playedSeconds += static_cast<double>(simulation->receiver().audio().samplesAccepted()) /
                     OssAudioModel::kRate;
    // The session is destroyed while timing is paused, so teardown stays out of both the benchmark
    // time and wallSeconds.
    simulation.reset();
    debuglog::clear();
    state.ResumeTiming();
  }
  debuglog::setSink(nullptr);
  using benchmark::Counter;
  state.counters["refreshes"] = Counter(refreshes, Counter::kAvgIterations);
  state.counters["tone_s"] = Counter(playedSeconds, Counter::kAvgIterations);
  // E.g. 2 s of wall time for 600 virtual seconds gives 12 s per virtual hour.
  state.counters["wall_s_per_virtual_h"] = Counter(
      wallSeconds * 3600.0 / static_cast<double>(run.virtualSeconds), Counter::kAvgIterations);
}
}  // namespace

void registerScriptedRuns(long virtualSeconds) {
  struct Variant {
    const char* name;
    Tone tone;
  };
  const Variant tones[] = {
      {"tone_on", Tone::on}, {"tone_idle", Tone::idle}, {"no_audio_device", Tone::noDevice}};
  for (const Variant& tone : tones) {
    for (bool inSteps : {false, true}) {
      // E.g. "BM_ScriptedTime/tone_on/steps_250ms/virtual_s:60".
      const std::string name = std::string("BM_ScriptedTime/") + tone.name +
                               (inSteps ? "/steps_250ms" : "/one_wait") +
                               "/virtual_s:" + std::to_string(virtualSeconds);
      benchmark::RegisterBenchmark(name.c_str(), BM_ScriptedTime,
                                   ScriptedRun{tone.tone, inSteps, virtualSeconds})
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MeasureProcessCPUTime();
    }
  }
}
