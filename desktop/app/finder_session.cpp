/*
 * Runs one receiver with the plug-in module loaded. The constructor starts the host clock, builds
 * the receiver through the maker, wraps its seam and frontend in the measurement tap and installs
 * the host's service layer with the tap in front. Each tap measurement is completed by record() on
 * the next loop pass, feeding history, peak hold, CSV and callbacks; panel, images, plot, dump and
 * scan are made from that recorded state.
 */
#include "finder_session.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "dump/host_windows.h"
#include "dump/state_dump.h"
#include "identification_json.h"
#include "input/shown_text.h"
#include "panel_content.h"
#include "readings/finder_readout.h"
#include "readings/tone_pitch.h"
#include "signal_plot.h"
#include "tuning_text.h"
#include "window_renderer.h"

// Sets the global eApp first, so later members find a loop; the destructor clears it only while it
// is still this loop.
HostClock::HostClock(eMainloop::Time mode) : loop(mode) {
  eApp = &loop;
}

HostClock::~HostClock() {
  if (eApp == &loop)
    eApp = nullptr;
}

// Members build in declaration order: clock, then hostReceiver, which make() receives, then the
// receiver, from which the skin and tap are built.
FinderSession::FinderSession(eMainloop::Time time, const ReceiverMaker& make)
    : clock(time),
      room(make(hostReceiver)),
      skin(room->skin()),
      tap(room->seam(), room->frontendSource(), room->noiseRegister()) {
  // Only a receiver with demux calls gets identification; the follower holds the identifier, so it
  // is built after it.
  if (DemuxCalls* demux = room->demuxCalls()) {
    streamIdentifier = std::make_unique<SatelliteIdentifier>(*demux, room->demuxPath());
    follower = std::make_unique<LockFollower>(*streamIdentifier);
  }
  // Installed before room->start(), which may read it: a card asks it for the playing transponder.
  hostReceiver.install();
  eSkin::setActive(&skin);
  eMessageBox::clearMessageBoxes();
  room->start();
  // The finder's frontend readings pass the tap on their way to the receiver.
  hostReceiver.setFrontendSource(&tap);
  tap.onMeasurement = [this] { measured(); };
  tap.onAudioWritten = [this](const int8_t* samples, long accepted) {
    toneWritten(samples, accepted);
  };
  tap.onSleep = [this] {
    if (onModuleSleep)
      onModuleSleep();
  };
  // Some receivers know what the person must be told only once they lock: the notice comes
  // when it is known, before or at the first reading that shows it.
  tellNoticeOnce();
}

// noticeTold is set only after a non-empty line is printed, so a notice not known yet is asked for
// again at each reading.
void FinderSession::tellNoticeOnce() {
  if (noticeTold)
    return;
  const std::string line = room->notice();
  if (line.empty())
    return;
  std::fprintf(stderr, "vevovuvado-desktop: %s\n", line.c_str());
  noticeTold = true;
}

void FinderSession::toneWritten(const int8_t* samples, long accepted) {
  if (!onToneWritten)
    return;
  // The device appends what it accepts to its queue: the block ends where the queue ends now.
  const int64_t now = loop().nowUs();
  // Positions are in samples on the device's timeline, one byte each: at now 2,000,000 us and
  // kRate 12000 the clock is at sample 24000; with 600 bytes queued the queue ends at 24600, and a
  // 200-byte block just accepted began at 24400.
  const int64_t queueEnd = now * OssAudioModel::kRate / 1000000 + room->audio().queuedBytes();
  onToneWritten(now, queueEnd - accepted, samples, static_cast<size_t>(accepted));
}

// Detaches the skin, frontend source and input driver so no host global points into this session
// once it is gone.
FinderSession::~FinderSession() {
  // The module stays loaded: the tone thread it started may still be on its way out of
  // pthread_exit, and unmapping its code under it would crash the process at exit.
  eSkin::setActive(nullptr);
  hostReceiver.setFrontendSource(nullptr);
  loop().setInputDriver(nullptr);
}

bool FinderSession::loadModule(const std::string& path, std::string* error) {
  // RTLD_NOW resolves every symbol at load, so an unresolved one fails here with dlerror's reason
  // rather than during the run.
  module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* reason = dlerror();
    *error = path + ": cannot load the plug-in module: " + (reason ? reason : "unknown reason");
    return false;
  }
  pluginExec = reinterpret_cast<PluginExec>(dlsym(module, "plugin_exec"));
  if (!pluginExec) {
    *error = path + ": the module has no plugin_exec";
    return false;
  }
  return true;
}

// The input driver is set only for the call; with no entry point loaded the result is -1.
int FinderSession::runPlugin(eInputDriver& driver) {
  loop().setInputDriver(&driver);
  const int result = pluginExec ? pluginExec(nullptr) : -1;
  loop().setInputDriver(nullptr);
  // On a card the tune back is a chain of timers, 15 ms apart: ending the program at once would
  // close the frontend halfway through the switch commands. The limit only guards the exit
  // against a loop that stopped firing timers.
  constexpr int64_t kTuneBackLimitUs = 1'000'000;
  // Waits at most one second of loop time for the receiver to finish sending the tune.
  const int64_t giveUpUs = loop().nowUs() + kTuneBackLimitUs;
  while (room->sendingTune() && loop().nowUs() < giveUpUs)
    loop().waitForWork(giveUpUs);
  return result;
}

// Runs inside the finder's measurement: the truth and, on satellite, the tone figure from the
// tap's noise value are taken now.
void FinderSession::measured() {
  Reading reading;
  reading.timeMs = loop().nowMs();
  const ReceiverTruth truth = room->truth();
  reading.trueSnrDb = truth.snrDb;
  reading.modelLocked = truth.locked;
  reading.azimuthDeg = truth.azimuthDeg;
  reading.elevationDeg = truth.elevationDeg;
  if (room->mode() == FinderMode::satellite) {
    reading.hasSnrSound = true;
    reading.snrSound = snrSoundForNoise(tap.noiseRead());
  }
  // The finder writes its widgets after this point of its refresh: read them once it is over.
  const int64_t measuredUs = loop().nowUs();
  // callLater with 0 defers record() until the refresh has returned to the loop; the reading
  // travels by copy.
  loop().callLater(0, [this, reading, measuredUs] { record(reading, measuredUs); });
}

// Widgets first, then the identification, which uses the reading's lock, then history, peak and
// CSV; toneOn needs the sound box ticked and the audio device held open.
void FinderSession::record(Reading reading, int64_t measuredUs) {
  eWidget* finder = finderWindow();
  readFinderWidgets(finder, &reading);
  followStream(&reading);
  reading.toneOn = boxTicked(finder, "sound") && room->audio().openDescriptors() > 0;
  // The chart's point and the CSV's row are made once, for the panel, the file and the page.
  const SignalPoint point = signalPoint(reading);
  const std::string row = csvRow(reading);
  history.add(point);
  if (room->mode() != FinderMode::none)
    peak.offer(shownSnr(reading), reading.azimuthDeg, reading.elevationDeg);
  // csvFailed never clears, so one failed row keeps csvWritten() false for good.
  if (csv.isOpen() && !csv.writeRow(row))
    csvFailed = true;
  tellNoticeOnce();
  if (onRefresh)
    onRefresh(reading, measuredUs);
  if (onRecorded)
    onRecorded(reading, point, row);
  lastReading = std::move(reading);
}

void FinderSession::followStream(Reading* reading) {
  if (!follower)
    return;
  std::optional<TunedStream> tuned;
  const eTransponder* tp = tunedTransponder();
  if (room->mode() == FinderMode::satellite && tp && tp->satellite.valid) {
    tuned = TunedStream{static_cast<uint64_t>(hostReceiver.tuneCount()), tp->satellite.frequency,
                        tp->satellite.polarisation, tp->satellite.orbital_position};
  }
  follower->refresh(tuned, reading->lock == BoxState::ticked, loop().nowMs());
  reading->identification = streamIdentifier->identification();
  // Tried at each confirmed reading until it succeeds; scanWritten then stops it, and scanSaid
  // keeps the last line.
  if (!scanPath.empty() && !scanWritten && reading->identification &&
      reading->identification->state == IdentificationState::kConfirmed)
    scanWritten = scanTo(scanPath, &scanSaid);
}

std::string FinderSession::whyNoScan() const {
  const std::optional<Identification>& id =
      streamIdentifier ? streamIdentifier->identification() : std::nullopt;
  // Only the tuned satellite's own table: a neighbour's would list the wrong satellite.
  if (id && id->state == IdentificationState::kWrong && id->position)
    return "the dish sees " + orbitalPositionName(*id->position) + ", not " +
           orbitalPositionName(id->expected) + ": nothing scanned";
  return "no network table has confirmed the satellite chosen: nothing scanned";
}

bool FinderSession::scanTo(const std::string& path, std::string* said) {
  const std::optional<Identification>& id =
      streamIdentifier ? streamIdentifier->identification() : std::nullopt;
  // Needs a confirmed identification, its network table and a position; otherwise said gets
  // whyNoScan().
  if (!id || id->state != IdentificationState::kConfirmed || !streamIdentifier->network() ||
      !id->position) {
    *said = whyNoScan();
    return false;
  }
  const std::vector<SatelliteDelivery> found =
      scanTransponders(*streamIdentifier->network(), *id->position, room->demodulatorReach());
  // On success the line counts the transponders, singular for exactly one.
  if (!writeChannelFile(path, found, said))
    return false;
  *said = "wrote " + std::to_string(found.size()) + " transponder" +
          (found.size() == 1 ? "" : "s") + " of " + orbitalPositionName(*id->position) + " to " +
          shownPath(path);
  return true;
}

bool FinderSession::writeScan(const std::string& path, std::string* error) {
  std::string said;
  if (scanTo(path, &said))
    return true;
  *error = said;
  return false;
}

const eTransponder* FinderSession::tunedTransponder() {
  // What the finder tuned last; before its first tune, what the receiver plays.
  return hostReceiver.lastTuned() ? hostReceiver.lastTuned() : hostReceiver.currentTransponder();
}

// With nothing tuned the file name is made from position 0; the line is returned whether or not a
// file was written.
std::string FinderSession::scanKey() {
  const eTransponder* tp = tunedTransponder();
  const std::string path =
      "scan-" + orbitalPositionName(tp ? tp->satellite.orbital_position : 0) + ".conf";
  std::string said;
  scanTo(path, &said);
  return said;
}

std::string FinderSession::scanReport() const {
  return scanWritten || !scanSaid.empty() ? scanSaid : whyNoScan();
}

bool FinderSession::recordCsv(const std::string& path, std::string* error) {
  return csv.open(path, error);
}

Image FinderSession::screen() {
  return renderScreen(finderWindow(), visibleMessageBoxes());
}

// Positions are in tenths of a degree: 192 becomes 19.2. The dish direction is added only with an
// aimed position and both errors not NaN.
std::optional<PointingNow> FinderSession::pointingNow() const {
  if (!where)
    return std::nullopt;
  const eTransponder* tuned =
      hostReceiver.lastTuned() ? hostReceiver.lastTuned() : hostReceiver.currentTransponder();
  if (!tuned || !tuned->satellite.valid)
    return std::nullopt;
  const int position = tuned->satellite.orbital_position;
  const std::string name = orbitalPositionName(position);
  PointingNow now{
      pointAt(where->site, {name, name, position / 10.0}, where->declination, where->dishOffset),
      where->declination, std::nullopt};
  const std::optional<int> aimed = room->aimedOrbitalPosition();
  const double azimuthError = room->azimuthErrorDeg();
  const double elevationError = room->elevationErrorDeg();
  if (aimed && !std::isnan(azimuthError) && !std::isnan(elevationError))
    now.dish = dishDirection(where->site, *aimed / 10.0, azimuthError, elevationError);
  return now;
}

PanelView FinderSession::panel() const {
  PanelCommon common;
  common.pointing = pointingNow();
  common.finder = finderWindow();
  common.audioOpen = room->audio().openDescriptors() > 0;
  common.history = &history;
  common.lastReading = lastReading ? &*lastReading : nullptr;
  common.peak = &peak;
  common.notice = notice;
  return composePanel(*room, common);
}

Image FinderSession::window(int width, int height) {
  return renderWindow(screen(), panel(), width, height);
}

bool FinderSession::writePlot(const std::string& path, std::string* error) {
  PlotOptions options;
  options.shownInPercent = room->mode() == FinderMode::terrestrial;
  options.relative = shownSnrUnit(*room) == "relative";
  options.lockThresholdDb = room->lockThresholdDb();
  options.hasTruth = room->knowsTruth();
  std::string reason;
  if (!::writePng(renderSignalPlot(history.run(), options), path, &reason)) {
    *error = path + ": cannot write the plot: " + reason;
    return false;
  }
  return true;
}

bool FinderSession::recordSound(const std::string& path, std::string* error) {
  if (!wav.open(path, OssAudioModel::kRate, error))
    return false;
  room->audio().setPlayedSink([this](const int8_t* s, size_t n) { playedSound(s, n); });
  return true;
}

void FinderSession::listenToSound() {
  listening = true;
  room->audio().setPlayedSink([this](const int8_t* s, size_t n) { playedSound(s, n); });
}

// Runs in the audio device's lock: the WAV gets every block, the listener buffer only after
// listenToSound(), under heardMutex since takeSound() swaps it out.
void FinderSession::playedSound(const int8_t* samples, size_t count) {
  wav.append(samples, count);
  if (listening) {
    std::lock_guard<std::mutex> lock(heardMutex);
    heard.insert(heard.end(), samples, samples + count);
  }
}

// Flushes what has played up to now, then swaps the buffer out, leaving it empty.
std::vector<int8_t> FinderSession::takeSound() {
  room->audio().flushPlayed(loop().nowUs());
  std::lock_guard<std::mutex> lock(heardMutex);
  std::vector<int8_t> out;
  out.swap(heard);
  return out;
}

// The sink is detached after the last flush and before close, so no block reaches a closed file.
bool FinderSession::finishSound(std::string* error) {
  if (!wav.isOpen())
    return true;
  room->audio().flushPlayed(loop().nowUs());
  room->audio().setPlayedSink(nullptr);
  return wav.close(error);
}

// A modal box over the finder is searched first, so scripts reach its widgets.
eWidget* FinderSession::findWidget(const std::string& name) {
  if (eWidget* modal = loop().topModal()) {
    if (eWidget* found = modal->getTLW()->search(name))
      return found;
  }
  eWidget* finder = finderWindow();
  return finder ? finder->search(name) : nullptr;
}

// The receiver decides whether its panel rows go in; identification is null before any reading.
bool FinderSession::writeDump(const std::string& path, std::string* error) {
  nlohmann::json state = dumpState(finderWindow(), hostReceiver, room->openDescriptors(),
                                   room->audio(), loop().nowMs());
  // What the panel says and no widget of the finder shows (a card, its path, what is wrong)
  // belongs in the dump too.
  if (room->panelInDump()) {
    const PanelView shown = panel();
    nlohmann::json rows = nlohmann::json::array();
    for (const PanelRow& row : shown.rows)
      rows.push_back({{"label", row.label}, {"value", row.value}});
    state["panel"] = {{"title", shown.title}, {"rows", rows}};
  }
  // Which satellite the stream said it is at the last refresh (null before a lock).
  if (streamIdentifier)
    state["identification"] =
        identificationJson(lastReading ? lastReading->identification : std::nullopt);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out)
    out << state.dump(2) << "\n";
  if (!out) {
    *error = shownPath(path) + ": cannot write the dump";
    return false;
  }
  return true;
}

// ::writePng names the global function this member shares its name with.
bool FinderSession::writePng(const std::string& path, std::string* error) {
  std::string reason;
  if (!::writePng(screen(), path, &reason)) {
    *error = shownPath(path) + ": cannot write the image: " + reason;
    return false;
  }
  return true;
}

bool FinderSession::writeWindowPng(const std::string& path, int width, int height,
                                   std::string* error) {
  std::string reason;
  if (!::writePng(window(width, height), path, &reason)) {
    *error = shownPath(path) + ": cannot write the image: " + reason;
    return false;
  }
  return true;
}
