// libFuzzer target: a DVBv5 channel file read as the PC receiver reads one, the check and
// libdvbv5 together. libdvbv5 is not instrumented, but an abort or a crash in it ends the run
// all the same; a refusal must be one clean line at the file's line, and a file that passed
// the check must never be refused by libdvbv5.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "message_contract.h"
#include "transponder_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int file = memfd_create("fuzz-channels", MFD_CLOEXEC);
  if (file < 0)
    return 0;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(file, data + written, size - written);
    if (n <= 0)
      break;
    written += static_cast<size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(file);
  std::vector<TableTransponder> transponders;
  std::string error;
  const bool accepted = written == size && readTransponderFile(path, &transponders, &error);
  close(file);
  if (written == size)
    fuzzcheck::checkRefusal(accepted, error, path);
  return 0;
}
