#include "common.hpp"

#include <fmt/format.h>

#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"
#include "hv/command/options.hpp"

namespace hv::commands::textutils {

using namespace computer;
using namespace command;

std::expected<std::uint64_t, Fail> count(std::string_view command, std::string_view noun,
    std::string_view text)
{
    if (auto value = parse_decimal(text))
        return *value;
    return std::unexpected(Fail::usage(
        fmt::format("{}: invalid number of {}: '{}'\n{}", command, noun, text, usage_line(command))));
}

std::expected<std::vector<Source>, Fail> sources(const Computer& computer, std::string_view command,
    std::span<const std::string> operands, std::string_view input)
{
    // 1. No operand: standard input alone.
    if (operands.empty())
        return std::vector<Source> { { "-", std::string(input) } };

    // 2-3. Each operand in order; the first unreadable one ends the gathering.
    std::vector<Source> out;
    out.reserve(operands.size());
    for (const auto& operand : operands) {
        auto text = HV_TRY(read_text(computer, command, operand, input));
        out.push_back({ operand, std::move(text) });
    }
    return out;
}

} // namespace hv::commands::textutils
