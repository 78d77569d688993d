// Keys, typed text, clicks and the wheel of the union. The fixed answers of the
// applications that have no handler of their own live here; every other application
// answers through its own handler, which it adds as a case in front of the fallback
// once it exists in this world. Until then the union answers for it with
// unavailable_message(), and no window can hold it anyway.
#include "hv/applications/native_app.hpp"

#include <fmt/format.h>

#include "hv/applications/native_launch.hpp"
#include "hv/base/utf8.hpp"

namespace hv::applications {

namespace {

std::unexpected<std::string> not_yet(AppTag tag) { return std::unexpected(unavailable_message(tag)); }

// The applications that answer typing with effects, which text() would drop.
bool types_with_effects(AppTag tag)
{
    switch (tag) {
    case AppTag::code:
    case AppTag::kicad:
    case AppTag::clipchamp:
    case AppTag::imovie:
    case AppTag::kdenlive:
    case AppTag::video_editor:
        return true;
    default:
        return false;
    }
}

} // namespace

std::expected<AppEffects, std::string> NativeApp::key(std::uint64_t window, std::string_view key, std::uint64_t clock)
{
    switch (m_tag) {
    case AppTag::contacts:
    case AppTag::settings:
        return std::unexpected(fmt::format("unsupported {} key {}", tag_text(m_tag), utf8::lossy(key)));
    case AppTag::clock:
        // The clock's one key is its start button.
        if (key == "Enter")
            return click(window, "clock:start", clock);
        return std::unexpected(fmt::format("unsupported clock key {}", utf8::lossy(key)));
    case AppTag::weather:
        // The weather's keys are its reload button.
        if (key == "Ctrl+r" || key == "Meta+r")
            return click(window, "weather:reload", clock);
        return std::unexpected(fmt::format("unsupported weather key {}", utf8::lossy(key)));
    default:
        return not_yet(m_tag);
    }
}

std::expected<AppEffects, std::string> NativeApp::click(std::uint64_t, std::string_view target, std::uint64_t)
{
    switch (m_tag) {
    case AppTag::calculator:
        if (!target.starts_with("calc:"))
            return std::unexpected<std::string>("interaction does not belong to the calculator");
        return not_yet(m_tag);
    case AppTag::database:
        if (!target.starts_with("db:"))
            return std::unexpected<std::string>("interaction does not belong to the database client");
        return not_yet(m_tag);
    default:
        return not_yet(m_tag);
    }
}

std::expected<AppEffects, std::string> NativeApp::click_at(std::uint64_t window, std::string_view target, std::int32_t, std::int32_t, std::uint64_t clock)
{
    return click(window, target, clock);
}

std::expected<AppEffects, std::string> NativeApp::activate(std::uint64_t window, std::string_view target, std::uint64_t clock)
{
    return click(window, target, clock);
}

std::expected<void, std::string> NativeApp::text(std::string_view)
{
    switch (m_tag) {
    case AppTag::contacts:
    case AppTag::settings:
    case AppTag::clock:
    case AppTag::weather:
        return std::unexpected(fmt::format("{} has no text field", tag_text(m_tag)));
    default:
        if (types_with_effects(m_tag))
            return std::unexpected(fmt::format("{} answers typing with effects: type into it with type_text", launch_id(m_tag)));
        return not_yet(m_tag);
    }
}

std::expected<AppEffects, std::string> NativeApp::text_effects(std::uint64_t, std::string_view typed)
{
    if (types_with_effects(m_tag))
        return not_yet(m_tag);
    if (auto typed_in = text(typed); !typed_in)
        return std::unexpected(std::move(typed_in.error()));
    return AppEffects {};
}

std::optional<std::string> NativeApp::text_field(bool) const
{
    // Contacts, settings, the calculator, the clock and the weather never have a text
    // field. FIXME: every other application names its field from its own record once it
    // exists here; until then no window can hold it.
    return std::nullopt;
}

std::expected<AppEffects, std::string> NativeApp::paste(std::uint64_t window, std::string_view pasted)
{
    switch (m_tag) {
    case AppTag::code:
    case AppTag::spreadsheet:
    case AppTag::excel:
    case AppTag::database:
    case AppTag::clipchamp:
    case AppTag::imovie:
    case AppTag::kdenlive:
    case AppTag::video_editor:
        return not_yet(m_tag);
    default:
        // Pasted like typed text; an application that answers typing with effects
        // keeps them.
        return text_effects(window, pasted);
    }
}

std::expected<bool, std::string> NativeApp::wheel(std::string_view, std::int32_t, std::int32_t, const WheelInput&)
{
    switch (m_tag) {
    case AppTag::code:
    case AppTag::vuvozoz:
    case AppTag::spreadsheet:
    case AppTag::excel:
    case AppTag::database:
    case AppTag::kicad: // notch by notch, step_wheel_notches over its own wheel
    case AppTag::clipchamp:
    case AppTag::imovie:
    case AppTag::kdenlive:
    case AppTag::video_editor:
    case AppTag::paint:
    case AppTag::preview:
    case AppTag::pixelmator:
    case AppTag::gimp:
    case AppTag::pinta:
    case AppTag::sketchbook:
    case AppTag::photos: // its image editor, while one is open
        return not_yet(m_tag);
    default:
        return false;
    }
}

// The applications that keep the pointer's button or modifiers take them with their own
// state once they exist here; the others keep neither.
void NativeApp::set_pointer_context(std::uint8_t, std::uint8_t) { }

// Settings, the calculator and the clock keep no status; every other application
// shows the failure in its own status, which it does once it exists here.
void NativeApp::offline(std::string_view, std::string_view) { }

void NativeApp::image_failed(std::string_view source, std::string_view message) { offline(source, message); }

// Mail, messages, docs, notes and contacts step back out of what they have open (a
// compose form, a message, a conversation, a document, a note, a contact) once they
// exist here; going back leaves every other application.
std::optional<std::string> NativeApp::phone_back(desktop_scene::DesktopTheme) const { return std::nullopt; }

} // namespace hv::applications
