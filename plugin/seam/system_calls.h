#pragma once
// The system calls behind every device seam, written once: the module's SystemDevices and a PC
// card's calls (receivers/pc) both pass through these. Plain forwarding with the calls' own
// contracts: -1 with errno set on failure.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>

namespace systemcalls {
inline int open(const char* path, int flags) {
  return ::open(path, flags);
}
inline int close(int fd) {
  return ::close(fd);
}
inline ssize_t read(int fd, void* buf, size_t count) {
  return ::read(fd, buf, count);
}
inline ssize_t write(int fd, const void* buf, size_t count) {
  return ::write(fd, buf, count);
}
inline int ioctl(int fd, unsigned long request, void* arg) {
  return ::ioctl(fd, request, arg);
}
}  // namespace systemcalls
