/*
 * Each descriptor from open is mapped to the path it was opened on, and every later call finds its
 * handler by that path: paths under /dev/i2c- go to the bus handlers and any other path goes to
 * the frontend handler. Bus answers come from i2cAnswers, where a byte of -1 makes every access
 * fail with ENXIO while the bus itself still opens. Every request is added to requests in call
 * order before it is checked, so a test can compare the whole sequence, including calls that fail.
 * Open descriptors and per-path open counts are kept apart, so a test can tell a leak from a
 * reopen.
 */
#pragma once
// A DVB card for the tests of finding and opening one, behind CardCalls: a frontend that answers
// FE_GET_INFO, DTV_ENUM_DELSYS, DTV_STAT_CNR and FE_READ_STATUS and records the SEC requests
// and FE_SET_PROPERTY, and I2C buses where a chip answers at 0x68 or nothing does. It records
// what was asked and counts open descriptors, so a test can prove none leaks.

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "card_calls.h"
#include "dvb_api.h"

#include <linux/i2c.h>

class FakeCardIo : public CardCalls {
 public:
  // --- The frontend ---
  std::string frontendPath = "/dev/dvb/adapter0/frontend0";
  // While it is not 0, the frontend never opens, so frontendFlags and the open counts stay
  // untouched.
  int frontendOpenError = 0;  // errno for opening it, 0: it opens
  std::string name = "ST STV0299 DVB-S";
  int type = FE_QPSK;
  uint32_t frequencyMin = 950000;
  uint32_t frequencyMax = 2150000;
  std::vector<uint32_t> systems = {SYS_DVBS};
  // When false, DTV_ENUM_DELSYS is recorded and then fails with EINVAL, as on a driver that lacks
  // it.
  bool knowsEnumDelsys = true;
  // DTV_STAT_CNR: how many values and the scale of the first.
  uint32_t cnrLength = 0;
  // Only the length and the first value's scale are filled in; the value itself is left as the
  // caller passed it.
  uint8_t cnrScale = FE_SCALE_NOT_AVAILABLE;
  uint32_t status = 0;  // FE_READ_STATUS

  // --- The I2C buses: the byte the device at 0x68 gives for register 0x00, or -1 for no
  // device there. A bus not listed does not exist.
  std::map<std::string, int> i2cAnswers;
  // When true, I2C_SLAVE_FORCE is still recorded but then fails with EBUSY.
  bool i2cForceRefused = false;
  // Whether the buses run combined transfers (I2C_FUNCS has I2C_FUNC_I2C, I2C_RDWR works).
  bool i2cCombined = true;

  // --- Records ---
  std::vector<std::string> requests;  // "FE_GET_INFO", "I2C_SLAVE_FORCE 0x68", "write 00", ...
  // Counts descriptors opened and not yet closed, so a test can see that none leaks.
  int openNow() const { return static_cast<int>(openFds.size()); }
  // Counts only successful opens of the path, closed ones included; an open that fails is not
  // counted.
  int opensOf(const std::string& path) const {
    auto it = opened.find(path);
    return it == opened.end() ? 0 : it->second;
  }
  // The access mode the frontend was last opened with.
  int frontendFlags = -1;

  // A bus path opens whenever it is a key of i2cAnswers, even when its answer is -1, so an empty
  // bus can be told apart from a bus that does not exist.
  int open(const char* path, int flags) override {
    const std::string p = path;
    if (p == frontendPath) {
      if (frontendOpenError) {
        errno = frontendOpenError;
        return -1;
      }
      // Set only on a successful open, so it holds the access mode of the last open that worked.
      frontendFlags = flags;
    } else if (i2cAnswers.find(p) == i2cAnswers.end()) {
      errno = ENOENT;
      return -1;
    }
    ++opened[p];
    const int fd = nextFd++;
    openFds[fd] = p;
    return fd;
  }
  // An unknown or already closed descriptor fails with EBADF, so a second close is caught.
  int close(int fd) override {
    if (openFds.erase(fd) == 0) {
      errno = EBADF;
      return -1;
    }
    return 0;
  }
  // The first byte is recorded as two hex digits, or 00 for an empty write, before the checks run.
  // A write on the frontend or on an unknown descriptor fails with ENXIO.
  ssize_t write(int fd, const void* buf, size_t count) override {
    const std::string p = pathOf(fd);
    char text[8];
    std::snprintf(text, sizeof text, "%02X", count ? *static_cast<const uint8_t*>(buf) : 0);
    requests.push_back("write " + std::string(text));
    if (!isI2c(p) || i2cAnswers[p] < 0) {
      errno = ENXIO;
      return -1;
    }
    return static_cast<ssize_t>(count);
  }
  // Gives exactly one byte, the bus's answer, whatever count was asked for; a zero count fails.
  ssize_t read(int fd, void* buf, size_t count) override {
    const std::string p = pathOf(fd);
    requests.push_back("read");
    if (!isI2c(p) || i2cAnswers[p] < 0 || count < 1) {
      errno = ENXIO;
      return -1;
    }
    *static_cast<uint8_t*>(buf) = static_cast<uint8_t>(i2cAnswers[p]);
    return 1;
  }
  // A descriptor that is not open fails with EBADF before any routing.
  int ioctl(int fd, unsigned long request, void* arg) override {
    const std::string p = pathOf(fd);
    if (p.empty()) {
      errno = EBADF;
      return -1;
    }
    if (isI2c(p))
      return i2cIoctl(p, request, arg);
    return frontendIoctl(request, arg);
  }

 private:
  std::string pathOf(int fd) const {
    auto it = openFds.find(fd);
    return it == openFds.end() ? "" : it->second;
  }
  bool isI2c(const std::string& p) const { return p.rfind("/dev/i2c-", 0) == 0; }

  // I2C_FUNC_I2C is reported only when i2cCombined is set; SMBus emulation is always reported.
  int i2cIoctl(const std::string& p, unsigned long request, void* arg) {
    if (request == I2C_FUNCS) {
      requests.push_back("I2C_FUNCS");
      *static_cast<unsigned long*>(arg) = (i2cCombined ? I2C_FUNC_I2C : 0) | I2C_FUNC_SMBUS_EMUL;
      return 0;
    }
    if (request == I2C_RDWR)
      return combined(p, *static_cast<i2c_rdwr_ioctl_data*>(arg));
    if (request != I2C_SLAVE_FORCE) {
      errno = ENOTTY;
      return -1;
    }
    // The address arrives in the pointer argument itself, so 0x68 is recorded as "I2C_SLAVE_FORCE
    // 0x68".
    char text[32];
    std::snprintf(text, sizeof text, "I2C_SLAVE_FORCE 0x%02lX",
                  reinterpret_cast<unsigned long>(arg));
    requests.push_back(text);
    if (i2cForceRefused) {
      errno = EBUSY;
      return -1;
    }
    return 0;
  }

  // Records "I2C_RDWR 0x68: write 00, read 1"; the device at 0x68 answers register 0x00.
  int combined(const std::string& p, const i2c_rdwr_ioctl_data& data) {
    std::string text = "I2C_RDWR";
    for (uint32_t i = 0; i < data.nmsgs; ++i) {
      const i2c_msg& m = data.msgs[i];
      char part[48];
      if (m.flags & I2C_M_RD) {
        std::snprintf(part, sizeof part, "%s read %u", i ? "," : " 0x68:", m.len);
      } else {
        std::snprintf(part, sizeof part, "%s write %02X", i ? "," : " 0x68:", m.len ? m.buf[0] : 0);
      }
      text += part;
    }
    requests.push_back(text);
    // The record is made before this check, so a refused combined transfer still shows in
    // requests.
    if (!i2cCombined) {
      errno = EOPNOTSUPP;
      return -1;
    }
    // Each message must go to 0x68 on a bus with an answer; if a later message fails, read buffers
    // from earlier messages stay filled. Only the first byte of a read is set.
    for (uint32_t i = 0; i < data.nmsgs; ++i) {
      if (data.msgs[i].addr != 0x68 || i2cAnswers[p] < 0) {
        errno = ENXIO;
        return -1;
      }
      if ((data.msgs[i].flags & I2C_M_RD) && data.msgs[i].len > 0)
        data.msgs[i].buf[0] = static_cast<uint8_t>(i2cAnswers[p]);
    }
    return static_cast<int>(data.nmsgs);
  }

  int frontendIoctl(unsigned long request, void* arg) {
    if (request == FE_GET_INFO) {
      requests.push_back("FE_GET_INFO");
      auto* info = static_cast<dvb_frontend_info*>(arg);
      std::memset(info, 0, sizeof *info);
      // The memset before it and the copy limit of size minus one keep the name terminated even
      // when it is too long.
      std::strncpy(info->name, name.c_str(), sizeof info->name - 1);
      info->type = static_cast<fe_type>(type);
      info->frequency_min = frequencyMin;
      info->frequency_max = frequencyMax;
      return 0;
    }
    if (request == FE_GET_PROPERTY) {
      auto* list = static_cast<dtv_properties*>(arg);
      // Any property other than these two ends the call with EINVAL, and properties before it stay
      // filled.
      for (uint32_t i = 0; i < list->num; ++i) {
        dtv_property& p = list->props[i];
        if (p.cmd == DTV_ENUM_DELSYS) {
          requests.push_back("DTV_ENUM_DELSYS");
          if (!knowsEnumDelsys) {
            errno = EINVAL;
            return -1;
          }
          // The length is the number of systems, and each system is narrowed to one byte.
          p.u.buffer.len = static_cast<uint32_t>(systems.size());
          for (size_t s = 0; s < systems.size(); ++s)
            p.u.buffer.data[s] = static_cast<uint8_t>(systems[s]);
        } else if (p.cmd == DTV_STAT_CNR) {
          requests.push_back("DTV_STAT_CNR");
          p.u.st.len = static_cast<uint8_t>(cnrLength);
          p.u.st.stat[0].scale = cnrScale;
        } else {
          errno = EINVAL;
          return -1;
        }
      }
      return 0;
    }
    if (request == FE_READ_STATUS) {
      *static_cast<fe_status_t*>(arg) = static_cast<fe_status_t>(status);
      return 0;
    }
    // SEC requests pass their setting in the pointer itself, so it is turned back into an integer.
    const auto value = static_cast<unsigned>(reinterpret_cast<uintptr_t>(arg));
    if (request == FE_SET_VOLTAGE) {
      // Any voltage other than 18 or 13 is recorded as off.
      requests.push_back(value == SEC_VOLTAGE_18   ? "FE_SET_VOLTAGE 18"
                         : value == SEC_VOLTAGE_13 ? "FE_SET_VOLTAGE 13"
                                                   : "FE_SET_VOLTAGE off");
      return 0;
    }
    if (request == FE_SET_TONE) {
      requests.push_back(value == SEC_TONE_ON ? "FE_SET_TONE on" : "FE_SET_TONE off");
      return 0;
    }
    if (request == FE_DISEQC_SEND_MASTER_CMD) {
      const auto* command = static_cast<dvb_diseqc_master_cmd*>(arg);
      std::string text = "FE_DISEQC_SEND_MASTER_CMD";
      for (int i = 0; i < command->msg_len; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, " %02X", command->msg[i]);
        text += byte;
      }
      requests.push_back(text);
      return 0;
    }
    if (request == FE_DISEQC_SEND_BURST) {
      // Any burst other than B is recorded as A.
      requests.push_back(value == SEC_MINI_B ? "FE_DISEQC_SEND_BURST B" : "FE_DISEQC_SEND_BURST A");
      return 0;
    }
    if (request == FE_SET_PROPERTY) {
      const auto* list = static_cast<dtv_properties*>(arg);
      std::string text = "FE_SET_PROPERTY";
      // Each property is recorded as its command and data, both in decimal.
      for (uint32_t i = 0; i < list->num; ++i)
        text +=
            " " + std::to_string(list->props[i].cmd) + "=" + std::to_string(list->props[i].u.data);
      requests.push_back(text);
      return 0;
    }
    // There are never events to return, so this answers as a non-blocking frontend with an empty
    // queue.
    if (request == FE_GET_EVENT) {
      errno = EWOULDBLOCK;
      return -1;
    }
    errno = ENOTTY;
    return -1;
  }

  // Descriptors are numbered from 100 and never reused; openFds holds only those open now, while
  // opened keeps a per-path total.
  std::map<int, std::string> openFds;
  std::map<std::string, int> opened;
  int nextFd = 100;
};
