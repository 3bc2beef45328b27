#pragma once
// The kinds of DVB card the emulator offers: what the frontend calls itself, which delivery
// systems it enumerates, whether a demodulator answers on an I2C bus, and in which form the
// driver hands out its signal statistics.

#include <string>
#include <vector>

#include "demod_chip.h"

namespace emulatedcard {

enum class StatisticsScale {
  none,      // every DTV_STAT_* comes back with length 0 (the old satellite drivers)
  decibel,   // DTV_STAT_CNR in 0.001 dB, strength in 0.001 dBm, bit and block counters
  relative,  // DTV_STAT_CNR and strength as 0..65535, nothing else
};

struct CardKind {
  const char* option;        // the runner's --card value
  const char* frontendName;  // FE_GET_INFO's name
  bool satellite;            // else terrestrial
  DemodChip chip;            // the demodulator on the card's bus, or none
  bool hasBus;               // an i2c-N bus of the card that i2c-dev exposes
  StatisticsScale statistics;
  bool v3Readings;        // FE_READ_SNR, FE_READ_SIGNAL_STRENGTH, FE_READ_BER answer
  bool secondGeneration;  // DVB-S2 besides DVB-S
};

// The kind named by `option`, or null.
const CardKind* findCardKind(const std::string& option);
// Every kind's option, for the runner's help.
std::vector<std::string> cardKindOptions();

}  // namespace emulatedcard
