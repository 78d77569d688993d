/*
 * Translates the presentational HTML attributes of one element into CSS declarations.
 * presentational_hints chooses by tag which steps of a Hints object run; each step reads
 * attributes, parses them and appends to a single list, which take hands over at the end. The
 * parsers return nullopt for text they cannot read, and most callers then add nothing. Some input
 * comes from other elements: a cell reads the table around it, and body_link_color gives a link
 * the colour set on the body. Order matters within a step, because a later declaration may set the
 * same property as an earlier one.
 */
#include "hv/web/style/hints.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "hv/base/ascii.hpp"
#include "hv/base/decimal.hpp"
#include "hv/base/utf8.hpp"
#include "hv/web/values/color.hpp"
#include "hv/web/values/number.hpp"

namespace hv::web::style::hints {

namespace {

using css::ComponentValue;
using css::Declaration;
using css::Token;
using css::TokenKind;

// The largest magnitude an attribute integer keeps; larger values are clamped to it.
constexpr std::int64_t attribute_integer_limit = 2147483647;

// The range is symmetric and small enough that a clamped value times 1000000 still fits 64 bits,
// which dimension_of and list_item_counter need.
std::int64_t clamp_attribute_integer(std::int64_t n) { return std::clamp(n, -attribute_integer_limit, attribute_integer_limit); }

std::string_view trimmed(std::string_view text) { return utf8::trim_white_space(text); }

std::string lowered(std::string_view text) { return ascii::to_lower(trimmed(text)); }

ComponentValue px(std::int64_t n) { return values::tok_px(clamp_attribute_integer(n)); }

ComponentValue dimension_of(std::int64_t n, std::string_view unit)
{
    // Token values are counted in millionths: 20 with unit "ch" is stored as 20000000. The flag
    // marks the number as an integer.
    return values::tok_dimension(clamp_attribute_integer(n) * 1000000, true, unit);
}

ComponentValue number_token(std::int64_t millionths)
{
    return values::tok_number(millionths, true);
}

// "list-item N": the value of counter-reset and counter-increment hints.
std::vector<ComponentValue> list_item_counter(std::int64_t n)
{
    // Callers pass a clamped value less 1, or -1, so the lowest product is -2147483648 times
    // 1000000, well within 64 bits.
    return { values::tok_ident("list-item"), ComponentValue(Token::of(TokenKind::Whitespace)), number_token(n * 1000000) };
}

ComponentValue url_token(std::string_view text) { return ComponentValue(Token::with_text(TokenKind::Url, std::string(trimmed(text)))); }

bool one_of(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// An optional sign and then only ASCII digits, fitting 64 bits, after trimming.
std::optional<std::int64_t> parse_signed_integer(std::string_view text) { return parse_signed_decimal(trimmed(text)); }

// The declarations of one element, appended in order.
class Hints {
public:
    Hints(const dom::Document& document, dom::NodeId node)
        : m_document(document)
        , m_node(node)
    {
    }

    // Moves the list out, so this is the last call on the object.
    std::vector<Declaration> take() { return std::move(m_out); }

    // A missing attribute gives nullopt, which is not the same as one whose text cannot be parsed;
    // table and cell_borders treat the two differently.
    std::optional<std::string_view> attr(std::string_view name) const { return m_document.attr(m_node, name); }
    bool has(std::string_view name) const { return m_document.has_attr(m_node, name); }

    // Declarations keep the order of the calls, so a step that refines an earlier property has to
    // run after it.
    void add(Declaration d) { m_out.push_back(std::move(d)); }
    void keyword(std::string_view property, std::string_view word) { add(kw(property, word)); }
    void value(std::string_view property, ComponentValue v) { add(decl(property, { std::move(v) })); }

    void color(std::string_view property, std::string_view attribute)
    {
        if (auto text = attr(attribute))
            if (auto d = color_decl(property, *text))
                add(std::move(*d));
    }
    // Each property set to the attribute's dimension, when it parses.
    void dimension(std::string_view attribute, std::initializer_list<std::string_view> properties)
    {
        auto text = attr(attribute);
        if (!text)
            return;
        // The text is parsed once and the value copied to each property, so hspace gives equal
        // left and right margins. Unreadable text adds nothing.
        auto d = parse_dimension(*text);
        if (!d)
            return;
        for (std::string_view property : properties)
            value(property, *d);
    }
    void background()
    {
        if (auto text = attr("background"))
            value("background-image", url_token(*text));
    }

    void dir();
    void text_align(std::string_view tag);
    void table_part(std::string_view tag);
    void cell_borders(dom::NodeId table);
    void table();
    void table_frame(std::string_view value);
    void hr();
    void ol();
    void ul();
    void li();
    void body();
    void font();
    void embedded(std::string_view tag);
    void textarea();

private:
    // Held by reference, so the object must not outlive the document; presentational_hints keeps
    // it as a local.
    const dom::Document& m_document;
    dom::NodeId m_node;
    std::vector<Declaration> m_out;
};

// table_frame indexes its flags in this same order, so reordering the names would draw the wrong
// sides.
constexpr std::array<std::string_view, 4> sides { "top", "right", "bottom", "left" };

std::string side_property(std::string_view side, std::string_view part) { return "border-" + std::string(side) + "-" + std::string(part); }

void Hints::dir()
{
    if (auto text = attr("dir")) {
        std::string v = lowered(*text);
        // Other values, "auto" among them, add no direction.
        if (v == "ltr" || v == "rtl")
            keyword("direction", v);
    }
}

void Hints::text_align(std::string_view tag)
{
    auto text = attr("align");
    if (!text)
        return;
    // "center" and "middle" differ on purpose: -webkit-center also centres block children, plain
    // center only inline content. "start" and "end" are left out for table rows, cells, row groups
    // and columns.
    std::string v = lowered(*text);
    if (v == "left" || v == "right" || v == "justify")
        keyword("text-align", v);
    else if (v == "center")
        keyword("text-align", "-webkit-center");
    else if (v == "middle")
        keyword("text-align", "center");
    else if ((v == "start" || v == "end") && !one_of(tag, { "tr", "td", "th", "thead", "tbody", "tfoot", "col", "colgroup" }))
        keyword("text-align", v);
}

void Hints::table_part(std::string_view tag)
{
    bool cell = tag == "td" || tag == "th";
    if (cell)
        dimension("width", { "width" });
    if (cell || tag == "tr")
        dimension("height", { "height" });
    if (tag == "col" || tag == "colgroup")
        dimension("width", { "width" });
    // Paragraphs, headings, div and legend also reach this point from presentational_hints and
    // leave here without any table hints. A caption gets through, but only for background and
    // vertical alignment.
    if (!one_of(tag, { "tr", "td", "th", "col", "colgroup", "thead", "tbody", "tfoot", "caption" }))
        return;
    color("background-color", "bgcolor");
    background();
    if (auto text = attr("valign")) {
        std::string v = lowered(*text);
        if (v == "top" || v == "bottom" || v == "baseline")
            keyword("vertical-align", v);
        else if (v == "middle" || v == "center")
            keyword("vertical-align", "middle");
    }
    if (!cell)
        return;
    if (has("nowrap"))
        keyword("white-space", "nowrap");

    // The nearest table ancestor gives the padding and the borders of its cells.
    std::optional<dom::NodeId> table;
    // The search stops at the first table going up, so a cell of a nested table takes the inner
    // table's attributes, not the outer one's.
    for (dom::NodeId up : m_document.ancestors(m_node)) {
        const auto* e = m_document.node(up).kind.if_element();
        if (e && e->tag == "table") {
            table = up;
            break;
        }
    }
    if (!table)
        return;
    // Padding comes from the table but is declared on the cell itself, one declaration per side. A
    // percentage stays a percentage.
    if (auto text = m_document.attr(*table, "cellpadding"))
        if (auto d = parse_dimension(*text))
            for (std::string_view side : sides)
                value("padding-" + std::string(side), *d);
    cell_borders(*table);
}

void Hints::cell_borders(dom::NodeId table)
{
    // 1. A table without border, or with border 0, has no border (an unparsable one has).
    auto border = m_document.attr(table, "border");
    // Whole optionals are compared, so a failed parse differs from 0 and counts as a border: "0"
    // gives none, "2" and "yes" give one.
    bool bordered = border && parse_non_negative_integer(*border) != std::optional<std::int64_t>(0);

    // 2-4. The rules attribute decides the style and the sides drawn.
    std::optional<std::string> rules;
    if (auto text = m_document.attr(table, "rules"))
        rules = lowered(*text);
    if (!bordered && !rules)
        return;
    // A rules attribute takes precedence over border for the style, so a table with both gets
    // solid cell lines rather than inset ones.
    std::string_view style = rules ? "solid" : "inset";
    bool top = true, bottom = true, left = true, right = true;
    // "rows" keeps top and bottom, "cols" keeps left and right. "all" matches no case and so
    // leaves the four sides drawn.
    if (rules) {
        if (*rules == "none" || *rules == "groups")
            top = bottom = left = right = false;
        else if (*rules == "rows")
            left = right = false;
        else if (*rules == "cols")
            top = bottom = false;
    }

    // 5. Width then style, side by side in the order top, bottom, left, right.
    for (auto [side, drawn] : { std::pair { "top", top }, { "bottom", bottom }, { "left", left }, { "right", right } }) {
        if (!drawn)
            continue;
        // Cell lines are 1px whatever the border attribute says: border="5" widens the table's own
        // border to 5px, not that of its cells.
        value(side_property(side, "width"), px(1));
        keyword(side_property(side, "style"), style);
    }
}

void Hints::table()
{
    if (auto text = attr("align")) {
        std::string v = lowered(*text);
        if (v == "left" || v == "right")
            keyword("float", v);
        else if (v == "center") {
            // Centring works through auto margins on both sides, whereas left and right make the
            // table float.
            keyword("margin-left", "auto");
            keyword("margin-right", "auto");
        }
    }
    dimension("width", { "width" });
    dimension("height", { "height" });
    color("background-color", "bgcolor");
    background();
    dimension("cellspacing", { "border-spacing" });
    if (auto text = attr("border")) {
        // Text without leading digits counts as 1, so border="yes" draws 1px. A value of 0 adds no
        // declarations at all.
        std::int64_t n = parse_non_negative_integer(*text).value_or(1);
        if (n > 0) {
            for (std::string_view side : sides)
                value(side_property(side, "width"), px(n));
            for (std::string_view side : sides)
                keyword(side_property(side, "style"), "outset");
        }
    }
    // Runs after the border attribute, so the styles set by frame follow the outset ones in the
    // list.
    if (auto text = attr("frame"))
        table_frame(lowered(*text));
    if (auto text = attr("rules")) {
        std::string v = lowered(*text);
        // Collapsing lets the lines that cell_borders draws on adjoining cells merge into one.
        if (one_of(v, { "none", "groups", "rows", "cols", "all" }))
            keyword("border-collapse", "collapse");
    }
    dimension("hspace", { "margin-left", "margin-right" });
    dimension("vspace", { "margin-top", "margin-bottom" });
}

void Hints::table_frame(std::string_view v)
{
    // Which of top, right, bottom, left are drawn solid; the others are hidden.
    std::array<bool, 4> drawn { true, true, true, true };
    // Values not listed below, such as "box" and "border", keep the initial setting with four
    // solid sides.
    if (v == "void")
        drawn = { false, false, false, false };
    else if (v == "above")
        drawn = { true, false, false, false };
    else if (v == "below")
        drawn = { false, false, true, false };
    else if (v == "hsides")
        drawn = { true, false, true, false };
    else if (v == "vsides")
        drawn = { false, true, false, true };
    else if (v == "lhs")
        drawn = { false, false, false, true };
    else if (v == "rhs")
        drawn = { false, true, false, false };
    // "hidden" rather than "none": in a collapsed table a hidden border also suppresses the
    // competing border of the adjoining cell, which "none" would not do.
    for (std::size_t i = 0; i < sides.size(); ++i)
        keyword(side_property(sides[i], "style"), drawn[i] ? "solid" : "hidden");
}

void Hints::hr()
{
    if (auto text = attr("align")) {
        std::string v = lowered(*text);
        // The rule is a block, so it is placed by its margins: the side it sticks to gets 0 and
        // the other takes the free space.
        if (v == "left") {
            value("margin-left", px(0));
            keyword("margin-right", "auto");
        } else if (v == "right") {
            keyword("margin-left", "auto");
            value("margin-right", px(0));
        } else if (v == "center") {
            keyword("margin-left", "auto");
            keyword("margin-right", "auto");
        }
    }
    dimension("width", { "width" });
    if (auto text = attr("color"))
        if (auto d = color_decl("background-color", *text)) {
            // The sides copy the colour first, because the declaration itself is moved away right
            // after the loop.
            for (std::string_view side : sides)
                add(decl(side_property(side, "color"), d->value));
            add(std::move(*d));
        }
    // The mere presence of a color attribute makes the rule solid, even if its text gives no
    // colour.
    bool solid = has("noshade") || has("color");
    if (solid)
        for (std::string_view side : sides)
            keyword(side_property(side, "style"), "solid");
    // Has to stay the last step, since an unreadable size returns from the method.
    if (auto text = attr("size")) {
        auto n = parse_non_negative_integer(*text);
        if (!n)
            return;
        std::int64_t size = clamp_attribute_integer(*n);
        // A solid rule is drawn by its height alone, so size 5 gives 5px and no border widths.
        if (solid) {
            value("height", px(size));
            for (std::string_view side : sides)
                value(side_property(side, "width"), px(0));
        } else if (size == 1) {
            // Size 1 drops the bottom border, so that the top one is the whole line.
            value("border-bottom-width", px(0));
        } else if (size >= 2) {
            // Two pixels are left for the top and bottom borders: size 5 gives a height of 3px,
            // size 2 a height of 0.
            value("height", px(size - 2));
        }
    }
}

// "1", "a", "A", "i", "I" as list-style-type keywords (case-sensitive).
std::optional<std::string_view> numbering_type(std::string_view v)
{
    if (v == "1")
        return "decimal";
    if (v == "a")
        return "lower-alpha";
    if (v == "A")
        return "upper-alpha";
    if (v == "i")
        return "lower-roman";
    if (v == "I")
        return "upper-roman";
    return std::nullopt;
}

void Hints::ol()
{
    // Trimmed but not lower-cased, because "a" and "A" stand for different numberings.
    if (auto text = attr("type"))
        if (auto type = numbering_type(trimmed(*text)))
            keyword("list-style-type", *type);
    // The counter starts one below the wanted number, as an item increments it before showing it:
    // start="5" resets to 4. Clamping before the subtraction keeps it from overflowing.
    if (auto text = attr("start"))
        if (auto s = parse_signed_integer(*text))
            add(decl("counter-reset", list_item_counter(clamp_attribute_integer(*s) - 1)));
    if (has("reversed"))
        add(decl("counter-increment", list_item_counter(-1)));
    if (has("compact"))
        value("padding-left", px(20));
}

void Hints::ul()
{
    // Bullet words are matched in any case here, and "round" is accepted as another word for
    // circle.
    if (auto text = attr("type")) {
        std::string v = lowered(*text);
        if (one_of(v, { "disc", "circle", "square", "none" }))
            keyword("list-style-type", v);
        else if (v == "round")
            keyword("list-style-type", "circle");
    }
    if (has("compact"))
        value("padding-left", px(20));
}

void Hints::li()
{
    if (auto text = attr("type")) {
        std::string_view v = trimmed(*text);
        // Numbering types are tried before the bullet words, on text with its case kept, so that
        // "i" and "I" stay apart.
        if (auto type = numbering_type(v))
            keyword("list-style-type", *type);
        else if (one_of(v, { "disc", "circle", "square" }))
            keyword("list-style-type", v);
    }
    // Resets on the item itself, ahead of its own increment: value="7" resets to 6 and the item
    // shows 7.
    if (auto text = attr("value"))
        if (auto v = parse_signed_integer(*text))
            add(decl("counter-reset", list_item_counter(clamp_attribute_integer(*v) - 1)));
}

void Hints::body()
{
    color("background-color", "bgcolor");
    color("color", "text");
    background();
    // The paired attributes come first and the single-side ones after them: with marginwidth="10"
    // and leftmargin="0" the list holds 10px for both sides, then 0 for the left.
    dimension("marginwidth", { "margin-left", "margin-right" });
    dimension("marginheight", { "margin-top", "margin-bottom" });
    dimension("leftmargin", { "margin-left" });
    dimension("rightmargin", { "margin-right" });
    dimension("topmargin", { "margin-top" });
    dimension("bottommargin", { "margin-bottom" });
}

void Hints::font()
{
    color("color", "color");
    if (auto text = attr("size"))
        if (auto size = font_size_keyword(*text))
            keyword("font-size", *size);
    if (auto text = attr("face")) {
        std::vector<ComponentValue> families;
        std::string_view rest = *text;
        while (true) {
            std::size_t comma = rest.find(',');
            // Without a comma the position is npos and the piece is all that remains. Empty pieces
            // are dropped, so " Arial, ,Times" gives two names with one comma between them.
            std::string_view piece = trimmed(rest.substr(0, comma));
            if (!piece.empty()) {
                if (!families.empty())
                    families.emplace_back(Token::of(TokenKind::Comma));
                // Each name becomes a string token, so spaces or leading digits in it need no
                // escaping.
                families.emplace_back(Token::with_text(TokenKind::String, std::string(piece)));
            }
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        // A face attribute with nothing but commas and spaces adds no declaration.
        if (!families.empty())
            add(decl("font-family", std::move(families)));
    }
}

void Hints::embedded(std::string_view tag)
{
    bool input = tag == "input";
    bool image_input = false;
    if (input) {
        auto type = attr("type");
        // For an input only the image type takes width, height and border; the spacing and align
        // attributes below apply to other types too.
        image_input = type && lowered(*type) == "image";
    }
    if (!input || image_input) {
        dimension("width", { "width" });
        dimension("height", { "height" });
    }
    dimension("hspace", { "margin-left", "margin-right" });
    dimension("vspace", { "margin-top", "margin-bottom" });
    if (one_of(tag, { "img", "object", "embed" }) || image_input) {
        if (auto text = attr("border"))
            if (auto n = parse_non_negative_integer(*text))
                for (std::string_view side : sides) {
                    value(side_property(side, "width"), px(*n));
                    keyword(side_property(side, "style"), "solid");
                }
    }
    if (auto text = attr("align")) {
        // "left" and "right" make the element float; the remaining values only move it within its
        // line.
        std::string v = lowered(*text);
        if (v == "top")
            keyword("vertical-align", "top");
        else if (v == "texttop")
            keyword("vertical-align", "text-top");
        else if (v == "left" || v == "right")
            keyword("float", v);
        else if (one_of(v, { "middle", "center", "absmiddle", "abscenter" }))
            keyword("vertical-align", "middle");
        else if (v == "bottom" || v == "baseline")
            keyword("vertical-align", "baseline");
    }
    if (tag == "iframe")
        if (auto text = attr("frameborder")) {
            // Only "0" or "no" removes the border; any other text leaves the widths alone.
            std::string_view v = trimmed(*text);
            if (v == "0" || ascii::equal_ignoring_case(v, "no"))
                for (std::string_view side : sides)
                    value(side_property(side, "width"), px(0));
        }
}

void Hints::textarea()
{
    if (auto text = attr("cols"))
        if (auto n = parse_non_negative_integer(*text); n && *n >= 1)
            value("width", dimension_of(*n, "ch"));
    if (auto text = attr("rows"))
        if (auto n = parse_non_negative_integer(*text); n && *n >= 1)
            value("height", dimension_of(*n, "lh"));
    if (auto text = attr("wrap"))
        if (ascii::equal_ignoring_case(trimmed(*text), "off"))
            keyword("white-space", "pre");
}

// The attributes whose change can change some element's hints: every one the table reads.
constexpr std::array<std::string_view, 46> hint_attributes { "dir", "size", "face", "type", "cols", "rows", "text", "link", "char",
    "wrap", "span", "align", "width", "color", "start", "value", "clear", "rules", "frame", "vlink", "alink", "height", "border",
    "valign", "nowrap", "hspace", "vspace", "hidden", "bgcolor", "noshade", "charoff", "compact", "reversed", "behavior",
    "direction", "background", "cellpadding", "cellspacing", "scrollamount", "marginwidth", "marginheight", "leftmargin",
    "rightmargin", "topmargin", "bottommargin", "frameborder" };

} // namespace

Declaration kw(std::string_view property, std::string_view keyword) { return decl(property, { values::tok_ident(keyword) }); }

Declaration decl(std::string_view property, std::vector<ComponentValue> values)
{
    return Declaration { std::string(property), std::move(values), false };
}

std::optional<Declaration> color_decl(std::string_view property, std::string_view text)
{
    auto color = values::parse_legacy_color(text);
    if (!color)
        return std::nullopt;
    // The parsed colour is stored in the token itself, so the attribute's text is not needed
    // again.
    return decl(property, { values::tok_color(*color) });
}

std::optional<ComponentValue> parse_dimension(std::string_view text)
{
    // 1. The leading run of digits and full stops.
    text = trimmed(text);
    std::size_t end = 0;
    // A sign is not part of the run, so "-5" and "+5" leave the prefix empty and give nothing.
    while (end < text.size() && (ascii::is_digit(text[end]) || text[end] == '.'))
        ++end;
    std::string_view prefix = text.substr(0, end);

    // 2-3. It must be one whole number ("1.2.3" is not).
    if (prefix.empty() || prefix == ".")
        return std::nullopt;
    auto number = css::Number::parse(prefix);
    if (!number || number->value < 0)
        return std::nullopt;

    // 4. A "%" after optional white space makes a percentage; anything else is ignored.
    std::string_view rest = utf8::trim_white_space_start(text.substr(end));
    // "50%" and "50 %" are percentages, while "100em" becomes 100px, because a unit is not looked
    // at.
    if (!rest.empty() && rest[0] == '%') {
        Token t { TokenKind::Percentage };
        t.number = *number;
        // The text is written anew from the number and its length recorded with it, so the two
        // agree whatever the attribute's spelling was.
        t.text = values::number_text(number->value);
        t.repr_length = static_cast<std::uint32_t>(t.text.size());
        return ComponentValue(std::move(t));
    }
    // The value is in millionths: "12.5" arrives as 12500000 and is not marked as an integer.
    return values::tok_dimension(number->value, number->is_integer, "px");
}

std::optional<std::int64_t> parse_non_negative_integer(std::string_view text)
{
    text = trimmed(text);
    std::size_t end = 0;
    while (end < text.size() && ascii::is_digit(text[end]))
        ++end;
    // Text must begin with a digit after trimming: "12abc" gives 12, "-3" and "+3" give nullopt.
    if (end == 0)
        return std::nullopt;
    // Digits too long for 64 bits also give nullopt here; shorter ones are returned unclamped, so
    // callers clamp where they need to.
    return parse_signed_integer(text.substr(0, end));
}

std::optional<std::string_view> font_size_keyword(std::string_view text)
{
    // 1. A leading sign makes the size relative to 3.
    text = trimmed(text);
    int mode = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        mode = text[0] == '+' ? 1 : -1;
        // The sign has to go, since parse_non_negative_integer refuses it; mode remembers its
        // direction.
        text.remove_prefix(1);
    }

    // 2. The digits, clamped like every attribute integer.
    std::size_t digits = 0;
    while (digits < text.size() && ascii::is_digit(text[digits]))
        ++digits;
    // Only the digits directly after the sign are passed on, so "+ 2" yields an empty piece and no
    // size instead of being trimmed into 2.
    auto number = parse_non_negative_integer(text.substr(0, digits));
    if (!number)
        return std::nullopt;
    std::int64_t n = clamp_attribute_integer(*number);

    // 3-4. The level picks the keyword, out-of-range levels the extremes.
    std::int64_t level = mode == 0 ? n : 3 + mode * n;
    // "+2" is level 5 and gives "x-large", "-1" is level 2 and gives "small", and a plain "7" ends
    // here.
    if (level > 6)
        return "xxx-large";
    if (level < 2)
        return "x-small";
    // Levels 2 to 6 map to indexes 0 to 4; the two tests above keep the index inside the array.
    static constexpr std::array<std::string_view, 5> keywords { "small", "medium", "large", "x-large", "xx-large" };
    return keywords[static_cast<std::size_t>(level - 2)];
}

std::vector<Declaration> presentational_hints(const dom::Document& document, dom::NodeId node)
{
    // Text and other nodes that are not elements have no hints.
    const auto* element = document.node(node).kind.if_element();
    if (!element)
        return {};
    Hints hints(document, node);
    const std::string& tag = element->tag;
    // The dir attribute applies to every element, so it is read before the tag is looked at.
    hints.dir();

    if (one_of(tag, { "p", "h1", "h2", "h3", "h4", "h5", "h6", "div", "legend", "caption", "thead", "tbody", "tfoot", "tr", "td",
            "th", "col", "colgroup" })) {
        // Both steps run for each of these tags and sort out by themselves which attributes apply
        // to it.
        hints.text_align(tag);
        hints.table_part(tag);
    } else if (tag == "table") {
        hints.table();
    } else if (tag == "hr") {
        hints.hr();
    } else if (tag == "ol") {
        hints.ol();
    } else if (one_of(tag, { "ul", "menu", "dir" })) {
        hints.ul();
    } else if (tag == "li") {
        hints.li();
    } else if (tag == "br") {
        // "all" is the older word for what CSS calls both.
        if (auto text = hints.attr("clear")) {
            std::string v = lowered(*text);
            if (v == "left" || v == "right" || v == "both")
                hints.keyword("clear", v);
            else if (v == "all")
                hints.keyword("clear", "both");
        }
    } else if (tag == "body") {
        hints.body();
    } else if (tag == "font") {
        hints.font();
    } else if (one_of(tag, { "img", "iframe", "object", "canvas", "source", "embed", "video", "audio", "input" })) {
        hints.embedded(tag);
    } else if (tag == "select") {
        // A size of 0 or 1 adds no height; size="4" gives 4lh.
        if (auto text = hints.attr("size"))
            if (auto n = parse_non_negative_integer(*text); n && *n >= 2)
                hints.value("height", dimension_of(*n, "lh"));
    } else if (tag == "textarea") {
        hints.textarea();
    } else if (one_of(tag, { "pre", "xmp", "listing", "plaintext" })) {
        // Unlike cols on a textarea, a width of 0 is accepted and gives 0ch.
        if (auto text = hints.attr("width"))
            if (auto n = parse_non_negative_integer(*text))
                hints.value("width", dimension_of(*n, "ch"));
    } else if (tag == "marquee") {
        hints.dimension("width", { "width" });
        hints.dimension("height", { "height" });
        hints.color("background-color", "bgcolor");
        hints.dimension("hspace", { "margin-left", "margin-right" });
        hints.dimension("vspace", { "margin-top", "margin-bottom" });
    }
    return hints.take();
}

std::optional<Declaration> body_link_color(const dom::Document& document, dom::NodeId node, std::string_view attribute)
{
    const auto* element = document.node(node).kind.if_element();
    // Only an a element with an href takes the body's link colours; an anchor without one keeps
    // its colour.
    if (!element || element->tag != "a" || !document.has_attr(node, "href"))
        return std::nullopt;
    auto body = document.body();
    if (!body)
        return std::nullopt;
    // The caller names the body attribute to read, so one function can serve link, vlink and alink
    // alike.
    auto text = document.attr(*body, attribute);
    if (!text)
        return std::nullopt;
    return color_decl("color", *text);
}

bool is_hint_attribute(const dom::Document& document, dom::NodeId node, std::string_view name)
{
    (void)document.node(node);
    // The answer depends on the name alone, so cellpadding counts even on a paragraph. A hint that
    // reads a new attribute needs it in hint_attributes, with the array size raised. A change can
    // also matter beyond its own element: a table's border, rules and cellpadding feed its cells.
    return std::find(hint_attributes.begin(), hint_attributes.end(), name) != hint_attributes.end();
}

} // namespace hv::web::style::hints
