#pragma once
// The CRC-32 that ends every section of a table with section_syntax_indicator set (MPEG-2:
// polynomial 0x04C11DB7, initial 0xFFFFFFFF, not reflected, no final XOR). Run over a whole
// section with its CRC it gives 0.

#include <cstddef>
#include <cstdint>

uint32_t mpegCrc32(const uint8_t* data, size_t size);
