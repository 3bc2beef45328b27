#pragma once
// One emulated call as umockdev hands it over: the request, its argument, and the client
// memory it points to as local copies that umockdev writes back when the call completes.

#include <umockdev.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace emulatedcard {

class IoctlCall {
 public:
  explicit IoctlCall(UMockdevIoctlClient* client) : client_(client) {}
  ~IoctlCall();
  IoctlCall(const IoctlCall&) = delete;
  IoctlCall& operator=(const IoctlCall&) = delete;

  unsigned long request() const { return umockdev_ioctl_client_get_request(client_); }
  // The argument itself, for requests that pass a value rather than a pointer.
  unsigned long value() const;
  // The argument's buffer of a read or write: its bytes and length.
  uint8_t* buffer() const;
  size_t bufferLength() const;
  // The memory the argument points to, `length` bytes: null if the client's memory cannot be
  // reached.
  uint8_t* argument(size_t length);
  // The memory that a pointer at `offset` inside memory returned by argument() or pointee()
  // points to.
  uint8_t* pointee(const uint8_t* parent, size_t offset, size_t length);

  template <class T>
  T* argumentAs() {
    return reinterpret_cast<T*>(argument(sizeof(T)));
  }

  // Finishes the call: the client's call returns `result`, with errno `error` when it is -1.
  void complete(long result, int error = 0);
  void fail(int error) { complete(-1, error); }
  bool completed() const { return completed_; }

 private:
  UMockdevIoctlData* resolved(const uint8_t* data) const;

  UMockdevIoctlClient* client_;
  std::vector<UMockdevIoctlData*> resolved_;
  bool completed_ = false;
};

}  // namespace emulatedcard
