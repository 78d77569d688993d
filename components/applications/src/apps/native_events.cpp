// The event answers of the union. No application in this world handles these events
// yet, so every variant answers as an application without the handler does; an
// application that handles one adds its case in front of these answers.
#include "hv/applications/native_app.hpp"

#include "hv/applications/native_launch.hpp"

namespace hv::applications {

bool NativeApp::hovers(std::string_view) const { return false; }

bool NativeApp::drags(std::string_view) const { return false; }

std::expected<void, std::string> NativeApp::image(std::string_view, std::uint32_t, std::uint32_t, std::vector<std::uint8_t>)
{
    return std::unexpected("this application shows no images");
}

std::expected<void, std::string> NativeApp::text_rasterized(std::uint32_t, std::uint32_t, std::vector<std::uint8_t>)
{
    return std::unexpected("this application draws no text into images");
}

std::expected<void, std::string> NativeApp::listed(std::vector<std::string>)
{
    return std::unexpected("window is not a file manager");
}

std::expected<AppEffects, std::string> NativeApp::pointer(std::uint64_t, std::string_view, PointerPhase, std::int32_t, std::int32_t, std::uint64_t)
{
    return std::unexpected("this application has no drag surfaces");
}

AppEffects NativeApp::hover(std::uint64_t, std::string_view, std::int32_t, std::int32_t) { return {}; }

std::expected<AppEffects, std::string> NativeApp::http(std::uint64_t, std::string_view, std::uint16_t, std::string)
{
    auto refusal = http_refusal(m_tag);
    // An application that takes responses handles them itself once it exists here.
    return std::unexpected(refusal.empty() ? unavailable_message(m_tag) : std::string(refusal));
}

std::expected<AppEffects, std::string> NativeApp::bytes(std::uint64_t, std::string_view, std::expected<std::vector<std::uint8_t>, std::string>, std::uint64_t)
{
    return std::unexpected("this application reads no files");
}

std::expected<AppEffects, std::string> NativeApp::bytes_saved(std::string_view, std::expected<void, std::string>)
{
    return std::unexpected("this application writes no files");
}

std::expected<AppEffects, std::string> NativeApp::image_saved(std::uint64_t, std::string_view)
{
    return std::unexpected("this application saves no images");
}

std::expected<AppEffects, std::string> NativeApp::files_read(std::uint64_t, std::string_view, std::vector<std::pair<std::string, std::expected<std::string, std::string>>>)
{
    return std::unexpected("this application reads no files");
}

std::expected<AppEffects, std::string> NativeApp::tree_listed(std::uint64_t, std::string_view, std::expected<std::vector<std::string>, std::string>)
{
    return std::unexpected("this application lists no folder trees");
}

} // namespace hv::applications
