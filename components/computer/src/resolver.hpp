// Resolver: one walk along a path, component by component, carrying the node reached,
// the path walked to it and the symbolic links followed so far. Lookups, permission
// checks and the multi-step changes all walk with it, so each touches every component
// of its path once, however deep the path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hv/computer/vfs.hpp"

namespace hv::computer {

class Resolver {
public:
    // What a walk does about a directory the searcher may not search.
    enum class Denials : std::uint8_t {
        Ignore, // no searcher: plain lookups
        Note,   // remember the first such directory and walk on
        Fail,   // fail with PermissionDenied carrying the walked path
    };

    // At the root, with `hops` links already followed.
    explicit Resolver(const Vfs& vfs, std::uint32_t hops = 0)
        : m_vfs(&vfs)
        , m_hops(hops)
    {
    }

    // Every directory the walk leaves from here on (other than the root, also inside
    // symbolic link targets) must grant `user` search permission.
    void search_as(std::string_view user, Denials mode)
    {
        m_searcher = user;
        m_mode = mode;
    }

    std::uint64_t node() const { return m_node; }
    // The path of the node as this walk reached it: after a symbolic link, the path
    // through the link's target.
    const std::string& walked() const { return m_walked; }
    std::uint32_t hops() const { return m_hops; }
    // The first directory the searcher may not search, met in Note mode.
    const std::optional<VfsError>& denial() const { return m_denial; }

    // Steps to the entry `name` of the current node, following a symbolic link found
    // there when `follow`: the walk then starts again at the root, along the link's
    // target taken against the walked path. Failures carry what `lookup` puts in them.
    VfsResult<void> step(std::string_view name, bool follow);

    // Steps through every component of a normalized path; the last one's link is
    // followed only with `follow_last`.
    VfsResult<void> walk(std::string_view normalized, bool follow_last);

    // Moves to an entry known to be a plain (not linked) child of the current node.
    void enter(std::string_view name, std::uint64_t id);
    // Goes back to a node reached earlier by this walk, whose walked path was the
    // first `walked_size` bytes of the current one.
    void rewind(std::uint64_t id, std::size_t walked_size);

private:
    const Vfs* m_vfs;
    std::uint64_t m_node = 1;
    std::string m_walked = "/";
    std::uint32_t m_hops = 0;
    std::string_view m_searcher;
    Denials m_mode = Denials::Ignore;
    std::optional<VfsError> m_denial;
};

// Appends "/" and a name to a path held in a growing buffer ("/" itself takes no
// second slash); the buffer's earlier size is what rewinding truncates back to.
inline void push_component(std::string& path, std::string_view name)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
}

} // namespace hv::computer
