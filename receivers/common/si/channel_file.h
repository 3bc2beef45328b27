#pragma once
// A satellite's transponder list from the NIT of a locked transponder, written as a DVBv5
// channel file (what dvbv5-scan writes, and --channels and dvbv5-zap read).
//
// libdvbv5's own NIT scan files every delivery it meets: other positions' transponders, other
// networks' tables, and DVB-S2 8PSK as QPSK. This keeps only this network's NIT (the reader asks
// for table 0x40 alone), the positions within 0.2 degrees of the tuned one, what the card can
// receive, and takes the modulation from the descriptor's modulation type.

#include <string>
#include <vector>

#include "si_tables.h"

// What a card's demodulator can receive.
enum class DemodulatorReach {
  kDvbsQpsk,  // DVB-S, QPSK only (STV0299, STV0288)
  kDvbs2,     // DVB-S and DVB-S2, QPSK and 8PSK
};

// How far from the tuned position a NIT's entry may lie and still be this satellite's.
inline constexpr int kScanPositionTenths = 2;

bool receivable(const SatelliteDelivery& d, DemodulatorReach reach);

// The deliveries of `nit` at `position` (tenths, east positive) that `reach` can receive, each
// frequency and polarisation once, by frequency.
std::vector<SatelliteDelivery> scanTransponders(const NetworkTable& nit, int position,
                                                DemodulatorReach reach);

// Writes `transponders` to `path` through libdvbv5's writer; `error` is one line on failure.
bool writeChannelFile(const std::string& path, const std::vector<SatelliteDelivery>& transponders,
                      std::string* error);
