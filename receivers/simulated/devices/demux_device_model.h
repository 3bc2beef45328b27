#pragma once
// A DVB demux device as the kernel offers it: each open handle sets one section filter
// (DMX_SET_FILTER: a PID and a filter/mask over the section's first bytes) and reads whole
// sections, one per read, as the transport stream brings them: each table is sent again and
// again, its sections one after the other, at its own repetition period. What the stream carries
// is set from outside (the simulated dish's transponder); nothing is sent while no stream is set.
//
// Reads never wait: a handle with nothing due fails with EAGAIN (O_NONBLOCK) or, as the kernel
// does after a filter's timeout, ETIMEDOUT; the model is called with the seam's lock held.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "device_model.h"

class DemuxDeviceModel : public DeviceModel {
 public:
  // One table on the stream: its sections (each a whole section, CRC included) on `pid`, sent
  // every `periodMs` from `phaseMs` on, `spacingMs` apart.
  struct Carousel {
    uint16_t pid = 0;
    std::vector<std::vector<uint8_t>> sections;
    int64_t periodMs = 1000;
    int64_t phaseMs = 0;
    int64_t spacingMs = 5;
  };

  // The stream's clock in milliseconds (the simulator's virtual time); a steady clock otherwise.
  void setClock(std::function<int64_t()> nowMs);
  // What the stream carries from now on; an empty list sends nothing (no lock, or no tables).
  void setStream(std::vector<Carousel> carousels);
  // Opens fail from now on with this errno (EACCES, EBUSY, ...); 0 lets them succeed again.
  void failOpens(int errnoValue) { openFailure = errnoValue; }
  // Handles with a filter set and not stopped.
  int activeFilters() const;

  int open(int flags) override;
  void close(int handle) override;
  ssize_t read(int handle, void* buf, size_t count) override;
  ssize_t write(int handle, const void* buf, size_t count) override;
  int ioctl(int handle, unsigned long request, void* arg) override;

 private:
  // A place in the stream: a section's send time, then its table and number, so that sections
  // sent at the same millisecond still come in one order.
  struct Place {
    int64_t time;
    int carousel;
    int section;
    bool operator<(const Place& o) const;
  };
  struct Handle {
    bool nonBlocking = false;
    bool filtering = false;
    uint16_t pid = 0;
    uint8_t filter[16] = {};
    uint8_t mask[16] = {};
    Place after{0, -1, -1};  // the last place this handle has seen
  };
  int64_t now() const;
  bool matches(const Handle& h, const std::vector<uint8_t>& section) const;
  // The first matching section after `h.after` that is due by now, or false.
  bool nextDue(const Handle& h, Place* place) const;

  mutable std::mutex mutex;
  std::function<int64_t()> clock;
  std::vector<Carousel> stream;
  std::map<int, Handle> handles;
  int nextHandle = 0;
  std::atomic<int> openFailure{0};
};
