#include "pc_receiver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "demod_registers.h"
#include "diseqc.h"
#include "host/emainloop.h"
#include "input/shown_text.h"
#include "installation.h"
#include "statistics_registers.h"

namespace {
// How often a card that is gone is looked for, and how long the panel says it came back.
constexpr long kWatchMs = 1000;
constexpr int64_t kBackNoteMs = 10000;

CardCalls& systemCalls() {
  static SystemCardCalls calls;
  return calls;
}

std::string numbersOf(const FrontendNode& node) {
  return std::to_string(node.adapter) + "/" + std::to_string(node.frontend);
}

std::string frontendsText(const std::vector<FrontendNode>& all) {
  std::string text;
  for (const FrontendNode& node : all)
    text += (text.empty() ? "" : ", ") + numbersOf(node);
  return text;
}
}  // namespace

std::unique_ptr<PcReceiver> PcReceiver::open(const PcSetup& setup, std::string* error) {
  FrontendNode node;
  std::vector<FrontendNode> all;
  if (!findFrontend(setup.adapter, setup.frontend, &node, &all)) {
    if (all.empty()) {
      *error = "no DVB adapter found: no frontend under /dev/dvb (is the card's driver loaded?)";
    } else {
      *error = "no adapter " + std::to_string(setup.adapter) + " frontend " +
               std::to_string(setup.frontend) + ": this computer has " + frontendsText(all) +
               " (adapter/frontend)";
    }
    return nullptr;
  }
  return openFrontend(systemCalls(), setup, node, error);
}

std::unique_ptr<PcReceiver> PcReceiver::openFrontend(CardCalls& io, const PcSetup& setup,
                                                     const FrontendNode& node, std::string* error) {
  // What the user described is read first: its faults need no card.
  Installation installation;
  if (!installationFromSetup(setup, &installation, error))
    return nullptr;
  // Read-write, so the tuner may tune, and the driver keeps the demodulator awake while this
  // stays open; non-blocking, so that taking the frontend's events never waits.
  CardFd fd(io, io.open(node.devicePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    *error = openFailure(node.devicePath, errno);
    return nullptr;
  }
  FrontendFacts facts;
  if (learnFrontend(io, setup.sysRoot, node, fd.get(), &facts) < 0) {
    *error = shownPath(node.devicePath) + ": FE_GET_INFO: " + std::strerror(errno);
    return nullptr;
  }
  ReceiverDescription description;
  if (!describeReceiver(installation, facts.abilities, &description, error))
    return nullptr;
  return std::unique_ptr<PcReceiver>(
      new PcReceiver(io, std::move(fd), std::move(facts), std::move(description), setup.sysRoot));
}

std::vector<std::string> PcReceiver::listAdapters(const std::string& sysRoot) {
  return ::listAdapters(systemCalls(), sysRoot);
}

PcReceiver::PcReceiver(CardCalls& deviceIo, CardFd frontend, FrontendFacts facts,
                       ReceiverDescription description, std::string sysRootPath)
    : io(deviceIo),
      frontendFd(std::move(frontend)),
      frontendFacts(std::move(facts)),
      described(std::move(description)),
      control(deviceIo, frontendFd.get()),
      cardTuner(std::make_unique<PcTuner>(control, described.plan)),
      sysRoot(std::move(sysRootPath)) {
  PcDeviceConfig config;
  config.frontendFd = frontendFd.get();
  config.frontendType = frontendFacts.abilities.type;
  // The seam uses the path to tell, before its first refresh, whether the card reports dB; of
  // a card that gives no CNR before lock nothing is known yet, and saying "no dB" would be
  // wrong for most. From its first refresh on the seam goes by the scale the card gives.
  config.path = frontendFacts.cnrScaleKnown ? frontendFacts.path : ReadingPath::statisticsDb;
  config.i2cDevice = frontendFacts.i2cDevice;
  config.chip = frontendFacts.abilities.chip;
  PcTuner* tunerOfCard = cardTuner.get();
  config.lnbVoltage = [tunerOfCard] { return tunerOfCard->lnbVoltage(); };
  config.requestedFrequency = [tunerOfCard] { return tunerOfCard->requestedFrequency(); };
  devices = std::make_unique<PcDevices>(std::move(config), deviceIo);
  // Most drivers give a CNR only once locked: the first lock tells dB from relative.
  cardTuner->setLockListener([this] {
    if (frontendFacts.cnrScaleKnown)
      return;
    bool known = false;
    const ReadingPath path = statisticsPath(io, frontendFd.get(), &known);
    if (known) {
      frontendFacts.path = path;
      frontendFacts.cnrScaleKnown = true;
    }
  });
}

PcReceiver::~PcReceiver() {
  // A loop that is gone took its calls with it.
  if (watchCall && watchLoop && eApp == watchLoop)
    watchLoop->cancel(watchCall);
  // A receiver still installed is alive (it uninstalls itself as it goes).
  if (installedInto && StandInReceiver::installed() == installedInto) {
    if (installedInto->currentTuner() == cardTuner.get())
      installedInto->setTuner(nullptr);
    installedInto->setFrontendSource(nullptr);
  }
  // The seam first, while the frontend it reads is still open; the tuner, then the frontend.
  devices.reset();
  cardTuner.reset();
  frontendFd.reset();
}

void PcReceiver::install(StandInReceiver& receiver) {
  fillReceiver(described, receiver);
  receiver.setTuner(cardTuner.get());
  receiver.setFrontendSource(devices.get());
  installedInto = &receiver;
  watchLoop = eApp;
  if (watchLoop && !watchCall)
    watchCall = watchLoop->callLater(kWatchMs, [this] { watchCard(); });
}

void PcReceiver::watchCard() {
  watchCall = 0;
  if (devices->cardGone() && ::access(frontendFacts.node.devicePath.c_str(), F_OK) == 0)
    reattach();
  if (watchLoop && eApp == watchLoop)
    watchCall = watchLoop->callLater(kWatchMs, [this] { watchCard(); });
}

bool PcReceiver::reattach() {
  const FrontendNode& node = frontendFacts.node;
  CardFd fd(io, io.open(node.devicePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid())
    return false;  // not ready yet: the next look
  // The bus of a card plugged back in may have another number.
  std::string bus;
  if (frontendFacts.path == ReadingPath::registers) {
    for (const std::string& candidate : i2cBusesOf(sysRoot, node.sysPath)) {
      bool combined = true;
      if (probeDemodulator(io, candidate, &combined) != DemodChip::none) {
        bus = candidate;
        frontendFacts.combinedTransfers = combined;
        break;
      }
    }
    frontendFacts.i2cDevice = bus;
  }
  // The seam and the tuner leave the old descriptor before it closes.
  devices->reattach(fd.get(), bus);
  control.setDescriptor(fd.get());
  frontendFd = std::move(fd);
  cardTuner->retune();
  backNoteUntilMs = eApp ? eApp->nowMs() + kBackNoteMs : 0;
  return true;
}

DeviceSeam& PcReceiver::seam() {
  return *devices;
}

eFrontendSource& PcReceiver::frontendSource() {
  return *devices;
}

OssAudioModel& PcReceiver::audio() {
  return devices->audio();
}

int PcReceiver::noiseRegister() const {
  if (frontendFacts.abilities.type != 0)
    return -1;
  const DemodChip chip = frontendFacts.path == ReadingPath::registers ? frontendFacts.abilities.chip
                                                                      : cardmath::kEmulatedChip;
  return demodregisters::registersOf(chip).noise;
}

std::string PcReceiver::adapterText() const {
  const FrontendNode& node = frontendFacts.node;
  return "adapter " + numbersOf(node) + (node.bus.empty() ? "" : " (" + node.bus + ")");
}

std::string PcReceiver::pathText() const {
  const std::string name = readingPathName(frontendFacts.path, frontendFacts.cnrScaleKnown);
  if (frontendFacts.path == ReadingPath::registers && !frontendFacts.combinedTransfers)
    return name + ", in split transfers: the bus has no combined ones";
  return reportsNoDb() ? name + ": this card reports no dB" : name;
}

bool PcReceiver::reportsNoDb() const {
  // Many cards give no CNR before they lock: until then nothing is known.
  return frontendFacts.path == ReadingPath::statisticsRelative && frontendFacts.cnrScaleKnown;
}

std::string PcReceiver::lnbText(int orbitalPosition) const {
  eTransponder probe;
  probe.satellite.orbital_position = orbitalPosition;
  const SatelliteFeed* feed = described.plan.feedFor(probe);
  if (!feed)
    return "";
  return feed->lnb.name + ", " +
         (feed->diseqcPort == kNoDiseqc ? std::string("no DiSEqC")
                                        : "DiSEqC port " + diseqcPortName(feed->diseqcPort));
}

std::string PcReceiver::trouble() const {
  std::string line = devices->trouble();
  if (line.empty())
    line = cardTuner->trouble();
  if (line.empty() && eApp && eApp->nowMs() < backNoteUntilMs)
    line = "the card is back: reopened and tuned again";
  return line;
}

int PcReceiver::openDescriptors() const {
  return devices ? devices->openDescriptors() : 0;
}
