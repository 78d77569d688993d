/*
 * Decides whether a breakpoint's hit condition holds at a given count, and finds the breakpoints
 * of a config by source path and line, either as one running number or as copies of every match.
 */
#include "hv/script_host/debug.hpp"

#include "hv/base/ascii.hpp"
#include "hv/base/decimal.hpp"

namespace hv::script_host::debug {

bool hit_condition_met(std::string_view condition, std::uint64_t hits)
{
    // 1. The operator, after trimming; none means "==".
    std::string_view rest = ascii::trim(condition);
    std::string_view op = "==";
    // Two-character operators are tested first: taking only ">" from ">=5" would leave "=5" as the
    // number.
    if (rest.starts_with(">=") || rest.starts_with("<=") || rest.starts_with("==")) {
        op = rest.substr(0, 2);
        rest.remove_prefix(2);
    } else if (!rest.empty() && std::string_view("%<>=").find(rest[0]) != std::string_view::npos) {
        op = rest[0] == '=' ? std::string_view("==") : rest.substr(0, 1);
        rest.remove_prefix(1);
    }

    // 2. The number; a condition that is not one holds at every count.
    auto n = parse_decimal(ascii::trim(rest));
    if (!n)
        return true;

    // 3. The comparison.
    if (op == ">=")
        return hits >= *n;
    if (op == "<=")
        return hits <= *n;
    if (op == ">")
        return hits > *n;
    if (op == "<")
        return hits < *n;
    // "%3" holds at 3, 6 and 9 hits. The zero test must come first, since a remainder by zero is
    // undefined.
    if (op == "%")
        return *n != 0 && hits % *n == 0;
    return hits == *n;
}

std::optional<std::uint64_t> DebugConfig::breakpoint_id(std::string_view path, std::uint32_t line) const
{
    std::uint64_t position = 0;
    for (auto& [source, list] : breakpoints) {
        for (auto& breakpoint : list) {
            // Numbers start at 1 and run on across sources: after a source with two breakpoints,
            // the next source's first is 3. Of duplicates on one line, the first gives the number.
            ++position;
            if (source == path && breakpoint.line == line)
                return position;
        }
    }
    return std::nullopt;
}

std::vector<SourceBreakpoint> DebugConfig::breakpoints_at(std::string_view path, std::uint32_t line) const
{
    std::vector<SourceBreakpoint> found;
    auto it = breakpoints.find(std::string(path));
    if (it == breakpoints.end())
        return found;
    // Several breakpoints may share a line; all are returned, in list order.
    for (auto& breakpoint : it->second) {
        if (breakpoint.line == line)
            found.push_back(breakpoint);
    }
    return found;
}

} // namespace hv::script_host::debug
