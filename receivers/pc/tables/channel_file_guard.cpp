#include "channel_file_guard.h"

#include <cstring>

#include "dvb_api.h"
#include "input/shown_text.h"

extern "C" {
#include <libdvbv5/countries.h>
}

namespace {
// libdvbv5 skips these before a line's first word and before a value, and nothing else.
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// What libdvbv5 strips from the end of a key: isspace in the "C" locale, which the program
// never leaves; libdvbv5's strcasecmp there folds only ASCII letters.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string upper(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

// The keys libdvbv5 knows, by their names in capitals (it compares them with strcasecmp, which
// in the "C" locale the program stays in folds ASCII letters only), read from its own tables
// once.
struct KnownKey {
  bool property = false;           // a DVBv5 property: given twice, it is added twice
  bool country = false;            // COUNTRY: its values are country codes
  std::vector<std::string> names;  // the values it takes, in capitals; empty for a number
};

std::vector<std::string> namesOf(const char* const* table) {
  std::vector<std::string> names;
  for (size_t i = 0; table && table[i]; ++i)
    names.push_back(upper(table[i]));
  return names;
}

const std::map<std::string, KnownKey>& knownKeys() {
  static const std::map<std::string, KnownKey> keys = [] {
    std::map<std::string, KnownKey> made;
    const size_t count = sizeof dvb_v5_name / sizeof dvb_v5_name[0];
    for (size_t i = 0; i < count; ++i) {
      // libdvbv5 takes the first property of a name.
      if (dvb_v5_name[i] && made.count(upper(dvb_v5_name[i])) == 0)
        made[upper(dvb_v5_name[i])] = KnownKey{true, false, namesOf(dvb_attr_names(int(i)))};
    }
    for (const char* const* name = dvb_user_name; *name; ++name) {
      std::string spelled = upper(*name);
      for (char& c : spelled) {
        if (c == ' ')
          c = '_';
      }
      made.emplace(spelled, KnownKey{});
    }
    made["POLARIZATION"] = KnownKey{false, false, namesOf(dvb_sat_pol_name)};
    made["COUNTRY"] = KnownKey{false, true, {"a two-letter country code"}};
    made.emplace("LNB", KnownKey{});
    return made;
  }();
  return keys;
}

const KnownKey* knownKey(const std::string& key) {
  const auto found = knownKeys().find(upper(key));
  return found == knownKeys().end() ? nullptr : &found->second;
}

bool accepted(const KnownKey& key, const std::string& value) {
  if (key.country)
    return dvb_country_a2_to_id(value.c_str()) != COUNTRY_UNKNOWN;
  if (key.names.empty())
    return true;
  const std::string wanted = upper(value);
  for (const std::string& name : key.names) {
    if (name == wanted)
      return true;
  }
  return false;
}

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size() && i < 8; ++i)
    text += (i ? ", " : "") + names[i];
  if (names.size() > 8)
    text += ", ...";
  return text;
}

// One line split the way libdvbv5 splits it: strtok(line, "=") for the key, which then loses
// its last character and the white space before it, and strtok(NULL, "\n") for the value,
// without the blanks in front.
struct KeyLine {
  bool hasKey = false;
  bool hasValue = false;
  std::string token;  // the key as written, up to the "="
  std::string key;    // the key as libdvbv5 takes it
  std::string value;
};

KeyLine splitKeyLine(const std::string& line, bool newline) {
  KeyLine result;
  const std::string text = newline ? line + "\n" : line;
  const size_t start = text.find_first_not_of('=');
  if (start == std::string::npos)
    return result;
  result.hasKey = true;
  const size_t equals = text.find('=', start);
  result.token =
      text.substr(start, equals == std::string::npos ? std::string::npos : equals - start);
  std::string key = result.token;
  key.pop_back();
  while (!key.empty() && isSpace(key.back()))
    key.pop_back();
  result.key = key;
  if (equals == std::string::npos)
    return result;
  size_t from = text.find_first_not_of('\n', equals + 1);
  if (from == std::string::npos)
    return result;
  result.hasValue = true;
  const size_t end = text.find('\n', from);
  while (from < end && from < text.size() && isBlank(text[from]))
    ++from;
  result.value = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
  return result;
}

class Checker {
 public:
  Checker(std::vector<ChannelGroup>* groups, ChannelFileProblem* problem)
      : groups_(groups), problem_(problem) {}

  bool line(size_t number, const std::string& text, bool newline) {
    number_ = number;
    if (text.find('\0') != std::string::npos)
      return fail("a NUL byte: a channel file is text");
    if (text.size() > kChannelLineLimit)
      return fail("a line of more than " + std::to_string(kChannelLineLimit) + " bytes");
    if (!text.empty() && text.back() == '\r')
      return fail(
          "a carriage return at the line's end: libdvbv5 reads only Unix line ends "
          "(dos2unix converts the file)");
    size_t first = 0;
    while (first < text.size() && isBlank(text[first]))
      ++first;
    if (first == text.size() || text[first] == '#' || text[first] == '\a')
      return true;
    if (text[first] == '[')
      return group(text.substr(first + 1), newline);
    return keyLine(text.substr(first), newline);
  }

 private:
  bool fail(const std::string& what) {
    *problem_ = ChannelFileProblem{number_, what};
    return false;
  }

  bool group(const std::string& rest, bool newline) {
    // strtok(rest, "]") finds no name when only "]" follow, and the line's newline is a name.
    if (!newline && rest.find_first_not_of(']') == std::string::npos)
      return fail("a group without a name: expected \"[NAME]\"");
    if (groups_->size() == kChannelGroupLimit) {
      return fail("more than " + std::to_string(kChannelGroupLimit) +
                  " groups; a channel file of one satellite or region holds far fewer");
    }
    ChannelGroup added;
    added.line = number_;
    groups_->push_back(added);
    keyLines_ = 0;
    return true;
  }

  bool keyLine(const std::string& text, bool newline) {
    if (groups_->empty())
      return fail("a key before the first group: expected \"[NAME]\" first");
    if (++keyLines_ > kChannelGroupKeyLimit) {
      return fail("more than " + std::to_string(kChannelGroupKeyLimit) +
                  " key lines in one group; libdvbv5 holds at most 70 values in a group, "
                  "some of them its own");
    }
    const KeyLine split = splitKeyLine(text, newline);
    if (!split.hasKey)
      return fail("expected KEY = VALUE, not " + quotedText(text));
    if (!split.hasValue)
      return fail("expected KEY = VALUE, not " + quotedText(text) + ": no value");
    std::string written = split.token;
    while (!written.empty() && isSpace(written.back()))
      written.pop_back();
    const KnownKey* key = knownKey(split.key);
    if (written != split.key && !key && knownKey(written)) {
      return fail("write a space before \"=\": libdvbv5 takes " + quotedText(split.token + "=") +
                  " for the key " + quotedText(split.key));
    }
    const std::string name = upper(split.key);
    if (key && !accepted(*key, split.value)) {
      return fail("expected " + name + " to be " + (key->country ? "" : "one of ") +
                  listed(key->names) + ", not " + quotedText(split.value));
    }
    ChannelGroup& current = groups_->back();
    // libdvbv5 keeps these in memory of their own, and loses the first when one comes again.
    const auto earlier = current.values.find(name);
    if (earlier != current.values.end() &&
        (name == "LNB" || name == "VCHANNEL" || name == "VIDEO_PID" || name == "AUDIO_PID")) {
      return fail("a second " + name + " in the group (the first is at line " +
                  std::to_string(earlier->second.line) + ")");
    }
    // A DVBv5 property is added to the entry each time it is given, and libdvbv5 gives back
    // the first; its other keys keep the last value given.
    if (!(key && key->property) || current.values.count(name) == 0)
      current.values[name] = ChannelGroup::Value{number_, split.value};
    return true;
  }

  std::vector<ChannelGroup>* groups_;
  ChannelFileProblem* problem_;
  size_t number_ = 0;
  size_t keyLines_ = 0;
};
}  // namespace

bool checkChannelFile(const std::string& text, std::vector<ChannelGroup>* groups,
                      ChannelFileProblem* problem) {
  std::vector<ChannelGroup> found;
  Checker checker(&found, problem);
  size_t number = 0;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const bool newline = end != std::string::npos;
    const size_t stop = newline ? end : text.size();
    if (!checker.line(++number, text.substr(start, stop - start), newline))
      return false;
    start = stop + 1;
  }
  *groups = std::move(found);
  return true;
}
