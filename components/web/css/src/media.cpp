/*
 * Turns media query text into conditions, evaluates them against a MediaEnvironment and writes
 * them back as text. Parsing splits the component values at top-level commas, reads each piece as
 * an optional media type plus a condition, and descends through parse_condition and
 * parse_in_parens, which call each other for nested parentheses. Numeric values are held as
 * integers in millionths. Evaluation has three results, true, false and unknown (nullopt); unknown
 * passes up through the tree until MediaQuery::evaluate turns it into no match. Contents of
 * parentheses that fit no known form are kept as text instead of failing the query.
 */
#include "hv/web/css/media.hpp"

#include <charconv>
#include <limits>

#include "hv/base/ascii.hpp"
#include "hv/web/css/parser.hpp"
#include "condition_chain.hpp"

namespace hv::web::css {

namespace {

// Fixed-point scale: 1.5 is held as 1500000. Whole environment numbers such as the width must be
// multiplied by it before they are compared with a parsed value.
constexpr std::int64_t million = 1000000;

bool is_ws(const ComponentValue& v) { return v.is(TokenKind::Whitespace); }

void skip_ws(std::span<const ComponentValue> values, std::size_t& pos)
{
    while (pos < values.size() && is_ws(values[pos]))
        ++pos;
}

// Takes pos by value, so the caller's position stays where it was. The parsers use it to reject a
// condition that is followed by anything but whitespace.
bool only_ws_from(std::span<const ComponentValue> values, std::size_t pos)
{
    skip_ws(values, pos);
    return pos >= values.size();
}

// Null both past the end and for a value that is not an identifier token, so callers need a single
// check.
const Token* ident_at(std::span<const ComponentValue> values, std::size_t pos)
{
    if (pos >= values.size())
        return nullptr;
    const Token* t = values[pos].if_token();
    return t && t->kind == TokenKind::Ident ? t : nullptr;
}

// A function counts as well as a "(" block, because parse_in_parens accepts both as a condition.
bool opens_condition(const ComponentValue& v) { return v.if_function() || v.is_block(TokenKind::OpenParen); }

// v * multiplier / divisor; the product saturates at the limit of v's sign.
std::int64_t scale(std::int64_t v, std::int64_t multiplier, std::int64_t divisor)
{
    // Multiplying first keeps the fraction that an early division would drop: 1pt is 1000000 * 4 /
    // 3 = 1333333. The limit is picked by the sign of v alone, so the multiplier must be positive.
    // The division truncates toward zero.
    std::int64_t product;
    if (__builtin_mul_overflow(v, multiplier, &product))
        product = v < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return product / divisor;
}

void write_millionths(std::int64_t value, std::string& out)
{
    // The magnitude is at most about 9.2e12 after the division, so fixed notation fits in 64
    // bytes. Without a precision, to_chars gives the shortest digits that read back as the same
    // double: 1500000 becomes "1.5" and 600000000 becomes "600".
    char buffer[64];
    double d = static_cast<double>(value) / 1000000.0;
    auto result = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

// The environment is the left operand, the order in which a stored comparison reads: "width >=
// 400px" arrives as Ge with a query of 400000000.
bool compare(std::int64_t environment, CompareOp op, std::int64_t query)
{
    switch (op) {
    case CompareOp::Lt: return environment < query;
    case CompareOp::Le: return environment <= query;
    case CompareOp::Eq: return environment == query;
    case CompareOp::Ge: return environment >= query;
    case CompareOp::Gt: return environment > query;
    }
    return false;
}

// Aspect ratios are compared by cross products of a pixel count and a 64-bit value in millionths,
// which may not fit in 64 bits.
bool compare_wide(__int128 environment, CompareOp op, __int128 query)
{
    switch (op) {
    case CompareOp::Lt: return environment < query;
    case CompareOp::Le: return environment <= query;
    case CompareOp::Eq: return environment == query;
    case CompareOp::Ge: return environment >= query;
    case CompareOp::Gt: return environment > query;
    }
    return false;
}

std::optional<bool> evaluate_boolean(const std::string& name, const MediaEnvironment& env)
{
    // Names are compared exactly, so they must already be in lower case, as feature_forms makes
    // them. A feature that measures something is true when the measure is not zero.
    if (name == "width" || name == "device-width")
        return env.width != 0;
    if (name == "height" || name == "device-height")
        return env.height != 0;
    if (name == "aspect-ratio" || name == "device-aspect-ratio")
        return env.width != 0 && env.height != 0;
    if (name == "color" || name == "resolution" || name == "orientation" || name == "color-gamut" || name == "display-mode" || name == "prefers-color-scheme")
        return true;
    // Fixed answers. For monochrome it agrees with evaluate_compare, which compares the query with
    // 0.
    if (name == "monochrome" || name == "grid" || name == "forced-colors" || name == "inverted-colors" || name == "prefers-contrast")
        return false;
    if (name == "hover" || name == "any-hover")
        return env.hover;
    if (name == "pointer" || name == "any-pointer")
        return env.pointer != PointerKind::None;
    if (name == "prefers-reduced-motion")
        return env.reduced_motion;
    // An unlisted name is unknown rather than false. The difference shows under "not": negated
    // false would match, while negated unknown stays unknown.
    return std::nullopt;
}

std::optional<bool> evaluate_keyword(const std::string& name, const std::string& word, const MediaEnvironment& env)
{
    // A listed name with an unlisted word leaves its branch and ends at the final nullopt, just as
    // an unlisted name does.
    if (name == "orientation") {
        // A square viewport is portrait: at 500 by 500 the width is not greater, and the height
        // test includes equality, so exactly one of the two words holds.
        if (word == "landscape")
            return env.width > env.height;
        if (word == "portrait")
            return env.height >= env.width;
    } else if (name == "prefers-color-scheme") {
        if (word == "dark")
            return env.prefers_dark;
        if (word == "light")
            return !env.prefers_dark;
    } else if (name == "prefers-reduced-motion") {
        if (word == "reduce")
            return env.reduced_motion;
        if (word == "no-preference")
            return !env.reduced_motion;
    } else if (name == "hover" || name == "any-hover") {
        if (word == "hover")
            return env.hover;
        if (word == "none")
            return !env.hover;
    } else if (name == "pointer" || name == "any-pointer") {
        if (word == "none")
            return env.pointer == PointerKind::None;
        if (word == "coarse")
            return env.pointer == PointerKind::Coarse;
        if (word == "fine")
            return env.pointer == PointerKind::Fine;
    } else if (name == "display-mode") {
        if (word == "browser")
            return env.display_mode == DisplayMode::Browser;
        if (word == "minimal-ui")
            return env.display_mode == DisplayMode::MinimalUi;
        if (word == "standalone")
            return env.display_mode == DisplayMode::Standalone;
        if (word == "fullscreen")
            return env.display_mode == DisplayMode::Fullscreen;
    }
    return std::nullopt;
}

std::optional<bool> evaluate_compare(const MediaFeature::Compare& c, const MediaEnvironment& env)
{
    // At most one of the pointers below is set, the one for the alternative that the value holds.
    // A value of the wrong type, as in "(width: red)", therefore ends as unknown and not as false.
    const std::string& name = c.name;
    const auto* length = std::get_if<FeatureValue::Length>(&c.value.value);
    const auto* number = std::get_if<Number>(&c.value.value);
    const auto* ratio = std::get_if<FeatureValue::Ratio>(&c.value.value);
    const auto* resolution = std::get_if<FeatureValue::Resolution>(&c.value.value);
    const auto* ident = std::get_if<FeatureValue::Ident>(&c.value.value);

    // The width is widened before the multiplication so that the product is computed in 64 bits:
    // 1000 pixels become 1000000000.
    if (name == "width" || name == "device-width")
        return length ? std::optional(compare(std::int64_t { env.width } * million, c.op, length->micro_px)) : std::nullopt;
    if (name == "height" || name == "device-height")
        return length ? std::optional(compare(std::int64_t { env.height } * million, c.op, length->micro_px)) : std::nullopt;
    // No scaling here, so env.resolution has to be in millionths already.
    if (name == "resolution")
        return resolution ? std::optional(compare(env.resolution, c.op, resolution->micro_dppx)) : std::nullopt;
    if (name == "aspect-ratio" || name == "device-aspect-ratio") {
        std::int64_t a, b;
        // A plain number is read as a ratio over 1, so 1.5 gives a = 1500000 and b = 1000000. For
        // 16/9 at 1920 by 1080 both cross products below are 17280000000, so Eq holds.
        if (ratio)
            a = ratio->numerator, b = ratio->denominator;
        else if (number)
            a = number->value, b = million;
        else
            return std::nullopt;
        // A zero denominator leaves no ratio to compare with, so the answer is unknown and the
        // negated feature does not match either.
        if (b == 0)
            return std::nullopt;
        // width / height against a / b, exactly: width * b against height * a.
        return compare_wide(static_cast<__int128>(env.width) * b, c.op, static_cast<__int128>(env.height) * a);
    }
    // The depth is a fixed 8, which fits the constant true that evaluate_boolean gives for
    // "color".
    if (name == "color")
        return number ? std::optional(compare(8 * million, c.op, number->value)) : std::nullopt;
    if (name == "monochrome")
        return number ? std::optional(compare(0, c.op, number->value)) : std::nullopt;
    // Keywords have no order, so a comparison such as "(min-orientation: landscape)" stays
    // unknown.
    if (ident && c.op == CompareOp::Eq)
        return evaluate_keyword(name, ident->text, env);
    return std::nullopt;
}

std::optional<CompareOp> operator_at(std::span<const ComponentValue* const> items, std::size_t i, bool allow_equals, std::size_t& length)
{
    const ComponentValue& v = *items[i];
    // "<=" arrives as two separate delimiters, so the following item decides between Lt and Le.
    // The length tells the caller how many items the operator takes up.
    bool followed_by_equals = i + 1 < items.size() && items[i + 1]->is_delim('=');
    length = 1;
    if (v.is_delim('<')) {
        if (followed_by_equals) {
            length = 2;
            return CompareOp::Le;
        }
        return CompareOp::Lt;
    }
    if (v.is_delim('>')) {
        if (followed_by_equals) {
            length = 2;
            return CompareOp::Ge;
        }
        return CompareOp::Gt;
    }
    if (allow_equals && v.is_delim('='))
        return CompareOp::Eq;
    return std::nullopt;
}

struct FoundOperator {
    std::size_t index;
    std::size_t length;
    CompareOp op;
};

std::vector<FoundOperator> find_operators(std::span<const ComponentValue* const> items, bool allow_equals)
{
    std::vector<FoundOperator> found;
    for (std::size_t i = 0; i < items.size();) {
        std::size_t length = 1;
        // Advancing by the length keeps the "=" of "<=" from being found again as an Eq. The
        // results are in rising order and never overlap, which feature_forms relies on when it
        // subtracts their indexes.
        if (auto op = operator_at(items, i, allow_equals, length)) {
            found.push_back({ i, length, *op });
            i += length;
        } else {
            ++i;
        }
    }
    return found;
}

std::optional<FeatureValue> value_of(std::span<const ComponentValue* const> items)
{
    // parse_value needs a contiguous run, while items holds pointers, so the values are copied. An
    // empty run gives no value.
    std::vector<ComponentValue> copy;
    for (const ComponentValue* v : items)
        copy.push_back(*v);
    return parse_value(copy);
}

MediaCondition feature_condition(MediaFeature feature)
{
    MediaCondition c;
    c.kind = MediaCondition::Kind::Feature;
    c.feature = std::move(feature);
    return c;
}

MediaCondition general(std::string text)
{
    MediaCondition c;
    c.kind = MediaCondition::Kind::General;
    c.text = std::move(text);
    return c;
}

MediaCondition compare_feature(std::string name, CompareOp op, FeatureValue value)
{
    return feature_condition(MediaFeature { MediaFeature::Compare { std::move(name), op, std::move(value) } });
}

// The feature forms of a "(...)" block: boolean, "name: value", one-sided and
// two-sided ranges. None when the contents are none of them.
std::optional<MediaCondition> feature_forms(std::span<const ComponentValue> inner)
{
    std::vector<const ComponentValue*> items;
    // Dropping whitespace lets the forms below go by position and count: "( width : 600px )"
    // becomes three items. The pointers refer into inner, which has to outlive them.
    for (const ComponentValue& v : inner) {
        if (!is_ws(v))
            items.push_back(&v);
    }
    std::span<const ComponentValue* const> all(items);

    // 1. "(name)".
    if (items.size() == 1) {
        if (const Token* t = items[0]->if_token(); t && t->kind == TokenKind::Ident)
            return feature_condition(MediaFeature { MediaFeature::Boolean { ascii::to_lower(t->text) } });
    } else if (items.size() > 2 && items[1]->is(TokenKind::Colon)) {
        // 2. "(name: value)", with "min-" and "max-".
        const Token* t = items[0]->if_token();
        if (t && t->kind == TokenKind::Ident) {
            if (auto value = value_of(all.subspan(2))) {
                std::string name = ascii::to_lower(t->text);
                CompareOp op = CompareOp::Eq;
                // The prefix turns into the operator: "min-width: 400px" is stored as width Ge
                // 400px, exactly like "width >= 400px", so evaluation never sees a prefix.
                if (name.starts_with("min-")) {
                    op = CompareOp::Ge;
                    name.erase(0, 4);
                } else if (name.starts_with("max-")) {
                    op = CompareOp::Le;
                    name.erase(0, 4);
                }
                return compare_feature(std::move(name), op, std::move(*value));
            }
        }
    } else {
        // 3. One operator: "(name op value)" or "(value op name)".
        std::vector<FoundOperator> ops = find_operators(all, true);
        if (ops.size() == 1) {
            const FoundOperator& op = ops[0];
            auto before = all.subspan(0, op.index);
            auto after = all.subspan(op.index + op.length);
            // Only a side made of one token can be the name, and the left side is tried first: in
            // "(orientation = landscape)" both sides are identifiers and orientation becomes the
            // name.
            const Token* first = before.size() == 1 ? before[0]->if_token() : nullptr;
            const Token* last = after.size() == 1 ? after[0]->if_token() : nullptr;
            if (first && first->kind == TokenKind::Ident) {
                if (op.op != CompareOp::Eq || after.size() == 1) {
                    if (auto value = value_of(after))
                        return compare_feature(ascii::to_lower(first->text), op.op, std::move(*value));
                }
            } else if (last && last->kind == TokenKind::Ident) {
                // The name is stored on the left, so the operator is mirrored: "400px <= width"
                // becomes width Ge 400px.
                if (auto value = value_of(before))
                    return compare_feature(ascii::to_lower(last->text), reversed(op.op), std::move(*value));
            }
        }
    }

    // 4. Two-sided: "(value op name op value)", both operators pointing the same way.
    std::vector<FoundOperator> ops = find_operators(all, false);
    if (ops.size() != 2)
        return std::nullopt;
    const FoundOperator& first = ops[0];
    const FoundOperator& second = ops[1];
    // The subtraction cannot wrap, as the operators are ordered and do not overlap. In "400px <=
    // width < 800px" they start at items 1 (length 2) and 4, so between is 4 - 3 = 1, the name
    // alone.
    std::size_t between = second.index - (first.index + first.length);
    const Token* name = between == 1 ? items[first.index + first.length]->if_token() : nullptr;
    if (!name || name->kind != TokenKind::Ident)
        return std::nullopt;
    auto down = [](CompareOp op) { return op == CompareOp::Lt || op == CompareOp::Le; };
    // Operators that point different ways, as in "400px < width > 300px", make no range.
    if (down(first.op) != down(second.op))
        return std::nullopt;
    auto value1 = value_of(all.subspan(0, first.index));
    auto value2 = value_of(all.subspan(second.index + second.length));
    if (!value1 || !value2)
        return std::nullopt;
    MediaCondition both;
    both.kind = MediaCondition::Kind::And;
    std::string lower = ascii::to_lower(name->text);
    // A range becomes two one-sided comparisons under And: "400px <= width < 800px" gives width Ge
    // 400px and width Lt 800px.
    both.children.push_back(compare_feature(lower, reversed(first.op), std::move(*value1)));
    both.children.push_back(compare_feature(lower, second.op, std::move(*value2)));
    return both;
}

} // namespace

// The result is a view into the same storage, so it lives no longer than the input's values. Input
// of whitespace alone gives an empty span.
std::span<const ComponentValue> trim_ws(std::span<const ComponentValue> values)
{
    std::size_t begin = 0, end = values.size();
    while (begin < end && is_ws(values[begin]))
        ++begin;
    while (end > begin && is_ws(values[end - 1]))
        --end;
    return values.subspan(begin, end - begin);
}

std::string serialize(std::span<const ComponentValue> values) { return component_values_to_string(values); }

std::optional<FeatureValue> parse_value(std::span<const ComponentValue> values)
{
    // The forms are told apart by count, so whitespace must be gone already: "16 / 9" with its
    // spaces would be five values and be refused. feature_forms strips it.
    if (values.size() == 3) {
        const Token* a = values[0].if_token();
        const Token* b = values[2].if_token();
        // Negative parts are refused, but zero is let through; a zero denominator is dealt with in
        // evaluate_compare.
        if (a && b && a->kind == TokenKind::Number && values[1].is_delim('/') && b->kind == TokenKind::Number && a->number.value >= 0 && b->number.value >= 0)
            return FeatureValue { FeatureValue::Ratio { a->number.value, b->number.value } };
        return std::nullopt;
    }
    if (values.size() != 1)
        return std::nullopt;
    const Token* t = values[0].if_token();
    if (!t)
        return std::nullopt;
    if (t->kind == TokenKind::Ident)
        return FeatureValue { FeatureValue::Ident { ascii::to_lower(t->text) } };
    if (t->kind == TokenKind::Number)
        return FeatureValue { t->number };
    if (t->kind != TokenKind::Dimension || t->unit().empty())
        return std::nullopt;
    std::string unit = ascii::to_lower(t->unit());
    std::int64_t v = t->number.value;
    using L = FeatureValue::Length;
    using R = FeatureValue::Resolution;
    // 96 dots per inch are one dot per px: 96000000 / 96 = 1000000.
    if (unit == "dpi")
        return FeatureValue { R { v / 96 } };
    if (unit == "dppx" || unit == "x")
        return FeatureValue { R { v } };
    if (unit == "dpcm")
        return FeatureValue { R { scale(v, 254, 9600) } };
    if (unit == "px")
        return FeatureValue { L { v } };
    // Font-relative units use a fixed 16px, so the result does not depend on any element's font
    // size.
    if (unit == "em" || unit == "rem" || unit == "pc")
        return FeatureValue { L { scale(v, 16, 1) } };
    if (unit == "in")
        return FeatureValue { L { scale(v, 96, 1) } };
    // An inch is 2.54cm or 96px, so 2.54cm gives 2540000 * 9600 / 254 = 96000000. "mm" and "q" use
    // the same factor divided by 10 and by 40.
    if (unit == "cm")
        return FeatureValue { L { scale(v, 9600, 254) } };
    if (unit == "mm")
        return FeatureValue { L { scale(v, 960, 254) } };
    if (unit == "q")
        return FeatureValue { L { scale(v, 240, 254) } };
    if (unit == "pt")
        return FeatureValue { L { scale(v, 4, 3) } };
    // With an unknown unit feature_forms finds no feature, and parse_in_parens then keeps the
    // parentheses as text.
    return std::nullopt;
}

std::optional<MediaCondition> parse_in_parens(std::span<const ComponentValue> values, std::size_t& pos)
{
    // 1-2. A function is kept as text; a token or a block of another kind fails.
    if (pos >= values.size())
        return std::nullopt;
    // The position moves on before the value is checked, so after a failure pos no longer points
    // at the value that caused it.
    const ComponentValue& v = values[pos++];
    if (const auto* f = v.if_function())
        return f->too_deep ? std::nullopt : std::optional(general(f->name + "(" + serialize(f->value) + ")"));
    const auto* block = v.if_block();
    if (!block || block->open != TokenKind::OpenParen || block->too_deep)
        return std::nullopt;

    // 3-4. A nested condition, or text.
    std::span<const ComponentValue> inner = trim_ws(block->value);
    // "not" must be followed by whitespace, since "not(" would be a function. The size test guards
    // the read of inner[2].
    if (!inner.empty()
        && (inner[0].is_block(TokenKind::OpenParen)
            || (inner[0].is_ident("not") && inner.size() > 2 && is_ws(inner[1]) && inner[2].is_block(TokenKind::OpenParen)))) {
        std::size_t p = 0;
        // Each recursion goes one block deeper, so its depth is bounded by the nesting limit
        // applied when the blocks were grouped.
        auto nested = parse_condition(inner, p, true);
        if (nested && only_ws_from(inner, p))
            return nested;
        // The text is taken from the untrimmed contents, so the spacing inside the parentheses is
        // kept. It evaluates to unknown.
        return general(serialize(block->value));
    }

    // 5-7. The feature forms, or text.
    if (auto feature = feature_forms(inner))
        return feature;
    return general(serialize(block->value));
}

std::optional<MediaCondition> parse_condition(std::span<const ComponentValue> values, std::size_t& pos, bool allow_or)
{
    return parse_condition_chain<MediaCondition>(values, pos, allow_or, [](std::span<const ComponentValue> v, std::size_t& p) { return parse_in_parens(v, p); });
}

MediaQueryList MediaQueryList::parse(std::string_view text)
{
    std::vector<ComponentValue> values = parse_component_value_list(text);
    return from_values(values);
}

namespace {

MediaQuery parse_query(std::span<const ComponentValue> piece)
{
    // 1. Empty, or nested past the limit.
    if (piece.empty() || holds_too_deep(piece))
        return MediaQuery::invalid_query();

    // 2. A bare condition.
    bool bare = opens_condition(piece[0])
        || (piece[0].is_ident("not") && piece.size() > 2 && is_ws(piece[1]) && opens_condition(piece[2]));
    // For "not (...)" the word is left for parse_condition, and the negation becomes part of the
    // condition. "not screen" is no bare condition and sets negated in step 3 instead.
    if (bare) {
        std::size_t pos = 0;
        auto condition = parse_condition(piece, pos, true);
        if (!condition || !only_ws_from(piece, pos))
            return MediaQuery::invalid_query();
        MediaQuery query;
        query.condition = std::move(condition);
        return query;
    }

    // 3. "only" or "not".
    MediaQuery query;
    std::size_t pos = 0;
    if (piece[0].is_ident("only")) {
        // Matching ignores this flag; it is kept so that write can put the word back.
        query.only = true;
        pos = 1;
    } else if (piece[0].is_ident("not")) {
        query.negated = true;
        pos = 1;
    }

    // 4. The media type.
    skip_ws(piece, pos);
    const Token* type = ident_at(piece, pos);
    if (!type)
        return MediaQuery::invalid_query();
    std::string lower = ascii::to_lower(type->text);
    // These words cannot name a media type; without the test "not and (width)" would be read as a
    // query for a type called "and".
    if (lower == "only" || lower == "not" || lower == "and" || lower == "or" || lower == "layer")
        return MediaQuery::invalid_query();
    // "all" leaves media_type empty, the same state as no type at all, which evaluate takes as a
    // match.
    if (lower != "all")
        query.media_type = std::move(lower);
    ++pos;

    // 5. "and" and a condition without "or".
    skip_ws(piece, pos);
    if (pos >= piece.size())
        return query;
    // "and(" without a space is a function and not an identifier, so such a query is invalid.
    if (!piece[pos].is_ident("and"))
        return MediaQuery::invalid_query();
    ++pos;
    skip_ws(piece, pos);
    auto condition = parse_condition(piece, pos, false);
    if (!condition || !only_ws_from(piece, pos))
        return MediaQuery::invalid_query();
    query.condition = std::move(condition);
    return query;
}

} // namespace

MediaQueryList MediaQueryList::from_values(std::span<const ComponentValue> values)
{
    MediaQueryList list;
    std::span<const ComponentValue> trimmed = trim_ws(values);
    // Blank input gives an empty list, which matches every environment. "screen," is different: it
    // gives two queries, the second invalid because its piece is empty.
    if (trimmed.empty())
        return list;
    std::size_t begin = 0;
    // The loop runs one step past the last value, so the final piece is taken without a comma
    // after it. Commas inside parentheses lie within a block and do not split.
    for (std::size_t i = 0; i <= trimmed.size(); ++i) {
        if (i == trimmed.size() || trimmed[i].is(TokenKind::Comma)) {
            list.queries.push_back(parse_query(trim_ws(trimmed.subspan(begin, i - begin))));
            begin = i + 1;
        }
    }
    return list;
}

bool MediaQueryList::matches(const MediaEnvironment& environment) const
{
    if (queries.empty())
        return true;
    // One matching query is enough, so an invalid query does not spoil its neighbours.
    for (const MediaQuery& q : queries) {
        if (q.evaluate(environment))
            return true;
    }
    return false;
}

std::string MediaQueryList::to_string() const
{
    std::string out;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        if (i > 0)
            out += ", ";
        queries[i].write(out);
    }
    return out;
}

bool MediaQuery::evaluate(const MediaEnvironment& environment) const
{
    // 1. An invalid query never matches.
    if (invalid)
        return false;

    // 2-4. The media type.
    bool type_matches = !media_type || (*media_type == "print" && environment.print) || (*media_type == "screen" && !environment.print);
    // A type mismatch decides before the condition is looked at: on a screen "not print and (foo)"
    // is true although "(foo)" is unknown. A type other than "print" and "screen" mismatches
    // everywhere, so "not tv" is true.
    if (!type_matches)
        return negated;
    if (!condition)
        return !negated;

    // 5. The condition: unknown never matches, negated or not.
    std::optional<bool> result = condition->evaluate(environment);
    if (!result)
        return false;
    return negated ? !*result : *result;
}

std::optional<bool> MediaCondition::evaluate(const MediaEnvironment& environment) const
{
    switch (kind) {
    case Kind::Not: {
        // A Not must have a child; only the first one is read.
        auto r = children.front().evaluate(environment);
        return r ? std::optional(!*r) : std::nullopt;
    }
    case Kind::And: {
        bool unknown = false;
        // A false child decides at once, even after an unknown one: unknown and false give false,
        // while unknown and true give unknown.
        for (const MediaCondition& c : children) {
            auto r = c.evaluate(environment);
            if (r && !*r)
                return false;
            unknown = unknown || !r;
        }
        return unknown ? std::nullopt : std::optional(true);
    }
    case Kind::Or: {
        bool unknown = false;
        // The mirror image of And: one true child decides, and an unknown child otherwise keeps
        // the result from being false.
        for (const MediaCondition& c : children) {
            auto r = c.evaluate(environment);
            if (r && *r)
                return true;
            unknown = unknown || !r;
        }
        return unknown ? std::nullopt : std::optional(false);
    }
    case Kind::Feature: return feature.evaluate(environment);
    case Kind::General: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> MediaFeature::evaluate(const MediaEnvironment& environment) const
{
    if (const auto* b = std::get_if<Boolean>(&value))
        return evaluate_boolean(b->name, environment);
    return evaluate_compare(std::get<Compare>(value), environment);
}

bool operator==(const MediaCondition& a, const MediaCondition& b)
{
    // The helpers above fill only the fields their kind uses and leave the rest at their defaults,
    // so comparing all the fields does not set equal conditions apart.
    return a.kind == b.kind && a.children == b.children && a.feature == b.feature && a.text == b.text;
}

void FeatureValue::write(std::string& out) const
{
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // Values come out in the unit they are stored in: "2in" was stored as 192000000 and is
            // written as "192px". The last branch takes whatever alternative is left and needs it
            // to have text.
            if constexpr (std::is_same_v<V, Length>) {
                write_millionths(v.micro_px, out);
                out += "px";
            } else if constexpr (std::is_same_v<V, Number>) {
                write_millionths(v.value, out);
            } else if constexpr (std::is_same_v<V, Ratio>) {
                write_millionths(v.numerator, out);
                out += " / ";
                write_millionths(v.denominator, out);
            } else if constexpr (std::is_same_v<V, Resolution>) {
                write_millionths(v.micro_dppx, out);
                out += "dppx";
            } else {
                out += v.text;
            }
        },
        value);
}

void MediaFeature::write(std::string& out) const
{
    if (const auto* b = std::get_if<Boolean>(&value)) {
        out += b->name;
        return;
    }
    const Compare& c = std::get<Compare>(value);
    // The operator picks the form, not the way the query was spelled: "(width >= 400px)" is
    // written with "min-width". Lt and Gt have no prefix, so they use the range form.
    switch (c.op) {
    case CompareOp::Ge: out += "min-" + c.name + ": "; break;
    case CompareOp::Le: out += "max-" + c.name + ": "; break;
    case CompareOp::Eq: out += c.name + ": "; break;
    case CompareOp::Lt: out += c.name + " < "; break;
    case CompareOp::Gt: out += c.name + " > "; break;
    }
    c.value.write(out);
}

void MediaCondition::write(std::string& out) const
{
    switch (kind) {
    case Kind::Not:
        out += "not ";
        children.front().write_in_parens(out);
        return;
    case Kind::And:
    case Kind::Or:
        // A range was split into two children by the parser, so "(400px <= width < 800px)" is
        // written as "(min-width: 400px) and (width < 800px)".
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (i > 0)
                out += kind == Kind::And ? " and " : " or ";
            children[i].write_in_parens(out);
        }
        return;
    case Kind::Feature:
        out += '(';
        feature.write(out);
        out += ')';
        return;
    case Kind::General:
        out += '(';
        out += text;
        out += ')';
        return;
    }
}

void MediaCondition::write_in_parens(std::string& out) const
{
    // These two kinds write their own parentheses, and a second pair would change the text. The
    // others need a pair here, or an "or" inside an "and" would lose its grouping.
    if (kind == Kind::Feature || kind == Kind::General) {
        write(out);
        return;
    }
    out += '(';
    write(out);
    out += ')';
}

void MediaQuery::write(std::string& out) const
{
    if (invalid) {
        // Read back, this gives a negated query without type or condition, which evaluates to
        // false just as the invalid one does.
        out += "not all";
        return;
    }
    if (negated)
        out += "not ";
    else if (only)
        out += "only ";
    if (media_type && !condition) {
        out += *media_type;
    } else if (media_type && condition) {
        out += *media_type;
        out += " and ";
        condition->write(out);
    } else if (!condition) {
        out += "all";
    } else {
        // Without "all and" the text "not (...)" would be read back as a bare condition, with the
        // negation inside it instead of on the query.
        if (negated || only)
            out += "all and ";
        condition->write(out);
    }
}

} // namespace hv::web::css
