// The file manager's records: a window of the file manager holds tabs (FileTab), each
// showing a folder or a list of paths (FileScope) with the rows of its last listing
// (FileRow), its selection, back-and-forward history, view, sort and search, and the
// rename in progress (Rename).
//
// JSON: each record an object of its fields in the order below, every field written
// but a row's absent metadata (a tab's absent selection and rename as null); read with
// keys in any order, unknown keys skipped, missing ones defaulted but those marked
// required, or from an array of the values in order (trailing ones may be left off).
// Enumerations are their lower-case spellings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/json/forward.hpp"

namespace hv::applications {

// How a tab shows its rows.
enum class FileView : std::uint8_t {
    list,
    grid,
};
HV_JSON_DECLARE_ENUM(FileView);

enum class SortKey : std::uint8_t {
    name,
    kind, // folders first, then by name
    size,
    modified,
};
HV_JSON_DECLARE_ENUM(SortKey);

enum class EntryKind : std::uint8_t {
    file,
    directory,
    symlink,
};
HV_JSON_DECLARE_ENUM(EntryKind);

// What a tab shows: a folder's names (folder, gallery: the images of Pictures), or
// full paths (recents, starred, quick access: the standard folders, starred and recent
// paths).
enum class FileScope : std::uint8_t {
    folder,
    recents,
    starred,
    quick_access,
    gallery,
};
HV_JSON_DECLARE_ENUM(FileScope);

// The variant names the drawing of a file-manager window shows: "QuickAccess", "Size".
std::string_view debug_text(FileScope scope);
std::string_view debug_text(SortKey key);

// One row of a listing. Metadata is what the file system reported; absent when unknown.
struct FileRow {
    std::string entry; // required: as it stands in the tab's entries, "/" ending a directory
    EntryKind kind = EntryKind::file;
    std::optional<std::uint64_t> size;
    std::optional<std::uint16_t> mode;
    std::optional<std::uint64_t> modified;
    std::optional<std::string> original; // in the trash: where the entry was trashed from
};
HV_JSON_DECLARE(FileRow);

// A rename in progress: the entry's name when it began and the text being edited.
struct Rename {
    std::string from; // required
    std::string name; // required
};
HV_JSON_DECLARE(Rename);

struct FileTab {
    std::string path;                 // required: the folder shown, without a trailing "/"
    std::vector<std::string> entries; // names in the folder or full paths, by scope
    std::vector<FileRow> rows;        // row i describes entry i when their entries agree
    std::optional<std::size_t> selected; // an index into entries, checked before use
    std::vector<std::string> history;    // folders visited, oldest first, at most 64
    std::size_t position = 0;            // the index into history of the folder shown
    FileView view = FileView::list;
    SortKey sort = SortKey::name;
    bool descending = false;
    std::string query; // the search text filtering the rows
    bool searching = false;
    std::optional<Rename> rename;
    FileScope scope = FileScope::folder;
    bool show_hidden = false;
};
HV_JSON_DECLARE(FileTab);

} // namespace hv::applications
