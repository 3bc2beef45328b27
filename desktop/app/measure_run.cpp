/*
 * Runs a timed measurement of the finder as a scenario that the driver calls at each idle turn.
 * The first call turns the sound on, puts the dish on the beam and plans when to move it; after
 * the warm-up the CPU clocks and resident memory are sampled, and the planned moves alternate the
 * dish between on-axis and half the beamwidth off. Callbacks set in the constructor record each
 * refresh, each tone block and the tone thread's CPU clock, and frameShown records frame times.
 * result turns these records into summaries over the measured span. The destructor clears the
 * callbacks, because they capture this object.
 */
#include "measure_run.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {
constexpr int64_t kWarmUpUs = 1500000;
constexpr int64_t kChangeEveryUs = 1000000;
// Within its second a change comes this much later than the one before, modulo a refresh
// period (the golden ratio's fraction of 250 ms): the changes fall evenly over the phase of the
// refresh timer, as a person's would, and not always at the same distance before a refresh.
constexpr double kChangePhaseStep = 0.6180339887;
constexpr double kRefreshUs = 250000;
// The last change comes at least this long before the end: a new pitch can take
// 250 ms (the next refresh) + 341.25 ms (the tone's bound) to play.
constexpr int64_t kLastChangeBeforeEndUs = 750000;

// Milliseconds on `clock`, or -1 when it cannot be read; the tone CPU figures are left out when
// their first reading is negative.
double clockMs(clockid_t clock) {
  timespec ts{};
  if (clock_gettime(clock, &ts) != 0)
    return -1.0;
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The second field of statm is resident pages, so 1000 pages of 4096 bytes give 4000 KiB; 0 when
// the file cannot be read.
long residentKiBNow() {
  long pages = 0;
  long resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm)
    return 0;
  const int got = std::fscanf(statm, "%ld %ld", &pages, &resident);
  std::fclose(statm);
  return got == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// CPU time as a share of wall time: 150 ms of CPU over 1000000 µs is 15 percent; 0 for an empty
// span.
double percentOf(double cpuMs, int64_t wallUs) {
  return wallUs > 0 ? 100.0 * cpuMs / (static_cast<double>(wallUs) / 1000.0) : 0.0;
}

// Blocks of the tone for the whole run, with room to spare: 12000 samples a second in blocks
// of 1024, and a block more for every pass that writes less.
size_t toneCapacity(int64_t measuredUs) {
  // For 10 s measured: (10 + 1.5 + 10) s × 12000 / 1024 × 2 ≈ 503.9, so 503 + 64 = 567 blocks.
  const double seconds = static_cast<double>(measuredUs + kWarmUpUs) / 1e6 + 10.0;
  return static_cast<size_t>(seconds * 12000.0 / 1024.0 * 2.0) + 64;
}
}  // namespace

MeasureRun::MeasureRun(FinderSession& s, double seconds)
    : simulation(s),
      measuredUs(static_cast<int64_t>(std::llround(seconds * 1e6))),
      tone(toneCapacity(measuredUs)) {
  // Half the beamwidth: the signal drops by 3 dB there.
  if (simulation.receiver().canMoveDish())
    offsetDeg = simulation.receiver().beamwidthDeg() / 2;
  // Room for one refresh every 200 ms, plus spare.
  refreshes.reserve(static_cast<size_t>(measuredUs / 200000) + 64);
  simulation.onRefresh = [this](const Reading& reading, int64_t measured) {
    RefreshRecord r;
    r.measuredUs = measured;
    r.shownUs = simulation.loop().nowUs();
    r.hasStep = reading.hasSnrSound;
    r.step = reading.snrSound;
    refreshes.push_back(r);
  };
  simulation.onToneWritten = [this](int64_t writtenUs, int64_t firstSample, const int8_t* samples,
                                    size_t count) {
    tone.add(writtenUs, firstSample, samples, count);
  };
  // Stores the CPU clock of the thread that calls it, once; the release store publishes toneClock
  // to the acquire loads on the thread that measures.
  simulation.onModuleSleep = [this] {
    if (toneClockKnown.load(std::memory_order_acquire))
      return;
    clockid_t clock;
    if (pthread_getcpuclockid(pthread_self(), &clock) == 0) {
      toneClock = clock;
      toneClockKnown.store(true, std::memory_order_release);
    }
  };
}

MeasureRun::~MeasureRun() {
  simulation.onRefresh = nullptr;
  simulation.onToneWritten = nullptr;
  simulation.onModuleSleep = nullptr;
}

// Even indices put the dish on the axis and odd ones at the offset: begin uses 0, and the k-th
// planned change uses k + 1.
void MeasureRun::moveDish(int index) {
  simulation.receiver().setPointingError(index % 2 == 0 ? 0.0 : offsetDeg, 0.0);
}

void MeasureRun::begin(eMainloop& loop) {
  started = true;
  soundOnUs = loop.nowUs();
  // The tone is written only with the sound box checked; soundOnUs is where underrun counting
  // begins.
  if (auto* sound = dynamic_cast<eCheckbox*>(simulation.findWidget("sound"))) {
    if (!sound->isChecked())
      sound->toggle();
  }
  if (simulation.receiver().canMoveDish())
    moveDish(0);
  fromUs = loop.nowUs() + kWarmUpUs;
  toUs = fromUs + measuredUs;
  if (simulation.receiver().canMoveDish()) {
    // For a 10 s run: k = 1 comes at fromUs + 1 s + 154.5 ms, k = 2 at + 2 s + 59 ms; k = 9 at
    // 9.14 s is still before 9.25 s, k = 10 is not, so 10 changes.
    for (int k = 0;; ++k) {
      const double phase = std::fmod(k * kChangePhaseStep, 1.0) * kRefreshUs;
      const int64_t at = fromUs + k * kChangeEveryUs + static_cast<int64_t>(phase);
      if (at > toUs - kLastChangeBeforeEndUs)
        break;
      changeTimes.push_back(at);
    }
  }
  changesUs.reserve(changeTimes.size());
  framesUs.reserve(static_cast<size_t>(measuredUs / 16667) + 64);
}

void MeasureRun::startMeasuring() {
  measuring = true;
  residentKiB[0] = residentKiBNow();
  guiCpuMs[0] = clockMs(CLOCK_THREAD_CPUTIME_ID);
  processCpuMs[0] = clockMs(CLOCK_PROCESS_CPUTIME_ID);
  if (toneClockKnown.load(std::memory_order_acquire))
    toneCpuMs[0] = clockMs(toneClock);
}

void MeasureRun::finish() {
  if (measuring)
    stopMeasuring();
}

void MeasureRun::stopMeasuring() {
  measuring = false;
  ended = true;
  endUs = simulation.loop().nowUs();
  guiCpuMs[1] = clockMs(CLOCK_THREAD_CPUTIME_ID);
  processCpuMs[1] = clockMs(CLOCK_PROCESS_CPUTIME_ID);
  if (toneCpuMs[0] >= 0)
    toneCpuMs[1] = clockMs(toneClock);
  residentKiB[1] = residentKiBNow();
}

// Before fromUs it asks to be woken at fromUs; while measuring, at toUs or at the next planned
// change, whichever is earlier.
int64_t MeasureRun::act(eMainloop& loop, bool* finished) {
  if (!started)
    begin(loop);
  const int64_t now = loop.nowUs();
  if (ended) {
    *finished = true;
    return INT64_MAX;
  }
  if (!measuring && now >= fromUs)
    startMeasuring();
  // Every change that fell due since the last turn is made now and stamped with the actual time,
  // not the planned one, so the delays count from when the dish really moved.
  while (nextChange < changeTimes.size() && now >= changeTimes[nextChange]) {
    moveDish(static_cast<int>(nextChange) + 1);
    changesUs.push_back(now);
    ++nextChange;
  }
  if (now >= toUs) {
    stopMeasuring();
    *finished = true;
    return INT64_MAX;
  }
  int64_t next = measuring ? toUs : fromUs;
  if (nextChange < changeTimes.size())
    next = std::min(next, changeTimes[nextChange]);
  return next;
}

void MeasureRun::frameShown(int64_t us) {
  framesUs.push_back(us);
}

MeasureResult MeasureRun::result(const std::string& receiver, bool window) const {
  MeasureResult r;
  r.receiver = receiver;
  r.window = window;
  // A run ended early through finish counts only up to endUs.
  const int64_t end = std::min(toUs, endUs);
  r.seconds = static_cast<double>(std::max<int64_t>(0, end - fromUs)) / 1e6;
  r.dishChanges = static_cast<int>(changesUs.size());
  r.offsetDeg = offsetDeg;
  r.refreshPeriodMs = summarize(refreshPeriodsMs(refreshes, fromUs, end));
  r.displayDelayMs = summarize(displayDelaysMs(changesUs, refreshes, framesUs));
  const DesktopReceiver& measured = simulation.receiver();
  // Tone delays, pitch errors and underruns are computed only in satellite mode on a receiver with
  // an audio device.
  if (measured.mode() == FinderMode::satellite && measured.hasAudioDevice()) {
    const std::vector<ToneBlocks::Block> blocks = tone.blocks();
    r.toneDelayMs = summarize(toneDelaysMs(changesUs, refreshes, blocks));
    r.pitchErrorHz = summarize(pitchErrorsHz(refreshes, blocks, fromUs, end));
    r.toneUnderruns = underruns(blocks, soundOnUs, fromUs, end);
  }
  r.frames = static_cast<unsigned long>(std::count_if(
      framesUs.begin(), framesUs.end(), [&](int64_t us) { return us >= fromUs && us < end; }));
  const int64_t wall = end - fromUs;
  r.guiCpuPercent = percentOf(guiCpuMs[1] - guiCpuMs[0], wall);
  r.processCpuPercent = percentOf(processCpuMs[1] - processCpuMs[0], wall);
  if (toneCpuMs[0] >= 0 && toneCpuMs[1] >= 0)
    r.toneCpuPercent = percentOf(toneCpuMs[1] - toneCpuMs[0], wall);
  r.residentBeforeKiB = residentKiB[0];
  r.residentAfterKiB = residentKiB[1];
  return r;
}
