/*
 * Helpers for the emulated-card tests. runAndCollect spawns a program found on PATH, with its
 * standard output and error sharing one pipe, reads until every writer has closed it, then reaps
 * the child and times the run. ScratchDir makes a unique temporary folder and removes it, contents
 * included, when destroyed; readFile and writeFile move whole texts.
 */
#include "run_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace emulatedcard {

CommandResult runAndCollect(const std::vector<std::string>& args) {
  CommandResult result;
  int pipeFds[2];
  // If the pipe cannot be made, the default result comes back: exit code -1, no output, no time.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0)
    return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both streams go to the pipe's one write end, so their output interleaves in the order it was
  // written.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  // argv needs mutable char pointers, so the arguments are duplicated into strings this function
  // owns.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned == 0) {
    char buffer[4096];
    ssize_t n;
    // Reading to the end before waiting keeps a child that fills the pipe from blocking forever.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
      result.output.append(buffer, static_cast<size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal N maps to 128 + N; for example, SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    result.output = "cannot start " + args.front();
  }
  ::close(pipeFds[0]);
  // The time is measured from just before the spawn, and it is filled in even when the spawn
  // failed.
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

std::vector<std::string> linesWith(const std::string& text, const std::string& word) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(word) != std::string::npos)
      lines.push_back(line);
  }
  return lines;
}

ScratchDir::ScratchDir(const std::string& name) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::string pattern = (base / ("emulated-" + name + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place. On failure path_ stays empty, and the destructor then
  // removes nothing.
  if (::mkdtemp(pattern.data()))
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  if (!path_.empty())
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
  // A file that cannot be opened yields an empty string.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

}  // namespace emulatedcard
