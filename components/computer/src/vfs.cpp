/*
 * Answers questions about the file system: it turns a path into an inode number by walking
 * directory entries, then reads what that inode holds. It also creates an empty file system,
 * checks a whole inode table for consistency and defines its JSON form. Inode 1 is the root
 * throughout, and directory entries refer to inodes by number. None of these functions checks a
 * user's permissions.
 */
#include "hv/computer/vfs.hpp"

#include <set>
#include <vector>

#include "access.hpp"
#include "resolver.hpp"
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
    // No entry names the root, yet it holds one link; validate starts its count for inode 1 at one
    // to match.
    root.links = 1;
    vfs.nodes.insert(1, std::move(root));
    return vfs;
}

// Asserts instead of returning an error, so the number must come from this table. validate
// confirms that for every directory entry.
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
        if (auto found = entries->entries.find(name))
            return *found;
    } else {
        // Entries keep the spelling they were created with, so ignoring case takes a scan that
        // folds each name, not a direct find.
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
    // 1. Too many hops already.
    if (depth > max_symlink_hops)
        return std::unexpected(VfsError::too_many_symlinks());

    // 2.-5. From the root, one component at a time; links in the middle are always
    //    followed, a final one only with `follow`.
    Resolver walk(*this, depth);
    HV_TRY(walk.walk(normalize_path("/", path), follow));
    return walk.node();
}

// Splits a path into the inode of its directory and its last name, for operations whose last name
// may not exist yet. The root has no parent and is refused. The node found is not checked to be a
// directory; child does that.
VfsResult<std::pair<std::uint64_t, std::string>> Vfs::parent(std::string_view path) const
{
    auto normalized = normalize_path("/", path);
    if (normalized == "/")
        return std::unexpected(VfsError::invalid_path("/"));
    auto slash = normalized.rfind('/');
    auto directory = path_directory(normalized);
    auto found = HV_TRY(lookup(directory, true));
    // For "/a/b.txt" the last slash is at 2, so the lookup takes "/a" and the name is "b.txt".
    return std::pair { found, normalized.substr(slash + 1) };
}

VfsResult<Bytes> Vfs::read(std::string_view path) const
{
    auto found = HV_TRY(lookup(path, true));
    auto* file = inode(found).kind.if_file();
    if (!file)
        return std::unexpected(VfsError::is_a_directory(std::string(path)));
    // The caller gets its own copy of the bytes.
    return *file->contents;
}

VfsResult<std::vector<std::string>> Vfs::list(std::string_view path) const
{
    auto found = HV_TRY(lookup(path, true));
    auto* directory = inode(found).kind.if_directory();
    if (!directory)
        return std::unexpected(VfsError::not_a_directory(std::string(path)));
    return entry_names(found);
}

// Takes a number already known to be a directory, where list takes a path and reports an error.
// The names are copies, so a caller may change the directory while going through them.
std::vector<std::string> Vfs::entry_names(std::uint64_t directory) const
{
    auto* node = inode(directory).kind.if_directory();
    HV_ASSERT(node, "listing a node that is not a directory");
    std::vector<std::string> names;
    names.reserve(node->entries.size());
    for (auto& entry : node->entries)
        names.push_back(entry.first);
    return names;
}

VfsResult<std::string> Vfs::read_link(std::string_view path) const
{
    // The final link is not followed, or this would find the node it leads to.
    auto found = HV_TRY(lookup(path, false));
    auto* link = inode(found).kind.if_symlink();
    if (!link)
        return std::unexpected(VfsError::invalid_path(std::string(path)));
    return link->target;
}

VfsResult<Metadata> Vfs::metadata(std::string_view path, bool follow) const
{
    auto found = HV_TRY(lookup(path, follow));
    return metadata_of(found);
}

Metadata Vfs::metadata_of(std::uint64_t id) const
{
    const Inode& node = inode(id);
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
        // A directory's size is its number of entries, a link's the length of its target text.
        meta.size = directory->entries.size();
        std::uint32_t subdirectories = 0;
        for (auto& entry : directory->entries) {
            if (inode(entry.second).kind.is_directory())
                ++subdirectories;
        }
        // Replaces the stored count, which tracks entries naming the inode, with the usual Unix
        // figure: three subdirectories give 5.
        meta.links = 2 + subdirectories;
    } else {
        // Relies on file, directory and symbolic link being the only kinds; a fourth would need
        // its own branch before this one.
        auto& target = node.kind.if_symlink()->target;
        meta.is_symlink = true;
        meta.size = target.size();
        meta.target = target;
    }
    return meta;
}

std::map<std::string, Bytes> Vfs::all_files() const { return files_below("/"); }

std::map<std::string, Bytes> Vfs::files_below(std::string_view directory) const
{
    // The directory is reached through directory entries spelled exactly as its
    // normalized path, never through a symbolic link, so its files get the same keys
    // as in the walk from "/".
    std::string path = normalize_path("/", directory);
    std::uint64_t start = 1;
    std::size_t from = 1;
    // For "/a/b" this takes "a" from 1 to 2, then "b" from 3 to the end. For "/" the loop does not
    // run and the walk starts at the root. A component that is missing or not a directory gives an
    // empty map.
    while (from < path.size()) {
        std::size_t slash = path.find('/', from);
        if (slash == std::string::npos)
            slash = path.size();
        auto* entries = inode(start).kind.if_directory();
        auto id = entries ? entries->entries.find(std::string_view(path).substr(from, slash - from)) : std::nullopt;
        if (!id || !inode(*id).kind.is_directory())
            return {};
        start = *id;
        from = slash + 1;
    }

    // Depth first with an explicit stack, so a deep tree does not recurse; one path
    // buffer grows by a name on the way down and is cut back on the way up. A
    // directory met again is not entered twice.
    struct Frame {
        DirectoryEntries::const_iterator next;
        DirectoryEntries::const_iterator end;
        std::size_t path_size; // the directory's own path
    };
    std::map<std::string, Bytes> files;
    std::set<std::uint64_t> visited { start };
    std::vector<Frame> stack;
    auto& top = inode(start).kind.if_directory()->entries;
    stack.push_back({ top.begin(), top.end(), path.size() });
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.end) {
            stack.pop_back();
            continue;
        }
        // The iterator moves on before anything is pushed, since a push may reallocate the stack
        // and leave frame dangling.
        auto& [name, id] = *frame.next++;
        path.resize(frame.path_size);
        push_component(path, name);
        const Inode& node = inode(id);
        // Symbolic links match neither branch and are left out. A file with several hard links
        // appears once under each path.
        if (auto* file = node.kind.if_file()) {
            files.emplace(path, *file->contents);
        } else if (auto* child = node.kind.if_directory(); child && visited.insert(id).second) {
            stack.push_back({ child->entries.begin(), child->entries.end(), path.size() });
        }
    }
    return files;
}

// Returns the first problem found. The order matters: later steps call inode(), which asserts, and
// rely on step 2 having shown that every entry names an existing inode.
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
        // for_each visits every node, so the flags make the remaining visits do nothing after a
        // problem.
        if (!identity_ok || !entries_ok)
            return;
        // A number at or above next_inode would be handed out again by a later creation.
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
            // Names are compared under the case rule, so "A" and "a" clash when case is ignored.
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
        // An inode that no entry names fails here as well, being absent from the counts.
        if (counted == references.end() || counted->second != node.links)
            links_ok = false;
    });
    if (!links_ok)
        return finding("invalid link count");

    // 4. Every directory reached once from the root, walked with an explicit stack.
    std::set<std::uint64_t> visited;
    std::vector<std::uint64_t> pending { 1 };
    while (!pending.empty()) {
        std::uint64_t id = pending.back();
        pending.pop_back();
        auto* directory = inode(id).kind.if_directory();
        // Only directories are tracked: a file may be met repeatedly through hard links, a
        // directory may not.
        if (!directory)
            continue;
        if (!visited.insert(id).second)
            return finding("directory cycle or hardlink");
        for (auto& entry : directory->entries)
            pending.push_back(entry.second);
    }

    // 5. No directory outside the tree.
    std::size_t directories = 0;
    nodes.for_each([&](std::uint64_t, const Inode& node) { directories += node.kind.is_directory(); });
    // Catches directories that name each other but hang from nothing: their link counts agree, yet
    // the walk from the root never meets them.
    if (directories != visited.size())
        return finding("unreachable directory");
    return {};
}

// The umask may be absent from a document and then takes its default.
HV_JSON_RECORD(Vfs, "Vfs",
    field("case_sensitive", &Vfs::case_sensitive),
    field("next_inode", &Vfs::next_inode),
    field("nodes", &Vfs::nodes),
    field("umask", &Vfs::umask).or_default())

} // namespace hv::computer
