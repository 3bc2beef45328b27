#include "table_read.h"

#include <fcntl.h>
#include <linux/dvb/dmx.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {
// A long-form section is at most 4096 bytes.
constexpr size_t kSectionBuffer = 4096;
// Sections read in one call at most: a stream that sends sections faster than the loop turns
// still lets the loop go on.
constexpr int kReadsPerCall = 32;
}  // namespace

TableRead::TableRead(DemuxCalls& c, std::string demuxPath, uint16_t p, uint8_t t)
    : calls(c), path(std::move(demuxPath)), pid(p), tableId(t) {}

TableRead::~TableRead() {
  stop();
}

bool TableRead::start(std::string* error, int* errnoValue) {
  stop();
  fd = calls.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *errnoValue = errno;
    *error = "cannot open the demux " + path + ": " + std::strerror(*errnoValue);
    return false;
  }
  dmx_sct_filter_params filter{};
  filter.pid = pid;
  filter.filter.filter[0] = tableId;
  filter.filter.mask[0] = 0xFF;
  // No DMX_CHECK_CRC: the kernel would drop a bad section without a word, and a transponder
  // whose tables all fail their CRC is worth saying so; the CRC is checked here instead.
  filter.flags = DMX_IMMEDIATE_START;
  if (calls.ioctl(fd, DMX_SET_FILTER, &filter) < 0) {
    *errnoValue = errno;
    *error = "cannot set a section filter on the demux " + path + ": " + std::strerror(*errnoValue);
    stop();
    return false;
  }
  return true;
}

void TableRead::stop() {
  if (fd < 0)
    return;
  calls.ioctl(fd, DMX_STOP, nullptr);
  calls.close(fd);
  fd = -1;
}

void TableRead::readWaiting() {
  uint8_t buffer[kSectionBuffer];
  for (int i = 0; i < kReadsPerCall && fd >= 0 && !done; ++i) {
    const ssize_t got = calls.read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EOVERFLOW) {
        ++seen.lost;
        continue;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ETIMEDOUT && errno != EINTR)
        failure = "reading the demux " + path + " failed: " + std::strerror(errno);
      return;
    }
    if (got == 0)
      return;
    take(buffer, static_cast<size_t>(got));
  }
  if (done)
    stop();
}

void TableRead::take(const uint8_t* data, size_t size) {
  SectionHeader header;
  switch (checkSection(data, size, &header)) {
    case SectionFault::kTruncated:
      ++seen.truncated;
      return;
    case SectionFault::kGarbage:
      ++seen.garbage;
      return;
    case SectionFault::kBadCrc:
      ++seen.badCrc;
      return;
    case SectionFault::kNone:
      break;
  }
  // A demux that does not filter as asked (or a model of one) is not trusted on it either.
  if (header.tableId != tableId) {
    ++seen.garbage;
    return;
  }
  const Section section(data, data + size);
  CleanSection clean;
  std::string why;
  const bool ok = tableId == 0x40 || tableId == 0x41 ? cleanNitSection(section, &clean, &why)
                                                     : cleanSdtSection(section, &clean, &why);
  if (!ok) {
    ++seen.garbage;
    return;
  }
  ++seen.good;
  // A new version, or another table on the same table_id, starts the collection over.
  if (!started || header.version != first.version || header.extension != first.extension ||
      header.lastNumber != first.lastNumber) {
    collected.clear();
    first = header;
    started = true;
  }
  collected[header.number] = std::move(clean);
  if (collected.size() == static_cast<size_t>(first.lastNumber) + 1) {
    for (auto& [number, s] : collected)
      ordered.push_back(std::move(s));
    collected.clear();
    done = true;
  }
}
