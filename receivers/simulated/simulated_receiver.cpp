/*
 * Builds a profile's simulated receiver and turns what its signal model reports into the desktop
 * panel: the rows of text, the chart's scale and the pointing view. Script commands (dish
 * pointing, register and reading pins, device faults) pass through to the signal model or the
 * device models, each with a true or false answer for the caller. Construction depends on member
 * order: the profile copy exists before the signal model that holds references to it and to the
 * device models. The makers at the end copy the profile into a lambda, so a host can build its
 * receiver later.
 */
#include "simulated_receiver.h"

#include <cmath>
#include <set>

#include "demod_registers.h"
#include "estring.h"
#include "profile/profile_apply.h"
#include "tuning_text.h"

namespace {
const char* const kDegree = "\xC2\xB0";

// A profile that is neither satellite nor terrestrial falls out of the switch: frontend type 1
// reads as cable, and any other type is shown by its number.
std::string title(const Profile& p) {
  switch (finderModeOf(p.frontendType)) {
    case FinderMode::satellite:
      return std::string("Satellite receiver \xC2\xB7 ") + demodChipName(p.demodulator);
    case FinderMode::terrestrial:
      return "Terrestrial receiver";
    case FinderMode::none:
      break;
  }
  return p.frontendType == 1 ? "Cable receiver"
                             : eString::sprintf("Receiver of type %d", p.frontendType);
}

// Tuning is checked first, so a tune that has not completed shows as tuning even if the model also
// reports lock.
std::string carrier(const Profile& p, const SignalModel::Report& r) {
  if (r.tuning)
    return "tuning";
  if (r.locked)
    return "locked";
  return eString::sprintf("no lock (needs %.1f dB)", p.signal.lockThresholdDb);
}

ChartAxis chartScale(const Profile& p) {
  ChartAxis scale;
  // The scale runs in steps of 5 dB and never starts above 0. A threshold of 3 gives min(0, 0) =
  // 0, so dbMin is 0; a peak of 11.8 gives ceil(14.8 / 5) * 5 = 15 for dbMax.
  scale.dbMin = std::floor(std::min(0.0, p.signal.lockThresholdDb - 3) / 5) * 5;
  scale.dbMax = std::ceil((p.signal.peakSnrDb + 3) / 5) * 5;
  scale.lockThresholdDb = p.signal.lockThresholdDb;
  scale.shownInPercent = finderModeOf(p.frontendType) == FinderMode::terrestrial;
  // The pitch lane needs both a dish finder and an audio device to play the tone.
  scale.hasPitchLane = finderModeOf(p.frontendType) == FinderMode::satellite && p.audioDevice;
  return scale;
}

// The satellites the receiver knows, where they lie from the one the dish aims at; the program
// sets how far the view reaches.
PointingView pointing(const Profile& p, double azimuthDeg, double elevationDeg) {
  PointingView v;
  v.azimuthDeg = azimuthDeg;
  v.elevationDeg = elevationDeg;
  v.beamwidthDeg = p.signal.beamwidthDeg;
  if (finderModeOf(p.frontendType) != FinderMode::satellite) {
    v.centreLabel = "transmitter";
    return v;
  }
  v.centreLabel = orbitalPositionName(p.signal.aimedPosition);
  // The set drops positions that several LNBs and networks share and sorts the rest. Positions are
  // in tenths of a degree, so with the dish aimed at 192 a satellite at 130 is marked at -6.2
  // degrees azimuth, on the elevation axis's zero.
  std::set<int> positions;
  for (const LnbSpec& lnb : p.lnbs) {
    for (const LnbSpec::Satellite& s : lnb.satellites)
      positions.insert(s.orbitalPosition);
  }
  for (const NetworkSpec& n : p.networks)
    positions.insert(n.orbitalPosition);
  for (int position : positions) {
    if (position != p.signal.aimedPosition)
      v.marks.push_back(
          {(position - p.signal.aimedPosition) / 10.0, 0, orbitalPositionName(position)});
  }
  return v;
}

// An unknown device or operation name yields null, and setDeviceFault then answers false.
DeviceModel* deviceNamed(SimulatedDevices& devices, const std::string& name) {
  if (name == "i2c")
    return &devices.i2c;
  if (name == "frontend")
    return &devices.frontend;
  if (name == "audio")
    return &devices.audio;
  return nullptr;
}

std::atomic<bool>* faultNamed(DeviceFaults& faults, const std::string& operation) {
  if (operation == "open")
    return &faults.open;
  if (operation == "select")
    return &faults.select;
  if (operation == "write")
    return &faults.write;
  if (operation == "read")
    return &faults.read;
  if (operation == "short-read")
    return &faults.shortRead;
  if (operation == "ioctl")
    return &faults.ioctl;
  return nullptr;
}
}  // namespace

// signal is handed description, the member copy, not p; it is initialised earlier because it is
// declared before signal.
SimulatedReceiver::SimulatedReceiver(const Profile& p, StandInReceiver& host)
    : description(p), signal(models, host, description) {
  applyProfile(description, host);
  models.audio.setPresent(description.audioDevice);
}

// Only these two chips have a noise register taken from their register map; any other chip reports
// -1.
int SimulatedReceiver::noiseRegister() const {
  switch (description.demodulator) {
    case DemodChip::STV0299B:
    case DemodChip::STV0288:
      return demodregisters::registersOf(description.demodulator).noise;
    default:
      return -1;
  }
}

FinderMode SimulatedReceiver::mode() const {
  return finderModeOf(description.frontendType);
}

bool SimulatedReceiver::hasDishModel() const {
  return mode() != FinderMode::none;
}

std::optional<int> SimulatedReceiver::aimedOrbitalPosition() const {
  // A terrestrial antenna points at a transmitter, not at the geostationary arc.
  if (mode() != FinderMode::satellite)
    return std::nullopt;
  return description.signal.aimedPosition;
}

bool SimulatedReceiver::canMoveDish() const {
  return mode() != FinderMode::none;
}

ReceiverTruth SimulatedReceiver::truth() const {
  const SignalModel::Report r = signal.report();
  ReceiverTruth t;
  t.snrDb = r.snrDb;
  t.locked = r.locked;
  t.azimuthDeg = signal.azimuthError();
  t.elevationDeg = signal.elevationError();
  return t;
}

ReceiverPanel SimulatedReceiver::panel() const {
  const Profile& p = description;
  const SignalModel::Report report = signal.report();
  const double az = signal.azimuthError();
  const double el = signal.elevationError();
  ReceiverPanel view;
  view.title = title(p);
  const FinderMode finder = mode();
  // Without a finder the panel has just this one row: no chart, pointing view or carrier text.
  if (finder == FinderMode::none) {
    view.rows.push_back({"Finder", "not for this receiver: see its message"});
    return view;
  }
  view.rows.push_back(
      {"Tuned", transponderText(report.hasTransponder ? &report.transponder : nullptr)});
  // How far the dish is off what it is tuned to: another satellite lies further along in
  // azimuth.
  double offAz = az;
  const auto& s = report.transponder.satellite;
  // Example: aimed at 192 and tuned to a satellite at 130, a dish at az -6.2, el 0 gives offAz 0,
  // so the row reads 0.00 off.
  if (finder == FinderMode::satellite && report.hasTransponder && s.valid)
    offAz -= (s.orbital_position - p.signal.aimedPosition) / 10.0;
  view.rows.push_back({finder == FinderMode::satellite ? "Dish" : "Antenna",
                       eString::sprintf("az %+.2f%s  el %+.2f%s  %.2f%s off", az, kDegree, el,
                                        kDegree, std::hypot(offAz, el), kDegree)});
  view.rows.push_back(
      {"Signal", eString::sprintf("loss %.1f dB, true SNR %.1f dB", report.lossDb, report.snrDb)});
  view.carrier = carrier(p, report);
  view.chart = chartScale(p);
  view.pointing = pointing(p, az, el);
  return view;
}

OpenDescriptors SimulatedReceiver::openDescriptors() const {
  return {models.i2c.openDescriptors(), models.frontend.openDescriptors(),
          models.audio.openDescriptors()};
}

bool SimulatedReceiver::setPointingError(double azimuthDeg, double elevationDeg) {
  signal.setPointingError(azimuthDeg, elevationDeg);
  return true;
}

bool SimulatedReceiver::pinRegisters(int address, int reg, const std::vector<uint8_t>& bytes) {
  signal.pinRegisters(address, reg, bytes);
  return true;
}

bool SimulatedReceiver::unpinRegisters(int address, int reg) {
  signal.unpinRegisters(address, reg);
  return true;
}

// "if" pins the frontend's frequency; the other names choose one of the four readings, and an
// unknown field answers false.
bool SimulatedReceiver::pinFrontend(const std::string& field, long value) {
  if (field == "if") {
    signal.pinFrontendFrequency(static_cast<uint32_t>(value));
    return true;
  }
  static const std::pair<const char*, SignalModel::Reading> kReadings[] = {
      {"snr", SignalModel::Reading::snr},
      {"strength", SignalModel::Reading::strength},
      {"ber", SignalModel::Reading::ber},
      {"status", SignalModel::Reading::status}};
  for (const auto& [name, reading] : kReadings) {
    if (field == name) {
      signal.pinReading(reading, value);
      return true;
    }
  }
  return false;
}

bool SimulatedReceiver::setDeviceFault(const std::string& device, const std::string& operation,
                                       bool on) {
  DeviceModel* model = deviceNamed(models, device);
  // The fault is looked up only on a known device; storing the flag switches that operation's
  // failure on or off.
  std::atomic<bool>* fault = model ? faultNamed(model->faults, operation) : nullptr;
  if (!fault)
    return false;
  fault->store(on);
  return true;
}

ReceiverMaker simulatedReceiver(const Profile& profile) {
  // The lambda keeps its own copy of the profile, so the maker outlives the caller's profile, and
  // each call builds a new receiver into the given host.
  return [profile](StandInReceiver& host) -> std::unique_ptr<DesktopReceiver> {
    return std::make_unique<SimulatedReceiver>(profile, host);
  };
}

// Not limited to wall-clock time, and it accepts the model commands that pin, move and fail the
// simulated devices.
ReceiverChoice simulatedReceiverChoice(const Profile& profile) {
  ReceiverChoice choice;
  choice.make = simulatedReceiver(profile);
  choice.wallClockOnly = false;
  choice.takesModelCommands = true;
  return choice;
}
