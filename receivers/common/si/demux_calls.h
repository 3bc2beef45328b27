#pragma once
// The calls a section reader makes on a demux device: a card's /dev/dvb/adapterA/demuxF through
// the system calls, or the simulated receiver's demux model through its device seam. Contracts of
// the system calls: -1 with errno set on failure.

#include <sys/types.h>

#include <cstddef>

class DemuxCalls {
 public:
  virtual ~DemuxCalls() = default;
  virtual int open(const char* path, int flags) = 0;
  virtual int close(int fd) = 0;
  virtual ssize_t read(int fd, void* buf, size_t count) = 0;
  virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
};

// open(2), close(2), read(2) and ioctl(2) themselves.
class SystemDemuxCalls : public DemuxCalls {
 public:
  int open(const char* path, int flags) override;
  int close(int fd) override;
  ssize_t read(int fd, void* buf, size_t count) override;
  int ioctl(int fd, unsigned long request, void* arg) override;
};
