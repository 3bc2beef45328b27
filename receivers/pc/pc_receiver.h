#pragma once
// A DVB card on a PC as the desktop program's receiver: the card found and opened, the host's
// description of it (LNBs, satellites, transponders), the tuner behind the host's tune and
// power saving, and the device seam the plug-in reads it through. What the program's panel says
// about the card comes from here too.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "card_calls.h"
#include "card_fd.h"
#include "card_finder.h"
#include "frontend_control.h"
#include "pc_devices.h"
#include "pc_setup.h"
#include "pc_tuner.h"
#include "receiver_description.h"

class eMainloop;

class PcReceiver {
 public:
  // Finds the setup's adapter and frontend, opens it and describes it. On failure returns
  // nullptr with one line in `error`: no adapter at all, no such adapter or frontend,
  // permission denied (naming the device and the video group), the frontend busy in another
  // program, or a fault of the installation.
  static std::unique_ptr<PcReceiver> open(const PcSetup& setup, std::string* error);
  // The same on a frontend already found, through `io` (tests stand a fake card behind it).
  static std::unique_ptr<PcReceiver> openFrontend(CardCalls& io, const PcSetup& setup,
                                                  const FrontendNode& node, std::string* error);
  // One line per frontend of the computer (card_finder.h's adapterLine()).
  static std::vector<std::string> listAdapters(const std::string& sysRoot = "/sys");

  // Closes the frontend and every descriptor.
  ~PcReceiver();
  PcReceiver(const PcReceiver&) = delete;
  PcReceiver& operator=(const PcReceiver&) = delete;

  // Describes the card to `receiver` (which starts empty), and puts the tuner and the card's
  // readings behind it. Keep this object while `receiver` is in use; if it goes first while
  // `receiver` is installed, it takes the tuner and readings back out.
  void install(StandInReceiver& receiver);

  // The plug-in's devices, the host frontend's readings and the desktop's audio device.
  DeviceSeam& seam();
  eFrontendSource& frontendSource();
  OssAudioModel& audio();

  // The noise register the finder reads: 0x24 on an STV0299B, 0x2D on an STV0288 (on the
  // statistics path, the emulated chip's), -1 on a terrestrial or cable card.
  int noiseRegister() const;

  // --- For the panel ---
  const std::string& cardName() const { return frontendFacts.name; }
  // "adapter 0/0 (pci)"
  std::string adapterText() const;
  // The reading path's name (reading_path.h), with ": this card reports no dB" on a card known
  // to report no dB.
  std::string pathText() const;
  // The card is known to give its SNR in no dB: the finder shows a relative figure. False while
  // the card's scale is not known yet (many cards give no CNR before they lock).
  bool reportsNoDb() const;
  // The LNB and switch port of the satellite at `orbitalPosition`: "EXTENDED, DiSEqC port B",
  // "UNIVERSAL, no DiSEqC"; empty for a position not described.
  std::string lnbText(int orbitalPosition) const;
  // What is wrong with the card now, one short line; empty while all is well. For a while
  // after a card that was gone came back: "the card is back: reopened and tuned again".
  std::string trouble() const;
  // The carrier's state in the kernel's status bits at the last refresh, on every reading path
  // (PcDevices::carrierStatus); nullopt before the first or while the card does not answer.
  std::optional<uint32_t> carrierStatus() const;
  // The carrier's frequency as the card reads it back, in MHz: on a satellite card its
  // DTV_FREQUENCY (the intermediate frequency where its demodulator found the carrier) through
  // the oscillator `tuned` was tuned with, on another card DTV_FREQUENCY itself. NaN without a
  // tuned transponder, a read-back, or (satellite) the transponder's LNB.
  double cardFrequencyMHz(const eTransponder* tuned) const;
  // Descriptors the plug-in holds open on the card's device seam now.
  int openDescriptors() const;

  const FrontendFacts& facts() const { return frontendFacts; }
  // The calls the card is reached through (its demux too).
  CardCalls& calls() { return io; }
  const ReceiverDescription& description() const { return described; }
  PcTuner& tuner() { return *cardTuner; }
  const PcTuner& tuner() const { return *cardTuner; }

 private:
  PcReceiver(CardCalls& io, CardFd frontend, FrontendFacts facts, ReceiverDescription description,
             std::string sysRoot);

  // While installed, once a second on the host's main loop: a card that is gone is looked for
  // at its node (a path check, no device call), and when the node is there again it is opened,
  // its bus found anew, and the last transponder tuned again.
  void watchCard();
  bool reattach();

  CardCalls& io;
  CardFd frontendFd;
  FrontendFacts frontendFacts;
  ReceiverDescription described;
  IoctlFrontendControl control;
  std::unique_ptr<PcTuner> cardTuner;
  std::unique_ptr<PcDevices> devices;
  StandInReceiver* installedInto = nullptr;
  std::string sysRoot;
  eMainloop* watchLoop = nullptr;
  uint64_t watchCall = 0;
  int64_t backNoteUntilMs = 0;
};
