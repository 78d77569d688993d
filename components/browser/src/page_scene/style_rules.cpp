/*
 * Turns the optional fields of an element's style into concrete layout values. `style_of` picks
 * the style out of an element, and the other style rules take that pointer; null gives the same
 * result as a style with the field unset. Larger rules build on smaller ones: `box_of` goes
 * through `padding` and `box_width`, `text_style` through `bold`, `italic` and `lang`. No state is
 * kept, and `trim_end` and `words` return views into the caller's text, which must outlive them.
 */
#include "style_rules.hpp"

#include <type_traits>
#include <variant>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

namespace hv::browser::page_scene::rules {

const Style* style_of(const PageElement& element)
{
    return std::visit(
        [](const auto& e) -> const Style* {
            using Kind = std::decay_t<decltype(e)>;
            // These three hold an optional style, which has no `width` of its own, so the
            // `requires` test below would miss them. A new kind with an optional style must be
            // named here too, or it silently counts as unstyled.
            if constexpr (std::is_same_v<Kind, PageElement::Link> || std::is_same_v<Kind, PageElement::Button>
                          || std::is_same_v<Kind, PageElement::Image>)
                return e.style ? &*e.style : nullptr;
            else if constexpr (requires { e.style.width; })
                return &e.style;
            else
                return nullptr;
        },
        element.value);
}

std::uint16_t font_size(const Style* style, std::uint16_t fallback)
{
    if (!style || !style->size)
        return fallback;
    // The limits bind the style's size only: 200 becomes 96 and 2 becomes 6, while a fallback is
    // returned as given.
    return std::clamp<std::uint16_t>(*style->size, 6, 96);
}

bool bold(const Style* style) { return style && style->weight && (*style->weight == "medium" || *style->weight == "bold"); }

bool italic(const Style* style) { return style && style->italic.value_or(false); }

bool mono(const Style* style) { return style && style->mono.value_or(false); }

text::Lang lang(const Style* style, text::Lang page) { return style && style->lang ? text::lang_from_tag(*style->lang) : page; }

std::uint32_t padding(const Style* style, std::uint32_t fallback)
{
    return style && style->padding ? std::min(*style->padding, max_padding) : fallback;
}

text::Typeface face(const Style* style, text::Typeface page) { return mono(style) ? text::Typeface::mono : page; }

text::Style text_style(const Style* style, text::Lang page) { return { bold(style), italic(style), lang(style, page) }; }

Box box_of(const Style& style, std::uint32_t gap, std::uint32_t available, std::uint32_t default_padding)
{
    const std::uint32_t p = padding(&style, default_padding);
    const std::uint32_t width = box_width(&style, available);
    // The padding is doubled in 64 bits so that a large default cannot wrap. Width 300 with
    // padding 16 leaves 268 inside; width 100 with padding 64 leaves 0.
    return { std::min(gap, max_gap), p, width, minus(width, 2ull * p) };
}

std::uint32_t align_offset(const Style* style, std::uint32_t item, std::uint32_t space)
{
    if (!style || !style->align)
        return 0;
    if (*style->align == "end" || *style->align == "right")
        return minus(space, item);
    // An item wider than the space starts at 0; one of 50 in a space of 101 starts at 25.
    if (*style->align == "center")
        return minus(space, item) / 2;
    return 0;
}

std::uint32_t box_width(const Style* style, std::uint32_t available)
{
    return style && style->width && *style->width <= available ? *style->width : available;
}

std::uint32_t link_padding(const Style* style)
{
    // A set padding wins even when it is 0, so a background then adds nothing.
    if (style && style->padding)
        return padding(style, 0);
    return style && (style->background || style->border) ? 8 : 0;
}

std::string_view button_label(const PageElement::Button& button)
{
    if (button.text != "Submit")
        return button.text;
    std::string_view id = button.id;
    // The 7 is the length of "-submit": the id "search-submit" is looked up as "search".
    if (id.ends_with("-submit"))
        id.remove_suffix(7);
    return form_purpose(id).label;
}

std::optional<scene::Color> colour(const std::optional<std::string>& text)
{
    return text ? parse_color(*text) : std::nullopt;
}

std::string method_role(const protocol::PageAction& action)
{
    return ascii::equal_ignoring_case(action.method, "get") ? "link" : "button";
}

std::string action_role(const std::optional<protocol::PageAction>& action) { return action ? method_role(*action) : "img"; }

std::string_view trim_end(std::string_view text)
{
    std::size_t end = 0; // just past the last character that is not white space
    // Decoded from the front because characters vary in length; white space inside the text is
    // kept once a later character moves `end` past it.
    for (std::size_t at = 0; at < text.size();) {
        auto [c, length] = utf8::decode(text, at, utf8::Replace::each_byte);
        at += length;
        if (!utf8::is_white_space(c))
            end = at;
    }
    return text.substr(0, end);
}

std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = std::string_view::npos;
    for (std::size_t at = 0; at < text.size();) {
        auto [c, length] = utf8::decode(text, at, utf8::Replace::each_byte);
        if (utf8::is_white_space(c)) {
            if (start != std::string_view::npos)
                out.push_back(text.substr(start, at - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = at;
        }
        // Advanced only after the test, so that `at` still marks where the current character
        // begins when a word starts or ends there.
        at += length;
    }
    // A word that runs to the end of the text meets no white space to close it.
    if (start != std::string_view::npos)
        out.push_back(text.substr(start));
    return out;
}

} // namespace hv::browser::page_scene::rules
