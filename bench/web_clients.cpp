// Event-stream clients of the finder's page (vevovuvado-desktop --serve), for measuring: N
// clients on 127.0.0.1 read GET /events for a bounded time, and the program reports how many
// readings each got and the delay from the refresh (the event's published_unix_us, taken on the
// GUI thread as it publishes) to the client holding the whole event: median, p99 and worst. The
// reading a client gets on connecting (the latest, published before it came) is not timed, nor
// any published before all the clients were connected.
//
//   web_clients --port PORT [--clients 50] [--seconds 20] [--json FILE]
//
// Loopback only, one thread polling every socket; it stops by itself after --seconds (at most
// 600). Exit code 1 when a client could not connect or got no reading.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {
int64_t unixMicroseconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t monotonicMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

struct Client {
  int fd = -1;
  std::string pending;  // what came after the last whole event
  long readings = 0;
  bool ended = false;
};

// Client `index` connects from its own loopback address (127.0.1.x): the server gives each
// address a share of its connections, and these stand for fifty phones.
int connectTo(int port, int index) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  source.sin_addr.s_addr = htonl((127u << 24) | (1u << 8) | static_cast<uint32_t>(1 + index % 250));
  if (fd >= 0)
    ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0)
      ::close(fd);
    return -1;
  }
  const std::string request = "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Takes the whole events out of `c.pending` and records each reading's delay.
void takeEvents(Client& c, int64_t fromUs, int64_t receivedUs, std::vector<double>* delaysMs) {
  for (;;) {
    const size_t end = c.pending.find("\n\n");
    if (end == std::string::npos)
      return;
    const std::string event = c.pending.substr(0, end);
    c.pending.erase(0, end + 2);
    if (event.find("event: reading") == std::string::npos)
      continue;
    const size_t at = event.find("\"published_unix_us\":");
    if (at == std::string::npos)
      continue;
    const long long published = std::strtoll(event.c_str() + at + 20, nullptr, 10);
    // The first comes on connecting: the latest refresh then, not one pushed as it happened.
    if (c.readings++ > 0 && published >= fromUs)
      delaysMs->push_back(static_cast<double>(receivedUs - published) / 1000.0);
  }
}

double percentile(std::vector<double> values, double p) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
  return values[index];
}
}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  int clients = 50;
  double seconds = 20;
  std::string json;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--port")
      port = std::atoi(argv[i + 1]);
    else if (flag == "--clients")
      clients = std::atoi(argv[i + 1]);
    else if (flag == "--seconds")
      seconds = std::atof(argv[i + 1]);
    else if (flag == "--json")
      json = argv[i + 1];
  }
  if (port <= 0 || port > 65535 || clients < 1 || clients > 1000 || !(seconds > 0) ||
      seconds > 600) {
    std::fprintf(stderr,
                 "usage: web_clients --port PORT [--clients 1..1000] [--seconds 1..600] "
                 "[--json FILE]\n");
    return 2;
  }

  std::vector<Client> all(static_cast<size_t>(clients));
  int connected = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    Client& c = all[i];
    c.fd = connectTo(port, static_cast<int>(i));
    connected += c.fd >= 0 ? 1 : 0;
    c.ended = c.fd < 0;
  }
  std::vector<double> delaysMs;
  delaysMs.reserve(static_cast<size_t>(clients * seconds * 5) + 64);
  // Timing starts once every client is connected: a reading that waited while the others were
  // still connecting waited for this program, not for the server.
  const int64_t fromUs = unixMicroseconds();
  const int64_t until = monotonicMilliseconds() + static_cast<int64_t>(seconds * 1000);
  std::vector<pollfd> polled(all.size());
  char buffer[65536];
  for (int64_t now = monotonicMilliseconds(); now < until; now = monotonicMilliseconds()) {
    for (size_t i = 0; i < all.size(); ++i)
      polled[i] = {all[i].ended ? -1 : all[i].fd, POLLIN, 0};
    const int ready = ::poll(polled.data(), polled.size(), static_cast<int>(until - now));
    if (ready <= 0)
      continue;
    const int64_t receivedUs = unixMicroseconds();
    for (size_t i = 0; i < all.size(); ++i) {
      if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      const ssize_t n = ::recv(all[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) {
        all[i].ended = true;
        continue;
      }
      all[i].pending.append(buffer, static_cast<size_t>(n));
      takeEvents(all[i], fromUs, receivedUs, &delaysMs);
    }
  }

  long fewest = -1;
  long most = 0;
  int endedEarly = 0;
  for (Client& c : all) {
    if (c.fd >= 0) {
      fewest = fewest < 0 ? c.readings : std::min(fewest, c.readings);
      most = std::max(most, c.readings);
      endedEarly += c.ended ? 1 : 0;
      ::close(c.fd);
    }
  }
  const double median = percentile(delaysMs, 0.5);
  const double p99 = percentile(delaysMs, 0.99);
  const double worst = delaysMs.empty() ? 0 : *std::max_element(delaysMs.begin(), delaysMs.end());
  std::printf(
      "web_clients: %d of %d clients connected for %.1f s, %d ended early; readings per client "
      "%ld to %ld (%zu in all)\n"
      "  refresh to event received    median %.2f ms, p99 %.2f ms, worst %.2f ms\n",
      connected, clients, seconds, endedEarly, std::max(0L, fewest), most, delaysMs.size(), median,
      p99, worst);
  if (!json.empty()) {
    std::ofstream out(json, std::ios::trunc);
    out << "{\n  \"clients\": " << clients << ",\n  \"connected\": " << connected
        << ",\n  \"ended_early\": " << endedEarly << ",\n  \"readings\": " << delaysMs.size()
        << ",\n  \"readings_per_client_min\": " << std::max(0L, fewest)
        << ",\n  \"delay_ms\": {\"median\": " << median << ", \"p99\": " << p99
        << ", \"worst\": " << worst << "}\n}\n";
  }
  return connected == clients && fewest > 0 ? 0 : 1;
}
