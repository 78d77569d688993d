// The core of the native page layout: node ids, the emitting operations, the two width
// measures, the remembered measuring passes and the dispatch of `place` by kind.
#include "hv/browser/page_scene/layout.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "hv/text/metrics/measure.hpp"
#include "ids.hpp"
#include "style_rules.hpp"

namespace hv::browser::page_scene {

using protocol::PageElement;
using protocol::Style;
using namespace rules;

namespace {

// Turns page elements into positioned scene nodes and answers how tall or wide they would be.
// Drawing and height measuring share one path, from place through place_kind to the method of the
// kind; while m_measuring is set, node drops what it is given and only the returned height counts.
// The width measures walk the tree on their own, without emitting, and pass the depth along as an
// argument. With the memo on, results are remembered by element address, so the elements must
// neither move nor change while a Layout is in use.
constexpr std::int32_t clamp32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The widest whitespace-separated word of a text.
std::uint32_t widest_word(text::Typeface typeface, const text::Style& style, std::string_view text, std::uint16_t size)
{
    // A text without words keeps this 0.
    std::uint32_t widest = 0;
    for (std::string_view word : words(text))
        widest = std::max(widest, text::metrics::text_width(typeface, style, word, size));
    return widest;
}

// children_at reads `children` from these kinds alone. A new container kind left out here would be
// measured as if it were empty, even if place_kind laid out its children.
template <typename Kind>
constexpr bool is_container = std::is_same_v<Kind, PageElement::Form> || std::is_same_v<Kind, PageElement::Group>
    || std::is_same_v<Kind, PageElement::Row> || std::is_same_v<Kind, PageElement::Grid>
    || std::is_same_v<Kind, PageElement::Card>;

} // namespace

std::size_t Layout::MemoKeyHash::operator()(const MemoKey& key) const
{
    // Elements are told apart by address, not by content or id, so two equal elements have
    // separate entries.
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.element);
    h = h * 0x9E3779B97F4A7C15ull ^ key.width;
    // The shift frees the lowest bit for `stretch`: a cell height of 40 with stretch gives 81,
    // without it 80.
    h = h * 0x9E3779B97F4A7C15ull ^ (std::uint64_t(key.cell_height) << 1 | key.stretch);
    // Folds the high bits into the low ones, which the multiplications alone mix least.
    return static_cast<std::size_t>(h ^ (h >> 29));
}

Layout::Layout(std::uint32_t width, std::uint32_t height, const Look& look, const Fields& fields, const Images& images,
               const RowOffsets& scroll_x, MeasureMemo memo)
    : m_look(look)
    , m_fields(fields)
    , m_images(images)
    , m_scroll_x(scroll_x)
    , m_memo(memo)
{
    m_scene.width = width;
    m_scene.height = height;
    m_scene.background = look.background;
    // Starts with 0 already taken, so an element whose masked hash is 0 gets 16 from ids::claim.
    m_used_ids = ids::reserved();
}

scene::Rect Layout::rect(Coord x, Coord y, std::uint64_t width, std::uint64_t height)
{
    // Positions outside 32 bits stop at the nearest limit instead of wrapping round to the other
    // side of the page.
    return { clamp32(x), clamp32(y), saturate(width), saturate(height) };
}

std::uint64_t Layout::take_base_id(std::string_view id)
{
    // Measuring must not claim an id. Otherwise the later real placement of the same element would
    // find its own hash taken and move on by 16, and ids would depend on how often something was
    // measured. The 0 returned here reaches no scene, since node emits nothing in this state.
    if (m_measuring)
        return 0;
    // Two elements with the same id text still get different bases: the one placed second moves on
    // in steps of 16 to the first free value.
    return ids::claim(ids::hashed(id), m_used_ids);
}

// ---- emitting ----

void Layout::node(std::uint64_t id, const scene::Rect& bounds, scene::Primitive primitive,
                  std::optional<scene::Semantic> semantic, std::optional<std::string> interaction)
{
    // This check lets the kind methods run the same code for measuring and drawing, so the two
    // heights cannot drift apart through separate formulas.
    if (m_measuring)
        return;
    scene::Node n;
    n.id = id;
    n.bounds = bounds;
    n.primitive = std::move(primitive);
    n.semantic = std::move(semantic);
    n.interaction = std::move(interaction);
    // Each node starts clipped to the whole viewport; the page frame narrows or replaces this clip
    // later for bands and headers.
    n.clip = scene::Rect { 0, 0, m_scene.width, m_scene.height };
    // The z value is the number of nodes already emitted, so it rises in emission order. A
    // background therefore has to be emitted before what stands on it.
    n.z = clamp32(static_cast<std::int64_t>(m_scene.nodes.size()));
    m_scene.nodes.push_back(std::move(n));
}

void Layout::decor(const scene::Rect& bounds, scene::Color fill, std::uint32_t radius, std::optional<scene::Color> border)
{
    // take_id is called before node can drop the box, so measuring passes call it too. That is why
    // place remembers an id count along with the height.
    std::uint64_t id = take_id();
    // Without a border colour the width is 0 as well, so the two fields always agree.
    std::uint32_t border_width = border ? 1 : 0;
    node(id, bounds, { scene::RoundedBox { fill, border, border_width, radius } });
}

void Layout::row_decor(Coord x, Coord y, std::uint32_t width, std::uint32_t height, const Style& style)
{
    // An unset radius means square corners, and a set one is capped at max_radius.
    std::uint32_t radius = style.radius ? std::min(*style.radius, max_radius) : 0;
    auto background = colour(style.background);
    auto border = colour(style.border);
    // One box carries both fill and border. A border alone still needs a fill value, hence the
    // transparent one, and with neither colour no box is emitted and no id is taken.
    if (background)
        decor(rect(x, y, width, height), *background, radius, border);
    else if (border)
        decor(rect(x, y, width, height), transparent, radius, border);
}

void Layout::text(std::uint64_t id, const scene::Rect& bounds, std::string text, std::uint16_t size, scene::Color color,
                  bool bold)
{
    // node would drop the text anyway; returning here saves building the primitive.
    if (m_measuring)
        return;
    // The run takes the page's language and typeface from the look and is never italic;
    // text_primitive serves callers that need other attributes.
    node(id, bounds, ui_text(m_look.typeface, std::move(text), size, color, text_flags(bold, false, m_look.lang)));
}

scene::Primitive Layout::text_primitive(std::string text, std::uint16_t size, scene::Color color, bool bold, bool italic,
                                        text::Lang lang, bool mono) const
{
    // Monospaced text uses the plain scene::Text primitive, which is given only text, colour and
    // size: bold, italic, language and the look's typeface have no effect on it.
    if (mono)
        return { scene::Text { std::move(text), color, size } };
    return ui_text(m_look.typeface, std::move(text), size, color, text_flags(bold, italic, lang));
}

// ---- placing ----

std::uint32_t Layout::place(const PageElement& element, Coord x, Coord y, std::uint32_t width, bool stretch,
                            std::uint32_t cell_height)
{
    // A drawing pass must never be answered from memory, because its nodes have to be emitted each
    // time.
    if (!m_measuring || m_memo == MeasureMemo::off)
        return place_kind(element, x, y, width, stretch, cell_height);

    // A measuring pass depends on the element, its width and what it is asked to fill,
    // never on its position: a repeat takes the remembered height and ids.
    MemoKey key { &element, width, stretch ? cell_height : 0, stretch };
    // The key holds the cell height only when stretching, so unstretched calls with cell heights 0
    // and 50 share one entry. On a hit the id counter still advances by what the first pass used,
    // so later anonymous ids come out the same with the memo on or off.
    if (auto found = m_measured.find(key); found != m_measured.end()) {
        m_next_id += found->second.ids;
        return found->second.height;
    }
    std::uint64_t first = m_next_id;
    std::uint32_t height = place_kind(element, x, y, width, stretch, cell_height);
    // Stored only after place_kind returns, since nested place calls add entries to the same map
    // meanwhile. If the counter went from 100 to 103, the entry holds 3 ids, not the absolute
    // values.
    m_measured.emplace(key, Measured { height, m_next_id - first });
    return height;
}

std::uint32_t Layout::measure(const PageElement& element, std::uint32_t width, bool stretch, std::uint32_t cell_height)
{
    // The earlier state is put back rather than simply cleared. A measure called inside another
    // measuring pass would otherwise switch emission on halfway through the outer one.
    bool was = m_measuring;
    m_measuring = true;
    std::uint32_t height = place(element, 0, 0, width, stretch, cell_height);
    m_measuring = was;
    return height;
}

std::span<const PageElement> Layout::children_here(const std::vector<PageElement>& children) const
{
    // A container at the depth limit is laid out as if it had no children, which bounds the
    // recursion for deeply nested pages. children_at applies the same limit to the width measures.
    if (m_depth + 1 > max_list_depth)
        return {};
    return children;
}

std::uint32_t Layout::place_kind(const PageElement& element, Coord x, Coord y, std::uint32_t width, bool stretch,
                                 std::uint32_t cell_height)
{
    return std::visit(
        [&](const auto& e) -> std::uint32_t {
            using Kind = std::decay_t<decltype(e)>;
            // The base id comes first, so it depends only on the elements placed before.
            std::uint64_t base = take_base_id(e.id);
            // The base has been claimed by now even for kinds that do not pass it on, such as
            // Group, Row and Divider, so their ids also count as used for the elements after them.
            if constexpr (std::is_same_v<Kind, PageElement::Heading>)
                return heading(e, base, x, y, width);
            else if constexpr (std::is_same_v<Kind, PageElement::Text>)
                return text_kind(e, base, x, y, width);
            else if constexpr (std::is_same_v<Kind, PageElement::Link>)
                return link(e, base, x, y, width);
            else if constexpr (std::is_same_v<Kind, PageElement::Button>)
                return button(e, base, x, y, width);
            else if constexpr (std::is_same_v<Kind, PageElement::Input>)
                return input(e, base, x, y, width);
            else if constexpr (std::is_same_v<Kind, PageElement::Form>)
                return form(e, base, x, y, width);
            else if constexpr (std::is_same_v<Kind, PageElement::Group>) {
                // children_here itself looks at m_depth + 1, so it is asked before Deeper is set
                // up for the children.
                auto children = children_here(e.children);
                Deeper deeper(*this);
                return stack(children, x, y, width);
            }
            else if constexpr (std::is_same_v<Kind, PageElement::Image>)
                return image(e, base, x, y, width);
            else if constexpr (std::is_same_v<Kind, PageElement::Row>) {
                // A scrolling row is handed over whole, before its children are looked up here; an
                // unset scroll_x means an ordinary row.
                if (e.style.scroll_x.value_or(false))
                    return scrolling_row(e, x, y, width, stretch, cell_height);
                auto children = children_here(e.children);
                Deeper deeper(*this);
                return row(children, e.gap, e.align, x, y, width, e.style, stretch, cell_height);
            } else if constexpr (std::is_same_v<Kind, PageElement::Grid>)
                return grid(e, x, y, width, stretch, cell_height);
            else if constexpr (std::is_same_v<Kind, PageElement::Card>)
                return card(e, base, x, y, width, stretch, cell_height);
            else if constexpr (std::is_same_v<Kind, PageElement::Styled>)
                return styled(e, base, x, y, width);
            else if constexpr (std::is_same_v<Kind, PageElement::Thumbnail>)
                return thumbnail(e, base, x, y, width, stretch, cell_height);
            else if constexpr (std::is_same_v<Kind, PageElement::Badge>)
                return badge(e, base, x, y, width);
            else if constexpr (std::is_same_v<Kind, PageElement::Divider>)
                return divider(e, x, y, width);
            else if constexpr (std::is_same_v<Kind, PageElement::Icon>)
                return icon(e, base, x, y, width);
            else if constexpr (std::is_same_v<Kind, PageElement::Spacer>)
                return std::min<std::uint32_t>(e.height, 8192);
            else
                static_assert(sizeof(Kind) == 0, "a page element kind without a layout");
        },
        element.value);
}

// ---- measures ----

std::span<const PageElement> Layout::children_at(const PageElement& element, int depth) const
{
    // The depth comes as an argument because the width measures descend without changing m_depth.
    if (depth + 1 > max_list_depth)
        return {};
    return std::visit(
        [](const auto& e) -> std::span<const PageElement> {
            if constexpr (is_container<std::decay_t<decltype(e)>>)
                return e.children;
            else
                return {};
        },
        element.value);
}

bool Layout::prose_at(const PageElement& element, int depth)
{
    auto children = children_at(element, depth);
    // An empty span has two causes. Below the depth limit the element itself is asked; at the
    // limit this test fails, any_of then runs over nothing, and the answer is false.
    if (children.empty() && depth + 1 <= max_list_depth)
        return prose(element); // a leaf, or a container without children: answered at once
    if (m_memo == MeasureMemo::on) {
        if (auto found = m_prose.find(&element); found != m_prose.end())
            return found->second;
    }
    // Stops at the first child with prose, so children after it may have no entry of their own in
    // m_prose.
    bool any = std::ranges::any_of(children, [&](const PageElement& child) { return prose_at(child, depth + 1); });
    if (m_memo == MeasureMemo::on)
        m_prose.emplace(&element, any);
    return any;
}

// Starts from the current m_depth, so the walk stops at the same nesting level as a placement from
// here would.
std::uint32_t Layout::min_width(const PageElement& element) { return min_width_at(element, m_depth); }

std::uint32_t Layout::content_width(const PageElement& element) { return content_width_at(element, m_depth); }

template <typename Compute>
std::uint32_t Layout::remembered(WidthMemo& memo, const PageElement& element, Compute compute)
{
    // Without the memo each call walks the subtree again. That is costly for nested containers,
    // because widest asks for the minimum width at every level on top of the content widths of the
    // children.
    if (m_memo == MeasureMemo::off)
        return compute();
    if (auto found = memo.find(&element); found != memo.end())
        return found->second;
    // `compute` recurses into the children and adds their entries to this same map, which may
    // rehash it, so the result is kept in a local and inserted afterwards.
    const std::uint32_t width = compute();
    memo.emplace(&element, width);
    return width;
}

std::uint32_t Layout::min_width_at(const PageElement& element, int depth)
{
    return remembered(m_min_widths, element, [&] { return narrowest(element, depth); });
}

std::uint32_t Layout::content_width_at(const PageElement& element, int depth)
{
    return remembered(m_content_widths, element, [&] { return widest(element, depth); });
}

// The narrowest width at which an element is still laid out sensibly: running text counts its
// widest word, while buttons and badges count their whole label. A container follows its widest
// child, with one raised floor: in a scene 400 wide, two children of which one has prose ask for
// at least 3 * 400 / 5 = 240.
std::uint32_t Layout::narrowest(const PageElement& element, int depth)
{
    // 1. By kind; containers take their widest child.
    const Style* style = style_of(element);
    auto children = children_at(element, depth);
    std::uint64_t widest_child = 0;
    bool any_prose = false;
    for (const PageElement& child : children) {
        widest_child = std::max<std::uint64_t>(widest_child, min_width_at(child, depth + 1));
        // Once one child has prose, the remaining ones are no longer searched for it, though their
        // widths still count.
        any_prose = any_prose || prose_at(child, depth + 1);
    }
    // The local name hides the function of the same name, hence the qualified call. Headings,
    // plain texts, inputs and badges below measure with the look's face instead of this styled
    // one.
    const text::Typeface face = rules::face(style, m_look.face);
    const text::Style full = text_style(style, m_look.lang);
    std::uint64_t width = std::visit(
        [&](const auto& e) -> std::uint64_t {
            using Kind = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<Kind, PageElement::Heading>)
                return widest_word(m_look.face, true, e.text, e.level <= 1 ? 18 : 15);
            else if constexpr (std::is_same_v<Kind, PageElement::Text>)
                return widest_word(m_look.face, false, e.text, 13);
            else if constexpr (std::is_same_v<Kind, PageElement::Link>)
                return widest_word(face, full, e.text, font_size(style, 13)) + 2ull * link_padding(style);
            else if constexpr (std::is_same_v<Kind, PageElement::Button>) {
                // Buttons are bold unless their weight is exactly "regular"; a missing style or
                // any other weight measures as bold.
                bool heavy = !(style && style->weight && *style->weight == "regular");
                // Without a set padding the sides add 28 in total; a set one counts twice.
                std::uint64_t pad = style && style->padding ? 2ull * padding(style, 0) : 28;
                return text::metrics::text_width(face, text::Style(heavy, italic(style), full.lang), button_label(e),
                                                 font_size(style, 12))
                    + pad;
            } else if constexpr (std::is_same_v<Kind, PageElement::Input>)
                return std::max<std::uint64_t>(text::metrics::text_width(m_look.face, false, e.label, 12) + 20ull, 120);
            else if constexpr (std::is_same_v<Kind, PageElement::Image>)
                return std::min<std::uint32_t>(e.width, 96);
            else if constexpr (std::is_same_v<Kind, PageElement::Row> || std::is_same_v<Kind, PageElement::Grid>)
                return 2ull * padding(style, 0) + widest_child;
            else if constexpr (std::is_same_v<Kind, PageElement::Card>)
                return 2ull * padding(style, 14) + widest_child;
            else if constexpr (std::is_same_v<Kind, PageElement::Form> || std::is_same_v<Kind, PageElement::Group>)
                return widest_child;
            else if constexpr (std::is_same_v<Kind, PageElement::Styled>)
                return widest_word(face, full, e.text, font_size(style, 13)) + 2ull * padding(style, 0);
            else if constexpr (std::is_same_v<Kind, PageElement::Thumbnail>)
                return e.style.height && *e.style.height < 12 ? 1 : 48;
            else if constexpr (std::is_same_v<Kind, PageElement::Badge>) {
                // Badge padding never falls below 9: unset or 4 both give 9, so 18 for the two
                // sides.
                std::uint32_t pad = std::clamp<std::uint32_t>(e.style.padding.value_or(9), 9, max_padding);
                return text::metrics::text_width(m_look.face, true, e.text, font_size(style, 10)) + 2ull * pad;
            } else if constexpr (std::is_same_v<Kind, PageElement::Icon>)
                return font_size(style, 20) + 2ull * padding(style, 0);
            else
                return 0; // divider, spacer
        },
        element.value);

    // 2. A container of several children with prose in a narrow scene keeps room to read.
    if (children.size() > 1 && any_prose && m_scene.width <= 599)
        width = std::max<std::uint64_t>(width, 3ull * m_scene.width / 5);

    // 3. A set style width wins (every kind with a style but the thumbnail's own rule
    //    says the same).
    if (style && style->width)
        width = *style->width;

    // The sums above run in 64 bits, so large paddings and widths cannot wrap before they are
    // capped to 32 bits here.
    return saturate(width);
}

// The width an element would like to have when nothing forces it to wrap: texts count as one line,
// and rows add up their children where other containers take the widest.
std::uint32_t Layout::widest(const PageElement& element, int depth)
{
    // 1. By kind.
    const Style* style = style_of(element);
    auto children = children_at(element, depth);
    std::uint64_t widest_child = 0;
    std::uint64_t sum = 0;
    for (const PageElement& child : children) {
        // Goes through the remembered measure, so each child's own set width and minimum are
        // already included.
        std::uint32_t w = content_width_at(child, depth + 1);
        widest_child = std::max<std::uint64_t>(widest_child, w);
        sum += w;
    }
    const text::Typeface face = rules::face(style, m_look.face);
    const text::Style full = text_style(style, m_look.lang);
    std::optional<std::uint64_t> width = std::visit(
        [&](const auto& e) -> std::optional<std::uint64_t> {
            using Kind = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<Kind, PageElement::Heading>)
                return text::metrics::text_width(m_look.face, true, e.text, e.level <= 1 ? 18 : 15);
            else if constexpr (std::is_same_v<Kind, PageElement::Text>)
                return text::metrics::text_width(m_look.face, false, e.text, 13);
            else if constexpr (std::is_same_v<Kind, PageElement::Link>)
                return text::metrics::text_width(face, full, e.text, font_size(style, 13)) + 2ull * link_padding(style);
            else if constexpr (std::is_same_v<Kind, PageElement::Input>)
                return 240;
            else if constexpr (std::is_same_v<Kind, PageElement::Form> || std::is_same_v<Kind, PageElement::Group>)
                return widest_child;
            else if constexpr (std::is_same_v<Kind, PageElement::Image>)
                return e.width;
            else if constexpr (std::is_same_v<Kind, PageElement::Row>) {
                // The empty case is handled apart because size() - 1 would wrap round to a huge
                // number. Three children with a gap of 8 after the cap add 16.
                std::uint64_t gaps = children.empty() ? 0 : std::uint64_t(std::min(e.gap, max_gap)) * (children.size() - 1);
                return sum + gaps + 2ull * padding(style, 0);
            } else if constexpr (std::is_same_v<Kind, PageElement::Grid>)
                return widest_child + 2ull * padding(style, 0);
            else if constexpr (std::is_same_v<Kind, PageElement::Card>)
                return widest_child + 2ull * padding(style, 14);
            else if constexpr (std::is_same_v<Kind, PageElement::Styled>)
                return text::metrics::text_width(face, full, e.text, font_size(style, 13)) + 2ull * padding(style, 0);
            else if constexpr (std::is_same_v<Kind, PageElement::Thumbnail>)
                return 120;
            else
                return std::nullopt; // button, badge, divider, icon, spacer: the minimum width
        },
        element.value);

    // 2. A set style width is the answer; otherwise never below the minimum width.
    if (style && style->width)
        return *style->width;
    // Kinds without a width of their own count as 0 here and so take the minimum. The comparison
    // matters for containers too: a row of two short texts 200 wide in total still gets 240 in a
    // scene 400 wide if one of them counts as prose.
    return std::max(saturate(width.value_or(0)), min_width_at(element, depth));
}

} // namespace hv::browser::page_scene
