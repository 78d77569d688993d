// Helpers of the regex tests: flags from letters, compact renderings of results, the
// JavaScript caller's rewrite of error messages, and node as a black-box peer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/regex/regex.hpp"

namespace hv::regex::testing {

// Flags from letters: i m s x a u (JavaScript's v also sets unicode).
Flags flags_from(std::string_view letters);

// "budget", "none", or the spans separated by spaces, each "start-end" or "_".
std::string render(const ExecResult& result);

// Compiles and runs once; a compile error renders as "error: <message>".
std::string run(Syntax syntax, std::string_view pattern, std::string_view letters, std::string_view subject,
    const ExecOptions& options = {});

// The message a JavaScript RegExp shows for `error` with `letters` as its flag text.
std::string js_message(const RegexError& error, std::string_view pattern, std::string_view letters);

// A JavaScript string literal holding `text`.
std::string js_literal(std::string_view text);

// Runs a script with node and returns its standard output lines; nothing when node is
// not installed.
std::optional<std::vector<std::string>> run_node(const std::string& script);

} // namespace hv::regex::testing
