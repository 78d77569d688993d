// The resolved theme of a page and the base style sheet built from it.
#include "hv/web/page/page_html.hpp"

#include <algorithm>


#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

namespace hv::web::page {

namespace {

// Ends the font list of every resolved theme, either alone or after the page's own font, as in
// "Inter, 'DejaVu Sans', sans-serif".
constexpr std::string_view default_family = "'DejaVu Sans', sans-serif";

// The text without Unicode white space at either end.
std::string_view trim_white_space(std::string_view text)
{
    // The range starts inverted, so text that is empty or all white space never gets begin below
    // end and yields an empty view. For "  Inter " the walk leaves begin at 2 and end at 7. The
    // result points into the caller's text.
    std::size_t begin = text.size();
    std::size_t end = 0;
    utf8::for_each(text, [&](char32_t c, std::size_t at) {
        if (utf8::is_white_space(c))
            return;
        begin = std::min(begin, at);
        // Offsets count bytes, so the length of the decoded character is added; adding 1 would cut
        // a multi-byte last letter in half.
        end = at + utf8::decode(text, at).length;
    });
    return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

// CSS ends a line at these three characters, and a raw line end breaks a quoted CSS string, so
// plain_family refuses them inside quotes.
bool line_break(char c) { return c == '\n' || c == '\r' || c == '\f'; }

// One comma-separated item: a quoted name, or words joined by blanks.
bool plain_family(std::string_view name)
{
    name = ascii::trim(name, ascii::is_blank);
    if (name.empty())
        return false;
    if (name.front() == '\'' || name.front() == '"') {
        // A lone quote is its own first and last character, so only the length check refuses it.
        if (name.size() < 2 || name.back() != name.front())
            return false;
        std::string_view inside = name.substr(1, name.size() - 2);
        // A quote or backslash could end the name early or escape its closing quote, and '<' could
        // begin a closing style tag in the page. An empty quoted name passes.
        return std::none_of(inside.begin(), inside.end(), [](char c) {
            return c == '\'' || c == '"' || c == '\\' || c == '<' || line_break(c);
        });
    }
    // The callback returns nothing and cannot stop the walk, so the verdict is gathered in a flag
    // that stays false once cleared. Characters such as ';' or '}' clear it, which keeps an
    // unquoted name from ending its declaration.
    bool plain = true;
    utf8::for_each(name, [&](char32_t c, std::size_t) {
        if (c < 0x80) {
            char ascii = static_cast<char>(c);
            plain = plain && (ascii::is_alnum(ascii) || ascii == '-' || ascii == '_' || ascii::is_blank(ascii));
        } else {
            // Letters of other scripts; white space and control characters are not.
            plain = plain && !utf8::is_white_space(c) && c >= 0xA0 && c != utf8::replacement_character;
        }
    });
    return plain;
}

// Absent and malformed colours are treated alike: both give the fallback. The result is a new
// string, so resolve_theme can pass the very field it is about to assign.
std::string colour_or(const std::optional<std::string>& colour, std::string_view fallback)
{
    return std::string(colour && is_colour(*colour) ? std::string_view(*colour) : fallback);
}

// Titles match exactly, case included. "Mail" has no entry of its own and takes the last colour,
// like any other title.
std::string_view accent_for_title(std::string_view title)
{
    if (title == "Documents")
        return "#218464";
    if (title == "Calendar")
        return "#1f70c9";
    if (title == "Chat")
        return "#592f70";
    return "#2270cd";
}

// Each channel 86 parts surface to 14 parts ink, truncated.
std::string border_mix(std::string_view surface, std::string_view ink)
{
    // Both results are dereferenced unchecked, so the arguments must be colours that rgb can read.
    // resolve_theme passes its own literals or values accepted by is_colour.
    auto s = *rgb(surface);
    auto i = *rgb(ink);
    std::string out = "#";
    for (int channel = 0; channel < 3; ++channel) {
        // The weights add up to 100, so the result cannot exceed 255 and fits two hex digits.
        // Surface 0x11 and ink 0xee give (17 * 86 + 238 * 14) / 100 = 47, written as 2f.
        unsigned mixed = (s[channel] * 86u + i[channel] * 14u) / 100u;
        out += ascii::hex_digit(mixed >> 4, ascii::Case::lower);
        out += ascii::hex_digit(mixed & 0xF, ascii::Case::lower);
    }
    return out;
}

// The base rules: selector and declarations, with the theme's values named in braces.
struct Rule {
    std::string_view selector;
    std::string_view declarations;
};

// Order matters where an element carries two of these classes: at equal specificity the later rule
// wins, so .hv-page-app must follow .hv-page for its 24px padding to apply. A name in braces must
// be listed in base_sheet, or it disappears from the output.
constexpr Rule base_rules[] = {
    { "html", "background-color: {background};" },
    { "body", "margin: 0; font-family: {font}; font-size: 13px; line-height: 17px; color: {ink};" },
    { ".hv-app-bar", "height: 63px; line-height: 63px; padding-left: 62px; background-color: #ffffff; border-bottom: 1px solid #e1e5eb; font-size: 20px; font-weight: bold; color: #252b36; overflow-x: hidden; overflow-y: hidden; white-space: nowrap;" },
    { ".hv-page", "padding: 16px;" },
    { ".hv-page-app", "padding: 24px;" },
    { ".hv-content", "margin: 0 auto;" },
    { ".hv-pin-top", "position: sticky; top: 0; z-index: 10;" },
    { ".hv-pin-bottom", "position: fixed; bottom: 0; left: 0; right: 0; z-index: 10;" },
    { ".hv-title", "font-size: 20px; line-height: 28px; height: 28px; overflow-x: hidden; overflow-y: hidden; font-weight: bold; margin: 0 0 12px 0;" },
    { ".hv-heading", "font-weight: bold; line-height: 30px; height: 30px; overflow-x: hidden; overflow-y: hidden; margin: 0 0 8px 0;" },
    { ".hv-text", "margin: 0 0 21px 0;" },
    { ".hv-line", "margin: 0;" },
    { ".hv-link", "display: inline-block; max-width: 100%; box-sizing: border-box; text-decoration-line: none; vertical-align: top; cursor: pointer;" },
    { ".hv-button", "display: inline-block; max-width: 100%; box-sizing: border-box; font-family: {font}; font-weight: bold; border: 0; white-space: nowrap; overflow-x: hidden; overflow-y: hidden; text-overflow: ellipsis; vertical-align: top; text-align: center; cursor: pointer; appearance: none;" },
    { ".hv-action", "display: block; margin: 0;" },
    { ".hv-field", "margin: 0 0 13px 0;" },
    { ".hv-label", "display: block; font-size: 11px; line-height: 18px; height: 21px; color: {muted};" },
    { ".hv-input", "display: block; width: 100%; box-sizing: border-box; height: 36px; padding: 0 10px; font-family: {font}; font-size: 13px; line-height: 34px; color: {ink}; background-color: #fdfeff; border: 1px solid #cfd7e2; border-radius: 5px; appearance: none; outline-style: none;" },
    { ".hv-textarea", "height: 82px; padding: 9px 10px; line-height: 17px;" },
    { ".hv-form", "display: block; margin: 0; padding: 16px 16px 12px 16px; background-color: {surface}; border: 1px solid {border}; border-radius: 10px;" },
    { ".hv-form-title", "font-size: 14px; font-weight: bold; line-height: 24px; height: 24px; margin: 0 0 8px 0; overflow-x: hidden; overflow-y: hidden;" },
    { ".hv-form-bare", "display: block; margin: 0;" },
    { ".hv-image", "display: inline-block; max-width: 100%; vertical-align: top;" },
    { ".hv-target", "display: inline-block; padding: 0; margin: 0; border: 0; background-color: transparent; color: inherit; font-family: {font}; text-decoration-line: none; cursor: pointer;" },
    { ".hv-target-block", "display: block; width: 100%; text-align: left;" },
    { ".hv-action-block", "display: block; margin: 0;" },
    { ".hv-row", "box-sizing: border-box;" },
    { ".hv-cell", "min-width: 0;" },
    { ".hv-grid", "box-sizing: border-box;" },
    { ".hv-card", "display: block; box-sizing: border-box; margin: 0 0 12px 0; color: inherit; font-family: {font}; font-size: 13px; line-height: 17px; text-decoration-line: none; text-align: left;" },
    { ".hv-card > :last-child", "margin-bottom: 0;" },
    { ".hv-styled", "margin: 0 0 6px 0;" },
    { ".hv-thumb", "box-sizing: border-box; padding: 0 8px; font-weight: bold; text-align: center; white-space: nowrap; overflow-x: hidden; overflow-y: hidden; text-overflow: ellipsis;" },
    { ".hv-badge", "display: inline-block; box-sizing: border-box; font-weight: bold; white-space: nowrap; vertical-align: top; text-align: center;" },
    { ".hv-divider", "display: block; border: 0; margin: 8px 0 8px 0;" },
    { ".hv-icon", "display: inline-block; box-sizing: border-box; text-align: center; vertical-align: top; overflow-x: hidden; overflow-y: hidden;" },
    { ".hv-glyph", "display: inline-block; font-size: 8px; overflow-x: hidden; overflow-y: hidden; white-space: nowrap; vertical-align: top;" },
    { ".hv-spacer", "display: block;" },
};
// Adding or removing a rule stops the build until this count is changed too.
static_assert(std::size(base_rules) == 38);

} // namespace

// Accepts or refuses the list as a whole: one bad item, an empty one included, gives nullopt. The
// returned view points into the argument and lives only as long as it.
std::optional<std::string_view> plain_font_family(std::string_view font)
{
    std::string_view trimmed = trim_white_space(font);
    if (trimmed.empty())
        return std::nullopt;
    for (std::size_t start = 0;;) {
        std::size_t comma = trimmed.find(',', start);
        // A comma inside a quoted name is refused with it: the name then lacks its end.
        if (!plain_family(trimmed.substr(start, comma == std::string_view::npos ? comma : comma - start)))
            return std::nullopt;
        if (comma == std::string_view::npos)
            return trimmed;
        // After a trailing comma, start equals the length, the next item is empty and plain_family
        // refuses it. "Inter," is therefore no valid list.
        start = comma + 1;
    }
}

// The mere presence of a theme rules a page out, even when none of its fields are set.
bool is_app_page(const protocol::Page& page)
{
    return !page.theme
        && (page.title == "Documents" || page.title == "Calendar" || page.title == "Mail" || page.title == "Chat");
}

Theme resolve_theme(const protocol::Page& page)
{
    // These defaults double as fallbacks for a themed page, so one titled "Calendar" without a
    // usable accent still gets the calendar accent.
    Theme theme {
        .background = "#f8fafd",
        .font = std::string(default_family),
        .ink = "#252b36",
        .accent = std::string(accent_for_title(page.title)),
        .muted = "#6f7885",
        .surface = "#ffffff",
        .border = "#e1e5eb",
    };
    if (!page.theme)
        return theme;
    const protocol::PageTheme& given = *page.theme;
    theme.themed = true;
    theme.background = colour_or(given.background, theme.background);
    // The page's font goes in front of the default list, which stays as the browser's fallback. A
    // refused font leaves the default alone.
    if (given.font) {
        if (auto family = plain_font_family(*given.font))
            theme.font = std::string(*family) + ", " + theme.font;
    }
    theme.ink = colour_or(given.ink, theme.ink);
    theme.accent = colour_or(given.accent, theme.accent);
    theme.muted = colour_or(given.muted, theme.muted);
    theme.surface = colour_or(given.surface, theme.surface);
    // Must follow the surface and ink assignments, since it mixes their final values. A theme that
    // sets no colours therefore gets #e0e1e2 here, not the unthemed #e1e5eb.
    theme.border = border_mix(theme.surface, theme.ink);
    // A width of zero counts as not given.
    if (given.content_width && *given.content_width != 0)
        theme.content_width = given.content_width;
    return theme;
}

// Theme values are written as they are, without escaping, so the theme should come from
// resolve_theme, which checks its colours and font.
std::string base_sheet(const Theme& theme)
{
    const std::pair<std::string_view, const std::string*> values[] = {
        { "{background}", &theme.background },
        { "{font}", &theme.font },
        { "{ink}", &theme.ink },
        { "{muted}", &theme.muted },
        { "{surface}", &theme.surface },
        { "{border}", &theme.border },
    };
    std::string sheet;
    for (const auto& rule : base_rules) {
        sheet += rule.selector;
        sheet += " { ";
        std::string_view rest = rule.declarations;
        while (!rest.empty()) {
            // Copies the text up to the next placeholder. Without one, the rest of the
            // declarations is copied and the rule is done.
            std::size_t open = rest.find('{');
            sheet += rest.substr(0, open);
            if (open == std::string_view::npos)
                break;
            std::size_t close = rest.find('}', open);
            // The name keeps both braces, to match the table above. Each opening brace in the
            // rules needs its closing one, as the position found is not checked.
            std::string_view name = rest.substr(open, close - open + 1);
            for (const auto& [placeholder, value] : values) {
                if (placeholder == name)
                    sheet += *value;
            }
            // Only the template is scanned further, so an inserted value is not searched for
            // placeholders.
            rest.remove_prefix(close + 1);
        }
        sheet += " }\n";
    }
    return sheet;
}

} // namespace hv::web::page
