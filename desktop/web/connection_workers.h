#pragma once
// The threads that serve the clients' connections, one connection per thread, at most
// `capacity` at a time: a connection beyond that is handed to a single refusing thread, which
// answers "503 Service Unavailable" at once, and when even that one has `capacity` connections
// waiting, the accepting thread closes the newest unanswered. Nothing queues without bound, and a
// flood of connections never delays the clients being served.
//
// The HTTP library hands each accepted connection over as a job; the job asks connectionFate()
// on the thread that runs it whether to serve or refuse.

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

enum class ConnectionFate { serve, refuse, close };
// What the job running on this thread is to do with its connection.
ConnectionFate connectionFate();

class ConnectionWorkers : public httplib::TaskQueue {
 public:
  explicit ConnectionWorkers(size_t capacity);
  ~ConnectionWorkers() override;
  ConnectionWorkers(const ConnectionWorkers&) = delete;
  ConnectionWorkers& operator=(const ConnectionWorkers&) = delete;

  void enqueue(std::function<void()> job) override;
  // Hands a refusal over to the refusing thread (a connection found to be over its address's
  // share); run here, unanswered, when even that thread is backed up.
  void refuseLater(std::function<void()> refusal);
  // Waits for every job to end; the server has stopped accepting before.
  void shutdown() override;

 private:
  void serveLoop();
  void refuseLoop();

  const size_t capacity;
  std::mutex mutex;
  std::condition_variable work;
  std::deque<std::function<void()>> toServe;
  std::deque<std::function<void()>> toRefuse;
  size_t busy = 0;  // jobs taken or waiting for a serving thread
  size_t idle = 0;  // serving threads waiting for a job
  bool ending = false;
  std::vector<std::thread> servers;  // started as they are needed, up to `capacity`
  std::thread refuser;
};
