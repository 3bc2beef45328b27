// What the finder's GUI thread pays for --serve at each refresh: publishing a snapshot onto the
// page's board (the CSV row, the chart point, the pointer swap, the wake-up), with no event
// stream waiting, with 50 waiting through the relay as the server has them, and with 50 waiting
// on the board itself (what the relay spares the GUI thread); and making a reading's event text
// (which a server thread does once per refresh, not the GUI thread).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "snapshot_board.h"
#include "snapshot_json.h"
#include "snapshot_relay.h"

namespace {
FinderSnapshot snapshot(int64_t timeMs) {
  FinderSnapshot s;
  Reading& r = s.reading;
  r.timeMs = timeMs;
  r.texts = {"11.9dB", "80%", "30%", "0", " 11834.875 MHz/H", " 1.186 MHz", " 27.500 kSym"};
  r.lock = r.fec = r.sync = BoxState::ticked;
  r.fecText = "FEC 1/2";
  r.hasSnrSound = true;
  r.snrSound = 119;
  s.snrColour = {"std_green", 0x20B040};
  s.snrBar = {true, 62, {"std_green", 0x20B040}};
  s.peakText = "best 12.3 dB at az +0.00, el +0.00";
  s.receiver = "Satellite receiver \xC2\xB7 STV0299B";
  return s;
}

// range(0) streams waiting; range(1) 1: through the relay, as the server has them, 0: each on
// the board itself (the GUI thread then wakes them all).
void Publish(benchmark::State& state) {
  SnapshotBoard board{ChartScale{}};
  SnapshotRelay relay(board);
  const bool relayed = state.range(1) != 0;
  if (relayed)
    relay.start();
  std::atomic<bool> stop{false};
  std::vector<std::thread> streams;
  for (int i = 0; i < state.range(0); ++i) {
    streams.emplace_back([&] {
      uint64_t seen = 0;
      while (!stop.load()) {
        const auto far = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const auto latest =
            relayed ? relay.waitNewer(seen, far, stop) : board.waitNewer(seen, far, stop);
        if (latest) {
          seen = latest->sequence();
          benchmark::DoNotOptimize(latest->event().size());
        }
      }
    });
  }
  int64_t timeMs = 0;
  const FinderSnapshot s = snapshot(0);
  for (auto _ : state) {
    FinderSnapshot next = s;
    next.reading.timeMs = timeMs += 250;
    board.publish(std::move(next));
    // A refresh comes every 250 ms: the streams have sent theirs long before the next. Wait
    // (untimed) until they are all asleep again, so each publish finds them waiting.
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::microseconds(state.range(0) > 0 ? 2000 : 0));
    state.ResumeTiming();
  }
  stop.store(true);
  relay.wakeAll();
  board.wakeAll();
  for (std::thread& t : streams)
    t.join();
  relay.stop();
}
BENCHMARK(Publish)->Args({0, 0})->Args({50, 1})->Args({50, 0})->UseRealTime();

void ReadingEventText(benchmark::State& state) {
  const FinderSnapshot s = snapshot(250);
  for (auto _ : state)
    benchmark::DoNotOptimize(readingEvent(s, 1));
}
BENCHMARK(ReadingEventText);
}  // namespace

BENCHMARK_MAIN();
