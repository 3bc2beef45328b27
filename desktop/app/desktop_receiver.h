#pragma once
// A receiver as the desktop program drives it: the simulated one or a real card on this PC.
// The program loads the plug-in, runs its window and keeps its readings the same way for
// both; what differs is behind this: which devices stand behind the plug-in's device seam,
// where the host frontend's readings come from, what the receiver knows beyond what the
// finder shows, and what its part of the panel says.

#include <cmath>
#include <cstdint>
#include <string>

#include "host/edvb.h"
#include "host/eskin.h"
#include "host/receiver.h"
#include "oss_audio_model.h"
#include "panel_view.h"
#include "readings/peak_hold.h"
#include "readings/reading.h"
#include "readings/readings_history.h"
#include "seam/device_seam.h"

class SignalModel;
class SimulatedDevices;

// The finder's mode, as it chooses it from the frontend's type.
enum class FinderMode { satellite, terrestrial, none };
FinderMode finderModeOf(int frontendType);

// What the program knows for the panel, whatever the receiver.
struct PanelCommon {
  eWidget* finder = nullptr;  // nullptr before the finder is built
  bool audioOpen = false;     // the tone thread holds the audio device
  const ReadingsHistory* history = nullptr;
  const Reading* lastReading = nullptr;  // nullptr before the first refresh
  const PeakHold* peak = nullptr;
  std::string notice;  // a line about the last key, or empty
};

// Descriptors the plug-in holds open now, per device, for dumps and soak checks.
struct OpenDescriptors {
  int i2c = 0;
  int frontend = 0;
  int audio = 0;
};

class DesktopReceiver {
 public:
  virtual ~DesktopReceiver() = default;

  // What stands behind the plug-in's device seam, and behind the host frontend's SNR(),
  // SignalStrength(), BER() and Status().
  virtual DeviceSeam& seam() = 0;
  virtual eFrontendSource& frontendSource() = 0;
  // "/dev/sound/dsp": what the tone thread writes, for the program to play.
  virtual OssAudioModel& audio() = 0;
  virtual const OssAudioModel& audio() const = 0;
  virtual const eSkin& skin() const = 0;
  // Called once the host's service layer is installed, before the plug-in runs.
  virtual void start() = 0;
  // Where the demodulator at 0x68 keeps the 16-bit noise value the tone's pitch follows from;
  // -1 where the finder reads none (terrestrial, cable).
  virtual int noiseRegister() const = 0;
  virtual FinderMode mode() const = 0;
  // A real card lives on the wall clock: its scripts wait in real time.
  virtual bool wallClockOnly() const = 0;
  // Whether the receiver knows where its dish or antenna points (the simulated one does).
  virtual bool knowsPointing() const = 0;
  // The SNR axis of the chart and the plot, and the lock threshold (NaN: not known).
  virtual double chartTopDb() const = 0;
  virtual double lockThresholdDb() const = 0;
  // What the receiver knows beyond what the finder shows (the simulated truth), added to each
  // reading at the finder's measurement.
  virtual void addTruth(Reading* reading) const = 0;
  virtual PanelView panel(const PanelCommon& common) const = 0;
  virtual OpenDescriptors openDescriptors() const = 0;
  // A tune the plug-in asked for has not all reached the tuner yet: the switch and LNB
  // commands go one after another, the frequency last. The simulated receiver tunes at once.
  virtual bool sendingTune() const { return false; }

  // Only the simulated receiver has these (scripts pin its registers, move its dish, make its
  // devices fail); nullptr on a real card.
  virtual SignalModel* signalModel() { return nullptr; }
  virtual SimulatedDevices* simulatedDevices() { return nullptr; }
};
