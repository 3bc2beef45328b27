#pragma once
// The page's files, built into the program from desktop/web/page/ (embed_page.cmake turns them
// into a generated source): the server serves these and nothing else.

#include <cstddef>
#include <string>

struct PageFile {
  const char* path;  // as requested: "/", "/finder.js", "/finder.css"
  const char* contentType;
  const unsigned char* data;
  size_t size;
};

// The file served at `path`, matched exactly; nullptr for any other path.
const PageFile* findPageFile(const std::string& path);
