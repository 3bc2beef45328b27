#pragma once
// The plug-in's devices on a PC with a DVB card, behind the device seam. The module opens the
// receiver's device paths; this seam answers them from the real card:
//  - "/dev/i2c/0": on the registers path, descriptors go to the card's real I2C bus, and reads
//    at 0x68 reach the real demodulator; on the statistics paths a demodulator at 0x68 is
//    emulated from the frontend's standard statistics through the chip's register map. The
//    polarisation byte at 0x08 follows the LNB voltage the host set last (18 V: "H"). On a
//    terrestrial card the device at 0x08 (identification 70, quality register 0x1C) is
//    answered from the DVB-T frontend's statistics.
//  - "/dev/dvb/card0/frontend0": the receiver's FE_GET_FRONTEND answered from the frequency
//    read-back of the real frontend (the intermediate frequency in kHz on a satellite card).
//  - "/dev/sound/dsp": the desktop's OSS audio device model, played by the program.
// It is also the host frontend's source of SNR(), SignalStrength(), BER() and Status().
// Threads and sleeps are the real ones: a PC card lives on the wall clock.

#include <functional>
#include <string>

#include "demod_chip.h"
#include "host/edvb.h"
#include "oss_audio_model.h"
#include "reading_path.h"
#include "seam/device_seam.h"

struct PcDeviceConfig {
  // The card's frontend, open read-write for as long as this seam lives (the drivers put the
  // demodulator into standby when its last user closes it). Owned by the caller.
  int frontendFd = -1;
  int frontendType = 0;  // 0 satellite, 1 cable, 2 terrestrial (FE_GET_INFO)
  ReadingPath path = ReadingPath::statisticsRelative;
  std::string i2cDevice;  // the registers path: "/dev/i2c-N" where the demodulator answers
  DemodChip chip = DemodChip::none;  // the registers path: the chip that answered at 0x68
  // The LNB voltage the host set last: 13, 18, or 0 while the LNB is off.
  std::function<int()> lnbVoltage;
};

class PcDevices : public DeviceSeam, public eFrontendSource {
 public:
  explicit PcDevices(PcDeviceConfig config);
  ~PcDevices() override;
  PcDevices(const PcDevices&) = delete;
  PcDevices& operator=(const PcDevices&) = delete;

  OssAudioModel& audio();
  // What the panel says about the card now: empty while all is well, otherwise one short line
  // ("the card is gone: no signal", ...).
  std::string trouble() const;
  // Descriptors the module holds open on this seam now (tests prove nothing leaks).
  int openDescriptors() const;

  // DeviceSeam
  int open(const char* path, int flags) override;
  int close(int fd) override;
  ssize_t read(int fd, void* buf, size_t count) override;
  ssize_t write(int fd, const void* buf, size_t count) override;
  int ioctl(int fd, unsigned long request, void* arg) override;
  void sleepMicroseconds(unsigned long us) override;
  int createThread(pthread_t* thread, const pthread_attr_t* attr, void* (*entry)(void*),
                   void* arg) override;
  void beforeBusyWait() override;

  // eFrontendSource
  int snr() override;
  int signalStrength() override;
  int ber() override;
  unsigned status() override;
};
