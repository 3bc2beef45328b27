#pragma once
// One refresh's statistics read from a DVB frontend: FE_READ_STATUS, one FE_GET_PROPERTY of the
// DVBv5 statistics and parameter read-backs, and the DVBv3 call for each figure the driver
// keeps no DVBv5 statistic of (its length 0). Which figure comes from where is decided anew at
// every refresh, so one refresh without statistics (a driver that fills them only with lock)
// does not tie the card to the DVBv3 calls for good; and the DVBv3 error count stays the
// error count. Plain ioctls on the caller's descriptor, which stays the caller's.

#include <cstdint>

#include "card_calls.h"
#include "statistics_registers.h"

struct FrontendRead {
  cardmath::CardReadings readings;
  // errno of the call that failed, 0 when none did. The readings count for nothing
  // (readings.answered false) when FE_READ_STATUS failed or a failure says the card is gone
  // (frontendGone()); a figure the driver merely lacks is left out and is no failure.
  int failure = 0;
};
FrontendRead readFrontendStatistics(CardCalls& calls, int frontendFd);

// DTV_FREQUENCY read back (kHz on a satellite card, the intermediate frequency). 0, or -1 with
// errno set.
int readFrontendFrequency(CardCalls& calls, int frontendFd, uint32_t* kHz);

// The frontend or bus failed with an error that says the card is no longer there.
bool frontendGone(int error);
bool busGone(int error, bool opening);
