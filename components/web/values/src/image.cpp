/*
 * Turns CSS image values into computed background images, and computed gradient stops back into
 * text. parse_image picks the form by function name and gives the arguments a parser of their own.
 * The gradient readers then try an optional direction or prelude, rewind if no comma closes it,
 * and leave the rest to parse_color_stops. parse_position collects its items first and judges them
 * together. The apply step resolves colours and lengths against the style, so style.color has to
 * be settled by then.
 */
#include "hv/web/values/image.hpp"

#include "hv/base/ascii.hpp"
#include "hv/web/values/box.hpp"

namespace hv::web::values {

namespace {

using css::TokenKind;

// The identifier at the position after whitespace, lower-cased, without consuming it.
std::optional<std::string> peek_ident_lower(Parser& p)
{
    std::size_t start = p.position();
    auto word = p.expect_ident_lower();
    p.restore(start);
    return word;
}

// A comma after optional whitespace, consumed.
bool expect_comma(Parser& p) { return p.expect_token(TokenKind::Comma) != nullptr; }

// The stops from the position to the end of a gradient's arguments.
std::optional<std::vector<StopSpec>> stops_to_end(Parser& p)
{
    auto stops = parse_color_stops(p);
    // Leftover input rejects the whole gradient: in "red, blue 10% 20% 30%" the list ends before
    // the third position, and this check refuses it.
    if (!stops || !p.only_whitespace_left())
        return std::nullopt;
    return stops;
}

// A direction counts only once its comma has been read. Until then has_direction stays false, so a
// half-read direction is undone and the same tokens are tried as stops.
std::optional<ImageSpec> linear_gradient(Parser& p, bool repeating)
{
    std::size_t first = p.position();
    GradientDirection direction;
    bool has_direction = false;

    // 1. An angle (a unit of angle, or a plain 0) followed by a comma.
    p.skip_whitespace();
    const css::ComponentValue* v = p.peek();
    std::optional<std::int32_t> angle;
    // v is null when there are no arguments. Of plain numbers only 0 is an angle, so "45, red,
    // blue" falls through to the stops and fails there, as a list must begin with a colour.
    if (const css::Token* t = v ? v->if_token() : nullptr) {
        if (t->is(TokenKind::Dimension))
            angle = angle_to_centi(t->number.value, t->unit());
        else if (t->is(TokenKind::Number) && t->number.value == 0)
            angle = 0;
    }
    if (angle) {
        p.next();
        if (expect_comma(p)) {
            direction.value = *angle;
            has_direction = true;
        }
    } else if (v && v->is_ident("to")) {
        // 2. "to" and one or two sides on different axes, then a comma.
        p.next();
        // Each axis holds -1 for left or top, 1 for right or bottom and 0 if unnamed.
        // compute_image uses vertical + 1 as a table index, so no other value may be stored.
        GradientDirection::ToSides sides { 0, 0 };
        auto side = [&](std::string_view word, bool vertical_axis) {
            if (!vertical_axis && (word == "left" || word == "right"))
                sides.horizontal = word == "left" ? -1 : 1;
            else if (vertical_axis && (word == "top" || word == "bottom"))
                sides.vertical = word == "top" ? -1 : 1;
            else
                return false;
            return true;
        };
        if (auto word = peek_ident_lower(p); word && (side(*word, false) || side(*word, true))) {
            p.expect_ident_lower();
            // The second word must lie on the other axis. In "to left right, red, blue" the word
            // "right" stays unread, the comma check fails and the direction is dropped.
            bool second_vertical = sides.horizontal != 0;
            if (auto other = peek_ident_lower(p); other && side(*other, second_vertical))
                p.expect_ident_lower();
            if (expect_comma(p)) {
                direction.value = sides;
                has_direction = true;
            }
        }
    }

    // 3. Without a direction the stops start at the first argument, towards the bottom.
    if (!has_direction) {
        p.restore(first);
        direction = GradientDirection {};
    }
    auto stops = stops_to_end(p);
    if (!stops)
        return std::nullopt;
    return ImageSpec { ImageSpec::LinearGradient { std::move(*stops), direction, repeating } };
}

// Of the prelude only circle is kept; ellipse, sizes and the position are checked for form and
// dropped. With "circle at center, red, blue" the loop ends at the comma, which closes the
// prelude, and the stops begin at "red".
std::optional<ImageSpec> radial_gradient(Parser& p, bool repeating)
{
    std::size_t first = p.position();
    bool circle = false;
    bool prelude = false;
    bool abandoned = false;

    // 1. The prelude: shape, size keywords or sizes and an "at" position, in any order.
    for (;;) {
        std::size_t item = p.position();
        if (auto word = p.expect_ident_lower()) {
            if (*word == "circle") {
                circle = true;
            } else if (*word == "ellipse" || *word == "closest-side" || *word == "farthest-side" || *word == "closest-corner"
                || *word == "farthest-corner") {
            } else if (*word == "at") {
                if (!parse_position(p)) {
                    // The flag forces the rewind below even if a comma happens to come next.
                    abandoned = true;
                    break;
                }
            } else {
                // An unknown word may be the first colour, as in "red, blue", so it is put back.
                p.restore(item);
                break;
            }
        } else if (!parse_lp(p, AllowNegative::No, AllowPercent::Yes)) {
            break;
        }
        prelude = true;
    }

    // 2. A prelude must end with a comma; otherwise the stops start at the first argument.
    if (abandoned || (prelude && !expect_comma(p))) {
        circle = false;
        p.restore(first);
    } else if (!prelude) {
        p.restore(first);
    }
    auto stops = stops_to_end(p);
    if (!stops)
        return std::nullopt;
    return ImageSpec { ImageSpec::RadialGradient { std::move(*stops), circle, repeating } };
}

// The keywords of a position and their value on each axis, in percent.
enum class PositionKeyword : std::uint8_t { Left, Right, Top, Bottom, Center };

// Number is filled in millionths here, so 50 is stored as 50000000.
LpSpec percent_spec(std::int64_t percent) { return LpSpec { LpSpec::Percentage { Number { percent * 1000000, true } } }; }

bool is_horizontal(PositionKeyword k) { return k == PositionKeyword::Left || k == PositionKeyword::Right; }
bool is_vertical(PositionKeyword k) { return k == PositionKeyword::Top || k == PositionKeyword::Bottom; }

// Everything but left and right gives 50, which suits center. Callers must rule out top and bottom
// first, as those would silently become 50 too; vertical_value has the mirrored rule.
LpSpec horizontal_value(PositionKeyword k)
{
    return percent_spec(k == PositionKeyword::Left ? 0 : k == PositionKeyword::Right ? 100 : 50);
}

LpSpec vertical_value(PositionKeyword k)
{
    return percent_spec(k == PositionKeyword::Top ? 0 : k == PositionKeyword::Bottom ? 100 : 50);
}

// parse_position fills exactly one of the two fields, and decide_position relies on that when it
// dereferences length after finding no keyword.
struct PositionItem {
    std::optional<PositionKeyword> keyword; // none: a length
    std::optional<LpSpec> length;
};

// Returns the horizontal value first, or nothing for a combination it refuses. Lengths are moved
// out of items, so the vector must not be used afterwards.
std::optional<std::pair<LpSpec, LpSpec>> decide_position(std::vector<PositionItem>& items)
{
    using K = PositionKeyword;

    // 1. One item.
    if (items.size() == 1) {
        if (!items[0].keyword)
            return std::pair { std::move(*items[0].length), percent_spec(50) };
        K k = *items[0].keyword;
        if (is_vertical(k))
            return std::pair { percent_spec(50), vertical_value(k) };
        return std::pair { horizontal_value(k), percent_spec(50) };
    }

    // 2. Two items: a horizontal then a vertical value, keywords possibly swapped.
    if (items.size() == 2) {
        auto& a = items[0];
        auto& b = items[1];
        if (a.keyword && b.keyword) {
            K first = *a.keyword, second = *b.keyword;
            // Two keywords may come in either order if their axes differ: "bottom left" gives 0
            // and 100, "center left" gives 0 and 50, while "top bottom" and "left right" are
            // refused.
            if (is_vertical(first) && !is_vertical(second))
                return std::pair { horizontal_value(second), vertical_value(first) };
            if (is_vertical(first))
                return std::nullopt;
            if (first == K::Center && is_horizontal(second))
                return std::pair { horizontal_value(second), percent_spec(50) };
            if (is_horizontal(second))
                return std::nullopt;
            return std::pair { horizontal_value(first), vertical_value(second) };
        }
        if (a.keyword) {
            // Next to a length the order is fixed, horizontal first: "left 10px" is accepted, "top
            // 10px" and, in the branch below, "10px left" are not.
            if (is_vertical(*a.keyword))
                return std::nullopt;
            return std::pair { horizontal_value(*a.keyword), std::move(*b.length) };
        }
        if (b.keyword) {
            if (is_horizontal(*b.keyword))
                return std::nullopt;
            return std::pair { std::move(*a.length), vertical_value(*b.keyword) };
        }
        return std::pair { std::move(*a.length), std::move(*b.length) };
    }

    // 3. Three or four items: each keyword with the offset that follows it.
    std::optional<LpSpec> x, y;
    // A length after a keyword is its offset, and i moves past it, so "right 10px bottom 20px"
    // takes two rounds. A length without a keyword right before it, like the last one in "left
    // 10px 20px", refuses the position.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].keyword)
            return std::nullopt;
        K k = *items[i].keyword;
        std::optional<LpSpec> offset;
        if (i + 1 < items.size() && !items[i + 1].keyword)
            offset = std::move(items[++i].length);
        std::optional<LpSpec>& axis = is_vertical(k) ? y : x;
        // center names no axis and takes no offset. It fills x if that is unset, otherwise y, so
        // "right 10px center" sets y to 50.
        if (k == K::Center) {
            if (offset)
                return std::nullopt;
            if (!x)
                x = percent_spec(50);
            else if (!y)
                y = percent_spec(50);
            else
                return std::nullopt;
            continue;
        }
        if (axis)
            return std::nullopt;
        bool far_edge = k == K::Right || k == K::Bottom;
        if (!offset)
            axis = percent_spec(far_edge ? 100 : 0);
        else
            axis = parse::offset_from(far_edge, std::move(*offset));
    }
    if (!x || !y)
        return std::nullopt;
    return std::pair { std::move(*x), std::move(*y) };
}

} // namespace

// A failure can leave the position after the component that was taken, so a caller with another
// form to try has to restore it, as the list_style_image parser does.
std::optional<ImageSpec> parse_image(Parser& p)
{
    // 1. none, then a URL.
    if (p.expect_ident("none"))
        return ImageSpec { ImageSpec::None {} };
    if (auto url = p.expect_url())
        return ImageSpec { ImageSpec::Url { std::move(*url) } };

    // 2. A function, one -webkit- prefix dropped from its name.
    const css::ComponentValue* v = p.next_non_whitespace();
    const auto* f = v ? v->if_function() : nullptr;
    if (!f)
        return std::nullopt;
    std::string name = ascii::to_lower(f->name);
    if (name.size() >= 8 && name.starts_with("-webkit-"))
        name.erase(0, 8);
    Parser args(f->value);

    // 3. By name. image-set() takes its first option; function nesting is bounded by the
    //    CSS parser, which bounds this recursion.
    if (name == "image-set") {
        // A bare string counts as a URL only here. Whatever follows the first option, such as a
        // resolution, is left unread.
        if (const css::Token* s = args.expect_token(TokenKind::String))
            return ImageSpec { ImageSpec::Url { s->text } };
        return parse_image(args);
    }
    if (name == "linear-gradient" || name == "repeating-linear-gradient")
        return linear_gradient(args, name.starts_with("repeating"));
    if (name == "radial-gradient" || name == "repeating-radial-gradient")
        return radial_gradient(args, name.starts_with("repeating"));
    return std::nullopt;
}

// Needs at least two colours; on failure the position is restored. A comma requires another entry,
// so a trailing one fails the whole list.
std::optional<std::vector<StopSpec>> parse_color_stops(Parser& p)
{
    std::size_t start = p.position();
    std::vector<StopSpec> stops;
    std::size_t colors = 0;
    for (;;) {
        // 1. A colour with up to two positions, or a hint's position.
        if (auto color = parse_color(p)) {
            auto first = parse_lp(p, AllowNegative::Yes, AllowPercent::Yes);
            std::optional<LpSpec> second;
            if (first)
                second = parse_lp(p, AllowNegative::Yes, AllowPercent::Yes);
            // Two positions become two stops of one colour: "red 10% 30%, blue" yields red at 10%,
            // red at 30% and blue without a position. The colour is copied first because the
            // second stop moves from it.
            stops.push_back(StopSpec { std::move(first), *color });
            if (second)
                stops.push_back(StopSpec { std::move(second), std::move(color) });
            ++colors;
        } else {
            auto hint = parse_lp(p, AllowNegative::Yes, AllowPercent::Yes);
            if (!hint || stops.empty()) {
                p.restore(start);
                return std::nullopt;
            }
            stops.push_back(StopSpec { std::move(hint), std::nullopt });
        }

        // 2. A comma continues the list.
        std::size_t after = p.position();
        if (!expect_comma(p)) {
            p.restore(after);
            break;
        }
    }
    // Colours are counted, not stops: "red 10% 30%" gives two stops but only one colour, and is
    // refused.
    if (colors < 2) {
        p.restore(start);
        return std::nullopt;
    }
    return stops;
}

std::optional<std::pair<LpSpec, LpSpec>> parse_position(Parser& p)
{
    static constexpr std::pair<std::string_view, PositionKeyword> words[] = { { "left", PositionKeyword::Left },
        { "right", PositionKeyword::Right }, { "top", PositionKeyword::Top }, { "bottom", PositionKeyword::Bottom },
        { "center", PositionKeyword::Center } };
    std::size_t start = p.position();

    // 1. Up to four keywords and offsets.
    std::vector<PositionItem> items;
    // Stops at the first token that is neither a known word nor a length, such as a comma. A fifth
    // item is left to the caller.
    while (items.size() < 4) {
        std::size_t item = p.position();
        std::optional<PositionKeyword> keyword;
        if (auto word = p.expect_ident_lower()) {
            for (auto [text, k] : words)
                if (*word == text)
                    keyword = k;
            if (!keyword)
                p.restore(item);
        }
        if (keyword) {
            items.push_back({ keyword, std::nullopt });
        } else if (auto lp = parse_lp(p, AllowNegative::Yes, AllowPercent::Yes)) {
            items.push_back({ std::nullopt, std::move(lp) });
        } else {
            break;
        }
    }

    // 2. Decided on as a whole.
    auto result = items.empty() ? std::nullopt : decide_position(items);
    if (!result)
        p.restore(start);
    return result;
}

namespace apply {

// One length that can't be computed fails the whole list. A stop without a colour, which is how a
// hint arrives, takes the last resolved one, so "red, 20%, blue" becomes red, red at 20%, blue.
std::optional<std::vector<style::GradientStop>> compute_stops(const std::vector<StopSpec>& stops, Color current,
    const LengthContext& context)
{
    std::vector<style::GradientStop> out;
    out.reserve(stops.size());
    Color last = current;
    for (const StopSpec& stop : stops) {
        style::GradientStop computed;
        if (stop.position) {
            auto lp = compute_lp(*stop.position, context, NonNegative::No);
            if (!lp)
                return std::nullopt;
            computed.position = *lp;
        }
        if (stop.color)
            last = stop.color->resolve(current);
        computed.color = last;
        out.push_back(std::move(computed));
    }
    return out;
}

std::optional<style::BackgroundImage> compute_image(const ImageSpec& image, const style::ComputedStyle& style,
    const LengthContext& context)
{
    using style::BackgroundImage;
    if (std::holds_alternative<ImageSpec::None>(image.value))
        return BackgroundImage { BackgroundImage::None {} };
    if (const auto* url = std::get_if<ImageSpec::Url>(&image.value))
        return BackgroundImage { BackgroundImage::Url { url->url } };
    if (const auto* linear = std::get_if<ImageSpec::LinearGradient>(&image.value)) {
        auto stops = compute_stops(linear->stops, style.color, context);
        if (!stops)
            return std::nullopt;
        std::int32_t angle = 0;
        if (const auto* a = std::get_if<std::int32_t>(&linear->direction.value)) {
            angle = *a;
        } else {
            // Rows by horizontal side (none, right, left), columns by vertical (top, none, bottom).
            static constexpr std::int32_t by_sides[3][3] = { { 0, 18000, 18000 }, { 4500, 9000, 13500 }, { 31500, 27000, 22500 } };
            const auto& sides = std::get<GradientDirection::ToSides>(linear->direction.value);
            int row = sides.horizontal == 0 ? 0 : sides.horizontal > 0 ? 1 : 2;
            // Angles are hundredths of a degree. "to right top" has horizontal 1 and vertical -1,
            // so row 1, column 0 gives 4500, or 45 degrees. Corners use these fixed diagonals
            // whatever the shape of the box.
            angle = by_sides[row][sides.vertical + 1];
        }
        return BackgroundImage { BackgroundImage::Linear { angle, std::move(*stops) } };
    }
    // The checks above leave only the radial case. A new alternative in ImageSpec needs its own
    // branch before this line, or std::get throws.
    const auto& radial = std::get<ImageSpec::RadialGradient>(image.value);
    auto stops = compute_stops(radial.stops, style.color, context);
    if (!stops)
        return std::nullopt;
    return BackgroundImage { BackgroundImage::Radial { radial.circle, std::move(*stops) } };
}

} // namespace apply

namespace serialize {

// Writes the computed stops, so a hint appears as the preceding colour repeated with the hint's
// position.
std::string gradient_stops(const std::vector<style::GradientStop>& stops)
{
    std::string out;
    for (const style::GradientStop& stop : stops) {
        if (!out.empty())
            out += ", ";
        out += color(stop.color);
        if (stop.position) {
            out += ' ';
            out += lp(*stop.position);
        }
    }
    return out;
}

} // namespace serialize

} // namespace hv::web::values
