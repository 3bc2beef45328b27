#pragma once
// For the emulated-card tests: runs a program and collects what it printed and how it ended.

#include <string>
#include <vector>

namespace emulatedcard {

struct CommandResult {
  int exitCode = -1;   // 128 + N when signal N ended it
  std::string output;  // standard output and standard error, interleaved
  double seconds = 0;  // wall time
};

CommandResult runAndCollect(const std::vector<std::string>& args);

// The lines of `text` that contain `word`.
std::vector<std::string> linesWith(const std::string& text, const std::string& word);

// A fresh folder under the build's temporary folder, removed with everything in it.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

}  // namespace emulatedcard
