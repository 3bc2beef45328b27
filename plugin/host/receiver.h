#pragma once
// The stand-in receiver behind the DVB service layer: its frontend, LNBs and satellites,
// network list, service and system information, all filled from data so a test or the
// simulator can describe any receiver. It records what the plug-in asked of it (tunes, power
// saving) so tests can check it. Only one receiver is installed at a time.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "edvb.h"
#include "repeatable_memory.h"

// A real frontend behind the stand-in (a DVB card on a PC): what tunes and powers down when the
// plug-in asks the host to. The host's own records stay the stand-in's.
class eTuner {
 public:
  virtual ~eTuner() = default;
  // Starts tuning to `tp` and returns at once, so the GUI thread never waits for the card.
  // `report` is called once, later, on the GUI thread from the main loop: 0 when the frontend
  // locked, otherwise a negative errno (-ETIMEDOUT when it did not lock in time). A later tune()
  // or savePower() replaces a tune in progress, whose report then never comes.
  virtual void tune(const eTransponder& tp, std::function<void(int error)> report) = 0;
  // Powers down what the frontend feeds (the LNB) and drops a tune in progress.
  virtual void savePower() = 0;
};

class StandInReceiver {
 public:
  StandInReceiver();
  ~StandInReceiver();
  StandInReceiver(const StandInReceiver&) = delete;
  StandInReceiver& operator=(const StandInReceiver&) = delete;

  // Makes this receiver the one behind eFrontend, eDVB, eTransponderList and eSystemInfo.
  void install();
  void uninstall();
  static StandInReceiver* installed();

  // --- Description ---
  void setFrontendType(int type) { frontend.type = type; }
  void setReceptionType(int type) { systemInfo.receptionType = type; }
  eLNB& addLNB(unsigned lofHi, unsigned lofLo, unsigned threshold);
  eSatellite& addSatellite(eLNB& lnb, int orbitalPosition, const std::string& description);
  tpPacket& addNetwork(const std::string& name, int orbitalPosition);
  // A satellite transponder (frequency kHz, symbol rate sym/s) appended to `network`.
  eTransponder& addSatelliteTransponder(tpPacket& network, unsigned frequency, unsigned symbolRate,
                                        int polarisation, int fec, int inversion = 2);
  // A terrestrial transponder (centre frequency Hz) appended to `network`.
  eTransponder& addTerrestrialTransponder(tpPacket& network, int centreFrequency);
  std::list<eLNB>& lnbs() { return lnbList; }
  std::list<tpPacket>& networks() { return networkList.networks; }

  // The service interface: absent, or present with the transponder playing now (or none).
  void setServiceAvailable(bool available) { serviceAvailable = available; }
  void setCurrentTransponder(const eTransponder& tp);
  void clearCurrentTransponder() { service.transponder = nullptr; }
  eTransponder* currentTransponder() { return service.transponder; }
  const eTransponder* currentTransponder() const { return service.transponder; }

  // Where SNR(), SignalStrength(), BER() and Status() come from; nullptr: the fixed readings.
  void setFrontendSource(eFrontendSource* source) { frontendSource = source; }
  struct FixedReadings {
    int snr = 0;
    int signalStrength = 0;
    int ber = 0;
    unsigned status = 0;
  };
  FixedReadings& fixedReadings() { return fixed; }

  // A real frontend that tune() and savePower() reach, or nullptr (the default): then a tune
  // is reported after the tune delay below with the error set here, and nothing is powered
  // down. The tuner must outlive its use here; reports it makes after this receiver is gone
  // are dropped.
  void setTuner(eTuner* t) { tuner = t; }
  eTuner* currentTuner() const { return tuner; }

  // Without a tuner: how long a tune takes before the tuned-in report, and the error code it
  // carries.
  void setTuneDelayMs(long ms) { tuneDelayMs = ms; }
  void setTuneError(int error) { tuneError = error; }
  // Called at each tune with the transponder asked for (the simulator's signal model).
  std::function<void(const eTransponder&)> onTune;

  // --- Records ---
  int tuneCount() const { return tunes; }
  int savePowerCount() const { return savePowers; }
  int tunedInCount() const { return tunedInReports; }
  // Tuned-in reports still to come (without a tuner).
  size_t pendingTunedInCount() const { return pendingReports.size(); }
  // The transponder of the last tune call, or nullptr.
  const eTransponder* lastTuned() const { return lastTune; }
  void resetRecords();

  // Fills this receiver with the built-in satellite receiver: one universal LNB with two
  // satellites (19.2E and 13.0E), three networks (one at an unconfigured position) and the
  // service playing 11836 MHz H on 19.2E.
  void fillDefaultSatellite();

 private:
  friend class eTransponder;
  friend class eFrontend;
  friend class eDVB;
  friend class eTransponderList;
  friend class eSystemInfo;

  int tune(eTransponder* tp);
  eSystemInfo* systemInformation() { return &systemInfo; }

  eFrontend frontend;
  eDVB dvb;
  eTransponderList transponderList;
  eSystemInfo systemInfo;
  existNetworks networkList;
  std::list<eLNB> lnbList;
  eDVBServiceAPI service;
  // What setCurrentTransponder copies: at addresses that repeat from run to run while they
  // last (the plug-in logs the playing transponder's address), then in ordinary memory.
  static constexpr size_t kRepeatableServiceTransponders = 64;
  RepeatableMemory serviceMemory{kRepeatableServiceTransponders * sizeof(eTransponder)};
  size_t repeatableServiceTransponders = 0;
  std::list<eTransponder> serviceTransponders;
  bool serviceAvailable = true;
  eFrontendSource* frontendSource = nullptr;
  eTuner* tuner = nullptr;
  // What a tuner's report holds on to: gone with this receiver, so a late report is dropped.
  std::shared_ptr<StandInReceiver*> self = std::make_shared<StandInReceiver*>(this);
  FixedReadings fixed;
  long tuneDelayMs = 300;
  int tuneError = 0;
  int tunes = 0;
  int savePowers = 0;
  int tunedInReports = 0;
  const eTransponder* lastTune = nullptr;
  // The tuned-in reports not yet delivered, by their own number, to the main loop's id that
  // cancels them: a report forgets itself when it fires, so retuning for hours keeps this small.
  std::map<uint64_t, uint64_t> pendingReports;
  uint64_t reportsMade = 0;
};
