/*
 * Serves demux reads with no queue. Each handle keeps only the Place of the last section it
 * received. On read, nextDue works out from the carousels' phase, period and spacing the earliest
 * matching section after that place that is due by now. Setting a filter, starting one, or setting
 * a new stream moves that place to the present, so sections sent earlier are never delivered. One
 * mutex guards the clock, the stream and the handles, and now() is called with it held.
 */
#include "demux_device_model.h"

#include <fcntl.h>
#include <linux/dvb/dmx.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <tuple>

bool DemuxDeviceModel::Place::operator<(const Place& o) const {
  // Places compare by time, then carousel, then section. A place of {t,-1,-1} comes before every
  // real section at time t, so a section sent in the very millisecond of a reset still counts as
  // new.
  return std::tie(time, carousel, section) < std::tie(o.time, o.carousel, o.section);
}

void DemuxDeviceModel::setClock(std::function<int64_t()> nowMs) {
  std::lock_guard<std::mutex> lock(mutex);
  clock = std::move(nowMs);
}

void DemuxDeviceModel::setStream(std::vector<Carousel> carousels) {
  std::lock_guard<std::mutex> lock(mutex);
  stream = std::move(carousels);
  // A new stream is a new transponder: what was sent on the last one is gone.
  const Place from{now(), -1, -1};
  for (auto& [id, h] : handles)
    h.after = from;
}

int DemuxDeviceModel::activeFilters() const {
  std::lock_guard<std::mutex> lock(mutex);
  int n = 0;
  for (const auto& [id, h] : handles)
    n += h.filtering ? 1 : 0;
  return n;
}

int64_t DemuxDeviceModel::now() const {
  // This runs with `mutex` held, so a clock function that called back into the model's locking
  // methods would deadlock.
  if (clock)
    return clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int DemuxDeviceModel::open(int flags) {
  // This check uses the atomic alone, before the lock. A failing open creates no handle.
  if (openFailure != 0) {
    errno = openFailure;
    return -1;
  }
  std::lock_guard<std::mutex> lock(mutex);
  Handle h;
  h.nonBlocking = (flags & O_NONBLOCK) != 0;
  handles[nextHandle] = h;
  // Handles are numbered 0, 1, 2 and so on and are never reused.
  return nextHandle++;
}

void DemuxDeviceModel::close(int handle) {
  std::lock_guard<std::mutex> lock(mutex);
  handles.erase(handle);
}

ssize_t DemuxDeviceModel::write(int, const void*, size_t) {
  errno = EINVAL;
  return -1;
}

int DemuxDeviceModel::ioctl(int handle, unsigned long request, void* arg) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto it = handles.find(handle);
  if (it == handles.end() || faults.ioctl) {
    errno = EBADF;
    return -1;
  }
  Handle& h = it->second;
  if (request == DMX_SET_FILTER && arg) {
    const auto* params = static_cast<const dmx_sct_filter_params*>(arg);
    h.pid = params->pid;
    std::memcpy(h.filter, params->filter.filter, sizeof h.filter);
    std::memcpy(h.mask, params->filter.mask, sizeof h.mask);
    // Without DMX_IMMEDIATE_START, the filter is stored but stays idle until DMX_START.
    h.filtering = (params->flags & DMX_IMMEDIATE_START) != 0;
    h.after = Place{now(), -1, -1};
    return 0;
  }
  if (request == DMX_START) {
    h.filtering = true;
    h.after = Place{now(), -1, -1};
    return 0;
  }
  if (request == DMX_STOP) {
    h.filtering = false;
    return 0;
  }
  // The buffer size is accepted and ignored. Any other request fails with ENOTTY.
  if (request == DMX_SET_BUFFER_SIZE)
    return 0;
  errno = ENOTTY;
  return -1;
}

bool DemuxDeviceModel::matches(const Handle& h, const std::vector<uint8_t>& section) const {
  // Byte 0 of the filter is the table_id; bytes 1 and 2 of the section (its length) are
  // skipped, so filter byte i > 0 meets section byte i + 2.
  for (size_t i = 0; i < sizeof h.filter; ++i) {
    const size_t at = i == 0 ? 0 : i + 2;
    if (h.mask[i] == 0)
      continue;
    // A byte with mask 0 is not checked, so an all-zero mask matches every section. A section too
    // short for a masked byte does not match.
    if (at >= section.size() || ((section[at] ^ h.filter[i]) & h.mask[i]) != 0)
      return false;
  }
  return true;
}

bool DemuxDeviceModel::nextDue(const Handle& h, Place* place) const {
  const int64_t t = now();
  bool found = false;
  for (size_t c = 0; c < stream.size(); ++c) {
    const Carousel& carousel = stream[c];
    if (carousel.pid != h.pid || carousel.sections.empty() || carousel.periodMs <= 0)
      continue;
    // The repetition the handle's last place falls in, and the one after it.
    const int64_t since = h.after.time - carousel.phaseMs;
    // For example, with after.time 6500, phase 500 and period 3000, since is 6000 and first is 2,
    // so repetitions 2 and 3 are tried, starting at 6500 and 9500. A place before the phase starts
    // from repetition 0.
    const int64_t first = since < 0 ? 0 : since / carousel.periodMs;
    for (int64_t k = first; k <= first + 1; ++k) {
      for (size_t s = 0; s < carousel.sections.size(); ++s) {
        const Place p{
            carousel.phaseMs + k * carousel.periodMs + static_cast<int64_t>(s) * carousel.spacingMs,
            static_cast<int>(c), static_cast<int>(s)};
        // Keeps the smallest place that is due, later than the last one seen, and matched by the
        // filter. With several tables on one PID, the earliest sent comes first, and ties go by
        // carousel and then by section index.
        if (p.time > t || !(h.after < p) || (found && !(p < *place)) ||
            !matches(h, carousel.sections[s]))
          continue;
        *place = p;
        found = true;
      }
    }
  }
  return found;
}

ssize_t DemuxDeviceModel::read(int handle, void* buf, size_t count) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto it = handles.find(handle);
  if (it == handles.end() || faults.read) {
    errno = EBADF;
    return -1;
  }
  Handle& h = it->second;
  Place place{0, 0, 0};
  if (!h.filtering || !nextDue(h, &place)) {
    // A stopped handle, or one with nothing due, fails at once instead of waiting.
    errno = h.nonBlocking ? EAGAIN : ETIMEDOUT;
    return -1;
  }
  // The place advances before the copy, so the next read returns the section that follows.
  h.after = place;
  const std::vector<uint8_t>& section =
      stream[static_cast<size_t>(place.carousel)].sections[static_cast<size_t>(place.section)];
  // If count is smaller than the section, only the first count bytes are copied. The rest is not
  // offered again, because `after` has already moved past it.
  const size_t n = section.size() < count ? section.size() : count;
  std::memcpy(buf, section.data(), n);
  return static_cast<ssize_t>(n);
}
