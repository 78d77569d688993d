// Places, kinds and sizes: the small pure functions the file manager's views and the
// file dialogs of applications share. The standard places of each look's side bar, the
// test whether a place is the folder a tab shows, the kind and size texts of an entry,
// the icon of an entry and the components of a path. None of them fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/applications/desktop_scene/shared/forward.hpp"
#include "hv/applications/desktop_scene/theme.hpp"
#include "hv/applications/file_tab.hpp"
#include "hv/scene/node.hpp"

namespace hv::applications {
struct FilesEnv;
}

namespace hv::applications::desktop_scene::app_content {

// What a side-bar place stands for, in side-bar order. `home` is the Windows "Home"
// place (the quick-access view), `home_path` the Ubuntu home folder, `root` the
// machine's root place.
enum class PlaceKind : std::uint8_t {
    recents,
    starred,
    home,
    gallery,
    home_path,
    folder,
    trash,
    root,
};

// A place of the side bar. `path` is set for home_path, folder and trash; `tint` and
// `pinned` only for the Windows standard folders.
struct Place {
    PlaceKind kind = PlaceKind::folder;
    std::optional<std::string> path;
    std::string label;
    std::string icon; // a symbol name, drawn as "symbol/<icon>"
    std::optional<scene::Color> tint;
    bool pinned = false;

    friend bool operator==(const Place&, const Place&) = default;
};

struct SectionHeader {
    std::string text;
    friend bool operator==(const SectionHeader&, const SectionHeader&) = default;
};

struct Separator {
    friend bool operator==(const Separator&, const Separator&) = default;
};

using SideItem = std::variant<Place, SectionHeader, Separator>;

// The non-empty pieces of a path split at "/" and "\": "/" gives none, "a//b/" gives
// a and b, "C:\Users\x" gives C:, Users and x.
std::vector<std::string> components(std::string_view path);

// One symbol node of size x size at (x, y): "symbol/folder" in `color` for a folder,
// "symbol/document" in grey for anything else.
void entry_icon(shared::Painter& painter, scene::Color color, std::int32_t x, std::int32_t y, std::uint32_t size,
    bool is_folder);

// The kind text of an entry in a look: "Folder", "Alias", "PNG image", "Text Document"...
std::string kind_label(DesktopTheme look, const FileRow& entry);

// A byte count for people, in units of 1024 with at most one truncated decimal:
// "0 bytes", "1 byte", "1.5 KB", "1023 KB", "5 GB", and whole terabytes from 2^50 up.
std::string size_label(std::uint64_t bytes);

// The side bar of a look for the machine's home folder, its folders and its trash; an
// empty list on the phone looks.
std::vector<SideItem> standard_places(DesktopTheme look, const FilesEnv& env);

// Whether `path` is the folder the tab shows: a non-empty path, the folder scope, and
// the same folder once trailing "/" are removed from both ("/" matches "/").
bool places(const FileTab& tab, std::string_view path);

} // namespace hv::applications::desktop_scene::app_content
