/*
 * Works out the disk space charged for a node's content and ties the inode types to their JSON
 * form. A NodeKind is tagged by variant name, "File", "Directory" or "Symlink", around the one
 * field its node type wraps.
 */
#include "hv/computer/inode.hpp"

#include "hv/json/record.hpp"

namespace hv::computer {

std::uint64_t disk_size(const NodeKind& kind)
{
    // The length of the contents decides the charge, so the contents pointer must not be null
    // here.
    if (auto* file = kind.if_file())
        return disk_blocks(file->contents->size());
    if (auto* link = kind.if_symlink())
        return disk_blocks(link->target.size());
    // Neither file nor symlink: a directory costs one block, however many entries it holds.
    return disk_block;
}

HV_JSON_NEWTYPE(FileNode, HV_FIELD(contents))
HV_JSON_NEWTYPE(DirectoryNode, HV_FIELD(entries))
HV_JSON_NEWTYPE(SymlinkNode, HV_FIELD(target))

HV_JSON_EXTERNAL_UNION(NodeKind, &NodeKind::value,
    newtype_variant<FileNode>("File"),
    newtype_variant<DirectoryNode>("Directory"),
    newtype_variant<SymlinkNode>("Symlink"))

HV_JSON_RECORD(Inode, "Inode",
    HV_FIELD(id),
    HV_FIELD(kind),
    HV_FIELD(owner),
    HV_FIELD(group).or_default(),
    HV_FIELD(mode),
    HV_FIELD(links),
    HV_FIELD(created),
    HV_FIELD(accessed).or_default(),
    HV_FIELD(modified),
    HV_FIELD(changed).or_default())

HV_JSON_RECORD(Metadata, "Metadata",
    HV_FIELD(inode),
    HV_FIELD(owner),
    HV_FIELD(group),
    HV_FIELD(mode),
    HV_FIELD(links),
    HV_FIELD(size),
    HV_FIELD(is_dir),
    HV_FIELD(is_symlink),
    HV_FIELD(created),
    HV_FIELD(accessed),
    HV_FIELD(modified),
    HV_FIELD(changed),
    HV_FIELD(target))

} // namespace hv::computer
