#pragma once
// The card's I2C bus on the registers path, as the seam reaches the demodulator at 0x68: opened
// once, at the module's first use, and kept open for the life of the seam (the module opens
// and closes its bus for every reading; the card's bus is not), asked once whether it runs
// combined transfers, and read through demod_transfer.h. Only the demodulator is reached.
//
// A card that goes away (ENODEV, or the node gone when opening) closes the bus and is not tried
// again until frontendAnswers() says the frontend is back, or moveTo() names the bus of a card
// plugged back in: its number may have gone to another adapter meanwhile.
//
// The system calls' convention throughout: -1 with errno set; failure() and gone() keep what
// the last call said for the panel.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "card_calls.h"

class CardBus {
 public:
  CardBus(CardCalls& calls, std::string device);
  ~CardBus();
  CardBus(const CardBus&) = delete;
  CardBus& operator=(const CardBus&) = delete;

  // Opens the bus if it is not open; true when it is. Not tried while the card is gone.
  bool open();
  // `count` bytes from register `reg` of the demodulator (-1: a plain read).
  ssize_t read(int reg, uint8_t* out, size_t count);
  // `count` bytes to the demodulator in one transfer.
  ssize_t write(const uint8_t* bytes, size_t count);

  bool gone() const { return isGone; }
  // The errno of the last call that failed, 0 after a success.
  int failure() const { return lastFailure; }
  // Whether the bus runs combined transfers; known once it was open (true until then).
  bool combined() const { return takesCombined; }
  const std::string& device() const { return path; }

  // The card's frontend answers again: the bus may be tried once more.
  void frontendAnswers();
  // A card plugged back in, whose bus is now `device`.
  void moveTo(std::string device);

 private:
  void closeBus();
  void note(ssize_t result, bool opening);

  CardCalls& calls;
  std::string path;
  int fd = -1;
  bool takesCombined = true;
  bool selected = false;  // the split transfers' address is selected on `fd`
  bool isGone = false;
  int lastFailure = 0;
};
