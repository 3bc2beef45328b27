#pragma once
// Finding a PC's DVB cards and what each is: its frontends as udev lists them (libdvbv5), what
// the kernel says of each (FE_GET_INFO, DTV_ENUM_DELSYS), the I2C buses of its device in sysfs,
// the demodulator that answers on one of them, and so the path the finder's readings take.
// Everything is looked at afresh on each call, through real system calls on real paths, so an
// emulated card (umockdev's preload) is seen as a real one.

#include <string>
#include <vector>

#include "card_calls.h"
#include "card_fd.h"
#include "frontend_abilities.h"
#include "reading_path.h"

// A frontend udev lists.
struct FrontendNode {
  int adapter = 0;
  int frontend = 0;
  std::string devicePath;  // "/dev/dvb/adapter0/frontend0"
  std::string sysPath;     // "/sys/devices/.../dvb/dvb0.frontend0"
  std::string bus;         // "pci", "usb", or "" when udev does not say
};

// What is known of a frontend after looking at it.
struct FrontendFacts {
  FrontendNode node;
  std::string name;  // FE_GET_INFO's
  FrontendAbilities abilities;
  std::vector<std::string> i2cBuses;  // "/dev/i2c-3", ... of the card
  std::string i2cDevice;              // where the demodulator answered, or ""
  // Whether that bus runs combined transfers (I2C_FUNC_I2C); without them each register is
  // read as a write and a read, between which the driver's own transfers may come.
  bool combinedTransfers = true;
  ReadingPath path = ReadingPath::statisticsRelative;
  // False while the statistics path is relative only because the driver gives no CNR yet
  // (FE_SCALE_NOT_AVAILABLE: most drivers have none before lock), so dB or not is not known.
  bool cnrScaleKnown = true;
};

// The frontends udev lists now (libdvbv5's dvb_dev_find), by adapter and frontend number.
std::vector<FrontendNode> findFrontends();

// The frontend udev lists as `adapter`/`frontend`, from findFrontends(), which `all` holds
// afterwards (for the message when there is none: false).
bool findFrontend(int adapter, int frontend, FrontendNode* node, std::vector<FrontendNode>* all);

// The I2C buses of the card whose frontend is at `frontendSysPath` (a path under "/sys", as
// udev gives it): the "i2c-N" children of the frontend's parent device, as "/dev/i2c-N", in
// bus order. `sysRoot` stands for "/sys" (tests point it at a tree of their own).
std::vector<std::string> i2cBusesOf(const std::string& sysRoot, const std::string& frontendSysPath);

// Asks the device at 0x68 on `i2cDevice` for its register 0x00: 0xA1 or 0x80 (in standby) is an
// STV0299, 0x11 an STV0288; anything else, or no answer, is none. `combined` (if given) says
// whether the bus runs combined transfers, which the read then was.
DemodChip probeDemodulator(CardCalls& io, const std::string& i2cDevice, bool* combined = nullptr);

// FE_GET_INFO and DTV_ENUM_DELSYS on an open frontend. 0, or -1 with errno set.
int readFrontendInfo(CardCalls& io, int fd, std::string* name, FrontendAbilities* abilities);

// How the finder's readings reach it when no demodulator answers on I2C: the kernel's
// statistics in dB when DTV_STAT_CNR comes in decibels, otherwise relative ones. `known` (if
// given) is false when the driver keeps a CNR but has none now (FE_SCALE_NOT_AVAILABLE, as
// before lock), so that only a later read can tell dB from relative.
ReadingPath statisticsPath(CardCalls& io, int fd, bool* known = nullptr);

// Learns what `node` is on its frontend `fd` (kept open by the caller throughout, so that the
// demodulator is not put into standby between the questions). 0, or -1 with errno set when
// FE_GET_INFO failed.
int learnFrontend(CardCalls& io, const std::string& sysRoot, const FrontendNode& node, int fd,
                  FrontendFacts* facts);

// One line about a frontend:
//   0/0 | Conexant CX24123 | DVBS | pci | i2c-3: STV0299 | direct registers
// and on a bus without combined transfers "i2c-3: STV0299 (no combined transfers: split
// reads)".
std::string adapterLine(const FrontendFacts& facts);

// One line per frontend udev lists, as adapterLine() and whether its demux opens
// ("| demux0: can be opened"), or what kept it from being looked at.
// Each frontend is opened read-only, which neither disturbs nor waits for a program tuning it.
std::vector<std::string> listAdapters(CardCalls& io, const std::string& sysRoot = "/sys");

// The one-line message for a frontend that would not open.
std::string openFailure(const std::string& devicePath, int error);
