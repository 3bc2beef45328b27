#pragma once
// The state of one emulated card, shared by its frontend's and its bus's emulation (which run
// on umockdev's worker thread) and the runner (which unplugs the card and reads the
// descriptor counts on its own thread): one lock guards it all.

#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "card_kind.h"
#include "card_readings.h"
#include "card_record.h"
#include "card_signal.h"

namespace emulatedcard {

struct SecState {
  int voltage = 0;  // 13, 18, or 0 while the LNB is off
  bool toneOn = false;
};

class CardState {
 public:
  CardState(const CardKind& kind, SignalSettings settings, CardRecord& record,
            Clock::time_point start);

  const CardKind& kind() const { return kind_; }
  CardRecord& record() { return record_; }
  std::mutex& mutex() { return mutex_; }

  // Everything below is called with mutex() held.
  CardSignal& signal() { return signal_; }
  TunedParameters& pending() { return pending_; }  // set by FE_SET_PROPERTY, not tuned yet
  const TunedParameters& tuned() const { return tuned_; }
  SecState& sec() { return sec_; }
  void tune(Clock::time_point when);
  // The reading and the chip's registers now.
  Reading readingNow() const;
  RegisterFile registersNow(const Reading& reading) const;
  unsigned statusNow();
  // Frontend events: one at each tune and at each change of status seen since.
  bool popEvent(unsigned& status, TunedParameters& parameters);

  bool unplugged() const { return unplugged_; }
  void unplug() { unplugged_ = true; }
  bool chipAnswers() const { return chipAnswers_; }
  void silenceChip() { chipAnswers_ = false; }
  bool chipHeldByDriver() const { return chipHeldByDriver_; }
  void holdChipByDriver() { chipHeldByDriver_ = true; }
  // The kernel driver polls the chip's status on its own thread: between any two separate
  // transfers of the command it reads the status register, which leaves the pointer after it.
  bool driverPollsBetweenTransfers() const { return driverPolls_; }
  void letDriverPollBetweenTransfers() { driverPolls_ = true; }
  // A bus whose adapter runs only single transfers (no I2C_FUNC_I2C, I2C_RDWR refused).
  bool combinedTransfers() const { return combinedTransfers_; }
  void refuseCombinedTransfers() { combinedTransfers_ = false; }
  // The card is plugged back in: new devices, which answer again; descriptors opened on the
  // old ones stay dead.
  void plugIn() {
    unplugged_ = false;
    ++generation_;
  }
  int generation() const { return generation_; }
  // The demodulator's register pointer, which the last written register number set.
  uint8_t& registerPointer() { return registerPointer_; }

  // The command's open() calls on each node, successful or not.
  void opened(const std::string& node);
  std::map<std::string, int> openTotals() const { return opensTotal_; }
  // The command's ioctl(), read() and write() calls on each node (umockdev answers them; it
  // does not see a close()).
  void called(const std::string& node) { ++callsTotal_[node]; }
  std::map<std::string, int> callTotals() const { return callsTotal_; }

 private:
  void noteStatus(unsigned status);

  const CardKind& kind_;
  CardRecord& record_;
  std::mutex mutex_;
  CardSignal signal_;
  TunedParameters pending_;
  TunedParameters tuned_;
  SecState sec_;
  std::deque<std::pair<unsigned, TunedParameters>> events_;
  unsigned lastStatus_ = 0;
  bool unplugged_ = false;
  bool chipAnswers_ = true;
  bool chipHeldByDriver_ = false;
  bool driverPolls_ = false;
  int generation_ = 0;
  bool combinedTransfers_ = true;
  uint8_t registerPointer_ = 0;
  std::map<std::string, int> opensTotal_;
  std::map<std::string, int> callsTotal_;
};

}  // namespace emulatedcard
