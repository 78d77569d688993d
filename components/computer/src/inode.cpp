#include "hv/computer/inode.hpp"

#include "hv/json/record.hpp"

namespace hv::computer {

HV_JSON_NEWTYPE(FileNode, HV_FIELD(contents))
HV_JSON_NEWTYPE(DirectoryNode, HV_FIELD(entries))
HV_JSON_NEWTYPE(SymlinkNode, HV_FIELD(target))

HV_JSON_EXTERNAL_UNION(NodeKind, &NodeKind::value,
    newtype_variant<FileNode>("File"),
    newtype_variant<DirectoryNode>("Directory"),
    newtype_variant<SymlinkNode>("Symlink"))

HV_JSON_RECORD(Inode, "Inode",
    field("id", &Inode::id),
    field("kind", &Inode::kind),
    field("owner", &Inode::owner),
    field("group", &Inode::group).or_default(),
    field("mode", &Inode::mode),
    field("links", &Inode::links),
    field("created", &Inode::created),
    field("accessed", &Inode::accessed).or_default(),
    field("modified", &Inode::modified),
    field("changed", &Inode::changed).or_default())

HV_JSON_RECORD(Metadata, "Metadata",
    field("inode", &Metadata::inode),
    field("owner", &Metadata::owner),
    field("group", &Metadata::group),
    field("mode", &Metadata::mode),
    field("links", &Metadata::links),
    field("size", &Metadata::size),
    field("is_dir", &Metadata::is_dir),
    field("is_symlink", &Metadata::is_symlink),
    field("created", &Metadata::created),
    field("accessed", &Metadata::accessed),
    field("modified", &Metadata::modified),
    field("changed", &Metadata::changed),
    field("target", &Metadata::target))

} // namespace hv::computer
