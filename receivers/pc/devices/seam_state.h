#pragma once
// Inside PcDevices: what the seam holds, and the descriptors the module opens on it. Each kind
// of descriptor has one table of operations (DescriptorKind), picked once when the module opens
// a path, as libdvbv5 keeps a local and a remote device behind one table of functions:
//   - kCardBus: "/dev/i2c/0" on the registers path: the demodulator at 0x68 on the card's own
//     bus (CardBus), the polarisation byte at 0x08 the seam's;
//   - kEmulatedBus: "/dev/i2c/0" on the statistics paths: the chip the statistics make;
//   - kOldFrontend: "/dev/dvb/card0/frontend0", the receiver's pre-v3 frontend;
//   - kAudio: "/dev/sound/dsp", the desktop's OSS audio device model.
// The operations keep the system calls' convention: -1 on failure.

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "card_bus.h"
#include "card_calls.h"
#include "i2c_bus_model.h"
#include "oss_audio_model.h"
#include "pc_devices.h"
#include "statistics_chip.h"

struct SeamState;

struct Descriptor {
  const struct DescriptorKind* kind = nullptr;
  int handle = -1;   // on the emulated bus or the audio model
  int address = -1;  // the selected I2C address
  int reg = -1;      // the register the next read starts at, -1 unknown
};

struct DescriptorKind {
  // False: the calls run without the seam's lock (the audio model has its own, and its calls
  // may wait for the tone thread).
  bool underSeamLock;
  // Fills `d` for a new descriptor; false (nothing to close) when the path cannot be opened.
  bool (*open)(SeamState& s, Descriptor& d, int flags);
  void (*close)(SeamState& s, Descriptor& d);
  ssize_t (*read)(SeamState& s, Descriptor& d, void* buf, size_t count, const HostSide& host);
  ssize_t (*write)(SeamState& s, Descriptor& d, const void* buf, size_t count);
  int (*ioctl)(SeamState& s, Descriptor& d, unsigned long request, void* arg, const HostSide& host);
};

extern const DescriptorKind kCardBus;
extern const DescriptorKind kEmulatedBus;
extern const DescriptorKind kOldFrontend;
extern const DescriptorKind kAudio;

struct SeamState {
  SeamState(PcDeviceConfig c, CardCalls& cardCalls);

  bool satellite() const { return statistics.satellite(); }
  bool realBus() const { return config.path == ReadingPath::registers && satellite(); }
  HostSide host() const;
  // The identification the module must see at register 0x00 of the real chip, if any.
  std::optional<uint8_t> probedIdentification() const;
  std::string trouble() const;

  PcDeviceConfig config;
  CardCalls& calls;
  OssAudioModel audio;
  // The devices the seam answers itself: the emulated demodulator, the polarisation byte and
  // the terrestrial demodulator.
  I2cBusModel emulated;
  StatisticsChip statistics;
  // The registers path: the card's bus, and what its chip reads while the card is gone.
  CardBus bus;
  std::array<uint8_t, 256> noSignal{};

  // The audio model has a lock of its own; this one guards everything else, card calls
  // included, so one refresh is read and served whole.
  mutable std::mutex mutex;
  std::map<int, Descriptor> descriptors;
  int nextFd = 1000;
  int frequencyFailure = 0;  // the errno of the last frequency query, 0 for success
  // The frequency the frontend read back at the module's last query (kHz on a satellite card,
  // Hz else; 0 unknown).
  uint32_t readBack = 0;
  // The registers path: the chip's status register and the register its driver takes the
  // signal from, as the module last read them (driver_status.h); unknown before the first read,
  // after a failed one and while the card is gone.
  std::optional<uint8_t> chipStatus;
  std::optional<uint8_t> chipSignal;
};
