/*
 * Supplies the file manager with its sidebar and with the texts and icons of its entries, worded
 * for the desktop look in use. The sidebar is built by standard_places, which lays out headers,
 * separators and fixed places and has add_folders fill in the home folders that exist. A row's
 * kind text comes from the entry's type first and its extension second, its size text from integer
 * arithmetic alone. Paths are compared and joined without their trailing slashes. No state is kept
 * between calls.
 */
#include "hv/applications/desktop_scene/app_content/places.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "desktop_scene/app_content/content.hpp"
#include "hv/base/ascii.hpp"

namespace hv::applications::desktop_scene::app_content {

namespace {

// The root "/" becomes empty here, so callers must not take an empty result for a missing path.
// The result points into the caller's text.
std::string_view without_trailing_slashes(std::string_view path)
{
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

// The extension of a file name: after its last "." unless that "." starts the name;
// nothing without one.
std::optional<std::string_view> extension(std::string_view name)
{
    // "a.tar.gz" gives "gz" and ".profile" gives nothing, since its only dot is at position 0.
    auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    return name.substr(dot + 1);
}

// The kind text of a file extension on every look but Windows.
std::string_view document_kind(std::string_view lower, DesktopTheme look)
{
    if (lower == "md")
        return "Markdown document";
    if (lower == "txt")
        return look == DesktopTheme::macos ? "Plain Text Document" : "Plain text document";
    if (lower == "png")
        return "PNG image";
    if (lower == "jpg" || lower == "jpeg")
        return "JPEG image";
    if (lower == "htm" || lower == "html")
        return "HTML document";
    return "Document";
}

struct FolderLook {
    std::string_view name;
    std::string_view icon;
    scene::Color tint; // on Windows only
};

// Searched by exact name. The order here has no effect on the sidebar, which follows the name list
// given to add_folders.
constexpr auto folder_looks = std::to_array<FolderLook>({
    { "Music", "music", rgba(0xE8632BFF) },
    { "Videos", "film", rgba(0x8764B8FF) },
    { "Movies", "film", rgba(0x8764B8FF) },
    { "Desktop", "desktop", rgba(0x0078D4FF) },
    { "Pictures", "image", rgba(0x0099BCFF) },
    { "Documents", "document", rgba(0x606E80FF) },
    { "Downloads", "download", rgba(0x10893EFF) },
});
constexpr FolderLook other_folder { "", "folder", rgba(0xF5BB40FF) };

bool has_folder(const FilesEnv& env, std::string_view name) { return std::ranges::find(env.home_folders, name) != env.home_folders.end(); }

// The places of the names present in the home folder, in the look's order.
void add_folders(std::vector<SideItem>& items, DesktopTheme look, const FilesEnv& env,
    std::initializer_list<std::string_view> names)
{
    // With the slash stripped, "/home/u/" and "Music" join to "/home/u/Music" without a double
    // slash; a home of "/" gives "/Music".
    auto home = without_trailing_slashes(env.home);
    bool windows = look == DesktopTheme::windows;
    for (auto name : names) {
        // A folder missing from the home listing is skipped, so the sidebar has no entry that
        // leads nowhere.
        if (!has_folder(env, name))
            continue;
        auto found = std::ranges::find(folder_looks, name, &FolderLook::name);
        const auto& style = found == folder_looks.end() ? other_folder : *found;
        Place place;
        place.kind = PlaceKind::folder;
        place.path = fmt::format("{}/{}", home, name);
        place.label = std::string(name);
        place.icon = std::string(style.icon);
        // On the other looks the tint stays unset, so whoever draws the place picks the colour.
        if (windows)
            place.tint = style.tint;
        place.pinned = windows;
        items.emplace_back(std::move(place));
    }
}

Place place_of(PlaceKind kind, std::string_view label, std::string_view icon, std::optional<std::string> path = std::nullopt)
{
    // The values are given by position, so this line depends on the order of Place's fields; the
    // last two are no tint and not pinned.
    return Place { kind, std::move(path), std::string(label), std::string(icon), std::nullopt, false };
}

} // namespace

std::vector<std::string> components(std::string_view path)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The bound is inclusive so that a last piece without a separator after it is still taken.
    // "/home//u/" gives "home" and "u": empty pieces are dropped, and an empty path gives an empty
    // list.
    while (start <= path.size()) {
        auto end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            pieces.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The given colour applies to folders only; documents have a fixed grey.
void entry_icon(Painter& painter, scene::Color color, std::int32_t x, std::int32_t y, std::uint32_t size, bool is_folder)
{
    if (is_folder)
        painter.symbol("folder", x, y, size, color);
    else
        painter.symbol("document", x, y, size, rgba(0x7E848EFF));
}

std::string kind_label(DesktopTheme look, const FileRow& entry)
{
    // 1. and 2. Folders and links.
    if (entry.kind == EntryKind::directory)
        return look == DesktopTheme::windows ? "File folder" : "Folder";
    if (entry.kind == EntryKind::symlink) {
        switch (look) {
        case DesktopTheme::macos:
        case DesktopTheme::ios: return "Alias";
        case DesktopTheme::windows: return "Shortcut";
        default: return "Link";
        }
    }

    // 3. A file's extension in lower case.
    auto name = without_trailing_slashes(entry.entry);
    // Only the last component may supply the extension, or the dot in "v1.2/readme" would count as
    // one.
    if (auto slash = name.find_last_of('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    auto found = extension(name);
    auto lower = found ? ascii::to_lower(*found) : std::string();

    // 4. Windows names the extension itself.
    if (look == DesktopTheme::windows) {
        // "README" is a "File", "a.txt" a "Text Document" and "a.md" an "MD File".
        if (!found)
            return "File";
        if (lower == "txt")
            return "Text Document";
        return fmt::format("{} File", ascii::to_upper(lower));
    }

    // 5. and 6. The other looks know a few documents.
    if (!found)
        return "Document";
    return std::string(document_kind(lower, look));
}

std::string size_label(std::uint64_t bytes)
{
    // 1. Bytes.
    if (bytes < 1024)
        return bytes == 1 ? std::string("1 byte") : fmt::format("{} bytes", bytes);

    // 2. The unit; whole terabytes from 2^50 up.
    static constexpr std::array<std::string_view, 5> units { "", "KB", "MB", "GB", "TB" };
    if (bytes >= (std::uint64_t(1) << 50))
        return fmt::format("{} TB", bytes >> 40);
    // k is chosen so that the whole part lies between 1 and 1023.
    unsigned k = bytes < (std::uint64_t(1) << 20) ? 1 : bytes < (std::uint64_t(1) << 30) ? 2 : bytes < (std::uint64_t(1) << 40) ? 3 : 4;

    // 3. The whole part and the truncated tenth.
    auto whole = bytes >> (10 * k);
    // The remainder is taken from the next smaller unit and cut, not rounded: 1536 bytes leave
    // 512, and 512 * 10 / 1024 gives 5, so "1.5 KB"; 2047 bytes stay at "1.9 KB".
    auto tenth = (((bytes >> (10 * (k - 1))) % 1024) * 10) >> 10;

    // 4. The text.
    if (whole >= 100 || tenth == 0)
        return fmt::format("{} {}", whole, units[k]);
    return fmt::format("{}.{} {}", whole, tenth, units[k]);
}

std::vector<SideItem> standard_places(DesktopTheme look, const FilesEnv& env)
{
    std::vector<SideItem> items;
    // Guards the Home and Gallery entries only; the folders depend on what the home listing holds.
    bool home_usable = !env.home.empty() && env.home != "/";
    switch (look) {
    case DesktopTheme::macos:
        items.emplace_back(SectionHeader { "Favorites" });
        items.emplace_back(place_of(PlaceKind::recents, "Recents", "clock"));
        add_folders(items, look, env, { "Desktop", "Documents", "Downloads" });
        items.emplace_back(SectionHeader { "Locations" });
        items.emplace_back(place_of(PlaceKind::root, "Macintosh HD", "drive"));
        break;
    case DesktopTheme::windows:
        if (home_usable) {
            items.emplace_back(place_of(PlaceKind::home, "Home", "home"));
            if (has_folder(env, "Pictures"))
                items.emplace_back(place_of(PlaceKind::gallery, "Gallery", "image"));
        }
        items.emplace_back(Separator {});
        add_folders(items, look, env, { "Desktop", "Downloads", "Documents", "Pictures", "Music", "Videos" });
        items.emplace_back(Separator {});
        items.emplace_back(place_of(PlaceKind::root, "This PC", "desktop"));
        break;
    case DesktopTheme::ubuntu:
        items.emplace_back(place_of(PlaceKind::recents, "Recent", "clock"));
        items.emplace_back(place_of(PlaceKind::starred, "Starred", "star"));
        // Unlike the Windows Home entry, this one carries its path.
        if (home_usable)
            items.emplace_back(place_of(PlaceKind::home_path, "Home", "home", std::string(env.home)));
        add_folders(items, look, env, { "Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos" });
        if (!env.trash.empty())
            items.emplace_back(place_of(PlaceKind::trash, "Trash", "trash", env.trash));
        items.emplace_back(Separator {});
        items.emplace_back(place_of(PlaceKind::root, "Other Locations", "plus"));
        break;
    // The phone looks get an empty list.
    case DesktopTheme::ios:
    case DesktopTheme::android:
        break;
    }
    return items;
}

// Tells whether the tab shows the folder at path. "/home/u/" matches "/home/u". The check for an
// empty path comes first because "/" is also empty once stripped, and a place without a path would
// otherwise match a tab at the root. A tab in another scope does not match, whatever its path.
bool places(const FileTab& tab, std::string_view path)
{
    return !path.empty() && tab.scope == FileScope::folder && without_trailing_slashes(tab.path) == without_trailing_slashes(path);
}

} // namespace hv::applications::desktop_scene::app_content
