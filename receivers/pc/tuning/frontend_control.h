#pragma once
// The frontend requests the tuner makes, behind an interface so that a test can check the exact
// sequence on a fake frontend. The real one is the DVB API's ioctls on an open frontend.

#include <array>
#include <cstdint>
#include <vector>

#include "card_calls.h"
#include "card_fd.h"

// One DVBv5 property to set: a DTV_* command and its value.
struct FrontendProperty {
  uint32_t command = 0;
  uint32_t value = 0;
};

class FrontendControl {
 public:
  virtual ~FrontendControl() = default;
  // Each returns 0, or -1 with errno set, as the system calls do.
  virtual int setVoltage(int volts) = 0;  // 13, 18, or 0 for off
  virtual int setTone(bool on) = 0;       // the 22 kHz tone
  virtual int sendDiseqc(const std::array<uint8_t, 4>& message) = 0;
  virtual int sendBurst(bool b) = 0;  // tone burst (mini DiSEqC): A or B
  // FE_SET_PROPERTY with these properties, in this order.
  virtual int setProperties(const std::vector<FrontendProperty>& properties) = 0;
  // FE_READ_STATUS: the FE_HAS_* bits.
  virtual int readStatus(uint32_t* status) = 0;
  // Takes the frontend's queued events (FE_GET_EVENT until none is left).
  virtual void takeEvents() = 0;
  // The descriptor that polls POLLPRI when an event is queued, or -1.
  virtual int eventDescriptor() const = 0;
};

// The ioctls on `fd`, a frontend opened read-write and non-blocking (owned by the caller).
class IoctlFrontendControl : public FrontendControl {
 public:
  IoctlFrontendControl(CardCalls& deviceIo, int frontendFd) : io(deviceIo), fd(frontendFd) {}
  int setVoltage(int volts) override;
  int setTone(bool on) override;
  int sendDiseqc(const std::array<uint8_t, 4>& message) override;
  int sendBurst(bool b) override;
  int setProperties(const std::vector<FrontendProperty>& properties) override;
  int readStatus(uint32_t* status) override;
  void takeEvents() override;
  int eventDescriptor() const override { return fd; }
  // The card came back as a new device: its frontend is now `frontendFd`.
  void setDescriptor(int frontendFd) { fd = frontendFd; }

 private:
  int call(unsigned long request, void* arg);

  CardCalls& io;
  int fd;
};
