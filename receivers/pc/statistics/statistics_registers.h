#pragma once
// A DVB card's standard statistics turned into the register bytes and frontend readings the
// plug-in reads on the receiver. Pure functions: the inverse of how the finder shows each
// value, built on the simulated receiver's register arithmetic (signal_math.h) so both
// receivers write the registers alike. pc_devices.h says what the finder then shows.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "demod_registers.h"

namespace cardmath {

// The satellite demodulator the seam emulates at 0x68 on the statistics paths: the STV0299B
// (pc_devices.h says why), with its map from the one register map.
inline constexpr DemodChip kEmulatedChip = DemodChip::STV0299B;
inline constexpr const demodregisters::ChipRegisters& kEmulatedMap = demodregisters::kStv0299b;

// One statistic as the frontend gave it.
struct CardFigure {
  enum class Scale { none, decibel, relative };
  Scale scale = Scale::none;
  // decibel: thousandths of a dB (of a dBm for the signal strength); relative: 0..65535.
  int64_t value = 0;
};

// What one refresh read from the frontend.
struct CardReadings {
  bool answered = false;  // FE_READ_STATUS worked; nothing else counts without it
  uint32_t status = 0;    // FE_HAS_* bits
  CardFigure cnr;
  CardFigure strength;
  // DVBv5 bit-error counter (pre-Viterbi, else post), counting up since the driver reset it,
  // and which of the two it is (DTV_STAT_PRE_ERROR_BIT_COUNT or DTV_STAT_POST_ERROR_BIT_COUNT).
  std::optional<uint64_t> bitErrorCounter;
  uint32_t bitErrorCounterKind = 0;
  // FE_READ_BER's value where the driver keeps no DVBv5 counter: the chip's own error count.
  std::optional<uint32_t> v3ErrorCount;
  uint32_t frequencyKHz = 0;  // read back; 0 unknown
  uint32_t symbolRate = 0;    // read back, symbols per second; 0 unknown
  int innerFec = -1;          // read back, enum fe_code_rate; -1 unknown
};

// --- Carrier-to-noise ratio ---
// A relative figure (clamped to 0..65535) laid linearly over 0..fullScaleDb.
double dbFromRelative(int64_t relative, double fullScaleDb);
// The inverse: dB over 0..fullScaleDb to 0..65535, rounded and clamped.
uint16_t relativeFromDb(double db, double fullScaleDb);
// The CNR in dB: a dB figure as it is, a relative one by dbFromRelative; none without a figure.
std::optional<double> cnrDb(const CardFigure& cnr, double fullScaleDb);
// The noise register: the noise value the finder shows as `cnrDb` (saturating at 0 above the
// full scale); without a figure the worst value, 65535.
uint16_t noiseRegister(std::optional<double> cnrDb);
// Register 0x1C of the terrestrial demodulator: 0..255 over 0..30 dB; 0 without a figure.
uint8_t terrestrialQualityRegister(std::optional<double> cnrDb);

// --- Signal strength and AGC ---
// The card's signal strength as 0..65535: a relative figure clamped, a dBm figure linearly from
// -90 dBm (0) to -20 dBm (65535) and clamped; 0 without a figure.
uint16_t strengthRelative(const CardFigure& strength);
// The AGC2 value (registers 0x18..0x19) and the AGC1 byte (0x16, not inverted) the finder shows
// as strength * 100 / 65535 %, truncated.
uint16_t agc2Register(uint16_t strength);
uint8_t agc1Register(uint16_t strength);

// --- Status ---
// The STV0299B's code-rate index for a DTV_INNER_FEC value: 1/2, 2/3, 3/4, 5/6 and 7/8 as the
// chip numbers them; 6 (shown "FEC 6?") for any other or an unknown rate.
int codeRateIndex(int feCodeRate);
// The status register: FE_HAS_LOCK bit 7, FE_HAS_VITERBI bit 4 with the code rate, FE_HAS_SYNC
// bit 3.
uint8_t statusRegister(uint32_t feStatus, int feCodeRate);
// The receiver's frontend status word that Status() returns: FE_HAS_SIGNAL 2, FE_HAS_LOCK 8,
// FE_HAS_CARRIER 16, FE_HAS_VITERBI 32, FE_HAS_SYNC 64 (the finder reads lock 8 and sync 64).
unsigned receiverStatusWord(uint32_t feStatus);

// --- Errors ---
// Errors counted since the previous reading of an up-counting counter; the whole count when
// there was none or the counter went back (the driver reset it at a tune).
uint64_t errorsSince(uint64_t counter, std::optional<uint64_t> previous);
// Register 0x1D..0x1E: the count clamped to 65535; 65535 without lock, as the chip reads then.
uint16_t errorRegister(bool locked, uint64_t errors);

// --- Symbol rate, offset, polarisation ---
// The symbol-rate registers (24 bits) for a read-back in symbols per second.
uint32_t symbolRateRegister(uint32_t symbolsPerSecond);
// The offset registers (16 bits): the offset that makes the finder's received frequency (requested
// less offset) the read-back; 0 when either is unknown (0).
int16_t offsetRegister(uint32_t requestedKHz, uint32_t readBackKHz);
// The plain-read byte at 0x08: bit 3 for horizontal, which an LNB at 18 V receives.
uint8_t polarisationByte(int lnbVolts);

// What `chip`'s registers read while there is no signal at all (a card that is gone): its
// identification, no lock, no AGC, no symbol rate or offset, the most errors, and the noise
// of 0 dB, so the finder shows nothing it could take for a reading.
std::array<uint8_t, 256> noSignalRegisters(DemodChip chip);

// A scale of 0..`db` dB as the panel writes it: "0..19.2 dB", "0..30 dB".
std::string scaleText(double db);

}  // namespace cardmath
