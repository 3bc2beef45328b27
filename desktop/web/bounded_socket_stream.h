#pragma once
// A client's connection as the HTTP library reads and writes it, with the limits the library
// does not keep: a request (its head and body together) may hold at most `requestBytes` and must
// arrive within `requestMs` of its first byte being awaited, and a write that cannot go out
// within `writeMs` fails (the client stalled or vanished). Past the size the client gets one
// "431 Request Header Fields Too Large", past the time with a request begun "408 Request
// Timeout", and the connection ends.
// Every wait also ends within a tenth of a second of `stopping` being set.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

class BoundedSocketStream : public httplib::Stream {
 public:
  struct Limits {
    size_t requestBytes = 16 * 1024;
    int requestMs = 10000;
    int writeMs = 2000;
  };

  // Does not own `fd`.
  BoundedSocketStream(int fd, Limits limits, const std::atomic<bool>& stopping);

  // A new request begins: its size and its time are counted from here.
  void beginRequest();
  // Waits up to `ms` for the next request of a kept-alive connection to start arriving.
  bool awaitRequest(int ms);
  // True once a request was refused here (431, 408): the connection is to end.
  bool refusedRequest() const { return refused; }

  // httplib::Stream
  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd; }

 private:
  using Clock = std::chrono::steady_clock;
  // Polls for `events` until `deadline` or `stopping`; true when they came.
  bool waitFor(short events, Clock::time_point deadline) const;
  // Answers the client at once with `answer`; nothing else is read or written after it.
  void refuse(const char* answer, size_t length);

  const int fd;
  const Limits limits;
  const std::atomic<bool>& stopping;
  Clock::time_point requestDeadline;
  size_t requestRead = 0;
  bool refused = false;
  // What came off the socket beyond what the library asked for so far.
  char buffer[4096];
  size_t bufferStart = 0;
  size_t bufferEnd = 0;
};
