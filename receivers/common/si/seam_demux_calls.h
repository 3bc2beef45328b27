#pragma once
// A demux reached through a device seam: the simulated receiver's demux model behind its
// SimulatedDevices, by the path the seam knows it under.

#include "demux_calls.h"
#include "seam/device_seam.h"

class SeamDemuxCalls : public DemuxCalls {
 public:
  explicit SeamDemuxCalls(DeviceSeam& s) : seam(s) {}
  // A seam need not set errno: a failure it leaves unexplained reads as EIO.
  int open(const char* path, int flags) override;
  int close(int fd) override;
  ssize_t read(int fd, void* buf, size_t count) override;
  int ioctl(int fd, unsigned long request, void* arg) override;

 private:
  DeviceSeam& seam;
};
