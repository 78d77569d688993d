/*
 * Parses CSS lengths, percentages, numbers, times and custom identifiers into typed values, and
 * later turns a length spec into layout units once a context is known. A math function is
 * type-checked during parsing against a reference context; a length keeps its tree for later,
 * while a plain number keeps just the result. The readers share the parser's cursor, and one that
 * rejects what it has consumed puts it back, so callers can try alternatives in turn. Numeric
 * values are held in millionths.
 */
#include "hv/web/values/lp.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"

namespace hv::web::values {

std::optional<std::int32_t> LpSpec::compute_length(const LengthContext& context) const
{
    if (const auto* length = std::get_if<Length>(&value))
        return micro_px_to_units(length->to_micro_px(context));
    if (const auto* calc = std::get_if<CalcNode>(&value)) {
        // A tree counts as a length only if its result has no number, bound or percentage part,
        // because those can't be expressed in layout units here.
        auto v = calc->eval(context);
        if (!v || v->has_number || v->has_bound() || v->has_percent)
            return std::nullopt;
        return micro_px_to_units(v->length);
    }
    // A plain percentage has no base to be taken from at this point, so it gives no length.
    return std::nullopt;
}

std::optional<LpSpec> parse_lp(Parser& p, AllowNegative allow_negative, AllowPercent allow_percent)
{
    std::size_t start = p.position();

    // 1. A math function is kept unevaluated once the reference context accepts its type.
    if (auto tree = parse_math_function(p)) {
        auto v = tree->eval(LengthContext::reference());
        if (v && !v->has_number && (allow_percent == AllowPercent::Yes || !v->has_percent))
            return LpSpec { std::move(*tree) };
        p.restore(start);
        return std::nullopt;
    }

    // 2. A zero number, a percentage or a dimension with a length unit.
    const css::ComponentValue* v = p.next_non_whitespace();
    const css::Token* t = v ? v->if_token() : nullptr;
    std::optional<LpSpec> result;
    // A bare number is a length only when it is zero: 0 becomes 0px, while 5 without a unit leaves
    // the result empty and the cursor is put back.
    if (t && t->kind == css::TokenKind::Number && t->number.value == 0) {
        result = LpSpec { Length { Number { 0, true }, LengthUnit::Px } };
    } else if (t && t->kind == css::TokenKind::Percentage && allow_percent == AllowPercent::Yes) {
        result = LpSpec { LpSpec::Percentage { t->number } };
    } else if (t && t->kind == css::TokenKind::Dimension) {
        if (auto unit = parse_length_unit(t->unit()))
            result = LpSpec { Length { t->number, *unit } };
    }

    // 3. Negative percentages and lengths only where allowed.
    if (result && t->kind != css::TokenKind::Number && t->number.value < 0 && allow_negative == AllowNegative::No)
        result.reset();
    if (!result)
        p.restore(start);
    return result;
}

std::optional<Number> parse_number_spec(Parser& p)
{
    std::size_t start = p.position();
    if (auto tree = parse_math_function(p)) {
        // A pure number doesn't depend on the context, so the value found with the reference
        // context is already final and the tree can be dropped.
        auto v = tree->eval(LengthContext::reference());
        if (v && v->is_pure_number())
            return Number { sat_i64(v->number), false };
        p.restore(start);
        return std::nullopt;
    }
    if (const css::Token* t = p.expect_token(css::TokenKind::Number))
        return t->number;
    return std::nullopt;
}

// Yields a fraction in millionths, clamped to the range 0 to 1. For 50% the token holds 50000000,
// and dividing by 100 gives 500000; a bare 50 gives the same.
std::optional<std::int64_t> percent_fraction(Parser& p)
{
    auto clamp_fraction = [](std::int64_t f) { return std::clamp<std::int64_t>(f, 0, 1000000); };
    if (p.expect_ident("none"))
        return 0;
    if (const css::Token* t = p.expect_token(css::TokenKind::Percentage))
        return clamp_fraction(t->number.value / 100);
    if (auto n = parse_number_spec(p))
        return clamp_fraction(n->value / 100);
    return std::nullopt;
}

// Yields whole milliseconds: 1.5s is held as 1500000, and dividing by 1000 gives 1500. Units match
// in any case, and a number without a unit is refused, even zero.
std::optional<std::int32_t> parse_time(Parser& p)
{
    std::size_t start = p.position();
    if (const css::Token* t = p.expect_token(css::TokenKind::Dimension)) {
        std::string unit = ascii::to_lower(t->unit());
        if (unit == "ms")
            return sat_i32(round_div(t->number.value, 1000000));
        if (unit == "s")
            return sat_i32(round_div(t->number.value, 1000));
    }
    p.restore(start);
    return std::nullopt;
}

std::optional<std::string> parse_custom_ident(Parser& p)
{
    std::size_t start = p.position();
    if (const css::Token* t = p.expect_token(css::TokenKind::Ident)) {
        // The lower-case copy serves just the keyword test; the identifier is returned as written.
        std::string lower = ascii::to_lower(t->text);
        if (lower != "initial" && lower != "inherit" && lower != "unset" && lower != "revert" && lower != "revert-layer"
            && lower != "default")
            return t->text;
    }
    p.restore(start);
    return std::nullopt;
}

} // namespace hv::web::values
