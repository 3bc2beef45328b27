/*
 * Emulates the card's I2C adapter node for umockdev. Every ioctl, read and write takes the card's
 * mutex and fails with ENODEV once the card is unplugged; otherwise its bytes go to a Chip, which
 * works on the card's one register pointer. A descriptor selects an address with I2C_SLAVE, and
 * that address is kept on its umockdev client. Plain reads, writes and SMBus calls use the
 * selected address, while I2C_RDWR carries an address in each message. Each call's transfers start
 * with beginTransfer, which can move the pointer as a polling driver would, and every step is
 * logged to the card's record.
 */
#include "i2c_emulation.h"

// clang-format off
#include <sys/ioctl.h>
#include <linux/i2c.h>
#include <linux/i2c-dev.h>
// clang-format on

#include <cerrno>
#include <cstddef>
#include <string>

#include "demod_registers.h"

namespace emulatedcard {
namespace {

// The address a descriptor selected, kept on umockdev's client object (one per open
// descriptor), offset by one so that "none" is the null pointer.
constexpr const char* kAddressKey = "emulated-i2c-address";

// Reads back the stored pointer value and subtracts one. An unset key gives null, that is 0, which
// maps to -1 for no address selected; for example, address 0x68 is stored as 0x69.
int selectedAddress(UMockdevIoctlClient* client) {
  const auto stored =
      reinterpret_cast<uintptr_t>(g_object_get_data(&client->parent_instance, kAddressKey));
  return stored ? static_cast<int>(stored - 1) : -1;
}

// Stores address + 1 so that address 0 stays distinct from the absent key; the value lives as long
// as the client object does.
void selectAddress(UMockdevIoctlClient* client, int address) {
  g_object_set_data(&client->parent_instance, kAddressKey,
                    reinterpret_cast<void*>(static_cast<uintptr_t>(address + 1)));
}

// Both helpers return true so a handler can end with `return failWith(...)`, which tells the
// caller the request was answered even when it failed.
bool failWith(IoctlCall& call, int error) {
  call.fail(error);
  return true;
}
bool succeed(IoctlCall& call, long result = 0) {
  call.complete(result);
  return true;
}

// The register pointer of the demodulator: one per chip, as on the real one.
class Chip {
 public:
  // Chip keeps no state of its own: the register pointer lives in CardState, so Chips built in
  // separate calls share one pointer.
  explicit Chip(CardState& card) : card_(card) {}

  // Only the demodulator's address answers, and only while the card says its chip answers and the
  // chip is one of the two register-mapped kinds; every other address acts as an empty bus slot.
  bool answers(int address) const {
    return address == demodregisters::kAddress && card_.chipAnswers() &&
           (card_.kind().chip == DemodChip::STV0299B || card_.kind().chip == DemodChip::STV0288);
  }
  // A write: the first byte is the register number, later bytes go to the registers after it.
  void write(int address, const uint8_t* bytes, size_t length) {
    // An empty write leaves the pointer where it was and records nothing.
    if (length == 0)
      return;
    // Only the pointer moves: data bytes after the register number are recorded but not stored in
    // any register.
    pointer() = bytes[0];
    std::string text;
    for (size_t i = 1; i < length; ++i)
      text += hex(bytes[i]);
    card_.record().linef("i2c write 0x%02x reg 0x%02x%s%s", address, bytes[0],
                         text.empty() ? "" : " data", text.c_str());
  }
  // A read of `length` registers from the pointer on, which moves past them.
  void read(int address, uint8_t* out, size_t length) {
    // The registers are computed fresh from the reading at this moment, so each read reflects the
    // current SNR rather than earlier values.
    const Reading reading = card_.readingNow();
    const RegisterFile regs = card_.registersNow(reading);
    const int from = pointer();
    std::string text;
    for (size_t i = 0; i < length; ++i) {
      out[i] = regs[static_cast<size_t>(pointer())];
      // The pointer is a uint8_t, so after register 0xff it wraps to 0x00, and a multi-byte read
      // continues from there.
      pointer() = static_cast<uint8_t>(pointer() + 1);
      text += hex(out[i]);
    }
    // The record shows the start register and the bytes read, next to the SNR and the noise figure
    // decoded back from those registers.
    card_.record().linef("i2c read 0x%02x reg 0x%02x:%s snr_db=%.3f noise_db=%.4f", address, from,
                         text.c_str(), reading.snrDb, noiseRegisterDb(regs, card_.kind().chip));
  }

 private:
  // Each byte becomes a space and two hex digits, so 0x0a gives " 0a"; four chars hold those three
  // plus the terminator.
  static std::string hex(uint8_t byte) {
    char text[4];
    std::snprintf(text, sizeof text, " %02x", byte);
    return text;
  }
  uint8_t& pointer() { return card_.registerPointer(); }
  CardState& card_;
};

// One transfer of the command begins (a read, a write, an I2C_RDWR or an SMBus call, which
// i2c-dev each runs with the adapter locked). Before it, the driver's own status poll may have
// moved the chip's register pointer.
void beginTransfer(CardState& card) {
  // Nothing happens unless the card is set to poll between transfers and the demodulator answers
  // at all.
  if (!card.driverPollsBetweenTransfers() || !Chip(card).answers(demodregisters::kAddress))
    return;
  const int status = demodregisters::registersOf(card.kind().chip).status;
  // The driver's poll read the status register, which left the pointer one past it. A caller that
  // set the pointer in an earlier, separate transfer therefore reads from status + 1 instead.
  card.registerPointer() = static_cast<uint8_t>(status + 1);
  card.record().linef("i2c driver read 0x%02x reg 0x%02x", demodregisters::kAddress, status);
}

// For an address nothing answers, this records "no device" and returns false, which callers turn
// into ENXIO; otherwise it hands the bytes to the chip.
bool transfer(CardState& card, int address, bool isRead, uint8_t* bytes, size_t length) {
  Chip chip(card);
  if (!chip.answers(address)) {
    card.record().linef("i2c %s 0x%02x: no device", isRead ? "read" : "write", address);
    return false;
  }
  if (isRead)
    chip.read(address, bytes, length);
  else
    chip.write(address, bytes, length);
  return true;
}

// The whole message list counts as one transfer: beginTransfer runs once before the first message.
// A pointer write followed by a read in the same call is therefore never split by the driver's
// poll.
bool answerRdwr(CardState& card, IoctlCall& call) {
  // i2c_transfer() on an adapter without master_xfer.
  if (!card.combinedTransfers())
    return failWith(call, EOPNOTSUPP);
  auto* rdwr = call.argumentAs<i2c_rdwr_ioctl_data>();
  if (!rdwr)
    return failWith(call, EFAULT);
  // Zero messages, or more than I2C_RDWR_IOCTL_MAX_MSGS, are refused with EINVAL before any
  // message is touched.
  if (rdwr->nmsgs == 0 || rdwr->nmsgs > I2C_RDWR_IOCTL_MAX_MSGS)
    return failWith(call, EINVAL);
  // The message array is client memory, reached through the msgs pointer inside the resolved
  // argument, nmsgs * sizeof(i2c_msg) bytes long.
  auto* msgs = reinterpret_cast<i2c_msg*>(call.pointee(reinterpret_cast<uint8_t*>(rdwr),
                                                       offsetof(i2c_rdwr_ioctl_data, msgs),
                                                       rdwr->nmsgs * sizeof(i2c_msg)));
  if (!msgs)
    return failWith(call, EFAULT);
  beginTransfer(card);
  for (uint32_t i = 0; i < rdwr->nmsgs; ++i) {
    // Each buf pointer sits inside the resolved array, at the message's own offset plus buf's
    // offset. pointee() gives null for a zero length, and the next check lets that case through.
    uint8_t* buf = call.pointee(reinterpret_cast<uint8_t*>(msgs),
                                i * sizeof(i2c_msg) + offsetof(i2c_msg, buf), msgs[i].len);
    if (!buf && msgs[i].len)
      return failWith(call, EFAULT);
    // A message to an absent address stops the list with ENXIO. Messages before it have already
    // taken effect, for example a pointer write.
    if (!transfer(card, msgs[i].addr, msgs[i].flags & I2C_M_RD, buf, msgs[i].len))
      return failWith(call, ENXIO);
  }
  // On success the call returns the number of messages handled.
  call.complete(rdwr->nmsgs);
  return true;
}

// Handles the quick, byte, byte-data and word-data sizes; any other size is EINVAL. beginTransfer
// runs once here, so the poll cannot fall between the command byte and the data read below.
bool answerSmbus(CardState& card, int address, IoctlCall& call) {
  auto* smbus = call.argumentAs<i2c_smbus_ioctl_data>();
  if (!smbus)
    return failWith(call, EFAULT);
  const bool isRead = smbus->read_write == I2C_SMBUS_READ;
  beginTransfer(card);
  size_t length = 0;
  switch (smbus->size) {
    case I2C_SMBUS_QUICK:
      // Quick only probes whether something answers at the address; no bytes move.
      if (!Chip(card).answers(address))
        return failWith(call, ENXIO);
      call.complete(0);
      return true;
    case I2C_SMBUS_BYTE:
    case I2C_SMBUS_BYTE_DATA:
      length = 1;
      break;
    case I2C_SMBUS_WORD_DATA:
      length = 2;
      break;
    default:
      return failWith(call, EINVAL);
  }
  // A byte write carries its only byte in command, so no data union is resolved for it. Every
  // other case needs the union and fails with EFAULT when it cannot be reached.
  uint8_t* data = smbus->size == I2C_SMBUS_BYTE && !isRead
                      ? nullptr
                      : call.pointee(reinterpret_cast<uint8_t*>(smbus),
                                     offsetof(i2c_smbus_ioctl_data, data), sizeof(i2c_smbus_data));
  if (smbus->size != I2C_SMBUS_BYTE || isRead) {
    if (!data)
      return failWith(call, EFAULT);
  }
  uint8_t command = smbus->command;
  if (smbus->size == I2C_SMBUS_BYTE) {
    // One byte: written, it is the register number; read, it comes from the pointer.
    const bool ok = isRead ? transfer(card, address, true, data, 1)
                           : transfer(card, address, false, &command, 1);
    return ok ? succeed(call) : failWith(call, ENXIO);
  }
  if (isRead) {
    // A byte-data or word-data read first writes the command as the register number, then reads 1
    // or 2 bytes from there.
    if (!transfer(card, address, false, &command, 1) ||
        !transfer(card, address, true, data, length))
      return failWith(call, ENXIO);
    if (length == 2) {
      // SMBus words come least significant byte first.
      const uint16_t word = static_cast<uint16_t>(data[0] | (data[1] << 8));
      // For example, register bytes 0x34 then 0x12 give the word 0x1234, stored in the union's
      // word member over the same bytes.
      reinterpret_cast<i2c_smbus_data*>(data)->word = word;
    }
  } else {
    // A write sends the command and one or two data bytes as a single transfer; for byte data only
    // bytes[0..1] are sent, because the length is 1 + 1.
    uint8_t bytes[3] = {command, data[0], data[1]};
    if (!transfer(card, address, false, bytes, 1 + length))
      return failWith(call, ENXIO);
  }
  call.complete(0);
  return true;
}

}  // namespace

bool answerI2cIoctl(CardState& card, UMockdevIoctlClient* client, IoctlCall& call) {
  std::lock_guard<std::mutex> lock(card.mutex());
  if (card.unplugged())
    return failWith(call, ENODEV);
  switch (call.request()) {
    case I2C_SLAVE:
    case I2C_SLAVE_FORCE: {
      const unsigned long address = call.value();
      // Only 7-bit addresses are accepted, and ten-bit mode is refused below, so larger values get
      // EINVAL.
      if (address > 0x7F)
        return failWith(call, EINVAL);
      const bool force = call.request() == I2C_SLAVE_FORCE;
      // i2c-dev refuses an address a kernel driver has bound, unless forced.
      if (!force && address == demodregisters::kAddress && card.chipHeldByDriver()) {
        card.record().linef("i2c select 0x%02lx: busy", address);
        return failWith(call, EBUSY);
      }
      // The selection belongs to this descriptor alone, kept on its client object; another open
      // descriptor keeps its own.
      selectAddress(client, static_cast<int>(address));
      card.record().linef("i2c select 0x%02lx%s", address, force ? " forced" : "");
      call.complete(0);
      return true;
    }
    case I2C_FUNCS: {
      auto* funcs = call.argumentAs<unsigned long>();
      if (!funcs)
        return failWith(call, EFAULT);
      *funcs = (card.combinedTransfers() ? I2C_FUNC_I2C : 0) | I2C_FUNC_SMBUS_EMUL;
      call.complete(0);
      return true;
    }
    case I2C_TENBIT:
      // Ten-bit mode can be switched off but never on.
      return call.value() ? failWith(call, EINVAL) : succeed(call);
    case I2C_RETRIES:
    case I2C_TIMEOUT:
    case I2C_PEC:
      // These settings are accepted and have no effect on the emulation.
      call.complete(0);
      return true;
    case I2C_RDWR:
      return answerRdwr(card, call);
    case I2C_SMBUS: {
      // SMBus calls use the descriptor's selected address; without one, the call fails with ENXIO.
      const int address = selectedAddress(client);
      if (address < 0)
        return failWith(call, ENXIO);
      return answerSmbus(card, address, call);
    }
    default:
      card.record().linef("unknown-ioctl 0x%08lx on the bus", call.request());
      // Returning false lets the caller have umockdev answer the request.
      return false;
  }
}

bool answerI2cRead(CardState& card, UMockdevIoctlClient* client, IoctlCall& call) {
  std::lock_guard<std::mutex> lock(card.mutex());
  if (card.unplugged())
    return failWith(call, ENODEV);
  // A plain read is a single transfer of the whole buffer from the pointer on; on success it
  // returns the full buffer length.
  const int address = selectedAddress(client);
  beginTransfer(card);
  if (address < 0 || !transfer(card, address, true, call.buffer(), call.bufferLength()))
    return failWith(call, ENXIO);
  call.complete(static_cast<long>(call.bufferLength()));
  return true;
}

bool answerI2cWrite(CardState& card, UMockdevIoctlClient* client, IoctlCall& call) {
  std::lock_guard<std::mutex> lock(card.mutex());
  if (card.unplugged())
    return failWith(call, ENODEV);
  // A plain write's first byte sets the register pointer; on success the call returns the full
  // buffer length.
  const int address = selectedAddress(client);
  beginTransfer(card);
  if (address < 0 || !transfer(card, address, false, call.buffer(), call.bufferLength()))
    return failWith(call, ENXIO);
  call.complete(static_cast<long>(call.bufferLength()));
  return true;
}

}  // namespace emulatedcard
