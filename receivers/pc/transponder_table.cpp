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

#include "dvb_api.h"
#include "input/input_file.h"
#include "input/shown_text.h"

namespace {
// libdvbv5 tells what it dislikes in a file on standard error itself ("ERROR value FOO is invalid
// for DELIVERY_SYSTEM while parsing line 2 of FILE"), and no interface of its own gets that
// text. The program's complaint is one line of its own words, so while libdvbv5 reads a file its
// standard error goes to a memory file, and what it said there becomes that line. This happens
// while the receiver is being opened, before any thread of the program's could write there.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    memory = memfd_create("libdvbv5-messages", MFD_CLOEXEC);
    saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (memory >= 0 && saved >= 0 && dup2(memory, STDERR_FILENO) >= 0)
      active = true;
  }
  ~StderrCapture() { finish(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Gives standard error back; returns what was written meanwhile (the first 4 KiB).
  std::string finish() {
    std::string text;
    if (active) {
      std::fflush(stderr);
      dup2(saved, STDERR_FILENO);
      active = false;
      char buffer[4096];
      const ssize_t n = pread(memory, buffer, sizeof buffer, 0);
      if (n > 0)
        text.assign(buffer, static_cast<size_t>(n));
    }
    if (saved >= 0)
      close(saved);
    if (memory >= 0)
      close(memory);
    saved = memory = -1;
    return text;
  }

 private:
  int memory = -1;
  int saved = -1;
  bool active = false;
};

// "ERROR <what> while parsing line <N> of <file>" -> "<path>:<N>: <what>".
std::string libraryComplaint(const std::string& path, const std::string& said) {
  const std::string firstLine = said.substr(0, said.find('\n'));
  const std::string lead = "ERROR ";
  const std::string middle = " while parsing line ";
  const auto at = firstLine.find(middle);
  if (firstLine.rfind(lead, 0) == 0 && at != std::string::npos) {
    const std::string what = firstLine.substr(lead.size(), at - lead.size());
    const unsigned long line = std::strtoul(firstLine.c_str() + at + middle.size(), nullptr, 10);
    return shownPath(path) + ":" + std::to_string(line) + ": " + shownText(what, 160);
  }
  if (!firstLine.empty())
    return shownPath(path) + ": " + shownText(firstLine, 160);
  return shownPath(path) + ": libdvbv5 cannot read it as a DVBv5 channel file";
}

// The line of each section header ("[CHANNEL]"), in order: libdvbv5 makes one entry of each.
std::vector<size_t> sectionLines(const std::string& text) {
  std::vector<size_t> lines;
  size_t line = 1;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    size_t first = text.find_first_not_of(" \t", start);
    if (first < end && text[first] == '[')
      lines.push_back(line);
    ++line;
    start = end + 1;
  }
  return lines;
}

struct EntryReader {
  dvb_entry* entry;
  // The value of `cmd`, or `fallback` when the section does not give it. libdvbv5 marks values
  // it knows of but was not given with all bits set.
  uint32_t value(unsigned cmd, uint32_t fallback, bool* given = nullptr) const {
    uint32_t v = 0;
    const bool has = dvb_retrieve_entry_prop(entry, cmd, &v) == 0 && v != UINT32_MAX;
    if (given)
      *given = has;
    return has ? v : fallback;
  }
};

bool isSatelliteSystem(uint32_t system) {
  return system == SYS_DVBS || system == SYS_DVBS2 || system == SYS_TURBO || system == SYS_ISDBS;
}

bool readEntry(const EntryReader& r, TableTransponder* tp, std::string* problem) {
  tp->deliverySystem = r.value(DTV_DELIVERY_SYSTEM, SYS_UNDEFINED);
  if (tp->deliverySystem == SYS_UNDEFINED) {
    *problem = "no DELIVERY_SYSTEM";
    return false;
  }
  tp->frequency = r.value(DTV_FREQUENCY, 0);
  if (tp->frequency == 0) {
    *problem = "no FREQUENCY (or 0)";
    return false;
  }
  tp->symbolRate = r.value(DTV_SYMBOL_RATE, 0);
  tp->polarization = r.value(DTV_POLARIZATION, POLARIZATION_OFF);
  if (isSatelliteSystem(tp->deliverySystem)) {
    if (tp->symbolRate == 0) {
      *problem = "no SYMBOL_RATE (or 0)";
      return false;
    }
    if (tp->polarization == POLARIZATION_OFF) {
      *problem = "no POLARIZATION";
      return false;
    }
  }
  tp->innerFec = r.value(DTV_INNER_FEC, FEC_AUTO);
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
  std::sort(names.begin(), names.end());
  return names;
}

// A name that stays inside its folder.
bool plainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The position a table's name ends in ("Astra-19.2E" -> 192).
bool tablePosition(const std::string& name, int* position) {
  const auto dash = name.rfind('-');
  return dash != std::string::npos && parseOrbitalPosition(name.substr(dash + 1), position);
}

std::string joined(const std::vector<std::string>& names, size_t most) {
  std::string text;
  for (size_t i = 0; i < names.size() && i < most; ++i)
    text += (i ? ", " : "") + names[i];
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
  std::unique_ptr<dvb_file, FileDeleter> file;
  {
    StderrCapture capture;
    file.reset(dvb_read_file_format(path.c_str(), SYS_UNDEFINED, FILE_DVBV5));
    const std::string said = capture.finish();
    if (!file) {
      *error = libraryComplaint(path, said);
      return false;
    }
  }
  const std::vector<size_t> lines = sectionLines(text);
  std::vector<TableTransponder> read;
  size_t index = 0;
  for (dvb_entry* entry = file->first_entry; entry; entry = entry->next, ++index) {
    TableTransponder tp;
    tp.line = index < lines.size() ? lines[index] : 0;
    std::string problem;
    if (!readEntry(EntryReader{entry}, &tp, &problem)) {
      *error = shownPath(path) + ":" + std::to_string(tp.line) + ": " + problem;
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
  while (i < text.size() && i < 3 && text[i] >= '0' && text[i] <= '9')
    whole = whole * 10 + (text[i++] - '0');
  if (i == 0)
    return false;
  int tenth = 0;
  if (i < text.size() && text[i] == '.') {
    if (i + 1 >= text.size() || text[i + 1] < '0' || text[i + 1] > '9')
      return false;
    tenth = text[i + 1] - '0';
    i += 2;
  }
  if (i + 1 != text.size() || (text[i] != 'E' && text[i] != 'W'))
    return false;
  const int tenths = whole * 10 + tenth;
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
    for (uint32_t i = 0; names[i]; ++i) {
      if (i == system)
        return names[i];
    }
  }
  return "system " + std::to_string(system);
}
