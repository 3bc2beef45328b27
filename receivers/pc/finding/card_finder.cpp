/*
 * Lists the DVB frontends that libdvbv5 finds through udev and learns what each opened one is:
 * FE_GET_INFO's name and ranges, its delivery systems, and on a satellite card the I2C buses
 * beside its device in sysfs and the demodulator that answers on one of them. learnFrontend runs
 * readFrontendInfo first, then i2cBusesOf and probeDemodulator. Only when no chip answers does it
 * run statisticsPath to choose the ReadingPath. listAdapters joins findFrontends, learnFrontend,
 * adapterLine and openFailure into one line per frontend. Every system call goes through
 * CardCalls.
 */
#include "card_finder.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "card_demux_calls.h"
#include "demod_registers.h"
#include "demod_transfer.h"
#include "demux_probe.h"
#include "dvb_api.h"
#include "input/shown_text.h"
#include "library_log.h"

namespace {
constexpr unsigned kDemodAddress = demodregisters::kAddress;
constexpr int kStv0299Id = demodregisters::kStv0299bId;
constexpr int kStv0299StandbyId = demodregisters::kStv0299StandbyId;
constexpr int kStv0288Id = demodregisters::kStv0288Id;

// Holds libdvbv5's device list for one scope: filled by dvb_dev_find in the constructor and
// released in the destructor. Copying is deleted so that only one owner frees it. A failed
// dvb_dev_alloc leaves device null, and both steps are skipped.
struct DeviceList {
  dvb_device* device = dvb_dev_alloc();
  DeviceList() {
    if (device) {
      // Its failures reach standard error in its own words; its chatter does not.
      dvb_dev_set_log(device, 0, libdvbv5Log);
      dvb_dev_find(device, nullptr, nullptr);
    }
  }
  // Only dvb_dev_free(): with dvb_dev_stop_monitor() first, libdvbv5 1.22 frees twice.
  ~DeviceList() {
    if (device)
      dvb_dev_free(device);
  }
  DeviceList(const DeviceList&) = delete;
  DeviceList& operator=(const DeviceList&) = delete;
};

// "dvb0.frontend1" -> 0, 1.
bool frontendNumbers(const char* sysname, int* adapter, int* frontend) {
  unsigned a = 0;
  unsigned f = 0;
  char tail = 0;
  // The %c catches anything after the frontend number. "dvb0.frontend1x" converts three items and
  // "dvb0.frontend" converts one, so only a count of exactly two passes.
  if (!sysname || std::sscanf(sysname, "dvb%u.frontend%u%c", &a, &f, &tail) != 2)
    return false;
  *adapter = static_cast<int>(a);
  *frontend = static_cast<int>(f);
  return true;
}

// Rejects demux, DVR and other non-frontend entries, and entries without a path, a sysfs path or a
// parseable sysname. On false, node is left unwritten.
bool nodeOf(const dvb_dev_list& entry, FrontendNode* node) {
  if (entry.dvb_type != DVB_DEVICE_FRONTEND || !entry.path || !entry.syspath ||
      !frontendNumbers(entry.sysname, &node->adapter, &node->frontend)) {
    return false;
  }
  node->devicePath = entry.path;
  node->sysPath = entry.syspath;
  // libdvbv5 gives the bus as "pci:0000:05:01.0" or "usb:1-2".
  const std::string bus = entry.bus_addr ? entry.bus_addr : "";
  // Keeps the text before the first colon, so "pci:0000:05:01.0" gives "pci". A missing bus
  // address gives "", and a value without a colon is kept whole.
  node->bus = bus.substr(0, bus.find(':'));
  return true;
}

std::string dirName(const std::string& path) {
  const auto slash = path.rfind('/');
  // A name at the root, or one without any slash, gives "/".
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "i2c-12" -> 12.
bool busNumber(const std::string& name, int* number) {
  // At most six digits follow "i2c-", so n stays below one million and cannot overflow. "i2c-"
  // alone, or any non-digit, rejects the name.
  if (name.rfind("i2c-", 0) != 0 || name.size() <= 4 || name.size() > 10)
    return false;
  int n = 0;
  for (size_t i = 4; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9')
      return false;
    n = n * 10 + (name[i] - '0');
  }
  *number = n;
  return true;
}

// Used for drivers without DTV_ENUM_DELSYS and based on FE_GET_INFO's legacy type. Any other type
// gives an empty list.
std::vector<uint32_t> systemsOfType(int type) {
  switch (type) {
    case FE_QPSK:
      return {SYS_DVBS};
    case FE_QAM:
      return {SYS_DVBC_ANNEX_A};
    case FE_OFDM:
      return {SYS_DVBT};
    default:
      return {};
  }
}
}  // namespace

std::vector<FrontendNode> findFrontends() {
  std::vector<FrontendNode> nodes;
  DeviceList list;
  if (!list.device)
    return nodes;
  for (int i = 0; i < list.device->num_devices; ++i) {
    FrontendNode node;
    if (nodeOf(list.device->devices[i], &node))
      nodes.push_back(node);
  }
  // Orders by adapter, then by frontend, so 0/1 comes before 1/0 whatever order udev listed them
  // in.
  std::sort(nodes.begin(), nodes.end(), [](const FrontendNode& a, const FrontendNode& b) {
    return a.adapter != b.adapter ? a.adapter < b.adapter : a.frontend < b.frontend;
  });
  return nodes;
}

bool findFrontend(int adapter, int frontend, FrontendNode* node, std::vector<FrontendNode>* all) {
  // Looked up in the list rather than with dvb_dev_seek_by_adapter(), which reports a frontend
  // that is not there as an error of its own: here that is an answer, which the caller says.
  *all = findFrontends();
  for (const FrontendNode& candidate : *all) {
    if (candidate.adapter == adapter && candidate.frontend == frontend) {
      *node = candidate;
      return true;
    }
  }
  return false;
}

std::vector<std::string> i2cBusesOf(const std::string& sysRoot,
                                    const std::string& frontendSysPath) {
  // A udev path under "/sys" is moved under sysRoot: with sysRoot "/tmp/sys", "/sys/devices/x"
  // becomes "/tmp/sys/devices/x". Other paths are used as given.
  std::string path = frontendSysPath;
  if (path.rfind("/sys/", 0) == 0)
    path = sysRoot + path.substr(4);
  // The frontend's device sits in its parent's "dvb" class folder:
  // .../0000:05:01.0/dvb/dvb0.frontend0.
  std::string parent = dirName(path);
  if (baseName(parent) == "dvb")
    parent = dirName(parent);
  std::vector<int> numbers;
  // An unreadable folder gives no buses rather than an error, and entries that are not "i2c-N" are
  // skipped.
  if (DIR* dir = opendir(parent.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      int n = 0;
      if (busNumber(entry->d_name, &n))
        numbers.push_back(n);
    }
    closedir(dir);
  }
  // Sorted by number rather than in readdir's order, so i2c-3 comes before i2c-12; learnFrontend
  // keeps the first bus whose chip answers.
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::string> buses;
  for (int n : numbers)
    buses.push_back("/dev/i2c-" + std::to_string(n));
  return buses;
}

// Opens the bus read-write, learns whether it runs combined transfers, reads the identification
// register once at the demodulator address, and maps that byte to a chip.
DemodChip probeDemodulator(CardCalls& io, const std::string& i2cDevice, bool* combined) {
  const CardFd fd(io, io.open(i2cDevice.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd.valid())
    return DemodChip::none;
  // One combined transfer where the bus has them, so the driver's own cannot come between the
  // register number and the read; else the address selected for a write and a read.
  const bool takesCombined = demodtransfer::combinedTransfers(io, fd.get());
  // Set before the read, so the caller learns the bus's transfer mode even when nothing answers.
  if (combined)
    *combined = takesCombined;
  uint8_t id = 0;
  // Without combined transfers the slave address is selected first. A failure there, or a read
  // that returns anything but one byte, means no chip.
  if ((!takesCombined && demodtransfer::selectForSplit(io, fd.get(), kDemodAddress) < 0) ||
      demodtransfer::readRegisters(io, fd.get(), takesCombined, kDemodAddress,
                                   demodregisters::kIdentificationRegister, &id, 1) != 1) {
    return DemodChip::none;
  }
  if (id == kStv0299Id || id == kStv0299StandbyId)
    return DemodChip::STV0299B;
  if (id == kStv0288Id)
    return DemodChip::STV0288;
  return DemodChip::none;
}

// Only a FE_GET_INFO failure returns -1. A failing DTV_ENUM_DELSYS falls back to the legacy type,
// and abilities->chip is left as it was.
int readFrontendInfo(CardCalls& io, int fd, std::string* name, FrontendAbilities* abilities) {
  dvb_frontend_info info{};
  if (io.ioctl(fd, FE_GET_INFO, &info) < 0)
    return -1;
  // Terminates the name in case the driver filled the whole array.
  info.name[sizeof info.name - 1] = '\0';
  *name = info.name;
  abilities->type = static_cast<int>(info.type);
  abilities->frequencyMin = info.frequency_min;
  abilities->frequencyMax = info.frequency_max;
  abilities->symbolRateMin = info.symbol_rate_min;
  abilities->symbolRateMax = info.symbol_rate_max;

  dtv_property property{};
  property.cmd = DTV_ENUM_DELSYS;
  dtv_properties properties{1, &property};
  // Cleared first, so a reused FrontendAbilities keeps no systems from an earlier frontend.
  abilities->systems.clear();
  if (io.ioctl(fd, FE_GET_PROPERTY, &properties) == 0) {
    // The driver's count is capped at the buffer's size, so a large len cannot index past it.
    const uint32_t count = std::min<uint32_t>(property.u.buffer.len, sizeof property.u.buffer.data);
    for (uint32_t i = 0; i < count; ++i)
      abilities->systems.push_back(property.u.buffer.data[i]);
  } else {
    // A driver from before the DVBv5 API: its type says the one system it has.
    abilities->systems = systemsOfType(abilities->type);
  }
  return 0;
}

ReadingPath statisticsPath(CardCalls& io, int fd, bool* known) {
  dtv_property property{};
  property.cmd = DTV_STAT_CNR;
  dtv_properties properties{1, &property};
  // When the ioctl fails or gives no values, known stays true and the path is relative. Only a
  // first value scaled FE_SCALE_NOT_AVAILABLE makes known false, and only FE_SCALE_DECIBEL gives
  // statisticsDb.
  const bool read = io.ioctl(fd, FE_GET_PROPERTY, &properties) == 0 && property.u.st.len > 0;
  const int scale = read ? static_cast<int>(property.u.st.stat[0].scale) : FE_SCALE_NOT_AVAILABLE;
  if (known)
    *known = !read || scale != FE_SCALE_NOT_AVAILABLE;
  return scale == FE_SCALE_DECIBEL ? ReadingPath::statisticsDb : ReadingPath::statisticsRelative;
}

int learnFrontend(CardCalls& io, const std::string& sysRoot, const FrontendNode& node, int fd,
                  FrontendFacts* facts) {
  // The facts are built in a local copy and moved into *facts only on success, so a failed
  // FE_GET_INFO leaves *facts untouched.
  FrontendFacts f;
  f.node = node;
  if (readFrontendInfo(io, fd, &f.name, &f.abilities) < 0)
    return -1;
  // The register-read demodulators are satellite ones: other cards are not probed.
  if (f.abilities.type == FE_QPSK) {
    f.i2cBuses = i2cBusesOf(sysRoot, node.sysPath);
    for (const std::string& bus : f.i2cBuses) {
      bool combined = true;
      const DemodChip chip = probeDemodulator(io, bus, &combined);
      // The first bus whose chip answers is kept together with its transfer mode, and later buses
      // are not probed.
      if (chip != DemodChip::none) {
        f.abilities.chip = chip;
        f.i2cDevice = bus;
        f.combinedTransfers = combined;
        break;
      }
    }
  }
  // When a chip was found, registers are read directly and cnrScaleKnown keeps its default of
  // true. Otherwise statisticsPath chooses the path and may set it false.
  f.path = f.abilities.chip != DemodChip::none ? ReadingPath::registers
                                               : statisticsPath(io, fd, &f.cnrScaleKnown);
  *facts = std::move(f);
  return 0;
}

std::string adapterLine(const FrontendFacts& facts) {
  std::string systems;
  for (uint32_t system : facts.abilities.systems)
    systems += (systems.empty() ? "" : " ") + deliverySystemName(system);
  std::string i2c;
  // I2C column: "I2C not probed" off satellite cards, "i2c-3: STV0299" when a chip answered, "no
  // I2C bus: none" without buses, and "i2c-3,i2c-4: none" when buses were probed and nothing
  // answered.
  if (facts.abilities.type != FE_QPSK) {
    i2c = "I2C not probed";
  } else if (!facts.i2cDevice.empty()) {
    const char* chip = demodChipFamily(facts.abilities.chip);
    i2c = baseName(facts.i2cDevice) + ": " + (chip ? chip : "none") +
          (facts.combinedTransfers ? "" : " (no combined transfers: split reads)");
  } else if (facts.i2cBuses.empty()) {
    i2c = "no I2C bus: none";
  } else {
    for (const std::string& bus : facts.i2cBuses)
      i2c += (i2c.empty() ? "" : ",") + baseName(bus);
    i2c += ": none";
  }
  return std::to_string(facts.node.adapter) + "/" + std::to_string(facts.node.frontend) + " | " +
         shownText(facts.name, 60) + " | " + (systems.empty() ? "no delivery system" : systems) +
         " | " + (facts.node.bus.empty() ? "bus unknown" : facts.node.bus) + " | " + i2c + " | " +
         readingPathName(facts.path, facts.cnrScaleKnown);
}

// EACCES and EPERM point to the video group, EBUSY to another program, and ENOENT, ENODEV and
// ENXIO to a vanished card. Any other error is shown with strerror.
std::string openFailure(const std::string& devicePath, int error) {
  const std::string device = shownPath(devicePath);
  switch (error) {
    case EACCES:
    case EPERM:
      return device +
             ": permission denied: add your user to the group video (usermod -aG video "
             "USER) and log in again";
    case EBUSY:
      return device + " is busy: another program is using the card; close it and try again";
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return device + ": the card is gone (" + std::strerror(error) + ")";
    default:
      return device + ": " + std::strerror(error);
  }
}

// Enumerates afresh, and every listed frontend gets one line even when it cannot be opened or
// queried.
std::vector<std::string> listAdapters(CardCalls& io, const std::string& sysRoot) {
  std::vector<std::string> lines;
  for (const FrontendNode& node : findFrontends()) {
    const std::string numbers = std::to_string(node.adapter) + "/" + std::to_string(node.frontend);
    const CardFd fd(io, io.open(node.devicePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
      // errno is read straight after the failed open, before another call can change it.
      lines.push_back(numbers + " | " + openFailure(node.devicePath, errno));
      continue;
    }
    FrontendFacts facts;
    // The only failure here is FE_GET_INFO's, whose errno is still set when the line is built.
    if (learnFrontend(io, sysRoot, node, fd.get(), &facts) < 0) {
      lines.push_back(numbers + " | " + shownPath(node.devicePath) +
                      ": FE_GET_INFO: " + std::strerror(errno));
      continue;
    }
    // Whether the stream's tables can be read, to tell which satellite the dish sees.
    CardDemuxCalls demux(io);
    lines.push_back(adapterLine(facts) + " | " + demuxAccessLine(demux, demuxPathOf(node)));
  }
  return lines;
}
