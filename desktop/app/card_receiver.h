#pragma once
// A real DVB card of this PC as the desktop program's receiver. It knows only what the card
// reports: there is no model of the dish behind it, so nothing moves it but the person at the
// dish, and the readings carry no truth beside what the finder shows.

#include <memory>

#include "desktop_receiver.h"
#include "pc_receiver.h"

class CardReceiver : public DesktopReceiver {
 public:
  // Describes the card to `host`.
  CardReceiver(std::unique_ptr<PcReceiver> card, StandInReceiver& host);

  PcReceiver& card() { return *pc; }
  const PcReceiver& card() const { return *pc; }

  DeviceSeam& seam() override { return pc->seam(); }
  eFrontendSource& frontendSource() override { return pc->frontendSource(); }
  OssAudioModel& audio() override { return pc->audio(); }
  const OssAudioModel& audio() const override;
  const eSkin& skin() const override { return eSkin::builtinDefault(); }
  // A terrestrial card is put on the channel playing, if one is named (see the .cpp).
  void start() override;
  int noiseRegister() const override { return pc->noiseRegister(); }
  FinderMode mode() const override;
  bool wallClockOnly() const override { return true; }
  bool knowsPointing() const override { return false; }
  // The satellite finder shows at most 19.2 dB, whatever the card measures.
  double chartTopDb() const override { return 19.2; }
  double lockThresholdDb() const override { return std::nan(""); }
  void addTruth(Reading* reading) const override;
  PanelView panel(const PanelCommon& common) const override;
  // The card is known to give its SNR in no dB: what the finder shows is a relative figure.
  bool reportsNoDb() const;
  OpenDescriptors openDescriptors() const override;
  bool sendingTune() const override { return pc->tuner().sendingSteps(); }

 private:
  std::unique_ptr<PcReceiver> pc;
  StandInReceiver& host;
  // What start() tuned the card to, until the finder tunes anything itself.
  const eTransponder* tunedAtStart = nullptr;
};
