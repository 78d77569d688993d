// The count values of the data tools' options (-U, -w, -c, -g, -s, -l, -j, -N, -n):
// an optional "+" and digits, within 64 bits.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include <fmt/format.h>

#include "hv/base/decimal.hpp"
#include "hv/command/fail.hpp"

namespace hv::commands::datautils {

// The count, or a usage failure "{message} '{value}'".
inline std::expected<std::uint64_t, command::Fail> count_value(std::string_view message, std::string_view value)
{
    if (auto count = parse_decimal(value))
        return *count;
    return std::unexpected(command::Fail::usage(fmt::format("{} '{}'", message, value)));
}

} // namespace hv::commands::datautils
