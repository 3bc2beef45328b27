// The whole satellite finder on PcDevices and a fake card: the window opens on the playing
// transponder, refreshes on its timer, plays its tone on a real thread with real sleeps, sees
// the card unplugged and plugged in again, and closes with every descriptor closed.

#include <chrono>
#include <string>
#include <thread>

#include "pc_finder_fixture.h"

namespace {

class PcWindowTest : public PcFinderFixture {
 protected:
  PcWindowTest() {
    // The built-in receiver plays 11836 MHz H on 19.2E: 1236 MHz behind the 10600 MHz
    // oscillator.
    receiver.setServiceAvailable(true);
    receiver.fillDefaultSatellite();
    lockedCard();
    card.frequency = 1236000;
    use(config(ReadingPath::statisticsDb));
  }

  struct Seen {
    std::string snr;
    std::string frequency;
    bool lock = false;
    bool sync = false;
    int tone = -1;
    int descriptors = -1;
    std::string trouble;
  };
  Seen look(my_eBeamseek& window) const {
    Seen s;
    s.snr = window.snrNum->getText();
    s.frequency = window.freqNum->getText();
    s.lock = window.lockBox->isChecked() != 0;
    s.sync = window.syncBox->isChecked() != 0;
    s.tone = snr_sound.load();
    s.descriptors = pc->openDescriptors();
    s.trouble = pc->trouble();
    return s;
  }
};

TEST_F(PcWindowTest, TheFinderRunsOnTheCardThroughAnUnplugAndClosesClean) {
  w.reset();  // the fixture's bare window; this one is the finder as the host opens it
  auto window = std::make_unique<my_eBeamseek>(eFrontend::getInstance());
  ASSERT_EQ(window->demodType, 0);
  ASSERT_NE(window->soundBox, nullptr);
  Seen locked, sounding, unplugged, back;
  input.wait(1000);
  input.run([&] { locked = look(*window); });
  input.run([&] { window->soundBox->toggle(); });
  // The tone thread lives on the wall clock: wait (boundedly) for its first block, so the
  // refreshes that follow run beside it.
  const int64_t silence = pc->audio().samplesAccepted();
  bool toneWritten = false;
  input.run([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!toneWritten && std::chrono::steady_clock::now() < giveUp) {
      toneWritten = pc->audio().samplesAccepted() > silence;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  input.wait(500);
  input.run([&] { sounding = look(*window); });
  input.run([&] { card.unplug(); });
  input.wait(1000);
  input.run([&] { unplugged = look(*window); });
  input.run([&] { card.plugIn(); });
  input.wait(500);
  input.run([&] { back = look(*window); });
  window->show();
  window->exec();

  EXPECT_EQ(locked.snr, "12.3dB");
  EXPECT_EQ(locked.frequency, " 11836.000 MHz/H");
  EXPECT_TRUE(locked.lock);
  EXPECT_TRUE(locked.sync);
  // Only the audio device stays open while the window runs: the tone thread's.
  EXPECT_EQ(locked.descriptors, 1);
  EXPECT_EQ(locked.trouble, "");

  EXPECT_TRUE(toneWritten);
  EXPECT_EQ(sounding.tone, 123);

  EXPECT_EQ(unplugged.snr, "0.0dB");
  EXPECT_EQ(unplugged.frequency, " ----- MHz/H");
  EXPECT_FALSE(unplugged.lock);
  EXPECT_EQ(unplugged.tone, 0);
  EXPECT_EQ(unplugged.descriptors, 1);
  EXPECT_EQ(unplugged.trouble, "the card is gone: no signal");

  EXPECT_EQ(back.snr, "12.3dB");
  EXPECT_TRUE(back.lock);
  EXPECT_EQ(back.trouble, "");

  window.reset();
  EXPECT_EQ(sound_running.load(), 0);
  EXPECT_EQ(pc->openDescriptors(), 0);
  EXPECT_FALSE(card.frontendClosed);
  // One statistics read per refresh of the finder, which asks for the frequency once each.
  EXPECT_EQ(card.statusReads, card.frequencyReads);
  EXPECT_GE(card.statusReads, 8);
}

TEST_F(PcWindowTest, ThreadsAndSleepsAreTheRealOnesOnTheWallClock) {
  const int64_t loopBefore = eApp->nowUs();
  const auto wallBefore = std::chrono::steady_clock::now();
  pc->sleepMicroseconds(2000);
  EXPECT_GE(std::chrono::steady_clock::now() - wallBefore, std::chrono::microseconds(2000));
  // The host's virtual clock is not the card's: it did not move.
  EXPECT_EQ(eApp->nowUs(), loopBefore);

  struct Run {
    static void* entry(void* arg) {
      *static_cast<int*>(arg) = 42;
      return arg;
    }
  };
  int value = 0;
  pthread_t thread{};
  ASSERT_EQ(pc->createThread(&thread, nullptr, &Run::entry, &value), 0);
  void* result = nullptr;
  ASSERT_EQ(pthread_join(thread, &result), 0);
  EXPECT_EQ(result, &value);
  EXPECT_EQ(value, 42);
  // Nothing to hand over: the real clock runs on by itself.
  pc->beforeBusyWait();
  EXPECT_EQ(eApp->nowUs(), loopBefore);
}

}  // namespace
