#pragma once
// What an emulated card reports at one moment, worked out from its signal's Reading: the
// demodulator's registers, the frontend status, the DVBv3 readings (as the kernel drivers of
// the two satellite chips compute them from those registers) and the DVBv5 statistics.

#include <array>
#include <cstdint>

#include "card_kind.h"
#include "card_signal.h"

namespace emulatedcard {

// What the last tune asked for.
struct TunedParameters {
  uint32_t frequency = 0;  // DTV_FREQUENCY: the intermediate frequency in kHz on satellite, Hz else
  uint32_t symbolRate = 0;  // sym/s
  uint32_t innerFec = 9;    // enum fe_code_rate (FEC_AUTO)
  uint32_t deliverySystem = 0;
  uint32_t bandwidthHz = 0;
};

using RegisterFile = std::array<uint8_t, 256>;

// The satellite chip's registers for `reading`, after the register map of receivers/common.
RegisterFile chipRegisters(DemodChip chip, const Reading& reading, const TunedParameters& tuned,
                           double carrierOffsetKHz);

// FE_READ_STATUS: from the status and AGC registers on the chips, from the reading otherwise.
unsigned frontendStatus(const CardKind& kind, const Reading& reading, const RegisterFile& regs);
// The frequency the driver reads back (DTV_FREQUENCY, FE_GET_FRONTEND) for `tuned`, in its
// unit. The STV0299's driver adds the derotator (registers 0x22..0x23, a signed count of
// 88 MHz / 65536 steps) to the requested frequency, in its own integer arithmetic; the STV0288's
// has no read-back and repeats the request; the statistics cards measure the carrier; a
// terrestrial card repeats the request.
uint32_t readBackFrequency(const CardKind& kind, const Reading& reading, const RegisterFile& regs,
                           const TunedParameters& tuned, double carrierOffsetKHz);

struct V3Readings {
  uint16_t snr = 0;
  uint16_t strength = 0;
  uint32_t ber = 0;
};
V3Readings v3Readings(const CardKind& kind, const Reading& reading, const RegisterFile& regs);

struct Statistic {
  uint8_t scale = 0;  // FE_SCALE_*
  int64_t value = 0;  // svalue for decibels, uvalue otherwise
};
struct Statistics {
  Statistic strength, cnr, preErrorBits, preTotalBits, postErrorBits, postTotalBits, errorBlocks,
      totalBlocks;
};
// The DVBv5 statistics of a kind that has any; counters run from the moment of lock.
Statistics statistics(const CardKind& kind, const Reading& reading, const TunedParameters& tuned,
                      long tuneDelayMs);

// The SNR in dB that the chip's noise register stands for (19.2 - 0.0017 * value).
double noiseRegisterDb(const RegisterFile& regs, DemodChip chip);

}  // namespace emulatedcard
