/*
 * Reads and writes demodulator registers over an I2C device node in one of two ways. Combined
 * transfers send I2C_RDWR message lists, so the register number and the data go in one transfer.
 * Split transfers write the register number and then read, on a descriptor that selectForSplit()
 * has already bound to the address. combinedTransfers() picks the way from the adapter's
 * I2C_FUNC_I2C bit.
 */
#include "demod_transfer.h"

// clang-format off
#include <sys/ioctl.h>
#include <linux/i2c.h>
#include <linux/i2c-dev.h>
// clang-format on

#include <cerrno>
#include <cstdint>

namespace demodtransfer {
namespace {
i2c_msg message(unsigned address, bool isRead, uint8_t* bytes, size_t count) {
  i2c_msg m{};
  m.addr = static_cast<__u16>(address);
  m.flags = isRead ? I2C_M_RD : 0;
  m.len = static_cast<__u16>(count);
  m.buf = bytes;
  return m;
}

ssize_t transfer(CardCalls& io, int fd, i2c_msg* messages, unsigned count, size_t bytes) {
  i2c_rdwr_ioctl_data data{messages, count};
  if (io.ioctl(fd, I2C_RDWR, &data) < 0)
    return -1;
  // I2C_RDWR does not count bytes, so a success returns the data length the caller asked for.
  return static_cast<ssize_t>(bytes);
}
}  // namespace

bool combinedTransfers(CardCalls& io, int fd) {
  unsigned long functions = 0;
  // If the I2C_FUNCS query fails, the bus falls back to split transfers.
  if (io.ioctl(fd, I2C_FUNCS, &functions) < 0)
    return false;
  return (functions & I2C_FUNC_I2C) != 0;
}

int selectForSplit(CardCalls& io, int fd, unsigned address) {
  return io.ioctl(fd, I2C_SLAVE_FORCE, reinterpret_cast<void*>(static_cast<uintptr_t>(address)));
}

ssize_t readRegisters(CardCalls& io, int fd, bool combined, unsigned address, int reg, uint8_t* out,
                      size_t count) {
  // An i2c_msg length is 16 bits and the register number one byte, hence the bounds; reg -1 reads
  // without sending a register number first.
  if (count == 0 || count > UINT16_MAX || reg > 0xFF) {
    errno = EINVAL;
    return -1;
  }
  uint8_t number = static_cast<uint8_t>(reg < 0 ? 0 : reg);
  if (combined) {
    if (reg < 0) {
      i2c_msg read = message(address, true, out, count);
      return transfer(io, fd, &read, 1, count);
    }
    i2c_msg both[2] = {message(address, false, &number, 1), message(address, true, out, count)};
    return transfer(io, fd, both, 2, count);
  }
  if (reg >= 0 && io.write(fd, &number, 1) != 1)
    return -1;
  const ssize_t got = io.read(fd, out, count);
  // A short split read becomes EIO, so the caller gets all `count` bytes or -1.
  if (got >= 0 && static_cast<size_t>(got) != count) {
    errno = EIO;
    return -1;
  }
  return got;
}

ssize_t writeBytes(CardCalls& io, int fd, bool combined, unsigned address, const uint8_t* bytes,
                   size_t count) {
  if (count == 0 || count > UINT16_MAX) {
    errno = EINVAL;
    return -1;
  }
  if (!combined)
    return io.write(fd, bytes, count);
  // The kernel only reads a write message's bytes.
  i2c_msg write = message(address, false, const_cast<uint8_t*>(bytes), count);
  return transfer(io, fd, &write, 1, count);
}

}  // namespace demodtransfer
