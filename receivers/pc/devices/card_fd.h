/*
 * Owns at most one descriptor together with the CardCalls to close it with. A move hands both over
 * and leaves the source at -1, so each descriptor is closed once.
 */
#pragma once
// A descriptor opened through CardCalls, closed through them when it goes out of scope.

#include <utility>

#include "card_calls.h"

class CardFd {
 public:
  CardFd() = default;
  CardFd(CardCalls& cardCalls, int descriptor) : calls(&cardCalls), fd(descriptor) {}
  ~CardFd() { reset(); }
  CardFd(CardFd&& other) noexcept : calls(other.calls), fd(std::exchange(other.fd, -1)) {}
  CardFd& operator=(CardFd&& other) noexcept {
    if (this != &other) {
      reset();
      calls = other.calls;
      fd = std::exchange(other.fd, -1);
    }
    return *this;
  }
  CardFd(const CardFd&) = delete;
  CardFd& operator=(const CardFd&) = delete;

  int get() const { return fd; }
  bool valid() const { return fd >= 0; }
  void reset() {
    // A default-built or moved-from CardFd holds -1 and closes nothing.
    if (fd >= 0 && calls)
      calls->close(fd);
    fd = -1;
  }

 private:
  CardCalls* calls = nullptr;
  int fd = -1;
};
