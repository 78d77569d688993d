/*
 * Reads the background longhands and the background shorthand, computes them into the style's list
 * of layers, and writes the layers back as text. Each longhand is parsed as its own comma list,
 * while the style keeps one record per layer, so applying means distributing a list over the
 * layers. The image list decides how many layers there are; the other lists repeat or are cut to
 * fit, and create layers only when none exist. Apply the image list first so that the others are
 * spread over the final count. The shorthand reuses the item readers of the longhands and emits
 * its lists in such an order.
 */
#include "hv/web/values/background.hpp"

#include "hv/web/css/token.hpp"
#include "hv/web/values/box.hpp"
#include "hv/web/values/image.hpp"

namespace hv::web::values {

using style::BackgroundBox;
using style::BackgroundLayer;
using style::ComputedStyle;

namespace {

// The index is the repeat code stored in a layer. `repeat_style` compares with the codes 0 to 3
// directly, so the first four words must keep their places.
constexpr std::string_view repeat_words[] = { "repeat", "repeat-x", "repeat-y", "no-repeat", "space", "round" };
// Index and BackgroundBox value are cast into each other when reading and writing, so this order
// must follow the enumerators.
constexpr std::string_view box_words[] = { "padding-box", "border-box", "content-box" };

// Number values are in millionths, so 50 percent is held as 50000000.
LpSpec percent_spec(std::int64_t percent) { return LpSpec { LpSpec::Percentage { Number { percent * 1000000, true } } }; }

// A background-position-x (or -y) item: center, a side with an optional offset, or an offset.
std::optional<LpSpec> position_item(Parser& p, std::string_view near, std::string_view far)
{
    std::size_t start = p.position();
    if (auto word = p.expect_ident_lower()) {
        if (*word == "center")
            return percent_spec(50);
        if (*word == near || *word == far) {
            bool far_edge = *word == far;
            // The offset after a side is optional: "left" alone gives 0%, "right" alone gives
            // 100%, and "right 10px" hands the length to `offset_from` together with the far-edge
            // flag.
            auto offset = parse_lp(p, AllowNegative::Yes, AllowPercent::Yes);
            if (!offset)
                return percent_spec(far_edge ? 100 : 0);
            return parse::offset_from(far_edge, std::move(*offset));
        }
        // An identifier that is neither center nor one of this axis's sides is put back. No length
        // is tried, since the component is already known to be a word.
        p.restore(start);
        return std::nullopt;
    }
    return parse_lp(p, AllowNegative::Yes, AllowPercent::Yes);
}

// Layer i of the style takes values[i mod n]; a style without layers first gets n.
template<auto Member, typename T>
void spread(ComputedStyle& st, const std::vector<T>& values)
{
    // With three layers and two values, the layers take values 0, 1 and 0; with fewer layers than
    // values, the surplus is unused. The list must not be empty, because its size is the divisor;
    // comma lists hold at least one item.
    if (st.background_layers.empty())
        st.background_layers.resize(values.size());
    for (std::size_t i = 0; i < st.background_layers.size(); ++i)
        st.background_layers[i].*Member = values[i % values.size()];
}

// Turns the declared size into the computed one; none means that a length could not be computed,
// and the caller then gives up the whole list.
std::optional<style::BackgroundSize> compute_size(const BgSizeSpec& spec, const LengthContext& context)
{
    using Out = style::BackgroundSize;
    switch (spec.kind) {
    case BgSizeSpec::Kind::Auto: return Out {};
    case BgSizeSpec::Kind::Cover: return Out { Out::Kind::Cover, {}, {} };
    case BgSizeSpec::Kind::Contain: return Out { Out::Kind::Contain, {}, {} };
    case BgSizeSpec::Kind::Explicit: break;
    }
    Out out { Out::Kind::Explicit, {}, {} };
    // Handles both axes with one body by pairing each declared side with its target. An axis
    // declared auto holds nothing and is skipped, which leaves the target in its initial state.
    for (auto [from, to] : { std::pair { &spec.width, &out.width }, std::pair { &spec.height, &out.height } }) {
        if (!*from)
            continue;
        auto lp = apply::compute_lp(**from, context, apply::NonNegative::Yes);
        if (!lp)
            return std::nullopt;
        *to = *lp;
    }
    return out;
}

// The layers' texts of one member joined by ", ", or the default text without layers.
template<typename Text>
std::string layer_texts(const ComputedStyle& s, std::string_view none, Text text)
{
    if (s.background_layers.empty())
        return std::string(none);
    std::string out;
    // The text function has to return a std::string: the separator is a plain character pointer,
    // and adding two of those would not compile.
    for (const BackgroundLayer& layer : s.background_layers)
        out += (out.empty() ? "" : ", ") + text(layer);
    return out;
}

std::string size_text(const style::BackgroundSize& size)
{
    switch (size.kind) {
    case style::BackgroundSize::Kind::Auto: return "auto";
    case style::BackgroundSize::Kind::Cover: return "cover";
    case style::BackgroundSize::Kind::Contain: return "contain";
    case style::BackgroundSize::Kind::Explicit: break;
    }
    // Both axes are written even when the declaration gave only a width.
    return serialize::lpa(size.width) + " " + serialize::lpa(size.height);
}

} // namespace

namespace parse {

std::optional<std::uint8_t> repeat_style(Parser& p)
{
    // Maps a word to its table index, or none for a word of some other property, such as fixed
    // inside the shorthand.
    auto code = [](std::string_view word) -> std::optional<std::uint8_t> {
        for (std::uint8_t i = 0; i < std::size(repeat_words); ++i)
            if (word == repeat_words[i])
                return i;
        return std::nullopt;
    };
    std::size_t start = p.position();

    // 1. repeat-x and repeat-y alone; otherwise one or two of the four others.
    auto first = p.expect_ident_lower();
    auto first_code = first ? code(*first) : std::nullopt;
    if (!first_code) {
        p.restore(start);
        return std::nullopt;
    }
    // These two already describe both axes, so no second keyword is read after them.
    if (*first_code == 1 || *first_code == 2)
        return first_code;
    // Remembered so that a second word which does not belong here stays unread. In "no-repeat
    // fixed" the reader returns code 3 and leaves fixed for the attachment reader.
    std::size_t after_first = p.position();
    auto second = p.expect_ident_lower();
    auto second_code = second ? code(*second) : std::nullopt;
    if (!second_code || *second_code == 1 || *second_code == 2) {
        p.restore(after_first);
        return first_code;
    }

    // 2. Two keywords: repeat no-repeat is repeat-x, no-repeat repeat is repeat-y.
    if (*first_code == 0 && *second_code == 3)
        return std::uint8_t { 1 };
    if (*first_code == 3 && *second_code == 0)
        return std::uint8_t { 2 };
    return first_code;
}

// Reads cover, contain, or one or two values. A negative length is refused, and a missing second
// value counts as auto.
std::optional<BgSizeSpec> bg_size(Parser& p)
{
    if (p.expect_ident("cover"))
        return BgSizeSpec { BgSizeSpec::Kind::Cover, {}, {} };
    if (p.expect_ident("contain"))
        return BgSizeSpec { BgSizeSpec::Kind::Contain, {}, {} };
    // A value is auto (an engaged outer optional holding none) or a length-percentage.
    auto value = [&]() -> std::optional<std::optional<LpSpec>> {
        if (p.expect_ident("auto"))
            return std::optional<LpSpec> {};
        if (auto lp = parse_lp(p, AllowNegative::No, AllowPercent::Yes))
            return std::optional<LpSpec>(std::move(*lp));
        return std::nullopt;
    };
    auto width = value();
    if (!width)
        return std::nullopt;
    auto height = value();
    // Engages the outer optional with an empty inner one, which is the auto state. Without it,
    // reading the inner value below would dereference an empty optional.
    if (!height)
        height.emplace();
    // Both "auto" and "auto auto" become the Auto kind. Explicit therefore has at least one real
    // length: "50%" gives a width of 50% and an empty height.
    if (!*width && !*height)
        return BgSizeSpec { BgSizeSpec::Kind::Auto, {}, {} };
    return BgSizeSpec { BgSizeSpec::Kind::Explicit, std::move(*width), std::move(*height) };
}

std::optional<style::BackgroundBox> background_box_keyword(Parser& p)
{
    std::size_t start = p.position();
    if (auto word = p.expect_ident_lower())
        for (std::size_t i = 0; i < std::size(box_words); ++i)
            if (*word == box_words[i])
                return static_cast<BackgroundBox>(i);
    // A word that is not a box has been consumed by now and must go back, as the shorthand still
    // offers it to the colour reader.
    p.restore(start);
    return std::nullopt;
}

// The result is whether the background is fixed. Both scroll and local give false, so local is
// written back as scroll.
std::optional<bool> attachment_keyword(Parser& p)
{
    if (p.expect_ident("scroll") || p.expect_ident("local"))
        return false;
    if (p.expect_ident("fixed"))
        return true;
    return std::nullopt;
}

std::optional<Specified> background_image(Parser& p)
{
    // The position is put back here when no image is read, so this reader keeps the cursor's rule
    // whatever `parse_image` leaves behind.
    return comma_specified<spec::Images>(p, [](Parser& q) -> std::optional<ImageSpec> {
        std::size_t start = q.position();
        auto image = parse_image(q);
        if (!image)
            q.restore(start);
        return image;
    });
}

std::optional<Specified> background_repeat(Parser& p) { return comma_specified<spec::Repeats>(p, repeat_style); }
std::optional<Specified> background_size(Parser& p) { return comma_specified<spec::BgSizes>(p, bg_size); }
std::optional<Specified> background_box(Parser& p) { return comma_specified<spec::Boxes>(p, background_box_keyword); }
std::optional<Specified> background_attachment(Parser& p) { return comma_specified<spec::Bools>(p, attachment_keyword); }

std::optional<Specified> background_clip(Parser& p)
{
    return comma_specified<spec::Boxes>(p, [](Parser& q) -> std::optional<BackgroundBox> {
        // The word text is accepted for clipping but kept as BorderBox, so it reads back as
        // border-box. The plain box reader does not know the word.
        if (q.expect_ident("text"))
            return BackgroundBox::BorderBox;
        return background_box_keyword(q);
    });
}

// The two axes differ only in their side words. A side of the other axis, such as top here, makes
// the item fail.
std::optional<Specified> background_position_x(Parser& p)
{
    return comma_specified<spec::Positions>(p, [](Parser& q) { return position_item(q, "left", "right"); });
}

std::optional<Specified> background_position_y(Parser& p)
{
    return comma_specified<spec::Positions>(p, [](Parser& q) { return position_item(q, "top", "bottom"); });
}

} // namespace parse

namespace apply {

// Computes every position or none: one failure discards the list, so callers never spread a
// partial result. Negative results are allowed because a position may lie outside the box.
std::optional<std::vector<LengthPercentage>> lp_list(const Specified& v, const LengthContext& context)
{
    const auto* list = v.get<spec::Positions>();
    if (!list)
        return std::nullopt;
    std::vector<LengthPercentage> out;
    for (const LpSpec& position : list->positions) {
        auto lp = compute_lp(position, context, NonNegative::No);
        if (!lp)
            return std::nullopt;
        out.push_back(*lp);
    }
    return out;
}

bool background_image(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    const auto* list = v.get<spec::Images>();
    if (!list)
        return false;
    // Images are collected first and the layers changed only after all have been computed. A
    // failure on a later image thus leaves the style's layers as they were.
    std::vector<style::BackgroundImage> images;
    for (const ImageSpec& image : list->images) {
        auto computed = compute_image(image, st, c.lengths);
        if (!computed)
            return false;
        images.push_back(std::move(*computed));
    }
    // The number of images becomes the number of layers. Growing adds default layers, shrinking
    // drops the last ones, and the layers that remain keep their other members.
    st.background_layers.resize(images.size());
    for (std::size_t i = 0; i < images.size(); ++i)
        st.background_layers[i].image = std::move(images[i]);
    return true;
}

bool background_repeat(ComputedStyle& st, const Specified& v, const ComputeContext&)
{
    const auto* list = v.get<spec::Repeats>();
    // The codes need no computing, so the list goes straight to the layers; the only failure is a
    // value of another variant.
    if (list)
        spread<&BackgroundLayer::repeat>(st, list->repeats);
    return list != nullptr;
}

bool background_size(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    const auto* list = v.get<spec::BgSizes>();
    if (!list)
        return false;
    // Computed into a separate list for the same reason as the images: no layer is touched until
    // every size has succeeded.
    std::vector<style::BackgroundSize> sizes;
    for (const BgSizeSpec& size : list->sizes) {
        auto computed = compute_size(size, c.lengths);
        if (!computed)
            return false;
        sizes.push_back(*computed);
    }
    spread<&BackgroundLayer::size>(st, sizes);
    return true;
}

bool background_position_x(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    auto list = lp_list(v, c.lengths);
    if (list)
        spread<&BackgroundLayer::position_x>(st, *list);
    return list.has_value();
}

bool background_position_y(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    // An empty result covers both a wrong variant and a position that could not be computed;
    // either way the layers stay unchanged.
    auto list = lp_list(v, c.lengths);
    if (list)
        spread<&BackgroundLayer::position_y>(st, *list);
    return list.has_value();
}

// Shares the Boxes payload with `background_clip`; only the member named in the call to `spread`
// tells them apart.
bool background_origin(ComputedStyle& st, const Specified& v, const ComputeContext&)
{
    const auto* list = v.get<spec::Boxes>();
    if (list)
        spread<&BackgroundLayer::origin>(st, list->boxes);
    return list != nullptr;
}

bool background_clip(ComputedStyle& st, const Specified& v, const ComputeContext&)
{
    const auto* list = v.get<spec::Boxes>();
    if (list)
        spread<&BackgroundLayer::clip>(st, list->boxes);
    return list != nullptr;
}

bool background_attachment(ComputedStyle& st, const Specified& v, const ComputeContext&)
{
    const auto* list = v.get<spec::Bools>();
    if (list)
        spread<&BackgroundLayer::attachment>(st, list->values);
    return list != nullptr;
}

} // namespace apply

namespace shorthands {

// Collects one parallel list per longhand, adding exactly one item to each for every layer so that
// they all have the same length. On failure the position returns to the start; on success it
// stands after the last layer and the rest is left to the caller.
std::optional<std::vector<std::pair<LonghandId, Specified>>> background(Parser& p)
{
    std::size_t start = p.position();
    auto fail = [&]() -> std::optional<std::vector<std::pair<LonghandId, Specified>>> {
        p.restore(start);
        return std::nullopt;
    };
    std::optional<ColorSpec> color;
    spec::Images images;
    spec::Positions xs, ys;
    spec::BgSizes sizes;
    spec::Repeats repeats;
    spec::Boxes origins, clips;
    spec::Bools attachments;

    for (;;) {
        // 1. One layer: its components in any order, each at most once.
        std::optional<ImageSpec> image;
        std::optional<std::pair<LpSpec, LpSpec>> position;
        std::optional<BgSizeSpec> size;
        std::optional<std::uint8_t> repeat;
        std::optional<bool> attachment;
        std::vector<BackgroundBox> boxes;
        bool any = false;
        // Each round tries the readers for parts not yet set and starts over after a success,
        // which is what allows any order. A repeated part finds its reader disabled, so the loop
        // ends and the part stays unread.
        for (;;) {
            std::size_t before = p.position();
            if (!image) {
                if ((image = parse_image(p))) {
                    any = true;
                    continue;
                }
                // The later readers need the same starting point, so a failed image attempt is
                // undone here explicitly.
                p.restore(before);
            }
            if (!position && (position = parse_position(p))) {
                std::size_t after = p.position();
                // A size is read only directly after a position and a slash, as in "center /
                // cover". Once the slash is there, a missing size fails the whole shorthand.
                if (p.expect_delim('/')) {
                    if (!(size = parse::bg_size(p)))
                        return fail();
                } else {
                    p.restore(after);
                }
                any = true;
                continue;
            }
            if (!repeat && (repeat = parse::repeat_style(p))) {
                any = true;
                continue;
            }
            if (!attachment && (attachment = parse::attachment_keyword(p))) {
                any = true;
                continue;
            }
            // Up to two boxes are kept in the order written, because their order decides which one
            // is the origin.
            if (boxes.size() < 2) {
                if (auto box = parse::background_box_keyword(p)) {
                    boxes.push_back(*box);
                    any = true;
                    continue;
                }
            }
            if (!color && (color = parse_color(p))) {
                any = true;
                continue;
            }
            break;
        }
        // A layer with no part at all fails, which covers an empty value, two commas in a row and
        // a comma at the end.
        if (!any)
            return fail();

        // 2. The layer's items, with defaults for what it did not set.
        images.images.push_back(image ? std::move(*image) : ImageSpec { ImageSpec::None {} });
        xs.positions.push_back(position ? std::move(position->first) : percent_spec(0));
        ys.positions.push_back(position ? std::move(position->second) : percent_spec(0));
        sizes.sizes.push_back(size ? std::move(*size) : BgSizeSpec {});
        repeats.repeats.push_back(repeat.value_or(0));
        // The first box is the origin and the last is the clip. A single box therefore serves as
        // both, while "padding-box content-box" gives origin padding-box and clip content-box.
        // Without boxes the two defaults differ.
        origins.boxes.push_back(boxes.empty() ? BackgroundBox::PaddingBox : boxes[0]);
        clips.boxes.push_back(boxes.empty() ? BackgroundBox::BorderBox : boxes.back());
        attachments.values.push_back(attachment.value_or(false));

        // 3. A comma starts another layer; only the last layer may hold the colour.
        std::size_t after_layer = p.position();
        if (!p.expect_token(css::TokenKind::Comma)) {
            p.restore(after_layer);
            break;
        }
        // A colour followed by a comma belongs to a layer that is not the last, so "red,
        // url(a.png)" is refused.
        if (color)
            return fail();
    }

    std::vector<std::pair<LonghandId, Specified>> out;
    // The lookup result is dereferenced without a test, so every name passed below must be a known
    // longhand.
    auto id = [](std::string_view name) { return *longhand_id(name); };
    // The colour is a single value, not a list. It is emitted even when not written, so that the
    // shorthand resets an earlier background-color.
    out.emplace_back(id("background-color"), Specified { color.value_or(ColorSpec { Color { 0, 0, 0, 0 } }) });
    // The image list stands ahead of the other layer lists: applied in this order, it sets the
    // layer count before `spread` runs for the rest.
    out.emplace_back(id("background-image"), Specified { std::move(images) });
    out.emplace_back(id("background-position-x"), Specified { std::move(xs) });
    out.emplace_back(id("background-position-y"), Specified { std::move(ys) });
    out.emplace_back(id("background-size"), Specified { std::move(sizes) });
    out.emplace_back(id("background-repeat"), Specified { std::move(repeats) });
    out.emplace_back(id("background-origin"), Specified { std::move(origins) });
    out.emplace_back(id("background-clip"), Specified { std::move(clips) });
    out.emplace_back(id("background-attachment"), Specified { std::move(attachments) });
    return out;
}

} // namespace shorthands

namespace serialize {

std::string quote(std::string_view text)
{
    // Only what would end or break the string on reading it back is escaped: the quote,
    // the backslash and the three newline characters; everything else is written as is.
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        // The space ends the hexadecimal escape. Without it, a newline followed by the letter b
        // would be written as \ab and read back as one different character.
        case '\n': out += "\\a "; break;
        case '\r': out += "\\d "; break;
        case '\f': out += "\\c "; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    out += '"';
    return out;
}

// Writes the form that matches the variant held; a value that is none of the three listed kinds
// comes out as none.
std::string background_image(const style::BackgroundImage& image)
{
    using style::BackgroundImage;
    if (const auto* url = std::get_if<BackgroundImage::Url>(&image.value))
        return "url(" + quote(url->url) + ")";
    // The angle is stored in hundredths of a degree, so 4500 is written as 45deg.
    if (const auto* linear = std::get_if<BackgroundImage::Linear>(&image.value))
        return "linear-gradient(" + milli_to_string(linear->angle, 100) + "deg, " + gradient_stops(linear->stops) + ")";
    // Only the circle shape is named; any other radial gradient omits the shape and starts with
    // its stops.
    if (const auto* radial = std::get_if<BackgroundImage::Radial>(&image.value))
        return std::string("radial-gradient(") + (radial->circle ? "circle, " : "") + gradient_stops(radial->stops) + ")";
    return "none";
}

namespace background_row {

std::string background_image(const ComputedStyle& s)
{
    // The qualified name is required: inside this namespace the plain name finds the row function,
    // which hides the one that takes an image.
    return layer_texts(s, "none", [](const BackgroundLayer& l) { return serialize::background_image(l.image); });
}

std::string background_repeat(const ComputedStyle& s)
{
    // The layer holds a bare number rather than an enumerator, so the index is capped at 5, the
    // last word, to stay within the table.
    return layer_texts(s, "repeat", [](const BackgroundLayer& l) { return std::string(repeat_words[std::min<std::size_t>(l.repeat, 5)]); });
}

std::string background_size(const ComputedStyle& s)
{
    return layer_texts(s, "auto", [](const BackgroundLayer& l) { return size_text(l.size); });
}

std::string background_position_x(const ComputedStyle& s)
{
    // Without layers the text is the property's initial value, here 0%; each row function passes
    // its own.
    return layer_texts(s, "0%", [](const BackgroundLayer& l) { return lp(l.position_x); });
}

std::string background_position_y(const ComputedStyle& s)
{
    return layer_texts(s, "0%", [](const BackgroundLayer& l) { return lp(l.position_y); });
}

std::string background_origin(const ComputedStyle& s)
{
    return layer_texts(s, "padding-box", [](const BackgroundLayer& l) { return std::string(box_words[static_cast<std::size_t>(l.origin)]); });
}

std::string background_clip(const ComputedStyle& s)
{
    // The default differs from that of the origin row, just as the shorthand's defaults for the
    // two boxes do.
    return layer_texts(s, "border-box", [](const BackgroundLayer& l) { return std::string(box_words[static_cast<std::size_t>(l.clip)]); });
}

std::string background_attachment(const ComputedStyle& s)
{
    return layer_texts(s, "scroll", [](const BackgroundLayer& l) { return std::string(l.attachment ? "fixed" : "scroll"); });
}

} // namespace background_row

} // namespace serialize

} // namespace hv::web::values
