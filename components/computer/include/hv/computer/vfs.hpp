// Vfs: the in-memory inode file system of one computer. Directories, files and
// symbolic links with owners, groups, modes and times; paths normalised against "/"
// and resolved through symbolic links (at most 40 hops) under an optional
// case-insensitive name rule. The file system reads no clock: operations that stamp
// a time take it as `now`.
//
// Plain operations check no permission. Operations whose names end in `_as` act for
// a named user and run the permission checks first ("root" passes every one of them);
// a refused check changes nothing. Copies are cheap and share the inode table and all
// file contents until one of them changes (see InodeTable).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/base/bytes.hpp"
#include "hv/computer/inode.hpp"
#include "hv/computer/inode_table.hpp"
#include "hv/computer/path.hpp"
#include "hv/computer/vfs_error.hpp"
#include "hv/json/forward.hpp"

namespace hv::computer {

// Symbolic links one path resolution may follow.
inline constexpr std::uint32_t max_symlink_hops = 40;

// The superuser's name.
inline constexpr std::string_view root_user = "root";

// The largest file this world holds, in bytes (256 MiB): contents live whole in
// memory, so every write refuses more with FileTooLarge. Writes are bounded by the
// disk too (disk_bytes): past it they fail with NoSpace and change nothing.
inline constexpr std::uint64_t max_file_size = std::uint64_t { 1 } << 28;

// The disk a computer has unless its hardware says otherwise (64 GiB).
inline constexpr std::uint64_t default_disk_bytes = std::uint64_t { 64 } << 30;

class Resolver;

struct Vfs {
    bool case_sensitive = true;
    std::uint64_t next_inode = 2; // numbers are never reused
    InodeTable nodes;
    std::uint16_t umask = 0022;
    // The disk's capacity: no change may take the bytes in use (used_bytes) past
    // it ("no space left on device"), though a change that frees space always may.
    // Not part of the file system's JSON form or equality: the computer keeps it
    // equal to its hardware's disk_bytes (Computer::set_disk_bytes).
    std::uint64_t disk_bytes = default_disk_bytes;

    // A file system holding only the root directory (inode 1, owner and group "root",
    // mode 0o755, times 0).
    static Vfs create(bool case_sensitive);

    // ---- lookup and reading (no permission checks, no changes) ----

    // The entry of `name` in directory `directory` under the case rule (the first
    // match in name order); NotFound / NotADirectory carrying the name.
    VfsResult<std::uint64_t> child(std::uint64_t directory, std::string_view name) const;

    // The inode a path names; a final symbolic link is followed only with `follow`.
    // `depth` counts link hops made so far (callers pass 0).
    VfsResult<std::uint64_t> lookup(std::string_view path, bool follow, std::uint32_t depth = 0) const;

    // The directory holding the path's last component, and that name. "/" fails
    // with InvalidPath "/".
    VfsResult<std::pair<std::uint64_t, std::string>> parent(std::string_view path) const;

    VfsResult<Bytes> read(std::string_view path) const;
    VfsResult<std::vector<std::string>> list(std::string_view path) const;
    VfsResult<std::string> read_link(std::string_view path) const;
    VfsResult<Metadata> metadata(std::string_view path, bool follow) const;
    // The status of a node known to exist.
    Metadata metadata_of(std::uint64_t id) const;
    // The entry names of a directory known to be one, in name order.
    std::vector<std::string> entry_names(std::uint64_t directory) const;

    // Every regular file by absolute path (a file with two entries under both);
    // directories reached twice and symbolic links are skipped.
    std::map<std::string, Bytes> all_files() const;
    // The same for the files below one directory (all_files' entries under its path);
    // empty when the path is no directory reached without symbolic links.
    std::map<std::string, Bytes> files_below(std::string_view directory) const;

    // The bytes the tree takes on the disk: every node's size in whole blocks of
    // disk_block, a directory one block, once per directory entry naming it (what a
    // walk of the tree from "/" adds up). Quick after a change: see InodeTable::usage.
    std::uint64_t used_bytes() const { return nodes.usage(); }

    // The consistency check; the first finding as InvalidPath.
    VfsResult<void> validate() const;

    // The inode of a number known to exist (a broken table is a panic).
    const Inode& inode(std::uint64_t id) const;
    // The same, for changing (copied out of a shared table first).
    Inode& inode_mut(std::uint64_t id);

    // ---- permissions ----

    // Whether `user` may reach the path (search permission on every directory passed
    // on the way, also inside symbolic link targets) and holds the requested bits on
    // the node it names.
    VfsResult<void> check_access(std::string_view path, std::string_view user, bool read, bool write, bool execute) const;
    // Write and search permission on the directory that holds the path.
    VfsResult<void> check_parent_write(std::string_view path, std::string_view user) const;

    VfsResult<Bytes> read_as(std::string_view path, std::string_view user) const;
    VfsResult<std::vector<std::string>> list_as(std::string_view path, std::string_view user) const;

    // ---- plain changes ----

    VfsResult<std::uint64_t> insert_with_mode(std::string_view path, NodeKind kind, std::string_view owner, std::uint64_t now);
    VfsResult<void> write_inner(std::string_view path, const Bytes& data, std::string_view owner, std::uint64_t now,
        std::uint32_t depth = 0);
    VfsResult<void> append(std::string_view path, const Bytes& data, std::string_view owner, std::uint64_t now);
    VfsResult<void> mkdir_all(std::string_view path, std::string_view owner, std::uint64_t now);
    VfsResult<void> remove(std::string_view path, bool recursive);
    // Drops one link of the inode; at zero it leaves the table with its subtree.
    void unlink_inode(std::uint64_t id);
    VfsResult<void> rename(std::string_view from, std::string_view to);
    // Whether `target` is `directory` or lies below it (through entries, never links).
    bool contains_dir(std::uint64_t directory, std::uint64_t target) const;
    VfsResult<void> hard_link(std::string_view existing, std::string_view new_path);

    // ---- checked changes ----

    VfsResult<void> write_as(std::string_view path, const Bytes& data, std::string_view user, std::uint64_t now);
    VfsResult<void> append_as(std::string_view path, const Bytes& data, std::string_view user, std::uint64_t now);
    VfsResult<void> truncate_as(std::string_view path, std::uint64_t length, std::string_view user, std::uint64_t now);
    VfsResult<void> mkdir_all_as(std::string_view path, std::string_view user, std::uint64_t now);
    VfsResult<void> remove_as(std::string_view path, bool recursive, std::string_view user);
    // Removes a node and, for a directory, everything below it, bottom up, each entry
    // under the checks of its own `remove_as` after its directory was listed with read
    // and search permission (`list_as`); so nothing goes that the user could not remove
    // one by one. The first refusal ends it; what went before stays removed. Paths in
    // failures are normalized.
    VfsResult<void> remove_tree_as(std::string_view path, std::string_view user);
    VfsResult<void> rename_as(std::string_view from, std::string_view to, std::string_view user);
    // Copies a node, a directory with everything below it, as new nodes of the user's.
    // A directory whose destination a symbolic link puts inside it is refused
    // (InvalidPath carrying the destination) before anything is made.
    VfsResult<void> copy_as(std::string_view from, std::string_view to, std::string_view user, std::uint64_t now);
    VfsResult<void> symlink_as(std::string_view target, std::string_view link, std::string_view user, std::uint64_t now);
    VfsResult<void> set_times_as(std::string_view path, std::optional<std::uint64_t> accessed,
        std::optional<std::uint64_t> modified, std::string_view user, std::uint64_t now, bool follow);
    VfsResult<void> chmod_as(std::string_view path, std::uint16_t mode, std::string_view user);
    VfsResult<void> chown_as(std::string_view path, std::optional<std::string> owner, std::optional<std::string> group,
        std::string_view user, std::uint64_t now, bool follow);
    VfsResult<void> copy_attributes_as(std::string_view from, std::string_view to, std::string_view user);

private:
    // NoSpace for the path when replacing `old_usage` bytes on the disk with
    // `new_usage` would take the bytes in use past the disk's capacity.
    VfsResult<void> check_space(std::string_view path, std::uint64_t old_usage, std::uint64_t new_usage) const;
    VfsResult<void> check_write_target(std::string_view path, std::string_view user) const;
    VfsResult<void> check_sticky(std::string_view path, std::string_view user) const;
    VfsResult<std::uint64_t> insert_entry(std::uint64_t directory, std::string_view path, std::string_view name, NodeKind kind,
        std::string_view owner, std::uint64_t now);
    VfsResult<void> mkdir_all_checked(std::string_view path, std::string_view owner, std::uint64_t now,
        std::optional<std::string_view> user);
    VfsResult<void> mkdir_step(Resolver& walk, std::string& current, std::string_view component, std::string_view owner,
        std::uint64_t now, std::optional<std::string_view> user);
    VfsResult<void> copy_tree_as(const std::string& source, std::uint64_t source_id, const std::string& destination,
        std::string_view user, std::uint64_t now);
    VfsResult<void> remove_entry_as(std::uint64_t directory, const std::string& path, std::string_view name, std::uint64_t id,
        std::string_view user);
};
HV_JSON_DECLARE(Vfs);

} // namespace hv::computer
