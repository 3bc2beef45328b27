/*
 * Turns script text into a list of commands, one per non-empty line, and stops at the first line
 * it cannot read. parseScript splits the text into lines and refuses any line holding a control
 * character. It strips everything from '#' on, splits the rest into whitespace-separated words and
 * hands them to a LineParser, which checks the verb, the argument count and each argument's form
 * and range before filling a ScriptCommand. The first problem becomes "<source>:<line>: <problem>"
 * and leaves the caller's Script as it was. loadScript reads a file first, and
 * checkScriptWithoutModel refuses an already parsed script that holds a command needing the
 * simulated receiver's model.
 */
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "input/input_file.h"
#include "input/shown_text.h"
#include "render/window_layout.h"
#include "script.h"

namespace {
// A whole-token integer, decimal or 0x hex, with an optional sign. A leading 0 stays decimal:
// "010" means ten to a person writing a script.
bool parseInteger(const std::string& token, long long* out) {
  if (token.empty())
    return false;
  // `digits` is the index just past an optional sign. For "-0x1F" it is 1, token[1] is '0' and
  // token[2] is 'x', and the size 5 exceeds 3, so the token is read as hex; a bare "0x" is too
  // short, is read as decimal and fails on the trailing 'x'.
  const size_t digits = (token[0] == '-' || token[0] == '+') ? 1 : 0;
  const bool hex = token.size() > digits + 2 && token[digits] == '0' &&
                   (token[digits + 1] == 'x' || token[digits + 1] == 'X');
  char* end = nullptr;
  // errno is cleared first so that only an ERANGE from this call counts, which refuses values
  // beyond the range of long long.
  errno = 0;
  const long long v = std::strtoll(token.c_str(), &end, hex ? 16 : 10);
  // Nothing parsed (end at the start) or any trailing character, as in "12ms", makes the whole
  // token invalid.
  if (errno != 0 || end == token.c_str() || *end != '\0')
    return false;
  *out = v;
  return true;
}

bool parseNumber(const std::string& token, double* out) {
  if (token.empty())
    return false;
  char* end = nullptr;
  const double v = std::strtod(token.c_str(), &end);
  // strtod accepts "inf" and "nan", and an overflowing value comes back as infinity; isfinite
  // refuses all of these.
  if (end == token.c_str() || *end != '\0' || !std::isfinite(v))
    return false;
  *out = v;
  return true;
}

bool isOneOf(const std::string& word, std::initializer_list<const char*> options) {
  for (const char* o : options) {
    if (word == o)
      return true;
  }
  return false;
}

// Parses the words of one line, of which there is at least one since words[0] is read unguarded; a
// failure leaves its message in `*error` and returns false.
class LineParser {
 public:
  LineParser(std::vector<std::string> w, std::string* e) : words(std::move(w)), error(e) {}

  // Each branch is an && chain: the first failing check writes the message and stops the chain,
  // and set runs last, so `kind` is assigned only when every check passed.
  bool parse(ScriptCommand* c) {
    const std::string& verb = words[0];
    if (verb == "wait")
      return count(2) && integer(1, 0, 3600000, &c->number) && set(c, K::wait);
    if (verb == "key") {
      if (!count(2))
        return false;
      if (!keyFromName(words[1], &c->key)) {
        return fail("unknown key " + quotedText(words[1]) +
                    " (up, down, left, right, ok, exit, green, red, yellow, blue)");
      }
      return set(c, K::key);
    }
    if (verb == "select") {
      c->widget = words.size() > 1 ? words[1] : "";
      return count(3) && integer(2, 0, 100000, &c->number) && set(c, K::select);
    }
    if (verb == "toggle" || verb == "focus") {
      if (!count(2))
        return false;
      c->widget = words[1];
      return set(c, verb == "toggle" ? K::toggle : K::focus);
    }
    if (verb == "dish") {
      return count(3) && number(1, &c->azimuth) && number(2, &c->elevation) && set(c, K::dish);
    }
    if (verb == "reg" || verb == "unreg")
      return parseRegister(c, verb == "reg");
    if (verb == "frontend") {
      if (!count(3))
        return false;
      if (!isOneOf(words[1], {"if", "snr", "strength", "ber", "status"})) {
        return fail("unknown frontend value " + quotedText(words[1]) +
                    " (if, snr, strength, ber or status)");
      }
      c->field = words[1];
      // The range spans both the signed 32-bit minimum and the unsigned 32-bit maximum, so a value
      // can be written either way, for instance -1 or 4294967295.
      return integer(2, -2147483648LL, 4294967295LL, &c->number) && set(c, K::frontend);
    }
    if (verb == "fault") {
      if (!count(4))
        return false;
      if (!isOneOf(words[1], {"i2c", "frontend", "audio"})) {
        return fail("unknown device " + quotedText(words[1]) + " (i2c, frontend or audio)");
      }
      if (!isOneOf(words[2], {"open", "select", "write", "read", "short-read", "ioctl"})) {
        return fail("unknown operation " + quotedText(words[2]) +
                    " (open, select, write, read, short-read or ioctl)");
      }
      if (!isOneOf(words[3], {"on", "off"}))
        return fail("expected on or off, got " + quotedText(words[3]));
      c->field = words[1];
      c->operation = words[2];
      c->on = words[3] == "on";
      return set(c, K::fault);
    }
    if (verb == "dump" || verb == "png" || verb == "scan") {
      if (!count(2))
        return false;
      c->path = words[1];
      return set(c, verb == "dump" ? K::dump : verb == "png" ? K::png : K::scan);
    }
    if (verb == "window")
      return parseWindow(c);
    return fail("unknown command " + quotedText(verb) +
                " (wait, key, select, toggle, focus, dish, reg, unreg, frontend, fault, dump, "
                "png, window, scan)");
  }

 private:
  using K = ScriptCommand::Kind;

  bool set(ScriptCommand* c, K kind) {
    c->kind = kind;
    return true;
  }
  // Always returns false, so it can end an && chain or be returned directly.
  bool fail(const std::string& problem) {
    *error = problem;
    return false;
  }
  // `n` counts the verb too: count(2) means one argument, and "wait 1 2" gets "wait takes 1
  // argument, got 2".
  bool count(size_t n) {
    if (words.size() == n)
      return true;
    return fail(words[0] + " takes " + std::to_string(n - 1) + " argument" + (n == 2 ? "" : "s") +
                ", got " + std::to_string(words.size() - 1));
  }
  bool integer(size_t i, long long min, long long max, long long* out) {
    if (!parseInteger(words[i], out))
      return fail(quotedText(words[i]) + " is not a whole number");
    if (*out < min || *out > max) {
      return fail(shownText(words[i]) + " is out of range " + std::to_string(min) + " to " +
                  std::to_string(max));
    }
    return true;
  }
  bool number(size_t i, double* out) {
    return parseNumber(words[i], out) || fail(quotedText(words[i]) + " is not a number");
  }
  bool parseRegister(ScriptCommand* c, bool pin) {
    // reg needs the address, the register and at least one byte, so four or more words; unreg
    // needs exactly three. Only the reg case writes its own message here, because count has
    // already written one for unreg.
    if (pin ? words.size() < 4 : !count(3)) {
      return pin ? fail("reg takes an address, a register and at least one byte") : false;
    }
    long long v = 0;
    if (!integer(1, 0, 0x7F, &v))
      return false;
    c->address = static_cast<int>(v);
    // The word "plain" in place of a register number is stored as -1.
    if (words[2] == "plain") {
      c->reg = -1;
    } else {
      if (!integer(2, 0, 255, &v))
        return false;
      c->reg = static_cast<int>(v);
    }
    if (!pin)
      return set(c, K::unreg);
    // Every word from the fourth on is one byte: "reg 0x60 plain 1 2" gives address 96, register
    // -1 and the bytes 1 and 2.
    for (size_t i = 3; i < words.size(); ++i) {
      if (!integer(i, 0, 255, &v))
        return false;
      c->bytes.push_back(static_cast<uint8_t>(v));
    }
    return set(c, K::reg);
  }

  // window FILE [WIDTHxHEIGHT]: the simulator's whole window, 1280x576 unless given.
  bool parseWindow(ScriptCommand* c) {
    if (words.size() != 2 && words.size() != 3)
      return fail("window takes a file and optionally a size, got " +
                  std::to_string(words.size() - 1) + " arguments");
    c->path = words[1];
    c->width = kDefaultWindowWidth;
    c->height = kDefaultWindowHeight;
    if (words.size() == 3) {
      const std::string& size = words[2];
      // The size splits at its first 'x': "640x480" gives 640 and 480, while "0x20x20" splits into
      // "0" and "20x20" and fails.
      const size_t x = size.find('x');
      long long w = 0;
      long long h = 0;
      if (x == std::string::npos || !parseInteger(size.substr(0, x), &w) ||
          !parseInteger(size.substr(x + 1), &h) || w < 16 || h < 16 || w > 8192 || h > 8192) {
        return fail(quotedText(size) + " is not a size WIDTHxHEIGHT from 16x16 to 8192x8192");
      }
      c->width = static_cast<int>(w);
      c->height = static_cast<int>(h);
    }
    return set(c, K::window);
  }

  std::vector<std::string> words;
  std::string* error;
};

// Scripts are plain text: a byte below 0x20 other than tab and carriage return (a line read
// from a Windows file ends in one), or DEL, is refused, so a NUL cannot cut a word short and a
// message never carries a control character. Returns the column (from 1) of the first, or 0.
size_t controlCharacterColumn(const std::string& line) {
  // Returns i + 1 so that 0 can mean no control character was found.
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F)
      return i + 1;
  }
  return 0;
}
}  // namespace

bool parseScript(const std::string& text, const std::string& source, Script* script,
                 std::string* error) {
  Script parsed;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // getline splits on '\n' only, so a Windows line keeps its '\r'. That character is allowed by
  // controlCharacterColumn, and the >> word split treats it as whitespace, so it never ends up in
  // a word.
  while (std::getline(lines, line)) {
    ++number;
    std::string problem;
    ScriptCommand command;
    command.line = number;
    // `column` counts from 1, hence the minus 1 to get the offending character.
    if (const size_t column = controlCharacterColumn(line)) {
      problem = "control character " + shownText(line.substr(column - 1, 1)) + " in column " +
                std::to_string(column) + " (a script is plain text)";
    } else {
      // A '#' anywhere on a line starts a comment, so no word can contain one.
      const auto hash = line.find('#');
      if (hash != std::string::npos)
        line.erase(hash);
      std::istringstream tokens(line);
      std::vector<std::string> words;
      for (std::string w; tokens >> w;)
        words.push_back(w);
      // Blank and comment-only lines are skipped but were already counted, so reported line
      // numbers match the file.
      if (words.empty())
        continue;
      // A fallback message, in case a parse fails without having written one.
      if (!LineParser(words, &problem).parse(&command) && problem.empty())
        problem = "not a command";
    }
    if (!problem.empty()) {
      *error = shownPath(source) + ":" + std::to_string(number) + ": " + problem;
      return false;
    }
    parsed.commands.push_back(std::move(command));
  }
  *script = std::move(parsed);
  return true;
}

bool loadScript(const std::string& path, Script* script, std::string* error) {
  std::string text;
  // The text is parsed only when the read succeeded; otherwise readInputFile's error is the one
  // returned.
  return readInputFile(path, &text, error) && parseScript(text, path, script, error);
}

bool checkScriptWithoutModel(const Script& script, const std::string& source, std::string* error) {
  using Kind = ScriptCommand::Kind;
  // Only the first model command found is reported; every other kind reaches the default branch
  // and is passed over.
  for (const ScriptCommand& c : script.commands) {
    const char* name = nullptr;
    switch (c.kind) {
      case Kind::dish:
        name = "dish";
        break;
      case Kind::reg:
        name = "reg";
        break;
      case Kind::unreg:
        name = "unreg";
        break;
      case Kind::frontend:
        name = "frontend";
        break;
      case Kind::fault:
        name = "fault";
        break;
      default:
        continue;
    }
    *error = shownPath(source) + ":" + std::to_string(c.line) + ": \"" + name +
             "\" acts on the simulated receiver; this receiver has no model to move or pin";
    return false;
  }
  return true;
}
