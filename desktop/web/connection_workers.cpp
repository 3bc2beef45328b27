#include "connection_workers.h"

namespace {
thread_local ConnectionFate fate = ConnectionFate::serve;

void runAs(ConnectionFate f, const std::function<void()>& job) {
  fate = f;
  job();
  fate = ConnectionFate::serve;
}
}  // namespace

ConnectionFate connectionFate() {
  return fate;
}

ConnectionWorkers::ConnectionWorkers(size_t c) : capacity(c) {
  refuser = std::thread([this] { refuseLoop(); });
}

ConnectionWorkers::~ConnectionWorkers() {
  shutdown();
}

void ConnectionWorkers::enqueue(std::function<void()> job) {
  std::unique_lock<std::mutex> lock(mutex);
  if (busy < capacity) {
    ++busy;
    toServe.push_back(std::move(job));
    // Every job waiting has a thread to take it: those idle now, and new ones.
    if (toServe.size() > idle)
      servers.emplace_back([this] { serveLoop(); });
    lock.unlock();
    work.notify_all();
    return;
  }
  if (toRefuse.size() < capacity) {
    toRefuse.push_back(std::move(job));
    lock.unlock();
    work.notify_all();
    return;
  }
  lock.unlock();
  // Even the refusals are backed up: this one is closed unanswered, right here.
  runAs(ConnectionFate::close, job);
}

void ConnectionWorkers::refuseLater(std::function<void()> refusal) {
  std::unique_lock<std::mutex> lock(mutex);
  if (!ending && toRefuse.size() < capacity) {
    toRefuse.push_back(std::move(refusal));
    lock.unlock();
    work.notify_all();
    return;
  }
  lock.unlock();
  runAs(ConnectionFate::close, refusal);
}

void ConnectionWorkers::serveLoop() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    ++idle;
    work.wait(lock, [this] { return ending || !toServe.empty(); });
    --idle;
    if (toServe.empty())
      return;  // ending, and nothing left
    std::function<void()> job = std::move(toServe.front());
    toServe.pop_front();
    lock.unlock();
    runAs(ConnectionFate::serve, job);
    lock.lock();
    --busy;
  }
}

void ConnectionWorkers::refuseLoop() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    work.wait(lock, [this] { return ending || !toRefuse.empty(); });
    if (toRefuse.empty())
      return;
    std::function<void()> job = std::move(toRefuse.front());
    toRefuse.pop_front();
    lock.unlock();
    runAs(ConnectionFate::refuse, job);
    lock.lock();
  }
}

void ConnectionWorkers::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (ending && servers.empty() && !refuser.joinable())
      return;
    ending = true;
  }
  work.notify_all();
  // No thread is added once `ending` is set: enqueue() is called from the accepting thread,
  // which has ended before the library calls this.
  for (std::thread& t : servers)
    t.join();
  if (refuser.joinable())
    refuser.join();
  std::lock_guard<std::mutex> lock(mutex);
  servers.clear();
}
