// The operations of each kind of descriptor the module opens on the PC card's seam
// (seam_state.h). Each runs under the seam's lock unless its kind says otherwise.

// <linux/dvb/frontend.h> uses the ioctl macros without including their header.
#include <sys/ioctl.h>

#include <linux/dvb/frontend.h>

#include <cerrno>
#include <cstring>

#include "driver_status.h"
#include "frontend_statistics.h"
#include "seam/device_requests.h"
#include "seam_state.h"

namespace {
constexpr int kDemodulator = demodregisters::kAddress;

void advance(Descriptor& d, ssize_t got) {
  if (got > 0 && d.reg >= 0)
    d.reg = static_cast<int>((static_cast<size_t>(d.reg) + static_cast<size_t>(got)) & 0xFF);
}

ssize_t refuseRead(SeamState&, Descriptor&, void*, size_t, const HostSide&) {
  return -1;
}
ssize_t refuseWrite(SeamState&, Descriptor&, const void*, size_t) {
  return -1;
}

// --- Either bus: what the seam answers itself ---

bool openEmulated(SeamState& s, Descriptor& d, int flags) {
  d.handle = s.emulated.open(flags);
  return d.handle >= 0;
}

void closeEmulated(SeamState& s, Descriptor& d) {
  s.emulated.close(d.handle);
}

ssize_t readEmulated(SeamState& s, Descriptor& d, void* buf, size_t count, const HostSide& h) {
  if (s.satellite() && d.address == demodregisters::kSecondDeviceAddress) {
    s.emulated.setPlainReadByte(demodregisters::kSecondDeviceAddress,
                                cardmath::polarisationByte(h.lnbVolts));
  }
  if (d.reg >= 0 && s.statistics.liveRegister(d.address, d.reg)) {
    s.statistics.serve(StatisticsChip::registerReading(d.address, d.reg), h);
    // With lock but no error figure of any kind the count is unknown: the read fails, as an
    // unreadable register does, rather than show a count the card never gave.
    if (s.satellite() && d.reg == cardmath::kEmulatedMap.errors && s.statistics.locked() &&
        !s.statistics.errors())
      return -1;
  }
  const ssize_t got = s.emulated.read(d.handle, buf, count);
  advance(d, got);
  return got;
}

ssize_t writeEmulated(SeamState& s, Descriptor& d, const void* buf, size_t count) {
  const ssize_t written = s.emulated.write(d.handle, buf, count);
  // A one-byte write sets the register the next read starts at.
  d.reg = written == 1 && count == 1 ? static_cast<const uint8_t*>(buf)[0] : -1;
  return written;
}

int selectEmulated(SeamState& s, Descriptor& d, unsigned long request, void* arg, const HostSide&) {
  d.address = -1;
  d.reg = -1;
  if (request != kI2cSlaveForce || s.emulated.ioctl(d.handle, request, arg) != 0)
    return -1;
  // The address travels in the argument word itself.
  d.address = static_cast<int>(reinterpret_cast<uintptr_t>(arg));
  return 0;
}

// --- The card's bus (registers path) ---

bool openCardBus(SeamState& s, Descriptor& d, int flags) {
  // The module's own flags are the receiver's; the card's bus is opened as it needs, once.
  // A card that is gone still gives the module a bus, which reads as no signal.
  if (!s.bus.open() && !s.bus.gone())
    return false;
  return openEmulated(s, d, flags);
}

// Keeps the bytes of the registers the chip's driver works the kernel's status from, as the
// module reads them at each refresh: the carrier's state at no call of its own. A read that
// failed, or a card that is gone, leaves them unknown.
void noteStatusRegisters(SeamState& s, int reg, const uint8_t* bytes, size_t count, ssize_t got) {
  const driverstatus::DriverRules& driver = driverstatus::rulesOf(s.config.chip);
  const auto note = [&](int wanted, std::optional<uint8_t>& kept) {
    if (wanted < 0 || reg < 0 || wanted < reg || static_cast<size_t>(wanted - reg) >= count)
      return;
    if (got > wanted - reg)
      kept = bytes[wanted - reg];
    else
      kept.reset();
  };
  note(driver.statusRegister, s.chipStatus);
  note(driver.signalRegister, s.chipSignal);
}

// A read at 0x68 while the card is gone: the chip as it reads with no signal at all.
ssize_t readNoSignal(SeamState& s, Descriptor& d, void* buf, size_t count) {
  s.chipStatus.reset();
  s.chipSignal.reset();
  auto* out = static_cast<uint8_t*>(buf);
  int reg = d.reg < 0 ? 0 : d.reg;
  for (size_t i = 0; i < count; ++i, reg = (reg + 1) & 0xFF)
    out[i] = s.noSignal[static_cast<size_t>(reg)];
  advance(d, static_cast<ssize_t>(count));
  return static_cast<ssize_t>(count);
}

ssize_t readCardBus(SeamState& s, Descriptor& d, void* buf, size_t count, const HostSide& h) {
  if (d.address != kDemodulator)
    return readEmulated(s, d, buf, count, h);
  if (s.bus.gone())
    return readNoSignal(s, d, buf, count);
  auto* out = static_cast<uint8_t*>(buf);
  // The register number the module wrote goes in the same transfer as the read.
  const ssize_t got = s.bus.read(d.reg, out, count);
  if (got < 0) {
    if (s.bus.gone())
      return readNoSignal(s, d, buf, count);
    noteStatusRegisters(s, d.reg, out, count, got);
    d.reg = -1;
    return -1;
  }
  noteStatusRegisters(s, d.reg, out, count, got);
  // The module tells the chips apart once per window, by register 0x00. An STV0299 reads 0x80
  // there while in standby, which the module would take for an STV0288 and then read every
  // register at the other chip's address. The caller keeps the frontend open so the driver
  // keeps the chip awake, but the driver wakes it from its own thread after the open, so a
  // finder opened at once can still catch it asleep. A chip on a card's bus does not change
  // while the card is plugged in: the probe's identification is the truth. The transfer itself
  // still went to the chip, so a bus that fails still fails.
  if (got > 0 && d.reg == demodregisters::kIdentificationRegister && s.probedIdentification())
    out[0] = *s.probedIdentification();
  advance(d, got);
  return got;
}

ssize_t writeCardBus(SeamState& s, Descriptor& d, const void* buf, size_t count) {
  if (d.address != kDemodulator)
    return writeEmulated(s, d, buf, count);
  const auto* bytes = static_cast<const uint8_t*>(buf);
  if (count == 1) {
    // The register number: sent with the read that follows, as one transfer.
    d.reg = bytes[0];
    return 1;
  }
  d.reg = -1;
  if (s.bus.gone())
    return static_cast<ssize_t>(count);
  return s.bus.write(bytes, count);
}

int selectCardBus(SeamState& s, Descriptor& d, unsigned long request, void* arg,
                  const HostSide& h) {
  const int address = static_cast<int>(reinterpret_cast<uintptr_t>(arg));
  if (request != kI2cSlaveForce || address != kDemodulator)
    return selectEmulated(s, d, request, arg, h);
  // Only the demodulator is reached on the card's bus, and each transfer names it: nothing the
  // module asks for can touch the card's tuner or EEPROM on the same bus.
  d.address = address;
  d.reg = -1;
  return 0;
}

// --- The receiver's frontend ---

bool openOldFrontend(SeamState& s, Descriptor&, int) {
  // The module's queries go to the caller's descriptor; this one is only the seam's.
  return s.config.frontendFd >= 0;
}

void closeNothing(SeamState&, Descriptor&) {}

int askOldFrontend(SeamState& s, Descriptor&, unsigned long request, void* arg, const HostSide& h) {
  if (request != kFeGetFrontend || arg == nullptr)
    return -1;
  uint32_t readBack = 0;
  const bool read = readFrontendFrequency(s.calls, s.config.frontendFd, &readBack) == 0;
  s.frequencyFailure = read ? 0 : errno;
  s.readBack = read ? readBack : 0;
  if (!read)
    return -1;
  // A frontend that answers again brings its bus back (a card that was gone).
  if (s.bus.gone())
    s.bus.frontendAnswers();
  // With the requested frequency known, the offset register carries the distance to the
  // read-back (pc_devices.h); only the first field of the record is defined.
  const uint32_t kHz = h.requestedKHz != 0 ? h.requestedKHz : readBack;
  std::memcpy(arg, &kHz, sizeof kHz);
  return 0;
}

// --- Audio ---

bool openAudio(SeamState& s, Descriptor& d, int flags) {
  if (s.audio.faults.open)
    return false;
  d.handle = s.audio.open(flags);
  if (d.handle < 0)
    return false;
  s.audio.countOpened();
  return true;
}

void closeAudio(SeamState& s, Descriptor& d) {
  s.audio.close(d.handle);
  s.audio.countClosed();
}

ssize_t readAudio(SeamState& s, Descriptor& d, void* buf, size_t count, const HostSide&) {
  return s.audio.read(d.handle, buf, count);
}

ssize_t writeAudio(SeamState& s, Descriptor& d, const void* buf, size_t count) {
  return s.audio.write(d.handle, buf, count);
}

int ioctlAudio(SeamState& s, Descriptor& d, unsigned long request, void* arg, const HostSide&) {
  return s.audio.ioctl(d.handle, request, arg);
}
}  // namespace

const DescriptorKind kCardBus{true,        openCardBus,  closeEmulated,
                              readCardBus, writeCardBus, selectCardBus};
const DescriptorKind kEmulatedBus{true,         openEmulated,  closeEmulated,
                                  readEmulated, writeEmulated, selectEmulated};
const DescriptorKind kOldFrontend{true,       openOldFrontend, closeNothing,
                                  refuseRead, refuseWrite,     askOldFrontend};
const DescriptorKind kAudio{false, openAudio, closeAudio, readAudio, writeAudio, ioctlAudio};
