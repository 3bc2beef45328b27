#pragma once
// A JSON document a person wrote, parsed without throwing, and problems with it told as one
// line that says where: "FILE:LINE: not JSON, ..." or "FILE:LINE: at /place: problem".

#include <nlohmann/json.hpp>
#include <string>

#include "json_fields.h"

// Parses `text`; on failure `error` is "<source>:<line>: not JSON, column C: <parser's words>",
// any quoted token escaped and cut.
bool parseJsonDocument(const std::string& text, const std::string& source, nlohmann::json* document,
                       std::string* error);

// "<source>:<line>: at <place>: <what>", the line where `problem.place` stands in `text`.
std::string locatedProblem(const std::string& text, const std::string& source,
                           const JsonProblem& problem);
