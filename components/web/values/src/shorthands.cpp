#include "hv/web/values/shorthands.hpp"

#include "hv/web/values/box.hpp"
#include "hv/web/values/keywords.hpp"

namespace hv::web::values::shorthands {

namespace {

LonghandId id(std::string_view name) { return *longhand_id(name); }

// A number token of 0 or more, consumed; a math function is no factor.
std::optional<Number> factor(Parser& p)
{
    std::size_t start = p.position();
    const css::Token* t = p.expect_token(css::TokenKind::Number);
    if (t && t->number.value >= 0)
        return t->number;
    p.restore(start);
    return std::nullopt;
}

std::optional<Specified> basis(Parser& p)
{
    std::size_t start = p.position();
    auto b = parse::flex_basis(p);
    if (!b)
        p.restore(start);
    return b;
}

// An image that is not "none"; the position is left where it was otherwise.
std::optional<ImageSpec> written_image(Parser& p)
{
    std::size_t start = p.position();
    auto image = parse_image(p);
    if (image && !std::holds_alternative<ImageSpec::None>(image->value))
        return image;
    p.restore(start);
    return std::nullopt;
}

} // namespace

std::optional<std::vector<std::pair<LonghandId, Specified>>> flex(Parser& p)
{
    constexpr Number one { 1'000'000, true };
    constexpr Number zero { 0, true };
    Number grow = one, shrink = one;
    std::optional<Specified> flex_basis;
    if (p.expect_ident("none")) {
        grow = shrink = zero;
        flex_basis = Specified { SizingSpec { SizingSpec::Kind::Auto, std::nullopt } };
    } else if (p.expect_ident("auto")) {
        flex_basis = Specified { SizingSpec { SizingSpec::Kind::Auto, std::nullopt } };
    } else if (auto first = factor(p)) {
        // Numbers first: grow, an optional shrink, an optional basis.
        grow = *first;
        if (auto second = factor(p))
            shrink = *second;
        flex_basis = basis(p);
    } else {
        // Basis first, then an optional grow and shrink.
        flex_basis = basis(p);
        if (!flex_basis)
            return std::nullopt;
        if (auto g = factor(p)) {
            grow = *g;
            if (auto s = factor(p))
                shrink = *s;
        }
    }
    if (!flex_basis)
        flex_basis = Specified { SizingSpec { SizingSpec::Kind::Lp, LpSpec { LpSpec::Percentage { zero } } } };
    std::vector<std::pair<LonghandId, Specified>> out;
    out.emplace_back(id("flex-grow"), Specified { grow });
    out.emplace_back(id("flex-shrink"), Specified { shrink });
    out.emplace_back(id("flex-basis"), std::move(*flex_basis));
    return out;
}

std::optional<std::vector<std::pair<LonghandId, Specified>>> list_style(Parser& p)
{
    std::optional<style::ListStylePosition> position;
    std::optional<ImageSpec> image;
    std::optional<style::ListStyleType> type;
    int nones = 0;
    for (int component = 0; component < 3; ++component) {
        if (p.expect_ident("none")) {
            ++nones;
            continue;
        }
        if (!position && (position = parse::list_style_position_keyword(p)))
            continue;
        if (!image && (image = written_image(p)))
            continue;
        if (!type && (type = parse::list_style_type_keyword(p)))
            continue;
        if (component == 0)
            return std::nullopt;
        break; // what is left over makes the declaration invalid
    }
    if (nones > 1)
        return std::nullopt;
    if (nones == 1) {
        if (type && image)
            return std::nullopt;
        if (!type)
            type = style::ListStyleType::None;
    }
    std::vector<std::pair<LonghandId, Specified>> out;
    out.emplace_back(id("list-style-type"), Specified { spec::Keyword<style::ListStyleType> { type.value_or(style::ListStyleType::Disc) } });
    out.emplace_back(id("list-style-position"),
        Specified { spec::Keyword<style::ListStylePosition> { position.value_or(style::ListStylePosition::Outside) } });
    out.emplace_back(id("list-style-image"), Specified { spec::Images { { image.value_or(ImageSpec { ImageSpec::None {} }) } } });
    return out;
}

} // namespace hv::web::values::shorthands
