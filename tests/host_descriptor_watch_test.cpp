// The main loop's descriptor watches: in real time a descriptor that becomes ready ends the
// loop's sleep and its watch runs on the GUI thread; virtual time never looks at descriptors.
// No test here waits for a duration: each writes first and then lets the loop wait with a far
// limit, which a broken watch would run into (and then fail on what was called).

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/emainloop.h"

namespace {

class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    closeRead();
    if (fds[1] >= 0)
      close(fds[1]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int readEnd() const { return fds[0]; }
  void put(char c) { ASSERT_EQ(write(fds[1], &c, 1), 1); }
  char take() {
    char c = 0;
    EXPECT_EQ(read(fds[0], &c, 1), 1);
    return c;
  }
  void closeRead() {
    if (fds[0] >= 0)
      close(fds[0]);
    fds[0] = -1;
  }

 private:
  int fds[2] = {-1, -1};
};

// Input that never comes, waited for in full: the loop must slice it while it watches.
class NoInput : public eInputDriver {
 public:
  void idle(eMainloop&) override {}
  bool waitForInput(int64_t us) override {
    asked.push_back(us);
    return eInputDriver::waitForInput(us);
  }
  std::vector<int64_t> asked;
};

constexpr int64_t kFarUs = 30000000;

TEST(DescriptorWatch, AReadyDescriptorEndsTheWaitAndItsWatchRuns) {
  eMainloop loop(eMainloop::Time::realTime);
  Pipe pipe;
  std::vector<char> got;
  std::vector<short> events;
  loop.watch(pipe.readEnd(), POLLIN, [&](short revents) {
    events.push_back(revents);
    got.push_back(pipe.take());
  });
  pipe.put('a');
  loop.waitForWork(loop.nowUs() + kFarUs);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], 'a');
  EXPECT_TRUE(events[0] & POLLIN);
  EXPECT_LT(loop.nowUs(), kFarUs) << "the far limit was waited out";
}

TEST(DescriptorWatch, WithAnInputDriverTheInputWaitIsSlicedAndTheDescriptorSeen) {
  eMainloop loop(eMainloop::Time::realTime);
  NoInput driver;
  loop.setInputDriver(&driver);
  Pipe pipe;
  int calls = 0;
  loop.watch(pipe.readEnd(), POLLIN, [&](short) {
    ++calls;
    pipe.take();
  });
  // Nothing ready: one slice of input wait, short of the far limit, then back to the caller.
  loop.waitForWork(loop.nowUs() + kFarUs);
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(driver.asked.size(), 1u);
  EXPECT_LE(driver.asked[0], 10000);
  pipe.put('b');
  loop.waitForWork(loop.nowUs() + kFarUs);
  EXPECT_EQ(calls, 1);
  loop.setInputDriver(nullptr);
}

TEST(DescriptorWatch, AdvanceLooksAtDescriptorsWhileItSleeps) {
  eMainloop loop(eMainloop::Time::realTime);
  Pipe pipe;
  int calls = 0;
  loop.watch(pipe.readEnd(), POLLIN, [&](short) {
    ++calls;
    pipe.take();
  });
  pipe.put('c');
  loop.advance(20);
  EXPECT_EQ(calls, 1);
}

TEST(DescriptorWatch, UnwatchedAndClosedDescriptorsAreNoLongerReported) {
  eMainloop loop(eMainloop::Time::realTime);
  Pipe pipe;
  int calls = 0;
  const uint64_t id = loop.watch(pipe.readEnd(), POLLIN, [&](short) { ++calls; });
  loop.unwatch(id);
  EXPECT_EQ(loop.watchCount(), 0u);
  pipe.put('d');
  loop.advance(5);
  EXPECT_EQ(calls, 0);

  // A watch whose descriptor was closed under it is reported once as such and then forgotten,
  // so the loop does not wake for it for ever.
  std::vector<short> events;
  loop.watch(pipe.readEnd(), POLLIN, [&](short revents) { events.push_back(revents); });
  pipe.closeRead();
  loop.waitForWork(loop.nowUs() + kFarUs);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0] & POLLNVAL);
  EXPECT_EQ(loop.watchCount(), 0u);
}

TEST(DescriptorWatch, AWatchMayUnwatchItselfAndAnother) {
  eMainloop loop(eMainloop::Time::realTime);
  Pipe first;
  Pipe second;
  int calls = 0;
  uint64_t firstId = 0;
  uint64_t secondId = 0;
  auto both = [&](short) {
    ++calls;
    loop.unwatch(firstId);
    loop.unwatch(secondId);
  };
  firstId = loop.watch(first.readEnd(), POLLIN, both);
  secondId = loop.watch(second.readEnd(), POLLIN, both);
  first.put('e');
  second.put('f');
  loop.waitForWork(loop.nowUs() + kFarUs);
  EXPECT_EQ(calls, 1) << "the second watch was gone by the time its turn came";
  EXPECT_EQ(loop.watchCount(), 0u);
}

TEST(DescriptorWatch, VirtualTimeNeverLooksAtDescriptors) {
  eMainloop loop(eMainloop::Time::virtualTime);
  Pipe pipe;
  int calls = 0;
  loop.watch(pipe.readEnd(), POLLIN, [&](short) { ++calls; });
  pipe.put('g');
  loop.advance(1000);
  loop.waitForWork(loop.nowUs() + 1000000);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(loop.nowUs(), 2000000);
}

}  // namespace
