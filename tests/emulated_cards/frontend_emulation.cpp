/*
 * Answers the Linux DVB frontend ioctls for an emulated card, reading from and writing to the
 * shared CardState. answerFrontendIoctl is the single entry point: it holds the card's mutex for
 * the whole call, fails every call with ENODEV once the card is unplugged, and dispatches each
 * request to a helper. Property writes and FE_SET_FRONTEND go into the card's pending cache, and
 * the card is only retuned on DTV_TUNE or FE_SET_FRONTEND, each followed by a "tune" record line.
 * SEC calls (voltage, tone, DiSEqC, burst) update card.sec() and append lines to the card's record
 * in the order they arrive. Readings come from the card's current reading, passed through
 * statistics() or v3Readings(), so what is reported follows the configured signal.
 */
#include "frontend_emulation.h"

// clang-format off
#include <sys/ioctl.h>
#include <linux/dvb/frontend.h>
#include <linux/dvb/version.h>
// clang-format on

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

namespace emulatedcard {
namespace {

// Major version in the high byte and minor in the low byte, so 5.11 packs as 0x050B, which
// dvb-fe-tool prints as "DVB API Version 5.11".
constexpr uint32_t kApiVersion = (DVB_API_VERSION << 8) | DVB_API_VERSION_MINOR;

// Both end a call that was answered.
bool failWith(IoctlCall& call, int error) {
  // Returning true lets callers write "return failWith(...)" or use it in a ternary with
  // succeed().
  call.fail(error);
  return true;
}
bool succeed(IoctlCall& call) {
  call.complete(0);
  return true;
}

// Used only for record lines; any system other than these three prints as "other".
const char* deliveryName(uint32_t system) {
  switch (system) {
    case SYS_DVBS:
      return "DVB-S";
    case SYS_DVBS2:
      return "DVB-S2";
    case SYS_DVBT:
      return "DVB-T";
    default:
      return "other";
  }
}

// Satellite cards accept DVB-S, plus DVB-S2 only when secondGeneration is set; terrestrial cards
// accept DVB-T alone. This must agree with the DTV_ENUM_DELSYS list in getProperty.
bool supports(const CardKind& kind, uint32_t system) {
  if (kind.satellite)
    return system == SYS_DVBS || (kind.secondGeneration && system == SYS_DVBS2);
  return system == SYS_DVBT;
}

void fillInfo(const CardKind& kind, dvb_frontend_info& info) {
  // Zeroing first leaves every unset field at 0 and guarantees the name's last byte is a
  // terminator, since strncpy copies at most size - 1 bytes.
  std::memset(&info, 0, sizeof info);
  std::strncpy(info.name, kind.frontendName, sizeof info.name - 1);
  const unsigned fecs = FE_CAN_FEC_1_2 | FE_CAN_FEC_2_3 | FE_CAN_FEC_3_4 | FE_CAN_FEC_5_6 |
                        FE_CAN_FEC_7_8 | FE_CAN_FEC_AUTO | FE_CAN_INVERSION_AUTO;
  if (kind.satellite) {
    info.type = FE_QPSK;
    // Satellite frontends state their range in kHz.
    info.frequency_min = 950000;
    info.frequency_max = 2150000;
    info.frequency_stepsize = 125;
    info.symbol_rate_min = 1000000;
    info.symbol_rate_max = 45000000;
    // QPSK and the FEC set for every satellite card; FE_CAN_2G_MODULATION is added only for a
    // second-generation kind.
    info.caps = static_cast<fe_caps>(
        fecs | FE_CAN_QPSK |
        (kind.secondGeneration ? static_cast<unsigned>(FE_CAN_2G_MODULATION) : 0u));
  } else {
    info.type = FE_OFDM;
    // Terrestrial limits are in Hz: 174 to 862 MHz.
    info.frequency_min = 174000000;
    info.frequency_max = 862000000;
    info.frequency_stepsize = 166667;
    info.caps = static_cast<fe_caps>(fecs | FE_CAN_QPSK | FE_CAN_QAM_16 | FE_CAN_QAM_64 |
                                     FE_CAN_QAM_AUTO | FE_CAN_TRANSMISSION_MODE_AUTO |
                                     FE_CAN_GUARD_INTERVAL_AUTO | FE_CAN_HIERARCHY_AUTO);
  }
}

void fillParameters(const CardKind& kind, const TunedParameters& tuned,
                    dvb_frontend_parameters& p) {
  // Builds the legacy parameter struct from a TunedParameters. The caller overwrites the frequency
  // afterwards when it needs the live value.
  std::memset(&p, 0, sizeof p);
  p.frequency = tuned.frequency;
  p.inversion = INVERSION_AUTO;
  if (kind.satellite) {
    p.u.qpsk.symbol_rate = tuned.symbolRate;
    p.u.qpsk.fec_inner = static_cast<fe_code_rate>(tuned.innerFec);
  } else {
    // Only exactly 7000000 maps to 7 MHz; any other value, including 0, is reported as 8 MHz.
    p.u.ofdm.bandwidth = tuned.bandwidthHz == 7000000 ? BANDWIDTH_7_MHZ : BANDWIDTH_8_MHZ;
    p.u.ofdm.code_rate_HP = FEC_AUTO;
    p.u.ofdm.code_rate_LP = FEC_AUTO;
    p.u.ofdm.constellation = QAM_AUTO;
    p.u.ofdm.transmission_mode = TRANSMISSION_MODE_AUTO;
    p.u.ofdm.guard_interval = GUARD_INTERVAL_AUTO;
    p.u.ofdm.hierarchy_information = HIERARCHY_AUTO;
  }
}

void putStatistic(dtv_property& p, const Statistic& s) {
  // Fills exactly one measurement. Decibel values go into the signed field, every other scale into
  // the unsigned one.
  std::memset(&p.u.st, 0, sizeof p.u.st);
  p.u.st.len = 1;
  p.u.st.stat[0].scale = s.scale;
  if (s.scale == FE_SCALE_DECIBEL)
    p.u.st.stat[0].svalue = s.value;
  else
    p.u.st.stat[0].uvalue = static_cast<uint64_t>(s.value);
}

std::string statisticText(const char* name, const Statistic& s) {
  // Text for record lines. For example, a decibel CNR of 11250 becomes " cnr=11250mdB"; an
  // unrecognised scale prints "n/a".
  switch (s.scale) {
    case FE_SCALE_DECIBEL:
      return std::string(" ") + name + "=" + std::to_string(s.value) + "mdB";
    case FE_SCALE_RELATIVE:
      return std::string(" ") + name + "=" + std::to_string(s.value) + "/65535";
    case FE_SCALE_COUNTER:
      return std::string(" ") + name + "=" + std::to_string(s.value);
    default:
      return std::string(" ") + name + "=n/a";
  }
}

// One FE_GET_PROPERTY entry; false for a command the kernel refuses.
bool getProperty(CardState& card, dtv_property& p, const Statistics& st, std::string& recorded) {
  const CardKind& kind = card.kind();
  const TunedParameters& cache = card.pending();
  p.result = 0;
  // The statistic commands form one contiguous range in the header, so a single range check covers
  // all of them.
  const bool statistic = p.cmd >= DTV_STAT_SIGNAL_STRENGTH && p.cmd <= DTV_STAT_TOTAL_BLOCK_COUNT;
  if (statistic && kind.statistics == StatisticsScale::none) {
    // The old drivers fill no statistics: every one comes back empty.
    std::memset(&p.u.st, 0, sizeof p.u.st);
    // The record keeps the command number, so each empty statistic read is still visible.
    recorded += " stat" + std::to_string(p.cmd) + "=none";
    return true;
  }
  switch (p.cmd) {
    // Order matters: DVBS first, then DVBS2, which is the order dvb-fe-tool lists the supported
    // systems.
    case DTV_ENUM_DELSYS: {
      std::memset(&p.u.buffer, 0, sizeof p.u.buffer);
      uint32_t n = 0;
      if (kind.satellite) {
        p.u.buffer.data[n++] = SYS_DVBS;
        if (kind.secondGeneration)
          p.u.buffer.data[n++] = SYS_DVBS2;
      } else {
        p.u.buffer.data[n++] = SYS_DVBT;
      }
      p.u.buffer.len = n;
      return true;
    }
    case DTV_API_VERSION:
      p.u.data = kApiVersion;
      return true;
    case DTV_DELIVERY_SYSTEM:
      // Most parameters read back from the pending cache, so values set before DTV_TUNE are
      // visible at once.
      p.u.data = cache.deliverySystem;
      return true;
    case DTV_FREQUENCY:
      // The frequency comes from the card's live value rather than the cache, and it is recorded
      // so the record shows what the tool was told.
      p.u.data = card.frequencyNow();
      recorded += " frequency=" + std::to_string(p.u.data);
      return true;
    case DTV_SYMBOL_RATE:
      p.u.data = cache.symbolRate;
      return true;
    case DTV_INNER_FEC:
      p.u.data = cache.innerFec;
      return true;
    case DTV_BANDWIDTH_HZ:
      p.u.data = cache.bandwidthHz;
      return true;
    case DTV_INVERSION:
      p.u.data = INVERSION_AUTO;
      return true;
    case DTV_MODULATION:
      p.u.data = kind.satellite ? QPSK : QAM_AUTO;
      return true;
    case DTV_VOLTAGE:
      // Any stored voltage other than 18 or 13 reads back as off.
      p.u.data = card.sec().voltage == 18   ? SEC_VOLTAGE_18
                 : card.sec().voltage == 13 ? SEC_VOLTAGE_13
                                            : SEC_VOLTAGE_OFF;
      return true;
    case DTV_TONE:
      p.u.data = card.sec().toneOn ? SEC_TONE_ON : SEC_TONE_OFF;
      return true;
    case DTV_STAT_SIGNAL_STRENGTH:
      putStatistic(p, st.strength);
      recorded += statisticText("strength", st.strength);
      return true;
    case DTV_STAT_CNR:
      putStatistic(p, st.cnr);
      recorded += statisticText("cnr", st.cnr);
      return true;
    case DTV_STAT_PRE_ERROR_BIT_COUNT:
      putStatistic(p, st.preErrorBits);
      recorded += statisticText("pre_error_bits", st.preErrorBits);
      return true;
    case DTV_STAT_PRE_TOTAL_BIT_COUNT:
      // The total counts are returned but not recorded; only the error counts appear in the record
      // line.
      putStatistic(p, st.preTotalBits);
      return true;
    case DTV_STAT_POST_ERROR_BIT_COUNT:
      putStatistic(p, st.postErrorBits);
      recorded += statisticText("post_error_bits", st.postErrorBits);
      return true;
    case DTV_STAT_POST_TOTAL_BIT_COUNT:
      putStatistic(p, st.postTotalBits);
      return true;
    case DTV_STAT_ERROR_BLOCK_COUNT:
      putStatistic(p, st.errorBlocks);
      recorded += statisticText("error_blocks", st.errorBlocks);
      return true;
    case DTV_STAT_TOTAL_BLOCK_COUNT:
      putStatistic(p, st.totalBlocks);
      return true;
    default:
      // Every other command the kernel knows reads back from its cache, here as "automatic" or
      // unused.
      if (p.cmd == 0 || p.cmd > DTV_MAX_COMMAND)
        return false;
      // In-range commands not handled above read back 0, except DTV_STREAM_ID, which reads as "no
      // filter".
      p.u.data = p.cmd == DTV_STREAM_ID ? NO_STREAM_ID_FILTER : 0;
      return true;
  }
}

// Takes one reading and one statistics snapshot for the whole batch, so every entry in a call
// agrees. The first refused entry fails the whole call with EINVAL, and entries before it stay
// filled.
bool answerGetProperty(CardState& card, IoctlCall& call) {
  auto* props = call.argumentAs<dtv_properties>();
  if (!props)
    return failWith(call, EFAULT);
  if (props->num == 0 || props->num > DTV_IOCTL_MAX_MSGS)
    return failWith(call, EINVAL);
  // Maps the caller's array from the pointer stored at the props field's offset, covering num
  // entries. A null result means the memory could not be reached.
  auto* list = reinterpret_cast<dtv_property*>(call.pointee(reinterpret_cast<uint8_t*>(props),
                                                            offsetof(dtv_properties, props),
                                                            props->num * sizeof(dtv_property)));
  if (!list)
    return failWith(call, EFAULT);
  const Reading reading = card.readingNow();
  const Statistics st =
      statistics(card.kind(), reading, card.tuned(), card.signal().settings().tuneDelayMs);
  std::string recorded;
  for (uint32_t i = 0; i < props->num; ++i) {
    if (!getProperty(card, list[i], st, recorded))
      return failWith(call, EINVAL);
  }
  // Calls that only asked for uncounted values such as the API version leave no record line.
  if (!recorded.empty())
    card.record().linef("get%s snr_db=%.3f", recorded.c_str(), reading.snrDb);
  call.complete(0);
  return true;
}

void recordSec(CardState& card, const char* what) {
  card.record().line(what);
}

// Shared by FE_SET_VOLTAGE and the DTV_VOLTAGE property. An unknown value leaves the voltage
// unchanged and returns false, which the callers turn into EINVAL.
bool setVoltage(CardState& card, unsigned long value) {
  switch (value) {
    case SEC_VOLTAGE_13:
      card.sec().voltage = 13;
      recordSec(card, "voltage 13");
      return true;
    case SEC_VOLTAGE_18:
      card.sec().voltage = 18;
      recordSec(card, "voltage 18");
      return true;
    case SEC_VOLTAGE_OFF:
      card.sec().voltage = 0;
      recordSec(card, "voltage off");
      return true;
    default:
      return false;
  }
}

bool setTone(CardState& card, unsigned long value) {
  if (value != SEC_TONE_ON && value != SEC_TONE_OFF)
    return false;
  card.sec().toneOn = value == SEC_TONE_ON;
  recordSec(card, card.sec().toneOn ? "tone on" : "tone off");
  return true;
}

void recordTune(CardState& card) {
  // Reads card.tuned(), so it must run after card.tune(). Before that, it would log the previous
  // tuning.
  const TunedParameters& t = card.tuned();
  card.record().linef("tune delsys=%s frequency=%u symbol_rate=%u fec=%u bandwidth=%u",
                      deliveryName(t.deliverySystem), t.frequency, t.symbolRate, t.innerFec,
                      t.bandwidthHz);
}

// One FE_SET_PROPERTY entry: 0 or an errno.
int setProperty(CardState& card, const dtv_property& p) {
  // Writes go to the pending cache only; nothing takes effect until DTV_TUNE.
  TunedParameters& cache = card.pending();
  switch (p.cmd) {
    case DTV_CLEAR: {
      // DTV_CLEAR resets every cached parameter but keeps the delivery system, so a following tune
      // still knows its system.
      const uint32_t system = cache.deliverySystem;
      cache = TunedParameters{};
      cache.deliverySystem = system;
      return 0;
    }
    case DTV_TUNE:
      // Tune first, then record, because recordTune logs the tuned parameters.
      card.tune(Clock::now());
      recordTune(card);
      return 0;
    case DTV_DELIVERY_SYSTEM:
      if (!supports(card.kind(), p.u.data))
        return EINVAL;
      cache.deliverySystem = p.u.data;
      return 0;
    case DTV_FREQUENCY:
      cache.frequency = p.u.data;
      return 0;
    case DTV_SYMBOL_RATE:
      cache.symbolRate = p.u.data;
      return 0;
    case DTV_INNER_FEC:
      cache.innerFec = p.u.data;
      return 0;
    case DTV_BANDWIDTH_HZ:
      cache.bandwidthHz = p.u.data;
      return 0;
    case DTV_VOLTAGE:
      if (!card.kind().satellite)
        return EOPNOTSUPP;
      return setVoltage(card, p.u.data) ? 0 : EINVAL;
    case DTV_TONE:
      if (!card.kind().satellite)
        return EOPNOTSUPP;
      return setTone(card, p.u.data) ? 0 : EINVAL;
    default:
      // Known but unhandled commands are accepted silently.
      return p.cmd == 0 || p.cmd > DTV_MAX_COMMAND ? EINVAL : 0;
  }
}

// Entries are applied in order, and the first error ends the call. Entries before it, including a
// DTV_TUNE, have already taken effect.
bool answerSetProperty(CardState& card, IoctlCall& call) {
  auto* props = call.argumentAs<dtv_properties>();
  if (!props)
    return failWith(call, EFAULT);
  if (props->num == 0 || props->num > DTV_IOCTL_MAX_MSGS)
    return failWith(call, EINVAL);
  auto* list = reinterpret_cast<dtv_property*>(call.pointee(reinterpret_cast<uint8_t*>(props),
                                                            offsetof(dtv_properties, props),
                                                            props->num * sizeof(dtv_property)));
  if (!list)
    return failWith(call, EFAULT);
  for (uint32_t i = 0; i < props->num; ++i) {
    const int error = setProperty(card, list[i]);
    if (error)
      return failWith(call, error);
  }
  call.complete(0);
  return true;
}

bool answerDiseqc(CardState& card, IoctlCall& call) {
  auto* cmd = call.argumentAs<dvb_diseqc_master_cmd>();
  if (!cmd)
    return failWith(call, EFAULT);
  // A DiSEqC master command must be 3 to 6 bytes; anything else is refused before it is recorded.
  if (cmd->msg_len < 3 || cmd->msg_len > 6)
    return failWith(call, EINVAL);
  std::string bytes;
  char hex[4];
  for (int i = 0; i < cmd->msg_len; ++i) {
    // Each byte becomes a space and two uppercase hex digits, which fits hex[4] with its
    // terminator. For example, E0 10 38 F7 records as "diseqc E0 10 38 F7".
    std::snprintf(hex, sizeof hex, " %02X", cmd->msg[i]);
    bytes += hex;
  }
  card.record().line("diseqc" + bytes);
  call.complete(0);
  return true;
}

template <class T>
bool answerValue(IoctlCall& call, T value) {
  // Writes the value into the caller's argument memory; EFAULT if that memory cannot be reached.
  T* out = call.argumentAs<T>();
  if (!out)
    return failWith(call, EFAULT);
  *out = value;
  call.complete(0);
  return true;
}

bool answerReading(CardState& card, IoctlCall& call) {
  const CardKind& kind = card.kind();
  // Only kinds with v3 readings answer these; the others refuse with EOPNOTSUPP, as a driver
  // without these callbacks would.
  if (!kind.v3Readings)
    return failWith(call, EOPNOTSUPP);
  const Reading reading = card.readingNow();
  // The register values are derived from the same reading, so SNR, strength and BER in one call
  // all describe one moment.
  const V3Readings v = v3Readings(kind, reading, card.registersNow(reading));
  switch (call.request()) {
    case FE_READ_SNR:
      card.record().linef("read-snr %u snr_db=%.3f", v.snr, reading.snrDb);
      return answerValue<uint16_t>(call, v.snr);
    case FE_READ_SIGNAL_STRENGTH:
      card.record().linef("read-strength %u snr_db=%.3f", v.strength, reading.snrDb);
      return answerValue<uint16_t>(call, v.strength);
    case FE_READ_BER:
      card.record().linef("read-ber %u snr_db=%.3f", v.ber, reading.snrDb);
      return answerValue<uint32_t>(call, v.ber);
    default:
      // The STV0299's driver counts bit errors, not blocks, unless told otherwise.
      if (kind.chip == DemodChip::STV0299B)
        return failWith(call, ENOSYS);
      return answerValue<uint32_t>(call, 0);
  }
}

}  // namespace

bool answerFrontendIoctl(CardState& card, IoctlCall& call) {
  const unsigned long request = call.request();
  // Held for the whole call, so a tune, a SEC change or a reading never interleaves with another
  // ioctl on the same card.
  std::lock_guard<std::mutex> lock(card.mutex());
  if (card.unplugged()) {
    // The driver's frontend is gone with the card: every call on a descriptor left open.
    call.fail(ENODEV);
    return true;
  }
  const CardKind& kind = card.kind();
  switch (request) {
    case FE_GET_INFO: {
      dvb_frontend_info info;
      fillInfo(kind, info);
      return answerValue(call, info);
    }
    case FE_READ_STATUS: {
      const Reading reading = card.readingNow();
      const unsigned status = card.statusNow();
      // Each status poll is recorded with the SNR at that instant.
      card.record().linef("status 0x%02x snr_db=%.3f", status, reading.snrDb);
      return answerValue<uint32_t>(call, status);
    }
    case FE_GET_PROPERTY:
      return answerGetProperty(card, call);
    case FE_SET_PROPERTY:
      return answerSetProperty(card, call);
    case FE_READ_SNR:
    case FE_READ_SIGNAL_STRENGTH:
    case FE_READ_BER:
    case FE_READ_UNCORRECTED_BLOCKS:
      return answerReading(card, call);
    case FE_GET_FRONTEND: {
      dvb_frontend_parameters p;
      fillParameters(kind, card.tuned(), p);
      // The live frequency replaces the tuned one, as in the DTV_FREQUENCY property read.
      p.frequency = card.frequencyNow();
      card.record().linef("get-frontend frequency=%u", p.frequency);
      return answerValue(call, p);
    }
    case FE_SET_FRONTEND: {
      auto* p = call.argumentAs<dvb_frontend_parameters>();
      if (!p)
        return failWith(call, EFAULT);
      TunedParameters& cache = card.pending();
      // For a terrestrial kind only the frequency is taken; its bandwidth stays as cached.
      cache.frequency = p->frequency;
      if (kind.satellite) {
        cache.symbolRate = p->u.qpsk.symbol_rate;
        cache.innerFec = p->u.qpsk.fec_inner;
      }
      card.tune(Clock::now());
      recordTune(card);
      call.complete(0);
      return true;
    }
    case FE_GET_EVENT: {
      unsigned status = 0;
      TunedParameters parameters;
      // A blocking descriptor would wait in the kernel for the next event; the emulation cannot
      // hold the caller, so it answers as for a non-blocking one.
      if (!card.popEvent(status, parameters))
        return failWith(call, EWOULDBLOCK);
      dvb_frontend_event event;
      std::memset(&event, 0, sizeof event);
      event.status = static_cast<fe_status>(status);
      fillParameters(kind, parameters, event.parameters);
      return answerValue(call, event);
    }
    // Accepted with no effect.
    case FE_SET_FRONTEND_TUNE_MODE:
      call.complete(0);
      return true;
    case FE_SET_VOLTAGE:
      if (!kind.satellite)
        return failWith(call, EOPNOTSUPP);
      // Both succeed and failWith return true, so either branch ends the call as answered.
      return setVoltage(card, call.value()) ? succeed(call) : failWith(call, EINVAL);
    case FE_SET_TONE:
      if (!kind.satellite)
        return failWith(call, EOPNOTSUPP);
      return setTone(card, call.value()) ? succeed(call) : failWith(call, EINVAL);
    case FE_ENABLE_HIGH_LNB_VOLTAGE:
      if (!kind.satellite)
        return failWith(call, EOPNOTSUPP);
      card.record().linef("high-voltage %lu", call.value());
      call.complete(0);
      return true;
    case FE_DISEQC_SEND_MASTER_CMD:
      if (!kind.satellite)
        return failWith(call, EOPNOTSUPP);
      return answerDiseqc(card, call);
    case FE_DISEQC_SEND_BURST: {
      if (!kind.satellite)
        return failWith(call, EOPNOTSUPP);
      const unsigned long burst = call.value();
      // Only the two mini-DiSEqC burst positions are valid; they are recorded as "burst A" or
      // "burst B".
      if (burst != SEC_MINI_A && burst != SEC_MINI_B)
        return failWith(call, EINVAL);
      card.record().line(burst == SEC_MINI_A ? "burst A" : "burst B");
      call.complete(0);
      return true;
    }
    case FE_DISEQC_RESET_OVERLOAD:
    case FE_DISEQC_RECV_SLAVE_REPLY:
    case FE_DISHNETWORK_SEND_LEGACY_CMD:
      call.fail(EOPNOTSUPP);
      return true;
    default:
      // An unrecognised request is recorded and left unanswered; the false return tells the caller
      // it was not handled here.
      card.record().linef("unknown-ioctl 0x%08lx", request);
      return false;
  }
}

}  // namespace emulatedcard
