// Helpers of the front-end tests: token and error descriptions, and node as a black-box
// peer for syntax errors.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "hv/jsvm/parser.hpp"
#include "hv/jsvm/token.hpp"

namespace hv::jsvm {

// How GoogleTest shows an error.
void PrintTo(const ParseError& error, std::ostream* out);

} // namespace hv::jsvm

namespace hv::jsvm::testing {

// Runs `body` on a thread with a stack of `bytes` (deep-nesting tests measure their
// stack budget this way).
void run_with_stack(std::size_t bytes, const std::function<void()>& body);

// "Kind payload" per token, joined by " | ", without the final Eof.
std::string describe_tokens(const std::vector<Token>& tokens);

// What node says of a source: accepted, or the error's name and message.
struct NodeAnswer {
    bool ok = false;
    std::string name;
    std::string message;
};

struct Snippet {
    std::string source;
    parser::Goal goal = parser::Goal::Script;
};

// The whole content of a file.
std::string read_file(const std::string& path);

// An expected-failures list: lines "<name>\t<rule>", with # comments and blank lines
// left out; the map goes from name to rule.
std::map<std::string, std::string> read_expected_failures(const std::string& path);

// A parse error of `chars` has a message and a position inside the text: its line
// exists, and (when no U+2028 or U+2029 makes lines ambiguous) its marked span starts on
// that line and ends by the end of the text.
::testing::AssertionResult error_inside(const std::u32string& chars, const ParseError& error);

// Parses each snippet with node without running it (one node process for all).
std::vector<NodeAnswer> node_parse(const std::vector<Snippet>& snippets);

} // namespace hv::jsvm::testing
