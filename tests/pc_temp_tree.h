#pragma once
// A folder of a test's own under /tmp, with helpers to fill it, removed at the end.

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

class TempTree {
 public:
  TempTree() {
    char pattern[] = "/tmp/vevovuvado_pc_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    root = made ? made : "/tmp/vevovuvado_pc_unmade";
  }
  ~TempTree() { std::filesystem::remove_all(root); }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // Makes `relative` and the folders above it; returns its path.
  std::string folder(const std::string& relative) {
    std::filesystem::create_directories(root + "/" + relative);
    return root + "/" + relative;
  }
  // Writes `text` to `relative` (its folder must exist); returns its path.
  std::string file(const std::string& relative, const std::string& text = "x\n") {
    std::ofstream(root + "/" + relative, std::ios::binary) << text;
    return root + "/" + relative;
  }

  std::string root;
};
