#pragma once
// Which demodulator answers on the I2C bus of a receiver, simulated or real.

enum class DemodChip { STV0299B, STV0288, terrestrial, none };
