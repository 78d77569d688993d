#include "hv/applications/clipboard.hpp"

#include <utility>

#include "hv/json/record.hpp"

namespace hv::applications {

Clipboard Clipboard::make(std::vector<std::string> paths, bool cut)
{
    if (paths.size() > max_paths)
        paths.resize(max_paths);
    return Clipboard { std::move(paths), cut, std::nullopt };
}

HV_JSON_RECORD(Clipboard, "Clipboard",
    HV_FIELD(paths),
    HV_FIELD(cut),
    HV_FIELD(image).omit_if_absent())

} // namespace hv::applications
