#pragma once
// Faults that the kernel itself must report when the command opens a node, since umockdev lets
// open() through to a real file:
//  - eacces: every node of the card gets mode 000, as for a user outside the group that owns
//    /dev/dvb. Root passes any mode, so a root command runs in a user namespace of its own with
//    no mapping, where its privileges no longer cover the files it owns (run() does that).
//  - ebusy: the frontend's node becomes a terminal that the runner holds in exclusive mode
//    (TIOCEXCL): opening it fails in the kernel with EBUSY for anyone without CAP_SYS_ADMIN,
//    as the frontend refuses a second opener for writing. It refuses read-only openers too,
//    which a real frontend admits.

#include <string>

#include "card_testbed.h"
#include "runner_options.h"

namespace emulatedcard {

class NodeFaults {
 public:
  NodeFaults() = default;
  ~NodeFaults();
  NodeFaults(const NodeFaults&) = delete;
  NodeFaults& operator=(const NodeFaults&) = delete;

  // False, with `error` set, when the fault cannot be laid.
  bool apply(Fault fault, const CardTestbed& testbed, std::string& error);
  // Whether the command must run without the privileges that pass file modes and exclusive
  // terminals.
  bool commandUnprivileged() const { return unprivileged_; }

 private:
  int ptyMaster_ = -1;
  int ptySlave_ = -1;
  bool unprivileged_ = false;
};

}  // namespace emulatedcard
