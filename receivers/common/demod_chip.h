#pragma once
// Which demodulator answers on the I2C bus of a receiver, simulated or real.

enum class DemodChip { STV0299B, STV0288, terrestrial, none };

// The chip as a card's texts name it, whatever its revision: "STV0299", "STV0288"; nullptr for
// a receiver without one of them. (A profile names the simulated chip by its own values,
// "STV0299B" and "STV0288": see profile/profile.h.)
inline const char* demodChipFamily(DemodChip chip) {
  switch (chip) {
    case DemodChip::STV0299B:
      return "STV0299";
    case DemodChip::STV0288:
      return "STV0288";
    case DemodChip::terrestrial:
    case DemodChip::none:
      break;
  }
  return nullptr;
}
