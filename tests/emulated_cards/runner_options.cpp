/*
 * Parses the runner's command line into RunnerOptions and builds the usage text. Options are read
 * in order until "--", and everything after it becomes the command. Each value is checked as it is
 * read, and the first problem ends the parse with a one-line error. After the loop, rules that tie
 * options together are checked, and a run without an adapter still gets a card kind.
 */
#include "runner_options.h"

#include <cstdlib>

namespace emulatedcard {
namespace {

// The whole text must be a number: empty text fails, and "12dB" fails because end stops short of
// the terminator.
bool number(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && !*end;
}

// Base 10 with inclusive bounds; for example, "256" for --i2c-bus fails and "255" passes.
bool whole(const std::string& text, long& value, long min, long max) {
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && !*end && value >= min && value <= max;
}

}  // namespace

std::string runnerUsage() {
  std::string kinds;
  // Joins the kind names with ", " for the --card line.
  for (const std::string& k : cardKindOptions())
    kinds += (kinds.empty() ? "" : ", ") + k;
  return "usage: emulated_card --card KIND [options] -- COMMAND ARGS...\n"
         "Runs COMMAND under umockdev's preload with an emulated DVB card.\n"
         "  --card KIND             " +
         kinds +
         "\n"
         "  --snr-db X              the signal's SNR in dB (default 12)\n"
         "  --snr-steps MS:DB,...   the SNR over time, in ms from each tune\n"
         "  --lock-threshold-db X   lock at or above this SNR (default 4)\n"
         "  --tune-delay-ms MS      from a tune to lock (default 150)\n"
         "  --offset-khz X          the carrier offset the chip reports (default 0)\n"
         "  --i2c-bus N             the card's bus is /dev/i2c-N (default 3)\n"
         "  --i2c-driver-bound      I2C_SLAVE on the demodulator answers EBUSY\n"
         "  --i2c-driver-polls      the driver reads the status register between any two\n"
         "                          separate transfers, moving the chip's register pointer\n"
         "  --i2c-single-transfers  the bus has no I2C_FUNC_I2C: I2C_RDWR is EOPNOTSUPP\n"
         "  --replug-after MS       with --fault unplug-after: plugged back in MS later\n"
         "  --fault eacces|ebusy|no-chip|unplug-after MS\n"
         "  --no-adapter            a machine with no DVB device\n"
         "  --record FILE           what the card was asked and answered, with times\n"
         "  --timeout-ms MS         stop COMMAND after this long (default 60000; exit 124)\n"
         "Exit: COMMAND's exit code, 128+N if a signal N ended it, 124 on the timeout,\n"
         "125 when the runner itself cannot start.\n";
}

std::optional<RunnerOptions> parseRunnerOptions(const std::vector<std::string>& args,
                                                std::string& error) {
  RunnerOptions o;
  size_t i = 0;
  // Takes the next argument and advances i past it, so the loop does not read it as an option. At
  // the end of the list, it sets an error naming the option.
  auto value = [&](std::string& out) {
    if (i + 1 >= args.size()) {
      error = args[i] + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    double d = 0;
    long n = 0;
    if (a == "--") {
      // Everything after "--" goes to the command, including words that look like options.
      o.command.assign(args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (a == "--card") {
      if (!value(v))
        return std::nullopt;
      o.kind = findCardKind(v);
      if (!o.kind) {
        error = "no card kind \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--snr-db") {
      if (!value(v))
        return std::nullopt;
      if (!number(v, d)) {
        error = "--snr-db wants a number of dB";
        return std::nullopt;
      }
      // A single SNR replaces any earlier --snr-steps with one step at time 0; whichever of the
      // two comes last wins.
      o.signal.steps = {{0, d}};
    } else if (a == "--snr-steps") {
      if (!value(v))
        return std::nullopt;
      auto steps = parseSnrSteps(v);
      if (!steps) {
        error = "--snr-steps wants MS:DB,MS:DB,...";
        return std::nullopt;
      }
      // Replaces any earlier --snr-db the same way.
      o.signal.steps = *steps;
    } else if (a == "--lock-threshold-db") {
      if (!value(v))
        return std::nullopt;
      if (!number(v, o.signal.lockThresholdDb)) {
        error = "--lock-threshold-db wants a number of dB";
        return std::nullopt;
      }
    } else if (a == "--tune-delay-ms") {
      if (!value(v))
        return std::nullopt;
      if (!whole(v, o.signal.tuneDelayMs, 0, 600000)) {
        error = "--tune-delay-ms wants 0..600000";
        return std::nullopt;
      }
    } else if (a == "--offset-khz") {
      if (!value(v))
        return std::nullopt;
      if (!number(v, o.signal.carrierOffsetKHz)) {
        error = "--offset-khz wants a number of kHz";
        return std::nullopt;
      }
    } else if (a == "--i2c-bus") {
      if (!value(v))
        return std::nullopt;
      if (!whole(v, n, 0, 255)) {
        error = "--i2c-bus wants 0..255";
        return std::nullopt;
      }
      o.i2cBus = static_cast<int>(n);
    } else if (a == "--i2c-driver-bound") {
      o.chipHeldByDriver = true;
    } else if (a == "--i2c-driver-polls") {
      o.driverPolls = true;
    } else if (a == "--i2c-single-transfers") {
      // Clearing combinedTransfers makes I2C_RDWR answer EOPNOTSUPP and drops I2C_FUNC_I2C from
      // I2C_FUNCS.
      o.combinedTransfers = false;
    } else if (a == "--replug-after") {
      if (!value(v))
        return std::nullopt;
      if (!whole(v, o.replugAfterMs, 0, 3600000)) {
        error = "--replug-after wants a time in ms";
        return std::nullopt;
      }
    } else if (a == "--no-adapter") {
      o.adapter = false;
    } else if (a == "--fault") {
      if (!value(v))
        return std::nullopt;
      if (v == "eacces") {
        o.fault = Fault::eacces;
      } else if (v == "ebusy") {
        o.fault = Fault::ebusy;
      } else if (v == "no-chip") {
        o.fault = Fault::noChip;
      } else if (v == "unplug-after") {
        // unplug-after takes a second value; value() reads it and advances i again.
        if (!value(v))
          return std::nullopt;
        if (!whole(v, o.unplugAfterMs, 0, 3600000)) {
          error = "--fault unplug-after wants a time in ms";
          return std::nullopt;
        }
        o.fault = Fault::unplug;
      } else {
        error = "no fault \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--record") {
      if (!value(o.record))
        return std::nullopt;
    } else if (a == "--timeout-ms") {
      if (!value(v))
        return std::nullopt;
      if (!whole(v, o.timeoutMs, 1, 3600000)) {
        error = "--timeout-ms wants 1..3600000";
        return std::nullopt;
      }
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  // A card kind is required unless --no-adapter was given.
  if (!o.kind && o.adapter) {
    error = "--card KIND is needed (or --no-adapter)";
    return std::nullopt;
  }
  // The command check also catches a missing "--", because command is only filled from it.
  if (o.command.empty()) {
    error = "no command after --";
    return std::nullopt;
  }
  // replugAfterMs starts at -1, so any value given without the unplug fault is refused.
  if (o.replugAfterMs >= 0 && o.fault != Fault::unplug) {
    error = "--replug-after needs --fault unplug-after";
    return std::nullopt;
  }
  // Without --card, a run with --no-adapter falls back to the kind named "stv0299".
  if (!o.kind)
    o.kind = findCardKind("stv0299");
  return o;
}

}  // namespace emulatedcard
