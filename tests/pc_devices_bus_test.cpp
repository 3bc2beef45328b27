// The satellite finder on a card whose demodulator answers on an I2C bus: the window's own
// readers reach the (fake) chip's registers through PcDevices, each register in one combined
// transfer on a bus kept open, the polarisation byte at 0x08 is the seam's, and an unplugged
// card reads as no signal, its bus tried once.

#include <fcntl.h>

#include <string>
#include <vector>

#include "pc_finder_fixture.h"
#include "seam/device_requests.h"

namespace {

class PcBusTest : public PcFinderFixture {
 protected:
  PcBusTest() {
    lockedCard();
    // An STV0299 locked on a 27.5 MSym/s 2/3 carrier at 12.3 dB.
    card.chip[0x00] = 0xA1;
    card.chip[0x0F] = 0x00;
    card.chip[0x1B] = 0x98;  // lock, FEC, sync; code rate index 0: 2/3
    card.chip[0x16] = 0x40;
    card.setChipWord(0x18, 0x8000);
    card.setChipWord(0x1D, 77);
    card.setChipWord(0x22, 0);
    card.setChipWord(0x24, 4032);  // 12.3456 dB
    card.chip[0x1F] = 0x50;        // 5242880: 27.500 kSym at 190.65018
    card.chip[0x20] = 0x00;
    card.chip[0x21] = 0x00;
  }

  PcDeviceConfig busConfig(DemodChip chip) {
    PcDeviceConfig c = config(ReadingPath::registers);
    c.i2cDevice = FakeCard::kBusPath;
    c.chip = chip;
    return c;
  }
};

TEST_F(PcBusTest, TheChipIsIdentifiedByTheProbeEvenWhileItStillSleeps) {
  struct Case {
    const char* what;
    DemodChip probed;
    uint8_t register0;
    int demodType;
  };
  const Case cases[] = {
      {"awake STV0299", DemodChip::STV0299B, 0xA1, 0},
      {"STV0299 still in standby", DemodChip::STV0299B, 0x80, 0},
      {"STV0288", DemodChip::STV0288, 0x11, 1},
      // Without a probe the chip's own byte decides, standby or not.
      {"unprobed STV0299 in standby", DemodChip::none, 0x80, 1},
      {"unprobed STV0299", DemodChip::none, 0xA1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    use(busConfig(c.probed));
    card.chip[0x00] = c.register0;
    w->demodType = -1;
    identifySatelliteDemodulator(*w);
    EXPECT_EQ(w->demodType, c.demodType);
    EXPECT_EQ(pc->openDescriptors(), 0);
    // The card's bus stays open for the life of the seam.
    EXPECT_EQ(card.openBusDescriptors(), 1);
  }
  // A failed transfer is not answered from the probe. The register number goes to the chip
  // with the read, as one transfer, so it is the read that fails.
  card.chipError = ENXIO;
  DeviceSeam& pcSeam = *pc;
  const int fd = pcSeam.open(devpath::kI2cBus, O_RDWR | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pcSeam.ioctl(fd, kI2cSlaveForce, reinterpret_cast<void*>(uintptr_t{0x68})), 0);
  const unsigned char reg = 0;
  unsigned char id = 0x55;
  EXPECT_EQ(pcSeam.write(fd, &reg, 1), 1);
  EXPECT_EQ(pcSeam.read(fd, &id, 1), -1);
  EXPECT_EQ(id, 0x55);
  EXPECT_EQ(pcSeam.close(fd), 0);
}

TEST_F(PcBusTest, TheFindersTransfersReachTheChipAndThePolarisationIsTheSeams) {
  use(busConfig(DemodChip::STV0299B));
  identifySatelliteDemodulator(*w);
  ASSERT_EQ(w->demodType, 0);
  ASSERT_EQ(card.busOpens, 1);
  card.busOpens = 0;
  card.busCalls = 0;
  card.combinedReads = 0;
  refresh();
  EXPECT_EQ(text(w->snrNum), "12.3dB");
  EXPECT_TRUE(w->lockBox->isChecked());
  EXPECT_TRUE(w->syncBox->isChecked());
  EXPECT_EQ(text(w->fecBox), "FEC 2/3");
  EXPECT_EQ(text(w->agcNum), "50%");
  EXPECT_EQ(text(w->berNum), "77");
  EXPECT_EQ(text(w->symNum), " 27.500 kSym");
  EXPECT_EQ(text(w->freqNum), " 11746.000 MHz/H");
  volts = 13;
  refresh();
  EXPECT_EQ(text(w->freqNum), " 11746.000 MHz/V");

  // Seven registers per refresh, each one combined transfer on the bus opened once; the
  // polarisation byte never reaches the card's bus, whose other devices the module cannot
  // select, and nothing else does.
  EXPECT_EQ(card.busOpens, 0);
  EXPECT_EQ(card.combinedReads, 14);
  EXPECT_EQ(card.busCalls, 14);
  EXPECT_TRUE(card.selectedAddresses.empty());
  EXPECT_EQ(card.busOpenFlags, std::vector<int>{O_RDWR | O_NONBLOCK | O_CLOEXEC});
  EXPECT_EQ(card.openBusDescriptors(), 1);
  EXPECT_EQ(pc->openDescriptors(), 0);
  // The chip's registers come from the chip, not from the statistics, and so does the carrier's
  // state in the kernel's words: the kernel is asked for the frequency alone, once a refresh.
  EXPECT_EQ(card.statisticsReads, 0);
  EXPECT_EQ(card.statusReads, 0);
  EXPECT_EQ(card.frequencyReads, 2);
  ASSERT_TRUE(pc->carrierStatus());
  EXPECT_EQ(*pc->carrierStatus(),
            static_cast<uint32_t>(FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_SYNC |
                                  FE_HAS_LOCK));
  EXPECT_EQ(pc->trouble(), "");
}

TEST_F(PcBusTest, TheKernelsStatusIsTheDriversReadingOfTheRegistersTheFinderRead) {
  // The chip's carrier bit ticks the finder's Lock box, but its driver would report the inner
  // code and sync as not there: the carrier's state is the kernel's, worked out from the
  // registers the module read (as stv0299.c and stv0288.c do), with no call of its own.
  struct Case {
    const char* what;
    DemodChip chip;
    int statusRegister;
    uint8_t status;
    uint16_t agc2;  // the STV0299's AGC2 word at 0x18; the STV0288's driver reads none
    uint32_t bits;
  };
  const Case cases[] = {
      {"STV0299, the carrier alone", DemodChip::STV0299B, 0x1B, 0x80, 0x8000,
       FE_HAS_SIGNAL | FE_HAS_CARRIER},
      {"STV0299, no AGC", DemodChip::STV0299B, 0x1B, 0x00, 0xFF00, 0},
      {"STV0299, locked", DemodChip::STV0299B, 0x1B, 0x9A, 0x2000, 0x1F},
      {"STV0288, the carrier alone", DemodChip::STV0288, 0x24, 0x80, 0xFF00,
       FE_HAS_SIGNAL | FE_HAS_CARRIER},
      {"STV0288, locked: its driver never says sync", DemodChip::STV0288, 0x24, 0x98, 0x8000,
       FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_LOCK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    use(busConfig(c.chip));
    card.chip[0x00] = c.chip == DemodChip::STV0288 ? 0x11 : 0xA1;
    identifySatelliteDemodulator(*w);
    EXPECT_FALSE(pc->carrierStatus()) << "nothing read yet";
    EXPECT_EQ(pc->frequencyReadBack(), 0u);
    card.chip[static_cast<size_t>(c.statusRegister)] = c.status;
    if (c.chip == DemodChip::STV0299B)
      card.setChipWord(0x18, c.agc2);
    // What the kernel would say if asked: never asked on this path.
    card.status = FE_HAS_SIGNAL;
    card.statusReads = 0;
    card.frequency = 1994500;
    requestedKHz = 1996000;
    refresh();
    EXPECT_EQ(w->lockBox->isChecked(), (c.status & 0x80) != 0);
    ASSERT_TRUE(pc->carrierStatus());
    EXPECT_EQ(*pc->carrierStatus(), c.bits);
    EXPECT_EQ(card.statusReads, 0);
    EXPECT_EQ(pc->frequencyReadBack(), 1994500u);
  }
  // A chip that stops answering tells nothing, rather than its last state; a frontend that
  // stops answering has no read-back.
  card.frontendError = EIO;
  refresh();
  EXPECT_TRUE(pc->carrierStatus()) << "the chip still answers";
  EXPECT_EQ(pc->frequencyReadBack(), 0u);
  card.chipError = EIO;
  refresh();
  EXPECT_FALSE(pc->carrierStatus());
}

TEST_F(PcBusTest, OtherAddressesStayOffTheCardsBus) {
  use(busConfig(DemodChip::STV0299B));
  DeviceSeam& pcSeam = *pc;
  const int fd = pcSeam.open(devpath::kI2cBus, O_RDWR | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  for (uintptr_t address : {0x60, 0x50, 0x61}) {
    SCOPED_TRACE(address);
    ASSERT_EQ(pcSeam.ioctl(fd, kI2cSlaveForce, reinterpret_cast<void*>(address)), 0);
    unsigned char byte = 0;
    EXPECT_EQ(pcSeam.write(fd, &byte, 1), -1);
    EXPECT_EQ(pcSeam.read(fd, &byte, 1), -1);
  }
  EXPECT_TRUE(card.selectedAddresses.empty());
  EXPECT_EQ(card.combinedReads, 0);
  EXPECT_EQ(pcSeam.ioctl(fd, kI2cSlaveForce + 1, nullptr), -1);
  EXPECT_EQ(pcSeam.close(fd), 0);
  EXPECT_EQ(card.openBusDescriptors(), 1);
}

TEST_F(PcBusTest, ABusWithoutCombinedTransfersSelectsOnceAndReadsInTwoSteps) {
  card.combinedTransfers = false;
  use(busConfig(DemodChip::STV0299B));
  identifySatelliteDemodulator(*w);
  refresh();
  card.busCalls = 0;
  card.selectedAddresses.clear();
  refresh();
  EXPECT_EQ(text(w->snrNum), "12.3dB");
  EXPECT_EQ(text(w->symNum), " 27.500 kSym");
  EXPECT_TRUE(w->lockBox->isChecked());
  // A write and a read per register, on the address selected once when the bus was opened.
  EXPECT_EQ(card.busCalls, 14);
  EXPECT_TRUE(card.selectedAddresses.empty());
  EXPECT_EQ(card.busOpens, 1);
  EXPECT_EQ(pc->trouble().rfind("the card's bus takes no combined transfers", 0), 0u)
      << pc->trouble();
}

TEST_F(PcBusTest, UnpluggedTheFindersReadsFailAsTheyWouldAndNothingLeaks) {
  use(busConfig(DemodChip::STV0299B));
  identifySatelliteDemodulator(*w);
  refresh();
  ASSERT_TRUE(w->lockBox->isChecked());

  card.unplug();
  card.busCalls = 0;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    refresh();
    // No signal, as a card with none reads: no figure a failed read would make.
    EXPECT_FALSE(w->lockBox->isChecked());
    EXPECT_FALSE(w->fecBox->isChecked());
    EXPECT_EQ(text(w->snrNum), "0.0dB");
    EXPECT_EQ(text(w->berNum), "65535");
    EXPECT_EQ(text(w->symNum), " 0.000 kSym");
    EXPECT_EQ(text(w->agcNum), "0%");
    EXPECT_EQ(text(w->freqNum).rfind(" ----- MHz/", 0), 0u) << text(w->freqNum);
    EXPECT_EQ(pc->trouble(), "the card is gone: no signal");
  }
  // The bus was tried once, which told the card is gone, and its descriptor closed; not again
  // while the frontend says the card is still away (its number may go to another adapter).
  EXPECT_EQ(card.busCalls, 2);
  EXPECT_EQ(card.busOpens, 1);
  EXPECT_EQ(pc->openDescriptors(), 0);
  EXPECT_EQ(card.openBusDescriptors(), 0);
  EXPECT_FALSE(card.frontendClosed);

  // Back on the same nodes: the frontend answers at the next refresh, and the bus reads at the
  // one after.
  card.plugIn();
  refresh();
  refresh();
  EXPECT_TRUE(w->lockBox->isChecked());
  EXPECT_EQ(card.busOpens, 2);
  EXPECT_EQ(text(w->snrNum), "12.3dB");
  EXPECT_EQ(pc->trouble(), "");
}

TEST_F(PcBusTest, AChipThatDoesNotAcknowledgeIsNoUnpluggedCard) {
  use(busConfig(DemodChip::STV0299B));
  card.chipError = ENXIO;
  refresh();
  EXPECT_FALSE(w->lockBox->isChecked());
  EXPECT_EQ(pc->trouble().rfind("the demodulator does not answer on /dev/i2c-3: ", 0), 0u)
      << pc->trouble();
  EXPECT_EQ(card.openBusDescriptors(), 1);
  card.chipError = 0;
  refresh();
  EXPECT_TRUE(w->lockBox->isChecked());
  EXPECT_EQ(pc->trouble(), "");
}

TEST_F(PcBusTest, DescriptorsLeftOpenWhenTheSeamGoesAreClosedOnTheCard) {
  use(busConfig(DemodChip::STV0299B));
  ASSERT_GE(pc->open(devpath::kI2cBus, O_RDWR), 0);
  ASSERT_GE(pc->open(devpath::kI2cBus, O_RDWR), 0);
  // One descriptor of the card's bus serves every one of the module's.
  EXPECT_EQ(card.openBusDescriptors(), 1);
  EXPECT_EQ(pc->openDescriptors(), 2);
  installed.reset();
  pc.reset();
  EXPECT_EQ(card.openBusDescriptors(), 0);
  EXPECT_FALSE(card.frontendClosed);
}

}  // namespace
