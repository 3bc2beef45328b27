/*
 * Simulates what the demodulator makes of the dish. From the pointing error, the tuned transponder
 * and the profile's signal parameters it computes a signal loss and an SNR and decides whether
 * there is lock. It writes the result into the simulated I2C registers for satellite chips, or
 * into cached readings otherwise, and also sets the frontend frequency and the demux stream.
 * start() must be called once: it writes the chip identity, hooks the receiver's tune callback and
 * starts the 100 ms ticker. From then on, tuned(), setPointingError(), unpinRegisters() and each
 * tick all go through refresh(), and pins always win over computed values.
 */
#include "signal_model.h"

#include <cmath>
#include <cstdlib>

#include "broadcast/network_broadcast.h"
#include "demod_registers.h"
#include "signal_math.h"

namespace {
constexpr long kRefreshMs = 100;
constexpr int kTerrestrialId = demodregisters::kTerrestrialId;
constexpr int kStv0299bId = demodregisters::kStv0299bId;
constexpr int kStv0288Id = demodregisters::kStv0288Id;
constexpr int kSatDemod = demodregisters::kAddress;
constexpr int kSecondDevice = demodregisters::kSecondDeviceAddress;
constexpr int kTerrestrialQualityRegister = demodregisters::kTerrestrialQualityRegister;
// Carriers closer than this are one to the demodulator.
constexpr long kSameCarrierKHz = 2000;
// A locked carrier wanders a little around the LNB's drift.
constexpr double kOffsetJitterKHz = 40.0;

// Writes big-endian into the satellite demodulator, with the most significant byte at `reg`.
// Example: value 0x012345 with width 3 gives 0x01, 0x23 and 0x45 at reg, reg+1 and reg+2.
void putBytes(I2cBusModel& bus, int reg, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) {
    const int shift = 8 * (width - 1 - i);
    bus.setRegister(kSatDemod, reg + i, static_cast<uint8_t>((value >> shift) & 0xFF));
  }
}
}  // namespace

// The random generator is seeded from the profile, so the sequence of jitter draws repeats from
// run to run. Nothing is written to the devices until start().
SignalModel::SignalModel(SimulatedDevices& d, StandInReceiver& r, const Profile& p)
    : devices(d), receiver(r), profile(p), ticker(eApp), random(p.signal.seed) {
  azimuth = p.signal.azimuthErrorDeg;
  elevation = p.signal.elevationErrorDeg;
  ticker.timeout.connect(sigc::mem_fun(*this, &SignalModel::refresh));
  // The jitter's steps need not come to the millisecond; the finder's refresh does.
  ticker.setCoarse(true);
}

// Clearing onTune and cancelling the pending completion matters because both callbacks capture
// `this`.
SignalModel::~SignalModel() {
  receiver.onTune = nullptr;
  if (eApp && pendingCompletion)
    eApp->cancel(pendingCompletion);
  ticker.stop();
}

// The chip identity is written once here; refresh never touches register 0x00. For satellite
// chips, bit 7 of register 0x0F mirrors agcInverted.
void SignalModel::start() {
  switch (profile.demodulator) {
    case DemodChip::STV0299B:
    case DemodChip::STV0288: {
      const bool is0299 = profile.demodulator == DemodChip::STV0299B;
      devices.i2c.setRegister(kSatDemod, 0x00, is0299 ? kStv0299bId : kStv0288Id);
      devices.i2c.setRegister(kSatDemod, 0x0F, profile.agcInverted ? 0x80 : 0x00);
      devices.i2c.setPlainReadByte(kSecondDevice, 0);
      break;
    }
    case DemodChip::terrestrial:
      devices.i2c.setRegister(kSecondDevice, 0x00, kTerrestrialId);
      break;
    case DemodChip::none:
      break;
  }
  // A current transponder taken from the receiver does not go through tuned(), so no tune delay is
  // set for it here.
  if (receiver.currentTransponder()) {
    transponder = *receiver.currentTransponder();
    hasTransponder = true;
  }
  receiver.onTune = [this](const eTransponder& tp) { tuned(tp); };
  devices.demux.setClock([] { return eApp ? eApp->nowMs() : 0; });
  receiver.setFrontendSource(this);
  // Refreshing right away makes the registers valid before the first tick.
  refresh();
  ticker.start(kRefreshMs);
}

void SignalModel::setPointingError(double azimuthDeg, double elevationDeg) {
  azimuth = azimuthDeg;
  elevation = elevationDeg;
  refresh();
}

// Lock is withheld until the delay has passed. Example: with tuneDelayMs 300 at 5,000,000 us, lock
// can come from 5,300,000 us on. The callLater refreshes exactly when the delay ends instead of
// waiting for a tick, and cancelling an earlier one means a retune restarts the wait.
void SignalModel::tuned(const eTransponder& tp) {
  transponder = tp;
  hasTransponder = true;
  const long delay = profile.signal.tuneDelayMs;
  lockableFromUs = eApp->nowUs() + static_cast<int64_t>(delay) * 1000;
  if (pendingCompletion)
    eApp->cancel(pendingCompletion);
  pendingCompletion = eApp->callLater(delay, [this] {
    pendingCompletion = 0;
    refresh();
  });
  refresh();
}

// refresh() calls applyPins after its own writes, so a pinned register keeps its bytes through
// every refresh until it is unpinned.
void SignalModel::pinRegisters(int address, int reg, const std::vector<uint8_t>& bytes) {
  pinnedRegisters[{address, reg}] = bytes;
  applyPins();
}

// The refresh rewrites the computed values over what the pin left behind.
void SignalModel::unpinRegisters(int address, int reg) {
  pinnedRegisters.erase({address, reg});
  refresh();
}

void SignalModel::pinFrontendFrequency(uint32_t kHz) {
  pinnedFrequency = kHz;
  writeFrontendFrequency();
}

// Nothing is written here: the reading getters look the value up each time they are called.
void SignalModel::pinReading(Reading reading, long value) {
  pinnedReadings[reading] = value;
}

bool SignalModel::isSatellite() const {
  return profile.demodulator == DemodChip::STV0299B || profile.demodulator == DemodChip::STV0288;
}

// Without a valid satellite transponder on a satellite chip, the loss comes from the raw pointing
// error alone. Example for lossTo: aimed at 192 with azimuth error 0, a satellite at 130 is taken
// at an azimuth offset of 0 - (130 - 192) / 10 = 6.2 degrees.
double SignalModel::lossNow(int* network, int* sourceTransponder) const {
  // Another satellite on the arc lies that much further along in azimuth, east for a larger
  // orbital position: the dish turns east (positive azimuth) to reach it.
  auto lossTo = [&](int position) {
    return signalmath::pointingLossDb(azimuth - (position - profile.signal.aimedPosition) / 10.0,
                                      elevation, profile.signal.beamwidthDeg);
  };
  // Both outputs start at -1 and stay there when no profile transponder matches. sourceTransponder
  // must be non-null whenever network is.
  if (network)
    *network = *sourceTransponder = -1;
  if (!(isSatellite() && hasTransponder && transponder.satellite.valid))
    return signalmath::pointingLossDb(azimuth, elevation, profile.signal.beamwidthDeg);
  double loss = lossTo(transponder.satellite.orbital_position);
  bool found = false;
  // Every satellite that carries the tuned frequency, polarisation and symbol rate sends into
  // the dish; the demodulator locks on the strongest. Ties go to the tuned satellite's own.
  for (size_t n = 0; n < profile.networks.size(); ++n) {
    const auto& tps = profile.networks[n].transponders;
    for (size_t t = 0; t < tps.size(); ++t) {
      const eTransponder::Satellite& s = tps[t].satellite;
      // The frequency is unsigned, so it is cast before subtracting to let the difference be
      // negative for labs.
      const long apart = static_cast<long>(s.frequency) - transponder.satellite.frequency;
      if (!s.valid || std::labs(apart) > kSameCarrierKHz ||
          (s.polarisation == 0) != (transponder.satellite.polarisation == 0) ||
          s.symbol_rate != transponder.satellite.symbol_rate)
        continue;
      const double l = lossTo(s.orbital_position);
      const bool own = s.orbital_position == transponder.satellite.orbital_position;
      // Until a match is found, the tuned satellite's own carrier is taken even though its loss
      // only equals the starting value; after that, only a strictly lower loss replaces it. So
      // among equal losses the first match wins.
      if (found ? l < loss : (own || l < loss)) {
        loss = l;
        found = true;
        if (network) {
          *network = static_cast<int>(n);
          *sourceTransponder = static_cast<int>(t);
        }
      }
    }
  }
  return loss;
}

// This is computed without jitter. `tuning` holds until lockableFromUs, and `locked` needs a
// transponder, no tune in progress and an SNR at or above the threshold.
SignalModel::Report SignalModel::report() const {
  Report r;
  r.lossDb = lossNow(&r.network, &r.sourceTransponder);
  r.snrDb = profile.signal.peakSnrDb - r.lossDb;
  r.tuning = eApp && eApp->nowUs() < lockableFromUs;
  r.hasTransponder = hasTransponder;
  r.locked = hasTransponder && !r.tuning && r.snrDb >= profile.signal.lockThresholdDb;
  r.transponder = transponder;
  return r;
}

// Lock is decided again on the jittered SNR, so near the threshold it can come and go from one
// tick to the next.
void SignalModel::refresh() {
  const Report r = report();
  const double snrDb = r.snrDb + profile.signal.jitterDb * jitter(random);
  const bool locked = r.locked && snrDb >= profile.signal.lockThresholdDb;
  // Something above the noise once a tune has settled on a transponder.
  const bool signalFound = r.hasTransponder && !r.tuning && snrDb > 0;
  lastFrontendStatus =
      signalmath::frontendStatus(signalFound, locked, snrDb - profile.signal.lockThresholdDb);
  if (isSatellite()) {
    writeSatelliteRegisters(snrDb, r.lossDb, locked);
  } else if (profile.demodulator == DemodChip::terrestrial || profile.frontendType != 0) {
    writeTerrestrial(snrDb, r.lossDb, locked);
  }
  writeFrontendFrequency();
  // Pins are applied after all computed writes so that they override them.
  applyPins();
  broadcastReceived(locked ? std::make_pair(r.network, r.sourceTransponder)
                           : std::make_pair(-1, -1));
}

// Nothing happens unless the source changes, so a steady lock does not rebuild the stream.
void SignalModel::broadcastReceived(std::pair<int, int> source) {
  if (source == broadcastSource)
    return;
  // Another satellite's carrier in place of the one locked on (the dish swung across to a
  // neighbour on the same frequency): the demodulator loses lock and takes its time to lock on
  // the new one, as after a tune.
  if (source.first >= 0 && broadcastSource.first >= 0 && eApp) {
    // Trace: while locked on A, a switch to B clears the source and empties the stream. For
    // tuneDelayMs, report() says tuning, so refresh passes {-1, -1}, which equals the cleared
    // source and returns early. Once the delay has passed, B arrives with the old source already
    // at -1, so it is taken without a second delay.
    lockableFromUs = eApp->nowUs() + static_cast<int64_t>(profile.signal.tuneDelayMs) * 1000;
    source = {-1, -1};
  }
  broadcastSource = source;
  // The demux sees the tables of the stream the demodulator is locked on, from the lock on.
  if (source.first < 0 || !isSatellite() || !eApp) {
    devices.demux.setStream({});
    return;
  }
  // The stream is built from the locked network and transponder starting at the current time.
  devices.demux.setStream(simulatedBroadcast(profile, static_cast<size_t>(source.first),
                                             static_cast<size_t>(source.second), eApp->nowMs()));
}

// level is the linear amplitude for the loss. Example: a 6 dB loss gives 10^(-0.3), about 0.5, so
// AGC1 is 20 + 60 * 0.5 = 50 percent and AGC2 is 90 - 30 = 60 percent. Without lock, the symbol
// rate and offset are 0 and the error count is 65535.
void SignalModel::writeSatelliteRegisters(double snrDb, double lossDb, bool locked) {
  const demodregisters::ChipRegisters& chip = demodregisters::registersOf(profile.demodulator);
  const double margin = snrDb - profile.signal.lockThresholdDb;
  const double level = std::pow(10.0, -lossDb / 20.0);
  I2cBusModel& bus = devices.i2c;
  const int rate = signalmath::codeRateIndex(profile.demodulator, transponder.satellite.fec);
  bus.setRegister(kSatDemod, chip.status, signalmath::statusByte(locked, margin, rate));
  bus.setRegister(kSatDemod, chip.agc1,
                  signalmath::agc1ByteForPercent(static_cast<int>(std::lround(20 + 60 * level)),
                                                 profile.agcInverted));
  putBytes(bus, chip.symbolRate,
           locked ? signalmath::symbolRateValue(transponder.satellite.symbol_rate,
                                                chip.symbolRateDivisor)
                  : 0,
           3);
  // The jitter is drawn only while locked, so lock changes which draws the later readings get, but
  // runs still repeat for the same seed and inputs.
  const double offset =
      locked ? profile.signal.carrierOffsetKHz + kOffsetJitterKHz * jitter(random) : 0.0;
  putBytes(bus, chip.offset,
           static_cast<uint16_t>(signalmath::carrierOffsetValue(offset, chip.offsetClockKHz)), 2);
  putBytes(bus, chip.agc2,
           signalmath::agc2ValueForPercent(static_cast<int>(std::lround(90 - 60 * level))), 2);
  putBytes(bus, chip.errors, locked ? signalmath::errorCount(margin) : 65535, 2);
  putBytes(bus, chip.noise, signalmath::noiseValueForSnr(snrDb), 2);
  // Bit 3 of the second device's byte is set for horizontal polarisation.
  bus.setPlainReadByte(kSecondDevice, transponder.satellite.polarisation == 0
                                          ? demodregisters::kPolarisationHorizontalBit
                                          : 0x00);
}

// These cached values are what snr(), signalStrength(), ber() and status() return when nothing is
// pinned.
void SignalModel::writeTerrestrial(double snrDb, double lossDb, bool locked) {
  const double margin = snrDb - profile.signal.lockThresholdDb;
  const uint8_t quality = signalmath::terrestrialQuality(snrDb);
  if (profile.demodulator == DemodChip::terrestrial) {
    devices.i2c.setRegister(kSecondDevice, kTerrestrialQualityRegister, quality);
  }
  // Multiplying by 257 spreads the 0-255 quality over 0-65535, since 255 * 257 = 65535.
  lastSnr = quality * 257;
  lastStrength = signalmath::terrestrialStrength(lossDb);
  lastBer = locked ? signalmath::errorCount(margin) : 65535;
  lastStatus = signalmath::terrestrialStatus(locked, margin);
}

// For a satellite, the first LNB that carries the transponder's orbital position supplies the LOF,
// with the high LOF above the threshold. Example: lof_hi 10,600,000, lof_lo 9,750,000, threshold
// 11,700,000 and f 11,778,000 give 1,178,000. With no such LNB, the raw frequency is returned.
uint32_t SignalModel::intermediateFrequency() const {
  if (!hasTransponder)
    return 0;
  if (transponder.satellite.valid) {
    const unsigned f = transponder.satellite.frequency;
    for (const eLNB& lnb : receiver.lnbs()) {
      for (const eSatellite& sat : lnb.satellites) {
        if (sat.orbital_position == transponder.satellite.orbital_position) {
          return f - (f > lnb.lof_threshold ? lnb.lof_hi : lnb.lof_lo);
        }
      }
    }
    return f;
  }
  if (transponder.terrestrial.valid) {
    return static_cast<uint32_t>(transponder.terrestrial.centre_frequency / 1000);
  }
  return static_cast<uint32_t>(transponder.cable.frequency);
}

void SignalModel::writeFrontendFrequency() {
  devices.frontend.setFrequency(pinnedFrequency ? *pinnedFrequency : intermediateFrequency());
}

// A negative reg pins the device's plain-read byte, and only the first byte of the pin is used.
// Otherwise the bytes go to consecutive registers from reg, and any beyond register 255 are
// dropped.
void SignalModel::applyPins() {
  for (const auto& [where, bytes] : pinnedRegisters) {
    const auto [address, reg] = where;
    if (reg < 0) {
      if (!bytes.empty())
        devices.i2c.setPlainReadByte(address, bytes.front());
      continue;
    }
    for (size_t i = 0; i < bytes.size() && reg + static_cast<int>(i) < 256; ++i) {
      devices.i2c.setRegister(address, reg + static_cast<int>(i), bytes[i]);
    }
  }
}

// Each reading getter returns the pinned value if there is one, and otherwise the last value the
// refresh computed.
int SignalModel::snr() {
  auto it = pinnedReadings.find(Reading::snr);
  return it != pinnedReadings.end() ? static_cast<int>(it->second) : lastSnr;
}

int SignalModel::signalStrength() {
  auto it = pinnedReadings.find(Reading::strength);
  return it != pinnedReadings.end() ? static_cast<int>(it->second) : lastStrength;
}

int SignalModel::ber() {
  auto it = pinnedReadings.find(Reading::ber);
  return it != pinnedReadings.end() ? static_cast<int>(it->second) : lastBer;
}

unsigned SignalModel::status() {
  auto it = pinnedReadings.find(Reading::status);
  return it != pinnedReadings.end() ? static_cast<unsigned>(it->second) : lastStatus;
}
