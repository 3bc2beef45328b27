#pragma once
// A DVB card for the PC seam's tests, behind the calls PcDevices makes on a real one: a
// frontend that answers FE_READ_STATUS, FE_GET_PROPERTY (DVBv5 statistics and read-backs) and
// the DVBv3 readings, and an I2C bus with an STV0299-like register file at 0x68. It keeps what
// was asked of it, and can be unplugged: from then on every call fails as on a card that is
// gone (ENODEV; opening its bus, ENOENT, the node having vanished).

// <linux/dvb/frontend.h> uses the ioctl macros without including their header.
#include <sys/ioctl.h>

#include <linux/dvb/frontend.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "card_calls.h"

class FakeCard : public CardCalls {
 public:
  static constexpr int kFrontendFd = 50;
  static constexpr const char* kBusPath = "/dev/i2c-3";
  static constexpr int kDemodAddress = 0x68;

  // --- The frontend ---
  // A DVBv5 statistic of the global layer: len 0 is a driver that keeps none.
  struct Stat {
    uint8_t len = 0;
    uint8_t scale = FE_SCALE_NOT_AVAILABLE;
    int64_t value = 0;
  };
  static Stat decibel(int64_t milliDb) { return {1, FE_SCALE_DECIBEL, milliDb}; }
  static Stat relative(int64_t value) { return {1, FE_SCALE_RELATIVE, value}; }
  static Stat counter(int64_t value) { return {1, FE_SCALE_COUNTER, value}; }
  static Stat notNow() { return {1, FE_SCALE_NOT_AVAILABLE, 0}; }

  uint32_t status = 0;
  Stat cnr, strength, preErrors, postErrors;
  // The DVBv3 readings; none: the driver has no such call (ENOTTY).
  std::optional<uint16_t> v3Snr, v3Strength;
  std::optional<uint32_t> v3Ber;
  uint32_t frequency = 0;
  uint32_t symbolRate = 0;
  uint32_t innerFec = FEC_AUTO;
  // Every frontend call fails with this error while it is not 0 (e.g. EIO).
  int frontendError = 0;

  // --- The bus: the demodulator's registers ---
  std::array<uint8_t, 256> chip{};
  // Reads and writes at 0x68 fail with this error while it is not 0 (ENXIO: no acknowledge).
  int chipError = 0;
  void setChipWord(int reg, unsigned value) {
    chip[static_cast<size_t>(reg)] = static_cast<uint8_t>(value >> 8);
    chip[static_cast<size_t>(reg + 1)] = static_cast<uint8_t>(value);
  }

  // A bus that runs combined transfers (I2C_FUNC_I2C, I2C_RDWR); false: only single ones.
  bool combinedTransfers = true;

  void unplug() { unplugged = true; }
  void plugIn() { unplugged = false; }

  // --- What was asked ---
  int statusReads = 0;
  int statisticsReads = 0;  // FE_GET_PROPERTY with the statistics
  int frequencyReads = 0;   // FE_GET_PROPERTY of DTV_FREQUENCY alone
  int v3Reads = 0;
  bool frontendClosed = false;
  int busOpens = 0;
  std::vector<int> busOpenFlags;
  std::vector<int> selectedAddresses;
  int combinedReads = 0;  // I2C_RDWR transfers that read
  int busCalls = 0;       // every call on the bus: open, ioctl, read, write, close
  int openBusDescriptors() const { return static_cast<int>(bus.size()); }

  int open(const char* path, int flags) override {
    if (unplugged || std::string(path) != kBusPath)
      return fail(ENOENT);
    ++busOpens;
    ++busCalls;
    busOpenFlags.push_back(flags);
    const int fd = nextFd++;
    bus[fd] = Selection{};
    return fd;
  }

  int close(int fd) override {
    if (fd == kFrontendFd) {
      frontendClosed = true;
      return 0;
    }
    ++busCalls;
    return bus.erase(fd) == 1 ? 0 : fail(EBADF);
  }

  ssize_t read(int fd, void* buf, size_t count) override {
    ++busCalls;
    auto it = bus.find(fd);
    if (it == bus.end())
      return fail(EBADF);
    if (unplugged)
      return fail(ENODEV);
    if (it->second.address != kDemodAddress)
      return fail(ENXIO);
    if (chipError != 0)
      return fail(chipError);
    auto* out = static_cast<uint8_t*>(buf);
    for (size_t i = 0; i < count; ++i)
      out[i] = chip[static_cast<size_t>(it->second.pointer++ & 0xFF)];
    return static_cast<ssize_t>(count);
  }

  ssize_t write(int fd, const void* buf, size_t count) override {
    ++busCalls;
    auto it = bus.find(fd);
    if (it == bus.end())
      return fail(EBADF);
    if (unplugged)
      return fail(ENODEV);
    if (it->second.address != kDemodAddress)
      return fail(ENXIO);
    if (chipError != 0)
      return fail(chipError);
    if (count == 0)
      return fail(EINVAL);
    it->second.pointer = static_cast<const uint8_t*>(buf)[0];
    return static_cast<ssize_t>(count);
  }

  int ioctl(int fd, unsigned long request, void* arg) override {
    if (fd == kFrontendFd)
      return frontendIoctl(request, arg);
    ++busCalls;
    auto it = bus.find(fd);
    if (it == bus.end())
      return fail(EBADF);
    if (unplugged)
      return fail(ENODEV);
    if (request == I2C_FUNCS) {
      *static_cast<unsigned long*>(arg) =
          (combinedTransfers ? I2C_FUNC_I2C : 0) | I2C_FUNC_SMBUS_EMUL;
      return 0;
    }
    if (request == I2C_RDWR)
      return combinedTransfer(it->second, *static_cast<i2c_rdwr_ioctl_data*>(arg));
    if (request != I2C_SLAVE_FORCE)
      return fail(ENOTTY);
    it->second.address = static_cast<int>(reinterpret_cast<uintptr_t>(arg));
    selectedAddresses.push_back(it->second.address);
    return 0;
  }

 private:
  struct Selection {
    int address = -1;
    int pointer = 0;
  };

  // The messages in order, each to 0x68 or the whole transfer fails (no acknowledge).
  int combinedTransfer(Selection& selection, const i2c_rdwr_ioctl_data& data) {
    if (!combinedTransfers)
      return fail(EOPNOTSUPP);
    bool reads = false;
    for (uint32_t i = 0; i < data.nmsgs; ++i) {
      const i2c_msg& m = data.msgs[i];
      if (m.addr != kDemodAddress)
        return fail(ENXIO);
      if (chipError != 0)
        return fail(chipError);
      if (m.flags & I2C_M_RD) {
        reads = true;
        for (uint16_t b = 0; b < m.len; ++b)
          m.buf[b] = chip[static_cast<size_t>(selection.pointer++ & 0xFF)];
      } else if (m.len > 0) {
        selection.pointer = m.buf[0];
      }
    }
    if (reads)
      ++combinedReads;
    return static_cast<int>(data.nmsgs);
  }

  static int fail(int error) {
    errno = error;
    return -1;
  }

  static void fillStat(dtv_property& p, const Stat& s) {
    p.u.st.len = s.len;
    p.u.st.stat[0].scale = s.scale;
    if (s.scale == FE_SCALE_DECIBEL) {
      p.u.st.stat[0].svalue = s.value;
    } else {
      p.u.st.stat[0].uvalue = static_cast<uint64_t>(s.value);
    }
  }

  template <class Value>
  int v3(const std::optional<Value>& value, void* arg) {
    ++v3Reads;
    if (!value)
      return fail(ENOTTY);
    std::memcpy(arg, &*value, sizeof(Value));
    return 0;
  }

  int frontendIoctl(unsigned long request, void* arg) {
    if (unplugged)
      return fail(ENODEV);
    if (frontendError != 0)
      return fail(frontendError);
    switch (request) {
      case FE_READ_STATUS: {
        ++statusReads;
        const fe_status_t s = static_cast<fe_status_t>(status);
        std::memcpy(arg, &s, sizeof s);
        return 0;
      }
      case FE_GET_PROPERTY:
        return getProperty(*static_cast<dtv_properties*>(arg));
      case FE_READ_SNR:
        return v3(v3Snr, arg);
      case FE_READ_SIGNAL_STRENGTH:
        return v3(v3Strength, arg);
      case FE_READ_BER:
        return v3(v3Ber, arg);
      default:
        return fail(ENOTTY);
    }
  }

  int getProperty(dtv_properties& request) {
    if (request.num == 1 && request.props[0].cmd == DTV_FREQUENCY) {
      ++frequencyReads;
    } else {
      ++statisticsReads;
    }
    for (uint32_t i = 0; i < request.num; ++i) {
      dtv_property& p = request.props[i];
      switch (p.cmd) {
        case DTV_STAT_CNR:
          fillStat(p, cnr);
          break;
        case DTV_STAT_SIGNAL_STRENGTH:
          fillStat(p, strength);
          break;
        case DTV_STAT_PRE_ERROR_BIT_COUNT:
          fillStat(p, preErrors);
          break;
        case DTV_STAT_POST_ERROR_BIT_COUNT:
          fillStat(p, postErrors);
          break;
        case DTV_FREQUENCY:
          p.u.data = frequency;
          break;
        case DTV_SYMBOL_RATE:
          p.u.data = symbolRate;
          break;
        case DTV_INNER_FEC:
          p.u.data = innerFec;
          break;
        default:
          return fail(EINVAL);
      }
    }
    return 0;
  }

  bool unplugged = false;
  std::map<int, Selection> bus;
  int nextFd = 100;
};
