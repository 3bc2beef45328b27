/*
 * Implements FrontendControl with the DVB frontend ioctls, made through CardCalls on the
 * descriptor given at construction. Each method puts its arguments into the kernel's form and
 * sends them through call(), which turns any negative result into -1 and anything else into 0.
 */
#include "frontend_control.h"

#include <cerrno>
#include <cstring>

#include "dvb_api.h"

namespace {
// However many a queue holds, the loop ends: the kernel keeps at most 8 events.
constexpr int kMostEvents = 64;
}  // namespace

int IoctlFrontendControl::call(unsigned long request, void* arg) {
  // A positive result from the ioctl counts as success.
  return io.ioctl(fd, request, arg) < 0 ? -1 : 0;
}

int IoctlFrontendControl::setVoltage(int volts) {
  // FE_SET_VOLTAGE, FE_SET_TONE and FE_DISEQC_SEND_BURST take their value as the argument itself.
  const fe_sec_voltage voltage =
      volts == 18 ? SEC_VOLTAGE_18 : (volts == 13 ? SEC_VOLTAGE_13 : SEC_VOLTAGE_OFF);
  return call(FE_SET_VOLTAGE, reinterpret_cast<void*>(static_cast<uintptr_t>(voltage)));
}

int IoctlFrontendControl::setTone(bool on) {
  const fe_sec_tone_mode tone = on ? SEC_TONE_ON : SEC_TONE_OFF;
  return call(FE_SET_TONE, reinterpret_cast<void*>(static_cast<uintptr_t>(tone)));
}

int IoctlFrontendControl::sendDiseqc(const std::array<uint8_t, 4>& message) {
  dvb_diseqc_master_cmd command{};
  // The command was zeroed when declared, and msg_len tells the driver that only these four bytes
  // count.
  std::memcpy(command.msg, message.data(), message.size());
  command.msg_len = static_cast<uint8_t>(message.size());
  return call(FE_DISEQC_SEND_MASTER_CMD, &command);
}

int IoctlFrontendControl::sendBurst(bool b) {
  const fe_sec_mini_cmd burst = b ? SEC_MINI_B : SEC_MINI_A;
  return call(FE_DISEQC_SEND_BURST, reinterpret_cast<void*>(static_cast<uintptr_t>(burst)));
}

int IoctlFrontendControl::setProperties(const std::vector<FrontendProperty>& properties) {
  std::vector<dtv_property> list(properties.size());
  for (size_t i = 0; i < properties.size(); ++i) {
    // Clearing each entry first leaves nothing but zeros in the parts of the kernel struct besides
    // cmd and u.data.
    std::memset(&list[i], 0, sizeof list[i]);
    list[i].cmd = properties[i].command;
    list[i].u.data = properties[i].value;
  }
  dtv_properties all{};
  // All properties go to the driver in a single ioctl, in the caller's order, so DTV_TUNE must
  // come last.
  all.num = static_cast<uint32_t>(list.size());
  all.props = list.data();
  return call(FE_SET_PROPERTY, &all);
}

int IoctlFrontendControl::readStatus(uint32_t* status) {
  fe_status_t value{};
  const int result = call(FE_READ_STATUS, &value);
  *status = result == 0 ? static_cast<uint32_t>(value) : 0;
  return result;
}

void IoctlFrontendControl::takeEvents() {
  dvb_frontend_event event{};
  // Reads one event at a time until the ioctl fails, as it does on this non-blocking descriptor
  // once the queue is empty, or until kMostEvents reads. The events themselves are thrown away:
  // only the queue is emptied.
  for (int i = 0; i < kMostEvents && io.ioctl(fd, FE_GET_EVENT, &event) == 0; ++i) {
  }
}
