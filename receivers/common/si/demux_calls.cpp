/*
 * Forwards each DemuxCalls method to the global system call of the same name and returns its
 * result, with errno as that call left it.
 */
#include "demux_calls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

int SystemDemuxCalls::open(const char* path, int flags) {
  return ::open(path, flags);
}
int SystemDemuxCalls::close(int fd) {
  return ::close(fd);
}
ssize_t SystemDemuxCalls::read(int fd, void* buf, size_t count) {
  return ::read(fd, buf, count);
}
int SystemDemuxCalls::ioctl(int fd, unsigned long request, void* arg) {
  return ::ioctl(fd, request, arg);
}
