// libFuzzer target: an installation file and the channel files it names, read as the PC
// receiver reads them, libdvbv5 included. The input is the installation's JSON, optionally
// followed by a line "%%" and the text of a channel file, which the installation may name as
// "c.conf". Scan tables come from a small tree of the target's own. Every refusal must be one
// clean line: "FILE:LINE: " for the installation and for what a channel file holds, "FILE: "
// for a channel file that cannot be read at all.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "input/shown_text.h"
#include "installation.h"
#include "message_contract.h"
#include "transponder_table.h"

namespace {
std::string folder;

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string dvbs(const char* frequency, const char* polarisation) {
  return std::string("[T]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = ") + frequency +
         "\n\tPOLARIZATION = " + polarisation + "\n\tSYMBOL_RATE = 27500000\n\tINNER_FEC = 3/4\n";
}

// A channel file's refusal: one clean line that names the file (escaped and cut as shown).
void checkChannelRefusal(const std::string& message, const std::string& file) {
  if (message.size() > fuzzcheck::kLongestMessage)
    fuzzcheck::broken("a message is of modest length", message);
  if (!fuzzcheck::printableUtf8(message))
    fuzzcheck::broken("a message is one line of printable UTF-8", message);
  if (message.rfind(shownPath(file) + ":", 0) != 0)
    fuzzcheck::broken("a channel file's message starts with its name", message);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/installation_fuzzer_XXXXXX";
  if (!mkdtemp(pattern.data()))
    std::abort();
  folder = pattern;
  mkdir((folder + "/dvb-s").c_str(), 0700);
  mkdir((folder + "/dvb-t").c_str(), 0700);
  writeFile(folder + "/dvb-s/Astra-19.2E", dvbs("11836000", "HORIZONTAL"));
  writeFile(folder + "/dvb-s/Hotbird-13.0E", dvbs("12476000", "VERTICAL"));
  writeFile(folder + "/dvb-t/de-Test",
            "[T]\n\tDELIVERY_SYSTEM = DVBT\n\tFREQUENCY = 474000000\n\tBANDWIDTH_HZ = 8000000\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find("\n%%\n");
  const std::string json = input.substr(0, split);
  const std::string channels = folder + "/c.conf";
  if (split == std::string::npos)
    unlink(channels.c_str());
  else
    writeFile(channels, input.substr(split + 4));

  const std::string source = folder + "/dish.json";
  Installation installation;
  std::string error;
  const bool accepted = parseInstallation(json, source, folder, folder, &installation, &error);
  fuzzcheck::checkRefusal(accepted, error, source);
  if (!accepted)
    return 0;
  std::vector<std::string> files;
  for (const SatelliteChoice& sat : installation.satellites)
    files.push_back(sat.transponderFile);
  for (const TerrestrialChoice& terr : installation.terrestrial)
    files.push_back(terr.transponderFile);
  for (const std::string& file : files) {
    std::vector<TableTransponder> transponders;
    std::string problem;
    if (!readTransponderFile(file, &transponders, &problem))
      checkChannelRefusal(problem, file);
  }
  return 0;
}
