/*
 * Forwards each call straight to the system call of the same name, adding no flags and no retry on
 * EINTR, so a failure returns -1 with errno as the kernel set it.
 */
#include "card_calls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

int SystemCardCalls::open(const char* path, int flags) {
  return ::open(path, flags);
}

int SystemCardCalls::close(int fd) {
  return ::close(fd);
}

ssize_t SystemCardCalls::read(int fd, void* buf, size_t count) {
  return ::read(fd, buf, count);
}

ssize_t SystemCardCalls::write(int fd, const void* buf, size_t count) {
  return ::write(fd, buf, count);
}

int SystemCardCalls::ioctl(int fd, unsigned long request, void* arg) {
  return ::ioctl(fd, request, arg);
}
