/*
 * Answers the module's device calls from a real DVB card through SeamState. open picks a
 * DescriptorKind by path and stores the Descriptor under a made-up number; read, write and ioctl
 * find it through dispatch, which holds the seam's mutex unless the kind runs without it. The
 * eFrontendSource readings serve a statistic under that mutex. trouble, carrierStatus,
 * frequencyReadBack and cardGone report what those calls left in SeamState. Host callbacks are
 * gathered into a HostSide before the mutex is taken.
 */
#include "pc_devices.h"

#include <time.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "device_override.h"
#include "driver_status.h"
#include "frontend_statistics.h"
#include "seam_state.h"

namespace {
std::string errorText(int error) {
  // The returned pointer becomes a std::string before `buffer` goes out of scope, so the text
  // outlives the call.
  char buffer[128];
  // The GNU strerror_r: returns the text, in `buffer` or a static string.
  return strerror_r(error, buffer, sizeof buffer);
}

// One SystemCardCalls, created on first use and shared by every PcDevices built without calls of
// its own.
CardCalls& systemCalls() {
  static SystemCardCalls calls;
  return calls;
}
}  // namespace

// Relies on SeamState's member order: `config` is moved in before `statistics` reads
// config.frontendFd, and `emulated` exists before `statistics` takes it. Off the registers path
// the bus is given an empty device name.
SeamState::SeamState(PcDeviceConfig c, CardCalls& cardCalls)
    : config(std::move(c)),
      calls(cardCalls),
      statistics(cardCalls, config.frontendFd, config.frontendType,
                 config.path != ReadingPath::registers, emulated),
      bus(cardCalls, config.path == ReadingPath::registers ? config.i2cDevice : std::string()) {
  // Every chip other than the STV0288, terrestrial and none included, gets the STV0299B's
  // no-signal table.
  noSignal = cardmath::noSignalRegisters(config.chip == DemodChip::STV0288 ? DemodChip::STV0288
                                                                           : DemodChip::STV0299B);
  // A gone card still identifies at register 0x00 as the chip the probe found.
  if (probedIdentification())
    noSignal[demodregisters::kIdentificationRegister] = *probedIdentification();
}

// An unset callback leaves that field of HostSide at its default.
HostSide SeamState::host() const {
  HostSide h;
  if (config.lnbVoltage)
    h.lnbVolts = config.lnbVoltage();
  if (config.requestedFrequency)
    h.requestedKHz = config.requestedFrequency();
  return h;
}

// Only the two satellite chips have an identification; otherwise register 0x00 is passed through
// unchanged.
std::optional<uint8_t> SeamState::probedIdentification() const {
  switch (config.chip) {
    case DemodChip::STV0299B:
      return demodregisters::kStv0299bId;
    case DemodChip::STV0288:
      return demodregisters::kStv0288Id;
    case DemodChip::terrestrial:
    case DemodChip::none:
      break;
  }
  return std::nullopt;
}

// Checks run from the worst case down: a gone card hides every other failure, and a statistics
// failure is named before a frequency failure. Before the first refresh, the relative path already
// warns of no dB, while the dB path says nothing.
std::string SeamState::trouble() const {
  if (frontendGone(statistics.failure()) || frontendGone(frequencyFailure) ||
      (realBus() && bus.gone()))
    return "the card is gone: no signal";
  const int frontendFailure = statistics.failure() != 0 ? statistics.failure() : frequencyFailure;
  if (frontendFailure != 0)
    return "the card's frontend does not answer: " + errorText(frontendFailure);
  if (realBus()) {
    if (bus.failure() != 0)
      return "the demodulator does not answer on " + config.i2cDevice + ": " +
             errorText(bus.failure());
    if (!bus.combined())
      return "the card's bus takes no combined transfers: each register is read in two, "
             "between which the driver's own may come";
    return "";
  }
  const std::string noDb = "the card reports no dB: its relative SNR is shown over " +
                           cardmath::scaleText(statistics.fullScaleDb());
  if (!statistics.refreshed())
    return config.path == ReadingPath::statisticsRelative ? noDb : "";
  if (statistics.now().cnr.scale == cardmath::CardFigure::Scale::relative)
    return noDb;
  if (statistics.now().cnr.scale == cardmath::CardFigure::Scale::none)
    return "the card gives no SNR now";
  return "";
}

PcDevices::PcDevices(PcDeviceConfig config) : PcDevices(std::move(config), systemCalls()) {}

PcDevices::PcDevices(PcDeviceConfig config, CardCalls& calls)
    : state(std::make_unique<SeamState>(std::move(config), calls)) {}

// The global override is cleared only while it still points at this seam.
PcDevices::~PcDevices() {
  // Never leave a dangling seam behind.
  if (vevovuvado_device_override() == this)
    installDevices(nullptr);
}

OssAudioModel& PcDevices::audio() {
  return state->audio;
}

std::string PcDevices::trouble() const {
  std::lock_guard<std::mutex> lock(state->mutex);
  return state->trouble();
}

std::optional<uint32_t> PcDevices::carrierStatus() const {
  std::lock_guard<std::mutex> lock(state->mutex);
  const SeamState& s = *state;
  if (s.realBus()) {
    // With a driver that reads a signal register, both bytes must be known; with none, the status
    // byte alone is enough and the signal counts as 0.
    if (!s.chipStatus ||
        (driverstatus::rulesOf(s.config.chip).signalRegister >= 0 && !s.chipSignal))
      return std::nullopt;
    return driverstatus::kernelStatus(s.config.chip, *s.chipStatus, s.chipSignal.value_or(0));
  }
  if (!s.statistics.refreshed() || !s.statistics.now().answered)
    return std::nullopt;
  return s.statistics.now().status;
}

uint32_t PcDevices::frequencyReadBack() const {
  std::lock_guard<std::mutex> lock(state->mutex);
  const SeamState& s = *state;
  // The refresh's own read-back is preferred when nonzero; otherwise the value from the module's
  // last FE_GET_FRONTEND is used.
  if (!s.realBus() && s.statistics.refreshed() && s.statistics.now().answered &&
      s.statistics.now().frequencyKHz != 0)
    return s.statistics.now().frequencyKHz;
  return s.readBack;
}

int PcDevices::openDescriptors() const {
  std::lock_guard<std::mutex> lock(state->mutex);
  return static_cast<int>(state->descriptors.size());
}

bool PcDevices::cardGone() const {
  std::lock_guard<std::mutex> lock(state->mutex);
  return frontendGone(state->statistics.failure()) || frontendGone(state->frequencyFailure) ||
         (state->realBus() && state->bus.gone());
}

void PcDevices::reattach(int frontendFd, const std::string& i2cDevice) {
  std::lock_guard<std::mutex> lock(state->mutex);
  SeamState& s = *state;
  s.config.frontendFd = frontendFd;
  s.statistics.setFrontend(frontendFd);
  // Clears the old frequency error so that cardGone and trouble stop reporting the unplugged card
  // through it.
  s.frequencyFailure = 0;
  if (s.config.path == ReadingPath::registers) {
    s.config.i2cDevice = i2cDevice;
    s.bus.moveTo(i2cDevice);
  }
}

int PcDevices::open(const char* path, int flags) {
  SeamState& s = *state;
  const std::string where = path ? path : "";
  Descriptor d;
  // An unknown path fails before any lock is taken.
  if (where == devpath::kAudio) {
    d.kind = &kAudio;
  } else if (where == devpath::kI2cBus) {
    d.kind = s.realBus() ? &kCardBus : &kEmulatedBus;
  } else if (where == devpath::kFrontend) {
    d.kind = &kOldFrontend;
  } else {
    return -1;
  }
  std::unique_lock<std::mutex> lock(s.mutex, std::defer_lock);
  // Audio opens without the seam's lock, but the descriptor map is always changed under it. A
  // failed open stores nothing, and numbers start at 1000 and are never reused.
  if (d.kind->underSeamLock)
    lock.lock();
  if (!d.kind->open(s, d, flags))
    return -1;
  if (!lock.owns_lock())
    lock.lock();
  const int fd = s.nextFd++;
  s.descriptors[fd] = d;
  return fd;
}

// Finds `fd` under the seam's lock; for a kind that runs without it, lets go of the lock and
// works on a copy of the descriptor.
template <class Call>
auto PcDevices::dispatch(int fd, Call call) -> decltype(call(std::declval<Descriptor&>())) {
  std::unique_lock<std::mutex> lock(state->mutex);
  auto it = state->descriptors.find(fd);
  // An unknown or closed number fails like a bad descriptor. The copy works because the audio
  // operations change nothing in the Descriptor.
  if (it == state->descriptors.end())
    return -1;
  if (it->second.kind->underSeamLock)
    return call(it->second);
  Descriptor copy = it->second;
  lock.unlock();
  return call(copy);
}

int PcDevices::close(int fd) {
  SeamState& s = *state;
  Descriptor d;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.descriptors.find(fd);
    if (it == s.descriptors.end())
      return -1;
    d = it->second;
    // The entry is removed before close runs, so no other call can find a descriptor that is half
    // closed; audio is closed after the lock is released.
    s.descriptors.erase(it);
    if (d.kind->underSeamLock)
      d.kind->close(s, d);
  }
  if (!d.kind->underSeamLock)
    d.kind->close(s, d);
  return 0;
}

ssize_t PcDevices::read(int fd, void* buf, size_t count) {
  // Host callbacks run here, before dispatch takes the seam's lock.
  const HostSide h = state->host();
  return dispatch(fd, [&](Descriptor& d) { return d.kind->read(*state, d, buf, count, h); });
}

ssize_t PcDevices::write(int fd, const void* buf, size_t count) {
  return dispatch(fd, [&](Descriptor& d) { return d.kind->write(*state, d, buf, count); });
}

int PcDevices::ioctl(int fd, unsigned long request, void* arg) {
  const HostSide h = state->host();
  return dispatch(fd, [&](Descriptor& d) { return d.kind->ioctl(*state, d, request, arg, h); });
}

void PcDevices::sleepMicroseconds(unsigned long us) {
  // For example, 1,500,000 µs becomes {1 s, 500,000,000 ns}. On EINTR, nanosleep leaves the
  // remaining time in `left` and the loop sleeps again; any other error ends the wait early.
  timespec left{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int PcDevices::createThread(pthread_t* thread, const pthread_attr_t* attr, void* (*entry)(void*),
                            void* arg) {
  return pthread_create(thread, attr, entry, arg);
}

void PcDevices::beforeBusyWait() {}

int PcDevices::snr() {
  const HostSide h = state->host();
  std::lock_guard<std::mutex> lock(state->mutex);
  // serve may refresh the frontend's statistics before the figure is taken, so the value returned
  // belongs to the refresh that served it.
  state->statistics.serve(StatisticsChip::snrReading, h);
  return state->statistics.snr();
}

int PcDevices::signalStrength() {
  const HostSide h = state->host();
  std::lock_guard<std::mutex> lock(state->mutex);
  state->statistics.serve(StatisticsChip::strengthReading, h);
  return state->statistics.signalStrength();
}

int PcDevices::ber() {
  const HostSide h = state->host();
  std::lock_guard<std::mutex> lock(state->mutex);
  state->statistics.serve(StatisticsChip::berReading, h);
  return state->statistics.ber();
}

unsigned PcDevices::status() {
  const HostSide h = state->host();
  std::lock_guard<std::mutex> lock(state->mutex);
  state->statistics.serve(StatisticsChip::statusReading, h);
  return state->statistics.status();
}
