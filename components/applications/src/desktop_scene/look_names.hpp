// What the five looks share in naming applications and windows: the lookup of a look's
// (id, display name) table and the path pieces that titles are made of.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "hv/applications/desktop_scene/shared/window_view.hpp"

namespace hv::applications::desktop_scene::names {

// The name column of the table row whose id equals `id` exactly (case and blanks
// count); nothing when the table has no such row.
template <typename Table>
std::optional<std::string_view> lookup(const Table& table, std::string_view id)
{
    auto row = std::ranges::find_if(table, [&](const auto& entry) { return entry.first == id; });
    if (row == std::ranges::end(table))
        return std::nullopt;
    return row->second;
}

// The path without every trailing character of `separators`.
constexpr std::string_view trim_trailing(std::string_view path, std::string_view separators = "/")
{
    while (!path.empty() && separators.find(path.back()) != std::string_view::npos)
        path.remove_suffix(1);
    return path;
}

// The text after the last separator of the path once its trailing separators are gone;
// the whole trimmed path when it has none. Empty for "/" and the empty path.
constexpr std::string_view last_component(std::string_view path, std::string_view separators = "/")
{
    path = trim_trailing(path, separators);
    auto cut = path.find_last_of(separators);
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// What a desktop look's window titles are made of.
struct TitleRules {
    std::optional<std::string_view> (*name)(std::string_view app); // the look's display name
    std::string (*basename)(std::string_view path);                 // the look's base name
    std::string (*place)(const shared::WindowView& view);          // a files window without caption
    std::string (*terminal)(const shared::WindowView& view);       // a terminal window
    std::string_view untitled;                                      // an editor without document
    std::string_view new_tab;                                       // a browser without page
};

// A window's title on a desktop look: files windows by caption, else by place; editors
// by document; browsers by page title; terminals by prompt; any other window by the
// application's name, else its own title.
inline std::string desktop_title(const shared::WindowView& view, const TitleRules& rules)
{
    if (view.app == "files")
        return view.caption.empty() ? rules.place(view) : view.caption;
    if (view.app == "editor")
        return view.path.empty() ? std::string(rules.untitled) : rules.basename(view.path);
    if (view.app == "browser")
        return view.caption.empty() ? std::string(rules.new_tab) : view.caption;
    if (view.app == "terminal")
        return rules.terminal(view);
    return std::string(rules.name(view.app).value_or(view.title));
}

// A terminal titled "user@host: folder" by its prompt, else `fallback`.
inline std::string identity_title(const shared::WindowView& view, std::string_view fallback)
{
    if (auto identity = view.shell_identity())
        return identity->user + "@" + identity->host + ": " + identity->folder;
    return std::string(fallback);
}

} // namespace hv::applications::desktop_scene::names
