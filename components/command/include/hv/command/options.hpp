// The command-line conventions every command of a computer shares: one option
// parser (grouped short letters, long names, values attached or in the next word,
// "--" ending the options), the failures it builds, and the usage line each failure
// ends with.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/command/fail.hpp"

namespace hv::command {

struct LongOption {
    std::string_view name; // without the leading dashes
    char32_t letter = 0;   // the letter it stands for; a value letter takes a value
};

struct ParsedOptions {
    std::vector<std::pair<char32_t, std::string>> options; // in command-line order; switches carry ""
    std::vector<std::string> operands;
};

// Parses `words` (after the command name). `flags` are switch letters, `valued`
// the letters that take a value. Fails with exit status 2 and the usage line.
[[nodiscard]] std::expected<ParsedOptions, Fail> options(std::string_view command, std::span<const std::string> words,
    std::u32string_view flags, std::u32string_view valued, std::span<const LongOption> long_options);

// Whether the letter occurs anywhere among the parsed options.
bool has_option(const ParsedOptions& parsed, char32_t letter);

Fail missing_argument(std::string_view command, std::string_view name);
Fail invalid_option(std::string_view command, char32_t letter);
Fail unrecognized_option(std::string_view command, std::string_view name);

// "-Force" becomes "-f" and "-Recurse" becomes "-r"; every other word is kept.
std::vector<std::string> powershell_switches(std::span<const std::string> words);

// "Usage: " and the command's synopsis (a default form for names without one).
std::string usage_line(std::string_view command);

} // namespace hv::command
