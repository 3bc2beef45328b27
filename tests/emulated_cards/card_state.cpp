/*
 * Keeps one emulated card's tuning, signal and frontend event queue, and works out its status and
 * read-back frequency from the signal's Reading of the moment. Parameters collect in pending_
 * until tune() copies them to tuned_ and restarts the signal's clock. Each status read passes
 * through noteStatus, which queues an event only on a change, so popEvent can report a lock even
 * when nothing else asked. The queue keeps at most eight events and drops the oldest.
 */
#include "card_state.h"

#include <linux/dvb/frontend.h>

namespace emulatedcard {
namespace {
// The kernel keeps this many frontend events; older ones are dropped.
constexpr size_t kMaxEvents = 8;
}  // namespace

CardState::CardState(const CardKind& kind, SignalSettings settings, CardRecord& record,
                     Clock::time_point start)
    : kind_(kind), record_(record), signal_(std::move(settings), start) {
  // Before any tune, the pending and the tuned parameters agree on the delivery system of the
  // card's kind.
  pending_.deliverySystem = kind.satellite ? SYS_DVBS : SYS_DVBT;
  tuned_ = pending_;
}

void CardState::tune(Clock::time_point when) {
  tuned_ = pending_;
  signal_.tuned(when);
  // As the kernel does: the tune itself is an event with no status.
  lastStatus_ = 0;
  events_.emplace_back(0u, tuned_);
  if (events_.size() > kMaxEvents)
    events_.pop_front();
}

Reading CardState::readingNow() const {
  return signal_.at(Clock::now());
}

RegisterFile CardState::registersNow(const Reading& reading) const {
  // Only these two chips get a register model. Any other chip gets an empty RegisterFile, which is
  // passed on to frontendStatus and readBackFrequency as it is.
  if (kind_.chip != DemodChip::STV0299B && kind_.chip != DemodChip::STV0288)
    return RegisterFile{};
  return chipRegisters(kind_.chip, reading, tuned_, signal_.settings().carrierOffsetKHz);
}

unsigned CardState::statusNow() {
  const Reading reading = readingNow();
  const unsigned status = frontendStatus(kind_, reading, registersNow(reading));
  noteStatus(status);
  return status;
}

uint32_t CardState::frequencyNow() const {
  const Reading reading = readingNow();
  // Before any tune, the frequency the program set is echoed back unchanged.
  if (!reading.tuned)
    return pending_.frequency;
  return readBackFrequency(kind_, reading, registersNow(reading), tuned_,
                           signal_.settings().carrierOffsetKHz);
}

void CardState::noteStatus(unsigned status) {
  if (status == lastStatus_)
    return;
  lastStatus_ = status;
  events_.emplace_back(status, tuned_);
  if (events_.size() > kMaxEvents)
    events_.pop_front();
}

bool CardState::popEvent(unsigned& status, TunedParameters& parameters) {
  // The status is read first so that any change since the last read is queued before the queue is
  // checked.
  statusNow();
  if (events_.empty())
    return false;
  status = events_.front().first;
  parameters = events_.front().second;
  events_.pop_front();
  return true;
}

void CardState::opened(const std::string& node) {
  ++opensTotal_[node];
}

}  // namespace emulatedcard
