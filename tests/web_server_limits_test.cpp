// The finder page's server against clients that misbehave: bad, oversize and unknown requests,
// methods it does not take, paths outside its files, more clients than it serves, a client that
// never reads, one that never finishes its request, and a stop with clients still connected. The
// server listens on 127.0.0.1 at a free port; the clients are plain sockets, so every byte sent
// is the test's own.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "finder_server.h"
#include "snapshot_board.h"

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A client on a plain socket.
class RawClient {
 public:
  // `receiveBuffer` > 0 shrinks the socket's receive buffer (before connecting, so the window
  // the server sees is small too). `from` is the loopback address it connects from
  // (127.0.0.`from`): the server tells clients apart by address.
  explicit RawClient(int port, int receiveBuffer = 0, int from = 1) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
      setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + static_cast<uint32_t>(from));
    ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { close(); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  void close() {
    if (fd >= 0)
      ::close(fd);
    fd = -1;
  }
  bool isConnected() const { return connected; }

  // False once the server has closed (a send to a reset connection fails).
  bool send(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0)
        return false;
      at += static_cast<size_t>(n);
    }
    return true;
  }

  // Reads until `needle` has come, the server closes, or `ms` pass; returns all read so far.
  const std::string& readUntil(const std::string& needle, int ms = 5000) {
    const auto until = Clock::now() + milliseconds(ms);
    while (received.find(needle) == std::string::npos && !ended && Clock::now() < until)
      readSome(until);
    return received;
  }
  // Reads until `count` whole answers have come (a head and its Content-Length of body), the
  // server closes, or `ms` pass; returns all read so far.
  const std::string& readAnswers(size_t count, int ms = 5000) {
    const auto until = Clock::now() + milliseconds(ms);
    while (wholeAnswers() < count && !ended && Clock::now() < until)
      readSome(until);
    return received;
  }
  // Reads until the server closes or `ms` pass; true when it closed.
  bool readToEnd(int ms = 5000) {
    const auto until = Clock::now() + milliseconds(ms);
    while (!ended && Clock::now() < until)
      readSome(until);
    return ended;
  }
  const std::string& text() const { return received; }
  void forget() { received.clear(); }
  // The whole answers read so far.
  size_t answers() const { return wholeAnswers(); }

 private:
  void readSome(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
      return;
    char buffer[8192];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
      ended = true;  // closed, or reset
    else
      received.append(buffer, static_cast<size_t>(n));
  }

  size_t wholeAnswers() const {
    size_t count = 0;
    size_t at = 0;
    for (;;) {
      const size_t end = received.find("\r\n\r\n", at);
      if (end == std::string::npos)
        return count;
      const std::string head = received.substr(at, end - at);
      const size_t length = head.find("\r\nContent-Length: ");
      const size_t body = length == std::string::npos
                              ? 0
                              : std::stoul(head.substr(length + 18, head.find("\r\n", length + 2)));
      if (received.size() < end + 4 + body)
        return count;
      at = end + 4 + body;
      ++count;
    }
  }

  int fd = -1;
  bool connected = false;
  bool ended = false;
  std::string received;
};

// "HTTP/1.1 404 Not Found..." -> 404; 0 when no status line came.
int statusOf(const std::string& response) {
  if (response.rfind("HTTP/1.1 ", 0) != 0 || response.size() < 12)
    return 0;
  return std::stoi(response.substr(9, 3));
}

std::string headerOf(const std::string& response, const std::string& name) {
  const size_t at = response.find("\r\n" + name + ": ");
  if (at == std::string::npos)
    return "";
  const size_t from = at + name.size() + 4;
  return response.substr(from, response.find("\r\n", from) - from);
}

std::string get(const std::string& path, const std::string& method = "GET") {
  return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// A POST as the page itself makes it to the server at `port`, with `more` headers and `body`.
std::string postFromThePage(const std::string& path, int port, const std::string& more = "",
                            const std::string& body = "") {
  const std::string self = "127.0.0.1:" + std::to_string(port);
  return "POST " + path + " HTTP/1.1\r\nHost: " + self + "\r\nOrigin: http://" + self +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + more + "\r\n" + body;
}

// Waits (bounded) until `done` holds; true when it did.
template <typename Condition>
bool eventually(Condition done, int ms = 5000) {
  const auto until = Clock::now() + milliseconds(ms);
  while (!done()) {
    if (Clock::now() > until)
      return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

FinderSnapshot snapshotAt(int64_t timeMs, const std::string& filler = "") {
  FinderSnapshot s;
  s.reading.timeMs = timeMs;
  s.reading.texts[0] = "11.9dB";
  s.reading.texts[4] = filler.empty() ? " 11836.000 MHz/H" : filler;
  s.reading.lock = BoxState::ticked;
  s.snrColour = {"std_green", 0x20B040};
  s.peakText = "best: none yet";
  return s;
}

FinderServer::Limits quickLimits() {
  FinderServer::Limits l;
  l.stream.requestMs = 600;
  l.stream.writeMs = 300;
  l.keepAliveMs = 600;
  l.quietMs = 100;
  return l;
}

class WebServerLimits : public ::testing::Test {
 protected:
  void SetUp() override { start(quickLimits()); }

  void start(const FinderServer::Limits& limits) {
    server = std::make_unique<FinderServer>(board, limits);
    server->onPeakReset = [this] { ++resets; };
    std::string error;
    ASSERT_TRUE(server->start("127.0.0.1", 0, &error)) << error;
    ASSERT_GT(server->port(), 0);
  }

  // One request on a fresh connection; its answer.
  std::string exchange(const std::string& request, int ms = 3000) {
    RawClient client(server->port());
    EXPECT_TRUE(client.isConnected());
    client.send(request);
    return client.readAnswers(1, ms);
  }

  SnapshotBoard board{ChartScale{}};
  std::unique_ptr<FinderServer> server;
  std::atomic<int> resets{0};
};

TEST_F(WebServerLimits, AnswersEachBadRequestWithItsStatus) {
  struct Case {
    const char* what;
    std::string request;
    int status;
    const char* allow;  // the Allow header a 405 carries
  };
  const std::string longLine(20000, 'a');
  std::string manyHeaders = "GET / HTTP/1.1\r\nHost: x\r\n";
  for (int i = 0; i < 2000; ++i)
    manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
  manyHeaders += "\r\n";
  const std::vector<Case> cases = {
      {"the page", get("/"), 200, nullptr},
      {"a path outside the page", get("/nowhere"), 404, nullptr},
      {"a traversal", get("/../../../../etc/passwd"), 404, nullptr},
      {"an encoded traversal", get("/%2e%2e/%2e%2e/etc/passwd"), 404, nullptr},
      {"a traversal to a page file", get("/page/../finder.js"), 404, nullptr},
      {"an encoded slash", get("/..%2ffinder.js"), 404, nullptr},
      {"a doubled slash", get("//finder.js"), 404, nullptr},
      {"the page's source folder", get("/desktop/web/page/finder.js"), 404, nullptr},
      {"index.html by name", get("/index.html"), 404, nullptr},
      {"a file as a folder", get("/finder.js/"), 404, nullptr},
      {"an absolute URL", get("http://127.0.0.1/etc/passwd"), 404, nullptr},
      {"PUT on the readings", get("/readings", "PUT"), 405, "GET, HEAD"},
      {"DELETE on the page", get("/", "DELETE"), 405, "GET, HEAD"},
      {"POST on the CSV", get("/readings.csv", "POST"), 405, "GET, HEAD"},
      {"GET on the reset", get("/peak/reset"), 405, "POST"},
      {"OPTIONS on the events", get("/events", "OPTIONS"), 405, "GET, HEAD"},
      {"TRACE on the page", get("/", "TRACE"), 405, "GET, HEAD"},
      {"PATCH outside the page", get("/nowhere", "PATCH"), 404, nullptr},
      {"a method nobody knows", get("/", "BREW"), 400, nullptr},
      {"no request line", "hello\r\n\r\n", 400, nullptr},
      {"a request line of 20 KiB", get("/" + longLine), 431, nullptr},
      {"a header of 20 KiB", "GET / HTTP/1.1\r\nX-Long: " + longLine + "\r\n\r\n", 431, nullptr},
      {"a header of 15 KB", "GET / HTTP/1.1\r\nX-Long: " + longLine.substr(0, 15000) + "\r\n\r\n",
       431, nullptr},
      {"a request line of 9 KB", get("/" + longLine.substr(0, 9000)), 431, nullptr},
      {"an HTTP version that is none", "GET /readings HTTP/9.9\r\nHost: x\r\n\r\n", 400, nullptr},
      {"2000 headers", manyHeaders, 431, nullptr},
      {"a body of 100 kB", "POST /peak/reset HTTP/1.1\r\nContent-Length: 100000\r\n\r\n", 413,
       nullptr},
      {"a chunked body", "POST /peak/reset HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 413,
       nullptr},
      {"no reading yet", get("/readings"), 503, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string answer = exchange(c.request);
    EXPECT_EQ(statusOf(answer), c.status) << answer.substr(0, 200);
    if (c.allow) {
      EXPECT_EQ(headerOf(answer, "Allow"), c.allow);
    }
  }
  EXPECT_EQ(resets.load(), 0) << "no refused request may reset the peak hold";
  EXPECT_TRUE(eventually([&] { return server->connections() == 0; }));
}

TEST_F(WebServerLimits, ServesOnlyItsOwnFilesWithTheirTypes) {
  struct Case {
    const char* path;
    const char* type;
    const char* holds;
  };
  for (const Case& c :
       {Case{"/", "text/html", "<canvas"}, Case{"/finder.js", "text/javascript", "EventSource"},
        Case{"/finder.css", "text/css", "body"}}) {
    SCOPED_TRACE(c.path);
    const std::string answer = exchange(get(c.path), 1000);
    EXPECT_EQ(statusOf(answer), 200);
    EXPECT_EQ(headerOf(answer, "Content-Type").rfind(c.type, 0), 0u);
    EXPECT_NE(answer.find(c.holds), std::string::npos);
  }
  RawClient client(server->port());
  client.send(get("/finder.js", "HEAD"));
  const std::string head = client.readUntil("\r\n\r\n");
  EXPECT_EQ(statusOf(head), 200);
  EXPECT_EQ(head.find("EventSource"), std::string::npos) << "HEAD sends no body";
}

TEST_F(WebServerLimits, KeepsAConnectionForSeveralRequestsAndTakesThemPipelined) {
  board.publish(snapshotAt(250));
  RawClient client(server->port());
  client.send(get("/readings") + get("/finder.css"));
  client.readAnswers(2);
  client.send(get("/"));
  client.readAnswers(3);
  client.send(get("/readings"));
  const std::string& all = client.readAnswers(4);
  size_t answers = 0;
  for (size_t at = all.find("HTTP/1.1 200"); at != std::string::npos;
       at = all.find("HTTP/1.1 200", at + 1))
    ++answers;
  EXPECT_EQ(answers, 4u) << all.substr(0, 400);
  EXPECT_EQ(server->connections(), 1u);
}

TEST_F(WebServerLimits, ResetsThePeakOnlyOnAPost) {
  const int port = server->port();
  EXPECT_EQ(statusOf(exchange(postFromThePage("/peak/reset", port), 1000)), 202);
  EXPECT_EQ(resets.load(), 1);
  // A small body is fine, but the connection is not kept past it.
  RawClient client(port);
  client.send(postFromThePage("/peak/reset", port, "", "hello"));
  EXPECT_TRUE(client.readToEnd(3000)) << "the connection ends after a request with a body";
  EXPECT_EQ(statusOf(client.text()), 202);
  EXPECT_EQ(resets.load(), 2);
}

TEST_F(WebServerLimits, TakesAResetOnlyFromThePageItself) {
  const std::string port = std::to_string(server->port());
  const std::string self = "127.0.0.1:" + port;
  struct Case {
    const char* what;
    std::string headers;
    int status;
  };
  const std::vector<Case> cases = {
      {"the page's fetch", "Host: " + self + "\r\nOrigin: http://" + self + "\r\n", 202},
      {"a browser that sends a Referer only",
       "Host: " + self + "\r\nReferer: http://" + self + "/\r\n", 202},
      {"neither Origin nor Referer", "Host: " + self + "\r\n", 403},
      {"another site's page", "Host: " + self + "\r\nOrigin: http://evil.example\r\n", 403},
      {"another site's Referer",
       "Host: " + self + "\r\nReferer: http://evil.example/" + self + "\r\n", 403},
      {"a sandboxed frame", "Host: " + self + "\r\nOrigin: null\r\n", 403},
      {"another port of this machine", "Host: " + self + "\r\nOrigin: http://127.0.0.1:1\r\n", 403},
      {"https elsewhere", "Host: " + self + "\r\nOrigin: https://" + self + "\r\n", 403},
      {"an Origin that wins over a good Referer",
       "Host: " + self + "\r\nOrigin: http://evil.example\r\nReferer: http://" + self + "/\r\n",
       403},
      {"no Host", "Origin: http://" + self + "\r\n", 403},
      {"two Hosts", "Host: " + self + "\r\nHost: evil.example\r\nOrigin: http://" + self + "\r\n",
       403},
      // Another site's name pointed at this machine (DNS rebinding): Host and Origin agree.
      {"another site's name for this machine",
       "Host: evil.example:" + port + "\r\nOrigin: http://evil.example:" + port + "\r\n", 403},
      {"localhost", "Host: localhost:" + port + "\r\nOrigin: http://localhost:" + port + "\r\n",
       202},
      {"an IPv6 address", "Host: [::1]:" + port + "\r\nOrigin: http://[::1]:" + port + "\r\n", 202},
  };
  int expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client(server->port());
    client.send("POST /peak/reset HTTP/1.1\r\n" + c.headers + "Content-Length: 0\r\n\r\n");
    const std::string& answer = client.readAnswers(1, 2000);
    EXPECT_EQ(statusOf(answer), c.status) << answer.substr(0, 200);
    if (c.status == 202)
      ++expected;
    else
      EXPECT_TRUE(client.readToEnd(2000)) << "a refused request ends its connection";
    EXPECT_EQ(resets.load(), expected);
  }
}

TEST_F(WebServerLimits, ActsOnARequestOnlyOnceItsBodyHasCome) {
  const int port = server->port();
  // The body comes late but within the request's time: the reset waits for it.
  RawClient late(port);
  const std::string request = postFromThePage("/peak/reset", port, "", "hello");
  late.send(request.substr(0, request.size() - 3));
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(resets.load(), 0) << "acted on before its body came";
  EXPECT_EQ(late.text(), "") << "answered before its body came";
  late.send(request.substr(request.size() - 3));
  EXPECT_EQ(statusOf(late.readAnswers(1, 2000)), 202);
  EXPECT_EQ(resets.load(), 1);

  // The body never comes whole: 408, and no reset.
  RawClient never(port);
  never.send(request.substr(0, request.size() - 3));
  EXPECT_TRUE(never.readToEnd(3000));
  EXPECT_EQ(statusOf(never.text()), 408) << never.text();
  EXPECT_EQ(never.answers(), 1u) << never.text();
  EXPECT_EQ(resets.load(), 1);
}

TEST_F(WebServerLimits, EndsTheConnectionAfterAnsweringARefusedRequest) {
  const int port = server->port();
  const std::string next = get("/readings");
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  const std::vector<Case> cases = {
      {"an HTTP version that is none", "GET /readings HTTP/9.9\r\nHost: x\r\n\r\n", 400},
      {"no request line", "hello\r\n\r\n", 400},
      {"a method nobody knows", get("/", "BREW"), 400},
      {"a header too long", "GET / HTTP/1.1\r\nX-Long: " + std::string(9000, 'a') + "\r\n\r\n",
       431},
      {"a body too large", "POST /peak/reset HTTP/1.1\r\nContent-Length: 100000\r\n\r\n", 413},
      {"a chunked body", "POST /peak/reset HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       413},
      {"two lengths",
       "POST /peak/reset HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 0\r\n\r\nx", 413},
      {"a reset from elsewhere",
       "POST /peak/reset HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://evil.example\r\n"
       "Content-Length: 0\r\n\r\n",
       403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client(port);
    // The next request comes in the same packet: it must not be taken as one.
    client.send(c.request + next);
    EXPECT_TRUE(client.readToEnd(3000)) << "the connection ends";
    EXPECT_EQ(statusOf(client.text()), c.status) << client.text().substr(0, 200);
    EXPECT_EQ(client.answers(), 1u) << "answered once: " << client.text().substr(0, 400);
  }
  // A request that comes too slowly: 408, once.
  RawClient slow(port);
  slow.send("GET /readings HTTP/1.1\r\nHost: x\r\n");
  EXPECT_TRUE(slow.readToEnd(3000));
  EXPECT_EQ(statusOf(slow.text()), 408);
  EXPECT_EQ(slow.answers(), 1u);
  EXPECT_EQ(resets.load(), 0);

  // A missing path or method is a well-made request: the connection serves on.
  for (const std::string& kept : {get("/nowhere"), get("/readings", "PUT")}) {
    RawClient client(port);
    client.send(kept + get("/finder.css"));
    const std::string& both = client.readAnswers(2, 3000);
    EXPECT_EQ(client.answers(), 2u) << both.substr(0, 400);
    EXPECT_NE(both.find("HTTP/1.1 200"), std::string::npos);
  }
}

TEST_F(WebServerLimits, EndsARequestThatNeverFinishes) {
  RawClient client(server->port());
  client.send("GET / HTTP/1.1\r\nHo");
  EXPECT_TRUE(eventually([&] { return server->connections() == 1; }));
  EXPECT_TRUE(client.readToEnd(5000)) << "the server ends a request that does not finish";
  EXPECT_EQ(statusOf(client.text()), 408);
  EXPECT_TRUE(eventually([&] { return server->connections() == 0; }));
}

TEST_F(WebServerLimits, EndsAnIdleKeptConnection) {
  RawClient client(server->port());
  client.send(get("/finder.css"));
  EXPECT_TRUE(client.readToEnd(5000));
  EXPECT_EQ(statusOf(client.text()), 200);
  EXPECT_TRUE(eventually([&] { return server->connections() == 0; }));
}

TEST_F(WebServerLimits, SendsEachStreamTheLatestSnapshotNotAQueue) {
  board.publish(snapshotAt(250));
  RawClient client(server->port());
  client.send(get("/events"));
  client.readUntil("id: 1\n");
  ASSERT_NE(client.text().find("event: history"), std::string::npos);
  // Many refreshes while the client does not read: when it reads again it gets the newest,
  // not each one in turn.
  constexpr int kPublished = 400;
  for (int i = 2; i <= kPublished; ++i)
    board.publish(snapshotAt(250 * i));
  client.readUntil("id: " + std::to_string(kPublished) + "\n");
  const std::string& events = client.text();
  std::vector<int> ids;
  for (size_t at = events.find("\nid: "); at != std::string::npos;
       at = events.find("\nid: ", at + 1))
    ids.push_back(std::stoi(events.substr(at + 5)));
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.back(), kPublished);
  EXPECT_LT(ids.size(), static_cast<size_t>(kPublished / 2)) << "the stream skipped refreshes";
  for (size_t i = 1; i < ids.size(); ++i)
    EXPECT_LT(ids[i - 1], ids[i]);
}

TEST_F(WebServerLimits, DropsAStreamWhoseClientStopsReading) {
  RawClient stalled(server->port(), 4096);
  stalled.send(get("/events"));
  ASSERT_TRUE(eventually([&] { return server->eventStreams() == 1; }));
  // Large snapshots as fast as they come: the socket's buffers fill, and the server's writes
  // stall. Publishing never waits for the client.
  const std::string large(60000, 'x');
  int published = 0;
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (server->eventStreams() > 0 && Clock::now() < until) {
    board.publish(snapshotAt(250 * ++published, large));
    std::this_thread::sleep_for(milliseconds(1));
  }
  EXPECT_EQ(server->eventStreams(), 0u) << "after " << published << " snapshots";
  EXPECT_TRUE(eventually([&] { return server->connections() == 0; }));
  // The server serves on.
  EXPECT_EQ(statusOf(exchange(get("/readings"), 1000)), 200);
}

TEST_F(WebServerLimits, RefusesClientsBeyondItsCapAndTakesNewOnesWhenOneLeaves) {
  server.reset();
  FinderServer::Limits limits = quickLimits();
  limits.quietMs = 15000;  // streams wait quietly, as between the refreshes of a real run
  limits.keepAliveMs = 15000;
  ASSERT_EQ(limits.clients, 64u) << "the cap tested is the one shipped";
  start(limits);
  std::vector<std::unique_ptr<RawClient>> streams;
  for (size_t i = 0; i < limits.clients; ++i) {
    // From as many addresses as it takes, each within its share.
    const int from = 10 + static_cast<int>(i / limits.clientsPerAddress);
    streams.push_back(std::make_unique<RawClient>(server->port(), 0, from));
    streams.back()->send(get("/events"));
    ASSERT_NE(streams.back()->readUntil("event: history").find("event: history"), std::string::npos)
        << "stream " << i;
  }
  EXPECT_EQ(server->eventStreams(), limits.clients);
  const std::string refused = exchange(get("/readings"));
  EXPECT_EQ(statusOf(refused), 503) << refused;
  EXPECT_EQ(headerOf(refused, "Retry-After"), "5");
  // A page a browser shows: it says so and loads itself again.
  EXPECT_EQ(headerOf(refused, "Content-Type").rfind("text/html", 0), 0u);
  EXPECT_NE(refused.find("http-equiv=\"refresh\" content=\"5\""), std::string::npos);
  EXPECT_NE(refused.find("The finder is busy"), std::string::npos);

  // One leaves: the server notices at a write after it (the next refreshes), and takes a new
  // client.
  streams.front()->close();
  int refreshes = 0;
  ASSERT_TRUE(eventually([&] {
    board.publish(snapshotAt(250 * ++refreshes));
    return server->eventStreams() < limits.clients;
  }));
  EXPECT_EQ(statusOf(exchange(get("/readings"), 1000)), 200);
}

TEST_F(WebServerLimits, GivesEachClientAddressItsShare) {
  server.reset();
  FinderServer::Limits limits = quickLimits();
  limits.quietMs = 15000;
  limits.stream.requestMs = 15000;
  ASSERT_EQ(limits.clientsPerAddress, 16u) << "the share tested is the one shipped";
  start(limits);
  board.publish(snapshotAt(250));
  // One host holds its share: streams, and requests it never finishes (a slow sender).
  constexpr int kGreedy = 2;
  std::vector<std::unique_ptr<RawClient>> held;
  for (size_t i = 0; i < limits.clientsPerAddress; ++i) {
    held.push_back(std::make_unique<RawClient>(server->port(), 0, kGreedy));
    if (i % 2 == 0) {
      held.back()->send(get("/events"));
      ASSERT_NE(held.back()->readUntil("id: 1\n").find("id: 1\n"), std::string::npos);
    } else {
      held.back()->send("GET /readings HTTP/1.1\r\nHo");
    }
  }
  ASSERT_TRUE(eventually([&] { return server->connections() == limits.clientsPerAddress; }));
  // More from that host are refused, and hold nothing.
  for (int i = 0; i < 20; ++i) {
    RawClient more(server->port(), 0, kGreedy);
    more.send(get("/readings"));
    const std::string& answer = more.readAnswers(1, 3000);
    ASSERT_EQ(statusOf(answer), 503) << i << ": " << answer.substr(0, 200);
  }
  // The phone, on another address, is served.
  RawClient phone(server->port(), 0, 3);
  phone.send(get("/readings"));
  EXPECT_EQ(statusOf(phone.readAnswers(1, 2000)), 200);
  RawClient phoneStream(server->port(), 0, 3);
  phoneStream.send(get("/events"));
  EXPECT_NE(phoneStream.readUntil("id: 1\n", 2000).find("id: 1\n"), std::string::npos);
  // Once the host lets one go, it may have one more.
  held.front()->close();
  int refreshes = 1;
  ASSERT_TRUE(eventually([&] {
    board.publish(snapshotAt(250 * ++refreshes));
    return server->connections() < limits.clientsPerAddress + 1;
  }));
  RawClient again(server->port(), 0, kGreedy);
  again.send(get("/readings"));
  EXPECT_EQ(statusOf(again.readAnswers(1, 2000)), 200);
}

// Publishes readings of `bytes` each until the server has no event stream left or `seconds`
// pass; the number published.
int publishUntilNoStream(SnapshotBoard& board, FinderServer& server, size_t bytes, int seconds,
                         int pauseMs) {
  const std::string filler(bytes, 'x');
  int published = 0;
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  while (server.eventStreams() > 0 && Clock::now() < until) {
    board.publish(snapshotAt(250 * ++published, filler));
    std::this_thread::sleep_for(milliseconds(pauseMs));
  }
  return published;
}

TEST_F(WebServerLimits, DropsAStreamOnceItsQueueHoldsTheBound) {
  server.reset();
  FinderServer::Limits limits = quickLimits();
  limits.stream.writeMs = 60000;  // only the queue's bound drops it here
  limits.streamStallMs = 60000;
  ASSERT_EQ(limits.streamQueueBytes, 256u * 1024) << "the bound tested is the one shipped";
  start(limits);
  RawClient stalled(server->port(), 4096);
  stalled.send(get("/events"));
  ASSERT_TRUE(eventually([&] { return server->eventStreams() == 1; }));
  const int published = publishUntilNoStream(board, *server, 8000, 20, 1);
  EXPECT_EQ(server->eventStreams(), 0u) << "after " << published << " readings";
  // What the client gets once it reads again is what waited for it: within the bound, one
  // event, and its own small receive buffer.
  EXPECT_TRUE(stalled.readToEnd(5000));
  EXPECT_LE(stalled.text().size(), limits.streamQueueBytes + 8200 + 64 * 1024)
      << "after " << published << " readings";
  EXPECT_GT(stalled.text().size(), 64u * 1024) << "dropped before anything waited";
}

TEST_F(WebServerLimits, DropsAStreamWhoseQueueHasNotEmptiedInTime) {
  server.reset();
  FinderServer::Limits limits = quickLimits();
  limits.stream.writeMs = 60000;
  limits.streamStallMs = 400;
  start(limits);
  RawClient stalled(server->port(), 4096);
  stalled.send(get("/events"));
  ASSERT_TRUE(eventually([&] { return server->eventStreams() == 1; }));
  // Small readings, few of them: far below the byte bound when it is dropped.
  const int published = publishUntilNoStream(board, *server, 2000, 20, 20);
  EXPECT_EQ(server->eventStreams(), 0u);
  EXPECT_TRUE(stalled.readToEnd(5000));
  EXPECT_LT(stalled.text().size(), limits.streamQueueBytes / 2) << "after " << published;
  // A client that reads keeps its stream over the same time.
  RawClient reading(server->port());
  reading.send(get("/events"));
  ASSERT_TRUE(eventually([&] { return server->eventStreams() == 1; }));
  for (int i = 0; i < 60; ++i) {
    board.publish(snapshotAt(250 * (published + i + 1), std::string(2000, 'y')));
    reading.readUntil("id: " + std::to_string(published + i + 1) + "\n", 1000);
    std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_EQ(server->eventStreams(), 1u) << "a client that reads keeps its stream";
}

TEST_F(WebServerLimits, StopsWithClientsConnected) {
  board.publish(snapshotAt(250));
  RawClient stream(server->port());
  stream.send(get("/events"));
  stream.readUntil("id: 1\n");
  RawClient idle(server->port());
  RawClient unfinished(server->port());
  unfinished.send("GET /readings HTTP/1.1\r\n");
  ASSERT_TRUE(eventually([&] { return server->connections() == 3; }));
  server->stop();
  EXPECT_EQ(server->connections(), 0u);
  EXPECT_TRUE(stream.readToEnd(1000));
  EXPECT_TRUE(idle.readToEnd(1000));
  EXPECT_TRUE(unfinished.readToEnd(1000));
  RawClient late(server->port());
  EXPECT_FALSE(late.isConnected()) << "nothing listens after stop()";
}

TEST(WebServerStart, RefusesAPortAlreadyTaken) {
  SnapshotBoard board{ChartScale{}};
  FinderServer first(board);
  std::string error;
  ASSERT_TRUE(first.start("127.0.0.1", 0, &error)) << error;
  FinderServer second(board);
  EXPECT_FALSE(second.start("127.0.0.1", first.port(), &error));
  EXPECT_EQ(error, "Address already in use");
  EXPECT_FALSE(second.start("0.0.0.0", first.port(), &error));
}
}  // namespace
