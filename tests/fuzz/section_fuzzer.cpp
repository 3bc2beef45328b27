// libFuzzer target: the service information path on any bytes, as a demux could hand them over.
// The input is a run of sections, each behind a two-byte length. The first byte of the input
// says what the target puts right before a section goes in, so the fuzzer gets past the checks
// it could hardly satisfy by chance: bit 0 the section_length field, bit 1 the CRC.
//
// Each section goes through the whole path: the check, the guard's copy, and libdvbv5's parser
// reading that copy from the very end of a page with an unmapped page behind it, so a parser
// that reads past what the guard let through faults even though libdvbv5 is not instrumented.
// Then all of them are served on the NIT's and the SDT's PIDs to the identifier, whose every
// line must stay one printable line, and which must close what it opened.

#include <libdvbv5/dvb-fe.h>
#include <libdvbv5/nit.h>
#include <libdvbv5/sdt.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "message_contract.h"
#include "satellite_identifier.h"
#include "section_builder.h"
#include "section_crc.h"
#include "section_guard.h"

namespace {

// Hands every section to every handle with a filter, one per read; then EAGAIN.
class FuzzDemux : public DemuxCalls {
 public:
  explicit FuzzDemux(const std::vector<Section>& s) : sections(s) {}
  int open(const char*, int) override {
    ++openNow;
    next[++lastFd] = 0;
    return lastFd;
  }
  int close(int fd) override {
    --openNow;
    next.erase(fd);
    return 0;
  }
  ssize_t read(int fd, void* buf, size_t count) override {
    size_t& at = next[fd];
    if (at >= sections.size()) {
      errno = EAGAIN;
      return -1;
    }
    const Section& s = sections[at++];
    const size_t n = s.size() < count ? s.size() : count;
    if (n > 0)
      std::memcpy(buf, s.data(), n);
    return static_cast<ssize_t>(n);
  }
  int ioctl(int, unsigned long, void*) override { return 0; }

  int openNow = 0;

 private:
  const std::vector<Section>& sections;
  std::map<int, size_t> next;
  int lastFd = 2;
};

// A page-aligned pair of pages, the second unmapped: bytes copied to the end of the first.
class GuardedCopy {
 public:
  GuardedCopy() {
    page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
      std::abort();
    base = static_cast<uint8_t*>(p);
    mprotect(base + page, page, PROT_NONE);
  }
  ~GuardedCopy() { munmap(base, 2 * page); }
  const uint8_t* place(const Section& s) {
    uint8_t* at = base + page - s.size();
    std::memcpy(at, s.data(), s.size());
    return at;
  }

 private:
  size_t page = 0;
  uint8_t* base = nullptr;
};

void quiet(int, const char*, ...) {}

dvb_v5_fe_parms* parms() {
  static dvb_v5_fe_parms* p = [] {
    dvb_v5_fe_parms* made = dvb_fe_dummy();
    made->logfunc = quiet;
    return made;
  }();
  return p;
}

void checkLine(const std::string& text, const char* what) {
  if (text.empty() || text.size() > fuzzcheck::kLongestMessage || !fuzzcheck::printableUtf8(text))
    fuzzcheck::broken(what, text);
}

// The guard's promise: its copy is a whole section, and libdvbv5 reads nothing beyond it.
void throughGuard(const Section& section) {
  SectionHeader header;
  if (checkSection(section.data(), section.size(), &header) != SectionFault::kNone)
    return;
  static GuardedCopy guarded;
  for (const bool nit : {true, false}) {
    CleanSection clean;
    std::string why;
    if (!(nit ? cleanNitSection(section, &clean, &why) : cleanSdtSection(section, &clean, &why))) {
      checkLine(why, "a refused section says why in one line");
      continue;
    }
    SectionHeader cleanHeader;
    if (checkSection(clean.bytes.data(), clean.bytes.size(), &cleanHeader) != SectionFault::kNone)
      fuzzcheck::broken("the guard's copy is a whole section", "");
    const uint8_t* at = guarded.place(clean.bytes);
    const auto size = static_cast<ssize_t>(clean.bytes.size());
    if (nit) {
      dvb_table_nit* table = nullptr;
      dvb_table_nit_init(parms(), at, size, &table);
      if (table)  // libdvbv5's free takes no null
        dvb_table_nit_free(table);
    } else {
      dvb_table_sdt* table = nullptr;
      dvb_table_sdt_init(parms(), at, size, &table);
      if (table)
        dvb_table_sdt_free(table);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const uint8_t fixes = data[0];
  std::vector<Section> sections;
  for (size_t at = 1; at + 2 <= size && sections.size() < 64;) {
    size_t length = static_cast<size_t>(data[at] << 8 | data[at + 1]) % 1200;
    at += 2;
    length = length < size - at ? length : size - at;
    Section s(data + at, data + at + length);
    at += length;
    if ((fixes & 1) && s.size() >= 3) {
      const size_t sectionLength = s.size() - 3 + ((fixes & 2) ? 4 : 0);
      s[1] = static_cast<uint8_t>((s[1] & 0xF0) | (sectionLength >> 8 & 0x0F));
      s[2] = static_cast<uint8_t>(sectionLength);
    }
    if ((fixes & 2) && s.size() >= 3) {
      s.insert(s.end(), 4, 0);
      const uint32_t crc = mpegCrc32(s.data(), s.size() - 4);
      for (size_t i = 0; i < 4; ++i)
        s[s.size() - 4 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    }
    throughGuard(s);
    sections.push_back(std::move(s));
  }

  FuzzDemux demux(sections);
  {
    SatelliteIdentifier identifier(demux, "/dev/dvb/adapter0/demux0");
    identifier.locked(192, 0);
    identifier.poll(250);
    identifier.poll(kIdentificationTimeoutMs);
    const std::optional<Identification>& id = identifier.identification();
    if (!id || id->state == IdentificationState::kReading)
      fuzzcheck::broken("a read ends in a verdict by its deadline", "");
    checkLine(id->text, "the identification is one printable line");
    for (const std::string& name : id->services)
      checkLine(name.empty() ? "-" : name, "a service name is printable");
    if (demux.openNow != 0)
      fuzzcheck::broken("the verdict closes the demux", std::to_string(demux.openNow));
  }
  return 0;
}
