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
// request larger than Limits::stream.requestBytes 431, a body larger than Limits::bodyBytes 413,
// and a connection beyond Limits::clients 503.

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
    size_t clients = 64;  // connections served at once, event streams included
    BoundedSocketStream::Limits stream;
    size_t bodyBytes = 1024;
    int keepAliveMs = 5000;  // how long a connection may wait for its next request
    size_t keepAliveRequests = 100;
    int quietMs = 15000;  // an event stream with nothing new sends a comment this often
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
