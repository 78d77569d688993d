// Golden cases of the shell and the command families: each script runs as one
// command line, through the shell, on the test machine of
// hv/command/testing/machine.hpp, user "ana" in /home/ana. Header lines set up the run:
//
//   #@ fixture: NAME            a machine the component's tests prepare (first line)
//   #@ now: 90m7s               world time in microseconds, or a sum of terms with the
//                               units us, ms, s, m, h, d (default: the component's)
//   #@ depth: 31                nesting depth the line runs at (default 0)
//   #@ input: "first\nsecond\n"  pending input of the line
//   #@ file: PATH "TEXT" [MODE] a file of ana's, mode 0644 unless given (octal)
//   #@ dir: PATH                a directory of ana's, with its parents
//   #@ env: NAME "VALUE"        a variable
//   #@ user: NAME               the user the line runs as
//   #@ cwd: PATH                the working directory
//
// Quoted words take the escapes of golden_words (hv/command/testing/golden.hpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/command/testing/golden.hpp"
#include "hv/command/testing/machine.hpp"
#include "hv/shell/shell.hpp"

namespace hv::shell::testing {

// A machine a component's golden cases may ask for by name.
template<typename Host>
struct GoldenFixture {
    std::string_view name;
    void (*prepare)(Computer& computer, Host& host);
};

// How a component runs its cases: its fixtures, and the world time a case runs at
// (which the host's clock reads too) unless it says otherwise.
template<typename Host>
struct GoldenMachine {
    std::span<const GoldenFixture<Host>> fixtures;
    std::uint64_t now = 0;
};

namespace golden_detail {

inline std::expected<std::uint64_t, std::string> number(std::string_view text, std::uint64_t most)
{
    if (text.empty() || text.size() > 19 || !std::ranges::all_of(text, ascii::is_digit))
        return std::unexpected(fmt::format("`{}` is not a number", text));
    std::uint64_t value = std::stoull(std::string(text));
    if (value > most)
        return std::unexpected(fmt::format("{} is more than {}", value, most));
    return value;
}

// `5407000000`, or terms such as `90m7s`.
inline std::expected<std::uint64_t, std::string> duration(std::string_view text)
{
    if (!text.empty() && std::ranges::all_of(text, ascii::is_digit))
        return number(text, UINT64_MAX);
    struct Unit {
        std::string_view name;
        std::uint64_t microseconds;
    };
    constexpr Unit units[] = { { "us", 1 }, { "ms", 1'000 }, { "s", 1'000'000 }, { "m", 60'000'000 },
        { "h", 3'600'000'000 }, { "d", 86'400'000'000 } };
    std::uint64_t total = 0;
    std::size_t at = 0;
    if (text.empty())
        return std::unexpected("an empty duration");
    while (at < text.size()) {
        std::size_t digits = at;
        while (digits < text.size() && ascii::is_digit(text[digits]))
            ++digits;
        std::size_t letters = digits;
        while (letters < text.size() && ascii::is_lower(text[letters]))
            ++letters;
        auto count = number(text.substr(at, digits - at), UINT32_MAX);
        const Unit* unit = nullptr;
        for (const auto& u : units) {
            if (u.name == text.substr(digits, letters - digits))
                unit = &u;
        }
        if (!count || unit == nullptr)
            return std::unexpected(fmt::format("`{}` is not a duration such as 90m7s", text));
        total += *count * unit->microseconds;
        at = letters;
    }
    return total;
}

inline std::expected<std::vector<std::string>, std::string> words(const command::testing::GoldenDirective& directive,
    std::size_t least, std::size_t most)
{
    auto words = command::testing::golden_words(directive.value);
    if (!words)
        return std::unexpected(fmt::format("line {}: {}", directive.line, words.error()));
    if (words->size() < least || words->size() > most)
        return std::unexpected(fmt::format("line {}: `{}` takes {} to {} words, got `{}`", directive.line,
            directive.key, least, most, directive.value));
    return words;
}

} // namespace golden_detail

// Runs one golden script as a command line on a fresh test machine prepared by its
// header; a header the runner cannot read fails the case.
template<typename Host>
std::expected<command::testing::GoldenOutcome, std::string> run_golden_line(
    const command::testing::GoldenScript& script, const GoldenMachine<Host>& setup)
{
    Computer computer = command::testing::machine();
    Host host;
    std::uint64_t now = setup.now;
    std::uint32_t depth = 0;
    std::optional<std::string> input;

    for (std::size_t i = 0; i < script.header.size(); ++i) {
        const auto& directive = script.header[i];
        auto fail = [&](std::string_view message) {
            return std::unexpected(fmt::format("line {}: {}", directive.line, message));
        };
        if (directive.key == "fixture") {
            if (i != 0)
                return fail("`fixture` must be the first header line");
            const GoldenFixture<Host>* found = nullptr;
            for (const auto& fixture : setup.fixtures) {
                if (fixture.name == directive.value)
                    found = &fixture;
            }
            if (found == nullptr)
                return fail(fmt::format("no fixture `{}`", directive.value));
            found->prepare(computer, host);
        } else if (directive.key == "now") {
            auto value = golden_detail::duration(directive.value);
            if (!value)
                return fail(value.error());
            now = *value;
        } else if (directive.key == "depth") {
            auto value = golden_detail::number(directive.value, UINT32_MAX);
            if (!value)
                return fail(value.error());
            depth = static_cast<std::uint32_t>(*value);
        } else if (directive.key == "input") {
            auto words = golden_detail::words(directive, 1, 1);
            if (!words)
                return std::unexpected(words.error());
            input = (*words)[0];
        } else if (directive.key == "file") {
            auto words = golden_detail::words(directive, 2, 3);
            if (!words)
                return std::unexpected(words.error());
            std::uint16_t mode = 0644;
            if (words->size() == 3) {
                const std::string& octal = (*words)[2];
                if (octal.empty() || octal.size() > 5 || !std::ranges::all_of(octal, [](char c) { return c >= '0' && c <= '7'; }))
                    return fail(fmt::format("`{}` is not an octal mode", octal));
                mode = static_cast<std::uint16_t>(std::stoul(octal, nullptr, 8));
            }
            command::testing::put_file(computer, (*words)[0], (*words)[1], mode);
        } else if (directive.key == "dir") {
            auto words = golden_detail::words(directive, 1, 1);
            if (!words)
                return std::unexpected(words.error());
            (void)computer.vfs.mkdir_all((*words)[0], "ana", 0);
        } else if (directive.key == "env") {
            auto words = golden_detail::words(directive, 2, 2);
            if (!words)
                return std::unexpected(words.error());
            computer.env[(*words)[0]] = (*words)[1];
        } else if (directive.key == "user") {
            computer.user = directive.value;
        } else if (directive.key == "cwd") {
            computer.cwd = directive.value;
        } else {
            return fail(fmt::format("unknown header key `{}`", directive.key));
        }
    }

    host.tick = now;
    auto result = execute_with_input(computer, script.text, now, host, depth,
        input ? std::optional<std::string_view>(*input) : std::nullopt);
    return command::testing::GoldenOutcome { result.stdout_text, result.stderr_text, result.exit_code };
}

} // namespace hv::shell::testing

// The golden tests of a component whose cases run as command lines through the shell
// (HV_GOLDEN_TESTS over HV_GOLDEN_DIR): `fixtures` an array of GoldenFixture<Host>,
// `now` the world time of a case that names none.
#define HV_SHELL_GOLDEN_TESTS(Suite, Host, fixtures, now)                                                          \
    HV_GOLDEN_TESTS(Suite, HV_GOLDEN_DIR, ([](const ::hv::command::testing::GoldenScript& script) {                \
        return ::hv::shell::testing::run_golden_line(script, ::hv::shell::testing::GoldenMachine<Host> { fixtures, now }); \
    }))
