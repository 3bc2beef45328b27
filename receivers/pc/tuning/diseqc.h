#pragma once
// DiSEqC 1.0: the committed switch's four ports and the command that selects one.

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kNoDiseqc = -1;

// "A" to "D" (any case), "0" to "3", or "none"/"" (no switch): the port, or kNoDiseqc.
bool parseDiseqcPort(const std::string& text, int* port, std::string* error);
// "A".."D", or "none".
std::string diseqcPortName(int port);

// The "write to port group 0 (committed switches)" command from the master to any LNB or
// switch: E0 10 38 F0 | port << 2 | horizontal << 1 | high band.
std::array<uint8_t, 4> committedSwitchCommand(int port, bool horizontal, bool highBand);
