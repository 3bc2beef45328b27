#include "section_crc.h"

#include <libdvbv5/crc32.h>

uint32_t mpegCrc32(const uint8_t* data, size_t size) {
  // libdvbv5's table is the one its own section reader checks with; it takes no const pointer
  // but only reads.
  return dvb_crc32(const_cast<uint8_t*>(data), size, 0xFFFFFFFF);
}
