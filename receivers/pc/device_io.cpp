/*
 * Backs DeviceIo with the real system calls, retrying open, ioctl, read and write for as long as a
 * signal interrupts them, and closes DeviceFd descriptors through the DeviceIo that opened them.
 * systemDeviceIo() hands out one instance shared for the program's life.
 */
#include "device_io.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace {
class SystemDeviceIo : public DeviceIo {
 public:
  int open(const char* path, int flags) override {
    int fd = -1;
    do {
      // O_CLOEXEC is added to every open so that a card's descriptors are not inherited by a
      // program started through exec.
      fd = ::open(path, flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
  }
  // Not retried on EINTR: on Linux the descriptor is gone either way.
  int close(int fd) override { return ::close(fd); }
  int ioctl(int fd, unsigned long request, void* arg) override {
    int result = -1;
    do {
      result = ::ioctl(fd, request, arg);
    } while (result < 0 && errno == EINTR);
    return result;
  }
  ssize_t read(int fd, void* buf, size_t count) override {
    ssize_t n = -1;
    do {
      n = ::read(fd, buf, count);
    } while (n < 0 && errno == EINTR);
    return n;
  }
  ssize_t write(int fd, const void* buf, size_t count) override {
    ssize_t n = -1;
    do {
      n = ::write(fd, buf, count);
    } while (n < 0 && errno == EINTR);
    return n;
  }
};
}  // namespace

DeviceIo& systemDeviceIo() {
  // Built on the first call; a function-local static is initialised once even when several threads
  // call at the same time.
  static SystemDeviceIo io;
  return io;
}

DeviceFd& DeviceFd::operator=(DeviceFd&& other) noexcept {
  if (this != &other) {
    // The descriptor held now is closed through its own io before the other's is taken; the
    // self-check keeps a self-move from closing the descriptor it would keep.
    reset();
    io = other.io;
    fd = other.fd;
    other.fd = -1;
  }
  return *this;
}

void DeviceFd::reset() {
  if (fd >= 0 && io)
    io->close(fd);
  fd = -1;
}
