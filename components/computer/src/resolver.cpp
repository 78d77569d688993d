#include "resolver.hpp"

#include "access.hpp"
#include "hv/base/try.hpp"

namespace hv::computer {

VfsResult<void> Resolver::step(std::string_view name, bool follow)
{
    // 1. Leaving a directory (never the root) needs the searcher's search permission.
    if (m_mode != Denials::Ignore && m_node != 1) {
        const Inode& directory = m_vfs->inode(m_node);
        if (directory.kind.is_directory() && !(triad(directory, m_searcher) & 1)) {
            auto denied = VfsError::permission_denied(m_walked);
            if (m_mode == Denials::Fail)
                return std::unexpected(std::move(denied));
            if (!m_denial)
                m_denial = std::move(denied);
        }
    }

    // 2. The entry, under the case rule.
    auto found = HV_TRY(m_vfs->child(m_node, name));

    // 3. A link to follow: the hop is counted, then the walk starts again at the root
    //    along the target taken against the directory holding the link.
    if (auto* link = m_vfs->inode(found).kind.if_symlink(); link && follow) {
        if (++m_hops > max_symlink_hops)
            return std::unexpected(VfsError::too_many_symlinks());
        std::string target = normalize_path(m_walked, link->target);
        m_node = 1;
        m_walked.assign(1, '/');
        return walk(target, true);
    }

    // 4. Otherwise the entry's node is reached.
    enter(name, found);
    return {};
}

VfsResult<void> Resolver::walk(std::string_view normalized, bool follow_last)
{
    auto components = path_components(normalized);
    for (std::size_t i = 0; i < components.size(); ++i)
        HV_TRY(step(components[i], follow_last || i + 1 < components.size()));
    return {};
}

void Resolver::enter(std::string_view name, std::uint64_t id)
{
    m_node = id;
    push_component(m_walked, name);
}

void Resolver::rewind(std::uint64_t id, std::size_t walked_size)
{
    m_node = id;
    m_walked.resize(walked_size);
}

} // namespace hv::computer
