#pragma once
// The kernel calls PcDevices makes on the real card: its I2C bus and its frontend. By default
// they are the plain system calls, so the seam works on a real card and under an LD_PRELOAD
// emulation of one; a test puts a fake card behind them instead, to run the seam end to end
// without hardware and without interposing on libc (which ASan and TSan do not mix with).

#include <sys/types.h>

#include <cstddef>

#include "seam/system_calls.h"

class CardCalls {
 public:
  virtual ~CardCalls() = default;
  // The contracts of the system calls: -1 with errno set on failure.
  virtual int open(const char* path, int flags) = 0;
  virtual int close(int fd) = 0;
  virtual ssize_t read(int fd, void* buf, size_t count) = 0;
  virtual ssize_t write(int fd, const void* buf, size_t count) = 0;
  virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
};

// open(2), close(2), read(2), write(2) and ioctl(2) themselves, through the one passthrough
// the module's own seam uses.
class SystemCardCalls : public CardCalls {
 public:
  int open(const char* path, int flags) override { return systemcalls::open(path, flags); }
  int close(int fd) override { return systemcalls::close(fd); }
  ssize_t read(int fd, void* buf, size_t count) override {
    return systemcalls::read(fd, buf, count);
  }
  ssize_t write(int fd, const void* buf, size_t count) override {
    return systemcalls::write(fd, buf, count);
  }
  int ioctl(int fd, unsigned long request, void* arg) override {
    return systemcalls::ioctl(fd, request, arg);
  }
};
