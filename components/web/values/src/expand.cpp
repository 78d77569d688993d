/*
 * Expands a shorthand declaration into pairs of longhand id and specified value, and maps logical
 * longhand names to physical ones. expand settles what needs no grammar (unknown names, CSS-wide
 * keywords, var()) and gives the rest to expand_value, which picks a reader by name. The readers
 * share one Parser cursor and leave what they do not recognise, and expand then rejects a value
 * with anything left over. Values meet their longhands either by position, through pairs_of and
 * the word order of the table, or by name, through pair, so reordering a table row changes what
 * the position-based readers set.
 */
#include "hv/web/values/expand.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/web/values/background.hpp"
#include "hv/web/values/box.hpp"
#include "hv/web/values/font.hpp"
#include "hv/web/values/grid.hpp"
#include "hv/web/values/image.hpp"
#include "hv/web/values/keywords.hpp"

namespace hv::web::values::shorthands {

namespace {

// The shorthand table: each shorthand with its longhands, space-separated, in order.
// "START" and "END" stand for the inline start and end sides (left and right, or right
// and left when rtl); "*" is every longhand of the table.
struct Shorthand {
    std::string_view name;
    // Word order matters: pairs_of gives value i to word i. A word is split at its dashes before
    // START and END are replaced, so they must stand as whole dash-separated parts.
    std::string_view longhands;
};

// clang-format off
constexpr Shorthand table[shorthand_count] = {
    { "all", "*" },
    { "margin", "margin-top margin-right margin-bottom margin-left" },
    { "padding", "padding-top padding-right padding-bottom padding-left" },
    { "border", "border-top-width border-right-width border-bottom-width border-left-width border-top-style border-right-style "
                "border-bottom-style border-left-style border-top-color border-right-color border-bottom-color border-left-color" },
    { "border-top", "border-top-width border-top-style border-top-color" },
    { "border-right", "border-right-width border-right-style border-right-color" },
    { "border-bottom", "border-bottom-width border-bottom-style border-bottom-color" },
    { "border-left", "border-left-width border-left-style border-left-color" },
    { "border-width", "border-top-width border-right-width border-bottom-width border-left-width" },
    { "border-style", "border-top-style border-right-style border-bottom-style border-left-style" },
    { "border-color", "border-top-color border-right-color border-bottom-color border-left-color" },
    { "border-radius", "border-top-left-radius border-top-right-radius border-bottom-right-radius border-bottom-left-radius" },
    { "inset", "top right bottom left" },
    { "background", "background-color background-image background-position-x background-position-y background-size "
                    "background-repeat background-origin background-clip background-attachment" },
    { "background-position", "background-position-x background-position-y" },
    { "font", "font-style font-variant font-weight font-size line-height font-family" },
    { "flex", "flex-grow flex-shrink flex-basis" },
    { "flex-flow", "flex-direction flex-wrap" },
    { "gap", "row-gap column-gap" },
    { "grid-template", "grid-template-rows grid-template-columns grid-template-areas" },
    { "grid", "grid-template-rows grid-template-columns grid-template-areas grid-auto-rows grid-auto-columns grid-auto-flow" },
    { "grid-area", "grid-row-start grid-column-start grid-row-end grid-column-end" },
    { "grid-row", "grid-row-start grid-row-end" },
    { "grid-column", "grid-column-start grid-column-end" },
    { "place-items", "align-items justify-items" },
    { "place-content", "align-content justify-content" },
    { "place-self", "align-self justify-self" },
    { "list-style", "list-style-type list-style-position list-style-image" },
    { "outline", "outline-width outline-style outline-color" },
    { "text-decoration", "text-decoration-line text-decoration-style text-decoration-color" },
    { "overflow", "overflow-x overflow-y" },
    { "transition", "transition-property transition-duration transition-timing-function transition-delay" },
    { "animation", "animation-name animation-duration animation-timing-function animation-delay animation-iteration-count "
                   "animation-direction animation-fill-mode animation-play-state" },
    { "columns", "" },
    { "margin-inline", "margin-START margin-END" },
    { "margin-block", "margin-top margin-bottom" },
    { "padding-inline", "padding-START padding-END" },
    { "padding-block", "padding-top padding-bottom" },
    { "inset-inline", "START END" },
    { "inset-block", "top bottom" },
    { "border-inline", "border-START-width border-START-style border-START-color border-END-width border-END-style border-END-color" },
    { "border-block", "border-top-width border-top-style border-top-color border-bottom-width border-bottom-style border-bottom-color" },
    { "border-inline-start", "border-START-width border-START-style border-START-color" },
    { "border-inline-end", "border-END-width border-END-style border-END-color" },
    { "border-block-start", "border-top-width border-top-style border-top-color" },
    { "border-block-end", "border-bottom-width border-bottom-style border-bottom-color" },
};
// clang-format on

constexpr std::array<std::string_view, shorthand_count> names_of_table()
{
    // Entry i names table row i, so an index into SHORTHAND_NAMES is also an index into the table.
    std::array<std::string_view, shorthand_count> names {};
    for (std::size_t i = 0; i < shorthand_count; ++i)
        names[i] = table[i].name;
    return names;
}

// The name must be a known longhand, because the lookup result is dereferenced without a check. A
// misspelt word in the table would end up here.
LonghandId id(std::string_view name) { return *longhand_id(name); }

// The longhand named by a table word, "START" and "END" replaced by the physical side.
LonghandId physical(std::string_view word, bool rtl)
{
    std::string_view start = rtl ? "right" : "left";
    std::string_view end = rtl ? "left" : "right";
    std::string name;
    std::size_t i = 0;
    // Rebuilds the word part by part: "border-START-width" with rtl gives "border", "right",
    // "width", joined to "border-right-width". A bare "START", as in inset-inline, becomes just
    // "right" or "left".
    while (i <= word.size()) {
        // find gives npos for the last part; min turns that into the word's length, so the part
        // runs to the end and the next i, one past the size, stops the loop.
        std::size_t dash = std::min(word.find('-', i), word.size());
        std::string_view part = word.substr(i, dash - i);
        if (!name.empty())
            name += '-';
        name += part == "START" ? start : part == "END" ? end : part;
        i = dash + 1;
    }
    return id(name);
}

std::pair<LonghandId, Specified> pair(std::string_view name, Specified value) { return { id(name), std::move(value) }; }

// Pairs the longhands of `names` (in order) with the values.
Pairs pairs_of(std::string_view shorthand, std::vector<Specified> values, bool rtl)
{
    // Needs a shorthand that is in the table and at least as many values as it has longhands;
    // neither is checked. With margin-inline and rtl the ids are margin-right, margin-left, so the
    // first written value lands on the right side.
    auto ids = *shorthand_longhands(shorthand, rtl);
    Pairs out;
    for (std::size_t i = 0; i < ids.size(); ++i)
        out.emplace_back(ids[i], std::move(values[i]));
    return out;
}

// The four box values as Specified values of one variant.
template<typename Read, typename Wrap>
std::optional<Pairs> box(std::string_view shorthand, Parser& p, bool rtl, Read read, Wrap wrap)
{
    // four supplies the sides and pairs_of matches them by index, so they have to come in the
    // order of the table row: top, right, bottom, left. `wrap` picks the alternative of Specified
    // that a side is stored as.
    auto sides = four(p, read);
    if (!sides)
        return std::nullopt;
    std::vector<Specified> values;
    for (auto& side : *sides)
        values.push_back(wrap(std::move(side)));
    return pairs_of(shorthand, std::move(values), rtl);
}

// A first value and an optional second, which defaults to a copy of the first.
template<typename Read, typename Wrap>
std::optional<Pairs> two(std::string_view shorthand, Parser& p, bool rtl, Read read, Wrap wrap)
{
    auto first = read(p);
    if (!first)
        return std::nullopt;
    // A missing second value is no error: "margin-inline: 4px" sets both sides to 4px. Text that
    // the second read does not accept stays under the cursor and makes expand fail.
    auto second = read(p);
    // `first` is copied and not moved here, and `b` copies `a` before `a` is moved into the list.
    Specified a = wrap(*first);
    Specified b = second ? wrap(std::move(*second)) : a;
    return pairs_of(shorthand, { std::move(a), std::move(b) }, rtl);
}

// Fixes the two flags so that the reader takes just a parser, the shape that four and two call. It
// refuses negative values and accepts percentages.
std::optional<LpSpec> non_negative_lp(Parser& p) { return parse_lp(p, AllowNegative::No, AllowPercent::Yes); }

std::optional<Pairs> border_radius(Parser& p, bool rtl)
{
    auto horizontal = four(p, non_negative_lp);
    if (!horizontal)
        return std::nullopt;
    // Without a "/" both radii of a corner are the same, so the horizontal list serves as the
    // vertical one. After a "/" a second list is required, and "4px /" is invalid as a whole.
    auto vertical = horizontal;
    if (p.expect_delim('/')) {
        vertical = four(p, non_negative_lp);
        if (!vertical)
            return std::nullopt;
    }
    std::vector<Specified> values;
    // Index i is the same corner in both lists. For "10px / 5px", a corner that gets 10px from the
    // first list and 5px from the second is stored as the pair (10px, 5px).
    for (std::size_t i = 0; i < 4; ++i)
        values.push_back(Specified { spec::LpPair { (*horizontal)[i], (*vertical)[i] } });
    return pairs_of("border-radius", std::move(values), rtl);
}

// border, its sides and outline: width, style and colour in any order, each at most once.
std::optional<Pairs> border_like(std::string_view shorthand, Parser& p, bool rtl)
{
    // expand_value sends any other name starting with "border-" here, so a name that the table
    // lacks has to end as no value.
    auto longhands = shorthand_longhands(shorthand, rtl);
    if (!longhands)
        return std::nullopt;
    bool outline = shorthand == "outline";
    std::optional<BorderWidthSpec> width;
    std::optional<style::BorderStyle> border_style;
    std::optional<ColorSpec> color;
    // One pass takes at most one component, and `continue` starts the next pass. "solid red 2px"
    // fills the style, then the colour, then the width. This needs readers that leave the cursor
    // in place when they fail, since the next one tries the same spot.
    for (int pass = 0; pass < 3; ++pass) {
        // The assignment inside the condition stores the result. When the reader fails, the
        // optional stays empty and a later pass may try again.
        if (!width && (width = parse::border_width_spec(p)))
            continue;
        if (!border_style) {
            // outline alone accepts "auto" as a style, and it is stored as solid. For the border
            // shorthands the word goes on to the ordinary style and colour readers.
            if (outline && p.expect_ident("auto")) {
                border_style = style::BorderStyle::Solid;
                continue;
            }
            if ((border_style = parse::border_style_keyword(p)))
                continue;
        }
        if (!color) {
            // Also for outline alone: "invert" is stored as the current colour.
            if (outline && p.expect_ident("invert")) {
                color = ColorSpec { ColorSpec::CurrentColor {} };
                continue;
            }
            if ((color = parse_color(p)))
                continue;
        }
        break;
    }
    // At least one component must be present; otherwise an empty value would reset all the
    // longhands to their defaults.
    if (!width && !border_style && !color)
        return std::nullopt;
    Pairs out;
    for (LonghandId longhand : *longhands) {
        // The suffix of the longhand's name decides which component it gets, not its position.
        // That lets one loop serve border, which lists four widths, then styles, then colours, as
        // well as border-inline, which lists one side after the other.
        std::string_view name = LONGHANDS[longhand].name;
        // Components that were not written are set too. "border-top: red" gives the top side a
        // default width and style none, so it overrides an earlier border-top-style.
        if (name.ends_with("-width"))
            out.emplace_back(longhand, Specified { width.value_or(BorderWidthSpec {}) });
        else if (name.ends_with("-style"))
            out.emplace_back(longhand, Specified { spec::BorderStyle { border_style.value_or(style::BorderStyle::None) } });
        else
            out.emplace_back(longhand, Specified { color.value_or(ColorSpec { ColorSpec::CurrentColor {} }) });
    }
    return out;
}

// Reads a lone system font name, or else prefix words, a size, an optional "/" with a line height,
// and a family list. Size and families are required. "italic bold 12px/1.5 serif" takes two prefix
// passes, stops at 12px, then reads 1.5 after the slash and the family serif.
std::optional<Pairs> font(Parser& p)
{
    using style::FontStyle;
    using style::FontVariant;
    // Both ways through the grammar end here, so each successful font value sets all six
    // longhands, including the ones that were not written.
    auto result = [](FontStyle font_style, FontVariant variant, FontWeightSpec weight, FontSizeSpec size, LineHeightSpec line_height,
                      std::vector<std::string> family) {
        Pairs out;
        out.push_back(pair("font-style", Specified { spec::Keyword<FontStyle> { font_style } }));
        out.push_back(pair("font-variant", Specified { spec::Keyword<FontVariant> { variant } }));
        out.push_back(pair("font-weight", Specified { weight }));
        out.push_back(pair("font-size", Specified { std::move(size) }));
        out.push_back(pair("line-height", Specified { std::move(line_height) }));
        out.push_back(pair("font-family", Specified { spec::FontFamily { std::move(family) } }));
        return out;
    };

    // 1. A system font alone.
    std::size_t start = p.position();
    if (auto word = p.expect_ident_lower()) {
        static constexpr std::string_view system_fonts[] = { "caption", "icon", "menu", "message-box", "small-caption", "status-bar" };
        // The name counts as a system font just when nothing follows it. Any other first word,
        // such as "italic", is put back below and read again by the ordinary grammar.
        if (std::find(std::begin(system_fonts), std::end(system_fonts), *word) != std::end(system_fonts) && p.only_whitespace_left()) {
            // Number holds millionths, so 13'333'333 is 13.333333px. All the system font names
            // give this same size and the family system-ui.
            FontSizeSpec size { FontSizeSpec::Kind::Lp, LpSpec { Length { Number { 13'333'333, false }, LengthUnit::Px } } };
            return result(FontStyle::Normal, FontVariant::Normal, FontWeightSpec {}, std::move(size), LineHeightSpec {}, { "system-ui" });
        }
        p.restore(start);
    }

    // 2. Up to four prefix words: normal, a style, small-caps, a weight, a stretch keyword.
    std::optional<FontStyle> font_style;
    bool small_caps = false;
    std::optional<FontWeightSpec> weight;
    static constexpr std::string_view stretches[] = { "condensed", "expanded", "semi-condensed", "semi-expanded", "extra-condensed",
        "extra-expanded", "ultra-condensed", "ultra-expanded" };
    // Four passes for the four kinds of prefix. "normal" uses up a pass but is stored nowhere,
    // since it is the default of whichever part it stands for. A fifth "normal" is left to the
    // size reader, which refuses it.
    for (int pass = 0; pass < 4; ++pass) {
        if (p.expect_ident("normal"))
            continue;
        if (!font_style && (font_style = parse::font_style_keyword(p)))
            continue;
        if (!small_caps && p.expect_ident("small-caps")) {
            small_caps = true;
            continue;
        }
        if (!weight) {
            // A look ahead that puts the cursor back. The weight reader runs just on a bare number
            // or an identifier, so a dimension or a math function at this place stays for the
            // size. A number outside 1 to 1000, such as 0, is refused by font_weight_spec and also
            // stays.
            std::size_t before = p.position();
            const css::ComponentValue* next = p.next_non_whitespace();
            p.restore(before);
            if (next && (next->is(css::TokenKind::Number) || next->is(css::TokenKind::Ident)) && (weight = parse::font_weight_spec(p)))
                continue;
        }
        // A stretch keyword is accepted and uses up a pass, but it is not stored, as no longhand
        // of font in the table holds it. Any other word is put back, because it may be a size
        // keyword such as "large".
        std::size_t before = p.position();
        if (auto word = p.expect_ident_lower();
            word && std::find(std::begin(stretches), std::end(stretches), *word) != std::end(stretches))
            continue;
        p.restore(before);
        break;
    }

    // 3. The size, 4. an optional line height after "/", 5. the families.
    auto size = parse::font_size_spec(p);
    if (!size)
        return std::nullopt;
    // Keeps its default when there is no "/", so that "font: 12px serif" resets an earlier
    // line-height.
    LineHeightSpec line_height;
    // Once the slash is consumed a line height must follow; "12px/ serif" is invalid.
    if (p.expect_delim('/')) {
        auto read = parse::line_height_spec(p);
        if (!read)
            return std::nullopt;
        line_height = std::move(*read);
    }
    // A size without a family, as in "font: 12px", is not a font value.
    auto family = parse::font_family_list(p);
    if (!family)
        return std::nullopt;
    return result(font_style.value_or(FontStyle::Normal), small_caps ? FontVariant::SmallCaps : FontVariant::Normal,
        weight.value_or(FontWeightSpec {}), std::move(*size), std::move(line_height), std::move(*family));
}

// Up to `readers.size()` components in any order, each at most once; every reader gives a
// Specified value. None when nothing matched.
template<std::size_t N>
std::optional<std::array<std::optional<Specified>, N>> unordered(Parser& p, const std::array<std::optional<Specified> (*)(Parser&), N>& readers)
{
    // Slot i belongs to reader i whatever the written order, which is what callers rely on when
    // they unpack the array by position.
    std::array<std::optional<Specified>, N> found;
    bool any = false;
    for (std::size_t pass = 0; pass < N; ++pass) {
        bool taken = false;
        // Stops at the first match and starts again from the first reader at the new position. For
        // text-decoration, "red underline" fills the colour slot in pass one and the line slot in
        // pass two; the third pass finds nothing and ends the loop.
        for (std::size_t i = 0; i < N && !taken; ++i)
            if (!found[i] && (found[i] = readers[i](p)))
                taken = true;
        if (!taken)
            break;
        any = true;
    }
    if (!any)
        return std::nullopt;
    return found;
}

// Gives parse_color the signature that unordered needs: a plain function from Parser to optional
// Specified.
std::optional<Specified> color_specified(Parser& p)
{
    auto color = parse_color(p);
    return color ? std::optional(Specified { std::move(*color) }) : std::nullopt;
}

std::optional<Pairs> text_decoration(Parser& p)
{
    // The line reader takes a run of words in one call, so "underline overline red" is two
    // components. In "underline red overline" the line slot is already filled when the last word
    // comes up, so the word is left over and expand rejects the value.
    auto found = unordered<3>(p, { parse::text_decoration_line, parse::text_decoration_style, color_specified });
    if (!found)
        return std::nullopt;
    auto& [line, decoration_style, color] = *found;
    Pairs out;
    // Parts that were not written get no line, solid, and the current colour, so the shorthand
    // clears what earlier declarations set.
    out.push_back(pair("text-decoration-line", line.value_or(Specified { spec::TextDecorationLine {} })));
    out.push_back(pair("text-decoration-style",
        decoration_style.value_or(Specified { spec::Keyword<style::TextDecorationStyle> { style::TextDecorationStyle::Solid } })));
    out.push_back(pair("text-decoration-color", color.value_or(Specified { ColorSpec { ColorSpec::CurrentColor {} } })));
    return out;
}

std::optional<Pairs> flex_flow(Parser& p)
{
    // Either order works: "wrap column" and "column wrap" fill the same slots. A missing direction
    // becomes row and a missing wrap becomes nowrap.
    auto found = unordered<2>(p, { parse::flex_direction, parse::flex_wrap });
    if (!found)
        return std::nullopt;
    auto& [direction, wrap] = *found;
    Pairs out;
    out.push_back(pair("flex-direction", direction.value_or(Specified { spec::Keyword<style::FlexDirection> { style::FlexDirection::Row } })));
    out.push_back(pair("flex-wrap", wrap.value_or(Specified { spec::Keyword<style::FlexWrap> { style::FlexWrap::Nowrap } })));
    return out;
}

// justify-content's value when place-content names only the align-content keyword.
style::JustifyContent justify_from_align(style::AlignContent a)
{
    using A = style::AlignContent;
    using J = style::JustifyContent;
    // There is no default label, so a compiler that checks enum switches can point out an
    // enumerator added later. The return after the switch covers a value that matches no case.
    switch (a) {
    // normal shares the result of flex-start; the other keywords map to the one of the same name.
    case A::Normal:
    case A::FlexStart: return J::FlexStart;
    case A::FlexEnd: return J::FlexEnd;
    case A::Center: return J::Center;
    case A::SpaceBetween: return J::SpaceBetween;
    case A::SpaceAround: return J::SpaceAround;
    case A::SpaceEvenly: return J::SpaceEvenly;
    case A::Stretch: return J::Stretch;
    case A::Start: return J::Start;
    case A::End: return J::End;
    }
    return J::FlexStart;
}

// A first value, then an optional second of its own reader; `derive` makes the second
// from the first when it is not written.
template<typename Derive>
std::optional<Pairs> first_and_second(std::string_view shorthand, Parser& p, bool rtl, std::optional<Specified> (*first_reader)(Parser&),
    std::optional<Specified> (*second_reader)(Parser&), Derive derive)
{
    // Both readers are plain function pointers returning Specified, so a capturing lambda would
    // not fit. "gap: 10px" reads one value and lets `derive` supply the column gap.
    auto first = first_reader(p);
    if (!first)
        return std::nullopt;
    auto second = second_reader(p);
    // `derive` has to run before the return statement moves `*first` away.
    Specified b = second ? std::move(*second) : derive(*first);
    return pairs_of(shorthand, { std::move(*first), std::move(b) }, rtl);
}

Specified same(const Specified& v) { return v; }

// A line derived from another: a copy when it is a lone name, else auto.
style::GridLine derived_line(const style::GridLine& from)
{
    // "grid-row: header" ends at the line named header too, while "grid-row: 2" gets auto as its
    // end. A name combined with anything else is a different kind and also gives auto.
    return from.kind == style::GridLine::Kind::Name ? from : style::GridLine {};
}

// Up to `max` grid lines separated by "/"; a line must follow every "/".
std::optional<std::vector<style::GridLine>> slashed_lines(Parser& p, std::size_t max)
{
    // On success the list holds between one and `max` lines, so callers may read the first one
    // without a check.
    std::vector<style::GridLine> lines;
    auto first = parse::grid_line_spec(p);
    if (!first)
        return std::nullopt;
    lines.push_back(std::move(*first));
    while (p.expect_delim('/')) {
        // The slash has already been consumed, so a full list means that one line too many is
        // announced. With max 2, "1 / 2 / 3" fails at the second slash.
        if (lines.size() == max)
            return std::nullopt;
        auto line = parse::grid_line_spec(p);
        if (!line)
            return std::nullopt;
        lines.push_back(std::move(*line));
    }
    return lines;
}

std::optional<Pairs> grid_row_or_column(std::string_view shorthand, Parser& p, bool rtl)
{
    auto lines = slashed_lines(p, 2);
    if (!lines)
        return std::nullopt;
    // The end is copied or derived, leaving the start line intact for the pair below.
    style::GridLine end = lines->size() > 1 ? (*lines)[1] : derived_line((*lines)[0]);
    return pairs_of(shorthand, { Specified { (*lines)[0] }, Specified { std::move(end) } }, rtl);
}

std::optional<Pairs> grid_area(Parser& p, bool rtl)
{
    // The written order is row start, column start, row end, column end, the same as the table
    // row, so pairs_of can match by position.
    auto lines = slashed_lines(p, 4);
    if (!lines)
        return std::nullopt;
    auto& l = *lines;
    style::GridLine row_start = l[0];
    // Each missing line comes from its counterpart, and column_end depends on column_start, which
    // may itself be derived, so the order of these statements matters. "main" puts that name on
    // all four; "a / b" gives row end a and column end b; "1 / 2" leaves both ends auto.
    style::GridLine column_start = l.size() > 1 ? l[1] : derived_line(row_start);
    style::GridLine row_end = l.size() > 2 ? l[2] : derived_line(row_start);
    style::GridLine column_end = l.size() > 3 ? l[3] : derived_line(column_start);
    return pairs_of("grid-area", { Specified { row_start }, Specified { column_start }, Specified { row_end }, Specified { column_end } }, rtl);
}

std::optional<Pairs> background_position(Parser& p)
{
    auto positions = p.comma_list(parse_position);
    if (!positions)
        return std::nullopt;
    // The comma-separated positions are split into two lists of equal length, where entry i of
    // both comes from the i-th written position.
    spec::Positions x, y;
    for (auto& [px, py] : *positions) {
        x.positions.push_back(std::move(px));
        y.positions.push_back(std::move(py));
    }
    Pairs out;
    out.push_back(pair("background-position-x", Specified { std::move(x) }));
    out.push_back(pair("background-position-y", Specified { std::move(y) }));
    return out;
}

// Wraps the bare keyword as a Specified value, so that first_and_second can use it as a reader for
// both axes.
std::optional<Specified> overflow_specified(Parser& p)
{
    auto keyword = parse::overflow_keyword(p);
    return keyword ? std::optional(Specified { spec::Keyword<style::Overflow> { *keyword } }) : std::nullopt;
}

auto wrap_lpa = [](LpaSpec v) { return Specified { std::move(v) }; };
auto wrap_lp = [](LpSpec v) { return Specified { spec::Lp { std::move(v) } }; };

} // namespace

const std::array<std::string_view, shorthand_count> SHORTHAND_NAMES = names_of_table();

// Finds the longhands by exact comparison, so the name has to be normalized beforehand. The result
// is a copy of the resolved list, and unknown names give nullopt.
std::optional<std::vector<LonghandId>> shorthand_longhands(std::string_view name, bool rtl)
{
    // The table's names resolved once per direction.
    static const auto resolved = [] {
        // Built on the first call and kept for the life of the program; the language makes this
        // initialization run once even with several threads. The first index is the direction,
        // false (ltr) being 0 and true (rtl) 1.
        std::array<std::array<std::vector<LonghandId>, shorthand_count>, 2> lists;
        for (bool direction : { false, true }) {
            for (std::size_t i = 0; i < shorthand_count; ++i) {
                std::vector<LonghandId>& ids = lists[direction][i];
                // Takes all rows of LONGHANDS, so a longhand added there is covered by "all"
                // without touching the table.
                if (table[i].longhands == "*") {
                    for (const Longhand& row : LONGHANDS)
                        ids.push_back(row.id);
                    continue;
                }
                std::string_view rest = table[i].longhands;
                while (!rest.empty()) {
                    // The last word has no space after it, so both steps are capped at the
                    // remaining size. For "overflow-x overflow-y" the first round removes 11
                    // characters; in the second, space is 10 and the cap removes 10, leaving
                    // nothing.
                    std::size_t space = std::min(rest.find(' '), rest.size());
                    ids.push_back(physical(rest.substr(0, space), direction));
                    rest.remove_prefix(std::min(space + 1, rest.size()));
                }
            }
        }
        return lists;
    }();
    for (std::size_t i = 0; i < shorthand_count; ++i)
        if (table[i].name == name)
            return resolved[rtl][i];
    return std::nullopt;
}

// Turns a physical or logical longhand name into its id for the given direction. Shorthand names
// are not expanded here.
std::optional<LonghandId> resolve_longhand(std::string_view name, bool rtl)
{
    // 1. A longhand's own name.
    std::string normalized = normalize_property_name(name);
    if (auto hit = longhand_id(normalize_property_name(normalized)))
        return hit;

    // 2. A logical name's physical name.
    std::string_view start = rtl ? "right" : "left";
    std::string_view end = rtl ? "left" : "right";
    // Translates a logical side. Block sides do not depend on rtl, while inline sides swap with
    // it.
    auto side = [&](std::string_view word) -> std::optional<std::string_view> {
        if (word == "block-start")
            return "top";
        if (word == "block-end")
            return "bottom";
        if (word == "inline-start")
            return start;
        if (word == "inline-end")
            return end;
        return std::nullopt;
    };
    // Names that do not follow the prefix, side, tail pattern handled below. "start" and "end" in
    // the second column are placeholders, replaced by left or right in the loop.
    static constexpr std::pair<std::string_view, std::string_view> whole_names[] = { { "block-size", "height" },
        { "inline-size", "width" }, { "min-block-size", "min-height" }, { "max-block-size", "max-height" },
        { "min-inline-size", "min-width" }, { "max-inline-size", "max-width" }, { "inset-block-start", "top" },
        { "inset-block-end", "bottom" }, { "inset-inline-start", "start" }, { "inset-inline-end", "end" } };
    std::string physical_name;
    for (auto [logical, mapped] : whole_names)
        if (normalized == logical)
            physical_name = mapped == "start" ? start : mapped == "end" ? end : mapped;
    if (physical_name.empty()) {
        std::string_view whole = normalized;
        std::size_t dash = whole.find('-');
        if (dash == std::string_view::npos)
            return std::nullopt;
        std::string_view prefix = whole.substr(0, dash);
        std::string_view rest = whole.substr(dash + 1);
        // Other prefixes have no logical side names of this form, so they are refused before the
        // side is looked at.
        if (prefix != "margin" && prefix != "padding" && prefix != "border")
            return std::nullopt;
        // For a name that ends in its side: "margin-block-start" has the rest "block-start" and
        // becomes "margin-top".
        if (auto s = side(rest)) {
            physical_name = std::string(prefix) + "-" + std::string(*s);
        } else {
            // Otherwise the last dash separates the side from a tail. For
            // "border-inline-start-color" with rtl the head "inline-start" gives right and the
            // tail is "color", so the result is "border-right-color".
            std::size_t last = rest.rfind('-');
            if (last == std::string_view::npos)
                return std::nullopt;
            auto head = side(rest.substr(0, last));
            if (!head)
                return std::nullopt;
            std::string_view tail = rest.substr(last + 1);
            // The tail is not checked here; the final lookup decides whether the built name
            // exists. "border-inline-start" builds "border-left", which is a shorthand and not a
            // longhand.
            physical_name = std::string(prefix) + "-" + std::string(*head) + (tail.empty() ? "" : "-" + std::string(tail));
        }
    }

    // 3. The physical name must be a longhand.
    return longhand_id(normalize_property_name(physical_name));
}

// Picks the grammar for a normalized name. Success means just that a leading part of the value was
// read; the caller has to check that nothing is left.
std::optional<Pairs> expand_value(std::string_view name, Parser& p, bool rtl)
{
    if (name == "margin" || name == "inset")
        return box(name, p, rtl, parse::lpa_spec, wrap_lpa);
    if (name == "padding")
        return box(name, p, rtl, non_negative_lp, wrap_lp);
    // This and the tests for border-style, border-color and border-radius must stay above the
    // starts_with("border-") test, which would otherwise read their values as one width, style and
    // colour.
    if (name == "border-width")
        return box(name, p, rtl, parse::border_width_spec, [](BorderWidthSpec v) { return Specified { std::move(v) }; });
    if (name == "border-style")
        return box(name, p, rtl, parse::border_style_keyword, [](style::BorderStyle v) { return Specified { spec::BorderStyle { v } }; });
    if (name == "border-color")
        return box(name, p, rtl, parse_color, [](ColorSpec v) { return Specified { std::move(v) }; });
    if (name == "margin-block" || name == "margin-inline" || name == "inset-block" || name == "inset-inline")
        return two(name, p, rtl, parse::lpa_spec, wrap_lpa);
    if (name == "padding-block" || name == "padding-inline")
        return two(name, p, rtl, non_negative_lp, wrap_lp);
    if (name == "border-radius")
        return border_radius(p, rtl);
    if (name == "outline" || name == "border" || name.starts_with("border-"))
        return border_like(name, p, rtl); // the remaining border- names are the side shorthands
    if (name == "font")
        return font(p);
    if (name == "text-decoration")
        return text_decoration(p);
    if (name == "flex-flow")
        return flex_flow(p);
    if (name == "overflow")
        return first_and_second(name, p, rtl, overflow_specified, overflow_specified, same);
    if (name == "gap")
        return first_and_second(name, p, rtl, parse::gap, parse::gap, same);
    // `same` hands the align-items value to justify-items unchanged when one keyword is written.
    if (name == "place-items")
        return first_and_second(name, p, rtl, parse::align_items, parse::justify_items, same);
    if (name == "place-self")
        return first_and_second(name, p, rtl, parse::align_self, parse::align_self, same);
    // The two longhands store different keyword types, so a copy of the first value would not do
    // and the keyword is converted. The pointer from get is dereferenced unchecked, which relies
    // on parse::align_content producing exactly this alternative.
    if (name == "place-content")
        return first_and_second(name, p, rtl, parse::align_content, parse::justify_content, [](const Specified& first) {
            auto align = first.get<spec::Keyword<style::AlignContent>>()->value;
            return Specified { spec::Keyword<style::JustifyContent> { justify_from_align(align) } };
        });
    if (name == "grid-row" || name == "grid-column")
        return grid_row_or_column(name, p, rtl);
    if (name == "grid-area")
        return grid_area(p, rtl);
    // This grammar and the ones below get no rtl: their table rows contain neither START nor END,
    // so their longhands are the same in both directions.
    if (name == "background-position")
        return background_position(p);
    if (name == "background")
        return background(p);
    if (name == "flex")
        return flex(p);
    if (name == "list-style")
        return list_style(p);
    if (name == "grid")
        return grid(p);
    if (name == "grid-template")
        return grid_template(p);
    if (name == "transition")
        return transition(p);
    if (name == "animation")
        return animation(p);
    return std::nullopt; // "all", "columns" and names outside the table have no grammar
}

std::expected<Pairs, ExpandError> expand(std::string_view name, std::span<const css::ComponentValue> value, bool rtl)
{
    // 1. The normalized name, 2. its longhands.
    std::string normalized = normalize_property_name(name);
    // The unknown-name and columns checks come before the value is looked at, so even "columns:
    // inherit" reports NotImplemented.
    auto longhands = shorthand_longhands(normalized, rtl);
    if (!longhands)
        return std::unexpected(ExpandError::NotShorthand);

    // 3. columns is recognised and not supported.
    if (normalized == "columns")
        return std::unexpected(ExpandError::NotImplemented);

    // 4. A CSS-wide keyword sets every longhand.
    Parser p(value);
    // The same parser is used again in step 7, so parse_css_wide has to leave the cursor at the
    // start when it finds no keyword.
    if (auto keyword = parse_css_wide(p)) {
        Pairs out;
        for (LonghandId longhand : *longhands)
            out.emplace_back(longhand, Specified { spec::CssWide { *keyword } });
        return out;
    }

    // 5. all takes nothing else.
    if (normalized == "all")
        return std::unexpected(ExpandError::Invalid);

    // 6. A value holding var() is kept whole for every longhand, expanded again per element.
    if (std::any_of(value.begin(), value.end(), [](const css::ComponentValue& v) { return contains_var(v); })) {
        Pairs out;
        // The grammar cannot run until var() is replaced, so each longhand gets the shorthand's
        // name and a full copy of the tokens. "margin: var(--a) 2px" gives four such entries, all
        // holding "margin" and the same tokens.
        for (LonghandId longhand : *longhands)
            out.emplace_back(longhand, Specified { spec::Unparsed { normalized, { value.begin(), value.end() } } });
        return out;
    }

    // 7. The shorthand's grammar over the whole value.
    auto pairs = expand_value(normalized, p, rtl);
    // This catches surplus input for all the grammars at once: "overflow: hidden scroll auto"
    // reads two keywords and fails on the third.
    if (!pairs || !p.only_whitespace_left())
        return std::unexpected(ExpandError::Invalid);
    return std::move(*pairs);
}

} // namespace hv::web::values::shorthands
