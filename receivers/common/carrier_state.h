#pragma once
// The carrier's state in the words of the kernel's frontend status bits (FE_READ_STATUS), one
// text for every receiver and every path to its readings, so the panel never calls a carrier
// locked that the kernel would not: a chip's carrier-found bit alone is "carrier", and "lock"
// needs the inner code and sync as well.

#include <cstdint>
#include <string>

namespace carrierstate {

// The kernel's fe_status bits (linux/dvb/frontend.h), kept here so receivers that have no
// kernel behind them (the simulated one) speak in the same bits.
inline constexpr uint32_t kSignal = 0x01;     // FE_HAS_SIGNAL: something above the noise
inline constexpr uint32_t kCarrier = 0x02;    // FE_HAS_CARRIER: a DVB carrier found
inline constexpr uint32_t kInnerCode = 0x04;  // FE_HAS_VITERBI: the inner code (FEC) is stable
inline constexpr uint32_t kSync = 0x08;       // FE_HAS_SYNC: sync bytes found
inline constexpr uint32_t kLock = 0x10;       // FE_HAS_LOCK: everything locked

// "signal, carrier, inner code, sync, lock" with every bit; the bits that are set followed by
// "; no lock" without FE_HAS_LOCK ("signal, carrier; no lock"); "no signal" with none.
std::string text(uint32_t feStatus);

}  // namespace carrierstate
