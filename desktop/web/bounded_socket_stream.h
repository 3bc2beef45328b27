#pragma once
// A client's connection as the HTTP library reads and writes it, with the limits the library
// does not keep: a request (its head and body together) may hold at most `requestBytes`, a line
// of its head at most `lineBytes` (the library, built with a limit of 8192, would answer a longer
// one 400), and it must arrive within `requestMs` of its first byte being awaited; a write that
// cannot go out within `writeMs` fails (the client stalled or vanished). Past a size the client
// gets one "431 Request Header Fields Too Large", past the time with a request begun "408
// Request Timeout", and the connection ends.
// It also notes the status of each answer written, so the server can end a connection after a
// refusal, and tells how much waits in the socket unsent or unacknowledged.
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
    size_t lineBytes = 8000;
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
  // Reads and drops `length` bytes of the request's body; false (and a 408 or 431 sent) when
  // they do not come whole within the request's time and size.
  bool readBody(size_t length);
  // The status of the answer to the current request, once its first bytes went out; 0 before.
  int answeredStatus() const { return status; }
  // Bytes written that the client has not yet acknowledged (SIOCOUTQ).
  size_t queuedBytes() const;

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
  // The head of the request: whether it is still being read, the length of its current line
  // and the last bytes read (to see its empty line).
  bool inHead = true;
  size_t lineLength = 0;
  uint32_t lastFour = 0;
  int status = 0;
  // What came off the socket beyond what the library asked for so far.
  char buffer[4096];
  size_t bufferStart = 0;
  size_t bufferEnd = 0;
};
