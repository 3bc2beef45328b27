/*
 * Wraps one umockdev ioctl call. Value and buffer arguments are read straight from the client's
 * argument. Memory that the argument points to is resolved through umockdev into data objects,
 * which this object keeps and releases in its destructor. pointee() only works on a parent buffer
 * that an earlier argument() or pointee() on the same call returned. complete() finishes the call
 * at most once.
 */
#include "ioctl_call.h"

#include <algorithm>
#include <cstring>

namespace emulatedcard {

IoctlCall::~IoctlCall() {
  for (UMockdevIoctlData* data : resolved_)
    g_object_unref(data);
}

unsigned long IoctlCall::value() const {
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client_);
  unsigned long v = 0;
  // Copies at most sizeof(unsigned long) bytes, and none for a negative length, so a shorter
  // argument leaves the upper bytes zero.
  std::memcpy(&v, arg->data, std::min(sizeof v, static_cast<size_t>(std::max(arg->data_len, 0))));
  return v;
}

uint8_t* IoctlCall::buffer() const {
  return umockdev_ioctl_client_get_arg(client_)->data;
}

size_t IoctlCall::bufferLength() const {
  return static_cast<size_t>(std::max(umockdev_ioctl_client_get_arg(client_)->data_len, 0));
}

uint8_t* IoctlCall::argument(size_t length) {
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client_);
  GError* error = nullptr;
  // Treats the argument as a pointer to `length` bytes at offset 0 of the client's memory.
  UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, length, &error);
  if (!data) {
    g_clear_error(&error);
    return nullptr;
  }
  // Kept so that pointee() can find this buffer as a parent and the destructor can unref it.
  resolved_.push_back(data);
  return data->data;
}

UMockdevIoctlData* IoctlCall::resolved(const uint8_t* data) const {
  // Matches only the exact start address, so a pointer into the middle of a resolved buffer is not
  // found.
  for (UMockdevIoctlData* d : resolved_) {
    if (d->data == data)
      return d;
  }
  return nullptr;
}

uint8_t* IoctlCall::pointee(const uint8_t* parent, size_t offset, size_t length) {
  UMockdevIoctlData* owner = resolved(parent);
  // A parent that was not resolved, or a zero length, gives null; the I2C_RDWR handler accepts
  // null for an empty message.
  if (!owner || length == 0)
    return nullptr;
  GError* error = nullptr;
  UMockdevIoctlData* data = umockdev_ioctl_data_resolve(owner, offset, length, &error);
  if (!data) {
    g_clear_error(&error);
    return nullptr;
  }
  resolved_.push_back(data);
  return data->data;
}

void IoctlCall::complete(long result, int error) {
  // Later completions are ignored, so the first answer given to the client stands.
  if (completed_)
    return;
  completed_ = true;
  // The error reaches the client only with a negative result; a success always carries errno 0.
  umockdev_ioctl_client_complete(client_, result, result < 0 ? error : 0);
}

}  // namespace emulatedcard
