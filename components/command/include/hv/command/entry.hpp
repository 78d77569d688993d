// Entry: one row of a command family's table. Every family exports its table; the
// shell merges them into the one registry the dispatcher, `which` and
// command_exists read, so a command's name is written in exactly one place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "hv/command/invocation.hpp"

namespace hv::command {

// Runs a command found by the dispatcher: its output, or how it failed.
using Handler = CommandOutcome (*)(const Invocation& call);

// Serves a command before shell functions and the dispatcher, by the command word
// exactly as typed (not lower-cased), with the whole result in its hands; none lets
// the word go on to shell functions and the dispatcher.
using Builtin = std::optional<CommandResult> (*)(const Invocation& call);

enum class Flag : std::uint8_t {
    None = 0,
    // Runs, but is not a name of the command table that `which` and command_exists
    // know: aliases ("dir", "md"), names that explain what this world does not model
    // ("jobs", "vmstat") and the like.
    Unlisted = 1 << 0,
    // Exists only on a computer whose dialect is "powershell"; elsewhere the
    // dispatcher answers "command not found". Never in the command table.
    PowerShell = 1 << 1,
};

constexpr Flag operator|(Flag a, Flag b)
{
    return static_cast<Flag>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool has(Flag set, Flag flag)
{
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) != 0;
}

struct Entry {
    std::string_view name;      // lower case for the dispatcher; as typed for a builtin
    Handler handler = nullptr;  // none: the dispatcher passes the name on to program files
    Flag flags = Flag::None;
    Builtin builtin = nullptr;  // none: served by the dispatcher only

    // Whether `which` and command_exists know the name.
    constexpr bool listed() const { return !has(flags, Flag::Unlisted) && !has(flags, Flag::PowerShell); }
};

// What every family exports: its table, in any order.
using Table = std::span<const Entry>;

} // namespace hv::command
