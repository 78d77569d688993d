#include "hv/computer/inode.hpp"

#include <array>

#include "external_tag.hpp"
#include "hv/json/record.hpp"

namespace hv::computer {

namespace {

using external_tag::Payload;

constexpr std::array<external_tag::Variant, 3> node_kinds { {
    { "File", Payload::Newtype },
    { "Directory", Payload::Newtype },
    { "Symlink", Payload::Newtype },
} };

template <typename Source>
void read_node_payload(Source& source, NodeKind& kind, int index)
{
    switch (index) {
    case 0: {
        Bytes contents;
        json::Codec<Bytes>::read(source, contents);
        kind = NodeKind::file(std::move(contents));
        return;
    }
    case 1: {
        DirectoryEntries entries;
        json::Codec<DirectoryEntries>::read(source, entries);
        kind = NodeKind { NodeKind::Directory { std::move(entries) } };
        return;
    }
    default: {
        std::string target;
        json::Codec<std::string>::read(source, target);
        kind = NodeKind::symlink(std::move(target));
        return;
    }
    }
}

} // namespace

bool operator==(const NodeKind& a, const NodeKind& b)
{
    if (a.value.index() != b.value.index())
        return false;
    if (auto* file = a.if_file()) {
        auto& other = *b.if_file();
        return file->contents == other.contents || *file->contents == *other.contents;
    }
    if (auto* directory = a.if_directory())
        return directory->entries == b.if_directory()->entries;
    return a.if_symlink()->target == b.if_symlink()->target;
}

void json_write(json::Writer& w, const NodeKind& kind)
{
    w.begin_object();
    w.key(node_kinds[kind.value.index()].name);
    if (auto* file = kind.if_file()) {
        w.begin_array();
        for (auto byte : *file->contents)
            w.number(static_cast<std::uint64_t>(byte));
        w.end_array();
    } else if (auto* directory = kind.if_directory()) {
        json::Codec<DirectoryEntries>::write(w, directory->entries);
    } else {
        w.string(kind.if_symlink()->target);
    }
    w.end_object();
}

void json_read(json::TextReader& r, NodeKind& kind)
{
    bool in_object = false;
    int index = external_tag::read_tag(r, node_kinds, in_object);
    read_node_payload(r, kind, index);
    r.end_variant_object();
}

void json_read_value(const json::Value& j, NodeKind& kind)
{
    const json::Value* payload = nullptr;
    int index = external_tag::read_tag(j, node_kinds, payload);
    read_node_payload(*payload, kind, index);
}

json::Value json_value(const NodeKind& kind)
{
    json::Value payload;
    if (auto* file = kind.if_file()) {
        json::Array bytes;
        bytes.reserve(file->contents->size());
        for (auto byte : *file->contents)
            bytes.emplace_back(static_cast<std::uint64_t>(byte));
        payload = json::Value(std::move(bytes));
    } else if (auto* directory = kind.if_directory()) {
        payload = json::Codec<DirectoryEntries>::to_value(directory->entries);
    } else {
        payload = json::Value(kind.if_symlink()->target);
    }
    return external_tag::tagged_value(node_kinds[kind.value.index()].name, std::move(payload));
}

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
