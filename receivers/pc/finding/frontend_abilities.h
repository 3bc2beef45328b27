#pragma once
// What a card's frontend can receive, as the kernel describes it (FE_GET_INFO, DTV_ENUM_DELSYS)
// and as the demodulator found on its I2C bus limits it, and the test of one transponder.

#include <cstdint>
#include <string>
#include <vector>

#include "demod_chip.h"
#include "transponder_table.h"

struct FrontendAbilities {
  int type = 0;                      // 0 satellite, 1 cable, 2 terrestrial
  std::vector<uint32_t> systems;     // enum fe_delivery_system
  DemodChip chip = DemodChip::none;  // the demodulator that answered on the card's I2C bus
  // FE_GET_INFO's tuning range: kHz on a satellite frontend (the intermediate frequency), Hz on
  // the others; 0 where the driver gives none.
  uint32_t frequencyMin = 0;
  uint32_t frequencyMax = 0;
  uint32_t symbolRateMin = 0;
  uint32_t symbolRateMax = 0;

  bool hasSystem(uint32_t system) const;
  // "STV0299" or the card's systems ("DVBS DVBS2"), for messages.
  std::string receiverWords() const;
};

// Whether the frontend can receive `tp`, which reaches it at `tunedFrequency` (a satellite
// transponder's intermediate frequency in kHz, otherwise the transponder's own). When not,
// `why` is a short reason that groups alike transponders ("DVB-S2: the STV0299 receives DVB-S
// only").
bool receivable(const FrontendAbilities& frontend, const TableTransponder& tp,
                uint32_t tunedFrequency, std::string* why);
