// The page checks: Page::validate and Style::validate. Pure checks that stop at the
// first failure and report it as a SimError with the code "invalid".
#include "hv/protocol/page.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/protocol/address_text.hpp"

namespace hv::protocol {

namespace {

constexpr std::size_t max_elements = 100000;
constexpr std::uint32_t max_content_width = 8192;
constexpr std::size_t max_font_bytes = 256;
constexpr std::uint32_t max_gap = 128;
constexpr std::uint32_t max_spacer_height = 8192;
constexpr std::uint32_t max_radius = 512;
constexpr std::uint32_t max_padding = 64;
constexpr std::uint32_t max_box_size = 8192;
constexpr std::uint32_t max_flex = 64;

// The symbols an icon element may name, in ascending byte order.
constexpr std::array<std::string_view, 175> icon_names = {
    "accessibility", "airplane", "apps", "archive", "arrow-left", "arrow-right", "arrow-up", "at",
    "backspace", "backward", "battery", "battery-vertical", "bell", "bluetooth", "bold", "book",
    "branch", "brush", "bucket", "calendar", "camera", "cast", "cellular", "chat", "check",
    "chevron-down", "chevron-left", "chevron-right", "chevron-up", "clock", "close", "cloud",
    "code", "comment", "commit", "compass", "compose", "contrast", "control-center", "copy",
    "crop", "desktop", "dial", "display", "dnd", "document", "download", "drive", "drop", "edit",
    "eject", "emoji", "eraser", "eye", "eye-off", "eyedropper", "file", "film", "filters", "flag",
    "flashlight", "flip-h", "flip-v", "folder", "fork", "forward", "fruit", "gear", "globe",
    "grid", "grid-view", "hand", "hash", "headphones", "heart", "heart-fill", "highlighter",
    "home", "hotspot", "image", "inbox", "info", "issue-closed", "issue-open", "italic",
    "keyboard", "lasso", "layers", "leaf", "library", "line-tool", "link", "list-view", "location",
    "lock", "magic", "marker", "menu", "merge", "mic", "minus", "moon", "more", "more-vertical",
    "move", "music", "new-tab", "night-light", "palette", "paperclip", "paste", "pause", "pencil",
    "person", "pin", "play", "plus", "power", "pull-request", "queue", "radio", "redo", "reload",
    "rename", "repeat", "repeat-one", "reply", "resize", "rotate-ccw", "rotate-cw", "rotate-lock",
    "ruler", "scissors", "screenshot", "search", "select-ellipse", "select-rect", "send", "shapes",
    "share", "shield", "shuffle", "sidebar", "signal", "skip-next", "skip-previous", "sliders",
    "sort", "split", "stamp", "star", "star-filled", "star-outline", "sun", "tabs", "tag",
    "terminal", "text-tool", "thermometer", "thread", "thumb-up", "thumb-up-fill", "trash",
    "ubuntu", "undo", "volume", "volume-mute", "wallet", "wand", "wifi", "wifi-fill", "windows",
    "x-circle", "zoom-in", "zoom-out"
};
static_assert(std::ranges::is_sorted(icon_names) && !icon_names.back().empty(), "icon names are sorted and all present");

Result<void> invalid(std::string message)
{
    return std::unexpected(SimError::make(ErrorCode::invalid, std::move(message)));
}

// "#" followed by 6 or 8 ASCII hexadecimal digits of either case; no trimming, no names.
bool is_colour(std::string_view text)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    return std::all_of(text.begin() + 1, text.end(), ascii::is_hex_digit);
}

bool is_control(std::uint32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Whether every character holds `predicate`; a byte that does not start a well-formed
// UTF-8 sequence (possible only in texts built in code) stands for U+FFFD.
template <typename Predicate>
bool every_character(std::string_view text, Predicate predicate)
{
    for (std::size_t i = 0; i < text.size();) {
        utf8::Decoded d = utf8::decode(text, i, utf8::Replace::each_byte);
        if (!predicate(d.code_point))
            return false;
        i += d.length;
    }
    return true;
}

bool is_icon_name(std::string_view name)
{
    for (auto known : icon_names) {
        if (known.size() == name.size() && known == name)
            return true;
    }
    return false;
}

Result<void> check_theme(const PageTheme& theme)
{
    // 1. Colours, in field order; the message quotes the text as stored.
    for (const auto* colour : { &theme.accent, &theme.background, &theme.surface, &theme.ink, &theme.muted }) {
        if (*colour && !is_colour(**colour))
            return invalid("invalid theme colour " + **colour);
    }

    // 2. The content width.
    if (theme.content_width && *theme.content_width > max_content_width)
        return invalid("theme content width exceeds 8192");

    // 3. The font list: it must name something, be short, and hold no control character
    //    anywhere, its ends included.
    if (theme.font) {
        if (is_blank(*theme.font))
            return invalid("theme font must name a family");
        if (theme.font->size() > max_font_bytes || !every_character(*theme.font, [](std::uint32_t c) { return !is_control(c); }))
            return invalid("theme font must be a font-family list of at most 256 characters");
    }
    return {};
}

// The walk over a page's element tree, depth first in document order, with the ids
// seen so far in the whole page.
class ElementWalk {
public:
    Result<void> visit(const Elements& elements, int depth)
    {
        // 1. The depth is decided before the list is looked at, so an empty list too fails.
        if (depth > Page::max_nesting)
            return invalid("page nesting exceeds 64 levels");

        // 2. Each element: its id, the budget, then the checks of its kind.
        for (const auto& element : elements) {
            HV_TRY(std::visit([&](const auto& kind) { return check(kind, depth); }, element.value));
        }
        return {};
    }

private:
    template <typename Kind>
    Result<void> check(const Kind& kind, int depth)
    {
        // 1. A non-empty id, unique across the whole page; an id of blanks is not empty.
        if (kind.id.empty() || !m_ids.insert(kind.id).second)
            return invalid("empty or duplicate page element id");

        // 2. Every element adds one id, so the 100001st fails here, before its own checks.
        if (m_ids.size() > max_elements)
            return invalid("page exceeds element budget");

        // 3. The checks of the kind, in order.
        using K = PageElement;
        if constexpr (std::is_same_v<Kind, K::Heading>) {
            if (kind.level < 1 || kind.level > 6)
                return invalid("heading level must be 1 through 6");
        } else if constexpr (std::is_same_v<Kind, K::Link> || std::is_same_v<Kind, K::Button> || std::is_same_v<Kind, K::Image>) {
            if (kind.style)
                return kind.style->validate();
        } else if constexpr (std::is_same_v<Kind, K::Form> || std::is_same_v<Kind, K::Group>) {
            return visit(kind.children, depth + 1);
        } else if constexpr (std::is_same_v<Kind, K::Row>) {
            HV_TRY(kind.style.validate());
            if (kind.gap > max_gap)
                return invalid("row gap exceeds 128");
            return visit(kind.children, depth + 1);
        } else if constexpr (std::is_same_v<Kind, K::Grid>) {
            HV_TRY(kind.style.validate());
            if (kind.gap > max_gap)
                return invalid("grid gap exceeds 128");
            if (kind.columns < 1 || kind.columns > 12)
                return invalid("grid columns must be 1 through 12");
            return visit(kind.children, depth + 1);
        } else if constexpr (std::is_same_v<Kind, K::Card>) {
            HV_TRY(kind.style.validate());
            return visit(kind.children, depth + 1);
        } else if constexpr (std::is_same_v<Kind, K::Styled> || std::is_same_v<Kind, K::Thumbnail>
            || std::is_same_v<Kind, K::Badge> || std::is_same_v<Kind, K::Divider>) {
            return kind.style.validate();
        } else if constexpr (std::is_same_v<Kind, K::Icon>) {
            HV_TRY(kind.style.validate());
            if (!is_icon_name(kind.name))
                return invalid("unknown page icon " + kind.name);
            if (is_blank(kind.label))
                return invalid("an icon needs a label to be its accessible name");
        } else if constexpr (std::is_same_v<Kind, K::Spacer>) {
            if (kind.height > max_spacer_height)
                return invalid("spacer height exceeds 8192");
        } else {
            static_assert(std::is_same_v<Kind, K::Text> || std::is_same_v<Kind, K::Input>, "a kind without checks");
        }
        return {};
    }

    std::set<std::string> m_ids;
};

} // namespace

Result<void> Style::validate() const
{
    // 1. Colours, in field order; the message quotes the text as stored.
    for (const auto* colour : { &color, &background, &border }) {
        if (*colour && !is_colour(**colour))
            return invalid("invalid page colour " + **colour);
    }

    // 2. to 6. The numeric bounds.
    if (radius && *radius > max_radius)
        return invalid("style radius exceeds " + std::to_string(max_radius));
    if (padding && *padding > max_padding)
        return invalid("style padding exceeds " + std::to_string(max_padding));
    if ((width && *width > max_box_size) || (height && *height > max_box_size))
        return invalid("style width or height exceeds 8192");
    if (flex && *flex > max_flex)
        return invalid("style flex exceeds 64");
    if (size && (*size < 6 || *size > 96))
        return invalid("style size must be 6 through 96");

    // 7. and 8. The words, compared exactly: no trimming, case matters.
    if (pin && *pin != "top" && *pin != "bottom")
        return invalid("style pin must be top or bottom");
    if (justify && *justify != "start" && *justify != "center" && *justify != "end" && *justify != "space-between")
        return invalid("style justify must be start, center, end or space-between");
    return {};
}

Result<void> Page::validate() const
{
    // 1. The format version.
    if (version != 1)
        return invalid("unsupported page version");

    // 2. The theme, when there is one.
    if (theme) {
        HV_TRY(check_theme(*theme));
    }

    // 3. The element tree, from the page's own list at depth 0.
    ElementWalk walk;
    return walk.visit(elements, 0);
}

} // namespace hv::protocol
