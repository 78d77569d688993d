/*
 * Maps CSS keywords to style enums and back, for properties whose value is one word or little
 * more. One table per enum serves both ways: keyword searches it for a word that was read,
 * canonical for the word to write. The parse functions add what some properties allow around the
 * keyword, such as dropped prefixes, a second display word or cursor images. keywords.def is
 * expanded twice, into functions that store a specified keyword in the computed style and into
 * functions that write the field as text, so one row serves both ends of a property.
 */
#include "hv/web/values/keywords.hpp"

#include <array>
#include <span>
#include <type_traits>
#include <utility>

#include "hv/base/ascii.hpp"
#include "hv/web/values/image.hpp"

namespace hv::web::values {

namespace {

using namespace style;

template<typename E>
using Word = std::pair<std::string_view, E>;

// Each keyword type's accepted words (aliases included, in comparison order) and its
// canonical words in variant order.
template<typename E>
struct Keywords;

// Entries contain commas, so they arrive as variadic arguments and are pasted back whole. The
// alias E lets them name variants the same way for each enum. Spellings must be lower case because
// they are compared with a lower-cased word: "visiblePainted" in a style sheet matches
// "visiblepainted".
#define HV_KEYWORDS(type, ...) \
    template<> \
    struct Keywords<type> { \
        using E = type; \
        static constexpr Word<E> words[] = { __VA_ARGS__ }; \
    };

// Order matters where words share a variant: canonical returns the first, so an alias has to
// follow the word that is to be written. Here "-webkit-box" is read as Flex and written as "flex";
// in the cursor table "hand" comes back as "pointer" in the same way.
HV_KEYWORDS(Display, { "inline", E::Inline }, { "block", E::Block }, { "inline-block", E::InlineBlock }, { "list-item", E::ListItem },
    { "flex", E::Flex }, { "inline-flex", E::InlineFlex }, { "-webkit-flex", E::Flex }, { "-webkit-inline-flex", E::InlineFlex },
    { "-webkit-box", E::Flex }, { "-webkit-inline-box", E::InlineFlex }, { "grid", E::Grid }, { "inline-grid", E::InlineGrid },
    { "table", E::Table }, { "inline-table", E::InlineTable }, { "table-row-group", E::TableRowGroup },
    { "table-header-group", E::TableHeaderGroup }, { "table-footer-group", E::TableFooterGroup }, { "table-row", E::TableRow },
    { "table-cell", E::TableCell }, { "table-column-group", E::TableColumnGroup }, { "table-column", E::TableColumn },
    { "table-caption", E::TableCaption }, { "flow-root", E::FlowRoot }, { "contents", E::Contents }, { "none", E::None })
HV_KEYWORDS(Position, { "static", E::Static }, { "relative", E::Relative }, { "absolute", E::Absolute }, { "fixed", E::Fixed },
    { "sticky", E::Sticky }, { "-webkit-sticky", E::Sticky })
HV_KEYWORDS(Float, { "none", E::None }, { "left", E::Left }, { "right", E::Right }, { "inline-start", E::Left }, { "inline-end", E::Right })
HV_KEYWORDS(Clear, { "none", E::None }, { "left", E::Left }, { "right", E::Right }, { "both", E::Both }, { "inline-start", E::Left },
    { "inline-end", E::Right })
HV_KEYWORDS(Visibility, { "visible", E::Visible }, { "hidden", E::Hidden }, { "collapse", E::Collapse })
HV_KEYWORDS(BoxSizing, { "content-box", E::ContentBox }, { "border-box", E::BorderBox })
HV_KEYWORDS(Overflow, { "visible", E::Visible }, { "hidden", E::Hidden }, { "clip", E::Clip }, { "scroll", E::Scroll }, { "auto", E::Auto },
    { "overlay", E::Auto })
HV_KEYWORDS(Direction, { "ltr", E::Ltr }, { "rtl", E::Rtl })
HV_KEYWORDS(FlexDirection, { "row", E::Row }, { "row-reverse", E::RowReverse }, { "column", E::Column },
    { "column-reverse", E::ColumnReverse })
HV_KEYWORDS(FlexWrap, { "nowrap", E::Nowrap }, { "wrap", E::Wrap }, { "wrap-reverse", E::WrapReverse })
HV_KEYWORDS(JustifyContent, { "normal", E::FlexStart }, { "flex-start", E::FlexStart }, { "flex-end", E::FlexEnd },
    { "center", E::Center }, { "space-between", E::SpaceBetween }, { "space-around", E::SpaceAround },
    { "space-evenly", E::SpaceEvenly }, { "start", E::Start }, { "end", E::End }, { "left", E::Left }, { "right", E::Right },
    { "stretch", E::Stretch })
HV_KEYWORDS(AlignItems, { "normal", E::Stretch }, { "stretch", E::Stretch }, { "flex-start", E::FlexStart }, { "flex-end", E::FlexEnd },
    { "center", E::Center }, { "baseline", E::Baseline }, { "start", E::Start }, { "end", E::End }, { "self-start", E::SelfStart },
    { "self-end", E::SelfEnd }, { "left", E::Start }, { "right", E::End })
HV_KEYWORDS(AlignSelf, { "auto", E::Auto }, { "normal", E::Auto }, { "stretch", E::Stretch }, { "flex-start", E::FlexStart },
    { "flex-end", E::FlexEnd }, { "center", E::Center }, { "baseline", E::Baseline }, { "start", E::Start }, { "end", E::End },
    { "self-start", E::Start }, { "self-end", E::End }, { "left", E::Start }, { "right", E::End })
HV_KEYWORDS(AlignContent, { "normal", E::Normal }, { "flex-start", E::FlexStart }, { "flex-end", E::FlexEnd }, { "center", E::Center },
    { "space-between", E::SpaceBetween }, { "space-around", E::SpaceAround }, { "space-evenly", E::SpaceEvenly },
    { "stretch", E::Stretch }, { "start", E::Start }, { "end", E::End }, { "baseline", E::Start })
HV_KEYWORDS(TableLayout, { "auto", E::Auto }, { "fixed", E::Fixed })
HV_KEYWORDS(BorderCollapse, { "separate", E::Separate }, { "collapse", E::Collapse })
HV_KEYWORDS(CaptionSide, { "top", E::Top }, { "bottom", E::Bottom })
HV_KEYWORDS(EmptyCells, { "show", E::Show }, { "hide", E::Hide })
HV_KEYWORDS(Cursor, { "auto", E::Auto }, { "default", E::Default }, { "pointer", E::Pointer }, { "hand", E::Pointer }, { "text", E::Text },
    { "vertical-text", E::Text }, { "move", E::Move }, { "not-allowed", E::NotAllowed }, { "no-drop", E::NotAllowed },
    { "grab", E::Grab }, { "-webkit-grab", E::Grab }, { "grabbing", E::Grabbing }, { "-webkit-grabbing", E::Grabbing },
    { "crosshair", E::Crosshair }, { "wait", E::Wait }, { "progress", E::Progress }, { "help", E::Help },
    { "col-resize", E::ColResize }, { "row-resize", E::RowResize }, { "ns-resize", E::NsResize }, { "n-resize", E::NsResize },
    { "s-resize", E::NsResize }, { "ew-resize", E::EwResize }, { "e-resize", E::EwResize }, { "w-resize", E::EwResize },
    { "nesw-resize", E::NeswResize }, { "ne-resize", E::NeswResize }, { "sw-resize", E::NeswResize },
    { "nwse-resize", E::NwseResize }, { "nw-resize", E::NwseResize }, { "se-resize", E::NwseResize }, { "none", E::None },
    { "context-menu", E::Default }, { "cell", E::Crosshair }, { "alias", E::Pointer }, { "copy", E::Pointer },
    { "all-scroll", E::Move }, { "zoom-in", E::Default }, { "zoom-out", E::Default })
HV_KEYWORDS(PointerEvents, { "none", E::None }, { "auto", E::Auto }, { "visiblepainted", E::Auto }, { "visiblefill", E::Auto },
    { "visiblestroke", E::Auto }, { "visible", E::Auto }, { "painted", E::Auto }, { "fill", E::Auto }, { "stroke", E::Auto },
    { "all", E::Auto })
HV_KEYWORDS(UserSelect, { "auto", E::Auto }, { "none", E::None }, { "text", E::Text }, { "contain", E::Text }, { "all", E::All })
HV_KEYWORDS(Appearance, { "none", E::None }, { "auto", E::Auto }, { "radio", E::Auto }, { "meter", E::Auto }, { "button", E::Auto },
    { "listbox", E::Auto }, { "menulist", E::Auto }, { "checkbox", E::Auto }, { "textarea", E::Auto }, { "textfield", E::Auto },
    { "searchfield", E::Auto }, { "push-button", E::Auto }, { "progress-bar", E::Auto }, { "square-button", E::Auto },
    { "menulist-button", E::Auto }, { "slider-horizontal", E::Auto })
HV_KEYWORDS(ObjectFit, { "fill", E::Fill }, { "contain", E::Contain }, { "cover", E::Cover }, { "none", E::None },
    { "scale-down", E::ScaleDown })
HV_KEYWORDS(BoxOrient, { "horizontal", E::Horizontal }, { "inline-axis", E::Horizontal }, { "vertical", E::Vertical },
    { "block-axis", E::Vertical })
HV_KEYWORDS(ScrollbarWidth, { "auto", E::Auto }, { "thin", E::Thin }, { "none", E::None })
HV_KEYWORDS(ListStyleType, { "disc", E::Disc }, { "circle", E::Circle }, { "square", E::Square }, { "decimal", E::Decimal },
    { "decimal-leading-zero", E::DecimalLeadingZero }, { "lower-alpha", E::LowerAlpha }, { "lower-latin", E::LowerAlpha },
    { "upper-alpha", E::UpperAlpha }, { "upper-latin", E::UpperAlpha }, { "lower-roman", E::LowerRoman },
    { "upper-roman", E::UpperRoman }, { "none", E::None })
HV_KEYWORDS(ListStylePosition, { "outside", E::Outside }, { "inside", E::Inside })

HV_KEYWORDS(FontStyle, { "normal", E::Normal }, { "italic", E::Italic }, { "oblique", E::Oblique })
HV_KEYWORDS(FontVariant, { "normal", E::Normal }, { "none", E::Normal }, { "small-caps", E::SmallCaps })
HV_KEYWORDS(TextAlign, { "start", E::Start }, { "end", E::End }, { "left", E::Left }, { "right", E::Right }, { "center", E::Center },
    { "justify", E::Justify }, { "-webkit-center", E::WebkitCenter }, { "-webkit-left", E::Left }, { "-webkit-right", E::Right },
    { "match-parent", E::Start }, { "justify-all", E::Justify })
HV_KEYWORDS(TextTransform, { "none", E::None }, { "uppercase", E::Uppercase }, { "lowercase", E::Lowercase },
    { "capitalize", E::Capitalize }, { "full-width", E::None })
HV_KEYWORDS(TextDecorationStyle, { "solid", E::Solid }, { "double", E::Double }, { "dotted", E::Dotted }, { "dashed", E::Dashed },
    { "wavy", E::Wavy })
HV_KEYWORDS(TextOverflow, { "clip", E::Clip }, { "ellipsis", E::Ellipsis })
HV_KEYWORDS(WhiteSpace, { "normal", E::Normal }, { "nowrap", E::Nowrap }, { "pre", E::Pre }, { "pre-wrap", E::PreWrap },
    { "-moz-pre-wrap", E::PreWrap }, { "pre-line", E::PreLine }, { "break-spaces", E::BreakSpaces })
HV_KEYWORDS(WordBreak, { "normal", E::Normal }, { "break-all", E::BreakAll }, { "keep-all", E::KeepAll }, { "break-word", E::BreakWord })
HV_KEYWORDS(OverflowWrap, { "normal", E::Normal }, { "anywhere", E::Anywhere }, { "break-word", E::BreakWord })

#undef HV_KEYWORDS

// Further counter-style names, each read as decimal.
constexpr std::string_view decimal_styles[] = { "hebrew", "persian", "bengali", "armenian", "georgian", "hiragana", "katakana",
    "devanagari", "lower-greek", "cjk-decimal", "arabic-indic", "disclosure-open", "disclosure-closed" };

// The canonical word of a variant: the first accepted word that gives it, except for the
// alias "normal" that leads the align-items and justify-content tables.
template<typename E>
std::string_view canonical(E value)
{
    // In these two tables "normal" stands first for Stretch and FlexStart, so the first match
    // would write "normal". Skipping it gives "stretch" and "flex-start". AlignContent needs no
    // exception, since its "normal" has a variant of its own.
    constexpr bool normal_is_alias = std::is_same_v<E, AlignItems> || std::is_same_v<E, JustifyContent>;
    for (const auto& [word, v] : Keywords<E>::words)
        if (v == value && !(normal_is_alias && word == "normal"))
            return word;
    // Reached when no entry gives the value, for instance after a variant was added to an enum but
    // not to its table.
    return "normal";
}

// A keyword row's text; justify-items writes its first variant "normal".
template<typename E>
std::string row_text(std::string_view row, E value)
{
    // justify-items shares AlignItems with align-items, so only the row name tells them apart:
    // Stretch is written "normal" for one and "stretch" for the other. Renaming that row without
    // changing this string would switch the case off. if constexpr keeps the comparison out of
    // instantiations for other enums.
    if constexpr (std::is_same_v<E, AlignItems>)
        if (row == "justify_items" && value == AlignItems::Stretch)
            return "normal";
    return std::string(canonical(value));
}

// A lone identifier's lower-cased text, consumed; none (position restored) otherwise.
std::optional<std::string> ident_word(Parser& p)
{
    auto word = p.expect_ident_lower();
    if (word && word->empty())
        return std::nullopt;
    return word;
}

template<typename E>
std::optional<Specified> keyword_value(std::optional<E> k)
{
    return k ? std::optional(Specified { spec::Keyword<E> { *k } }) : std::nullopt;
}

// The keyword after one optional prefix from `prefixes`.
template<typename E>
std::optional<E> prefixed(Parser& p, std::span<const std::string_view> prefixes)
{
    // The prefix is recognised and then dropped, so "safe center" gives the same result as
    // "center". Only one is taken: "safe unsafe center" fails, and so does "safe" alone.
    std::size_t start = p.position();
    if (auto word = p.expect_ident_lower()) {
        bool is_prefix = false;
        for (std::string_view prefix : prefixes)
            is_prefix = is_prefix || *word == prefix;
        // A word that isn't a prefix is read again as the keyword. A prefix is never tried as one,
        // so no word in prefixes may also be an entry in the table of E.
        if (!is_prefix)
            p.restore(start);
    }
    auto k = parse::keyword<E>(p);
    if (!k)
        p.restore(start);
    return k;
}

} // namespace

namespace parse {

// Reads one word and leaves what follows it unread. The tables are local to this source file, so
// code elsewhere can't instantiate the template itself; it needs an explicit instantiation, like
// the one for AlignItems at the end of this namespace, or a plain wrapper such as
// overflow_keyword.
template<typename E>
std::optional<E> keyword(Parser& p)
{
    std::size_t start = p.position();
    if (auto word = ident_word(p))
        for (const auto& [text, value] : Keywords<E>::words)
            if (*word == text)
                return value;
    // Puts back a word that isn't in the table, so that the caller can try it as something else.
    // list_style_type_keyword depends on this to look the same word up among the counter styles.
    p.restore(start);
    return std::nullopt;
}

std::optional<style::Overflow> overflow_keyword(Parser& p) { return keyword<Overflow>(p); }
std::optional<style::ListStylePosition> list_style_position_keyword(Parser& p) { return keyword<ListStylePosition>(p); }

// Only the variant survives: a string marker is stored as Disc and "hebrew" as Decimal, so writing
// the value gives "disc" and "decimal".
std::optional<style::ListStyleType> list_style_type_keyword(Parser& p)
{
    // 1. The main table, then a string (disc), then the counter styles read as decimal.
    if (auto k = keyword<ListStyleType>(p))
        return k;
    if (p.expect_token(css::TokenKind::String))
        return ListStyleType::Disc;
    std::size_t start = p.position();
    if (auto word = ident_word(p))
        for (std::string_view name : decimal_styles)
            if (*word == name)
                return ListStyleType::Decimal;
    p.restore(start);
    return std::nullopt;
}

// Looks for the end of the value, since input left after the first word means the two-word form.
// On failure the position can stay after the first word, so a caller with another form to try has
// to restore it.
std::optional<Specified> display(Parser& p)
{
    // 1. The first keyword.
    auto first = keyword<Display>(p);
    if (!first)
        return std::nullopt;

    // 2. An optional second keyword, combined with an inline or block first one.
    std::size_t after_first = p.position();
    p.skip_whitespace();
    if (p.at_end())
        return Specified { spec::Keyword<Display> { *first } };
    p.restore(after_first);
    std::size_t start = p.position();
    auto second = ident_word(p);
    if (!second)
        return std::nullopt;
    // The first word picks the inline or block variant of the second: "inline flow-root" gives
    // InlineBlock and "block flow-root" gives FlowRoot. After any other first word flow-root,
    // flex, grid and table find no result, so "table flex" is refused.
    bool inline_or_block = *first == Display::Inline || *first == Display::Block;
    bool is_inline = *first == Display::Inline;
    std::optional<Display> result;
    if (*second == "flow")
        result = *first;
    else if (*second == "list-item")
        result = Display::ListItem;
    else if (inline_or_block && *second == "flow-root")
        result = is_inline ? Display::InlineBlock : Display::FlowRoot;
    else if (inline_or_block && *second == "flex")
        result = is_inline ? Display::InlineFlex : Display::Flex;
    else if (inline_or_block && *second == "grid")
        result = is_inline ? Display::InlineGrid : Display::Grid;
    else if (inline_or_block && *second == "table")
        result = is_inline ? Display::InlineTable : Display::Table;
    if (!result) {
        p.restore(start);
        return std::nullopt;
    }
    return Specified { spec::Keyword<Display> { *result } };
}

// For "url(a.cur) 4 12, pointer" the result is Pointer; images and hotspots are only checked for
// form. A list of images without a final keyword fails and restores the position.
std::optional<Specified> cursor(Parser& p)
{
    std::size_t start = p.position();

    // 1. url images with optional hotspots, each followed by a comma; dropped.
    while (p.expect_url()) {
        // The results are ignored, so one number or none is accepted as well; the comma check
        // catches whatever else follows.
        for (int i = 0; i < 2; ++i)
            parse_number_spec(p);
        if (!p.expect_token(css::TokenKind::Comma)) {
            p.restore(start);
            return std::nullopt;
        }
    }

    // 2. The keyword.
    auto k = keyword<Cursor>(p);
    if (!k)
        p.restore(start);
    return keyword_value(k);
}

std::optional<Specified> justify_content(Parser& p)
{
    static constexpr std::string_view prefixes[] = { "safe", "unsafe" };
    return keyword_value(prefixed<JustifyContent>(p, prefixes));
}

std::optional<Specified> align_content(Parser& p)
{
    static constexpr std::string_view prefixes[] = { "safe", "unsafe" };
    return keyword_value(prefixed<AlignContent>(p, prefixes));
}

// "first baseline" and "last baseline" both become Baseline, as the prefix isn't kept.
std::optional<Specified> align_items(Parser& p)
{
    static constexpr std::string_view prefixes[] = { "safe", "unsafe", "first", "last" };
    return keyword_value(prefixed<AlignItems>(p, prefixes));
}

// The table differs from that of align-items: "self-start" becomes Start here but SelfStart there,
// and "normal" becomes Auto instead of Stretch.
std::optional<Specified> align_self(Parser& p)
{
    static constexpr std::string_view prefixes[] = { "safe", "unsafe", "first", "last" };
    return keyword_value(prefixed<AlignSelf>(p, prefixes));
}

// Yields AlignItems, having no enum of its own, which is why row_text checks the row name. "legacy
// center" becomes Center, while "legacy" alone fails.
std::optional<Specified> justify_items(Parser& p)
{
    static constexpr std::string_view prefixes[] = { "safe", "unsafe", "legacy" };
    return keyword_value(prefixed<AlignItems>(p, prefixes));
}

std::optional<style::FontStyle> font_style_keyword(Parser& p)
{
    // An oblique angle is read and dropped.
    auto k = keyword<FontStyle>(p);
    if (k == FontStyle::Oblique) {
        // Only a dimension with an angle unit belongs to the keyword. In "oblique 12px" the 12px
        // is put back, so a caller reading a longer value can still use it.
        std::size_t after = p.position();
        const css::Token* t = p.expect_token(css::TokenKind::Dimension);
        if (!t || !angle_to_centi(t->number.value, t->unit()))
            p.restore(after);
    }
    return k;
}

std::optional<Specified> font_style(Parser& p) { return keyword_value(font_style_keyword(p)); }

std::optional<Specified> text_overflow(Parser& p)
{
    // Of two keywords the second decides.
    auto k = keyword<TextOverflow>(p);
    // With a single keyword the second attempt fails, restores the position and leaves the first
    // result standing; "clip ellipsis" gives Ellipsis.
    if (auto second = k ? keyword<TextOverflow>(p) : std::nullopt)
        k = second;
    return keyword_value(k);
}

std::optional<Specified> list_style_type(Parser& p) { return keyword_value(list_style_type_keyword(p)); }

std::optional<Specified> list_style_image(Parser& p)
{
    std::size_t start = p.position();
    auto image = parse_image(p);
    // parse_image can fail after moving the position, so it is put back here. On success the image
    // is stored as a list of one, the type that list_style_image in apply asks for.
    if (!image) {
        p.restore(start);
        return std::nullopt;
    }
    return Specified { spec::Images { { std::move(*image) } } };
}

// For properties that take one keyword and nothing around it. Input after that word is left
// unread.
#define HV_SIMPLE(name, type) \
    std::optional<Specified> name(Parser& p) { return keyword_value(keyword<type>(p)); }
// Each enum listed needs a table above, or the lookup in Keywords won't compile. float_ has its
// underscore because float is a reserved word in C++.
HV_SIMPLE(position, Position)
HV_SIMPLE(float_, Float)
HV_SIMPLE(clear, Clear)
HV_SIMPLE(visibility, Visibility)
HV_SIMPLE(box_sizing, BoxSizing)
HV_SIMPLE(overflow, Overflow)
HV_SIMPLE(direction, Direction)
HV_SIMPLE(flex_direction, FlexDirection)
HV_SIMPLE(flex_wrap, FlexWrap)
HV_SIMPLE(table_layout, TableLayout)
HV_SIMPLE(border_collapse, BorderCollapse)
HV_SIMPLE(caption_side, CaptionSide)
HV_SIMPLE(empty_cells, EmptyCells)
HV_SIMPLE(pointer_events, PointerEvents)
HV_SIMPLE(user_select, UserSelect)
HV_SIMPLE(appearance, Appearance)
HV_SIMPLE(object_fit, ObjectFit)
HV_SIMPLE(box_orient, BoxOrient)
HV_SIMPLE(scrollbar_width, ScrollbarWidth)
HV_SIMPLE(list_style_position, ListStylePosition)
HV_SIMPLE(font_variant, FontVariant)
HV_SIMPLE(text_align, TextAlign)
HV_SIMPLE(text_transform, TextTransform)
HV_SIMPLE(text_decoration_style, TextDecorationStyle)
HV_SIMPLE(white_space, WhiteSpace)
HV_SIMPLE(word_break, WordBreak)
HV_SIMPLE(overflow_wrap, OverflowWrap)
#undef HV_SIMPLE

template std::optional<AlignItems> keyword<AlignItems>(Parser&);

} // namespace parse

namespace apply {

// Defines the setter for one row of keywords.def. If v holds anything but a keyword of the row's
// type, it returns false and leaves the style as it was. The type must therefore be the enum that
// the row's parser yields, which is AlignItems for justify_items. The parser column isn't used in
// this expansion but has to be accepted, since the rows pass it.
#define HV_KEYWORD_LONGHAND(ident, parser, type, field) \
    bool ident(ComputedStyle& style, const Specified& v, const ComputeContext&) \
    { \
        const auto* k = v.get<spec::Keyword<type>>(); \
        if (!k) \
            return false; \
        style.field = k->value; \
        return true; \
    }
#include "hv/web/values/keywords.def"
#undef HV_KEYWORD_LONGHAND

// Only reports whether v holds images; the style is left unchanged.
bool list_style_image(ComputedStyle&, const Specified& v, const ComputeContext&) { return v.get<spec::Images>() != nullptr; }

} // namespace apply

namespace serialize {

std::string_view display(Display value) { return keyword_text(value); }
// The view points at a literal in the static table, so it stays valid for the whole run.
std::string_view list_style_type(ListStyleType value) { return canonical(value); }

namespace keyword_row {
// Expands the same rows again, now into writers. #ident passes the row's name as text, which is
// how row_text recognises justify_items. The enum is deduced from the field, so the field's type
// needs a keyword table. The inner namespace lets a row share its name with a function of
// serialize, such as display.
#define HV_KEYWORD_LONGHAND(ident, parser, type, field) \
    std::string ident(const ComputedStyle& style) { return row_text(#ident, style.field); }
#include "hv/web/values/keywords.def"
#undef HV_KEYWORD_LONGHAND
} // namespace keyword_row

} // namespace serialize

} // namespace hv::web::values
