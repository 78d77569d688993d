// Emitter: the writer of one page conversion. It holds the resolved theme, the
// document text and the grids' responsive rules, and writes page elements as HTML:
// leaves at once, containers by their opening, their children in order and their
// closing, kept on an explicit stack so that nesting depth costs no native stack.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "hv/web/page/page_html.hpp"

namespace hv::web::page {

using protocol::PageAction;
using protocol::PageElement;
using protocol::Style;

// Number rules of the element writers, all in pixels.
constexpr std::uint32_t max_length = 8192; // widths and heights
constexpr std::uint32_t max_inset = 64;    // paddings and radii

inline std::uint32_t length(std::uint32_t value) { return std::min(value, max_length); }
inline std::uint32_t inset(std::uint32_t value) { return std::min(value, max_inset); }

// Whether a style colour is set to a colour text; the style's colour when it is one,
// else the fallback.
inline bool has_colour(const std::optional<std::string>& colour) { return colour && is_colour(*colour); }
inline std::string colour_or(const std::optional<std::string>& colour, std::string_view fallback)
{
    return std::string(has_colour(colour) ? std::string_view(*colour) : fallback);
}

// Whether the action is a GET without fields, which a plain link can carry.
bool plain_get(const PageAction& action);

// A font size from the style's size: clamped to 6 ... 96, the default when absent.
std::uint32_t font_size(const Style& style, std::uint32_t fallback);
// The line height of a font size: ceil(size * 13 / 10).
std::uint32_t line_height(std::uint32_t size);
std::string px(std::uint64_t value);
// The style of an element kind that has one (an optional style read as given or empty).
const Style* style_of(const PageElement& element);

// The prose test with memory: each element is looked at once however many grids ask
// about it, so nested grids cost linear time. Only looked up, never iterated.
class ProseTest {
public:
    bool operator()(const PageElement& element);

private:
    std::unordered_map<const PageElement*, bool> m_known; // looked up only, never iterated
};

class Emitter {
public:
    explicit Emitter(Theme theme) : m_theme(std::move(theme)) { }

    const Theme& theme() const { return m_theme; }
    std::string& out() { return m_out; }
    std::string& responsive() { return m_responsive; }

    // Writes one element with everything inside it.
    void element(const PageElement& element);

    // The shared operations of the element writers.
    // ` id="{id}"`, ` lang="{lang}"` when given, then the declarations' style attribute.
    static std::string attrs(std::string_view id, const Decls& decls, const std::optional<std::string>& lang = std::nullopt);
    static void text_decls(const Style& style, std::uint32_t size, Decls& decls);
    static void box_decor(const Style& style, Decls& decls, std::uint32_t default_radius);
    // Opens `<div class="hv-line" ...>` with the style's alignment and the margin.
    void line_wrapper(const Style& style, std::uint32_t margin);
    // Opens what makes an element act (a link, or a form with a button); returns the
    // text that closes it. Nothing without an action.
    std::string open_action(const PageAction* action, bool block);
    void hidden_fields(const PageAction& action);

private:
    // Work still to do for the element being written: an element, or finished text.
    using Pending = std::variant<const PageElement*, std::string>;

    // Leaves (one call writes the whole element).
    void heading(const PageElement::Heading& e);
    void text(const PageElement::Text& e);
    void spacer(const PageElement::Spacer& e);
    void divider(const PageElement::Divider& e);
    void link(const PageElement::Link& e);
    void button(const PageElement::Button& e);
    void input(const PageElement::Input& e);
    void image(const PageElement::Image& e);
    void styled(const PageElement::Styled& e);
    void thumbnail(const PageElement::Thumbnail& e);
    void badge(const PageElement::Badge& e);
    void icon(const PageElement::Icon& e);

    // Containers write their opening and push what follows onto `pending`: their
    // closing, then each child (with the text around it), last child first.
    void form(const PageElement::Form& e, std::vector<Pending>& pending);
    void group(const PageElement::Group& e, std::vector<Pending>& pending);
    void row(const PageElement::Row& e, std::vector<Pending>& pending);
    void grid(const PageElement::Grid& e, std::vector<Pending>& pending);
    void card(const PageElement::Card& e, std::vector<Pending>& pending);
    // The padding, decoration, width and height of a row or grid box.
    static void push_box(const Style& style, Decls& decls);
    static void push_children(const std::vector<PageElement>& children, std::string close, std::vector<Pending>& pending);

    Theme m_theme;
    ProseTest m_prose;
    std::string m_out;
    std::string m_responsive;
};

} // namespace hv::web::page
