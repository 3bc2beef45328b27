#pragma once
// The check a DVBv5 channel file passes before libdvbv5 reads it. libdvbv5 1.22.1 trusts the
// file: an unknown value of an enumerated key long enough overflows its 80-byte message buffer
// (the process aborts), a group of more than 70 key lines writes past the 70 values an entry
// holds (memory is corrupted, and freeing the file later crashes), every group costs it 5.4 kB
// however empty, and a second LNB, VCHANNEL, VIDEO_PID or AUDIO_PID in a group leaks the first.
// So the file is read here first, the way libdvbv5 reads it, and refused at the first line it
// could not take; on a file that passes, libdvbv5 can neither fail nor overflow. What the check
// learns also says on which line each value stands.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Bounds for a file that passes, beyond any real channel file or scan table (the longest line
// of Debian's tables has under 200 bytes, their largest group 26 key lines, their largest
// table a few hundred groups).
inline constexpr size_t kChannelLineLimit = 1024;  // bytes in a line, without its newline
// Key lines in a group. An entry of libdvbv5's holds 70 values (DTV_MAX_COMMAND); each key
// line may add one, and once the file is read libdvbv5 adds up to 24 of its own (for ISDB-T)
// for the values the group leaves out.
inline constexpr size_t kChannelGroupKeyLimit = 70 - 24;
inline constexpr size_t kChannelGroupLimit = 10000;  // groups in a file (5.4 kB each in libdvbv5)

// One group ("[NAME]" and its key lines) as libdvbv5 will make an entry of it.
struct ChannelGroup {
  size_t line = 0;  // of its "[NAME]"
  // Per key in capitals (as libdvbv5 names it: "FREQUENCY"), the line of the value libdvbv5
  // keeps when the key is given more than once in the group, and that value's text.
  struct Value {
    size_t line = 0;
    std::string text;
  };
  std::map<std::string, Value> values;
};

struct ChannelFileProblem {
  size_t line = 0;
  std::string what;  // one line of the program's words, values quoted escaped and cut
};

// Checks the text of a channel file. On success `groups` holds one element per entry libdvbv5
// will make, in order; otherwise `problem` says where and what.
bool checkChannelFile(const std::string& text, std::vector<ChannelGroup>* groups,
                      ChannelFileProblem* problem);
