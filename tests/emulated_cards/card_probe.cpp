// card_probe: makes plain system calls on DVB and I2C nodes, one step per argument group, and
// prints each result on a line of its own. The emulated-card tests run it under the runner to
// see what a program sees, and it times the emulated calls.
//
//   open PATH            open read-write: "open PATH ok" or "open PATH EACCES"
//   close                close the last opened descriptor
//   info                 FE_GET_INFO: "info NAME"
//   status               FE_READ_STATUS: "status 0x1f" (or the errno's name)
//   snr                  FE_READ_SNR: "snr VALUE"
//   select ADDR [force]  I2C_SLAVE (or I2C_SLAVE_FORCE) on the bus descriptor
//   regs REG COUNT       write REG, read COUNT bytes: "regs 0x24: 10 8b"
//   tune KHZ SYMBOLS     DTV_CLEAR, DVB-S, the frequency and symbol rate, DTV_TUNE: "tune ok"
//   sleep MS
//   time-status COUNT    COUNT FE_READ_STATUS calls: "time-status MICROSECONDS-PER-CALL"

// clang-format off
#include <sys/ioctl.h>
#include <linux/dvb/frontend.h>
#include <linux/i2c-dev.h>
// clang-format on
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

int fd = -1;

const char* errorName(int error) {
  switch (error) {
    case EACCES:
      return "EACCES";
    case EBUSY:
      return "EBUSY";
    case ENODEV:
      return "ENODEV";
    case ENXIO:
      return "ENXIO";
    case ENOENT:
      return "ENOENT";
    case ENOTTY:
      return "ENOTTY";
    case EOPNOTSUPP:
      return "EOPNOTSUPP";
    case EWOULDBLOCK:
      return "EWOULDBLOCK";
    case EREMOTEIO:
      return "EREMOTEIO";
    default:
      return std::strerror(error);
  }
}

long arg(char** argv, int& i, int argc) {
  if (i + 1 >= argc) {
    std::fprintf(stderr, "card_probe: %s needs a value\n", argv[i]);
    std::exit(2);
  }
  return std::strtol(argv[++i], nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    if (step == "open") {
      if (i + 1 >= argc)
        return 2;
      const char* path = argv[++i];
      fd = ::open(path, O_RDWR | O_CLOEXEC);
      std::printf("open %s %s\n", path, fd >= 0 ? "ok" : errorName(errno));
    } else if (step == "close") {
      std::printf("close %s\n", ::close(fd) == 0 ? "ok" : errorName(errno));
      fd = -1;
    } else if (step == "info") {
      dvb_frontend_info info{};
      if (::ioctl(fd, FE_GET_INFO, &info) == 0)
        std::printf("info %s\n", info.name);
      else
        std::printf("info %s\n", errorName(errno));
    } else if (step == "status") {
      fe_status_t status{};
      if (::ioctl(fd, FE_READ_STATUS, &status) == 0)
        std::printf("status 0x%02x\n", static_cast<unsigned>(status));
      else
        std::printf("status %s\n", errorName(errno));
    } else if (step == "snr") {
      uint16_t snr = 0;
      if (::ioctl(fd, FE_READ_SNR, &snr) == 0)
        std::printf("snr %u\n", snr);
      else
        std::printf("snr %s\n", errorName(errno));
    } else if (step == "select") {
      const long address = arg(argv, i, argc);
      const bool force = i + 1 < argc && std::strcmp(argv[i + 1], "force") == 0;
      if (force)
        ++i;
      const int r = ::ioctl(fd, force ? I2C_SLAVE_FORCE : I2C_SLAVE, address);
      std::printf("select 0x%02lx %s\n", address, r == 0 ? "ok" : errorName(errno));
    } else if (step == "regs") {
      const long reg = arg(argv, i, argc);
      const long count = arg(argv, i, argc);
      unsigned char byte = static_cast<unsigned char>(reg);
      unsigned char bytes[256];
      if (::write(fd, &byte, 1) != 1) {
        std::printf("regs %s\n", errorName(errno));
        continue;
      }
      const ssize_t n = ::read(fd, bytes, static_cast<size_t>(count) & 0xFF);
      if (n < 0) {
        std::printf("regs %s\n", errorName(errno));
        continue;
      }
      std::printf("regs 0x%02lx:", reg);
      for (ssize_t k = 0; k < n; ++k)
        std::printf(" %02x", bytes[k]);
      std::printf("\n");
    } else if (step == "tune") {
      const long frequency = arg(argv, i, argc);
      const long symbols = arg(argv, i, argc);
      dtv_property props[5] = {};
      props[0].cmd = DTV_CLEAR;
      props[1].cmd = DTV_DELIVERY_SYSTEM;
      props[1].u.data = SYS_DVBS;
      props[2].cmd = DTV_FREQUENCY;
      props[2].u.data = static_cast<uint32_t>(frequency);
      props[3].cmd = DTV_SYMBOL_RATE;
      props[3].u.data = static_cast<uint32_t>(symbols);
      props[4].cmd = DTV_TUNE;
      dtv_properties list{5, props};
      std::printf("tune %s\n", ::ioctl(fd, FE_SET_PROPERTY, &list) == 0 ? "ok" : errorName(errno));
    } else if (step == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(arg(argv, i, argc)));
    } else if (step == "time-status") {
      const long count = arg(argv, i, argc);
      const auto start = std::chrono::steady_clock::now();
      fe_status_t status{};
      for (long k = 0; k < count; ++k)
        ::ioctl(fd, FE_READ_STATUS, &status);
      const double us =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count();
      std::printf("time-status %.1f\n", us / static_cast<double>(count));
    } else {
      std::fprintf(stderr, "card_probe: unknown step %s\n", argv[i]);
      return 2;
    }
    std::fflush(stdout);
  }
  return 0;
}
