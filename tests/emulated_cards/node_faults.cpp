/*
 * Lays one of the open-time faults on the testbed's backing files before the command runs, and
 * owns the terminal pair that the ebusy fault needs, closing it on destruction. apply() also
 * decides, through commandUnprivileged(), whether the command must lose its privileges. Any other
 * fault changes nothing here and succeeds.
 */
#include "node_faults.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace emulatedcard {

NodeFaults::~NodeFaults() {
  if (ptySlave_ >= 0)
    ::close(ptySlave_);
  if (ptyMaster_ >= 0)
    ::close(ptyMaster_);
}

bool NodeFaults::apply(Fault fault, const CardTestbed& testbed, std::string& error) {
  if (fault == Fault::eacces) {
    for (const std::string& node : testbed.nodes()) {
      // Stops at the first node it cannot change, leaving the modes of earlier nodes already at
      // 000.
      if (::chmod(testbed.backingFile(node).c_str(), 0) != 0) {
        error = "cannot take the modes of " + node + ": " + std::strerror(errno);
        return false;
      }
    }
    // Only a root runner needs to drop privileges, since file modes do not stop root.
    unprivileged_ = ::geteuid() == 0;
    return true;
  }
  if (fault == Fault::ebusy) {
    // openpty writes the path of the terminal's slave side into name, which the symlink below
    // points to.
    char name[128] = {};
    if (::openpty(&ptyMaster_, &ptySlave_, name, nullptr, nullptr) != 0) {
      error = std::string("cannot open a terminal: ") + std::strerror(errno);
      return false;
    }
    ::fcntl(ptyMaster_, F_SETFD, FD_CLOEXEC);
    ::fcntl(ptySlave_, F_SETFD, FD_CLOEXEC);
    // Exclusive mode makes later opens of the slave terminal fail with EBUSY for anyone without
    // CAP_SYS_ADMIN.
    if (::ioctl(ptySlave_, TIOCEXCL) != 0) {
      error = std::string("cannot hold the terminal exclusively: ") + std::strerror(errno);
      return false;
    }
    const std::string file = testbed.backingFile(testbed.frontendNode());
    // The frontend's backing file is replaced by a symlink to that terminal, so opening the
    // frontend's node opens the held terminal.
    if (::unlink(file.c_str()) != 0 || ::symlink(name, file.c_str()) != 0) {
      error = "cannot replace the frontend's node: " + std::string(std::strerror(errno));
      return false;
    }
    // Set whatever the runner's user, because CAP_SYS_ADMIN would get past the exclusive terminal.
    unprivileged_ = true;
    return true;
  }
  return true;
}

}  // namespace emulatedcard
