// Native page records as standalone HTML documents, for services that must answer a
// page in HTML (the static site does when its format is "html"). The conversion is a
// pure text builder, with no DOM and no parser: one fixed skeleton, one style sheet
// from the page theme, and the page elements as HTML with "hv-" classes and inline
// styles. The same record always gives the same bytes; no record fails.
//
//   std::string html = hv::web::page::to_document(page);
//
// Containers of any depth are written without recursion.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/protocol/page.hpp"

namespace hv::web::page {

// The whole document, its style element placed before the skeleton's "</head>".
std::string to_document(const protocol::Page& page);

// The document without its style element, and the style sheet: the 38 base rules
// followed by the grids' responsive rules in document order.
struct HtmlParts {
    std::string document;
    std::string sheet;
};
HtmlParts to_html(const protocol::Page& page);

// The page theme resolved to the values the sheet and the elements use.
struct Theme {
    std::string background;
    std::string font; // a complete font-family value
    std::string ink;
    std::string accent;
    std::string muted;
    std::string surface;
    std::string border;
    std::optional<std::uint32_t> content_width; // absent for none (0 counts as none)
    bool themed = false;                        // the page has a theme record
};
Theme resolve_theme(const protocol::Page& page);

// The 38 base rules of the theme, one line each.
std::string base_sheet(const Theme& theme);

// Whether the page gets the app bar: no theme, and a title of one of the built-in apps.
bool is_app_page(const protocol::Page& page);

// "&", "<" and ">" as entities; esc_attr also the quotation mark. Nothing else changes.
std::string esc_text(std::string_view text);
std::string esc_attr(std::string_view text);

// Whether the text is a colour the conversion honours: "#" and exactly 6 or 8 hex digits.
bool is_colour(std::string_view text);

// Red, green and blue of a colour text (an alpha pair is ignored); nothing otherwise.
std::optional<std::array<std::uint8_t, 3>> rgb(std::string_view text);

// The theme font when it is a plain family list (trimmed of white space): names made
// of words of letters, digits, "-" and "_" (characters outside ASCII count as
// letters), or quoted names without quotes, backslashes, "<" or line breaks inside,
// separated by commas. Anything else could carry markup or rules out of the sheet and
// gives nothing, as a blank font does.
std::optional<std::string_view> plain_font_family(std::string_view font);

// An ordered list of CSS declarations, "name: value" each; never merged.
class Decls {
public:
    void push(std::string_view name, std::string_view value);
    bool empty() const { return m_items.empty(); }
    const std::vector<std::string>& items() const { return m_items; }
    // "" without declarations, else ` style="a: 1; b: 2"` with the text attribute-escaped.
    std::string attr() const;

private:
    std::vector<std::string> m_items;
};

// What a form or submit button with this id is for: a form title, when the id calls for
// one, and the submit label ("Submit" when no keyword of the id is known).
struct FormPurpose {
    std::optional<std::string_view> title;
    std::string_view label;
};
FormPurpose form_purpose(std::string_view id);

// Whether an element holds long text or wide content (grids use it to decide on
// responsive rules).
bool prose(const protocol::PageElement& element);

// The text as a CSS identifier, for an id selector: letters, digits, "-" and "_" as
// they are, a digit first or after a leading "-" and control characters as hex escapes,
// a lone "-" and every other character behind a backslash.
std::string css_identifier(std::string_view text);

} // namespace hv::web::page
