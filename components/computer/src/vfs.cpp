#include "hv/computer/vfs.hpp"

#include <set>

#include "access.hpp"
#include "hv/base/assert.hpp"
#include "hv/base/try.hpp"
#include "hv/json/record.hpp"

namespace hv::computer {

Vfs Vfs::create(bool case_sensitive)
{
    Vfs vfs;
    vfs.case_sensitive = case_sensitive;
    Inode root;
    root.id = 1;
    root.kind = NodeKind::directory();
    root.owner = std::string(root_user);
    root.group = std::string(root_user);
    root.mode = 0755;
    root.links = 1;
    vfs.nodes.insert(1, std::move(root));
    return vfs;
}

const Inode& Vfs::inode(std::uint64_t id) const
{
    auto* found = nodes.find(id);
    HV_ASSERT(found, "directory entry names an inode missing from the table");
    return *found;
}

Inode& Vfs::inode_mut(std::uint64_t id)
{
    auto* found = nodes.find_mut(id);
    HV_ASSERT(found, "directory entry names an inode missing from the table");
    return *found;
}

VfsResult<std::uint64_t> Vfs::child(std::uint64_t directory, std::string_view name) const
{
    // 1. Only a directory has entries.
    auto* entries = inode(directory).kind.if_directory();
    if (!entries)
        return std::unexpected(VfsError::not_a_directory(std::string(name)));

    // 2. The first entry in name order that matches under the case rule.
    if (case_sensitive) {
        auto found = entries->entries.find(std::string(name));
        if (found != entries->entries.end())
            return found->second;
    } else {
        auto key = name_key(false, name);
        for (auto& [entry, id] : entries->entries) {
            if (name_key(false, entry) == key)
                return id;
        }
    }
    return std::unexpected(VfsError::not_found(std::string(name)));
}

VfsResult<std::uint64_t> Vfs::lookup(std::string_view path, bool follow, std::uint32_t depth) const
{
    return resolve(path, follow, depth, {});
}

// The walk behind `lookup`. With a searcher named, every directory the walk passes
// through (inside symbolic link targets too) must grant that user search permission;
// the root directory is never examined.
VfsResult<std::uint64_t> Vfs::resolve(std::string_view path, bool follow, std::uint32_t depth, std::string_view searcher) const
{
    // 1. Too many hops.
    if (depth > max_symlink_hops)
        return std::unexpected(VfsError::too_many_symlinks());

    // 2. The components of the normalized path.
    auto normalized = normalize_path("/", path);
    auto components = path_components(normalized);

    // 3. From the root.
    std::uint64_t current = 1;
    std::string walked = "/";

    // 4. One component at a time; a link is resolved when it is not last or when
    //    `follow` asks for it.
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (!searcher.empty() && current != 1) {
            const Inode& directory = inode(current);
            if (directory.kind.is_directory() && !(triad(directory, searcher) & 1))
                return std::unexpected(VfsError::permission_denied(walked));
        }
        auto found = HV_TRY(child(current, components[i]));
        bool last = i + 1 == components.size();
        if (auto* link = inode(found).kind.if_symlink(); link && (follow || !last)) {
            std::string next = normalize_path(walked, link->target);
            for (std::size_t k = i + 1; k < components.size(); ++k)
                next = join_path(next, components[k]);
            return resolve(next, follow, depth + 1, searcher);
        }
        current = found;
        walked = join_path(walked, components[i]);
    }

    // 5. The node reached.
    return current;
}

VfsResult<std::pair<std::uint64_t, std::string>> Vfs::parent(std::string_view path) const
{
    auto normalized = normalize_path("/", path);
    if (normalized == "/")
        return std::unexpected(VfsError::invalid_path("/"));
    auto slash = normalized.rfind('/');
    auto directory = path_directory(normalized);
    auto found = HV_TRY(lookup(directory, true));
    return std::pair { found, normalized.substr(slash + 1) };
}

VfsResult<Bytes> Vfs::read(std::string_view path) const
{
    auto found = HV_TRY(lookup(path, true));
    auto* file = inode(found).kind.if_file();
    if (!file)
        return std::unexpected(VfsError::is_a_directory(std::string(path)));
    return *file->contents;
}

VfsResult<std::vector<std::string>> Vfs::list(std::string_view path) const
{
    auto found = HV_TRY(lookup(path, true));
    auto* directory = inode(found).kind.if_directory();
    if (!directory)
        return std::unexpected(VfsError::not_a_directory(std::string(path)));
    std::vector<std::string> names;
    names.reserve(directory->entries.size());
    for (auto& entry : directory->entries)
        names.push_back(entry.first);
    return names;
}

VfsResult<std::string> Vfs::read_link(std::string_view path) const
{
    auto found = HV_TRY(lookup(path, false));
    auto* link = inode(found).kind.if_symlink();
    if (!link)
        return std::unexpected(VfsError::invalid_path(std::string(path)));
    return link->target;
}

VfsResult<Metadata> Vfs::metadata(std::string_view path, bool follow) const
{
    auto found = HV_TRY(lookup(path, follow));
    const Inode& node = inode(found);
    Metadata meta;
    meta.inode = node.id;
    meta.owner = node.owner;
    meta.group = node.group;
    meta.mode = node.mode;
    meta.links = node.links;
    meta.created = node.created;
    meta.accessed = node.accessed;
    meta.modified = node.modified;
    meta.changed = node.changed;
    if (auto* file = node.kind.if_file()) {
        meta.size = file->contents->size();
    } else if (auto* directory = node.kind.if_directory()) {
        meta.is_dir = true;
        meta.size = directory->entries.size();
        std::uint32_t subdirectories = 0;
        for (auto& entry : directory->entries) {
            if (inode(entry.second).kind.is_directory())
                ++subdirectories;
        }
        meta.links = 2 + subdirectories;
    } else {
        auto& target = node.kind.if_symlink()->target;
        meta.is_symlink = true;
        meta.size = target.size();
        meta.target = target;
    }
    return meta;
}

std::map<std::string, Bytes> Vfs::all_files() const
{
    std::map<std::string, Bytes> files;
    std::set<std::uint64_t> visited;
    auto walk = [&](auto& self, std::uint64_t id, const std::string& path) -> void {
        const Inode& node = inode(id);
        if (auto* file = node.kind.if_file()) {
            files.emplace(path, *file->contents);
            return;
        }
        auto* directory = node.kind.if_directory();
        if (!directory || !visited.insert(id).second)
            return;
        for (auto& [name, child_id] : directory->entries)
            self(self, child_id, join_path(path, name));
    };
    walk(walk, 1, "/");
    return files;
}

VfsResult<void> Vfs::validate() const
{
    auto finding = [](const char* text) { return std::unexpected(VfsError::invalid_path(text)); };

    // 1. The root directory.
    auto* root = nodes.find(1);
    if (!root || !root->kind.is_directory())
        return finding("missing root directory");

    // 2. Identities and directory entries; count the references to every inode.
    std::map<std::uint64_t, std::uint64_t> references { { 1, 1 } };
    bool identity_ok = true;
    bool entries_ok = true;
    nodes.for_each([&](std::uint64_t key, const Inode& node) {
        if (!identity_ok || !entries_ok)
            return;
        if (key != node.id || key >= next_inode) {
            identity_ok = false;
            return;
        }
        auto* directory = node.kind.if_directory();
        if (!directory)
            return;
        std::set<std::string> keys;
        for (auto& [name, id] : directory->entries) {
            bool bad_name = name.empty() || name.find('/') != std::string::npos || name == "." || name == "..";
            if (bad_name || !keys.insert(name_key(case_sensitive, name)).second || !nodes.contains(id)) {
                entries_ok = false;
                return;
            }
            ++references[id];
        }
    });
    if (!identity_ok)
        return finding("inode identity/counter");
    if (!entries_ok)
        return finding("invalid directory entry");

    // 3. Link counts.
    bool links_ok = true;
    nodes.for_each([&](std::uint64_t key, const Inode& node) {
        auto counted = references.find(key);
        if (counted == references.end() || counted->second != node.links)
            links_ok = false;
    });
    if (!links_ok)
        return finding("invalid link count");

    // 4. Every directory reached once from the root.
    std::set<std::uint64_t> visited;
    bool tree_ok = true;
    auto walk = [&](auto& self, std::uint64_t id) -> void {
        if (!tree_ok)
            return;
        auto* directory = inode(id).kind.if_directory();
        if (!directory)
            return;
        if (!visited.insert(id).second) {
            tree_ok = false;
            return;
        }
        for (auto& entry : directory->entries)
            self(self, entry.second);
    };
    walk(walk, 1);
    if (!tree_ok)
        return finding("directory cycle or hardlink");

    // 5. No directory outside the tree.
    std::size_t directories = 0;
    nodes.for_each([&](std::uint64_t, const Inode& node) { directories += node.kind.is_directory(); });
    if (directories != visited.size())
        return finding("unreachable directory");
    return {};
}

HV_JSON_RECORD(Vfs, "Vfs",
    field("case_sensitive", &Vfs::case_sensitive),
    field("next_inode", &Vfs::next_inode),
    field("nodes", &Vfs::nodes),
    field("umask", &Vfs::umask).or_default())

} // namespace hv::computer
