// Who may read, write, search and change what: the access predicate, the parent
// write check, the sticky-directory rule and the checked reads.
#include "hv/computer/vfs.hpp"

#include "access.hpp"
#include "resolver.hpp"
#include "hv/base/try.hpp"

namespace hv::computer {

VfsResult<void> Vfs::check_access(std::string_view path, std::string_view user, bool read, bool write, bool execute) const
{
    // 1. The superuser passes without any lookup.
    if (user == root_user)
        return {};

    // 2. The components of the normalized path.
    auto normalized = normalize_path("/", path);
    auto components = path_components(normalized);

    // 3. Every ancestor below the root must grant search. One walk resolves each
    //    ancestor from the one before, as a lookup of its own from the root would
    //    (the same links followed, the same hops counted, the same failures), and
    //    notes on the way the first directory inside a link's target that the user
    //    may not search.
    Resolver walk(*this);
    walk.search_as(user, Resolver::Denials::Note);
    std::string ancestor;
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        HV_TRY(walk.step(components[i], true));
        push_component(ancestor, components[i]);
        if (!(triad(inode(walk.node()), user) & 1))
            return std::unexpected(VfsError::permission_denied(ancestor));
    }

    // 4. The node itself. The walk also demands search permission on the directories
    //    that symbolic links lead through, so a link cannot reach below a directory
    //    the user may not search.
    if (walk.denial())
        return std::unexpected(*walk.denial());
    walk.search_as(user, Resolver::Denials::Fail);
    if (!components.empty())
        HV_TRY(walk.step(components.back(), true));

    // 5. Every requested bit.
    unsigned wanted = requested_bits(read, write, execute);
    if ((triad(inode(walk.node()), user) & wanted) != wanted)
        return std::unexpected(VfsError::permission_denied(std::string(path)));
    return {};
}

VfsResult<void> Vfs::check_parent_write(std::string_view path, std::string_view user) const
{
    auto normalized = normalize_path("/", path);
    return check_access(path_directory(normalized), user, false, true, true);
}

VfsResult<Bytes> Vfs::read_as(std::string_view path, std::string_view user) const
{
    HV_TRY(check_access(path, user, true, false, false));
    return read(path);
}

VfsResult<std::vector<std::string>> Vfs::list_as(std::string_view path, std::string_view user) const
{
    HV_TRY(check_access(path, user, true, false, true));
    return list(path);
}

// The checks of writing a file's contents: write permission on an existing file, else
// write and search permission on the directory where the file will be created. That
// is where a chain of final symbolic links leads, not where the link stands, so a
// dangling link cannot plant a file in a directory its user may not write.
VfsResult<void> Vfs::check_write_target(std::string_view path, std::string_view user) const
{
    if (lookup(path, true))
        return check_access(path, user, false, true, false);

    std::string destination = normalize_path("/", path);
    for (std::uint32_t hops = 0;; ++hops) {
        if (hops > max_symlink_hops) {
            destination = normalize_path("/", path);
            break;
        }
        auto found = lookup(destination, false);
        if (!found)
            break;
        auto* link = inode(*found).kind.if_symlink();
        if (!link)
            break;
        destination = normalize_path(path_directory(destination), link->target);
    }
    return check_parent_write(destination, user);
}

// The sticky-directory rule for the entry at a path: in a directory with the bit
// 0o1000 only "root", the directory's owner or the entry's owner may remove or
// rename the entry. Both metadata are fetched (and their failures returned) first.
VfsResult<void> Vfs::check_sticky(std::string_view path, std::string_view user) const
{
    auto normalized = normalize_path("/", path);
    auto directory = HV_TRY(metadata(path_directory(normalized), true));
    auto entry = HV_TRY(metadata(path, false));
    if ((directory.mode & 01000) && user != root_user && user != directory.owner && user != entry.owner)
        return std::unexpected(VfsError::permission_denied(std::string(path)));
    return {};
}

} // namespace hv::computer
