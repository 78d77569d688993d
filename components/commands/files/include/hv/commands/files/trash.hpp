// The trash of one user: trashed items under "{home}/.local/share/Trash/files",
// one ".trashinfo" record each under ".../info" naming the original path and the
// deletion date. The store serves the trash commands of the shell, the kernel's
// file-manager actions and the environment's listing of the trash folder; every
// change goes through the permission-checked file-system operations of `user`.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/command/fail.hpp"
#include "hv/computer/vfs_error.hpp"

namespace hv::computer {
struct Computer;
struct Vfs;
}

namespace hv::commands::files::trash {

using command::CommandOutcome;
using computer::Computer;
using computer::Vfs;
using computer::VfsError;

struct TrashEntry {
    std::string name;     // trashed name: the record's file name without ".trashinfo"
    std::string original; // where the item was
    std::string deleted;  // the deletion date text; empty when the record has none
    std::string path;     // where the item lies now
    friend bool operator==(const TrashEntry&, const TrashEntry&) = default;
};

std::string files_dir(std::string_view home);
std::string info_dir(std::string_view home);

// Moves `path` (absolute) into the trash; answers the trashed name. The record is
// written first, so a failed move leaves the item where it was and no record.
[[nodiscard]] std::expected<std::string, std::string> put(Vfs& vfs, std::string_view user, std::string_view home,
    std::string_view path, std::uint64_t now);
// The entries in the byte order of their record names. Never fails: unreadable or
// malformed records are skipped, and so are records whose trashed name is empty,
// "." or "..", or holds "/" (their item would be no single entry of the files
// directory).
std::vector<TrashEntry> list(const Vfs& vfs, std::string_view home);
// Purges the trash; answers how many listed entries were really removed.
std::uint64_t empty(Vfs& vfs, std::string_view user, std::string_view home);
// Moves one entry back to its original path (replacing what is there only with
// `force`); answers that path. A record naming a path that is not absolute and
// canonical, "/" or a place inside the trash, or with a trashed name `list` skips,
// is refused before anything changes.
[[nodiscard]] std::expected<std::string, std::string> restore(Vfs& vfs, std::string_view user, std::string_view home,
    const TrashEntry& entry, bool force, std::uint64_t now);
// The entries a query selects: all for an empty query; else those whose original
// path or trashed name equals it; else those whose original base name equals the
// query's or matches it as a wildcard pattern.
std::vector<TrashEntry> matching(const Vfs& vfs, std::string_view home, std::string_view query);

// The display text of a file-system error.
std::string err(const VfsError& error);
// The path with every byte outside [0-9A-Za-z-./_~] written as %XX.
std::string encode(std::string_view path);
// "2026-09-17T09:00:00" for tick 0.
std::string stamp(std::uint64_t now);

// The trash commands: trash, trash-put, trash-list, trash-empty, trash-restore, and
// gio with its first word "trash". `words` are those after the command word.
[[nodiscard]] CommandOutcome command(Computer& computer, std::string_view name,
    std::span<const std::string> words, std::uint64_t now);

} // namespace hv::commands::files::trash
