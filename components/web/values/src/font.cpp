/*
 * Parses, computes and serializes the font and inline text properties. The functions in `parse`
 * turn tokens into specified values, those in `apply` compute these into a ComputedStyle, and
 * those in `serialize::font_row` write the computed fields back as text. An apply function returns
 * false and leaves the style as it was when the value has the wrong type or cannot be computed.
 * Computed lengths are integers with 64 units to the pixel, and parsed numbers are in millionths.
 * Font size has to be applied before line height, whose percentages refer to it.
 */
#include "hv/web/values/font.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/web/style/fonts.hpp"
#include "hv/web/values/box.hpp"

namespace hv::web::values {

using style::ComputedStyle;

namespace {

// Pixel sizes of the absolute-size keywords: the usual column and the monospace one.
constexpr std::int32_t absolute_sizes[8][2] = { { 9, 9 }, { 10, 10 }, { 13, 11 }, { 16, 13 }, { 18, 15 }, { 24, 20 }, { 32, 26 },
    { 48, 39 } };

std::int32_t absolute_size(std::uint8_t index, bool monospace)
{
    // An index above 7 uses the last row. Multiplying by 64 turns pixels into units: index 3
    // (medium) is 16px or 1024 units, and 13px or 832 units in the monospace column.
    return absolute_sizes[std::min<std::uint8_t>(index, 7)][monospace ? 1 : 0] * 64;
}

// A percentage in hundredths of `basis`, truncated toward zero and clamped.
std::int32_t percent_of(i128 hundredths, std::int32_t basis) { return clamp_length(hundredths * basis / 10000); }

// A length-percentage resolved to a length against a percentage basis: what font-size
// and line-height compute to. None when a calc() fails or leaves a number.
std::optional<std::int32_t> resolve_length(const LpSpec& spec, const LengthContext& context, std::int32_t basis)
{
    // Handles the three forms in turn: a plain length, a percentage, and otherwise a calc() tree.
    // `context` serves the lengths and `basis` the percentages, and the caller chooses both.
    if (const auto* length = std::get_if<Length>(&spec.value))
        return micro_px_to_units(length->to_micro_px(context));
    // Dividing by 10000 takes millionths of a percent to hundredths. 150% is 150000000, which
    // becomes 15000; with a basis of 1024 units the result is 15000 * 1024 / 10000 = 1536.
    if (const auto* percentage = std::get_if<LpSpec::Percentage>(&spec.value))
        return percent_of(sat_i32(round_div(percentage->number.value, 10000)), basis);
    auto value = std::get<CalcNode>(spec.value).eval(context);
    if (!value || value->has_number)
        return std::nullopt;
    // Length and percentage parts are converted separately and added in 128 bits, so the sum
    // cannot overflow before the final clamp.
    auto term = [&](i128 micro_px, i128 percent_millionths) -> i128 {
        return static_cast<i128>(micro_px_to_units(micro_px)) + percent_of(sat_i32(round_div(percent_millionths, 10000)), basis);
    };
    i128 base = term(value->length, value->percent);
    // The upper bound is applied first and the lower one second, so the lower bound wins when they
    // cross: base 30, upper 10 and lower 20 give 10, then 20.
    if (value->upper)
        base = std::min(base, term(value->upper->first, value->upper->second));
    if (value->lower)
        base = std::max(base, term(value->lower->first, value->lower->second));
    return clamp_length(base);
}

// Expects a word that is already in lower case. These words cannot be part of an unquoted family
// name; a quoted string is not checked against them.
bool is_reserved_family_word(std::string_view lower)
{
    return lower == "inherit" || lower == "initial" || lower == "unset" || lower == "revert" || lower == "revert-layer"
        || lower == "default";
}

// The row order must match the enumerators of VerticalAlign::Kind, because the serializer uses the
// kind as an index into this table.
constexpr std::pair<std::string_view, style::VerticalAlign::Kind> vertical_align_words[] = {
    { "baseline", style::VerticalAlign::Kind::Baseline }, { "sub", style::VerticalAlign::Kind::Sub },
    { "super", style::VerticalAlign::Kind::Super }, { "text-top", style::VerticalAlign::Kind::TextTop },
    { "text-bottom", style::VerticalAlign::Kind::TextBottom }, { "middle", style::VerticalAlign::Kind::Middle },
    { "top", style::VerticalAlign::Kind::Top }, { "bottom", style::VerticalAlign::Kind::Bottom }
};

} // namespace

namespace parse {

std::optional<std::string> family_name(Parser& p)
{
    // 1. A string as written.
    if (const css::Token* s = p.expect_token(css::TokenKind::String))
        return s->text;

    // 2. A run of identifiers, joined by single spaces.
    std::string name;
    // Marks the place after the last accepted word. The token that ends the run may already have
    // been consumed, so the cursor goes back here. "Times New Roman, serif" gives "Times New
    // Roman" with the comma still unread.
    std::size_t end = p.position();
    for (;;) {
        const css::Token* t = p.expect_token(css::TokenKind::Ident);
        // A reserved word ends the name without joining it. If it comes first, the name stays
        // empty, the cursor returns to the start and the result is nullopt.
        if (!t || is_reserved_family_word(ascii::to_lower(t->text)))
            break;
        if (!name.empty())
            name += ' ';
        name += t->text;
        end = p.position();
    }
    p.restore(end);
    if (name.empty())
        return std::nullopt;
    return name;
}

std::optional<std::vector<std::string>> font_family_list(Parser& p)
{
    // A list can fail after some names were read, so the start is kept and restored for the
    // caller.
    std::size_t start = p.position();
    auto read = [](Parser& q) { return family_name(q); };
    auto names = p.comma_list(read);
    if (!names)
        p.restore(start);
    return names;
}

std::optional<FontSizeSpec> font_size_spec(Parser& p)
{
    // The position in this list is the index stored in FontSizeSpec and later the row of
    // absolute_sizes, so both must keep the same order.
    static constexpr std::string_view absolute[] = { "xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large",
        "xxx-large" };
    std::size_t start = p.position();
    if (auto word = p.expect_ident_lower()) {
        if (*word == "larger")
            return FontSizeSpec { FontSizeSpec::Kind::Larger, std::nullopt, 0 };
        if (*word == "smaller")
            return FontSizeSpec { FontSizeSpec::Kind::Smaller, std::nullopt, 0 };
        // An alias for the last keyword, xxx-large, hence the same index 7.
        if (*word == "-webkit-xxx-large")
            return FontSizeSpec { FontSizeSpec::Kind::Absolute, std::nullopt, 7 };
        for (std::uint8_t i = 0; i < std::size(absolute); ++i)
            if (*word == absolute[i])
                return FontSizeSpec { FontSizeSpec::Kind::Absolute, std::nullopt, i };
        // An unknown word is put back so that parse_lp starts from the same token.
        p.restore(start);
    }
    if (auto lp = parse_lp(p, AllowNegative::No, AllowPercent::Yes))
        return FontSizeSpec { FontSizeSpec::Kind::Lp, std::move(lp), 0 };
    return std::nullopt;
}

std::optional<FontWeightSpec> font_weight_spec(Parser& p)
{
    std::size_t start = p.position();
    if (auto word = p.expect_ident_lower()) {
        if (*word == "normal")
            return FontWeightSpec { FontWeightSpec::Kind::Absolute, 400 };
        if (*word == "bold")
            return FontWeightSpec { FontWeightSpec::Kind::Absolute, 700 };
        if (*word == "bolder")
            return FontWeightSpec { FontWeightSpec::Kind::Bolder, 0 };
        if (*word == "lighter")
            return FontWeightSpec { FontWeightSpec::Kind::Lighter, 0 };
        // An unknown word is put back, which the font shorthand depends on: in "large serif" the
        // word must still be there for the size reader.
        p.restore(start);
        return std::nullopt;
    }
    auto n = parse_number_spec(p);
    // The bounds are 1 and 1000 in millionths. They also keep the rounded weight below within 16
    // bits.
    if (!n || n->value < 1000000 || n->value > 1000000000) {
        p.restore(start);
        return std::nullopt;
    }
    // Adding half before dividing rounds to the nearest whole weight: 450.5 becomes 451.
    return FontWeightSpec { FontWeightSpec::Kind::Absolute, static_cast<std::uint16_t>((n->value + 500000) / 1000000) };
}

std::optional<LineHeightSpec> line_height_spec(Parser& p)
{
    std::size_t start = p.position();

    // 1. normal, then a plain non-negative number.
    if (p.expect_ident("normal"))
        return LineHeightSpec { LineHeightSpec::Kind::Normal, std::nullopt, {} };
    // Bare numbers are taken before lengths are tried, so "line-height: 0" is kept as a factor and
    // not as a length.
    if (const css::Token* t = p.expect_token(css::TokenKind::Number)) {
        if (t->number.value >= 0)
            return LineHeightSpec { LineHeightSpec::Kind::Number, std::nullopt, t->number };
        // A negative number is put back, and the readers below refuse it in turn.
        p.restore(start);
    }

    // 2. A length or percentage, then a math function giving a number.
    if (auto lp = parse_lp(p, AllowNegative::No, AllowPercent::Yes))
        return LineHeightSpec { LineHeightSpec::Kind::Lp, std::move(lp), {} };
    if (auto n = parse_number_spec(p); n && n->value >= 0)
        return LineHeightSpec { LineHeightSpec::Kind::Number, std::nullopt, *n };
    p.restore(start);
    return std::nullopt;
}

// This and the three functions after it wrap the typed readers above as Specified values. The font
// shorthand calls the typed readers directly because it fills its own longhands.
std::optional<Specified> font_family(Parser& p)
{
    auto names = font_family_list(p);
    return names ? std::optional(Specified { spec::FontFamily { std::move(*names) } }) : std::nullopt;
}

std::optional<Specified> font_size(Parser& p)
{
    auto v = font_size_spec(p);
    return v ? std::optional(Specified { std::move(*v) }) : std::nullopt;
}

std::optional<Specified> font_weight(Parser& p)
{
    auto v = font_weight_spec(p);
    return v ? std::optional(Specified { *v }) : std::nullopt;
}

std::optional<Specified> line_height(Parser& p)
{
    auto v = line_height_spec(p);
    return v ? std::optional(Specified { std::move(*v) }) : std::nullopt;
}

std::optional<Specified> text_decoration_line(Parser& p)
{
    // "none" is represented by a value with no flag set.
    if (p.expect_ident("none"))
        return Specified { spec::TextDecorationLine {} };
    spec::TextDecorationLine line;
    bool any = false;
    for (;;) {
        std::size_t before = p.position();
        auto word = p.expect_ident_lower();
        // Points at the flag that the word sets, or is null when there is no word or an unknown
        // one.
        bool* flag = !word ? nullptr
            : *word == "underline"                 ? &line.underline
            : *word == "overline"                  ? &line.overline
            : *word == "line-through"              ? &line.line_through
                                                   : nullptr;
        // "blink" is valid but has no flag: alone it gives a line with nothing set, and it may
        // stand among the other words.
        if (word && *word == "blink") {
            any = true;
            continue;
        }
        // Ends at an unknown word or at a repeated one, and puts it back. In "underline dotted"
        // the second word is then free for the style reader of text-decoration.
        if (!flag || *flag) {
            p.restore(before);
            break;
        }
        *flag = true;
        any = true;
    }
    return any ? std::optional(Specified { line }) : std::nullopt;
}

// "normal" is stored as an empty length, which `spacing` turns into 0. Negative lengths are
// accepted, percentages are not.
std::optional<Specified> length_or_normal(Parser& p)
{
    if (p.expect_ident("normal"))
        return Specified { spec::LengthOrNormal {} };
    auto lp = parse_lp(p, AllowNegative::Yes, AllowPercent::No);
    return lp ? std::optional(Specified { spec::LengthOrNormal { std::move(lp) } }) : std::nullopt;
}

std::optional<Specified> vertical_align(Parser& p)
{
    std::size_t start = p.position();
    if (auto word = p.expect_ident_lower()) {
        for (auto [text, kind] : vertical_align_words)
            if (*word == text)
                return Specified { VerticalAlignSpec { kind, std::nullopt } };
        // An identifier outside the table fails at once; a length is tried just when the value
        // does not start with an identifier.
        p.restore(start);
        return std::nullopt;
    }
    auto lp = parse_lp(p, AllowNegative::Yes, AllowPercent::Yes);
    return lp ? std::optional(Specified { VerticalAlignSpec { style::VerticalAlign::Kind::LengthPercentage, std::move(lp) } })
              : std::nullopt;
}

} // namespace parse

namespace apply {

// Compares the whole serialized family list, so it holds for a lone monospace in any letter case,
// but not for a list such as "Courier, monospace".
bool is_monospace_family(std::string_view family) { return family.size() == 9 && ascii::equal_ignoring_case(family, "monospace"); }

bool font_family(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    const auto* family = v.get<spec::FontFamily>();
    if (!family)
        return false;

    // 1. The family text and typeface.
    bool was_monospace = is_monospace_family(st.font.family);
    // The old family is tested above before this line overwrites it; the comparison below needs
    // both states.
    st.font.family = style::fonts::serialize_family_list(family->names);
    st.font.typeface = style::fonts::resolve_family_in(family->names, c.font_matching != 0);

    // 2. A keyword size follows a change between monospace and other families.
    bool monospace = is_monospace_family(st.font.family);
    // A size keyword is looked up again in the other column: medium goes from 1024 to 832 units
    // when the family becomes monospace. font_size uses the family set at its time, so family and
    // size may be applied in either order. Sizes given as lengths have no keyword and stay.
    if (monospace != was_monospace && st.font_size_keyword)
        st.font.size = absolute_size(*st.font_size_keyword, monospace);
    return true;
}

bool font_size(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    const auto* size = v.get<FontSizeSpec>();
    if (!size)
        return false;
    // Without a parent, the initial style's size is the basis for larger, smaller and percentages.
    std::int32_t parent = c.parent ? c.parent->font.size : ComputedStyle::initial().font.size;
    // Stays empty for all but the absolute keywords. Storing it below thus clears an earlier
    // keyword, and a later family change leaves the size alone.
    std::optional<std::uint8_t> keyword;
    std::int32_t result = 0;
    switch (size->kind) {
    case FontSizeSpec::Kind::Absolute:
        keyword = size->index;
        result = absolute_size(size->index, is_monospace_family(st.font.family));
        break;
    // larger is 12/10 of the parent and smaller is 10/12, so 640 units become 768 and 768 become
    // 640. The product is formed in 128 bits so that a very large parent size cannot overflow.
    case FontSizeSpec::Kind::Larger: result = clamp_length(round_div(static_cast<i128>(parent) * 12, 10)); break;
    case FontSizeSpec::Kind::Smaller: result = clamp_length(round_div(static_cast<i128>(parent) * 10, 12)); break;
    case FontSizeSpec::Kind::Lp: {
        // Font-relative lengths use the parent's context, as the element's own size is what is
        // being computed here.
        auto length = resolve_length(*size->lp, c.parent_lengths, parent);
        if (!length)
            return false;
        // The parser refuses plain negative sizes, but a calc() can still come out below zero, so
        // it is raised to 0.
        result = std::max(*length, 0);
        break;
    }
    }
    st.font.size = result;
    st.font_size_keyword = keyword;
    return true;
}

bool font_weight(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    const auto* weight = v.get<FontWeightSpec>();
    if (!weight)
        return false;
    std::uint16_t w = c.parent ? c.parent->font.weight : ComputedStyle::initial().font.weight;
    switch (weight->kind) {
    case FontWeightSpec::Kind::Absolute: w = weight->weight; break;
    // Relative to the parent: bolder takes 300 to 400, 400 to 700 and 700 to 900, and leaves a
    // weight above 900 as it is.
    case FontWeightSpec::Kind::Bolder: w = w < 350 ? 400 : w < 550 ? 700 : w <= 900 ? 900 : w; break;
    // The reverse steps: 400 goes to 100, 700 to 400 and 900 to 700, and a weight of 99 or less
    // stays.
    case FontWeightSpec::Kind::Lighter: w = w <= 99 ? w : w < 550 ? 100 : w < 750 ? 400 : 700; break;
    }
    st.font.weight = w;
    return true;
}

bool line_height(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    using style::LineHeight;
    const auto* lh = v.get<LineHeightSpec>();
    if (!lh)
        return false;
    switch (lh->kind) {
    case LineHeightSpec::Kind::Normal: st.line_height = LineHeight {}; return true;
    case LineHeightSpec::Kind::Number:
        // The factor is stored in thousandths, 1.5 as 1500, and is not multiplied by the font size
        // here; the serializer does that.
        st.line_height = LineHeight { LineHeight::Kind::Number, std::max(sat_i32(round_div(lh->number.value, 1000)), 0) };
        return true;
    case LineHeightSpec::Kind::Lp: break;
    }
    // Percentages refer to the element's own font size, so st.font.size must already be final at
    // this point.
    auto length = resolve_length(*lh->lp, c.lengths, st.font.size);
    if (!length)
        return false;
    st.line_height = LineHeight { LineHeight::Kind::Length, std::max(*length, 0) };
    return true;
}

bool text_indent(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    auto lp = lp_value(v, c.lengths, NonNegative::No);
    if (!lp)
        return false;
    st.text_indent = *lp;
    return true;
}

bool text_decoration_line(ComputedStyle& st, const Specified& v, const ComputeContext&)
{
    const auto* line = v.get<spec::TextDecorationLine>();
    if (!line)
        return false;
    st.text_decoration.underline = line->underline;
    st.text_decoration.overline = line->overline;
    st.text_decoration.line_through = line->line_through;
    return true;
}

// Keeps two cases apart: nullopt means a wrong type or a length that cannot be computed, while 0
// is the valid result for "normal".
static std::optional<std::int32_t> spacing(const Specified& v, const LengthContext& context)
{
    const auto* s = v.get<spec::LengthOrNormal>();
    if (!s)
        return std::nullopt;
    if (!s->lp)
        return 0;
    return s->lp->compute_length(context);
}

bool letter_spacing(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    auto units = spacing(v, c.lengths);
    if (units)
        st.letter_spacing = *units;
    return units.has_value();
}

bool word_spacing(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    auto units = spacing(v, c.lengths);
    if (units)
        st.word_spacing = *units;
    return units.has_value();
}

bool vertical_align(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    const auto* va = v.get<VerticalAlignSpec>();
    if (!va)
        return false;
    // An empty `lp` marks a keyword value; otherwise the keyword field is ignored and the length
    // or percentage is computed, negative values included.
    if (!va->lp) {
        st.vertical_align = style::VerticalAlign { va->keyword, {} };
        return true;
    }
    auto lp = compute_lp(*va->lp, c.lengths, NonNegative::No);
    if (!lp)
        return false;
    st.vertical_align = style::VerticalAlign { style::VerticalAlign::Kind::LengthPercentage, *lp };
    return true;
}

bool tab_size(ComputedStyle& st, const Specified& v, const ComputeContext&)
{
    const auto* n = v.get<Number>();
    if (!n)
        return false;
    // Rounded to a whole number and clamped before the cast, since a plain cast to 8 bits would
    // turn 300 into 44.
    st.tab_size = static_cast<std::uint8_t>(std::clamp(sat_i32(round_div(n->value, 1000000)), 0, 255));
    return true;
}

} // namespace apply

namespace serialize::font_row {

std::string font_family(const ComputedStyle& s)
{
    // Without a family the typeface's own name, written as a family so that it reads
    // back as the same text.
    return s.font.family.empty() ? style::fonts::serialize_family(text::family_name(s.font.typeface)) : s.font.family;
}

std::string font_size(const ComputedStyle& s) { return px(s.font.size); }
std::string font_weight(const ComputedStyle& s) { return std::to_string(s.font.weight); }

std::string line_height(const ComputedStyle& s)
{
    switch (s.line_height.kind) {
    case style::LineHeight::Kind::Normal: return "normal";
    case style::LineHeight::Kind::Number:
        // Gives the resulting length and not the factor: 1500 thousandths at a font size of 1024
        // units is 1536 units, or 24px.
        return px(clamp_length(round_div(static_cast<i128>(s.line_height.value) * s.font.size, 1000)));
    case style::LineHeight::Kind::Length: break;
    }
    return px(s.line_height.value);
}

std::string text_indent(const ComputedStyle& s) { return lp(s.text_indent); }

std::string text_decoration_line(const ComputedStyle& s)
{
    std::string out;
    // The words come out in this fixed order, whatever order the declaration used.
    for (auto [set, word] : { std::pair { s.text_decoration.underline, "underline" }, std::pair { s.text_decoration.overline, "overline" },
             std::pair { s.text_decoration.line_through, "line-through" } })
        if (set)
            out += (out.empty() ? "" : " ") + std::string(word);
    return out.empty() ? "none" : out;
}

// Zero is written as "normal" here, while word_spacing below writes it as a pixel length.
std::string letter_spacing(const ComputedStyle& s) { return s.letter_spacing == 0 ? "normal" : px(s.letter_spacing); }
std::string word_spacing(const ComputedStyle& s) { return px(s.word_spacing); }

std::string vertical_align(const ComputedStyle& s)
{
    // Must be tested first, because the word table has no row for this kind and the index below
    // would not be valid.
    if (s.vertical_align.kind == style::VerticalAlign::Kind::LengthPercentage)
        return lp(s.vertical_align.value);
    return std::string(vertical_align_words[static_cast<std::size_t>(s.vertical_align.kind)].first);
}

// The 8-bit value is promoted to int, so the output is decimal digits and not a character.
std::string tab_size(const ComputedStyle& s) { return std::to_string(s.tab_size); }

} // namespace serialize::font_row

} // namespace hv::web::values
