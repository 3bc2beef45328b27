#include "bounded_socket_stream.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// A wait looks at `stopping` this often.
constexpr int kSliceMs = 100;

const char kTooLarge[] =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/plain\r\n"
    "Content-Length: 35\r\nConnection: close\r\n\r\nThe request is larger than allowed\n";
const char kTimedOut[] =
    "HTTP/1.1 408 Request Timeout\r\nContent-Type: text/plain\r\n"
    "Content-Length: 39\r\nConnection: close\r\n\r\nThe request did not come whole in time\n";

void addressOf(const sockaddr_storage& address, std::string* ip, int* port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    *port = ntohs(in->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    *port = ntohs(in6->sin6_port);
  }
  *ip = text;
}
}  // namespace

BoundedSocketStream::BoundedSocketStream(int socket, Limits l, const std::atomic<bool>& stop)
    : fd(socket), limits(l), stopping(stop) {
  beginRequest();
}

void BoundedSocketStream::beginRequest() {
  requestDeadline = Clock::now() + std::chrono::milliseconds(limits.requestMs);
  requestRead = 0;
  inHead = true;
  lineLength = 0;
  lastFour = 0;
  status = 0;
}

bool BoundedSocketStream::readBody(size_t length) {
  char scratch[1024];
  while (length > 0 && !refused) {
    const ssize_t got = read(scratch, std::min(length, sizeof scratch));
    if (got <= 0)
      return false;
    length -= static_cast<size_t>(got);
  }
  return length == 0;
}

size_t BoundedSocketStream::queuedBytes() const {
  int queued = 0;
  if (::ioctl(fd, SIOCOUTQ, &queued) != 0 || queued < 0)
    return 0;
  return static_cast<size_t>(queued);
}

bool BoundedSocketStream::awaitRequest(int ms) {
  if (bufferStart < bufferEnd)
    return true;
  return waitFor(POLLIN, Clock::now() + std::chrono::milliseconds(ms));
}

bool BoundedSocketStream::waitFor(short events, Clock::time_point deadline) const {
  for (;;) {
    if (stopping.load())
      return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
      return false;
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
    if (ready > 0)
      return true;  // ready, or hung up / failed: the read or write then says which
    if (ready < 0 && errno != EINTR)
      return false;
  }
}

bool BoundedSocketStream::is_readable() const {
  return bufferStart < bufferEnd || waitFor(POLLIN, requestDeadline);
}

bool BoundedSocketStream::is_writable() const {
  return !refused && waitFor(POLLOUT, Clock::now() + std::chrono::milliseconds(limits.writeMs));
}

ssize_t BoundedSocketStream::read(char* ptr, size_t size) {
  if (refused)
    return -1;
  if (requestRead >= limits.requestBytes) {
    refuse(kTooLarge, sizeof kTooLarge - 1);
    return -1;
  }
  size = std::min(size, limits.requestBytes - requestRead);
  if (bufferStart == bufferEnd) {
    if (!waitFor(POLLIN, requestDeadline)) {
      // A request begun and not finished in time is told so; a connection that sent nothing
      // just ends.
      if (requestRead > 0 && !stopping.load())
        refuse(kTimedOut, sizeof kTimedOut - 1);
      return -1;
    }
    ssize_t got;
    do {
      got = ::recv(fd, buffer, sizeof buffer, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0)
      return got;
    bufferStart = 0;
    bufferEnd = static_cast<size_t>(got);
  }
  size_t n = std::min(size, bufferEnd - bufferStart);
  // The head's lines are counted as they are handed over; the library reads it a byte at a
  // time, so a line too long is refused before the library sees its end.
  for (size_t i = 0; inHead && i < n; ++i) {
    const char c = buffer[bufferStart + i];
    lastFour = (lastFour << 8) | static_cast<unsigned char>(c);
    lineLength = c == '\n' ? 0 : lineLength + 1;
    if (lineLength >= limits.lineBytes) {
      refuse(kTooLarge, sizeof kTooLarge - 1);
      return -1;
    }
    if (lastFour == 0x0D0A0D0A || (lastFour & 0xFFFF) == 0x0A0A) {
      inHead = false;
      n = i + 1;  // the body is handed over by later reads
    }
  }
  std::memcpy(ptr, buffer + bufferStart, n);
  bufferStart += n;
  requestRead += n;
  return static_cast<ssize_t>(n);
}

void BoundedSocketStream::refuse(const char* answer, size_t length) {
  refused = true;
  // One short write to a connection that has sent but not read: it fits the socket's buffer.
  // Whatever the library writes after this (its own 400) is dropped.
  if (waitFor(POLLOUT, Clock::now() + std::chrono::milliseconds(limits.writeMs)))
    ::send(fd, answer, length, MSG_NOSIGNAL | MSG_DONTWAIT);
}

ssize_t BoundedSocketStream::write(const char* ptr, size_t size) {
  if (refused || !is_writable())
    return -1;
  // The first bytes of an answer are its status line: "HTTP/1.1 400 ...". An interim "100
  // Continue" is not the answer.
  if (status == 0 && size >= 12 && std::memcmp(ptr, "HTTP/1.", 7) == 0) {
    const int line = std::atoi(std::string(ptr + 9, 3).c_str());
    if (line >= 200)
      status = line;
  }
  ssize_t sent;
  do {
    sent = ::send(fd, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
    return 0;  // poll said writable but the buffer filled meanwhile: the library writes again
  return sent;
}

void BoundedSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  port = 0;
  ip.clear();
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    addressOf(address, &ip, &port);
}

void BoundedSocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  port = 0;
  ip.clear();
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    addressOf(address, &ip, &port);
}
