#include "finder_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "client_shares.h"
#include "connection_workers.h"
#include "page_files.h"
#include "readings/readings_csv.h"
#include "snapshot_json.h"

namespace {
using Clock = std::chrono::steady_clock;

// Set by a handler whose request leaves bytes unread (a body) or is refused: the connection is
// not reused.
thread_local bool closeAfterResponse = false;
// The connection this thread serves: a handler reads a body and an event stream looks at what
// waits unsent through it.
thread_local BoundedSocketStream* currentStream = nullptr;

// An answer that refuses a request as it was made (400, 403, 408, 413, 431, ...): what follows it
// on the connection is not trusted to be a request. A missing path or method, and no reading
// yet, are answers to well-made requests.
bool refusesTheRequest(int status) {
  return status >= 400 && status != 404 && status != 405 && status != 503;
}

// A refused connection (503, 431, 408) first gets its answer out, then what the client still sends
// is read and dropped for a moment, so closing does not reset the connection under the answer.
void lingeringClose(int fd) {
  ::shutdown(fd, SHUT_WR);
  const auto until = Clock::now() + std::chrono::milliseconds(500);
  char scratch[4096];
  size_t drained = 0;
  while (drained < (256u << 10) && Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0)
      continue;
    const ssize_t got = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
    if (got <= 0)
      break;
    drained += static_cast<size_t>(got);
  }
  ::close(fd);
}

// The answer to a connection beyond the server's clients or its address's share: a page that
// says so in either theme and loads itself again after the Retry-After.
const std::string& busyAnswer() {
  static const std::string answer = [] {
    const std::string page =
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<meta http-equiv=\"refresh\" content=\"5\"><title>Finder busy</title><style>"
        "body{font:1.25rem/1.4 \"DejaVu Sans\",system-ui,sans-serif;margin:1.5rem;"
        "background:#fff;color:#000}h1{font-size:1.6rem}"
        "@media (prefers-color-scheme:dark){body{background:#101a2e;color:#f2f5fa}}</style>"
        "</head><body><h1>The finder is busy</h1><p>It is serving as many clients as it can."
        " This page tries again by itself every 5 seconds.</p></body></html>\n";
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/html; charset=utf-8\r\n"
           "Content-Length: " +
           std::to_string(page.size()) +
           "\r\nRetry-After: 5\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + page;
  }();
  return answer;
}

void refuseBusy(int fd) {
  // The request is read (what of it comes within a moment) so the answer is not taken for a
  // failure to send it.
  char scratch[4096];
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 200) > 0)
    (void)::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
  const std::string& busy = busyAnswer();
  (void)::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  lingeringClose(fd);
}

// The client's address, without its port.
std::string peerAddress(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return "";
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text,
              sizeof text);
  else if (address.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr, text,
              sizeof text);
  return text;
}

// "http://host:port" of a Referer; empty for anything else.
std::string originOf(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos)
    return "";
  return url.substr(0, url.find('/', scheme + 3));
}

// Whether `host` (a Host header: name or address, with or without a port) names this machine by
// an address, "localhost" or its own name. A page on another site can point its own name at
// this machine's address (DNS rebinding); its requests then carry that name as Host and as
// Origin alike, so the Origin check alone would let them through.
bool namesThisMachine(const std::string& host) {
  std::string name = host;
  if (!name.empty() && name.front() == '[') {
    const size_t end = name.find(']');
    if (end == std::string::npos)
      return false;
    in6_addr v6{};
    return inet_pton(AF_INET6, name.substr(1, end - 1).c_str(), &v6) == 1;
  }
  const size_t colon = name.rfind(':');
  if (colon != std::string::npos)
    name.resize(colon);
  in_addr v4{};
  if (inet_pton(AF_INET, name.c_str(), &v4) == 1)
    return true;
  for (char& c : name)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "localhost")
    return true;
  char own[256] = "";
  if (::gethostname(own, sizeof own - 1) != 0 || own[0] == '\0')
    return false;
  std::string ownName = own;
  for (char& c : ownName)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == ownName || name == ownName + ".local";
}

// A request that changes the finder's state comes from the page itself: its Origin (or, from a
// browser that sends none, its Referer) is the address the request was sent to, and that address
// names this machine. A page elsewhere can make a browser send the request, but not with this
// server's origin.
bool fromThePage(const httplib::Request& req) {
  if (req.get_header_value_count("Host") != 1)
    return false;
  const std::string host = req.get_header_value("Host");
  if (!namesThisMachine(host))
    return false;
  const std::string origin = req.has_header("Origin") ? req.get_header_value("Origin")
                                                      : originOf(req.get_header_value("Referer"));
  return !host.empty() && origin == "http://" + host;
}

void plain(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text + "\n", "text/plain; charset=utf-8");
}

bool hasBody(const httplib::Request& req) {
  return req.has_header("Transfer-Encoding") ||
         (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
}

// The CSV as pieces: the header and the board's chunks, written one piece per call.
class CsvBody {
 public:
  explicit CsvBody(SnapshotBoard::Csv csv) : rows(std::move(csv)) {
    header = csvHeader() + "\n";
    total = header.size() + rows.bytes;
  }
  size_t size() const { return total; }
  uint64_t droppedRows() const { return rows.droppedRows; }
  bool write(size_t offset, size_t length, httplib::DataSink& sink) const {
    if (offset < header.size())
      return sink.write(header.data() + offset, std::min(length, header.size() - offset));
    size_t start = header.size();
    for (const auto& chunk : rows.chunks) {
      if (offset < start + chunk->size()) {
        const size_t from = offset - start;
        return sink.write(chunk->data() + from, std::min(length, chunk->size() - from));
      }
      start += chunk->size();
    }
    return false;
  }

 private:
  SnapshotBoard::Csv rows;
  std::string header;
  size_t total = 0;
};

// Counts a connection or an event stream for as long as it lives.
class Counted {
 public:
  explicit Counted(std::atomic<size_t>& c) : count(c) { ++count; }
  ~Counted() { --count; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

 private:
  std::atomic<size_t>& count;
};
}  // namespace

namespace {
struct Route {
  const char* path;
  const char* allow;  // the methods it takes
};
const Route kRoutes[] = {
    {"/events", "GET, HEAD"},
    {"/readings", "GET, HEAD"},
    {"/readings.csv", "GET, HEAD"},
    {"/peak/reset", "POST"},
};

const char* allowedMethods(const std::string& path) {
  if (findPageFile(path))
    return "GET, HEAD";
  for (const Route& r : kRoutes) {
    if (path == r.path)
      return r.allow;
  }
  return nullptr;
}

bool takes(const char* allow, const std::string& method) {
  const std::string methods = std::string(", ") + allow + ",";
  return methods.find(", " + method + ",") != std::string::npos;
}
}  // namespace

class FinderServer::Http : public httplib::Server {
 public:
  explicit Http(FinderServer& o) : owner(o) {
    set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      route(req, res);
      return httplib::Server::HandlerResponse::Handled;
    });
  }

  // The library listens with a backlog of 5: pages that all reconnect at once (the program
  // started again) would have their connections dropped and retried a second or more later.
  void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

  std::atomic<bool> stopping{false};
  ConnectionWorkers* workers = nullptr;  // the library's task queue, made at start()
  std::thread listener;
  std::atomic<bool> listenerEnded{false};

 private:
  void route(const httplib::Request& req, httplib::Response& res) {
    res.set_header("Cache-Control", "no-cache");
    size_t bodyLength = 0;
    if (hasBody(req)) {
      // Nothing here takes a body: a connection that sent one is not reused.
      closeAfterResponse = true;
      res.set_header("Connection", "close");
      const std::string length = req.get_header_value("Content-Length");
      if (req.has_header("Transfer-Encoding") || length.size() > 9 ||
          req.get_header_value_count("Content-Length") != 1 ||
          length.find_first_not_of("0123456789") != std::string::npos ||
          std::strtoul(length.c_str(), nullptr, 10) > owner.limits.bodyBytes) {
        plain(res, 413, "The request's body is larger than allowed");
        return;
      }
      bodyLength = std::strtoul(length.c_str(), nullptr, 10);
    }
    const char* allow = allowedMethods(req.path);
    if (!allow) {
      plain(res, 404, "Not found");
      return;
    }
    if (!takes(allow, req.method)) {
      res.set_header("Allow", allow);
      plain(res, 405, std::string("Method not allowed: ") + allow);
      return;
    }
    if (req.method != "GET" && req.method != "HEAD") {
      if (!fromThePage(req)) {
        closeAfterResponse = true;
        res.set_header("Connection", "close");
        plain(res, 403, "Only the finder's own page may ask for this");
        return;
      }
      // The body announced comes whole before anything is done; when it does not, the stream
      // has answered 408 (or 431) and what is written here goes nowhere.
      if (bodyLength > 0 && (!currentStream || !currentStream->readBody(bodyLength))) {
        plain(res, 408, "The request did not come whole in time");
        return;
      }
    }
    if (const PageFile* file = findPageFile(req.path)) {
      res.status = 200;
      res.set_content(reinterpret_cast<const char*>(file->data), file->size, file->contentType);
    } else if (req.path == "/events") {
      serveEvents(req, res);
    } else if (req.path == "/readings") {
      serveLatest(res);
    } else if (req.path == "/readings.csv") {
      serveCsv(res);
    } else {
      if (owner.onPeakReset)
        owner.onPeakReset();
      plain(res, 202, "The best reading is forgotten at the next refresh");
    }
  }

  void serveLatest(httplib::Response& res) {
    const auto latest = owner.board.latest();
    if (!latest) {
      res.set_header("Retry-After", "1");
      plain(res, 503, "No reading yet");
      return;
    }
    res.status = 200;
    res.set_content(compactJson(typedReading(latest->snapshot(), latest->sequence())) + "\n",
                    "application/json");
  }

  void serveCsv(httplib::Response& res) {
    auto body = std::make_shared<const CsvBody>(owner.board.csv());
    if (body->droppedRows() > 0)
      res.set_header("X-Readings-Dropped", std::to_string(body->droppedRows()));
    res.status = 200;
    res.set_content_provider(body->size(), "text/csv; charset=utf-8",
                             [body](size_t offset, size_t length, httplib::DataSink& sink) {
                               return body->write(offset, length, sink);
                             });
  }

  // One client's event stream: what it was sent last, and its place among the streams.
  struct EventStream {
    explicit EventStream(std::atomic<size_t>& count) : counted(count) {}
    Counted counted;
    bool started = false;
    uint64_t sent = 0;
    // Since when something sent has waited unacknowledged, without the socket once emptying.
    bool queued = false;
    Clock::time_point queuedSince;
  };

  // False when the client has stopped taking what it is sent: more than the bound waits in the
  // socket, or something has waited there since longer than the stall time.
  bool keepsUp(EventStream& stream) {
    if (!currentStream)
      return true;
    const size_t waiting = currentStream->queuedBytes();
    if (waiting == 0) {
      stream.queued = false;
      return true;
    }
    if (!stream.queued) {
      stream.queued = true;
      stream.queuedSince = Clock::now();
    }
    return waiting <= owner.limits.streamQueueBytes &&
           Clock::now() - stream.queuedSince <
               std::chrono::milliseconds(owner.limits.streamStallMs);
  }

  void serveEvents(const httplib::Request& req, httplib::Response& res) {
    res.status = 200;
    res.set_header("X-Accel-Buffering", "no");
    if (req.method == "HEAD") {
      res.set_header("Content-Type", "text/event-stream");
      return;
    }
    auto stream = std::make_shared<EventStream>(owner.streamCount);
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, stream](size_t, httplib::DataSink& sink) { return nextEvent(*stream, sink); });
  }

  // Writes what the stream is due next; false ends it (the server stops, the client is gone).
  bool nextEvent(EventStream& stream, httplib::DataSink& sink) {
    if (stopping.load())
      return false;
    if (!stream.started) {
      stream.started = true;
      // A client that lost the stream tries again after a second (the browser's own default is
      // three); the history puts the chart's last minute up at once.
      std::string first =
          "retry: 1000\n\n" + historyEvent(owner.board.lastMinute(), owner.board.scale());
      if (const auto latest = owner.board.latest()) {
        first += latest->event();
        stream.sent = latest->sequence();
      }
      return sink.write(first.data(), first.size());
    }
    if (!keepsUp(stream))
      return false;
    auto quietUntil = Clock::now() + std::chrono::milliseconds(owner.limits.quietMs);
    if (stream.queued)
      quietUntil = std::min(
          quietUntil, stream.queuedSince + std::chrono::milliseconds(owner.limits.streamStallMs));
    const auto latest = owner.relay.waitNewer(stream.sent, quietUntil, stopping);
    if (stopping.load() || !keepsUp(stream))
      return false;
    if (!latest || latest->sequence() <= stream.sent) {
      static const char kQuiet[] = ": quiet\n\n";  // finds out a client that has gone
      return sink.write(kQuiet, sizeof kQuiet - 1);
    }
    stream.sent = latest->sequence();
    const std::string& event = latest->event();
    return sink.write(event.data(), event.size());
  }

  bool process_and_close_socket(socket_t sock) override {
    switch (connectionFate()) {
      case ConnectionFate::close:
        ::close(sock);
        return false;
      case ConnectionFate::refuse:
        refuseBusy(sock);
        return false;
      case ConnectionFate::serve:
        break;
    }
    ClientShares::Held share(shares, peerAddress(sock));
    if (!share.taken()) {
      // Over its address's share: answered 503 by the refusing thread, this one is free again.
      if (workers)
        workers->refuseLater([this, sock] { process_and_close_socket(sock); });
      else
        refuseBusy(sock);
      return false;
    }
    Counted counted(owner.connectionCount);
    const int on = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    BoundedSocketStream stream(sock, owner.limits.stream, stopping);
    currentStream = &stream;
    bool ok = false;
    bool linger = false;
    for (size_t n = 0; n < owner.limits.keepAliveRequests && !stopping.load(); ++n) {
      if (n > 0) {
        if (!stream.awaitRequest(owner.limits.keepAliveMs))
          break;
        stream.beginRequest();
      }
      closeAfterResponse = false;
      bool closed = false;
      ok = process_request(stream, n + 1 == owner.limits.keepAliveRequests, closed, nullptr);
      linger = stream.refusedRequest() || closeAfterResponse ||
               refusesTheRequest(stream.answeredStatus());
      if (!ok || closed || linger)
        break;
    }
    currentStream = nullptr;
    if (linger)
      lingeringClose(sock);
    else
      ::close(sock);
    return ok;
  }

  FinderServer& owner;
  ClientShares shares{owner.limits.clientsPerAddress};
};

FinderServer::FinderServer(const SnapshotBoard& b) : FinderServer(b, Limits{}) {}

FinderServer::FinderServer(const SnapshotBoard& b, Limits l)
    : board(b), limits(l), http(std::make_unique<Http>(*this)) {}

FinderServer::~FinderServer() {
  stop();
}

bool FinderServer::start(const std::string& host, int port, std::string* error) {
  Http& s = *http;
  // The library's default also sets SO_REUSEPORT, which would let a second program share the
  // port unnoticed; a taken port must be refused.
  s.set_socket_options([](socket_t sock) {
    const int on = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  s.set_tcp_nodelay(true);
  s.set_keep_alive_max_count(limits.keepAliveRequests);
  s.set_keep_alive_timeout((limits.keepAliveMs + 999) / 1000);
  s.set_payload_max_length(limits.bodyBytes);
  const size_t clients = limits.clients;
  s.new_task_queue = [&s, clients] {
    auto* workers = new ConnectionWorkers(clients);
    s.workers = workers;
    return workers;
  };
  errno = 0;
  int bound = port;
  if (port == 0) {
    bound = s.bind_to_any_port(host);
  } else if (!s.bind_to_port(host, port)) {
    bound = -1;
  }
  if (bound < 0) {
    *error = errno != 0 ? std::strerror(errno) : "the address cannot be listened on";
    return false;
  }
  boundPort = bound;
  s.widenBacklog();
  relay.start();
  s.listener = std::thread([&s] {
    s.listen_after_bind();
    s.listenerEnded.store(true);
  });
  // stop() only stops a server that has begun to listen: wait for that.
  while (!s.is_running() && !s.listenerEnded.load())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void FinderServer::stop() {
  Http& s = *http;
  if (!s.listener.joinable())
    return;
  s.stopping.store(true);
  relay.wakeAll();
  s.stop();
  s.listener.join();
  relay.stop();
}
