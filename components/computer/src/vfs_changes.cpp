// Every change of the file system: plain operations, which check nothing, and the
// checked `_as` operations, which run their permission checks first.
#include "hv/computer/vfs.hpp"

#include "access.hpp"
#include "hv/base/assert.hpp"
#include "hv/base/try.hpp"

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
    auto [directory, name] = std::move(place);

    // 2. An existing entry of that name under the case rule.
    if (child(directory, name))
        return std::unexpected(VfsError::already_exists(std::string(path)));

    // 3. Only a directory takes entries.
    const Inode& holder = inode(directory);
    if (!holder.kind.is_directory())
        return std::unexpected(VfsError::not_a_directory(std::string(path)));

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
    entries_of(*this, directory)[name] = id;
    return id;
}

VfsResult<void> Vfs::write_inner(std::string_view path, const Bytes& data, std::string_view owner, std::uint64_t now, std::uint32_t depth)
{
    // 1. Too many hops.
    if (depth > max_symlink_hops)
        return std::unexpected(VfsError::too_many_symlinks());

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
    if (!inode(*found).kind.is_file())
        return std::unexpected(VfsError::is_a_directory(std::string(path)));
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
    contents.insert(contents.end(), data.begin(), data.end());
    return write_inner(path, contents, owner, now, 0);
}

VfsResult<void> Vfs::mkdir_all_checked(std::string_view path, std::string_view owner, std::uint64_t now,
    std::optional<std::string_view> user)
{
    auto normalized = normalize_path("/", path);
    std::string current = "/";
    for (auto component : path_components(normalized)) {
        current = join_path(current, component);
        auto found = lookup(current, true);
        if (found) {
            // An existing component must be a directory (and searchable, when checked).
            if (user)
                HV_TRY(check_access(current, *user, false, false, true));
            if (!inode(*found).kind.is_directory())
                return std::unexpected(VfsError::not_a_directory(current));
            continue;
        }
        if (!user && found.error().kind != VfsError::Kind::NotFound)
            return std::unexpected(found.error());
        if (user)
            HV_TRY(check_parent_write(current, *user));
        HV_TRY(insert_with_mode(current, NodeKind::directory(), owner, now));
    }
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
    Inode& node = inode_mut(id);
    if (node.links > 0)
        --node.links;
    if (node.links > 0)
        return;
    NodeKind kind = std::move(node.kind);
    nodes.erase(id);
    if (auto* directory = kind.if_directory()) {
        for (auto& entry : directory->entries)
            unlink_inode(entry.second);
    }
}

bool Vfs::contains_dir(std::uint64_t directory, std::uint64_t target) const
{
    if (directory == target)
        return true;
    auto* node = nodes.find(directory);
    auto* entries = node ? node->kind.if_directory() : nullptr;
    if (!entries)
        return false;
    for (auto& entry : entries->entries) {
        auto* sub = nodes.find(entry.second);
        if (sub && sub->kind.is_directory() && contains_dir(entry.second, target))
            return true;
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
            entries[destination_name] = source;
            return {};
        }
        if (source_is_directory != inode(*existing).kind.is_directory())
            return std::unexpected(VfsError::invalid_path(std::string(to)));
        HV_TRY(remove(destination_path, false));
    }

    // 8. Move the entry.
    entries_of(*this, source_directory).erase(stored_source);
    entries_of(*this, destination_directory)[destination_name] = source;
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
    entries_of(*this, directory)[name] = target;
    ++inode_mut(target).links;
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
    if (!lookup(path, true))
        return write_as(path, Bytes(length, 0), user, now);
    HV_TRY(check_access(path, user, true, false, false));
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

    // 5. A directory: the destination chain, then every entry in name order.
    if (meta.is_dir) {
        HV_TRY(mkdir_all_as(destination, user, now));
        HV_TRY(check_access(source, user, true, false, true));
        auto names = HV_TRY(list(source));
        for (auto& name : names)
            HV_TRY(copy_as(stem + "/" + name, destination + "/" + name, user, now));
        return {};
    }

    // 6. Anything else: the contents it leads to, as a new file.
    HV_TRY(check_access(source, user, true, false, false));
    auto contents = HV_TRY(read(source));
    return write_as(destination, contents, user, now);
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
