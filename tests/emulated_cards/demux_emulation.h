#pragma once
// The card's demux as the kernel offers it, for the tables of the stream the card is locked on:
// DMX_SET_FILTER (a PID and the table_id filter byte, kept per descriptor on umockdev's client
// object), DMX_START, DMX_STOP, DMX_SET_BUFFER_SIZE, and reads that return one whole section
// each. The card's own satellite at kEmulatedPosition sends, on each of its transponders, a NIT
// (table 0x40 on PID 0x10, network "Emulated 13.0E", 318) listing its network's transponders, the
// transponder's SDT (table 0x42 on PID 0x11) with one service, its PAT and that service's PMT;
// sections come at once, a table's sections round and round. Without lock, on a carrier the
// network does not send, or for any other PID or table, a read ends as the kernel's does after a
// filter's timeout: ETIMEDOUT.

#include <umockdev.h>

#include "card_state.h"
#include "ioctl_call.h"

namespace emulatedcard {

// The position the emulated card's stream says (tenths of a degree east), and its ids.
inline constexpr int kEmulatedPosition = 130;

bool answerDemuxIoctl(CardState& card, UMockdevIoctlClient* client, IoctlCall& call);
bool answerDemuxRead(CardState& card, UMockdevIoctlClient* client, IoctlCall& call);

}  // namespace emulatedcard
