// The drawing dispatch of the union and the texts the desktop shows of an application:
// its title on each look, its caption, its chrome values and its part of the desktop's
// observation page. The fixed titles live here; an application's drawing routine, its
// own title, caption, chrome values and page elements are added as its cases once it
// exists in this world. Until then an application has no document, no unsaved
// changes, no phone navigation bar, no text field and no dark theme.
#include "hv/applications/native_app.hpp"

#include <array>

#include "hv/applications/desktop_scene/shared/painter.hpp"
#include "hv/applications/files_env.hpp"
#include "hv/applications/native_launch.hpp"

namespace hv::applications {

using desktop_scene::DesktopTheme;

namespace {

// The title of an application on each look, in the order of DesktopTheme (macOS,
// Windows, Ubuntu, iOS, Android).
struct FixedTitle {
    AppTag tag;
    std::array<std::string_view, 5> by_look;
};

constexpr auto fixed_titles = std::to_array<FixedTitle>({
    { AppTag::calendar, { "Calendar", "Calendar", "Calendar", "Calendar", "Calendar" } },
    { AppTag::mail, { "Mail", "Outlook", "Thunderbird", "Mail", "Gmail" } },
    { AppTag::messages, { "Messages", "Phone Link", "Messages", "Messages", "Messages" } },
    { AppTag::docs, { "Pages", "Word", "Writer", "Pages", "Docs" } },
    { AppTag::notes, { "Notes", "Sticky Notes", "Notes", "Notes", "Keep" } },
    { AppTag::contacts, { "Contacts", "People", "Contacts", "Contacts", "Contacts" } },
    { AppTag::settings, { "System Settings", "Settings", "Settings", "Settings", "Settings" } },
    { AppTag::calculator, { "Calculator", "Calculator", "Calculator", "Calculator", "Calculator" } },
    { AppTag::clock, { "Clock", "Clock", "Clocks", "Clock", "Clock" } },
    { AppTag::photos, { "Photos", "Photos", "Image Viewer", "Photos", "Gallery" } },
    { AppTag::music, { "Music", "Media Player", "Rhythmbox", "Music", "YouTube Music" } },
    { AppTag::maps, { "Maps", "Maps", "Maps", "Maps", "Maps" } },
    { AppTag::weather, { "Weather", "Weather", "Weather", "Weather", "Weather" } },
    { AppTag::code, { "Visual Studio Code", "Visual Studio Code", "Visual Studio Code", "Visual Studio Code", "Visual Studio Code" } },
    { AppTag::vuvozoz, { "VuvoZOZ 1.0", "VuvoZOZ 1.0", "VuvoZOZ 1.0", "VuvoZOZ 1.0", "VuvoZOZ 1.0" } },
});

// The video editors are titled by their editor's product; a new editor's product is
// its variant's.
std::string_view video_product_title(AppTag product)
{
    switch (product) {
    case AppTag::clipchamp: return "Clipchamp";
    case AppTag::imovie: return "iMovie";
    case AppTag::kdenlive: return "Kdenlive";
    default: return "Video Editor";
    }
}

bool is_video_editor(AppTag tag)
{
    return tag == AppTag::clipchamp || tag == AppTag::imovie || tag == AppTag::kdenlive || tag == AppTag::video_editor;
}

} // namespace

void NativeApp::render(desktop_scene::shared::Painter& painter, const FilesEnv&) const
{
    if (m_tag == AppTag::database)
        painter.scene.background = scene::Color { 0xFF, 0xFF, 0xFF, 0xFF };
}

std::string NativeApp::title(DesktopTheme look) const
{
    auto look_index = std::min<std::size_t>(static_cast<std::size_t>(look), 4);
    for (auto& fixed : fixed_titles) {
        if (fixed.tag == m_tag)
            return std::string(fixed.by_look[look_index]);
    }
    if (is_video_editor(m_tag))
        return std::string(video_product_title(m_tag));
    return std::string(launch_id(m_tag));
}

std::string NativeApp::caption() const { return {}; }

void NativeApp::page(protocol::Page&) const { }

bool NativeApp::exporting() const { return false; }

AppEffects NativeApp::background(std::uint64_t) { return {}; }

std::optional<std::uint64_t> NativeApp::linked_revision() const { return std::nullopt; }

void NativeApp::take_linked(const NativeApp&) { }

std::vector<std::pair<std::string, std::string>> NativeApp::chrome() const { return {}; }

std::string NativeApp::document() const { return {}; }

bool NativeApp::modified() const { return false; }

std::optional<NativeApp::PhoneNav> NativeApp::phone_nav(DesktopTheme) const { return std::nullopt; }

bool NativeApp::takes_text(bool mobile) const { return text_field(mobile).has_value(); }

bool NativeApp::dark() const { return false; }

} // namespace hv::applications
