/*
 * Reads a DVBv5 transponder file and finds scan tables by name. readTransponderFile runs the text
 * through checkChannelFile, hands libdvbv5 those same bytes through a memory file, then walks
 * libdvbv5's entries in step with the guard's groups. That pairing lets readEntry's problems name
 * the line of the value at fault. findSatelliteTable and findTerrestrialRegion look under
 * root/dvb-s and root/dvb-t, match by exact file name first, and on failure suggest tables from
 * sorted folder listings.
 */
#include "transponder_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

#include "channel_file_guard.h"
#include "dvb_api.h"
#include "input/input_file.h"
#include "input/shown_text.h"

namespace {
// libdvbv5 reads a file by its name. It gets the very bytes the guard checked, from a memory
// file, so a file changed meanwhile cannot slip past the check; where /proc is not mounted it
// reads the file itself.
class CheckedCopy {
 public:
  explicit CheckedCopy(const std::string& text) {
    // MFD_CLOEXEC keeps the copy out of any program this process executes; a failed memfd_create
    // leaves descriptor at -1, so the loop never runs and no name is set.
    descriptor = memfd_create("channel-file", MFD_CLOEXEC);
    size_t written = 0;
    while (descriptor >= 0 && written < text.size()) {
      // write may take fewer bytes than asked, so the loop resumes at `written`; a zero or failed
      // write discards the copy rather than name a partial one.
      const ssize_t n = write(descriptor, text.data() + written, text.size() - written);
      if (n <= 0) {
        close(descriptor);
        descriptor = -1;
        break;
      }
      written += static_cast<size_t>(n);
    }
    // The name is set only once every byte is written; empty text still gets a named, empty file.
    if (descriptor >= 0)
      name = "/proc/self/fd/" + std::to_string(descriptor);
  }
  ~CheckedCopy() {
    if (descriptor >= 0)
      close(descriptor);
  }
  // Copying is forbidden so the descriptor is closed exactly once, by the destructor.
  CheckedCopy(const CheckedCopy&) = delete;
  CheckedCopy& operator=(const CheckedCopy&) = delete;

  // The name to give libdvbv5: the copy's, or `path` when there is no copy to read.
  std::string nameOr(const std::string& path) const {
    // access fails when /proc is not mounted, since the name then leads nowhere; libdvbv5 is then
    // given `path`.
    return !name.empty() && access(name.c_str(), R_OK) == 0 ? name : path;
  }

 private:
  int descriptor = -1;
  std::string name;
};

struct EntryReader {
  // Not owned: the entry belongs to the dvb_file that libdvbv5 returned, and is valid only while
  // that file lives.
  dvb_entry* entry;
  // The value of `cmd`, or `fallback` when the section does not give it. libdvbv5 marks values
  // it knows of but was not given with all bits set.
  uint32_t value(unsigned cmd, uint32_t fallback, bool* given = nullptr) const {
    uint32_t v = 0;
    // A failed lookup and the all-bits-set marker both count as not given, so a stored value of
    // UINT32_MAX reads as absent.
    const bool has = dvb_retrieve_entry_prop(entry, cmd, &v) == 0 && v != UINT32_MAX;
    if (given)
      *given = has;
    return has ? v : fallback;
  }
};

bool isSatelliteSystem(uint32_t system) {
  // These systems are the ones for which readEntry demands a symbol rate and a polarisation.
  return system == SYS_DVBS || system == SYS_DVBS2 || system == SYS_TURBO || system == SYS_ISDBS;
}

// A missing or zero value is reported at the line that gives it, or else at the group's.
struct EntryProblem {
  const ChannelGroup& group;
  std::string* problem;
  size_t* line;
  bool fail(const char* key, const std::string& absent, const std::string& bad) const {
    // Keys are looked up in capitals, as the guard stores them ("FREQUENCY"); a key present in the
    // group means its value was given but rejected.
    const auto given = group.values.find(key);
    if (given == group.values.end()) {
      *line = group.line;
      *problem = absent;
    } else {
      *line = given->second.line;
      *problem = std::string(key) + " " + quotedText(given->second.text) + ": " + bad;
    }
    // Always false, so a caller can return it directly.
    return false;
  }
};

bool readEntry(const EntryReader& r, TableTransponder* tp, const EntryProblem& report) {
  // Checks run in this order, and the first failure ends the entry: delivery system, frequency,
  // then for a satellite system the symbol rate and polarisation.
  tp->deliverySystem = r.value(DTV_DELIVERY_SYSTEM, SYS_UNDEFINED);
  if (tp->deliverySystem == SYS_UNDEFINED)
    return report.fail("DELIVERY_SYSTEM", "no DELIVERY_SYSTEM", "names no delivery system");
  tp->frequency = r.value(DTV_FREQUENCY, 0);
  if (tp->frequency == 0)
    return report.fail("FREQUENCY", "no FREQUENCY", "expected a number above 0");
  tp->symbolRate = r.value(DTV_SYMBOL_RATE, 0);
  tp->polarization = r.value(DTV_POLARIZATION, POLARIZATION_OFF);
  if (isSatelliteSystem(tp->deliverySystem)) {
    if (tp->symbolRate == 0)
      return report.fail("SYMBOL_RATE", "no SYMBOL_RATE", "expected a number above 0");
    if (tp->polarization == POLARIZATION_OFF)
      return report.fail("POLARIZATION", "no POLARIZATION", "a satellite needs one");
  }
  tp->innerFec = r.value(DTV_INNER_FEC, FEC_AUTO);
  // Example: a DVBS2 group without MODULATION gets QPSK and modulationGiven false; a DVBT group
  // without it gets QAM_AUTO.
  const uint32_t defaultModulation = isSatelliteSystem(tp->deliverySystem) ? QPSK : QAM_AUTO;
  tp->modulation = r.value(DTV_MODULATION, defaultModulation, &tp->modulationGiven);
  tp->inversion = r.value(DTV_INVERSION, INVERSION_AUTO);
  tp->rolloff = r.value(DTV_ROLLOFF, ROLLOFF_AUTO);
  tp->pilot = r.value(DTV_PILOT, PILOT_AUTO);
  tp->bandwidthHz = r.value(DTV_BANDWIDTH_HZ, 0);
  tp->codeRateHp = r.value(DTV_CODE_RATE_HP, FEC_AUTO);
  tp->codeRateLp = r.value(DTV_CODE_RATE_LP, FEC_AUTO);
  tp->transmissionMode = r.value(DTV_TRANSMISSION_MODE, TRANSMISSION_MODE_AUTO);
  tp->guardInterval = r.value(DTV_GUARD_INTERVAL, GUARD_INTERVAL_AUTO);
  tp->hierarchy = r.value(DTV_HIERARCHY, HIERARCHY_AUTO);
  return true;
}

struct FileDeleter {
  // Lets unique_ptr free the file on every return path of readTransponderFile.
  void operator()(dvb_file* f) const { dvb_file_free(f); }
};

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names in a folder, sorted; read afresh each time.
std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir)
    return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  closedir(dir);
  // Sorting keeps suggestions in a stable order, since readdir returns names in no set order; an
  // unreadable folder gives an empty list.
  std::sort(names.begin(), names.end());
  return names;
}

// A name that stays inside its folder.
bool plainName(const std::string& name) {
  // Rejecting a slash, "." and ".." keeps folder + "/" + name one level inside the folder.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The position a table's name ends in ("Astra-19.2E" -> 192).
bool tablePosition(const std::string& name, int* position) {
  // The text after the last dash is the position: "Astra-19.2E" gives "19.2E", so 192.
  const auto dash = name.rfind('-');
  return dash != std::string::npos && parseOrbitalPosition(name.substr(dash + 1), position);
}

std::string joined(const std::vector<std::string>& names, size_t most) {
  std::string text;
  for (size_t i = 0; i < names.size() && i < most; ++i)
    text += (i ? ", " : "") + names[i];
  // Example: ten names with most 8 give eight names, then ", ... (10 in all)".
  if (names.size() > most)
    text += ", ... (" + std::to_string(names.size()) + " in all)";
  return text;
}
}  // namespace

bool readTransponderFile(const std::string& path, std::vector<TableTransponder>* transponders,
                         std::string* error) {
  std::string text;
  if (!readInputFile(path, &text, error))
    return false;
  std::vector<ChannelGroup> groups;
  ChannelFileProblem problem;
  if (!checkChannelFile(text, &groups, &problem)) {
    *error = shownPath(path) + ":" + std::to_string(problem.line) + ": " + problem.what;
    return false;
  }
  // On a checked file libdvbv5 has nothing to refuse; what it says anyway goes to standard
  // error as it says it.
  const CheckedCopy copy(text);
  const std::unique_ptr<dvb_file, FileDeleter> file(
      dvb_read_file_format(copy.nameOr(path).c_str(), SYS_UNDEFINED, FILE_DVBV5));
  if (!file) {
    *error = shownPath(path) + ": libdvbv5 cannot read it as a DVBv5 channel file";
    return false;
  }
  std::vector<TableTransponder> read;
  size_t index = 0;
  // Entries and guard groups advance together, so groups[index] is the group that made this entry;
  // any groups left once libdvbv5's entries end are not read.
  for (dvb_entry* entry = file->first_entry; entry; entry = entry->next, ++index) {
    if (index >= groups.size()) {
      *error = shownPath(path) + ": libdvbv5 read more groups than the file has";
      return false;
    }
    TableTransponder tp;
    tp.line = groups[index].line;
    std::string what;
    size_t line = 0;
    // On failure, report.fail sets `line` and `what` before readEntry returns.
    if (!readEntry(EntryReader{entry}, &tp, EntryProblem{groups[index], &what, &line})) {
      *error = shownPath(path) + ":" + std::to_string(line) + ": " + what;
      return false;
    }
    read.push_back(tp);
  }
  *transponders = std::move(read);
  return true;
}

bool parseOrbitalPosition(const std::string& text, int* position) {
  // One to three digits, an optional tenth, and E or W.
  size_t i = 0;
  int whole = 0;
  // At most three digits are taken; "1800E" stops after "180", then fails because "0E" does not
  // end the text.
  while (i < text.size() && i < 3 && text[i] >= '0' && text[i] <= '9')
    whole = whole * 10 + (text[i++] - '0');
  if (i == 0)
    return false;
  int tenth = 0;
  if (i < text.size() && text[i] == '.') {
    // Exactly one digit follows the point: "19.25E" fails at the end check below.
    if (i + 1 >= text.size() || text[i + 1] < '0' || text[i + 1] > '9')
      return false;
    tenth = text[i + 1] - '0';
    i += 2;
  }
  // The letter must be the last character; testing i + 1 first also keeps text[i] within the text.
  if (i + 1 != text.size() || (text[i] != 'E' && text[i] != 'W'))
    return false;
  const int tenths = whole * 10 + tenth;
  // 1800 tenths is 180 degrees; "180.5E" gives 1805 and fails.
  if (tenths > 1800)
    return false;
  *position = text[i] == 'E' ? tenths : -tenths;
  return true;
}

bool findSatelliteTable(const std::string& root, const std::string& name, std::string* path,
                        int* position, std::string* error) {
  const std::string folder = root + "/dvb-s";
  if (!plainName(name)) {
    *error = "no such satellite " + quotedText(name) + " (name a scan table such as Astra-19.2E)";
    return false;
  }
  if (!isDirectory(folder)) {
    *error = "no satellite scan tables in " + shownPath(folder) +
             " (the package dtv-scan-tables puts them there)";
    return false;
  }
  // An exact file name wins, but it must end in a position, since the caller gets one back.
  if (isRegularFile(folder + "/" + name)) {
    if (!tablePosition(name, position)) {
      *error = "the scan table " + quotedText(name) +
               " has no orbital position at the end of its name (like -19.2E)";
      return false;
    }
    *path = folder + "/" + name;
    return true;
  }
  // The position alone names the table when only one has it; a wrong name gets the tables of
  // its position as suggestions.
  int wanted = 0;
  // bare means the whole name is a position ("19.2E"); positioned also covers a missing
  // "Name-19.2E", whose position still finds suggestions.
  const bool bare = parseOrbitalPosition(name, &wanted);
  const bool positioned = bare || tablePosition(name, &wanted);
  std::vector<std::string> same;
  if (positioned) {
    for (const std::string& candidate : folderNames(folder)) {
      int at = 0;
      if (tablePosition(candidate, &at) && at == wanted && isRegularFile(folder + "/" + candidate))
        same.push_back(candidate);
    }
  }
  // A bare position naming exactly one table selects it.
  if (bare && same.size() == 1) {
    *path = folder + "/" + same[0];
    *position = wanted;
    return true;
  }
  if (bare && same.size() > 1) {
    *error = "several scan tables for " + orbitalPositionName(wanted) + ": " + joined(same, 8) +
             "; name one";
    return false;
  }
  *error = "no scan table " + quotedText(name) + " in " + shownPath(folder);
  if (!same.empty())
    *error += " (for " + orbitalPositionName(wanted) + " there is " + joined(same, 8) + ")";
  return false;
}

bool findTerrestrialRegion(const std::string& root, const std::string& name, std::string* path,
                           std::string* error) {
  const std::string folder = root + "/dvb-t";
  // An exact region file is tried before the folder is checked, so a present file needs no further
  // checks.
  if (plainName(name) && isRegularFile(folder + "/" + name)) {
    *path = folder + "/" + name;
    return true;
  }
  if (!isDirectory(folder)) {
    *error = "no terrestrial scan tables in " + shownPath(folder) +
             " (the package dtv-scan-tables puts them there)";
    return false;
  }
  *error = "no terrestrial region " + quotedText(name) + " in " + shownPath(folder);
  // The regions of the same country, when the name starts with one ("de-").
  const auto dash = name.find('-');
  if (plainName(name) && dash != std::string::npos) {
    std::vector<std::string> same;
    for (const std::string& candidate : folderNames(folder)) {
      // The prefix through the first dash is compared: "de-Foo" collects every name starting
      // "de-"; a shorter candidate compares unequal.
      if (candidate.compare(0, dash + 1, name, 0, dash + 1) == 0)
        same.push_back(candidate);
    }
    if (!same.empty())
      *error += " (there is " + joined(same, 8) + ")";
  }
  return false;
}

std::string deliverySystemName(uint32_t system) {
  const char* const* names = dvb_attr_names(DTV_DELIVERY_SYSTEM);
  if (names) {
    // The names are indexed by delivery system value, so the position that equals `system` holds
    // its name; a value past the table gives "system N".
    for (uint32_t i = 0; names[i]; ++i) {
      if (i == system)
        return names[i];
    }
  }
  return "system " + std::to_string(system);
}
