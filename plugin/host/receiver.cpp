#include "receiver.h"

#include <algorithm>
#include <new>

#include "emainloop.h"

namespace {
// The installed receiver; every getInstance below returns nullptr while it is null.
StandInReceiver* current = nullptr;
}

// Back pointers let the member functions of the host objects reach this receiver's data.
StandInReceiver::StandInReceiver() {
  frontend.receiver = this;
  dvb.receiver = this;
  transponderList.receiver = this;
}

StandInReceiver::~StandInReceiver() {
  // Pending reports capture this receiver, so they are cancelled before it goes; without eApp none
  // were ever scheduled.
  if (eApp) {
    for (const auto& pending : pendingReports)
      eApp->cancel(pending.second);
  }
  uninstall();
  // The slots were built with placement new, so each one used is destroyed by hand, while
  // serviceMemory keeps owning the bytes.
  auto* slots = static_cast<eTransponder*>(serviceMemory.data());
  for (size_t i = 0; i < repeatableServiceTransponders; ++i)
    slots[i].~eTransponder();
}

void StandInReceiver::install() {
  current = this;
}

// Uninstalling a receiver that is not the installed one leaves the installed one in place.
void StandInReceiver::uninstall() {
  if (current == this)
    current = nullptr;
}

StandInReceiver* StandInReceiver::installed() {
  return current;
}

eLNB& StandInReceiver::addLNB(unsigned lofHi, unsigned lofLo, unsigned threshold) {
  eLNB lnb;
  lnb.lof_hi = lofHi;
  lnb.lof_lo = lofLo;
  lnb.lof_threshold = threshold;
  // A std::list keeps the returned reference valid as more LNBs are added.
  lnbList.push_back(std::move(lnb));
  return lnbList.back();
}

eSatellite& StandInReceiver::addSatellite(eLNB& lnb, int orbitalPosition,
                                          const std::string& description) {
  eSatellite sat;
  sat.orbital_position = orbitalPosition;
  sat.lnb = &lnb;
  sat.description = description;
  lnb.satellites.push_back(sat);
  return lnb.satellites.back();
}

tpPacket& StandInReceiver::addNetwork(const std::string& name, int orbitalPosition) {
  tpPacket packet;
  packet.name = name;
  packet.orbital_position = orbitalPosition;
  // The network list is a std::list, so the returned reference outlives later additions.
  networkList.networks.push_back(std::move(packet));
  return networkList.networks.back();
}

eTransponder& StandInReceiver::addSatelliteTransponder(tpPacket& network, unsigned frequency,
                                                       unsigned symbolRate, int polarisation,
                                                       int fec, int inversion) {
  eTransponder tp;
  tp.satellite.valid = 1;
  tp.satellite.frequency = frequency;
  tp.satellite.symbol_rate = symbolRate;
  tp.satellite.polarisation = polarisation;
  tp.satellite.fec = fec;
  tp.satellite.inversion = inversion;
  tp.satellite.orbital_position = network.orbital_position;
  network.possibleTransponders.push_back(tp);
  return network.possibleTransponders.back();
}

eTransponder& StandInReceiver::addTerrestrialTransponder(tpPacket& network, int centreFrequency) {
  eTransponder tp;
  tp.terrestrial.valid = 1;
  tp.terrestrial.centre_frequency = centreFrequency;
  tp.terrestrial.bandwidth = 0;
  tp.terrestrial.inversion = 2;
  network.possibleTransponders.push_back(tp);
  return network.possibleTransponders.back();
}

void StandInReceiver::setCurrentTransponder(const eTransponder& tp) {
  auto* slots = static_cast<eTransponder*>(serviceMemory.data());
  // Each call takes a new slot, even for the same transponder: after 64 calls, or when there is no
  // repeatable memory, copies go to the list, whose elements never move.
  if (slots && repeatableServiceTransponders < kRepeatableServiceTransponders) {
    service.transponder = new (&slots[repeatableServiceTransponders++]) eTransponder(tp);
    return;
  }
  serviceTransponders.push_back(tp);
  service.transponder = &serviceTransponders.back();
}

void StandInReceiver::resetRecords() {
  tunes = 0;
  savePowers = 0;
  tunedInReports = 0;
  lastTune = nullptr;
}

// Always returns 0; onTune sees the transponder before any report is arranged.
int StandInReceiver::tune(eTransponder* tp) {
  ++tunes;
  lastTune = tp;
  if (onTune)
    onTune(*tp);
  if (tuner) {
    // The report holds only a weak pointer: once this receiver is destroyed, self is gone, lock()
    // fails and the report is dropped.
    std::weak_ptr<StandInReceiver*> receiver = self;
    tuner->tune(*tp, [receiver, tp](int error) {
      if (const auto alive = receiver.lock()) {
        StandInReceiver* rx = *alive;
        ++rx->tunedInReports;
        rx->frontend.tunedIn.emit(tp, error);
      }
    });
    return 0;
  }
  if (eApp) {
    // The error is taken now, so a later setTuneError does not change a report already scheduled.
    const int error = tuneError;
    // First tune: report 1 maps to the callLater id and erases itself when it fires, so
    // pendingTunedInCount goes 1 then 0.
    const uint64_t report = ++reportsMade;
    pendingReports[report] = eApp->callLater(tuneDelayMs, [this, tp, error, report] {
      pendingReports.erase(report);
      ++tunedInReports;
      frontend.tunedIn.emit(tp, error);
    });
  }
  return 0;
}

void StandInReceiver::fillDefaultSatellite() {
  setFrontendType(eFrontend::feSatellite);
  setReceptionType(0);
  eLNB& universal = addLNB(10600000, 9750000, 11700000);
  addSatellite(universal, 192, "19.2E");
  addSatellite(universal, 130, "13.0E");

  tpPacket& east192 = addNetwork("Satellite 19.2E", 192);
  eTransponder& playing = addSatelliteTransponder(east192, 11836000, 27500000, 0, 1);
  addSatelliteTransponder(east192, 11954000, 27500000, 0, 1);
  addSatelliteTransponder(east192, 12188000, 27500000, 0, 1);
  addSatelliteTransponder(east192, 12603000, 22000000, 0, 2);
  addSatelliteTransponder(east192, 10744000, 22000000, 0, 2);
  addSatelliteTransponder(east192, 11494000, 22000000, 0, 2);

  tpPacket& east130 = addNetwork("Satellite 13.0E", 130);
  addSatelliteTransponder(east130, 11034000, 27500000, 1, 1);
  addSatelliteTransponder(east130, 10992000, 27500000, 1, 0);
  addSatelliteTransponder(east130, 12476000, 29900000, 0, 2);
  // The same carrier as 19.2E's playing one: a dish pointed at 13.0E locks on it.
  addSatelliteTransponder(east130, 11836000, 27500000, 0, 1);

  // No satellite at 282 is added, so findSatellite(282) finds nothing for this network.
  tpPacket& east282 = addNetwork("Satellite 28.2E", 282);
  addSatelliteTransponder(east282, 11778000, 27500000, 1, 1);

  setCurrentTransponder(playing);
}

// --- The host classes, answered by the installed receiver ---

int eTransponder::tune() {
  // -1 when no receiver is installed; otherwise the receiver's tune result.
  StandInReceiver* rx = StandInReceiver::installed();
  return rx ? rx->tune(this) : -1;
}

eTransponderList* eTransponderList::getInstance() {
  return current ? &current->transponderList : nullptr;
}

std::list<eLNB>& eTransponderList::getLNBs() {
  return receiver->lnbList;
}

eSatellite* eTransponderList::findSatellite(int orbital_position) {
  // Searches LNBs in insertion order and returns the first satellite at that position.
  for (eLNB& lnb : receiver->lnbList) {
    for (eSatellite& sat : lnb.satellites) {
      if (sat.orbital_position == orbital_position)
        return &sat;
    }
  }
  return nullptr;
}

existNetworks& eTransponderList::getExistNetworks() {
  return receiver->networkList;
}

eFrontend* eFrontend::getInstance() {
  return current ? &current->frontend : nullptr;
}

int eFrontend::SNR() {
  // A frontend source, when set, replaces all four fixed readings.
  return receiver->frontendSource ? receiver->frontendSource->snr() : receiver->fixed.snr;
}
int eFrontend::SignalStrength() {
  return receiver->frontendSource ? receiver->frontendSource->signalStrength()
                                  : receiver->fixed.signalStrength;
}
int eFrontend::BER() {
  return receiver->frontendSource ? receiver->frontendSource->ber() : receiver->fixed.ber;
}
unsigned eFrontend::Status() {
  return receiver->frontendSource ? receiver->frontendSource->status() : receiver->fixed.status;
}
int eFrontend::savePower() {
  // Counted even without a tuner, when nothing is powered down.
  ++receiver->savePowers;
  if (receiver->tuner)
    receiver->tuner->savePower();
  return 0;
}

eDVB* eDVB::getInstance() {
  return current ? &current->dvb : nullptr;
}

eDVBServiceAPI* eDVB::getServiceAPI() {
  // With the service marked unavailable this is nullptr, even when a current transponder is set.
  return receiver->serviceAvailable ? &receiver->service : nullptr;
}

eSystemInfo* eSystemInfo::getInstance() {
  return current ? current->systemInformation() : nullptr;
}
