#pragma once
// The desktop program on a real DVB card of this PC: opening the card the command line names,
// the finder session on it, and the list of the cards there are.

#include <cstdio>
#include <memory>
#include <string>

#include "finder_session.h"
#include "options.h"

class PcReceiver;

// A card opened and described, before the finder session exists.
struct CardOpening {
  CardOpening();
  ~CardOpening();
  std::unique_ptr<PcReceiver> card;
};

// Opens the card of --adapter with its installation. nullptr, with `error` set to one line,
// when the card or a file cannot be used.
std::unique_ptr<CardOpening> openCard(const SimOptions& options, std::string* error);
// The finder session on an opened card; it owns the card from now on.
std::unique_ptr<FinderSession> makeCardSession(std::unique_ptr<CardOpening> card,
                                               eMainloop::Time time);
// One line per DVB frontend of this PC; false with `error` set when none can be listed.
bool printAdapters(FILE* out, std::string* error);
// What a person must know before reading anything the finder shows on this card (that its SNR
// is no dB figure), or empty while there is nothing to tell (or it is not known yet). The
// session prints it on standard error once, as soon as it is known.
std::string cardNotice(const FinderSession& session);
// How the program names the receiver of `session` to the person ("adapter 0/0, ST STV0299").
std::string describeCard(const FinderSession& session);
