#pragma once
// The plug-in's devices on a PC with a DVB card, behind the device seam. The module opens the
// receiver's device paths; this seam answers them from the real card:
//  - "/dev/i2c/0": on the registers path, reads at 0x68 reach the real demodulator on the
//    card's I2C bus (CardBus: opened once for the life of the seam, each register one
//    combined I2C_RDWR transfer where the bus has them); on the statistics paths a demodulator at
//    0x68 is emulated from the frontend's standard statistics through the chip's register map. The
//    polarisation byte at 0x08 follows the LNB voltage the host set last (18 V: "H"). On a
//    terrestrial card the device at 0x08 (identification 70, quality register 0x1C) is
//    answered from the DVB-T frontend's statistics.
//  - "/dev/dvb/card0/frontend0": the receiver's FE_GET_FRONTEND answered from the frequency
//    read-back of the real frontend (the intermediate frequency in kHz on a satellite card).
//  - "/dev/sound/dsp": the desktop's OSS audio device model, played by the program.
// It is also the host frontend's source of SNR(), SignalStrength(), BER() and Status().
// Threads and sleeps are the real ones: a PC card lives on the wall clock.
//
// What the emulated demodulator shows (statistics paths):
//  - It has the STV0299B's register map and identification (0xA1), so the module identifies
//    it by its own answer rather than by default, and because the module's offset text uses
//    the STV0299B's offset clock for both chips: only with this map do the offset text and the
//    received frequency agree. Register 0x0F reads 0 (AGC not inverted).
//  - Status (0x1B): FE_HAS_LOCK is bit 7, FE_HAS_VITERBI the FEC bit 4, FE_HAS_SYNC the sync
//    bit 3; the module shows FEC only with lock and sync only with FEC. With FEC the code rate
//    read back from DTV_INNER_FEC is in bits 2..0 (1/2, 2/3, 3/4, 5/6, 7/8); any other or an
//    unknown rate shows as "FEC 6?", which no code rate could be taken for.
//  - Noise (0x24): the card's carrier-to-noise ratio by the inverse of the module's formula
//    (SNR dB = 19.2 - 0.0017 * value), so the finder shows the card's dB to within 0.0017 dB.
//    The register cannot go below 0: a CNR above 19.2 dB shows as 19.2 dB. Where the card
//    gives no dB (a relative CNR of 0..65535, or only the DVBv3 FE_READ_SNR, whose unit no
//    driver defines and which is taken as 0..65535), that figure is laid linearly over
//    0..19.2 dB: the bar and the tone follow it, but the number is not a dB reading, and
//    trouble() says so. No CNR at all (a driver that keeps its statistics but has none now, or
//    a failed call) reads as the worst value, 65535, as a failed register read does; a card
//    that is gone reads as 0 dB (below).
//  - AGC2 (0x18) and AGC1 (0x16) both show the card's one signal-strength level: a relative
//    strength as value * 100 / 65535 %, a strength in dBm linearly from -90 dBm (0 %) to
//    -20 dBm (100 %), clamped.
//  - Errors (0x1D): the bit errors the card counted since the previous refresh (DTV_STAT_PRE_
//    ERROR_BIT_COUNT, else the POST count; at the first refresh the count since the driver
//    last reset it), or FE_READ_BER's value where the driver keeps no DVBv5 counter; clamped
//    to 65535, and 65535 without lock, as the chip's counter reads then. With lock and no
//    error figure of any kind the register's read fails, which the finder shows as -1.
//  - Symbol rate (0x1F) from DTV_SYMBOL_RATE read back. Carrier offset (0x22): the read-back
//    less the requested frequency (PcDeviceConfig::requestedFrequency), the sign the real
//    chip's derotator has (its driver adds it to the request), 0 when the host does not say
//    what it asked for or the driver only repeats it.
// Each statistic is read from the frontend once per refresh: one FE_READ_STATUS and one
// FE_GET_PROPERTY (plus a DVBv3 call for each figure the driver keeps no DVBv5 statistic of,
// decided anew every time). A refresh serves each reading once; the first reading asked for a
// second time (the status register at the finder's next tick, SNR() at the terrestrial one)
// starts the next refresh.
//
// The terrestrial device at 0x08 reports quality 0..255 over a CNR of 0..30 dB (a relative CNR
// linearly); SNR() gives the CNR as 0..65535 over 0..30 dB (19.2 dB on a satellite card),
// SignalStrength() 0..65535 as above, BER() the error count, and Status() the receiver's
// frontend status word (FE_HAS_SIGNAL 2, lock 8, carrier 16, Viterbi 32, sync 64).
//
// On the registers path the module's "write the register number, then read" at 0x68 reaches
// the chip as ONE transfer: the one-byte write is kept, and the read sends it with a repeated
// start (I2C_RDWR), so the kernel's frontend thread, which polls the same chip through its own
// transfers, cannot move the chip's register pointer between them. A bus without
// I2C_FUNC_I2C gets a write and a read on the address selected once, and trouble() says so.
// Only 0x68 is reachable: no other address of the card's bus. Register 0x00 reads as the
// probed chip's identification (PcDeviceConfig::chip), because a sleeping STV0299 reads 0x80
// there. Per refresh: one I2C_RDWR per register (seven) and the frequency query, eight calls.
//
// A card that is unplugged (the frontend or the bus answering ENODEV) reads as no signal from
// then on, on every path: no lock, a CNR of 0 dB (not the worst noise, which the finder shows
// as -92.2 dB), no AGC, no symbol rate (not the -1 of a failed read, "-0.000 kSym"), the most
// errors. Every descriptor the module opened still closes. The card's bus is tried once and
// closed; the frontend is asked again at each refresh, and once it answers, the bus is tried
// again. A card that comes back as a new device is handed over with reattach().

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "demod_chip.h"
#include "host/edvb.h"
#include "oss_audio_model.h"
#include "reading_path.h"
#include "seam/device_seam.h"

class CardCalls;
struct Descriptor;
struct SeamState;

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
  // The frequency the host tuned last, as DTV_FREQUENCY took it (kHz; the intermediate
  // frequency on a satellite card); 0 or unset when unknown. With it the carrier offset is the
  // read-back's distance from it, and FE_GET_FRONTEND reports it, so that the finder works its
  // received frequency out as it does on the real chip (the receiver's cardFrequencyMHz()
  // gives the card's own).
  std::function<uint32_t()> requestedFrequency;
};

class PcDevices : public DeviceSeam, public eFrontendSource {
 public:
  explicit PcDevices(PcDeviceConfig config);
  // The same on a card reached through `calls` (a test's fake card); `calls` must outlive it.
  PcDevices(PcDeviceConfig config, CardCalls& calls);
  ~PcDevices() override;
  PcDevices(const PcDevices&) = delete;
  PcDevices& operator=(const PcDevices&) = delete;

  OssAudioModel& audio();
  // What the panel says about the card now: empty while all is well, otherwise one short line:
  // "the card is gone: no signal", "the card's frontend does not answer: <error>", "the
  // demodulator does not answer on /dev/i2c-N: <error>", "the card's bus takes no combined
  // transfers: ...", "the card reports no dB: its relative SNR is shown over 0..19.2 dB"
  // (0..30 dB on a terrestrial card), or "the card gives no SNR now".
  std::string trouble() const;
  // The carrier's state in the kernel's status bits (FE_READ_STATUS): on the statistics paths
  // as the kernel answered at the refresh; on the registers path worked out from the chip's
  // status (and STV0299 AGC2) registers the module read, as the chip's driver works them out
  // (driver_status.h), so that path adds no call to the module's own. nullopt before the
  // first, while the frontend (statistics) or the chip (registers) does not answer, and while
  // the card is gone.
  std::optional<uint32_t> carrierStatus() const;
  // The frontend's last read-back of DTV_FREQUENCY: kHz on a satellite card (the intermediate
  // frequency where the demodulator found the carrier, as its driver reads it back), Hz on a
  // terrestrial or cable one; 0 before the first or while the frontend does not answer.
  uint32_t frequencyReadBack() const;
  // Descriptors the module holds open on this seam now (tests prove nothing leaks).
  int openDescriptors() const;
  // Whether the card answered its last call as a card that is gone (ENODEV).
  bool cardGone() const;
  // The card is back, as a new device: its frontend is now `frontendFd` (owned by the caller,
  // as the first) and, on the registers path, its bus `i2cDevice`.
  void reattach(int frontendFd, const std::string& i2cDevice);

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

 private:
  template <class Call>
  auto dispatch(int fd, Call call) -> decltype(call(std::declval<Descriptor&>()));

  std::unique_ptr<SeamState> state;
};
