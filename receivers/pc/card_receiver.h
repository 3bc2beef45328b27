#pragma once
// A real DVB card of this PC as the desktop program's receiver. It knows only what the card
// reports: there is no model of the dish behind it, so nothing moves it but the person at the
// dish, and the readings carry no truth beside what the finder shows. It lives on the wall
// clock.

#include <memory>

#include "card_demux_calls.h"
#include "desktop_receiver.h"
#include "dvb_api.h"
#include "pc_receiver.h"

class CardReceiver : public DesktopReceiver {
 public:
  // Describes the card to `host`.
  CardReceiver(std::unique_ptr<PcReceiver> card, StandInReceiver& host);

  DeviceSeam& seam() override { return pc->seam(); }
  eFrontendSource& frontendSource() override { return pc->frontendSource(); }
  OssAudioModel& audio() override { return pc->audio(); }
  const OssAudioModel& audio() const override;
  const eSkin& skin() const override { return eSkin::builtinDefault(); }
  // A terrestrial card is put on the channel playing, if one is named (see the .cpp).
  void start() override;
  int noiseRegister() const override { return pc->noiseRegister(); }
  FinderMode mode() const override;
  // "adapter 0/0 (pci), ST STV0299"
  std::string name() const override;
  ReceiverPanel panel() const override;
  OpenDescriptors openDescriptors() const override;

  bool reportsDb() const override { return !pc->reportsNoDb(); }
  // The kernel's status bits: FE_READ_STATUS on the statistics paths, the chip driver's own
  // mapping of the registers the module read on the registers path.
  std::optional<uint32_t> carrierStatus() const override;
  // The frontend's DTV_FREQUENCY read-back through the tuned transponder's LNB.
  double cardFrequencyMHz() const override;
  std::string notice() const override;
  std::string trouble() const override { return pc->trouble(); }
  std::string hardwareText() const override;
  std::string readingPathText() const override { return pc->pathText(); }
  bool panelInDump() const override { return true; }
  bool sendingTune() const override { return pc->tuner().sendingSteps(); }
  DemuxCalls* demuxCalls() override { return &demux; }
  std::string demuxPath() const override { return demuxPathOf(pc->facts().node); }
  DemodulatorReach demodulatorReach() const override {
    return pc->facts().abilities.hasSystem(SYS_DVBS2) ? DemodulatorReach::kDvbs2
                                                      : DemodulatorReach::kDvbsQpsk;
  }

 private:
  std::unique_ptr<PcReceiver> pc;
  CardDemuxCalls demux{pc->calls()};
  StandInReceiver& host;
  // What the finder tuned last, or what start() did before it tuned anything; nullptr.
  const eTransponder* tunedNow() const;

  // What start() tuned the card to, until the finder tunes anything itself.
  const eTransponder* tunedAtStart = nullptr;
};

// The choice of an opened card: the receiver built from it owns it.
ReceiverChoice cardReceiverChoice(std::unique_ptr<PcReceiver> card);
