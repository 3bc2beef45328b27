/*
 * Parses a JSON text without exceptions and, on failure, runs it again through a SAX handler to
 * capture the parser's message. That message is then rewritten into one cut, escaped line naming
 * the source and the line.
 */
#include "json_document.h"

#include <cstdlib>

#include "input/shown_text.h"
#include "json_lines.h"

namespace {
using json = nlohmann::json;

// The parser's own words, made one line of ours: "parse error at line 2, column 5: syntax
// error ...; last read: '<token>'" becomes "<source>:2: not JSON, column 5: syntax error
// ...", with the token cut (the parser quotes it whole, however long it is).
std::string notJsonMessage(const std::string& source, std::string message) {
  // Drops the exception's bracketed identifier prefix, keeping what follows its closing bracket
  // and space.
  const auto bracket = message.find("] ");
  if (bracket != std::string::npos)
    message.erase(0, bracket + 2);
  // Stays 1 when the message carries no line, so every error still names a line.
  unsigned long line = 1;
  const std::string lead = "parse error at line ";
  const std::string column = ", column ";
  if (message.rfind(lead, 0) == 0) {
    char* end = nullptr;
    line = std::strtoul(message.c_str() + lead.size(), &end, 10);
    const std::string rest(end);
    // The lead is replaced only when the column directly follows the line number; otherwise the
    // message is kept whole, though its line was read.
    if (rest.rfind(column, 0) == 0)
      message = "column " + rest.substr(column.size());
  }
  const std::string lastRead = "last read: '";
  const auto token = message.find(lastRead);
  if (token != std::string::npos) {
    const size_t from = token + lastRead.size();
    auto to = message.find("'; expected", from);
    // Without a following expectation, the token runs to the end of the message, less a closing
    // quote.
    if (to == std::string::npos)
      to = message.size() - (message.back() == '\'' ? 1 : 0);
    // Only the token is cut to the quoted-text limit; the text around it is kept.
    message =
        message.substr(0, from) + shownText(message.substr(from, to - from)) + message.substr(to);
  }
  return shownPath(source) + ":" + std::to_string(line) + ": not JSON, " +
         shownText(message, 4 * kShownPathLimit);
}
}  // namespace

bool parseJsonDocument(const std::string& text, const std::string& source, json* document,
                       std::string* error) {
  *document = json::parse(text, nullptr, false);
  // With exceptions off, json::parse leaves a discarded value on malformed text rather than
  // throwing.
  if (!document->is_discarded())
    return true;
  // Parse again to learn where: the SAX interface reports the parser's message without
  // throwing.
  struct Locator : nlohmann::json_sax<json> {
    std::string message;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
      message = ex.what();
      // Returning false stops the second parse at its first error.
      return false;
    }
  } locator;
  json::sax_parse(text, &locator);
  *error = notJsonMessage(source, locator.message.empty() ? "syntax error" : locator.message);
  return false;
}

std::string locatedProblem(const std::string& text, const std::string& source,
                           const JsonProblem& problem) {
  // The line comes from the problem's place in the text; an empty place is shown as the root, "/".
  return shownPath(source) + ":" + std::to_string(lineOfPlace(text, problem.place)) + ": at " +
         shownText(problem.place.empty() ? "/" : problem.place, kShownPathLimit) + ": " +
         problem.what;
}
