// Every change of the file system: plain operations, which check nothing, and the
// checked `_as` operations, which run their permission checks first.
#include "hv/computer/vfs.hpp"

#include <algorithm>
#include <vector>

#include "access.hpp"
#include "hv/base/assert.hpp"
#include "hv/base/try.hpp"
#include "resolver.hpp"

namespace hv::computer {

namespace {

DirectoryEntries& entries_of(Vfs& vfs, std::uint64_t directory)
{
    auto* entries = vfs.inode_mut(directory).kind.if_directory();
    HV_ASSERT(entries, "directory stopped being one during an operation");
    return entries->entries;
}

} // namespace

// The stored spelling of an entry name: the first entry in name order that matches.
static std::string stored_name(const Vfs& vfs, std::uint64_t directory, std::string_view name)
{
    auto* entries = vfs.inode(directory).kind.if_directory();
    HV_ASSERT(entries, "directory stopped being one during an operation");
    if (vfs.case_sensitive)
        return std::string(name);
    auto key = name_key(false, name);
    for (auto& entry : entries->entries) {
        if (name_key(false, entry.first) == key)
            return entry.first;
    }
    return std::string(name);
}

VfsResult<std::uint64_t> Vfs::insert_with_mode(std::string_view path, NodeKind kind, std::string_view owner, std::uint64_t now)
{
    // 1. The directory that receives the entry, and the name.
    auto place = HV_TRY(parent(path));
    return insert_entry(place.first, path, place.second, std::move(kind), owner, now);
}

// Steps 2 to 7 of a creation, in a directory already resolved; `path` names the new
// node in failures.
VfsResult<std::uint64_t> Vfs::insert_entry(std::uint64_t directory, std::string_view path, std::string_view name, NodeKind kind,
    std::string_view owner, std::uint64_t now)
{
    // 2. An existing entry of that name under the case rule.
    if (child(directory, name))
        return std::unexpected(VfsError::already_exists(std::string(path)));

    // 3. Only a directory takes entries.
    const Inode& holder = inode(directory);
    if (!holder.kind.is_directory())
        return std::unexpected(VfsError::not_a_directory(std::string(path)));

    // A file's contents stay within the world's bound, and the node within the disk.
    if (auto* file = kind.if_file(); file && file->contents->size() > max_file_size)
        return std::unexpected(VfsError::file_too_large(std::string(path)));
    HV_TRY(check_space(path, 0, disk_size(kind)));

    // 4. The next number.
    std::uint64_t id = next_inode++;

    // 5. The inode: mode by kind, group from a set-group-id directory, all times now.
    Inode node;
    node.id = id;
    node.mode = kind.is_symlink() ? 0777 : static_cast<std::uint16_t>((kind.is_directory() ? 0777 : 0666) & ~umask);
    node.kind = std::move(kind);
    node.owner = std::string(owner);
    node.group = (holder.mode & 02000) ? holder.group : std::string(owner);
    node.links = 1;
    node.created = node.accessed = node.modified = node.changed = now;
    nodes.insert(id, std::move(node));

    // 6. The entry, spelled as in the path.
    entries_of(*this, directory).insert_or_assign(name, id);
    return id;
}

VfsResult<void> Vfs::write_inner(std::string_view path, const Bytes& data, std::string_view owner, std::uint64_t now, std::uint32_t depth)
{
    // 1. Too many hops; contents past the world's bound.
    if (depth > max_symlink_hops)
        return std::unexpected(VfsError::too_many_symlinks());
    if (data.size() > max_file_size)
        return std::unexpected(VfsError::file_too_large(std::string(path)));

    // 2. A final symbolic link: write where it points, relative to its directory.
    if (auto found = lookup(path, false)) {
        if (auto* link = inode(*found).kind.if_symlink()) {
            auto destination = normalize_path(path_directory(normalize_path("/", path)), link->target);
            return write_inner(destination, data, owner, now, depth + 1);
        }
    }

    // 3. Replace a file's contents, or create the file.
    auto found = lookup(path, true);
    if (!found) {
        if (found.error().kind != VfsError::Kind::NotFound)
            return std::unexpected(found.error());
        HV_TRY(insert_with_mode(path, NodeKind::file(data), owner, now));
        return {};
    }
    const Inode& old = inode(*found);
    if (!old.kind.is_file())
        return std::unexpected(VfsError::is_a_directory(std::string(path)));
    HV_TRY(check_space(path, disk_usage(old), disk_blocks(data.size()) * old.links));
    Inode& file = inode_mut(*found);
    file.kind = NodeKind::file(data);
    file.modified = now;
    file.changed = now;
    return {};
}

VfsResult<void> Vfs::append(std::string_view path, const Bytes& data, std::string_view owner, std::uint64_t now)
{
    Bytes contents;
    if (auto old = read(path)) {
        contents = std::move(*old);
    } else if (old.error().kind != VfsError::Kind::NotFound) {
        return std::unexpected(old.error());
    }
    if (data.size() > max_file_size - std::min<std::uint64_t>(contents.size(), max_file_size))
        return std::unexpected(VfsError::file_too_large(std::string(path)));
    contents.insert(contents.end(), data.begin(), data.end());
    return write_inner(path, contents, owner, now, 0);
}

VfsResult<void> Vfs::mkdir_all_checked(std::string_view path, std::string_view owner, std::uint64_t now,
    std::optional<std::string_view> user)
{
    auto normalized = normalize_path("/", path);
    Resolver walk(*this);
    std::string current;
    for (auto component : path_components(normalized))
        HV_TRY(mkdir_step(walk, current, component, owner, now, user));
    return {};
}

// One component of `mkdir_all`: the walk stands at the directory `current` names
// (empty for the root), which the components before reached; `current` grows by the
// component and the walk moves to it. With a user, the checks are those the
// component's own lookups from the root would make; what the components before
// established (their ancestors may be searched, no directory on the walk refused
// search) is not asked again.
VfsResult<void> Vfs::mkdir_step(Resolver& walk, std::string& current, std::string_view component, std::string_view owner,
    std::uint64_t now, std::optional<std::string_view> user)
{
    std::size_t parent_size = current.size();
    push_component(current, component);
    std::uint64_t holder = walk.node();
    bool checked = user && *user != root_user;

    // 1. Look the component up, links followed: a plain entry is one step, a link a
    //    walk of its own along the target, noting a directory the user may not search.
    std::optional<std::uint64_t> found;
    std::optional<VfsError> denial;
    VfsError missing = VfsError::not_found(std::string(component));
    std::optional<Resolver> through_link;
    if (auto entry = child(holder, component); !entry) {
        missing = entry.error();
    } else if (!inode(*entry).kind.is_symlink()) {
        found = *entry;
    } else {
        through_link.emplace(walk);
        if (checked)
            through_link->search_as(*user, Resolver::Denials::Note);
        if (auto followed = through_link->step(component, true); followed) {
            found = through_link->node();
            denial = through_link->denial();
        } else {
            missing = followed.error();
        }
    }

    // 2. An existing component: search permission on it (after its parent's search
    //    bit, never the root's), and it must be a directory.
    if (found) {
        if (checked) {
            if (parent_size > 0 && !(triad(inode(holder), *user) & 1))
                return std::unexpected(VfsError::permission_denied(current.substr(0, parent_size)));
            if (denial)
                return std::unexpected(*denial);
            if (!(triad(inode(*found), *user) & 1))
                return std::unexpected(VfsError::permission_denied(current));
        }
        if (!inode(*found).kind.is_directory())
            return std::unexpected(VfsError::not_a_directory(current));
        if (through_link)
            walk = std::move(*through_link);
        else
            walk.enter(component, *found);
        return {};
    }

    // 3. A missing component (a checked one whatever the lookup's failure): write and
    //    search permission on its directory, then a new directory there.
    if (!user && missing.kind != VfsError::Kind::NotFound)
        return std::unexpected(std::move(missing));
    if (checked && (triad(inode(holder), *user) & 3) != 3)
        return std::unexpected(VfsError::permission_denied(parent_size > 0 ? current.substr(0, parent_size) : "/"));
    auto made = HV_TRY(insert_entry(holder, current, component, NodeKind::directory(), owner, now));
    walk.enter(component, made);
    return {};
}

VfsResult<void> Vfs::mkdir_all(std::string_view path, std::string_view owner, std::uint64_t now)
{
    return mkdir_all_checked(path, owner, now, std::nullopt);
}

VfsResult<void> Vfs::remove(std::string_view path, bool recursive)
{
    // 1.-2. The directory and the entry.
    auto place = HV_TRY(parent(path));
    auto& [directory, name] = place;
    auto found = HV_TRY(child(directory, name));

    // 3. A directory with entries only when recursive.
    auto* entries = inode(found).kind.if_directory();
    if (!recursive && entries && !entries->entries.empty())
        return std::unexpected(VfsError::directory_not_empty(std::string(path)));

    // 4.-5. The entry goes, then the link it held.
    entries_of(*this, directory).erase(stored_name(*this, directory, name));
    unlink_inode(found);
    return {};
}

void Vfs::unlink_inode(std::uint64_t id)
{
    // A directory that loses its last link takes its entries' links with it, depth
    // first in name order; an explicit stack keeps a deep tree from recursing.
    std::vector<std::uint64_t> pending { id };
    while (!pending.empty()) {
        Inode& node = inode_mut(pending.back());
        pending.pop_back();
        if (node.links > 0)
            --node.links;
        if (node.links > 0)
            continue;
        NodeKind kind = std::move(node.kind);
        nodes.erase(node.id);
        if (auto* directory = kind.if_directory()) {
            std::size_t first = pending.size();
            for (auto& entry : directory->entries)
                pending.push_back(entry.second);
            std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
        }
    }
}

bool Vfs::contains_dir(std::uint64_t directory, std::uint64_t target) const
{
    // Down through the directory entries (never through links) with an explicit stack.
    // In a tree every directory is met once at most; a table that meets more (one that
    // fails `validate`, with a cycle) is not walked further.
    std::vector<std::uint64_t> pending { directory };
    std::size_t budget = nodes.size();
    while (!pending.empty() && budget-- > 0) {
        std::uint64_t id = pending.back();
        pending.pop_back();
        if (id == target)
            return true;
        auto* node = nodes.find(id);
        auto* entries = node ? node->kind.if_directory() : nullptr;
        if (!entries)
            continue;
        for (auto& entry : entries->entries) {
            auto* sub = nodes.find(entry.second);
            if (sub && sub->kind.is_directory())
                pending.push_back(entry.second);
        }
    }
    return false;
}

VfsResult<void> Vfs::rename(std::string_view from, std::string_view to)
{
    // 1. A path onto itself.
    auto source_path = normalize_path("/", from);
    auto destination_path = normalize_path("/", to);
    if (source_path == destination_path)
        return {};

    // 2. The source entry.
    auto source_place = HV_TRY(parent(source_path));
    auto [source_directory, source_name] = std::move(source_place);
    auto source = HV_TRY(child(source_directory, source_name));
    bool source_is_directory = inode(source).kind.is_directory();

    // 3. A directory into itself, by the text of the paths.
    if (source_is_directory
        && name_key(case_sensitive, destination_path).starts_with(name_key(case_sensitive, source_path) + "/"))
        return std::unexpected(VfsError::invalid_path(std::string(to)));

    // 4. The destination directory.
    auto destination_place = HV_TRY(parent(destination_path));
    auto [destination_directory, destination_name] = std::move(destination_place);

    // 5. A directory into itself through a symbolic link.
    if (contains_dir(source, destination_directory))
        return std::unexpected(VfsError::invalid_path(std::string(to)));

    // 6. The destination directory must be one.
    if (!inode(destination_directory).kind.is_directory())
        return std::unexpected(VfsError::not_a_directory(std::string(to)));

    // 7. What the destination name holds now.
    auto stored_source = stored_name(*this, source_directory, source_name);
    if (auto existing = child(destination_directory, destination_name)) {
        if (*existing == source) {
            if (destination_directory != source_directory || destination_name == stored_source
                || name_key(case_sensitive, destination_name) != name_key(case_sensitive, stored_source))
                return {};
            // A change of spelling only.
            auto& entries = entries_of(*this, source_directory);
            entries.erase(stored_source);
            entries.insert_or_assign(destination_name, source);
            return {};
        }
        if (source_is_directory != inode(*existing).kind.is_directory())
            return std::unexpected(VfsError::invalid_path(std::string(to)));
        HV_TRY(remove(destination_path, false));
    }

    // 8. Move the entry.
    entries_of(*this, source_directory).erase(stored_source);
    entries_of(*this, destination_directory).insert_or_assign(destination_name, source);
    return {};
}

VfsResult<void> Vfs::hard_link(std::string_view existing, std::string_view new_path)
{
    auto target = HV_TRY(lookup(existing, true));
    if (inode(target).kind.is_directory())
        return std::unexpected(VfsError::is_a_directory(std::string(existing)));
    auto place = HV_TRY(parent(new_path));
    auto& [directory, name] = place;
    if (child(directory, name))
        return std::unexpected(VfsError::already_exists(std::string(new_path)));
    if (!inode(directory).kind.is_directory())
        return std::unexpected(VfsError::not_a_directory(std::string(new_path)));
    HV_TRY(check_space(new_path, 0, disk_size(inode(target).kind)));
    entries_of(*this, directory).insert_or_assign(name, target);
    ++inode_mut(target).links;
    return {};
}

VfsResult<void> Vfs::check_space(std::string_view path, std::uint64_t old_usage, std::uint64_t new_usage) const
{
    if (new_usage <= old_usage)
        return {};
    std::uint64_t used = used_bytes();
    std::uint64_t growth = new_usage - old_usage;
    if (used > disk_bytes || growth > disk_bytes - used)
        return std::unexpected(VfsError::no_space(std::string(path)));
    return {};
}

// ---- checked changes ----

VfsResult<void> Vfs::write_as(std::string_view path, const Bytes& data, std::string_view user, std::uint64_t now)
{
    HV_TRY(check_write_target(path, user));
    return write_inner(path, data, user, now, 0);
}

VfsResult<void> Vfs::append_as(std::string_view path, const Bytes& data, std::string_view user, std::uint64_t now)
{
    HV_TRY(check_write_target(path, user));
    return append(path, data, user, now);
}

VfsResult<void> Vfs::truncate_as(std::string_view path, std::uint64_t length, std::string_view user, std::uint64_t now)
{
    // Never more than the world's bound or what the disk holds, asked before any
    // bytes are made.
    if (length > max_file_size)
        return std::unexpected(VfsError::file_too_large(std::string(path)));
    auto found = lookup(path, true);
    if (!found) {
        HV_TRY(check_write_target(path, user));
        HV_TRY(check_space(path, 0, disk_blocks(length)));
        return write_as(path, Bytes(length, 0), user, now);
    }
    HV_TRY(check_access(path, user, true, false, false));
    HV_TRY(check_write_target(path, user));
    if (const Inode& node = inode(*found); node.kind.is_file())
        HV_TRY(check_space(path, disk_usage(node), disk_blocks(length) * node.links));
    auto contents = HV_TRY(read(path));
    contents.resize(length, 0);
    return write_as(path, contents, user, now);
}

VfsResult<void> Vfs::mkdir_all_as(std::string_view path, std::string_view user, std::uint64_t now)
{
    return mkdir_all_checked(path, user, now, user);
}

VfsResult<void> Vfs::remove_as(std::string_view path, bool recursive, std::string_view user)
{
    HV_TRY(check_parent_write(path, user));
    HV_TRY(check_sticky(path, user));
    return remove(path, recursive);
}

VfsResult<void> Vfs::rename_as(std::string_view from, std::string_view to, std::string_view user)
{
    HV_TRY(check_parent_write(from, user));
    HV_TRY(check_parent_write(to, user));
    if (metadata(from, false))
        HV_TRY(check_sticky(from, user));
    if (metadata(to, false))
        HV_TRY(check_sticky(to, user));
    return rename(from, to);
}

VfsResult<void> Vfs::copy_as(std::string_view from, std::string_view to, std::string_view user, std::uint64_t now)
{
    // 1. Both paths normalized.
    auto source = normalize_path("/", from);
    auto destination = normalize_path("/", to);

    // 2. Never over an existing node.
    if (lookup(destination, true))
        return std::unexpected(VfsError::already_exists(destination));

    // 3. Never onto itself or into itself (byte for byte, whatever the case rule).
    std::string stem = source == "/" ? std::string() : source;
    if (source == destination || destination.starts_with(stem + "/"))
        return std::unexpected(VfsError::invalid_path(destination));

    // 4. What the source is, its final link not followed.
    auto meta = HV_TRY(metadata(source, false));

    // 6. Anything else: the contents it leads to, as a new file.
    if (!meta.is_dir) {
        HV_TRY(check_access(source, user, true, false, false));
        auto contents = HV_TRY(read(source));
        return write_as(destination, contents, user, now);
    }

    // 5. A directory, with everything below it.
    return copy_tree_as(source, meta.inode, destination, user, now);
}

// Copies the directory `source` (inode `source_id`) to the free path `destination`,
// as the steps of `copy_as` on each entry in turn would: depth first, entries in name
// order, the first failure ending the copy with what was made before it kept. The
// walk carries both directories it stands in, so each entry's checks and lookups take
// one step from there instead of a walk from the root: what they would find on the
// way down was checked when the walk went down.
VfsResult<void> Vfs::copy_tree_as(const std::string& source, std::uint64_t source_id, const std::string& destination,
    std::string_view user, std::uint64_t now)
{
    bool checked = user != root_user;

    // A destination that a symbolic link on its way puts inside the source would
    // receive copies of itself without end: refused before anything is made.
    {
        Resolver probe(*this);
        std::uint64_t deepest = 1; // the longest prefix of the destination that exists
        for (auto component : path_components(destination)) {
            if (!probe.step(component, true))
                break;
            deepest = probe.node();
        }
        if (contains_dir(source_id, deepest))
            return std::unexpected(VfsError::invalid_path(destination));
    }

    // The destination chain (as mkdir_all_as), then read and search permission on the
    // source.
    Resolver at_target(*this);
    std::string target_path;
    for (auto component : path_components(destination))
        HV_TRY(mkdir_step(at_target, target_path, component, user, now, user));
    HV_TRY(check_access(source, user, true, false, true));

    struct Frame {
        std::uint64_t source_dir;
        std::uint64_t target_dir;
        std::vector<std::string> names; // listed when the walk entered the directory
        std::size_t next = 0;
        std::size_t source_size;        // the directories' paths in the buffers
        std::size_t target_size;
        std::size_t walked_size;
    };
    std::string source_path = source;
    std::vector<Frame> stack;
    stack.push_back({ source_id, at_target.node(), entry_names(source_id), 0, source_path.size(), target_path.size(),
        at_target.walked().size() });

    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.names.size()) {
            stack.pop_back();
            continue;
        }
        std::string name = frame.names[frame.next++];
        std::uint64_t source_dir = frame.source_dir;
        std::uint64_t target_dir = frame.target_dir;
        source_path.resize(frame.source_size);
        push_component(source_path, name);
        target_path.resize(frame.target_size);
        at_target.rewind(target_dir, frame.walked_size);

        // 2. Never over an existing node (a link there counts when it leads somewhere).
        std::string target_entry = target_path;
        push_component(target_entry, name);
        if (auto existing = child(target_dir, name)) {
            bool leads = !inode(*existing).kind.is_symlink();
            if (!leads) {
                Resolver probe = at_target;
                leads = probe.step(name, true).has_value();
            }
            if (leads)
                return std::unexpected(VfsError::already_exists(target_entry));
        }

        // 4. The entry, its link not followed.
        auto entry = HV_TRY(child(source_dir, name));
        const Inode& node = inode(entry);

        // 5. A directory: made in the target, read and search permission on it, then
        //    its own entries.
        if (node.kind.is_directory()) {
            HV_TRY(mkdir_step(at_target, target_path, name, user, now, user));
            if (checked && (triad(node, user) & 5) != 5)
                return std::unexpected(VfsError::permission_denied(source_path));
            stack.push_back({ entry, at_target.node(), entry_names(entry), 0, source_path.size(), target_path.size(),
                at_target.walked().size() });
            continue;
        }

        // 6. Anything else: read permission and the contents it leads to (a link by
        //    its own lookups), then a new file in the target directory.
        Bytes contents;
        if (node.kind.is_symlink()) {
            HV_TRY(check_access(source_path, user, true, false, false));
            contents = HV_TRY(read(source_path));
        } else {
            if (checked && !(triad(node, user) & 4))
                return std::unexpected(VfsError::permission_denied(source_path));
            contents = *node.kind.if_file()->contents;
        }
        if (child(target_dir, name)) {
            HV_TRY(write_as(target_entry, contents, user, now));
            continue;
        }
        if (checked && (triad(inode(target_dir), user) & 3) != 3)
            return std::unexpected(VfsError::permission_denied(target_path));
        HV_TRY(insert_entry(target_dir, target_entry, name, NodeKind::file(std::move(contents)), user, now));
    }
    return {};
}

VfsResult<void> Vfs::remove_tree_as(std::string_view path, std::string_view user)
{
    // 1. The node itself, its link not followed; anything but a directory (and "/")
    //    is one removal.
    auto meta = HV_TRY(metadata(path, false));
    std::string top = normalize_path("/", path);
    if (!meta.is_dir || top == "/")
        return remove_as(path, false, user);

    // 2. Depth first, each directory listed with read and search permission before its
    //    entries go, and removed after them. The walk stands in the directory whose
    //    entries it removes, so every entry's checks take one step from there.
    HV_TRY(check_access(path, user, true, false, true));
    bool checked = user != root_user;
    struct Frame {
        std::uint64_t directory;
        std::vector<std::string> names;
        std::size_t next = 0;
        std::size_t path_size;
    };
    std::string current = top;
    std::vector<Frame> stack;
    stack.push_back({ meta.inode, entry_names(meta.inode), 0, current.size() });

    while (true) {
        Frame& frame = stack.back();
        current.resize(frame.path_size);
        if (frame.next == frame.names.size()) {
            // The directory is empty now: it goes too, from the directory above.
            std::uint64_t emptied = frame.directory;
            stack.pop_back();
            if (stack.empty())
                return remove_as(path, false, user);
            Frame& above = stack.back();
            HV_TRY(remove_entry_as(above.directory, current, above.names[above.next - 1], emptied, user));
            continue;
        }
        std::string name = frame.names[frame.next++];
        std::uint64_t directory = frame.directory;
        push_component(current, name);
        auto entry = HV_TRY(child(directory, name));
        const Inode& node = inode(entry);
        if (node.kind.is_directory()) {
            if (checked && (triad(node, user) & 5) != 5)
                return std::unexpected(VfsError::permission_denied(current));
            stack.push_back({ entry, entry_names(entry), 0, current.size() });
            continue;
        }
        HV_TRY(remove_entry_as(directory, current, name, entry, user));
    }
}

// `remove_as` of the entry `name` (inode `id`) of a directory the walk stands in,
// whose ancestors and whose resolution were checked when the walk went down: write
// and search permission on the directory, the sticky rule, then the removal.
VfsResult<void> Vfs::remove_entry_as(std::uint64_t directory, const std::string& path, std::string_view name, std::uint64_t id,
    std::string_view user)
{
    const Inode& holder = inode(directory);
    if (user != root_user) {
        if ((triad(holder, user) & 3) != 3)
            return std::unexpected(VfsError::permission_denied(std::string(path_directory(path))));
        if ((holder.mode & 01000) && user != holder.owner && user != inode(id).owner)
            return std::unexpected(VfsError::permission_denied(path));
    }
    auto* entries = inode(id).kind.if_directory();
    if (entries && !entries->entries.empty())
        return std::unexpected(VfsError::directory_not_empty(path));
    entries_of(*this, directory).erase(name);
    unlink_inode(id);
    return {};
}

VfsResult<void> Vfs::symlink_as(std::string_view target, std::string_view link, std::string_view user, std::uint64_t now)
{
    HV_TRY(check_parent_write(link, user));
    HV_TRY(insert_with_mode(link, NodeKind::symlink(std::string(target)), user, now));
    return {};
}

VfsResult<void> Vfs::set_times_as(std::string_view path, std::optional<std::uint64_t> accessed,
    std::optional<std::uint64_t> modified, std::string_view user, std::uint64_t now, bool follow)
{
    HV_TRY(check_access(path, user, false, true, false));
    auto found = HV_TRY(lookup(path, follow));
    Inode& node = inode_mut(found);
    if (accessed)
        node.accessed = *accessed;
    if (modified)
        node.modified = *modified;
    node.changed = now;
    return {};
}

VfsResult<void> Vfs::chmod_as(std::string_view path, std::uint16_t mode, std::string_view user)
{
    if (user != root_user) {
        auto meta = HV_TRY(metadata(path, true));
        if (meta.owner != user)
            return std::unexpected(VfsError::permission_denied(std::string(path)));
    }
    auto found = HV_TRY(lookup(path, true));
    inode_mut(found).mode = mode & 07777;
    return {};
}

VfsResult<void> Vfs::chown_as(std::string_view path, std::optional<std::string> owner, std::optional<std::string> group,
    std::string_view user, std::uint64_t now, bool follow)
{
    // 1. The node as it is.
    auto meta = HV_TRY(metadata(path, follow));

    // 2. Only "root" gives a node away; "root" or the owner sets its group.
    bool superuser = user == root_user;
    if (owner && *owner != meta.owner) {
        if (!superuser)
            return std::unexpected(VfsError::permission_denied(std::string(path)));
    } else if (group && !superuser && user != meta.owner) {
        return std::unexpected(VfsError::permission_denied(std::string(path)));
    }

    // 3. The change.
    auto found = HV_TRY(lookup(path, follow));
    Inode& node = inode_mut(found);
    if (owner)
        node.owner = std::move(*owner);
    if (group)
        node.group = std::move(*group);
    node.changed = now;
    return {};
}

VfsResult<void> Vfs::copy_attributes_as(std::string_view from, std::string_view to, std::string_view user)
{
    auto source = HV_TRY(metadata(from, false));
    auto found = HV_TRY(lookup(to, false));
    bool superuser = user == root_user;
    if (!superuser && inode(found).owner != user)
        return std::unexpected(VfsError::permission_denied(std::string(to)));
    Inode& node = inode_mut(found);
    node.mode = source.mode;
    node.accessed = source.accessed;
    node.modified = source.modified;
    node.changed = source.changed;
    if (superuser) {
        node.owner = source.owner;
        node.group = source.group;
    }
    return {};
}

} // namespace hv::computer
