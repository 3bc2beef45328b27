/*
 * Tells whether a demux opens by opening it once, read-only and non-blocking, and closing it at
 * once.
 */
#include "demux_probe.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

std::string demuxAccessLine(DemuxCalls& calls, const std::string& path) {
  const size_t slash = path.rfind('/');
  // Only the last path component names the line; a path without a slash is used whole.
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int fd = calls.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return name + ": cannot be opened: " + std::strerror(errno);
  calls.close(fd);
  return name + ": can be opened";
}
