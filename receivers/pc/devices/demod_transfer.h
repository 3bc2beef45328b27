#pragma once
// Reading a demodulator's registers through i2c-dev, as the card's seam and the probe both do.
//
// A register read is "write the register number, then read". As two separate transfers the
// kernel's frontend thread can come between them: the driver polls the same chip's status
// through its own transfers, which move the chip's register pointer, and the read then returns
// another register. So where the adapter can (I2C_FUNC_I2C), the two go as ONE combined
// I2C_RDWR transfer (the write, a repeated start, the read), which the I2C core runs with the
// adapter locked. Where it cannot, they go as a write and a read on a descriptor whose address
// was selected with I2C_SLAVE_FORCE.
//
// Every function has the system calls' convention: -1 with errno set on failure.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "card_calls.h"

namespace demodtransfer {

// Whether the bus on `fd` runs combined transfers: I2C_FUNCS answers with I2C_FUNC_I2C. A bus
// that does not answer I2C_FUNCS is taken as one that does not.
bool combinedTransfers(CardCalls& io, int fd);

// Selects `address` on `fd` for split transfers (I2C_SLAVE_FORCE: the card's own driver holds
// it, and only reads are made). 0, or -1 with errno.
int selectForSplit(CardCalls& io, int fd, unsigned address);

// Reads `count` bytes of the device at `address` starting at register `reg` (0..255), or, with
// `reg` -1, as a plain read from wherever its pointer stands. Combined: one I2C_RDWR; split:
// the address must have been selected (selectForSplit), then a write and a read. Returns
// `count`, or -1 with errno.
ssize_t readRegisters(CardCalls& io, int fd, bool combined, unsigned address, int reg, uint8_t* out,
                      size_t count);

// Writes `count` bytes to the device at `address` in one transfer. Returns `count`, or -1.
ssize_t writeBytes(CardCalls& io, int fd, bool combined, unsigned address, const uint8_t* bytes,
                   size_t count);

}  // namespace demodtransfer
