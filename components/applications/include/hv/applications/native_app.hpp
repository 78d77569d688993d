// NativeApp: the state of one native application window, a union with one member per
// native application (native_apps.def), each carrying that application's state record.
// A desktop window whose content is native holds one. Its four whole-value operations
// serve the desktop's copies, its JSON form and its state digests:
//   - copy: deep and independent (the copy constructor);
//   - write: one compact JSON object, the enclosing window-content entry first
//     ("type":"native"), then "app" with the tag, then the record's keys;
//   - write_digest: exactly the same bytes, streamed into a Digest with no text built;
//   - read: from the buffered content of a native window, the "app" entry anywhere in
//     an object or first in an array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/applications/app_effect.hpp"
#include "hv/applications/app_tag.hpp"
#include "hv/applications/desktop_scene/theme.hpp"
#include "hv/applications/pointer_phase.hpp"
#include "hv/json/value.hpp"

namespace hv {
class Digest;
}

namespace hv::json {
class Writer;
class ValueReader;
struct Member;
}

namespace hv::applications::desktop_scene::shared {
struct Painter;
}

namespace hv::protocol {
struct Page;
}

namespace hv::applications {

struct FilesEnv;
struct MemberKind;

// Stands for a record type in checks of which record a window holds.
template <typename R>
inline constexpr char record_type_key = 0;

class NativeApp {
public:
    // How much an in-place record may take; owned records may take any room.
    static constexpr std::size_t in_place_capacity = 512;

    // A union holding nothing, as a moved-from one does: it can only be assigned,
    // copied (giving another empty one), compared and destroyed.
    NativeApp() = default;

    // A window of application `tag` holding `record`. The application must exist in
    // this world and R be its record type; anything else is a bug and panics.
    template <typename R>
    static NativeApp make(AppTag tag, R record)
    {
        return build(tag, &record_type_key<R>, [](void* at, void* from) { ::new (at) R(std::move(*static_cast<R*>(from))); }, &record);
    }

    // Reads the buffered content of a native window: the window content's JSON value
    // already parsed with its entries in text order (json::TextReader::parse_content),
    // without the window content's own "type" entry. The tag is found as find_tag()
    // says; then the rest is read by the application's record reader (keys in any
    // order, unknown keys skipped; or values in key order). An application that does not
    // exist in this world yet fails with "application <tag> is not available in this
    // world yet". On failure nothing of the value is kept.
    static std::expected<NativeApp, std::string> read(json::Value content);

    NativeApp(const NativeApp& other);
    NativeApp(NativeApp&& other) noexcept;
    NativeApp& operator=(const NativeApp& other);
    NativeApp& operator=(NativeApp&& other) noexcept;
    ~NativeApp();

    bool empty() const { return m_kind == nullptr; }
    AppTag tag() const { return m_tag; }

    // The application's record; R must be the record type of the held member.
    template <typename R>
    R& record() { return *static_cast<R*>(record_as(&record_type_key<R>)); }
    template <typename R>
    const R& record() const { return *static_cast<const R*>(record_as(&record_type_key<R>)); }

    // Appends the window's content as one compact JSON object: the enclosing entry
    // (`tag_key`: `tag_value`), "app" with the tag, then the record's keys in order.
    void write(json::Writer& out, std::string_view tag_key, std::string_view tag_value) const;
    // Appends only the members: "app" with the tag, then the record's keys, into an
    // object the caller has opened.
    void write_members(json::Writer& out) const;
    // The same members as values, for the sorted value form.
    void add_members(std::vector<json::Member>& members) const;
    // The same bytes, streamed into the digest.
    void write_digest(Digest& digest, std::string_view tag_key, std::string_view tag_value) const;

    // Events for applications that take them (native_events.cpp). An application
    // without its own handling answers as every such application does: no hover
    // following and no drags; files, images, rasterized text and listings refused with
    // a fixed message and the data handed in dropped, the state unchanged.
    bool hovers(std::string_view target) const;
    bool drags(std::string_view target) const;
    std::expected<void, std::string> image(std::string_view path, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels);
    std::expected<void, std::string> text_rasterized(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels);
    std::expected<void, std::string> listed(std::vector<std::string> names);
    std::expected<AppEffects, std::string> pointer(std::uint64_t window, std::string_view target, PointerPhase phase, std::int32_t x, std::int32_t y, std::uint64_t clock);
    AppEffects hover(std::uint64_t window, std::string_view target, std::int32_t x, std::int32_t y);
    // A response to a request; applications that make none refuse it with their fixed text.
    std::expected<AppEffects, std::string> http(std::uint64_t window, std::string_view tag, std::uint16_t status, std::string body);
    std::expected<AppEffects, std::string> bytes(std::uint64_t window, std::string_view path, std::expected<std::vector<std::uint8_t>, std::string> result, std::uint64_t clock);
    std::expected<AppEffects, std::string> bytes_saved(std::string_view path, std::expected<void, std::string> result);
    std::expected<AppEffects, std::string> image_saved(std::uint64_t window, std::string_view path);
    std::expected<AppEffects, std::string> files_read(std::uint64_t window, std::string_view tag, std::vector<std::pair<std::string, std::expected<std::string, std::string>>> files);
    std::expected<AppEffects, std::string> tree_listed(std::uint64_t window, std::string_view root, std::expected<std::vector<std::string>, std::string> listing);

    // Drawing, and what the desktop shows of the application (native_drawing.cpp).
    // Each application draws its content and answers its caption and chrome values
    // itself; until it exists here it draws nothing, and says nothing.

    // Draws the content into the painter for the window's content environment. The
    // database client's scene has a white background whatever the caller chose.
    void render(desktop_scene::shared::Painter& painter, const FilesEnv& env) const;
    // The title bar's text on a look: a fixed name per look for most applications
    // ("Outlook" for mail on Windows), the video editors' product name, else the
    // application's own title; an application whose title is its own is titled by its
    // launch id until it exists here.
    std::string title(desktop_scene::DesktopTheme look) const;
    // What the window shows now; empty when there is nothing to say.
    std::string caption() const;
    // Adds the application's own controls and texts to the desktop's observation page
    // (after the window buttons); an application adds nothing until it exists here.
    void page(protocol::Page& page) const;
    // The (name, value) pairs the desktop's chrome reads from the application, in the
    // application's order; none for most applications.
    std::vector<std::pair<std::string, std::string>> chrome() const;
    // The document the application has open (empty when none) and whether it has
    // unsaved changes.
    std::string document() const;
    bool modified() const;
    // The navigation bar a phone look shows over the application: its label, the
    // control id it clicks and its title; none for most applications.
    struct PhoneNav {
        std::string label;
        std::string target;
        std::string title;
    };
    std::optional<PhoneNav> phone_nav(desktop_scene::DesktopTheme look) const;
    // Whether a text field of the application has the keyboard (text_field() names one);
    // `mobile` on the phone looks, where a field must be open to take it.
    bool takes_text(bool mobile) const;
    // Whether the application uses its dark colour theme (the code editor's choice).
    bool dark() const;

    // Work between steps: whether a video editor has an export running, and the effects
    // of its next slice of work for `window`. No other application works in the
    // background; a video editor does so once it exists here.
    bool exporting() const;
    AppEffects background(std::uint64_t window);
    // The revision of the project session the application shares with its other
    // windows, and taking a copy of a newer one from `newest` (a window of the same
    // application). Only the electronics suite shares sessions, once it exists here;
    // every other application has none.
    std::optional<std::uint64_t> linked_revision() const;
    void take_linked(const NativeApp& newest);

    // Keys, typed text, clicks and the wheel (native_input.cpp). Applications answer
    // through their own handlers; the union answers for the rest with the fixed texts:
    // contacts and settings take no keys ("unsupported contacts key Enter"), the clock
    // only "Enter" (its start button) and the weather only "Ctrl+r" and "Meta+r" (its
    // reload button); the calculator takes only "calc:" targets and the database client
    // only "db:" ones. An application that does not exist here yet answers with
    // unavailable_message().
    std::expected<AppEffects, std::string> key(std::uint64_t window, std::string_view key, std::uint64_t clock);
    std::expected<AppEffects, std::string> click(std::uint64_t window, std::string_view target, std::uint64_t clock);
    // A click at a position; applications without their own handling take it as click.
    std::expected<AppEffects, std::string> click_at(std::uint64_t window, std::string_view target, std::int32_t x, std::int32_t y, std::uint64_t clock);
    // A double click; applications without their own handling take it as click.
    std::expected<AppEffects, std::string> activate(std::uint64_t window, std::string_view target, std::uint64_t clock);
    // Typed text without a window. Contacts, settings, the clock and the weather have no
    // field ("settings has no text field"). The applications that answer typing with
    // effects (the code editor, the electronics suite, the video editors) refuse it,
    // naming type_text, so that their effects are never dropped.
    std::expected<void, std::string> text(std::string_view text);
    // Typed text whose effects are kept; applications that answer typing without
    // effects take it as text() and give none.
    std::expected<AppEffects, std::string> text_effects(std::uint64_t window, std::string_view text);
    // The control id of the field that typed text goes to ("cal:title", "messages:compose"),
    // none when there is no such field. With `strict` (asked on the phone looks) the
    // messages, docs and notes applications count their field only while it is being
    // edited. Contacts, settings, the calculator, the clock and the weather have none.
    std::optional<std::string> text_field(bool strict) const;
    // Pasted text; applications without their own handling take it as typed text, with
    // its effects where typing has them (text_effects()).
    std::expected<AppEffects, std::string> paste(std::uint64_t window, std::string_view text);
    // The wheel over a target at (x, y): whether something changed; false for the
    // applications that do not scroll.
    std::expected<bool, std::string> wheel(std::string_view target, std::int32_t x, std::int32_t y, const WheelInput& wheel);
    // Hands the application the button (0 to 2) and modifier bits of the pointer action
    // before a press: the code editor and the CAD modeller keep the button, the code
    // editor and the image editors (the photos application's open one too) the
    // modifiers; the other applications keep neither.
    void set_pointer_context(std::uint8_t button, std::uint8_t modifiers);
    // A request of the application failed; `source` names the request kind. Settings,
    // the calculator and the clock ignore it; the others show it in their status.
    void offline(std::string_view source, std::string_view message);
    // An image could not be loaded for the application; taken as offline() by the
    // applications that load none.
    void image_failed(std::string_view source, std::string_view message);
    // The control id the phone looks' back gesture clicks in the application on `look`;
    // none when going back leaves the application.
    std::optional<std::string> phone_back(desktop_scene::DesktopTheme look) const;

    // Same tag and equal records.
    friend bool operator==(const NativeApp& a, const NativeApp& b);

    // As an alternative of the window content's union (the layer's OwnContent hooks):
    // the members after the content's own tag, and the read from its buffered content
    // without that tag, failing with read()'s message.
    friend void json_write_content(json::Writer& out, const NativeApp& app) { app.write_members(out); }
    friend void json_content_members(const NativeApp& app, std::vector<json::Member>& members) { app.add_members(members); }
    friend void json_read_content(json::ValueReader content, NativeApp& app);

private:
    using Construct = void (*)(void* at, void* context);
    static NativeApp build(AppTag tag, const void* type, Construct construct, void* context);
    static NativeApp build(AppTag tag, const MemberKind& kind, Construct construct, void* context);
    void* record_as(const void* type) const;
    void* place() const;
    void take(NativeApp& other) noexcept;
    void clear();

    AppTag m_tag = AppTag::calendar;
    const MemberKind* m_kind = nullptr; // null while the union holds nothing
    union {
        void* m_owned;
        alignas(std::max_align_t) std::byte m_in_place[in_place_capacity];
    };
};

} // namespace hv::applications
