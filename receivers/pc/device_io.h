#pragma once
// The system calls the PC receiver makes on a card's devices (the frontend, its I2C buses),
// behind a small interface so that the tests can stand a fake card behind it. The real one is
// the plain system calls on real paths: under umockdev's preload an emulated card answers them.

#include <sys/types.h>

class DeviceIo {
 public:
  virtual ~DeviceIo() = default;
  // As the system calls: -1 with errno set on failure.
  virtual int open(const char* path, int flags) = 0;
  virtual int close(int fd) = 0;
  virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
  virtual ssize_t read(int fd, void* buf, size_t count) = 0;
  virtual ssize_t write(int fd, const void* buf, size_t count) = 0;
};

// The system calls themselves.
DeviceIo& systemDeviceIo();

// Closes a descriptor of `io` when it goes out of scope.
class DeviceFd {
 public:
  DeviceFd() = default;
  DeviceFd(DeviceIo& deviceIo, int descriptor) : io(&deviceIo), fd(descriptor) {}
  ~DeviceFd() { reset(); }
  DeviceFd(DeviceFd&& other) noexcept : io(other.io), fd(other.fd) { other.fd = -1; }
  DeviceFd& operator=(DeviceFd&& other) noexcept;
  DeviceFd(const DeviceFd&) = delete;
  DeviceFd& operator=(const DeviceFd&) = delete;

  int get() const { return fd; }
  bool valid() const { return fd >= 0; }
  void reset();

 private:
  DeviceIo* io = nullptr;
  int fd = -1;
};
