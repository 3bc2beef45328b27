/*
 * Keeps one descriptor on the card's I2C bus and reaches only the demodulator through it. open()
 * asks once whether combined transfers work, and otherwise selects the demodulator's address for
 * split reads and writes. read() and write() open on demand and pass each result to note(). note()
 * records errno and, when busGone() judges the card gone, closes the bus, so that open() refuses
 * until frontendAnswers() or moveTo() clears the mark.
 */
#include "card_bus.h"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "demod_registers.h"
#include "demod_transfer.h"
#include "frontend_statistics.h"

namespace {
constexpr unsigned kDemodulator = demodregisters::kAddress;
}

CardBus::CardBus(CardCalls& cardCalls, std::string device)
    : calls(cardCalls), path(std::move(device)) {}

CardBus::~CardBus() {
  closeBus();
}

bool CardBus::open() {
  if (fd >= 0)
    return true;
  if (isGone || path.empty())
    return false;
  fd = calls.open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Marked as a failure while opening, so that a missing node can count as the card gone and not
    // only ENODEV.
    note(-1, true);
    return false;
  }
  takesCombined = demodtransfer::combinedTransfers(calls, fd);
  selected = false;
  if (!takesCombined) {
    if (demodtransfer::selectForSplit(calls, fd, kDemodulator) < 0) {
      note(-1, false);
      return false;
    }
    selected = true;
  }
  // The bus is there; whether the chip answers, only a transfer tells.
  isGone = false;
  lastFailure = 0;
  return true;
}

ssize_t CardBus::read(int reg, uint8_t* out, size_t count) {
  if (!open())
    return -1;
  const ssize_t got =
      demodtransfer::readRegisters(calls, fd, takesCombined, kDemodulator, reg, out, count);
  note(got, false);
  return got;
}

ssize_t CardBus::write(const uint8_t* bytes, size_t count) {
  if (!open())
    return -1;
  const ssize_t written =
      demodtransfer::writeBytes(calls, fd, takesCombined, kDemodulator, bytes, count);
  note(written, false);
  return written;
}

void CardBus::frontendAnswers() {
  if (isGone) {
    isGone = false;
    lastFailure = 0;
  }
}

void CardBus::moveTo(std::string device) {
  closeBus();
  path = std::move(device);
  isGone = false;
  lastFailure = 0;
  // Back to the default until open() on the new bus asks again.
  takesCombined = true;
}

void CardBus::closeBus() {
  if (fd >= 0)
    calls.close(fd);
  fd = -1;
  selected = false;
}

void CardBus::note(ssize_t result, bool opening) {
  if (result >= 0) {
    lastFailure = 0;
    return;
  }
  const int error = errno;
  lastFailure = error;
  if (busGone(error, opening)) {
    isGone = true;
    closeBus();
  }
  // Restored because closeBus() may have changed errno before the caller reads it.
  errno = error;
}
