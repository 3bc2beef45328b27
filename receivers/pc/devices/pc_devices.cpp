#include "pc_devices.h"

#include <fcntl.h>
// <linux/dvb/frontend.h> uses the ioctl macros without including their header.
#include <sys/ioctl.h>
#include <time.h>

#include <linux/dvb/frontend.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "card_calls.h"
#include "device_override.h"
#include "frontend_statistics.h"
#include "i2c_bus_model.h"
#include "seam/device_requests.h"
#include "statistics_registers.h"

using cardmath::EmulatedChip;
using cardmath::SecondDevice;

namespace {
constexpr uint8_t kStv0288Identification = 0x11;

// The frontend readings a refresh serves once each, numbered apart from the bus registers
// (address * 256 + register).
enum SourceReading { kSourceSnr = 0x10000, kSourceStrength, kSourceBer, kSourceStatus };

int busKey(int address, int reg) {
  return address * 256 + reg;
}

// What the host says at the moment of a call. Asked before the seam takes its lock, so a host
// callback that waits for a lock of the host's own never waits under the seam's.
struct HostSide {
  int lnbVolts = 0;
  uint32_t requestedKHz = 0;
};

std::string errorText(int error) {
  char buffer[128];
  // The GNU strerror_r: returns the text, in `buffer` or a static string.
  return strerror_r(error, buffer, sizeof buffer);
}
}  // namespace

struct PcDevices::State {
  State(PcDeviceConfig c, CardCalls* injected)
      : config(std::move(c)), calls(injected ? injected : &systemCalls) {}

  enum class Kind { bus, frontend, audio };
  struct Descriptor {
    Kind kind = Kind::bus;
    int handle = -1;   // on the emulated bus or the audio model
    int realFd = -1;   // the card's own bus (registers path)
    int address = -1;  // the selected I2C address
    int reg = -1;      // the register the next read starts at, -1 unknown
  };

  bool satellite() const { return config.frontendType != 2; }
  bool realBus() const { return config.path == ReadingPath::registers && satellite(); }
  double fullScaleDb() const {
    return satellite() ? cardmath::kSatelliteFullScaleDb : cardmath::kTerrestrialFullScaleDb;
  }
  bool locked() const { return (readings.status & FE_HAS_LOCK) != 0; }
  HostSide host() const {
    HostSide h;
    if (config.lnbVoltage)
      h.lnbVolts = config.lnbVoltage();
    if (config.requestedFrequency)
      h.requestedKHz = config.requestedFrequency();
    return h;
  }

  // The registers computed from the statistics; the rest of the emulated bus never changes.
  bool liveRegister(int address, int reg) const {
    if (!satellite())
      return address == SecondDevice::kAddress && reg == SecondDevice::kTerrestrialQuality;
    if (realBus() || address != EmulatedChip::kAddress)
      return false;
    for (int live : {EmulatedChip::kStatus, EmulatedChip::kAgc1, EmulatedChip::kSymbolRate,
                     EmulatedChip::kOffset, EmulatedChip::kAgc2, EmulatedChip::kErrors,
                     EmulatedChip::kNoise}) {
      if (reg == live)
        return true;
    }
    return false;
  }

  // Starts a refresh when there is none yet or this reading was served from the current one.
  void serve(int key, const HostSide& h) {
    if (!refreshed || served.count(key) != 0)
      refresh(h);
    served.insert(key);
  }

  void refresh(const HostSide& h) {
    FrontendRead read;
    if (config.frontendFd >= 0) {
      read = readFrontendStatistics(*calls, config.frontendFd);
    } else {
      read.failure = ENODEV;
    }
    statisticsFailure = read.failure;
    readings = read.readings;
    errors.reset();
    if (readings.answered && readings.bitErrorCounter) {
      // A count from the other counter than last time has no previous value to go from.
      if (readings.bitErrorCounterKind != lastCounterKind)
        lastCounter.reset();
      errors = cardmath::errorsSince(*readings.bitErrorCounter, lastCounter);
      lastCounter = readings.bitErrorCounter;
      lastCounterKind = readings.bitErrorCounterKind;
    } else if (readings.answered && readings.v3ErrorCount) {
      errors = *readings.v3ErrorCount;
    }
    served.clear();
    refreshed = true;
    writeRegisters(h);
  }

  void put(int reg, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
      const int shift = 8 * (width - 1 - i);
      emulated.setRegister(EmulatedChip::kAddress, reg + i,
                           static_cast<uint8_t>((value >> shift) & 0xFF));
    }
  }

  void writeRegisters(const HostSide& h) {
    using namespace cardmath;
    if (!satellite()) {
      emulated.setRegister(SecondDevice::kAddress, SecondDevice::kTerrestrialQuality,
                           terrestrialQualityRegister(cnrDb(readings.cnr, fullScaleDb())));
      return;
    }
    if (realBus())
      return;
    const uint16_t strength = strengthRelative(readings.strength);
    put(EmulatedChip::kStatus, statusRegister(readings.status, readings.innerFec), 1);
    put(EmulatedChip::kAgc1, agc1Register(strength), 1);
    put(EmulatedChip::kAgc2, agc2Register(strength), 2);
    put(EmulatedChip::kSymbolRate, symbolRateRegister(readings.symbolRate), 3);
    put(EmulatedChip::kOffset,
        static_cast<uint16_t>(offsetRegister(h.requestedKHz, readings.frequencyKHz)), 2);
    put(EmulatedChip::kErrors, errorRegister(locked(), errors.value_or(0)), 2);
    put(EmulatedChip::kNoise, noiseRegister(cnrDb(readings.cnr, fullScaleDb())), 2);
  }

  void noteBusFailure(int error, bool opening) {
    busFailure = error;
    busIsGone = busGone(error, opening);
  }
  // Asks the frontend (one DTV_FREQUENCY query) whether the card is still gone.
  bool frontendStillGone() {
    uint32_t kHz = 0;
    int failure = 0;
    if (readFrontendFrequency(*calls, config.frontendFd, &kHz, &failure))
      return false;
    return frontendGone(failure);
  }
  void noteBusSuccess() {
    busFailure = 0;
    busIsGone = false;
  }

  // The identification the module must see at register 0x00 of the real chip, if any.
  std::optional<uint8_t> probedIdentification() const {
    switch (config.chip) {
      case DemodChip::STV0299B:
        return EmulatedChip::kIdentification;
      case DemodChip::STV0288:
        return kStv0288Identification;
      case DemodChip::terrestrial:
      case DemodChip::none:
        break;
    }
    return std::nullopt;
  }

  ssize_t readRealBus(Descriptor& d, void* buf, size_t count) {
    const ssize_t got = calls->read(d.realFd, buf, count);
    if (got < 0) {
      noteBusFailure(errno, false);
      d.reg = -1;
      return -1;
    }
    noteBusSuccess();
    // The module tells the chips apart once per window, by register 0x00. An STV0299 reads
    // 0x80 there while in standby, which the module would take for an STV0288 and then read
    // every register at the other chip's address. The caller keeps the frontend open so the
    // driver keeps the chip awake, but the driver wakes it from its own thread after the open,
    // so a finder opened at once can still catch it asleep. A chip on a card's bus does not
    // change while the card is plugged in: the probe's identification is the truth. The
    // transfer itself still went to the chip, so a bus that fails still fails.
    if (got > 0 && d.reg == EmulatedChip::kIdentificationRegister && probedIdentification())
      static_cast<uint8_t*>(buf)[0] = *probedIdentification();
    if (d.reg >= 0)
      d.reg = static_cast<int>((static_cast<size_t>(d.reg) + static_cast<size_t>(got)) & 0xFF);
    return got;
  }

  ssize_t readEmulatedBus(Descriptor& d, void* buf, size_t count, const HostSide& h) {
    if (satellite() && d.address == SecondDevice::kAddress)
      emulated.setPlainReadByte(SecondDevice::kAddress, cardmath::polarisationByte(h.lnbVolts));
    if (d.reg >= 0 && liveRegister(d.address, d.reg)) {
      serve(busKey(d.address, d.reg), h);
      // With lock but no error figure of any kind the count is unknown: the read fails, as
      // an unreadable register does, rather than show a count the card never gave.
      if (satellite() && d.reg == EmulatedChip::kErrors && locked() && !errors)
        return -1;
    }
    const ssize_t got = emulated.read(d.handle, buf, count);
    if (got > 0 && d.reg >= 0)
      d.reg = static_cast<int>((static_cast<size_t>(d.reg) + static_cast<size_t>(got)) & 0xFF);
    return got;
  }

  std::string trouble() const {
    if (frontendGone(statisticsFailure) || frontendGone(frequencyFailure) ||
        (realBus() && busIsGone))
      return "the card is gone: no signal";
    const int frontendFailure = statisticsFailure != 0 ? statisticsFailure : frequencyFailure;
    if (frontendFailure != 0)
      return "the card's frontend does not answer: " + errorText(frontendFailure);
    if (realBus()) {
      if (busFailure != 0)
        return "the demodulator does not answer on " + config.i2cDevice + ": " +
               errorText(busFailure);
      return "";
    }
    const std::string scale = satellite() ? "0..19.2 dB" : "0..30 dB";
    const std::string noDb = "the card reports no dB: its relative SNR is shown over " + scale;
    if (!refreshed)
      return config.path == ReadingPath::statisticsRelative ? noDb : "";
    if (readings.cnr.scale == cardmath::CardFigure::Scale::relative)
      return noDb;
    if (readings.cnr.scale == cardmath::CardFigure::Scale::none)
      return "the card gives no SNR now";
    return "";
  }

  PcDeviceConfig config;
  SystemCardCalls systemCalls;
  CardCalls* calls;
  OssAudioModel audio;
  // The devices the seam answers itself: the emulated demodulator, the polarisation byte and
  // the terrestrial demodulator.
  I2cBusModel emulated;

  // The audio model has a lock of its own; this one guards everything else, card calls
  // included, so one refresh is read and served whole.
  mutable std::mutex mutex;
  std::map<int, Descriptor> descriptors;
  int nextFd = 1000;

  bool refreshed = false;
  cardmath::CardReadings readings;
  std::optional<uint64_t> errors;  // this refresh's count; none without any error figure
  std::optional<uint64_t> lastCounter;
  uint32_t lastCounterKind = 0;
  std::set<int> served;
  // The errno of the last statistics refresh and of the last frequency query, 0 for success.
  int statisticsFailure = 0;
  int frequencyFailure = 0;
  int busFailure = 0;  // the last real bus call's errno, 0 after a success
  bool busIsGone = false;
};

PcDevices::PcDevices(PcDeviceConfig config)
    : state(std::make_unique<State>(std::move(config), nullptr)) {
  State& s = *state;
  if (s.satellite()) {
    s.emulated.setPlainReadByte(SecondDevice::kAddress, 0);
    if (!s.realBus()) {
      s.emulated.setRegister(EmulatedChip::kAddress, EmulatedChip::kIdentificationRegister,
                             EmulatedChip::kIdentification);
      s.emulated.setRegister(EmulatedChip::kAddress, EmulatedChip::kAgcControl, 0);
    }
  } else {
    s.emulated.setRegister(SecondDevice::kAddress, SecondDevice::kIdentificationRegister,
                           SecondDevice::kTerrestrialIdentification);
  }
  // Until the first refresh the chip shows no signal.
  s.writeRegisters(HostSide{});
}

PcDevices::PcDevices(PcDeviceConfig config, CardCalls& calls) : PcDevices(std::move(config)) {
  state->calls = &calls;
}

PcDevices::~PcDevices() {
  // Never leave a dangling seam behind.
  if (vevovuvado_device_override() == this)
    installDevices(nullptr);
  for (auto& [fd, d] : state->descriptors) {
    if (d.realFd >= 0)
      state->calls->close(d.realFd);
  }
}

OssAudioModel& PcDevices::audio() {
  return state->audio;
}

std::string PcDevices::trouble() const {
  std::lock_guard<std::mutex> lock(state->mutex);
  return state->trouble();
}

int PcDevices::openDescriptors() const {
  std::lock_guard<std::mutex> lock(state->mutex);
  return static_cast<int>(state->descriptors.size());
}

int PcDevices::open(const char* path, int flags) {
  State& s = *state;
  const std::string where = path ? path : "";
  State::Descriptor d;
  if (where == devpath::kAudio) {
    if (s.audio.faults.open)
      return -1;
    d.kind = State::Kind::audio;
    d.handle = s.audio.open(flags);
    if (d.handle < 0)
      return -1;
    s.audio.countOpened();
    std::lock_guard<std::mutex> lock(s.mutex);
    const int fd = s.nextFd++;
    s.descriptors[fd] = d;
    return fd;
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  if (where == devpath::kI2cBus) {
    d.kind = State::Kind::bus;
    if (s.realBus()) {
      // A card pulled out comes back as a new adapter, perhaps on another bus number, and its
      // old number may go to another adapter: while the card's frontend says it is gone, the
      // bus it had is not opened again.
      if (s.busIsGone && s.frontendStillGone()) {
        errno = ENODEV;
        return -1;
      }
      // The module's own flags are the receiver's; the card's bus is opened as it needs.
      d.realFd = s.calls->open(s.config.i2cDevice.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      if (d.realFd < 0) {
        s.noteBusFailure(errno, true);
        return -1;
      }
      // The bus is there; whether the chip answers, only a transfer tells.
      s.busIsGone = false;
    }
    d.handle = s.emulated.open(flags);
  } else if (where == devpath::kFrontend) {
    // The module's queries go to the caller's descriptor; this one is only the seam's.
    if (s.config.frontendFd < 0)
      return -1;
    d.kind = State::Kind::frontend;
  } else {
    return -1;
  }
  const int fd = s.nextFd++;
  s.descriptors[fd] = d;
  return fd;
}

int PcDevices::close(int fd) {
  State& s = *state;
  State::Descriptor d;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.descriptors.find(fd);
    if (it == s.descriptors.end())
      return -1;
    d = it->second;
    s.descriptors.erase(it);
    if (d.kind == State::Kind::bus) {
      s.emulated.close(d.handle);
      // Closed whatever it answers: the descriptor is gone either way, as with close(2).
      if (d.realFd >= 0)
        s.calls->close(d.realFd);
    }
  }
  if (d.kind == State::Kind::audio) {
    s.audio.close(d.handle);
    s.audio.countClosed();
  }
  return 0;
}

ssize_t PcDevices::read(int fd, void* buf, size_t count) {
  State& s = *state;
  const HostSide h = s.host();
  std::unique_lock<std::mutex> lock(s.mutex);
  auto it = s.descriptors.find(fd);
  if (it == s.descriptors.end())
    return -1;
  State::Descriptor& d = it->second;
  switch (d.kind) {
    case State::Kind::audio: {
      const int handle = d.handle;
      lock.unlock();
      return s.audio.read(handle, buf, count);
    }
    case State::Kind::frontend:
      return -1;
    case State::Kind::bus:
      break;
  }
  if (d.realFd >= 0 && d.address == EmulatedChip::kAddress)
    return s.readRealBus(d, buf, count);
  return s.readEmulatedBus(d, buf, count, h);
}

ssize_t PcDevices::write(int fd, const void* buf, size_t count) {
  State& s = *state;
  std::unique_lock<std::mutex> lock(s.mutex);
  auto it = s.descriptors.find(fd);
  if (it == s.descriptors.end())
    return -1;
  State::Descriptor& d = it->second;
  switch (d.kind) {
    case State::Kind::audio: {
      const int handle = d.handle;
      lock.unlock();
      return s.audio.write(handle, buf, count);
    }
    case State::Kind::frontend:
      return -1;
    case State::Kind::bus:
      break;
  }
  ssize_t written;
  if (d.realFd >= 0 && d.address == EmulatedChip::kAddress) {
    written = s.calls->write(d.realFd, buf, count);
    if (written < 0) {
      s.noteBusFailure(errno, false);
    } else {
      s.noteBusSuccess();
    }
  } else {
    written = s.emulated.write(d.handle, buf, count);
  }
  // A one-byte write sets the register the next read starts at.
  d.reg = written == 1 && count == 1 ? static_cast<const uint8_t*>(buf)[0] : -1;
  return written;
}

int PcDevices::ioctl(int fd, unsigned long request, void* arg) {
  State& s = *state;
  const HostSide h = s.host();
  std::unique_lock<std::mutex> lock(s.mutex);
  auto it = s.descriptors.find(fd);
  if (it == s.descriptors.end())
    return -1;
  State::Descriptor& d = it->second;
  switch (d.kind) {
    case State::Kind::audio: {
      const int handle = d.handle;
      lock.unlock();
      return s.audio.ioctl(handle, request, arg);
    }
    case State::Kind::frontend: {
      if (request != kFeGetFrontend || arg == nullptr)
        return -1;
      uint32_t readBack = 0;
      int failure = 0;
      const bool read = readFrontendFrequency(*s.calls, s.config.frontendFd, &readBack, &failure);
      s.frequencyFailure = read ? 0 : failure;
      if (!read)
        return -1;
      // With the requested frequency known, the offset register carries the distance to the
      // read-back (pc_devices.h); only the first field of the record is defined.
      const uint32_t kHz = h.requestedKHz != 0 ? h.requestedKHz : readBack;
      std::memcpy(arg, &kHz, sizeof kHz);
      return 0;
    }
    case State::Kind::bus:
      break;
  }
  if (request != kI2cSlaveForce)
    return -1;
  // The address travels in the argument word itself.
  const int address = static_cast<int>(reinterpret_cast<uintptr_t>(arg));
  d.address = -1;
  d.reg = -1;
  if (d.realFd >= 0 && address == EmulatedChip::kAddress) {
    // Only the demodulator is reached on the card's bus: nothing the module asks for can
    // touch the card's tuner or EEPROM on the same bus.
    if (s.calls->ioctl(d.realFd, I2C_SLAVE_FORCE, arg) != 0) {
      s.noteBusFailure(errno, false);
      return -1;
    }
  } else if (s.emulated.ioctl(d.handle, request, arg) != 0) {
    return -1;
  }
  d.address = address;
  return 0;
}

void PcDevices::sleepMicroseconds(unsigned long us) {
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
  State& s = *state;
  const HostSide h = s.host();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.serve(kSourceSnr, h);
  const std::optional<double> db = cardmath::cnrDb(s.readings.cnr, s.fullScaleDb());
  return db ? cardmath::relativeFromDb(*db, s.fullScaleDb()) : 0;
}

int PcDevices::signalStrength() {
  State& s = *state;
  const HostSide h = s.host();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.serve(kSourceStrength, h);
  return cardmath::strengthRelative(s.readings.strength);
}

int PcDevices::ber() {
  State& s = *state;
  const HostSide h = s.host();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.serve(kSourceBer, h);
  if (!s.locked())
    return cardmath::errorRegister(false, 0);
  if (!s.errors)
    return -1;
  return static_cast<int>(std::min<uint64_t>(*s.errors, INT_MAX));
}

unsigned PcDevices::status() {
  State& s = *state;
  const HostSide h = s.host();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.serve(kSourceStatus, h);
  return cardmath::receiverStatusWord(s.readings.status);
}
