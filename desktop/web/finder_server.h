#pragma once
// The finder's page over HTTP, on threads of its own: the page's built-in files, the readings as
// server-sent events, as JSON and as CSV, and the peak hold's reset. It only reads the board the
// GUI thread publishes to, and tells of a reset through a callback.
//
//   GET  /                 the page (also /finder.js, /finder.css)
//   GET  /events           text/event-stream: "history" (the chart's last minute) on connecting,
//                          then a "reading" per refresh, the latest only; a comment when quiet
//   GET  /readings         the latest reading as JSON (503 before the first)
//   GET  /readings.csv     the run so far as --csv writes it (the board's bound applies)
//   POST /peak/reset       202: the finder's peak hold starts again at the next refresh
// HEAD works wherever GET does. Any other path is 404, another method on these paths 405, a
// request larger than Limits::stream.requestBytes (or a line of its head longer than
// Limits::stream.lineBytes) 431, a body larger than Limits::bodyBytes 413, a POST whose Origin
// (or Referer) is not the address it was sent to 403, and a connection beyond Limits::clients,
// or beyond Limits::clientsPerAddress from one address, 503. After any answer that refuses the
// request as it was made (400, 403, 408, 413, 431) the connection ends.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "bounded_socket_stream.h"
#include "snapshot_board.h"
#include "snapshot_relay.h"

class FinderServer {
 public:
  struct Limits {
    size_t clients = 64;            // connections served at once, event streams included
    size_t clientsPerAddress = 16;  // of those, from one client address
    BoundedSocketStream::Limits stream;
    size_t bodyBytes = 1024;
    int keepAliveMs = 5000;  // how long a connection may wait for its next request
    size_t keepAliveRequests = 100;
    int quietMs = 15000;  // an event stream with nothing new sends a comment this often
    // An event stream whose client stops taking it is dropped once more than this waits
    // unacknowledged in its socket, or once something has waited there this long.
    size_t streamQueueBytes = 256 * 1024;
    int streamStallMs = 10000;
  };

  explicit FinderServer(const SnapshotBoard& board);
  FinderServer(const SnapshotBoard& board, Limits limits);
  ~FinderServer();
  FinderServer(const FinderServer&) = delete;
  FinderServer& operator=(const FinderServer&) = delete;

  // Called on a server thread for each POST /peak/reset. Set it before start().
  std::function<void()> onPeakReset;

  // Listens on `host` (a numeric IPv4 or IPv6 address) at `port` (0: a free one) on a thread of
  // its own. False with the system's reason ("Address already in use") when it cannot.
  bool start(const std::string& host, int port, std::string* error);
  // The port it listens on; 0 before start().
  int port() const { return boundPort; }
  // Stops listening, ends every connection and waits for the server's threads. Also on
  // destruction.
  void stop();

  // Connections being served now, and how many of them are event streams.
  size_t connections() const { return connectionCount.load(); }
  size_t eventStreams() const { return streamCount.load(); }

 private:
  class Http;
  const SnapshotBoard& board;
  const Limits limits;
  SnapshotRelay relay{board};
  std::unique_ptr<Http> http;
  int boundPort = 0;
  std::atomic<size_t> connectionCount{0};
  std::atomic<size_t> streamCount{0};
};
