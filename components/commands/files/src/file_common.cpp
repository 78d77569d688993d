/*
 * Small helpers for the file commands: picking an option's value, values for printing, path names
 * and the merging of earlier output into a failure. They keep no state, and each works from its
 * arguments alone.
 */
#include "file_common.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "hv/computer/computer.hpp"

namespace hv::commands::files {

using namespace computer;
using namespace command;

std::optional<std::string> last_value(const ParsedOptions& parsed, char32_t letter)
{
    std::optional<std::string> value;
    // The scan runs to the end so that a later value replaces an earlier one: "-t a -t b" gives
    // "b".
    for (const auto& option : parsed.options) {
        if (option.first == letter)
            value = option.second;
    }
    return value;
}

std::uint64_t shown_size(const Metadata& meta) { return meta.is_dir ? 4096 : meta.size; }

std::string_view month_abbreviation(std::int64_t month)
{
    constexpr std::array<std::string_view, 12> names = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug",
        "Sep", "Oct", "Nov", "Dec" };
    // Clamping keeps the index inside the array: month 0 gives "Jan" and 13 gives "Dec".
    return names[static_cast<std::size_t>(std::clamp<std::int64_t>(month, 1, 12) - 1)];
}

std::string home_of(const Computer& computer)
{
    auto found = computer.env.find("HOME");
    // A HOME that is set but empty is returned as it is; the fallback is for a missing one.
    if (found != computer.env.end())
        return found->second;
    return "/home/" + computer.user;
}

std::string last_component(std::string_view normalized)
{
    auto components = path_components(normalized);
    if (components.empty())
        return "/";
    return std::string(components.back());
}

Fail fail_after(std::string_view command, const std::string& done, Fail fail)
{
    // With nothing to show first, the failure passes through untouched.
    if (done.empty())
        return fail;
    std::string prefix = std::string(command) + ": ";
    std::string message = fail.message;
    // The command name is added here, at the start of the message's own line, unless it is there
    // already or the message is raw. The result is then marked raw because finished lines now
    // stand before it.
    if (!message.empty() && !fail.raw && !message.starts_with(prefix))
        message = prefix + message;
    fail.message = done + message;
    fail.raw = true;
    return fail;
}

} // namespace hv::commands::files
