/*
 * Helpers for archive commands: text for listings, checks on entry names and paths before
 * extraction, and reporting of directories a walk could not read. The name checks work on text
 * alone, while the link check asks the file system about one path prefix after another. The two
 * reporting helpers form a pair: `note_unreadable` collects refusals and `with_unreadable` turns
 * them into the command's outcome.
 */
#include "archive_common.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "hv/command/clock.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::archive {

using namespace computer;
using namespace command;

std::string minute_text(std::uint64_t tick)
{
    CivilTime time = clock(tick);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", time.year, time.month, time.day, time.hour, time.minute);
}

std::vector<std::string_view> name_components(std::string_view name)
{
    // The views point into `name`, so its characters must outlive the result. "a//b\c" gives "a",
    // "b" and "c".
    std::vector<std::string_view> components;
    while (!name.empty()) {
        auto cut = name.find_first_of("/\\");
        auto component = name.substr(0, cut);
        name = cut == std::string_view::npos ? std::string_view {} : name.substr(cut + 1);
        if (!component.empty())
            components.push_back(component);
    }
    return components;
}

// Compares whole components, so "a/../b" matches and "a..b" does not.
bool has_parent_component(std::string_view name) { return std::ranges::count(name_components(name), "..") > 0; }

bool has_drive_letter(std::string_view name) { return name.size() >= 2 && name[1] == ':'; }

std::optional<std::string> link_on_the_way(const Vfs& vfs, std::string_view base, std::string_view path,
    bool include_last)
{
    // The `min` keeps `substr` from throwing when `path` is shorter than `base`.
    std::string_view below = path.substr(std::min(base.size(), path.size()));
    auto components = path_components(below);
    if (!include_last && !components.empty())
        components.pop_back();
    // A base of "/" becomes empty because the loop puts a "/" before each component; otherwise
    // paths would begin with "//".
    std::string current(base == "/" ? "" : base);
    for (auto component : components) {
        current += '/';
        current += component;
        auto metadata = vfs.metadata(current, false);
        if (!metadata)
            return std::nullopt; // nothing exists from here on
        if (metadata->is_symlink)
            return current;
    }
    return std::nullopt;
}

void note_unreadable(const Computer& computer, std::span<const WalkEntry> entries, std::vector<std::string>& refused)
{
    for (const auto& entry : entries) {
        if (!entry.is_dir)
            continue;
        if (auto access = computer.vfs.check_access(entry.path, computer.user, true, false, true); !access)
            refused.push_back(access.error().display());
    }
}

CommandOutcome with_unreadable(std::string_view command, std::vector<std::string> refused, std::string out)
{
    if (refused.empty())
        return out;
    // The first refusal goes in bare and later ones get a new line and the command name: "x" and
    // "y" under tar give "x\ntar: y".
    std::string message;
    for (const auto& text : refused)
        message += (message.empty() ? "" : fmt::format("\n{}: ", command)) + text;
    return std::unexpected(Fail { std::move(message), std::move(out), {}, 1, false });
}

} // namespace hv::commands::archive
