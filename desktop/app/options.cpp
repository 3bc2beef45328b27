/*
 * Turns the program's arguments into SimOptions and holds its usage and help texts. parseOptions
 * walks the arguments once. Flags with their own handling are tested first; any other flag is
 * looked up in a table that pairs it with the SimOptions string it fills. Every table value goes
 * through the same length and control-character check. The combinations of options are checked
 * only after the whole list is read, so the order of the flags never matters, and the caller's
 * SimOptions is written only when every check passed.
 */
#include "options.h"

#include <cstdlib>

#include "input/shown_text.h"
#include "pc_setup.h"

namespace {
// Longer than any path the system takes (PATH_MAX), so surely a mistake.
constexpr size_t kLongestValue = 4096;
// Pairs a flag with a pointer to the SimOptions string member it sets, so that one loop in
// parseOptions can fill any of them through parsed.*field.
struct ValueOption {
  const char* flag;
  std::string SimOptions::*field;
};
// Each flag here takes exactly one non-empty value, and a later occurrence replaces an earlier
// one; --satellite is handled apart because it collects every occurrence.
const ValueOption kValueOptions[] = {
    {"--profile", &SimOptions::profile},
    {"--script", &SimOptions::script},
    {"--log", &SimOptions::log},
    {"--wav", &SimOptions::wav},
    {"--png", &SimOptions::png},
    {"--out", &SimOptions::outDir},
    {"--module", &SimOptions::module},
    {"--csv", &SimOptions::csv},
    {"--plot", &SimOptions::plot},
    {"--measure-json", &SimOptions::measureJson},
    {"--installation", &SimOptions::installation},
    {"--lnb", &SimOptions::lnb},
    {"--diseqc", &SimOptions::diseqc},
    {"--region", &SimOptions::region},
    {"--channels", &SimOptions::channels},
    {"--playing", &SimOptions::playing},
    {"--serve", &SimOptions::serve},
    {"--site", &SimOptions::site},
    {"--declination", &SimOptions::declination},
    {"--scan", &SimOptions::scan},
};

// Refuses a value over 4096 characters, or one holding a byte below 0x20 or equal to 0x7F, and
// writes a one-line message that quotes the value. For example "a<tab>b" fails on the tab, which
// is 0x09, while bytes from 0x80 up, as in UTF-8 text, pass.
bool acceptableValue(const std::string& flag, const std::string& value, std::string* error) {
  if (value.size() > kLongestValue) {
    *error = flag + " " + quotedText(value) + ": longer than " + std::to_string(kLongestValue) +
             " characters";
    return false;
  }
  for (char c : value) {
    // Cast to unsigned first: with a signed char, bytes of 0x80 and up would be negative and so
    // would fail the test below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      *error = flag + " " + quotedText(value) + ": a control character in the value";
      return false;
    }
  }
  return true;
}

// The bounds of --measure in seconds; because the lowest value accepted is 1, a measureSeconds of
// 0 in SimOptions always means the option was not given.
constexpr double kMeasureMinSeconds = 1;
constexpr double kMeasureMaxSeconds = 3600;

// The seconds of --measure; false for anything but a plain number in range.
bool measureSeconds(const std::string& text, double* seconds) {
  char* end = nullptr;
  // strtod must consume the whole text: "30", "2.5" and "1e3" (read as 1000) pass. "30s" stops at
  // the 's', and an empty text leaves end at the start, so both fail.
  const double value = std::strtod(text.c_str(), &end);
  // Written as !(value >= min) rather than value < min so that a NaN, which fails every
  // comparison, is refused too.
  if (end == text.c_str() || *end != '\0' || !(value >= kMeasureMinSeconds) ||
      !(value <= kMeasureMaxSeconds))
    return false;
  *seconds = value;
  return true;
}
}  // namespace

// Both texts are string literals, so the returned pointers stay valid for the whole run and are
// never freed.
const char* usageText() {
  return "usage: vevovuvado-desktop [--profile FILE] [--script FILE] [--log FILE] [--wav FILE]\n"
         "                      [--png FILE] [--out DIR] [--headless] [--module FILE]\n"
         "                      [--csv FILE] [--plot FILE] [--measure SECONDS]\n"
         "                      [--measure-json FILE] [--serve [ADDRESS:]PORT]\n"
         "                      [--real-time] [--help]\n"
         "       vevovuvado-desktop --adapter A[/F] [--installation FILE] [--satellite NAME]...\n"
         "                      [--lnb NAME] [--diseqc PORT] [--region NAME] [--channels FILE]\n"
         "                      [--script FILE] [--headless] [--csv FILE] [--plot FILE] ...\n"
         "       vevovuvado-desktop --list-adapters\n"
         "       vevovuvado-desktop --pointing [--site LAT,LON[,HEIGHT_M]] [--json]\n"
         "                      [--installation FILE] [--satellite POSITION]...\n"
         "                      [--declination DEG]\n"
         "Runs the finder plug-in on a simulated receiver, or on this PC's DVB card with\n"
         "--adapter. With a display and no script it opens\n"
         "a window; with --headless or no display it runs a demonstration and writes the window,\n"
         "the tone and the debug log into DIR (default ./vevovuvado-out).\n"
         "--help describes every option, the keys and the exit codes.\n";
}

const char* helpText() {
  return "usage: vevovuvado-desktop [OPTION]...\n"
         "Runs the finder plug-in on a simulated receiver, or on a real DVB card of this\n"
         "PC: in a window where there is a display, from a script, or (simulated only)\n"
         "as a headless demonstration.\n"
         "\n"
         "A real card:\n"
         "  --list-adapters print one line per DVB frontend: its name, delivery systems,\n"
         "                  bus, the I2C bus and demodulator found for it, and the path\n"
         "                  the finder will read (registers, statistics in dB, relative)\n"
         "  --adapter A[/F] run the finder on adapter A, frontend F (default 0), not on\n"
         "                  the simulated receiver; scripts then wait in real time, and\n"
         "                  the commands and keys that move the simulated dish are\n"
         "                  refused\n"
         "  --installation FILE\n"
         "                  the dish's installation as JSON: satellites with their\n"
         "                  orbital position, LNB type, DiSEqC port and transponders\n"
         "  --satellite NAME  a satellite from /usr/share/dvb/dvb-s (\"Hotbird-13.0E\"),\n"
         "                  or a DVBv5 channel file of one; may be given more than once\n"
         "  --lnb NAME      the LNB type of the satellites named so (default UNIVERSAL;\n"
         "                  EXTENDED covers 10.7 to 12.75 GHz)\n"
         "  --diseqc PORT   A, B, C or D of a DiSEqC switch, or none (the default)\n"
         "  --region NAME   a terrestrial card's region from /usr/share/dvb/dvb-t\n"
         "                  (\"uk-CrystalPalace\"), or such a file\n"
         "  --channels FILE the transponders of a DVBv5 channel file (dvbv5-scan's)\n"
         "  --scan FILE     once the stream locked on has confirmed the satellite chosen,\n"
         "                  write the transponders its network lists there that the card\n"
         "                  can receive, as a DVBv5 channel file (for --channels)\n"
         "  --playing TP    the transponder playing as the finder opens, which closing it\n"
         "                  tunes back to (\"11836H\", \"12188.5V@19.2E\", \"474\" MHz);\n"
         "                  without it closing the finder powers the frontend down\n"
         "\n"
         "Where to point the dish (no card needed):\n"
         "  --pointing      print, for each satellite, the azimuth (true and magnetic),\n"
         "                  the elevation, the offset dish's mount elevation and the LNB\n"
         "                  skew from the site, and exit. The satellites are those named\n"
         "                  with --satellite (\"19.2E\", \"Astra-19.2E\"), else the\n"
         "                  installation file's, else the simulated receiver's\n"
         "  --json          with --pointing: the same as JSON\n"
         "  --site LAT,LON[,HEIGHT_M]\n"
         "                  where the dish stands: WGS84 degrees, north and east\n"
         "                  positive, and metres (\"52.52,13.405,34\"); overrides the\n"
         "                  installation file's \"site\". In a run, the panel and the\n"
         "                  page then say where to point at the satellite tuned\n"
         "  --declination DEG\n"
         "                  the compass's declination, east positive, instead of the\n"
         "                  World Magnetic Model's\n"
         "\n"
         "Options:\n"
         "  --profile FILE  the receiver, as JSON (default: the built-in satellite one)\n"
         "  --script FILE   drive the finder from a script on virtual time, no window\n"
         "  --headless      run the demonstration even where there is a display\n"
         "  --out DIR       where the demonstration writes (default ./vevovuvado-out)\n"
         "  --csv FILE      one row per refresh: host time, each value the finder shows,\n"
         "                  lock, FEC, sync, the tone's step and pitch, the true SNR and\n"
         "                  the dish's pointing error (with a header row)\n"
         "  --plot FILE     at the end, a PNG plot of the run: SNR shown and true, pitch,\n"
         "                  dish error\n"
         "  --png FILE      the finder window as it was at the end, as PNG\n"
         "  --wav FILE      what the audio device played, as a 12000 Hz mono WAV\n"
         "  --log FILE      the plug-in's debug log\n"
         "  --module FILE   load this build of the plug-in module\n"
         "  --measure SECONDS\n"
         "                  measure the finder for SECONDS (1 to 3600) in real time\n"
         "                  while the dish moves between on the satellite and half a\n"
         "                  beamwidth off it once a second, after 1.5 s of warming up,\n"
         "                  then print a table: refresh period (mean, p99, max), delay\n"
         "                  from a dish change to the display and to the tone at the new\n"
         "                  pitch (median, worst), underruns, pitch error against\n"
         "                  snr_sound x 11.71875 Hz, CPU of the GUI and tone threads,\n"
         "                  resident memory before and after. In a window where there\n"
         "                  is a display, else (or with --headless) without one; only\n"
         "                  Escape and closing the window do anything\n"
         "  --measure-json FILE\n"
         "                  write the measurement's figures to FILE as JSON too\n"
         "  --serve [ADDRESS:]PORT\n"
         "                  serve the finder's page over HTTP while it runs: the readings\n"
         "                  as they change, the chart, the tone, JSON and CSV; on\n"
         "                  127.0.0.1 unless ADDRESS is named (0.0.0.0 for a phone on\n"
         "                  the network); PORT 0 takes a free one. The address to open\n"
         "                  is printed; a port already taken is exit code 2\n"
         "  --real-time     with --script: its waits pass on the wall clock, not at once\n"
         "  --version       print the version and exit\n"
         "  -h, --help      print this help and exit\n"
         "\n"
         "The demonstration writes finder.png, window.png, tone.wav, debug.log,\n"
         "readings.csv and signal.png into DIR.\n"
         "\n"
         "Keys in the window:\n"
         "  Up, Down        move between the lists and the Sound box\n"
         "  Left, Right     previous or next entry of a list\n"
         "  Enter           OK: open a list, take an entry, tick Sound, dismiss a message\n"
         "  Escape          exit: close a list or a message, then the finder\n"
         "  F2 or g         the green key (compact view and back); r, y, b: the others\n"
         "  W, S            tilt the dish up, down by 0.1 degree (with Shift 0.02)\n"
         "  A, D            turn the dish west, east by 0.1 degree (with Shift 0.02)\n"
         "  P               forget the best reading (the panel's peak hold)\n"
         "  N               write the transponders of the satellite the finder is set to,\n"
         "                  once its tables have confirmed it, to scan-POSITION.conf (as\n"
         "                  --scan does)\n"
         "Closing the window or Ctrl-C closes the finder as Escape does.\n"
         "\n"
         "Exit codes:\n"
         "  0  done\n"
         "  1  the module could not be loaded, a window could not be opened, an output\n"
         "     file could not be written, or the measurement was cut short\n"
         "  2  a bad option, profile, script, installation or channel file, a card\n"
         "     that cannot be used, a bad site, or --serve's address taken (one line\n"
         "     on standard error says where and why)\n";
}

// Fills a local SimOptions and copies it to *options only on success, so on any error *options
// keeps what it held and *error holds one line. The index steps past a flag's value with ++i, so a
// value is never read as a flag. A value that starts with "--" is still taken as a value: "--log
// --headless" sets log to "--headless".
bool parseOptions(const std::vector<std::string>& args, SimOptions* options, std::string* error) {
  SimOptions parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // --measure is handled here rather than through the table because its value must be a number.
    // "--measure" as the last argument, or followed by "abc" or "0.5", all give the same message.
    if (arg == "--measure") {
      if (i + 1 >= args.size() || !measureSeconds(args[i + 1], &parsed.measureSeconds)) {
        *error = "--measure needs a number of seconds from 1 to 3600";
        return false;
      }
      ++i;
      continue;
    }
    // The checks after the loop recognise a real card only by parsed.adapter being 0 or more, so
    // what this parse leaves there decides which of those checks apply.
    if (arg == "--adapter") {
      if (i + 1 >= args.size()) {
        *error = "--adapter needs an adapter number, and a frontend after a slash: 0 or 1/0";
        return false;
      }
      std::string reason;
      if (!parseAdapterText(args[i + 1], &parsed.adapter, &parsed.frontend, &reason)) {
        *error = "--adapter: " + reason;
        return false;
      }
      ++i;
      continue;
    }
    if (arg == "--list-adapters") {
      parsed.listAdapters = true;
      continue;
    }
    // Unlike the table's flags, --satellite appends, so "--satellite A --satellite B" keeps both,
    // in that order; its value still gets the length and control-character check.
    if (arg == "--satellite") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = "--satellite needs a value";
        return false;
      }
      if (!acceptableValue(arg, args[i + 1], error))
        return false;
      parsed.satellites.push_back(args[++i]);
      continue;
    }
    // The plain switches only set a field, so giving one twice changes nothing. --help and
    // --version still go through the checks after the loop.
    if (arg == "--headless") {
      parsed.headless = true;
      continue;
    }
    if (arg == "--pointing") {
      parsed.pointing = true;
      continue;
    }
    if (arg == "--json") {
      parsed.json = true;
      continue;
    }
    if (arg == "--real-time") {
      parsed.realTime = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    if (arg == "--version") {
      parsed.version = true;
      continue;
    }
    // A linear scan of the table. The flags are all different, so at most one entry matches;
    // anything not found, including a stray value such as "foo", is an unknown option.
    const ValueOption* option = nullptr;
    for (const ValueOption& o : kValueOptions) {
      if (arg == o.flag)
        option = &o;
    }
    if (!option) {
      *error = "unknown option " + quotedText(arg);
      return false;
    }
    // An empty value is refused here, even though acceptableValue alone would let it through.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      *error = arg + " needs a value";
      return false;
    }
    const std::string& value = args[++i];
    // The values are paths that go into messages and file names: a control character in one
    // is a slip of the shell, and would break the one-line message that names it.
    if (!acceptableValue(arg, value, error))
      return false;
    // Writes through the member pointer, so a repeated flag such as "--log a --log b" leaves "b".
    parsed.*(option->field) = value;
  }
  // --measure-json alone is refused, because measureSeconds stays 0 unless --measure was given.
  if (!parsed.measureJson.empty() && parsed.measureSeconds == 0) {
    *error = "--measure-json needs --measure";
    return false;
  }
  if (parsed.realTime && parsed.script.empty()) {
    *error = "--real-time needs a --script (the window and --measure run in real time anyway)";
    return false;
  }
  // Together with the --real-time check above, this also means --real-time can never be combined
  // with --measure.
  if (parsed.measureSeconds > 0 && !parsed.script.empty()) {
    *error = "--measure runs in real time; it does not take a --script";
    return false;
  }
  if (parsed.json && !parsed.pointing) {
    *error = "--json goes with --pointing";
    return false;
  }
  // adapter stays at its default of -1 when --adapter was not given, so 0 or more marks a real
  // card.
  const bool card = parsed.adapter >= 0;
  if (card && !parsed.profile.empty()) {
    *error = "--profile describes the simulated receiver; --adapter drives a real card";
    return false;
  }
  if (card && parsed.measureSeconds > 0) {
    *error = "--measure moves the simulated dish; a real card has none to move";
    return false;
  }
  // The options that describe only a real card's installation, each paired with whether it was
  // given, so that one loop can report the first one found, in this order.
  const std::pair<const char*, bool> cardOnly[] = {{"--installation", !parsed.installation.empty()},
                                                   {"--satellite", !parsed.satellites.empty()},
                                                   {"--lnb", !parsed.lnb.empty()},
                                                   {"--diseqc", !parsed.diseqc.empty()},
                                                   {"--region", !parsed.region.empty()},
                                                   {"--channels", !parsed.channels.empty()}};
  // Without --adapter these options are an error unless --pointing was asked for. "--lnb EXTENDED"
  // alone fails with a message naming --lnb, while "--pointing --installation f.json" passes.
  for (const auto& [flag, given] : cardOnly) {
    // --pointing plans at home, from the same installation as the card it will drive.
    if (given && !card && !parsed.pointing) {
      *error = std::string(flag) + " describes a real card's installation: it needs --adapter";
      return false;
    }
  }
  *options = parsed;
  return true;
}
