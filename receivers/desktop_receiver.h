#pragma once
// A receiver as the desktop program drives it: the simulated one (simulated/) or a real card on
// this PC (pc/). The program loads the plug-in, runs its window and keeps its readings the same
// way for every receiver; it holds the receiver through this class alone. What every receiver
// has is a pure virtual; what differs between them is a question with a documented default,
// so the program asks instead of finding out what kind of receiver it holds. A new kind of
// receiver is a new room beside simulated/ and pc/ that implements this, and one more choice
// where the program names the receivers it can run on.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "channel_file.h"
#include "demux_calls.h"
#include "host/edvb.h"
#include "host/eskin.h"
#include "host/receiver.h"
#include "oss_audio_model.h"
#include "receiver_panel.h"
#include "seam/device_seam.h"

// The finder's mode, as it chooses it from the frontend's type (0 satellite, 2 terrestrial;
// anything else gets only a message box).
enum class FinderMode { satellite, terrestrial, none };
inline FinderMode finderModeOf(int frontendType) {
  return frontendType == 0   ? FinderMode::satellite
         : frontendType == 2 ? FinderMode::terrestrial
                             : FinderMode::none;
}

// Descriptors the plug-in holds open now, per device, for dumps and soak checks.
struct OpenDescriptors {
  int i2c = 0;
  int frontend = 0;
  int audio = 0;
};

// What the receiver knows beside what the finder shows, at one refresh. NaN and false where it
// knows nothing (a real card).
struct ReceiverTruth {
  double snrDb = std::nan("");  // the SNR without the reading noise
  bool locked = false;
  double azimuthDeg = std::nan("");    // the dish's pointing error, east positive
  double elevationDeg = std::nan("");  // up positive
};

class DesktopReceiver {
 public:
  virtual ~DesktopReceiver() = default;

  // --- What every receiver has ---

  // What stands behind the plug-in's device seam, and behind the host frontend's SNR(),
  // SignalStrength(), BER() and Status().
  virtual DeviceSeam& seam() = 0;
  virtual eFrontendSource& frontendSource() = 0;
  // "/dev/sound/dsp": what the tone thread writes, for the program to play.
  virtual OssAudioModel& audio() = 0;
  virtual const OssAudioModel& audio() const = 0;
  virtual const eSkin& skin() const = 0;
  // Called once the host's service layer is installed (the receiver described itself to the
  // host as it was built), before the plug-in runs.
  virtual void start() = 0;
  // Where the demodulator at 0x68 keeps the 16-bit noise value the tone's pitch follows from;
  // -1 where the finder reads none (terrestrial, cable).
  virtual int noiseRegister() const = 0;
  virtual FinderMode mode() const = 0;
  // How the program names the receiver to the person, in a sentence: "the simulated receiver",
  // "adapter 0/0 (pci), ST STV0299".
  virtual std::string name() const = 0;
  // The receiver's part of the panel now (see ReceiverPanel).
  virtual ReceiverPanel panel() const = 0;
  virtual OpenDescriptors openDescriptors() const = 0;

  // --- Questions; the default is the answer of a receiver that knows only what its frontend
  // --- reports and has nothing behind it to set

  // Whether the SNR the finder shows is a figure in dB (in percent of one, terrestrial). False:
  // the receiver reports a relative figure that the finder lays over its dB scale. Default
  // true; a receiver that does not know yet answers true until it does.
  virtual bool reportsDb() const { return true; }
  // What a person must know before reading anything the finder shows (that its SNR is no dB
  // figure), one line; empty while there is nothing to tell. Default empty.
  virtual std::string notice() const { return ""; }
  // What is wrong with the receiver now, one short line; empty while all is well. Default empty.
  virtual std::string trouble() const { return ""; }
  // The hardware as a page names it ("ST STV0299, adapter 0/0 (pci)"), and the path its
  // readings take to the finder ("registers", "statistics in dB"). Default empty: nothing to
  // name apart from the panel's title.
  virtual std::string hardwareText() const { return ""; }
  virtual std::string readingPathText() const { return ""; }
  // The carrier's state now in the kernel's frontend status bits (carrier_state.h: signal,
  // carrier, inner code, sync, lock), as FE_READ_STATUS gives them on a card, on every path to
  // its readings, and as a model has them. The panel and the page say the carrier's state from
  // this alone, so that a chip's carrier bit is never called lock. nullopt (the default) where
  // the receiver cannot tell, or not yet.
  virtual std::optional<uint32_t> carrierStatus() const { return std::nullopt; }
  // The carrier's frequency as the receiver's own hardware reads it back, in MHz: on a card the
  // frontend's DTV_FREQUENCY read-back (where its demodulator found the carrier) with the LNB's
  // oscillator put back. The finder works its received frequency out from the chip's offset
  // register by its own arithmetic; this is the card's figure beside it. NaN (the default)
  // where the hardware reads back nothing of its own, or nothing yet.
  virtual double cardFrequencyMHz() const { return std::nan(""); }
  // Whether the receiver has an audio device for the tone. Default true.
  virtual bool hasAudioDevice() const { return true; }
  // Whether it knows the SNR without the reading noise and its lock: then truth() says so at
  // each refresh, and the chart and the plot draw it. Default false.
  virtual bool knowsTruth() const { return false; }
  virtual ReceiverTruth truth() const { return {}; }
  // Whether it has a model of a dish or antenna the finder follows, so it knows where that
  // points (truth()'s azimuth and elevation). Default false.
  virtual bool hasDishModel() const { return false; }
  // The SNR at which the demodulator locks, in dB; NaN (the default) where it is not known.
  virtual double lockThresholdDb() const { return std::nan(""); }
  // The dish's half-power beamwidth, in degrees; NaN (the default) without a dish model.
  virtual double beamwidthDeg() const { return std::nan(""); }
  // Whether the panel says what no widget of the finder shows (the card, its path, its trouble),
  // so a dump of the state must hold it too. Default false.
  virtual bool panelInDump() const { return false; }
  // A tune the plug-in asked for has not all reached the tuner yet (the switch and LNB commands
  // go one after another, the frequency last). Default false: the receiver tunes at once.
  virtual bool sendingTune() const { return false; }

  // --- The stream's tables: which satellite it is, and its transponder list ---

  // The demux the program reads the locked stream's NIT and SDT from, and the calls that reach
  // it; nullptr (the default) where the receiver has none: then nothing is identified.
  virtual DemuxCalls* demuxCalls() { return nullptr; }
  // Its path, as the program's lines name it ("/dev/dvb/adapter0/demux0"). Default empty.
  virtual std::string demuxPath() const { return ""; }
  // What the demodulator can receive, for the transponder list --scan writes. Default DVB-S
  // QPSK only, the two chips the finder reads.
  virtual DemodulatorReach demodulatorReach() const { return DemodulatorReach::kDvbsQpsk; }

  // --- What only a receiver with a model behind it can do (scripts, keys, measurements) ---

  // Whether a dish (or antenna) the finder follows can be moved from here (keys, measurement).
  // Default false: the person moves the real one.
  virtual bool canMoveDish() const { return false; }
  // Points the model's dish `azimuthDeg` east and `elevationDeg` up of the satellite (or
  // transmitter) it is aimed at, in degrees. False (the default) without a model
  // (takesModelCommands()).
  virtual bool setPointingError(double azimuthDeg, double elevationDeg) {
    (void)azimuthDeg;
    (void)elevationDeg;
    return false;
  }
  // Where the dish points now, as setPointingError() takes it; NaN (the default) when not known.
  virtual double azimuthErrorDeg() const { return std::nan(""); }
  virtual double elevationErrorDeg() const { return std::nan(""); }
  // The orbital position (tenths of a degree, east positive) of the satellite the model's dish
  // is aimed at, which azimuthErrorDeg() and elevationErrorDeg() are measured from: with a site,
  // where the dish points in the sky. nullopt (the default): no dish model aimed at a satellite.
  virtual std::optional<int> aimedOrbitalPosition() const { return std::nullopt; }
  // Whether there is a model behind the receiver that the script commands "dish", "reg",
  // "unreg", "frontend" and "fault" set: setPointingError() and the calls below. Default false:
  // every one of them refuses with false.
  virtual bool takesModelCommands() const { return false; }
  // Pins registers `reg`.. of the chip at I2C address `address` to `bytes` until unpinned.
  virtual bool pinRegisters(int address, int reg, const std::vector<uint8_t>& bytes) {
    (void)address;
    (void)reg;
    (void)bytes;
    return false;
  }
  virtual bool unpinRegisters(int address, int reg) {
    (void)address;
    (void)reg;
    return false;
  }
  // Pins what the host frontend reports: `field` is "snr", "strength", "ber", "status" (the raw
  // value the frontend call returns) or "if" (the tuned frequency, kHz).
  virtual bool pinFrontend(const std::string& field, long value) {
    (void)field;
    (void)value;
    return false;
  }
  // Makes `operation` ("open", "select", "write", "read", "short-read", "ioctl") fail on
  // `device` ("i2c", "frontend", "audio") while `on`.
  virtual bool setDeviceFault(const std::string& device, const std::string& operation, bool on) {
    (void)device;
    (void)operation;
    (void)on;
    return false;
  }
};

// Builds a receiver into `host` (which starts empty), once the host's clock runs.
using ReceiverMaker = std::function<std::unique_ptr<DesktopReceiver>(StandInReceiver& host)>;

// A receiver picked, before the program builds it: what the program must know before it starts.
struct ReceiverChoice {
  ReceiverMaker make;
  // The receiver lives on the wall clock only (a real card): scripts wait in real time, and
  // without a window or a script the program runs headless until Ctrl-C instead of the
  // demonstration, which sweeps a dish only a model has.
  bool wallClockOnly = false;
  // Whether it takes the script commands that act on a model (DesktopReceiver's
  // takesModelCommands() and canMoveDish() of what `make` builds).
  bool takesModelCommands = false;
};
