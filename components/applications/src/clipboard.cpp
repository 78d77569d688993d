/*
 * Builds a clipboard value from paths and a cut flag, dropping paths beyond the first max_paths.
 */
#include "hv/applications/clipboard.hpp"

#include <utility>

namespace hv::applications {

Clipboard Clipboard::make(std::vector<std::string> paths, bool cut)
{
    if (paths.size() > max_paths)
        paths.resize(max_paths);
    return Clipboard { std::move(paths), cut, std::nullopt };
}

} // namespace hv::applications
