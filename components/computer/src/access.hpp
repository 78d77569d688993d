// The permission bits that apply to one user for one node.
#pragma once

#include <string_view>

#include "hv/computer/inode.hpp"

namespace hv::computer {

// Every user belongs to the group "users" and to the group named like itself.
inline bool in_group(std::string_view user, std::string_view group) { return group == user || group == "users"; }

// The owner bits when the user owns the node, else the group bits when the user is
// in its group, else the other bits: read 4, write 2, execute 1.
inline unsigned triad(const Inode& node, std::string_view user)
{
    if (node.owner == user)
        return (node.mode >> 6) & 7;
    if (in_group(user, node.group))
        return (node.mode >> 3) & 7;
    return node.mode & 7;
}

inline unsigned requested_bits(bool read, bool write, bool execute) { return (read ? 4u : 0u) | (write ? 2u : 0u) | (execute ? 1u : 0u); }

} // namespace hv::computer
