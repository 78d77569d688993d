// The event answers of the union. No application in this world handles these events
// yet, so every variant answers as an application without the handler does; an
// application that handles one adds its case in front of these answers.
#include "hv/applications/native_app.hpp"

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

} // namespace hv::applications
