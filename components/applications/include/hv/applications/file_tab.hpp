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
//
// Paths: a folder entry of a listing ends with "/", a file entry does not; folders are
// compared ignoring any number of trailing "/".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/applications/desktop_scene/theme.hpp"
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

    // The operations (file_tab_ops.cpp).

    // A tab showing `path` as a folder, with it as the only folder in its history.
    static FileTab at(std::string path);
    // Ends a rename and leaves the search field; the query stays.
    void stop_editing();
    // The full path of the selected entry without a trailing "/", if an entry is selected.
    std::optional<std::string> selected_path() const;
    // `name` inside the tab's folder: "/x" for x at the root.
    std::string child(std::string_view name) const;
    // The last component of the folder ("/" or backslash separated), "/" at the root.
    std::string name() const;
    // Row `index`: the stored row when it describes that entry, else one made from the
    // bare entry; nothing past the entries.
    std::optional<FileRow> row(std::size_t index) const;
    void set_rows(std::vector<FileRow> rows);
    void set_names(std::vector<std::string> names);
    // The indices of the entries to show, in showing order: hidden entries and those
    // not matching the query left out, then sorted stably by the tab's key.
    std::vector<std::size_t> display() const;
    // The tab's title in a desktop look; `home` and `trash` may be empty (unknown).
    std::string title(desktop_scene::DesktopTheme look, std::string_view home, std::string_view trash) const;
    // Whether the tab shows the trash folder itself (never for an empty `trash`).
    bool in_trash(std::string_view trash) const;
    // Whether the tab shows a named place: any scope but a folder, or the folder `place`.
    bool is_place(std::string_view place) const;
};
HV_JSON_DECLARE(FileTab);

// A row made from a bare entry: a directory when it ends with "/", no metadata.
FileRow row_from_name(std::string name);
// The entry without its trailing "/" ("Photos/" gives "Photos", "/" the empty text).
std::string_view entry_name(std::string_view entry);
// The folder without trailing "/", "/" when nothing remains.
std::string normalize_folder(std::string_view path);
// The names of a tab's entries without their trailing "/", sorted once for the many
// lookups of choosing free names; it views the entries, which must outlive it.
class EntryNames {
public:
    explicit EntryNames(const std::vector<std::string>& entries);
    bool contains(std::string_view name) const;

private:
    std::vector<std::string_view> m_names;
};
// "<stem><extension>" when no entry (without its trailing "/") is that name, else the
// first free "<stem> <n><extension>" for n from 2 to 99, else "<stem> 100<extension>".
std::string free_name(const EntryNames& taken, std::string_view stem, std::string_view extension);
std::string free_name(const std::vector<std::string>& entries, std::string_view stem, std::string_view extension);
// The application that opens the file (its trailing "/" ignored): the spreadsheet, the
// database client, the CAD modeller or the electronics suite when one of them takes it,
// asked in that order ("spreadsheet", "database", "vuvozoz", "kicad"), else "editor".
std::string_view opener(std::string_view path);
// Whether the path names an image by its extension, ignoring ASCII case.
bool is_image(std::string_view path);

} // namespace hv::applications
