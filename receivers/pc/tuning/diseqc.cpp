/*
 * Turns a port given as text into 0 to 3 or kNoDiseqc, names a port back as a letter, and packs a
 * port, polarisation and band into the committed switch's four-byte command.
 */
#include "diseqc.h"

#include "input/shown_text.h"

bool parseDiseqcPort(const std::string& text, int* port, std::string* error) {
  if (text.empty() || text == "none") {
    *port = kNoDiseqc;
    return true;
  }
  if (text.size() == 1) {
    const char c = text[0];
    if (c >= 'A' && c <= 'D') {
      *port = c - 'A';
      return true;
    }
    if (c >= 'a' && c <= 'd') {
      *port = c - 'a';
      return true;
    }
    if (c >= '0' && c <= '3') {
      *port = c - '0';
      return true;
    }
  }
  *error = "unknown DiSEqC port " + quotedText(text) + " (expected A, B, C, D, 0 to 3, or none)";
  return false;
}

std::string diseqcPortName(int port) {
  // Any value outside 0 to 3, kNoDiseqc included, is named "none", which parseDiseqcPort reads
  // back as kNoDiseqc.
  if (port < 0 || port > 3)
    return "none";
  return std::string(1, static_cast<char>('A' + port));
}

std::array<uint8_t, 4> committedSwitchCommand(int port, bool horizontal, bool highBand) {
  // Port C (2), horizontal and high band give 0xF0 | 0x08 | 0x02 | 0x01 = 0xFB.
  const auto data =
      static_cast<uint8_t>(0xF0 | ((port & 3) << 2) | (horizontal ? 2 : 0) | (highBand ? 1 : 0));
  return {0xE0, 0x10, 0x38, data};
}
