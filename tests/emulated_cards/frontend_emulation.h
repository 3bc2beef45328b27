#pragma once
// The ioctls a DVB frontend answers, as its kernel driver would for the card's kind, on the
// card's signal: FE_GET_INFO, FE_READ_STATUS, FE_GET_PROPERTY/FE_SET_PROPERTY with DTV_TUNE
// and the statistics, the SEC calls (voltage, tone, DiSEqC, burst), the DVBv3 readings,
// FE_GET_EVENT and FE_GET_FRONTEND. Everything it was asked and answered goes to the record.

#include "card_state.h"
#include "ioctl_call.h"

namespace emulatedcard {

// Answers `call` on the card; false for a request no frontend knows (the caller lets umockdev
// answer ENOTTY).
bool answerFrontendIoctl(CardState& card, IoctlCall& call);

}  // namespace emulatedcard
