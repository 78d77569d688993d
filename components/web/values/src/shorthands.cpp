/*
 * Expands the flex, list-style, transition and animation shorthands into pairs of longhand and
 * value. Each function reads components from the parser, gives omitted ones their defaults and
 * returns the whole set, or nothing if the input doesn't fit. Transition and animation first
 * gather a list of items whose fields may be empty, then turn it sideways into one list per
 * longhand. Which reader is tried first matters throughout, because one word or number can suit
 * several components.
 */
#include "hv/web/values/shorthands.hpp"

#include "hv/base/ascii.hpp"
#include "hv/web/values/animation.hpp"
#include "hv/web/values/box.hpp"
#include "hv/web/values/keywords.hpp"

namespace hv::web::values::shorthands {

namespace {

// The name must be a known longhand, since the lookup result is dereferenced without a test.
LonghandId id(std::string_view name) { return *longhand_id(name); }

// A number token of 0 or more, consumed; a math function is no factor.
std::optional<Number> factor(Parser& p)
{
    std::size_t start = p.position();
    const css::Token* t = p.expect_token(css::TokenKind::Number);
    if (t && t->number.value >= 0)
        return t->number;
    // Also puts back a negative number, which expect_token has already consumed.
    p.restore(start);
    return std::nullopt;
}

// Restores the cursor itself, so flex can treat a missing basis as an omitted component.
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

// An empty field means the component wasn't written; column supplies the default later.
struct TransitionItem {
    std::optional<std::string> property;
    std::optional<std::int32_t> duration, delay;
    std::optional<style::TimingFunction> timing_function;
};

struct AnimationItem {
    std::optional<std::string> name;
    std::optional<std::int32_t> duration, delay;
    std::optional<style::TimingFunction> timing_function;
    // The outer optional tells whether a count was written, while the inner one is part of the
    // count's own value.
    std::optional<std::optional<std::int32_t>> iteration_count;
    std::optional<style::AnimationDirection> direction;
    std::optional<style::AnimationFillMode> fill_mode;
    std::optional<bool> play_state;
};

// Nothing lets the next reader try, whereas Invalid rejects the whole item at once.
enum class Step : std::uint8_t { Taken, Nothing, Invalid };

// A time: the item's duration, then its delay; a third one is invalid.
Step item_time(Parser& p, std::optional<std::int32_t>& duration, std::optional<std::int32_t>& delay)
{
    // The time is consumed before a slot is chosen, so position alone decides its meaning: "1s 2s"
    // gives a duration of 1000 and a delay of 2000.
    auto time = parse_time(p);
    if (!time)
        return Step::Nothing;
    if (!duration)
        duration = time;
    else if (!delay)
        delay = time;
    else
        return Step::Invalid;
    return Step::Taken;
}

// Fills `slot` from the reader while it is empty.
template<typename T, typename Reader>
bool fill(Parser& p, std::optional<T>& slot, Reader read)
{
    // A filled slot is skipped without reading, so a second word of the same kind is left for a
    // later reader, such as the one for the name.
    if (slot)
        return false;
    auto value = read(p);
    if (!value)
        return false;
    // Only the outer optional is unwrapped, which keeps the inner one of an iteration count
    // intact.
    slot = std::move(*value);
    return true;
}

// Reads an item's components in any order, at most `passes` of them, each pass taking the
// first reader that succeeds; the first pass must take something.
template<typename Item, typename Pass>
std::optional<Item> read_item(Parser& p, int passes, Pass pass)
{
    Item item;
    // The pass limit equals the number of components an item can have. Input beyond it stays
    // unread for the caller, as does anything that no reader takes after the first pass.
    for (int i = 0; i < passes; ++i) {
        Step step = pass(p, item);
        if (step == Step::Invalid || (step == Step::Nothing && i == 0))
            return std::nullopt;
        if (step == Step::Nothing)
            break;
    }
    return item;
}

std::optional<TransitionItem> transition_item(Parser& p)
{
    // Four passes cover two times, a timing function and a property.
    return read_item<TransitionItem>(p, 4, [](Parser& q, TransitionItem& item) {
        if (Step step = item_time(q, item.duration, item.delay); step != Step::Nothing)
            return step;
        if (fill(q, item.timing_function, parse::timing_function))
            return Step::Taken;
        // Must come after the timing function, because this reader takes any identifier and would
        // claim a timing keyword as the property. The name is lower-cased, which the test for
        // "none" in transition relies on.
        if (fill(q, item.property, [](Parser& r) -> std::optional<std::string> {
                const css::Token* t = r.expect_token(css::TokenKind::Ident);
                return t ? std::optional(ascii::to_lower(t->text)) : std::nullopt;
            }))
            return Step::Taken;
        return Step::Nothing;
    });
}

std::optional<AnimationItem> animation_item(Parser& p)
{
    // Eight passes cover two times and six other components.
    return read_item<AnimationItem>(p, 8, [](Parser& q, AnimationItem& item) {
        if (Step step = item_time(q, item.duration, item.delay); step != Step::Nothing)
            return step;
        // Short-circuiting makes each pass take one component at most. The name comes last so that
        // a keyword known to another reader goes there first.
        bool taken = fill(q, item.timing_function, parse::timing_function) || fill(q, item.iteration_count, parse::iteration_count)
            || fill(q, item.direction, parse::animation_direction_keyword) || fill(q, item.fill_mode, parse::animation_fill_mode_keyword)
            || fill(q, item.play_state, parse::animation_play_state_keyword) || fill(q, item.name, parse::animation_name_item);
        return taken ? Step::Taken : Step::Nothing;
    });
}

// One longhand's list: each item's component, or the default where it has none.
template<typename Wrap, typename Item, typename Field, typename Value>
std::pair<LonghandId, Specified> column(std::string_view name, const std::vector<Item>& items, Field Item::*field, const Value& fallback)
{
    std::vector<Value> values;
    values.reserve(items.size());
    for (const Item& item : items)
        values.push_back((item.*field) ? *(item.*field) : fallback);
    return { id(name), Specified { Wrap { std::move(values) } } };
}

} // namespace

std::optional<std::vector<std::pair<LonghandId, Specified>>> flex(Parser& p)
{
    // Numbers are in millionths, so this is 1.
    constexpr Number one { 1'000'000, true };
    constexpr Number zero { 0, true };
    // These apply to factors left out of a written value: a lone width as basis gives grow 1 and
    // shrink 1.
    Number grow = one, shrink = one;
    std::optional<Specified> flex_basis;
    if (p.expect_ident("none")) {
        grow = shrink = zero;
        flex_basis = Specified { SizingSpec { SizingSpec::Kind::Auto, std::nullopt } };
    } else if (p.expect_ident("auto")) {
        // Differs from "none" only in the factors, which stay at 1 and let the item grow and
        // shrink.
        flex_basis = Specified { SizingSpec { SizingSpec::Kind::Auto, std::nullopt } };
    } else if (auto first = factor(p)) {
        // Numbers first: grow, an optional shrink, an optional basis.
        grow = *first;
        // Numbers are tried before a basis, so in "2 0" the zero is the shrink factor and not a
        // length.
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
    // Reached when only factors were written: "flex: 2" becomes grow 2, shrink 1 and a basis of
    // 0%, not auto.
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
    // "none" suits both the type and the image, so it is just counted here and assigned once the
    // other components are known.
    int nones = 0;
    for (int component = 0; component < 3; ++component) {
        if (p.expect_ident("none")) {
            ++nones;
            continue;
        }
        // The slot is tested first, so a component that is already set isn't read a second time.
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
    // With an image written, the single "none" is the type; with a type written, it stands for the
    // image, which defaults to none anyway. With both written, it has nothing left to apply to.
    if (nones == 1) {
        if (type && image)
            return std::nullopt;
        if (!type)
            type = style::ListStyleType::None;
    }
    // Omitted components are still emitted with their initial values, so the shorthand resets all
    // three longhands.
    std::vector<std::pair<LonghandId, Specified>> out;
    out.emplace_back(id("list-style-type"), Specified { spec::Keyword<style::ListStyleType> { type.value_or(style::ListStyleType::Disc) } });
    out.emplace_back(id("list-style-position"),
        Specified { spec::Keyword<style::ListStylePosition> { position.value_or(style::ListStylePosition::Outside) } });
    out.emplace_back(id("list-style-image"), Specified { spec::Images { { image.value_or(ImageSpec { ImageSpec::None {} }) } } });
    return out;
}

std::optional<std::vector<std::pair<LonghandId, Specified>>> transition(Parser& p)
{
    auto items = p.comma_list(transition_item);
    if (!items)
        return std::nullopt;
    // "none" stands only alone: in a list it would drop the other transitions.
    if (items->size() > 1)
        for (const TransitionItem& item : *items)
            if (item.property == "none")
                return std::nullopt;
    // An item with only a time thus applies to "all", with no delay and the default timing
    // function.
    std::vector<std::pair<LonghandId, Specified>> out;
    out.push_back(column<spec::Names>("transition-property", *items, &TransitionItem::property, std::string("all")));
    out.push_back(column<spec::Times>("transition-duration", *items, &TransitionItem::duration, std::int32_t { 0 }));
    out.push_back(column<spec::TimingFunctions>("transition-timing-function", *items, &TransitionItem::timing_function,
        style::TimingFunction {}));
    out.push_back(column<spec::Times>("transition-delay", *items, &TransitionItem::delay, std::int32_t { 0 }));
    return out;
}

std::optional<std::vector<std::pair<LonghandId, Specified>>> animation(Parser& p)
{
    auto items = p.comma_list(animation_item);
    if (!items)
        return std::nullopt;
    // The lists line up by index, so entry i of each describes the same animation. An item without
    // a name gets "none" and still keeps its place.
    std::vector<std::pair<LonghandId, Specified>> out;
    out.push_back(column<spec::Names>("animation-name", *items, &AnimationItem::name, std::string("none")));
    out.push_back(column<spec::Times>("animation-duration", *items, &AnimationItem::duration, std::int32_t { 0 }));
    out.push_back(column<spec::TimingFunctions>("animation-timing-function", *items, &AnimationItem::timing_function,
        style::TimingFunction {}));
    out.push_back(column<spec::Times>("animation-delay", *items, &AnimationItem::delay, std::int32_t { 0 }));
    out.push_back(column<spec::IterationCounts>("animation-iteration-count", *items, &AnimationItem::iteration_count,
        std::optional<std::int32_t>(1000)));
    out.push_back(column<spec::AnimationDirections>("animation-direction", *items, &AnimationItem::direction,
        style::AnimationDirection::Normal));
    out.push_back(column<spec::AnimationFillModes>("animation-fill-mode", *items, &AnimationItem::fill_mode,
        style::AnimationFillMode::None));
    out.push_back(column<spec::Bools>("animation-play-state", *items, &AnimationItem::play_state, true));
    return out;
}

} // namespace hv::web::values::shorthands
