#include "hv/applications/native_launch.hpp"

#include "apps/member.hpp"
#include "hv/base/utf8.hpp"

namespace hv::applications {

std::optional<AppTag> tag_from_launch_id(std::string_view id)
{
    for (std::size_t i = 0; i < app_count; ++i) {
        if (app_row_texts[i].launch == id)
            return static_cast<AppTag>(i);
    }
    return std::nullopt;
}

bool available(AppTag tag) { return member_of(tag) != nullptr; }

std::string unavailable_message(AppTag tag) { return "application " + std::string(tag_text(tag)) + " is not available in this world yet"; }

// No application that opens files by their type exists in this world yet; each adds
// its own test here when it comes.
bool opens(AppTag, std::string_view) { return false; }

std::expected<AppTag, std::string> launchable(std::string_view id)
{
    auto tag = tag_from_launch_id(id);
    if (!tag)
        return std::unexpected("unknown application: " + utf8::lossy(id));
    if (!available(*tag))
        return std::unexpected(unavailable_message(*tag));
    return *tag;
}

} // namespace hv::applications
