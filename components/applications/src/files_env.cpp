/*
 * Keeps the stored width and height at 1 or more, and tells whether a path is starred by comparing
 * entry names, so folder marks don't matter.
 */
#include "hv/applications/files_env.hpp"

#include <algorithm>

#include "hv/applications/file_tab.hpp"

namespace hv::applications {

void FilesEnv::sized(std::uint32_t new_width, std::uint32_t new_height)
{
    width = std::max(new_width, 1u);
    height = std::max(new_height, 1u);
}

bool FilesEnv::is_starred(std::string_view path) const
{
    auto wanted = entry_name(path);
    return std::ranges::any_of(starred, [&](const std::string& star) { return entry_name(star) == wanted; });
}

} // namespace hv::applications
