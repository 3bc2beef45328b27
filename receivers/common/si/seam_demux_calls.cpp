/*
 * Adapts a DeviceSeam to DemuxCalls so that its failures carry an errno as the system calls' do,
 * which the callers print with strerror.
 */
#include "seam_demux_calls.h"

#include <cerrno>

namespace {
template <typename Result>
Result explained(Result result) {
  if (result < 0 && errno == 0)
    errno = EIO;
  return result;
}
}  // namespace

int SeamDemuxCalls::open(const char* path, int flags) {
  // errno is cleared first, so a value left over from an earlier call is not taken as this seam's
  // reason.
  errno = 0;
  return explained(seam.open(path, flags));
}
int SeamDemuxCalls::close(int fd) {
  // close passes through untouched, since a failing close is not explained to anyone.
  return seam.close(fd);
}
ssize_t SeamDemuxCalls::read(int fd, void* buf, size_t count) {
  errno = 0;
  return explained(seam.read(fd, buf, count));
}
int SeamDemuxCalls::ioctl(int fd, unsigned long request, void* arg) {
  errno = 0;
  return explained(seam.ioctl(fd, request, arg));
}
