/*
 * Fixes the JSON spelling of a file tab, its rows and the enums they use, and gives two of those
 * enums a separate text for debugging. The records build on the enum tables: a row stores its kind
 * and a tab its view, sort key and scope under the names listed here. Renaming an entry in a table
 * therefore changes the stored form.
 */
#include "hv/applications/file_tab.hpp"

#include "hv/json/record.hpp"

namespace hv::applications {

HV_JSON_ENUM(FileView, { FileView::list, "list" }, { FileView::grid, "grid" })

HV_JSON_ENUM(SortKey,
    { SortKey::name, "name" },
    { SortKey::kind, "kind" },
    { SortKey::size, "size" },
    { SortKey::modified, "modified" })

HV_JSON_ENUM(EntryKind, { EntryKind::file, "file" }, { EntryKind::directory, "directory" }, { EntryKind::symlink, "symlink" })

HV_JSON_ENUM(FileScope,
    { FileScope::folder, "folder" },
    { FileScope::recents, "recents" },
    { FileScope::starred, "starred" },
    { FileScope::quick_access, "quick_access" },
    { FileScope::gallery, "gallery" })

std::string_view debug_text(FileScope scope)
{
    // Without a default case the compiler can warn when a new scope is not handled. These texts
    // are separate from the JSON names: quick_access is "QuickAccess" here.
    switch (scope) {
    case FileScope::folder: return "Folder";
    case FileScope::recents: return "Recents";
    case FileScope::starred: return "Starred";
    case FileScope::quick_access: return "QuickAccess";
    case FileScope::gallery: return "Gallery";
    }
    return "Folder";
}

std::string_view debug_text(SortKey key)
{
    switch (key) {
    case SortKey::name: return "Name";
    case SortKey::kind: return "Kind";
    case SortKey::size: return "Size";
    case SortKey::modified: return "Modified";
    }
    // Reached only by a value outside the enumerators, which is shown as the name key.
    return "Name";
}

// Metadata that is absent is left out, so a row made from a bare name stores just its entry and
// kind.
HV_JSON_RECORD(FileRow, "FileRow",
    HV_FIELD(entry),
    HV_FIELD(kind).or_default(),
    HV_FIELD(size).omit_if_absent(),
    HV_FIELD(mode).omit_if_absent(),
    HV_FIELD(modified).omit_if_absent(),
    HV_FIELD(original).omit_if_absent())

HV_JSON_RECORD(Rename, "Rename", HV_FIELD(from), HV_FIELD(name))

HV_JSON_RECORD(FileTab, "FileTab",
    HV_FIELD(path),
    HV_FIELD(entries).or_default(),
    HV_FIELD(rows).or_default(),
    HV_FIELD(selected).number_named("usize"),
    HV_FIELD(history).or_default(),
    HV_FIELD(position).or_default().number_named("usize"),
    HV_FIELD(view).or_default(),
    HV_FIELD(sort).or_default(),
    HV_FIELD(descending).or_default(),
    HV_FIELD(query).or_default(),
    HV_FIELD(searching).or_default(),
    HV_FIELD(rename),
    HV_FIELD(scope).or_default(),
    HV_FIELD(show_hidden).or_default())

} // namespace hv::applications
