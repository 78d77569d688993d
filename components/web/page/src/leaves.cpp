// The element writer's shared operations, its walk over the element tree, and the HTML
// of the twelve leaf kinds.
#include "emitter.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"

namespace hv::web::page {

namespace {

// Appends the HTML of page elements to one growing text, so the order of calls is the order of the
// markup. A walk takes elements and ready closing text from a stack and hands each element to the
// writer of its kind. A leaf with an optional action opens its line first, then the link or form,
// then itself, and closes them in reverse, so the closing text returned for the action must go in
// before the line's end. Looks are gathered as declarations from the style, with lengths clamped
// and theme colours or fixed values standing in for missing or unusable ones.
const Style no_style {};

bool flag(const std::optional<bool>& value) { return value.value_or(false); }

// "text-align: right" or "center" as the style's align asks; nothing otherwise.
void push_alignment(const Style& style, Decls& decls)
{
    if (style.align == "right" || style.align == "end")
        decls.push("text-align", "right");
    else if (style.align == "center")
        decls.push("text-align", "center");
}

// Thumbnails without a background take one of eight tints, chosen by an FNV-1a hash of
// the label.
std::string_view thumbnail_tint(std::string_view label)
{
    // The count must stay equal to the divisor in the last line of the function, or an index could
    // run past the end or a tint never be picked.
    static constexpr std::string_view tints[] = {
        "#cbd5e4", "#d2ded4", "#e2d6ce", "#d6d1e3", "#cddce4", "#e4d8ce", "#d4dace", "#dbd1d5",
    };
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : label) {
        // The cast keeps bytes above 127 from being sign-extended, so a label gets the same tint
        // whether char is signed or not. The multiplication wraps modulo 2^64, which unsigned
        // arithmetic defines. For "a" the low three bits go 5 xor 1 = 4, then 4 * 3 = 12, which
        // leaves 4 and picks "#cddce4".
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return tints[hash % 8];
}

} // namespace

bool plain_get(const PageAction& action)
{
    // Fields rule out a link because they are sent as hidden inputs, which need a form around
    // them. The method matches in either letter case.
    return ascii::equal_ignoring_case(action.method, "get") && action.fields.empty();
}

std::uint32_t font_size(const Style& style, std::uint32_t fallback)
{
    // Only the style's own size is clamped, so 4 becomes 6 and 200 becomes 96; the caller's
    // fallback is returned as it is.
    return style.size ? std::clamp<std::uint32_t>(*style.size, 6, 96) : fallback;
}

// Adding 9 before the integer division rounds up: size 12 gives 165 / 10 = 16 for 15.6, and size
// 20 gives 269 / 10 = 26 exactly.
std::uint32_t line_height(std::uint32_t size) { return (size * 13 + 9) / 10; }

std::string px(std::uint64_t value) { return std::to_string(value) + "px"; }

// The pointer leads into the element itself or to the shared empty style, so it must not outlive
// the element. Null means the kind has no style member, while an absent optional style gives the
// empty one.
const Style* style_of(const PageElement& element)
{
    return std::visit(
        [](const auto& e) -> const Style* {
            // The optional case has to be tested first: an optional style also satisfies the
            // second test, but its address is not a pointer to a Style.
            if constexpr (requires { e.style.has_value(); })
                return e.style ? &*e.style : &no_style;
            else if constexpr (requires { e.style; })
                return &e.style;
            else
                return nullptr;
        },
        element.value);
}

// ---- shared operations -----------------------------------------------------------

std::string Emitter::attrs(std::string_view id, const Decls& decls, const std::optional<std::string>& lang)
{
    // The leading space lets callers append the result straight after the class attribute. The id
    // is written even when it is empty, while the style attribute disappears when there are no
    // declarations.
    std::string out = " id=\"" + esc_attr(id) + "\"";
    if (lang)
        out += " lang=\"" + esc_attr(*lang) + "\"";
    return out + decls.attr();
}

void Emitter::text_decls(const Style& style, std::uint32_t size, Decls& decls)
{
    decls.push("font-size", px(size));
    decls.push("line-height", px(line_height(size)));
    // Medium has no step of its own and is drawn bold; other weights write nothing and leave the
    // weight to the style sheet.
    if (style.weight == "medium" || style.weight == "bold")
        decls.push("font-weight", "bold");
    if (flag(style.italic))
        decls.push("font-style", "italic");
    if (flag(style.mono))
        decls.push("font-family", "'DejaVu Sans Mono', monospace");
    if (flag(style.one_line)) {
        // The ellipsis needs the other three: text that may wrap or spill out of its box is not
        // cut, so these declarations belong together.
        decls.push("white-space", "nowrap");
        decls.push("overflow-x", "hidden");
        decls.push("overflow-y", "hidden");
        decls.push("text-overflow", "ellipsis");
    }
}

void Emitter::box_decor(const Style& style, Decls& decls, std::uint32_t default_radius)
{
    if (has_colour(style.background))
        decls.push("background-color", *style.background);
    if (has_colour(style.border))
        decls.push("border", "1px solid " + *style.border);
    // The default applies only when the style names no radius. An explicit 0 overrides it and,
    // like a default of 0, writes no declaration; 100 is cut to 64.
    std::uint32_t radius = style.radius ? inset(*style.radius) : default_radius;
    if (radius != 0)
        decls.push("border-radius", px(radius));
}

// Leaves the div open, so each caller has to write the closing tag after its element. Alignment
// goes here because text-align on a block places the inline content inside it.
void Emitter::line_wrapper(const Style& style, std::uint32_t margin)
{
    Decls decls;
    push_alignment(style, decls);
    decls.push("margin-bottom", px(margin));
    m_out += "<div class=\"hv-line\"" + decls.attr() + ">";
}

// Writes into the output at once, so it must be called after the line is opened and before the
// element is written. The caller keeps the returned text and appends it right after the element;
// losing it would leave the tags open.
std::string Emitter::open_action(const PageAction* action, bool block)
{
    if (!action)
        return {};
    std::string_view cls = block ? "hv-target hv-target-block" : "hv-target";
    if (plain_get(*action)) {
        m_out += "<a class=\"" + std::string(cls) + "\" href=\"" + esc_attr(action->url) + "\">";
        return "</a>";
    }
    // Anything but a GET without fields becomes a form whose button wraps the element, so a click
    // on the element submits it. The hidden inputs follow the form's opening tag, which makes them
    // part of what is sent.
    m_out += "<form class=\"hv-action\" action=\"" + esc_attr(action->url) + "\" method=\""
        + esc_attr(ascii::to_lower(action->method)) + "\">";
    hidden_fields(*action);
    m_out += "<button type=\"submit\" class=\"" + std::string(cls) + "\">";
    return "</button></form>";
}

void Emitter::hidden_fields(const PageAction& action)
{
    for (const auto& [name, value] : action.fields)
        m_out += "<input type=\"hidden\" name=\"" + esc_attr(name) + "\" value=\"" + esc_attr(value) + "\">";
}

// ---- the walk --------------------------------------------------------------------

void Emitter::element(const PageElement& root)
{
    // The stack holds pointers into the page and owned closing texts, so the page must stay
    // unchanged during the walk. A container with children A and B pushes its closing, B and A; A
    // is then written with everything it pushed in turn before B comes up.
    std::vector<Pending> pending { &root };
    while (!pending.empty()) {
        // The item is moved out before the pop because the visit below may push onto the same
        // vector, and a reference into it could then dangle.
        Pending next = std::move(pending.back());
        pending.pop_back();
        if (auto* text = std::get_if<std::string>(&next)) {
            m_out += *text;
            continue;
        }
        std::visit(
            [&](const auto& e) {
                using Kind = std::decay_t<decltype(e)>;
                // The chain is resolved at compile time for each kind. Containers also receive the
                // stack and return before their children are written. A new kind without a branch
                // stops the build at the assertion instead of vanishing from the page.
                if constexpr (std::is_same_v<Kind, PageElement::Heading>) heading(e);
                else if constexpr (std::is_same_v<Kind, PageElement::Text>) text(e);
                else if constexpr (std::is_same_v<Kind, PageElement::Link>) link(e);
                else if constexpr (std::is_same_v<Kind, PageElement::Button>) button(e);
                else if constexpr (std::is_same_v<Kind, PageElement::Input>) input(e);
                else if constexpr (std::is_same_v<Kind, PageElement::Form>) form(e, pending);
                else if constexpr (std::is_same_v<Kind, PageElement::Group>) group(e, pending);
                else if constexpr (std::is_same_v<Kind, PageElement::Image>) image(e);
                else if constexpr (std::is_same_v<Kind, PageElement::Row>) row(e, pending);
                else if constexpr (std::is_same_v<Kind, PageElement::Grid>) grid(e, pending);
                else if constexpr (std::is_same_v<Kind, PageElement::Card>) card(e, pending);
                else if constexpr (std::is_same_v<Kind, PageElement::Styled>) styled(e);
                else if constexpr (std::is_same_v<Kind, PageElement::Thumbnail>) thumbnail(e);
                else if constexpr (std::is_same_v<Kind, PageElement::Badge>) badge(e);
                else if constexpr (std::is_same_v<Kind, PageElement::Divider>) divider(e);
                else if constexpr (std::is_same_v<Kind, PageElement::Icon>) icon(e);
                else if constexpr (std::is_same_v<Kind, PageElement::Spacer>) spacer(e);
                else static_assert(sizeof(Kind) == 0, "a page element kind without a writer");
            },
            std::get<const PageElement*>(next)->value);
    }
}

// ---- leaves ----------------------------------------------------------------------

void Emitter::heading(const PageElement::Heading& e)
{
    // HTML has h1 to h6 only, so 0 is raised to 1 and 9 lowered to 6. Level 1 is drawn at 18px and
    // the others share 15px.
    unsigned level = e.level == 0 ? 1 : std::min<unsigned>(e.level, 6);
    Decls decls;
    decls.push("font-size", level == 1 ? "18px" : "15px");
    std::string tag = "h" + std::to_string(level);
    m_out += "<" + tag + " class=\"hv-heading\"" + attrs(e.id, decls) + ">" + esc_text(e.text) + "</" + tag + ">\n";
}

void Emitter::text(const PageElement::Text& e)
{
    m_out += "<p class=\"hv-text\"" + attrs(e.id, {}) + ">" + esc_text(e.text) + "</p>\n";
}

void Emitter::spacer(const PageElement::Spacer& e)
{
    Decls decls;
    decls.push("height", px(length(e.height)));
    m_out += "<div class=\"hv-spacer\"" + attrs(e.id, decls) + "></div>\n";
}

void Emitter::divider(const PageElement::Divider& e)
{
    std::uint32_t height = e.style.height.value_or(1);
    // A missing or zero height gives a 1px rule, so a divider stays visible, and 200 is cut to 64.
    // The limit is the one for paddings, not the 8192 of other heights.
    height = std::min(height == 0 ? 1 : height, max_inset);
    Decls decls;
    decls.push("height", px(height));
    decls.push("background-color", colour_or(e.style.color, m_theme.border));
    m_out += "<hr class=\"hv-divider\"" + attrs(e.id, decls) + ">\n";
}

void Emitter::link(const PageElement::Link& e)
{
    // 1. The line, closer after a link without style.
    const Style& style = e.style ? *e.style : no_style;
    // The bottom margin is 6px with a style and 9px without one. The div opened here is closed
    // together with the anchor at the end.
    line_wrapper(style, e.style ? 6 : 9);

    // 2. to 6. Text, colour, box and size.
    Decls decls;
    text_decls(style, font_size(style, 13), decls);
    decls.push("color", colour_or(style.color, m_theme.accent));
    // This asks whether a background or border is given, not whether it is a colour text. Either
    // one brings the boxed class, the 8px default padding and the 6px default radius, while
    // box_decor writes just the colours that hold.
    bool boxed = style.background || style.border;
    std::uint32_t padding = style.padding ? inset(*style.padding) : boxed ? 8 : 0;
    if (padding != 0)
        decls.push("padding", px(padding));
    if (boxed)
        box_decor(style, decls, 6);
    if (style.width)
        decls.push("width", px(length(*style.width)));
    if (style.height)
        decls.push("height", px(length(*style.height)));

    // 7. The anchor.
    m_out += std::string("<a class=\"") + (boxed ? "hv-link hv-boxed" : "hv-link") + "\" href=\"" + esc_attr(e.url)
        + "\"" + attrs(e.id, decls, style.lang) + ">" + esc_text(e.text) + "</a></div>\n";
}

void Emitter::button(const PageElement::Button& e)
{
    const Style& style = e.style ? *e.style : no_style;

    // 1. "Submit" stands for the label the id's purpose gives.
    std::string_view label = e.text;
    if (e.text == "Submit") {
        // The suffix is removed before the lookup, so "new-comment-submit" is looked up as
        // "new-comment" and shows "Post comment". The bare id "submit" has no hyphen, stays whole
        // and keeps "Submit". A label other than "Submit" is shown as given.
        std::string_view id = e.id;
        if (id.ends_with("-submit"))
            id.remove_suffix(std::string_view("-submit").size());
        label = form_purpose(id).label;
    }

    // 2. and 3. A button always posts through a form of its own.
    Decls line;
    push_alignment(style, line);
    line.push("margin-bottom", "12px");
    m_out += "<form class=\"hv-line hv-action\" action=\"" + esc_attr(e.action.url) + "\" method=\""
        + esc_attr(ascii::to_lower(e.action.method)) + "\"" + line.attr() + ">";
    hidden_fields(e.action);

    // 4. and 5. The button's own look.
    std::uint32_t size = font_size(style, 12);
    std::string padding = "9px 14px";
    if (style.padding) {
        std::uint32_t p = inset(*style.padding);
        // The vertical padding is two thirds of the horizontal one, rounded down: 12 gives "8px
        // 12px" and 10 gives "6px 10px".
        padding = px(2 * p / 3) + " " + px(p);
    }
    Decls decls;
    decls.push("font-size", px(size));
    decls.push("line-height", px(line_height(size)));
    if (style.weight == "regular")
        decls.push("font-weight", "normal");
    if (flag(style.italic))
        decls.push("font-style", "italic");
    if (flag(style.mono))
        decls.push("font-family", "'DejaVu Sans Mono', monospace");
    decls.push("padding", padding);
    decls.push("color", colour_or(style.color, "#ffffff"));
    decls.push("background-color", colour_or(style.background, m_theme.accent));
    if (has_colour(style.border))
        decls.push("border", "1px solid " + *style.border);
    // The radius is written even when it is 0, unlike in box_decor, so a style can ask for square
    // corners against the 6px default.
    decls.push("border-radius", px(style.radius ? inset(*style.radius) : 6));
    if (style.width)
        decls.push("width", px(length(*style.width)));
    if (style.height)
        decls.push("height", px(length(*style.height)));

    // 6. The button.
    m_out += "<button type=\"submit\" class=\"hv-button\"" + attrs(e.id, decls, style.lang) + ">" + esc_text(label)
        + "</button></form>\n";
}

void Emitter::input(const PageElement::Input& e)
{
    // The element carries no flag for long text, so the choice of a multi-line field rests on the
    // id's ending or on these two exact, case-sensitive labels.
    bool area = e.id.ends_with("-body") || e.label == "Content" || e.label == "Message";
    // Escaped once and used three times: the label's "for" must equal the control's id to be tied
    // to it, and the name is what the value is submitted under.
    std::string id = esc_attr(e.id);
    m_out += "<div class=\"hv-field\"><label class=\"hv-label\" for=\"" + id + "\">" + esc_text(e.label) + "</label>";
    if (area) {
        m_out += "<textarea class=\"hv-input hv-textarea\" id=\"" + id + "\" name=\"" + id + "\" placeholder=\""
            + esc_attr(e.placeholder) + "\">" + esc_text(e.value) + "</textarea>";
    } else {
        m_out += "<input class=\"hv-input\" type=\"text\" id=\"" + id + "\" name=\"" + id + "\" value=\"" + esc_attr(e.value)
            + "\" placeholder=\"" + esc_attr(e.placeholder) + "\">";
    }
    m_out += "</div>\n";
}

void Emitter::image(const PageElement::Image& e)
{
    // 1. The line and the action.
    const Style& style = e.style ? *e.style : no_style;
    line_wrapper(style, 12);
    // The link or form opens inside the line, so its closing text goes between the image and the
    // line's closing div.
    std::string close = open_action(e.action ? &*e.action : nullptr, false);

    // 2. The size in CSS follows the style; the attributes keep the record's own.
    Decls decls;
    // A record of 800 by 600 with a style width of 400 gets a CSS width of 400px but keeps
    // width="800" and height="600". The record's height is not copied into the CSS, and a width of
    // 0 counts as unknown and is left out.
    std::uint32_t width = style.width.value_or(e.width);
    if (width != 0)
        decls.push("width", px(length(width)));
    if (style.height)
        decls.push("height", px(length(*style.height)));
    if (has_colour(style.border))
        decls.push("border", "1px solid " + *style.border);
    if (style.radius && *style.radius != 0)
        decls.push("border-radius", px(inset(*style.radius)));

    // 3. The image.
    m_out += "<img class=\"hv-image\" src=\"" + esc_attr(e.source) + "\" alt=\"" + esc_attr(e.alt) + "\"";
    if (e.width != 0)
        m_out += " width=\"" + std::to_string(e.width) + "\"";
    if (e.height != 0)
        m_out += " height=\"" + std::to_string(e.height) + "\"";
    m_out += attrs(e.id, decls) + ">" + close + "</div>\n";
}

void Emitter::styled(const PageElement::Styled& e)
{
    const Style& style = e.style;
    Decls decls;
    text_decls(style, font_size(style, 13), decls);
    decls.push("color", colour_or(style.color, m_theme.ink));
    if (style.padding && inset(*style.padding) != 0)
        decls.push("padding", px(inset(*style.padding)));
    box_decor(style, decls, 0);
    if (style.width) {
        decls.push("width", px(length(*style.width)));
        // The limit lets a wide box shrink to its container, and border-box counts padding and
        // border within the given width.
        decls.push("max-width", "100%");
        decls.push("box-sizing", "border-box");
    }
    if (style.height) {
        decls.push("height", px(length(*style.height)));
        decls.push("box-sizing", "border-box");
    }
    push_alignment(style, decls);
    m_out += "<div class=\"hv-styled\"" + attrs(e.id, decls, style.lang) + ">" + esc_text(e.text) + "</div>\n";
}

void Emitter::thumbnail(const PageElement::Thumbnail& e)
{
    // 1. Box height and text size.
    const Style& style = e.style;
    std::uint32_t height = style.height ? length(*style.height) : 120;
    std::uint32_t size = font_size(style, 12);

    // 2. A line without alignment, and the action around the tile.
    line_wrapper(no_style, 12);
    std::string close = open_action(e.action ? &*e.action : nullptr, true);

    // 3. and 4. The tile.
    Decls decls;
    decls.push("height", px(height));
    // A line as tall as the box centres a single line of text vertically; both values have to
    // change together.
    decls.push("line-height", px(height));
    if (style.width) {
        decls.push("width", px(length(*style.width)));
        decls.push("max-width", "100%");
    }
    decls.push("background-color", colour_or(style.background, thumbnail_tint(e.label)));
    if (has_colour(style.border))
        decls.push("border", "1px solid " + *style.border);
    decls.push("border-radius", px(style.radius ? inset(*style.radius) : 8));
    decls.push("font-size", px(size));
    decls.push("color", colour_or(style.color, m_theme.ink));

    // 5. and 6. The label shows only when a line of it fits.
    std::string shown = line_height(size) <= height ? esc_text(e.label) : std::string();
    m_out += "<div class=\"hv-thumb\" role=\"img\" aria-label=\"" + esc_attr(e.label) + "\"" + attrs(e.id, decls, style.lang)
        + ">" + shown + "</div>" + close + "</div>\n";
}

void Emitter::badge(const PageElement::Badge& e)
{
    // 1. Size, padding and height.
    const Style& style = e.style;
    std::uint32_t size = font_size(style, 10);
    std::uint32_t padding = style.padding ? inset(*style.padding) : 0;
    // Without a height of its own the badge fits its text but is at least 20px: size 10 gives
    // max(20, 13) = 20, and size 20 with padding 4 gives 26 + 8 = 34. A height from the style
    // replaces this and ignores the padding.
    std::uint32_t height = length(style.height ? *style.height : std::max<std::uint32_t>(20, line_height(size) + 2 * padding));

    // 2. The line.
    line_wrapper(style, 6);

    // 3. and 4. The badge; without a background it is see-through when it has a
    //    border or text colour of its own, else the accent.
    std::string background = has_colour(style.background) ? *style.background
        : (style.border || style.color)                    ? "transparent"
                                                           : m_theme.accent;
    Decls decls;
    decls.push("font-size", px(size));
    decls.push("height", px(height));
    decls.push("line-height", px(height));
    decls.push("padding", "0 " + px(std::max<std::uint32_t>(padding, 9)));
    if (style.width) {
        decls.push("width", px(length(*style.width)));
        decls.push("box-sizing", "border-box");
    }
    decls.push("background-color", background);
    decls.push("color", colour_or(style.color, "#ffffff"));
    if (has_colour(style.border))
        decls.push("border", "1px solid " + *style.border);
    // Half the height makes round ends, 10px for a 20px badge; the limit of 64 stops that for
    // badges taller than 128px.
    decls.push("border-radius", px(style.radius ? inset(*style.radius) : inset(height / 2)));
    // A hidden badge still takes up its space, so an empty text does not move what follows.
    if (e.text.empty())
        decls.push("visibility", "hidden");

    // 5. The text.
    m_out += "<span class=\"hv-badge\"" + attrs(e.id, decls, style.lang) + ">" + esc_text(e.text) + "</span></div>\n";
}

void Emitter::icon(const PageElement::Icon& e)
{
    // 1. Glyph and box sizes.
    const Style& style = e.style;
    std::uint32_t glyph = font_size(style, 20);
    // Padding enlarges the box instead of being written as CSS: glyph 20 with padding 6 gives a
    // box of 32. A width or height in the style replaces that sum for its side.
    std::uint32_t extra = style.padding ? 2 * inset(*style.padding) : 0;
    std::uint32_t width = length(style.width.value_or(glyph + extra));
    std::uint32_t height = length(style.height.value_or(glyph + extra));

    // 2. The line and the action.
    line_wrapper(style, 6);
    std::string close = open_action(e.action ? &*e.action : nullptr, false);

    // 3. The box.
    Decls box;
    box.push("width", px(width));
    box.push("height", px(height));
    box.push("line-height", px(height));
    box.push("color", colour_or(style.color, m_theme.ink));
    if (has_colour(style.background))
        box.push("background-color", *style.background);
    if (has_colour(style.border))
        box.push("border", "1px solid " + *style.border);
    // Half the shorter side turns a square box into a circle, 16px for a box of 32, up to the
    // limit of 64.
    box.push("border-radius", px(inset(style.radius.value_or(std::min(width, height) / 2))));

    // 4. The glyph.
    Decls symbol;
    symbol.push("width", px(glyph));
    symbol.push("height", px(glyph));
    symbol.push("line-height", px(glyph));

    // 5. The icon shows its name as text.
    std::string label = esc_attr(e.label);
    m_out += "<span class=\"hv-icon\" role=\"img\" aria-label=\"" + label + "\" title=\"" + label + "\"" + attrs(e.id, box)
        + "><span class=\"hv-glyph\" data-symbol=\"" + esc_attr(e.name) + "\"" + symbol.attr() + ">" + esc_text(e.name)
        + "</span></span>" + close + "</div>\n";
}

} // namespace hv::web::page
