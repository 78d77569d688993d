// The sqlite3 command: the SQL engine's command shell run on the computer's files with
// the caller's rights, its standard input, and the world clock moved to the calendar
// the shell's databases see.
#pragma once
#include <cstdint>
#include <optional>

#include "hv/command/forward.hpp"
#include "hv/command/invocation.hpp"

namespace hv::commands::sqlite {

// What the world clock (microseconds from the world's start) adds up to as the
// databases' 'now' (microseconds since the Unix epoch).
inline constexpr std::int64_t epoch_offset_us = 1'789'635'600'000'000;

// The databases' clock for a world time, saturating at the largest 64-bit value.
std::int64_t shell_clock(std::uint64_t world_us);

// `sqlite3 [OPTIONS] [FILENAME [SQL]...]`, served before shell functions.
std::optional<command::CommandResult> serve_sqlite3(const command::Invocation& call);

} // namespace hv::commands::sqlite
