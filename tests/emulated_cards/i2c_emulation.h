#pragma once
// The card's I2C bus as i2c-dev exposes it: I2C_SLAVE / I2C_SLAVE_FORCE select an address for
// the descriptor, I2C_FUNCS, I2C_RDWR and the SMBus byte and word transfers, and plain reads and
// writes: a written byte sets the register pointer, a read returns registers from there on. The
// demodulator (if the card has one that answers) sits at 0x68; any other address has no device.

#include <umockdev.h>

#include "card_state.h"
#include "ioctl_call.h"

namespace emulatedcard {

bool answerI2cIoctl(CardState& card, UMockdevIoctlClient* client, IoctlCall& call);
bool answerI2cRead(CardState& card, UMockdevIoctlClient* client, IoctlCall& call);
bool answerI2cWrite(CardState& card, UMockdevIoctlClient* client, IoctlCall& call);

}  // namespace emulatedcard
