// The nodes of the file system: an inode with its kind (file, directory or symbolic
// link), owner, group, mode, link count and times; and Metadata, the status record
// that `Vfs::metadata` gives of one node.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "hv/base/bytes.hpp"
#include "hv/computer/directory_entries.hpp"
#include "hv/json/forward.hpp"

namespace hv::computer {

struct FileNode {
    // Immutable and shared by every copy of the inode; a write installs a new buffer.
    std::shared_ptr<const Bytes> contents = std::make_shared<const Bytes>();
};
HV_JSON_DECLARE(FileNode); // the contents' bytes, compared by value
struct DirectoryNode {
    // Entry name to inode number, in byte order of the names; names keep the spelling
    // they were created or last renamed with.
    DirectoryEntries entries;
};
HV_JSON_DECLARE(DirectoryNode);
struct SymlinkNode {
    std::string target; // as given; resolved only when the link is followed
};
HV_JSON_DECLARE(SymlinkNode);

// What a node is, with its payload. Written externally tagged:
// {"File":[bytes]}, {"Directory":{name:inode}}, {"Symlink":"target"}.
struct NodeKind {
    using File = FileNode;
    using Directory = DirectoryNode;
    using Symlink = SymlinkNode;
    std::variant<File, Directory, Symlink> value;

    static NodeKind file(Bytes contents) { return { File { std::make_shared<const Bytes>(std::move(contents)) } }; }
    static NodeKind directory() { return { Directory {} }; }
    static NodeKind symlink(std::string target) { return { Symlink { std::move(target) } }; }

    bool is_file() const { return std::holds_alternative<File>(value); }
    bool is_directory() const { return std::holds_alternative<Directory>(value); }
    bool is_symlink() const { return std::holds_alternative<Symlink>(value); }
    const File* if_file() const { return std::get_if<File>(&value); }
    const Directory* if_directory() const { return std::get_if<Directory>(&value); }
    Directory* if_directory() { return std::get_if<Directory>(&value); }
    const Symlink* if_symlink() const { return std::get_if<Symlink>(&value); }
};
HV_JSON_DECLARE(NodeKind);

// The group an inode's JSON form implies when it names none.
inline std::string default_group() { return "users"; }

struct Inode {
    std::uint64_t id = 0; // equal to its key in the table
    NodeKind kind;
    std::string owner;
    std::string group = default_group();
    std::uint16_t mode = 0;   // permission bits 0o777, sticky 0o1000, set-group-id 0o2000
    std::uint32_t links = 0;  // directory entries naming the inode (the root counts one)
    std::uint64_t created = 0;
    std::uint64_t accessed = 0;
    std::uint64_t modified = 0;
    std::uint64_t changed = 0;
};
HV_JSON_DECLARE(Inode);

// The unit of disk space: every node takes whole blocks of this size.
inline constexpr std::uint64_t disk_block = 4096;

// A size rounded up to whole blocks.
constexpr std::uint64_t disk_blocks(std::uint64_t size) { return (size + disk_block - 1) / disk_block * disk_block; }

// The bytes one entry of a node of this kind takes on the disk: a file's or a link
// target's bytes in whole blocks, a directory one block.
std::uint64_t disk_size(const NodeKind& kind);

// The bytes an inode takes on the disk: disk_size once for every directory entry
// naming it (the root's one link included), as a walk of the tree meets it.
inline std::uint64_t disk_usage(const Inode& inode) { return disk_size(inode.kind) * inode.links; }

struct Metadata {
    std::uint64_t inode = 0;
    std::string owner;
    std::string group;
    std::uint16_t mode = 0;
    std::uint32_t links = 0; // directory: 2 plus its subdirectory entries
    std::uint64_t size = 0;  // file bytes, directory entries, or link target bytes
    bool is_dir = false;
    bool is_symlink = false;
    std::uint64_t created = 0;
    std::uint64_t accessed = 0;
    std::uint64_t modified = 0;
    std::uint64_t changed = 0;
    std::optional<std::string> target; // a symbolic link's target, when not followed
};
HV_JSON_DECLARE(Metadata);

} // namespace hv::computer
