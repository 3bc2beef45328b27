/*
 * Picks the default plug-in module path and the magnetic model's folder. Both functions find the
 * running program's folder through /proc/self/exe and compare it with the build folder, with links
 * resolved. On a match, or when the program's folder cannot be found, they use the build-time
 * path. Otherwise they use the installed path: as it is when absolute, joined to the program's
 * folder when relative. The preprocessor check stops the build unless all five paths are defined.
 */
#include "module_path.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#if !defined(VEVOVUVADO_MODULE_PATH) || !defined(VEVOVUVADO_BUILD_FOLDER) ||         \
    !defined(VEVOVUVADO_INSTALLED_MODULE) || !defined(VEVOVUVADO_MAGNETIC_FOLDER) || \
    !defined(VEVOVUVADO_INSTALLED_MAGNETIC)
#error "the build passes the module's path in the build folder and once installed"
#endif

namespace {
std::string realPath(const char* path) {
  char resolved[PATH_MAX];
  return realpath(path, resolved) ? std::string(resolved) : std::string();
}

// The folder of the running program; empty when the system cannot tell.
std::string programFolder() {
  const std::string program = realPath("/proc/self/exe");
  // "/usr/bin/prog" gives "/usr/bin"; a path with no slash gives an empty folder.
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}
}  // namespace

std::string defaultModulePath() {
  const std::string folder = programFolder();
  const std::string installed = VEVOVUVADO_INSTALLED_MODULE;
  if (folder.empty() || folder == realPath(VEVOVUVADO_BUILD_FOLDER))
    return VEVOVUVADO_MODULE_PATH;
  // Relative to the program's folder, so that a package installed under any prefix works.
  return installed[0] == '/' ? installed : folder + "/" + installed;
}

std::string defaultMagneticFolder() {
  const std::string folder = programFolder();
  const std::string installed = VEVOVUVADO_INSTALLED_MAGNETIC;
  if (folder.empty() || folder == realPath(VEVOVUVADO_BUILD_FOLDER))
    return VEVOVUVADO_MAGNETIC_FOLDER;
  return installed[0] == '/' ? installed : folder + "/" + installed;
}
