#pragma once
// The receivers the program runs on, named in this one place: the simulated receiver of a
// profile, or a real DVB card of this PC (--adapter). Everything that differs between them is
// the receiver's to answer (receivers/desktop_receiver.h); a new kind of receiver is a room of
// its own under receivers/ and one more choice here.

#include <cstdio>
#include <string>

#include "desktop_receiver.h"
#include "options.h"

// The receiver the options ask for, opened and described but not built into the host yet: a
// card is opened here, so one that cannot be used is refused before anything is written. False
// with `error` set to one line when the profile, the card or a file cannot be used.
bool chooseReceiver(const SimOptions& options, ReceiverChoice* choice, std::string* error);

// --list-adapters: one line per DVB frontend of this PC; false with `error` set when none can be
// listed.
bool printAdapters(FILE* out, std::string* error);
