/*
 * Runs the finder session in one of three modes: driven by a script, interactively with or without
 * a window, or as a timed measurement. Each mode starts the optional WAV recording before
 * runPlugin. After runPlugin it finishes the sound, writes the plot, checks the CSV and writes any
 * images. Each failure is printed to standard error when found and the remaining outputs are still
 * attempted; the results combine into the exit code.
 */
#include "run_modes.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>

#include "interactive_driver.h"
#include "measure_run.h"
#include "sdl_front.h"
#include "window_layout.h"

namespace {
// The WAV file fills while the finder runs; what fails, at the start or later, is reported
// once the finder has closed.
class SoundFile {
 public:
  // Recording starts in the constructor, so a SoundFile must be built before runPlugin. An empty
  // path records nothing.
  SoundFile(FinderSession& s, const std::string& p) : simulation(s), path(p) {
    if (!path.empty())
      opened = simulation.recordSound(path, &error);
  }
  // With no path it returns true. Otherwise one message covers both cases, a recording that never
  // started or one that could not be finished, since error holds whichever happened.
  bool finish() {
    if (path.empty())
      return true;
    if (opened && simulation.finishSound(&error))
      return true;
    std::fprintf(stderr, "vevovuvado-desktop: %s: cannot write the sound: %s\n", path.c_str(),
                 error.c_str());
    return false;
  }

 private:
  FinderSession& simulation;
  const std::string path;
  bool opened = false;
  std::string error;
};

bool writeScreen(FinderSession& simulation, const std::string& path) {
  if (path.empty())
    return true;
  std::string error;
  if (simulation.writePng(path, &error))
    return true;
  std::fprintf(stderr, "vevovuvado-desktop: %s\n", error.c_str());
  return false;
}

bool writeWindow(FinderSession& simulation, const std::string& path) {
  if (path.empty())
    return true;
  std::string error;
  // The window image is always drawn at the default window size.
  if (simulation.writeWindowPng(path, kDefaultWindowWidth, kDefaultWindowHeight, &error))
    return true;
  std::fprintf(stderr, "vevovuvado-desktop: %s\n", error.c_str());
  return false;
}

// What is written once the finder has closed: the plot, and whether every reading reached the
// CSV file.
bool writeAfterwards(FinderSession& simulation, const RunOutputs& outputs) {
  bool written = true;
  std::string error;
  // The plot is attempted only when a path was given; the CSV check runs either way.
  if (!outputs.plot.empty() && !simulation.writePlot(outputs.plot, &error)) {
    std::fprintf(stderr, "vevovuvado-desktop: %s\n", error.c_str());
    written = false;
  }
  if (!simulation.csvWritten()) {
    std::fprintf(stderr, "vevovuvado-desktop: the readings could not all be written\n");
    written = false;
  }
  return written;
}
}  // namespace

int runScript(FinderSession& simulation, const Script& script, const std::string& source,
              const RunOutputs& outputs, bool demonstration) {
  ScriptRunner runner(script, source, simulation);
  if (demonstration)
    runner.skipMissingWidgets();
  bool written = true;
  // onFinished runs inside runPlugin, while the finder is still open, so both images show its
  // final state.
  runner.onFinished = [&] {
    written = writeScreen(simulation, outputs.png);
    // writeWindow is evaluated before && reads written, so it runs even when writeScreen failed.
    written = writeWindow(simulation, outputs.window) && written;
  };
  SoundFile sound(simulation, outputs.wav);
  simulation.runPlugin(runner);
  // checkAllRan is called before runner.failed() is read, so whatever it records is seen by that
  // check.
  runner.checkAllRan();
  // Each write is called first and combined after, so an earlier failure never skips a later
  // output.
  written = sound.finish() && written;
  written = writeAfterwards(simulation, outputs) && written;
  // A script failure returns 2 even when every output was written; output failures alone give 1.
  if (runner.failed()) {
    std::fprintf(stderr, "vevovuvado-desktop: %s\n", runner.error().c_str());
    return 2;
  }
  return written ? 0 : 1;
}

int runInteractive(FinderSession& simulation, const RunOutputs& outputs, bool window) {
  std::unique_ptr<SdlFront> front;
  std::string error;
  if (window) {
    // Without a window, front stays null and the driver is given nullptr.
    front = std::make_unique<SdlFront>();
    if (!front->open(kDefaultWindowWidth, kDefaultWindowHeight, &error)) {
      std::fprintf(stderr, "vevovuvado-desktop: cannot open a window: %s\n", error.c_str());
      return 1;
    }
  }
  InteractiveDriver driver(front.get(), simulation);
  // Ctrl-C closes the finder the orderly way, so its destructor runs and the files get written.
  std::signal(SIGINT, [](int) { InteractiveDriver::requestQuit(); });
  std::signal(SIGTERM, [](int) { InteractiveDriver::requestQuit(); });
  SoundFile sound(simulation, outputs.wav);
  // The driver hands what played to the sound output at every turn; without one nothing
  // gathers it.
  if (front && front->hasAudio())
    simulation.listenToSound();
  simulation.runPlugin(driver);
  bool written = sound.finish();
  written = writeAfterwards(simulation, outputs) && written;
  // The image comes from driver.lastScreen() after the run, not from the session as in runScript.
  if (!outputs.png.empty() && !writePng(driver.lastScreen(), outputs.png, &error)) {
    std::fprintf(stderr, "vevovuvado-desktop: %s: cannot write the image: %s\n",
                 outputs.png.c_str(), error.c_str());
    written = false;
  }
  return written ? 0 : 1;
}

int runMeasure(FinderSession& simulation, const RunOutputs& outputs,
               const MeasureOptions& options) {
  std::unique_ptr<SdlFront> front;
  if (options.window) {
    front = std::make_unique<SdlFront>();
    std::string error;
    if (!front->open(kDefaultWindowWidth, kDefaultWindowHeight, &error)) {
      std::fprintf(stderr, "vevovuvado-desktop: cannot open a window: %s\n", error.c_str());
      return 1;
    }
  }
  MeasureRun run(simulation, options.seconds);
  InteractiveDriver driver(front.get(), simulation);
  // The measurement is attached to the driver before runPlugin starts.
  driver.setScenario(&run);
  std::signal(SIGINT, [](int) { InteractiveDriver::requestQuit(); });
  std::signal(SIGTERM, [](int) { InteractiveDriver::requestQuit(); });
  SoundFile sound(simulation, outputs.wav);
  if (front && front->hasAudio())
    simulation.listenToSound();
  simulation.runPlugin(driver);
  // A run that stopped early, for example on Ctrl-C, is finished here, so result() can still be
  // asked for its figures.
  if (!run.complete())
    run.finish();
  const MeasureResult result = run.result(options.receiver, options.window);
  // The table is printed even for a cut-short run, before any file is written.
  std::fputs(measureTable(result).c_str(), stdout);
  bool written = sound.finish();
  written = writeAfterwards(simulation, outputs) && written;
  if (!outputs.png.empty()) {
    std::string error;
    if (!writePng(driver.lastScreen(), outputs.png, &error)) {
      std::fprintf(stderr, "vevovuvado-desktop: %s: cannot write the image: %s\n",
                   outputs.png.c_str(), error.c_str());
      written = false;
    }
  }
  if (!options.json.empty()) {
    // The stream is closed before it is tested, so a failure while flushing is caught too.
    std::ofstream out(options.json, std::ios::binary | std::ios::trunc);
    out << measureJson(result);
    out.close();
    if (!out) {
      std::fprintf(stderr, "vevovuvado-desktop: %s: cannot write the figures\n",
                   options.json.c_str());
      written = false;
    }
  }
  // complete() is asked again after finish(). A cut-short run returns 1 even when every output was
  // written.
  if (!run.complete()) {
    std::fprintf(stderr, "vevovuvado-desktop: the measurement was cut short after %.1f s\n",
                 result.seconds);
    return 1;
  }
  return written ? 0 : 1;
}
