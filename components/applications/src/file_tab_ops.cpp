/*
 * Holds the path and name rules of the file manager and the operations of a tab. Entries are plain
 * names in which a trailing slash marks a folder, so comparisons and lookups strip that slash
 * first. A tab keeps entries and the richer rows side by side; the setters fill both together, and
 * readers use a row only if its name still matches the entry. Display order is computed on demand
 * as indices into entries, leaving the stored lists and the selected index untouched.
 */
#include <algorithm>

#include "hv/applications/file_tab.hpp"
#include "hv/applications/native_launch.hpp"
#include "hv/base/ascii.hpp"
#include "hv/unicode/unicode.hpp"

namespace hv::applications {

using desktop_scene::DesktopTheme;

namespace {

// The result is a view into the caller's text. A path of slashes alone, "/" included, becomes
// empty, which callers have to allow for.
std::string_view without_trailing_slashes(std::string_view path)
{
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

// "/home/a/" and "/home/a" are the same folder. So are "" and "/", which is why callers test for
// an unset path first.
bool same_folder(std::string_view a, std::string_view b) { return without_trailing_slashes(a) == without_trailing_slashes(b); }

bool hidden(std::string_view entry) { return !entry.empty() && entry.front() == '.'; }

bool is_folder_entry(std::string_view entry) { return !entry.empty() && entry.back() == '/'; }

} // namespace

FileRow row_from_name(std::string name)
{
    FileRow row;
    // The kind has to be read before the name is moved into the row.
    row.kind = is_folder_entry(name) ? EntryKind::directory : EntryKind::file;
    row.entry = std::move(name);
    return row;
}

std::string_view entry_name(std::string_view entry) { return without_trailing_slashes(entry); }

std::string normalize_folder(std::string_view path)
{
    auto trimmed = without_trailing_slashes(path);
    // Puts the root back after trimming: "///" and "" both become "/", while "/tmp/" becomes
    // "/tmp".
    return trimmed.empty() ? std::string("/") : std::string(trimmed);
}

// Stores views, not copies, so the entries must outlive this object and stay unchanged. Sorting is
// what the binary search in contains relies on.
EntryNames::EntryNames(const std::vector<std::string>& entries)
{
    m_names.reserve(entries.size());
    for (auto& entry : entries)
        m_names.push_back(entry_name(entry));
    std::ranges::sort(m_names);
}

bool EntryNames::contains(std::string_view name) const { return std::ranges::binary_search(m_names, name); }

std::string free_name(const EntryNames& taken, std::string_view stem, std::string_view extension)
{
    auto candidate = std::string(stem) + std::string(extension);
    if (!taken.contains(candidate))
        return candidate;
    // Numbering starts at 2, since the plain name counts as the first: with "New.txt" and "New
    // 2.txt" taken, the result is "New 3.txt".
    for (int n = 2; n < 100; ++n) {
        candidate = std::string(stem) + " " + std::to_string(n) + std::string(extension);
        if (!taken.contains(candidate))
            return candidate;
    }
    return std::string(stem) + " 100" + std::string(extension);
}

// Builds the sorted names for a single question; the other overload lets a caller reuse them for
// several.
std::string free_name(const std::vector<std::string>& entries, std::string_view stem, std::string_view extension)
{
    return free_name(EntryNames(entries), stem, extension);
}

std::string_view opener(std::string_view path)
{
    auto file = entry_name(path);
    // The first application that accepts the name wins, so the order of this list decides between
    // two that open the same type.
    for (auto tag : { AppTag::spreadsheet, AppTag::database, AppTag::vuvozoz, AppTag::kicad }) {
        if (opens(tag, file))
            return launch_id(tag);
    }
    return "editor";
}

bool is_image(std::string_view path)
{
    if (path.size() < 4)
        return false;
    static constexpr std::string_view extensions[] = { ".png", ".jpg", ".jpeg", ".gif", ".bmp", ".webp", ".heic", ".tif", ".tiff" };
    // Lowering the path lets "PHOTO.JPG" match ".jpg". The extensions themselves must therefore
    // stay in lower case.
    auto lower = ascii::to_lower(path);
    return std::ranges::any_of(extensions, [&](std::string_view extension) { return lower.ends_with(extension); });
}

FileTab FileTab::at(std::string path)
{
    FileTab tab;
    // The history gets its copy before the path is moved, so a new tab starts with its own folder
    // as the first entry.
    tab.history.push_back(path);
    tab.path = std::move(path);
    return tab;
}

void FileTab::stop_editing()
{
    rename.reset();
    searching = false;
}

std::optional<std::string> FileTab::selected_path() const
{
    // The selection is a bare index and may lie past the end after the entries have changed, so it
    // is checked before use.
    if (!selected || *selected >= entries.size())
        return std::nullopt;
    auto name = std::string(entry_name(entries[*selected]));
    // In these scopes an entry is already a whole path, so joining it to the tab's path would
    // spoil it.
    if (scope == FileScope::recents || scope == FileScope::starred || scope == FileScope::quick_access)
        return name;
    return child(name);
}

// Trimming first avoids a double slash: "/" with "etc" gives "/etc", and "/home/" with "ann" gives
// "/home/ann".
std::string FileTab::child(std::string_view name) const { return std::string(without_trailing_slashes(path)) + "/" + std::string(name); }

std::string FileTab::name() const
{
    std::string_view rest = path;
    // Both separators are accepted, so "C:\Users\" yields "Users" just as "/srv/Users/" does. A
    // root has nothing left and is shown as "/".
    while (!rest.empty() && (rest.back() == '/' || rest.back() == '\\'))
        rest.remove_suffix(1);
    auto cut = rest.find_last_of("/\\");
    auto last = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
    return last.empty() ? std::string("/") : std::string(last);
}

std::optional<FileRow> FileTab::row(std::size_t index) const
{
    if (index >= entries.size())
        return std::nullopt;
    // A row counts only if it still names the same entry; otherwise its size or date could be
    // shown for another file. The fallback knows just the name and kind.
    if (index < rows.size() && rows[index].entry == entries[index])
        return rows[index];
    return row_from_name(entries[index]);
}

void FileTab::set_rows(std::vector<FileRow> given)
{
    entries.clear();
    entries.reserve(given.size());
    // The names are copied out first, because the rows are moved away afterwards.
    for (auto& row : given)
        entries.push_back(row.entry);
    rows = std::move(given);
}

void FileTab::set_names(std::vector<std::string> names)
{
    rows.clear();
    rows.reserve(names.size());
    for (auto& name : names)
        rows.push_back(row_from_name(name));
    entries = std::move(names);
}

std::vector<std::size_t> FileTab::display() const
{
    // 1. Hidden entries and those not matching the query left out.
    bool hide = !show_hidden && (scope == FileScope::folder || scope == FileScope::gallery);
    // Query and entries go through the same lowercasing, so "RE" finds "readme". An empty query
    // filters nothing.
    auto needle = unicode::full_lowercase(query);
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (hide && hidden(entries[i]))
            continue;
        if (!needle.empty() && unicode::full_lowercase(entries[i]).find(needle) == std::string::npos)
            continue;
        shown.push_back(i);
    }

    // 2. Sorted stably by the key: -1 when a's key is smaller, 1 when larger.
    auto by_name = [&](std::size_t a, std::size_t b) {
        // Names are compared without the folder slash. With it, "a/" would come after "a.txt",
        // because '/' is greater than '.'; without it, "a" comes first.
        auto order = entry_name(entries[a]) <=> entry_name(entries[b]);
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    };
    // A folder (or a value) on only one of two entries makes that one's key the smaller:
    // first ascending, last descending.
    auto first_if = [](bool a_has) { return a_has ? -1 : 1; };
    // Called only for the size and modified keys, so anything but size means modified. A row that
    // does not match its entry counts as having no value.
    auto metadata = [&](std::size_t index) -> std::optional<std::uint64_t> {
        if (index >= rows.size() || rows[index].entry != entries[index])
            return std::nullopt;
        return sort == SortKey::size ? rows[index].size : rows[index].modified;
    };
    auto compare = [&](std::size_t a, std::size_t b) {
        switch (sort) {
        case SortKey::name:
            return by_name(a, b);
        case SortKey::kind: {
            bool a_folder = is_folder_entry(entries[a]), b_folder = is_folder_entry(entries[b]);
            return a_folder != b_folder ? first_if(a_folder) : by_name(a, b);
        }
        case SortKey::size:
        case SortKey::modified: {
            auto va = metadata(a), vb = metadata(b);
            if (va.has_value() != vb.has_value())
                return first_if(va.has_value());
            // Here both have a value or neither has. Two missing values both become 0 and are
            // settled by name.
            auto x = va.value_or(0), y = vb.value_or(0);
            return x < y ? -1 : x > y ? 1 : by_name(a, b);
        }
        }
        return 0;
    };
    // Descending flips the test instead of reversing the result, so equal entries keep their
    // stored order both ways. An order of 0 must give false, as the sort requires a strict
    // ordering.
    std::ranges::stable_sort(shown, [&](std::size_t a, std::size_t b) {
        int order = compare(a, b);
        return descending ? order > 0 : order < 0;
    });
    return shown;
}

std::string FileTab::title(DesktopTheme look, std::string_view home, std::string_view trash) const
{
    switch (scope) {
    case FileScope::recents:
        return look == DesktopTheme::macos || look == DesktopTheme::ios ? "Recents" : "Recent";
    case FileScope::starred:
        return look == DesktopTheme::windows ? "Favorites" : "Starred";
    case FileScope::quick_access:
        return "Home";
    case FileScope::gallery:
        return "Gallery";
    case FileScope::folder:
        break;
    }
    // The trash is tested before home and root, so its title wins if the paths coincide. Only the
    // trash folder itself matches, not folders inside it.
    if (in_trash(trash))
        return look == DesktopTheme::windows ? "Recycle Bin" : look == DesktopTheme::android ? "Bin" : "Trash";
    if (look == DesktopTheme::ubuntu && !home.empty() && same_folder(path, home))
        return "Home";
    if (path == "/") {
        switch (look) {
        case DesktopTheme::macos: return "Macintosh HD";
        case DesktopTheme::windows: return "This PC";
        case DesktopTheme::ubuntu: return "Computer";
        case DesktopTheme::ios: return "On My iPhone";
        case DesktopTheme::android: return "Internal storage";
        }
    }
    return name();
}

// Without the test for empty, an unset trash path would match the root, since both trim to
// nothing.
bool FileTab::in_trash(std::string_view trash) const { return !trash.empty() && same_folder(path, trash); }

bool FileTab::is_place(std::string_view place) const
{
    // Outside the folder scope the answer is true whatever place is given; the path matters only
    // for ordinary folders.
    if (scope != FileScope::folder)
        return true;
    return !place.empty() && same_folder(path, place);
}

} // namespace hv::applications
