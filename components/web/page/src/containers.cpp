// The HTML of the five kinds that hold children (form, group, row, grid, card), and
// the prose test of responsive grids.
#include "emitter.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

namespace hv::web::page {

namespace {

// Picks out containers by their having a `children` member, so a new kind with one is covered
// without a change here. Null means a kind without children; a container that happens to be empty
// gives a pointer to an empty list.
const std::vector<PageElement>* children_of(const PageElement& element)
{
    return std::visit(
        [](const auto& e) -> const std::vector<PageElement>* {
            if constexpr (requires { e.children; })
                return &e.children;
            else
                return nullptr;
        },
        element.value);
}

// Whether the element itself is prose, apart from its children.
bool prose_leaf(const PageElement& element)
{
    // Text kinds count from 40 characters on, so 39 is not prose. Inputs and images count whatever
    // they hold, and a thumbnail without a height is taken as 0 high.
    return std::visit(
        [](const auto& e) {
            using Kind = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<Kind, PageElement::Heading> || std::is_same_v<Kind, PageElement::Text>
                || std::is_same_v<Kind, PageElement::Styled>)
                return utf8::count(e.text) >= 40;
            else if constexpr (std::is_same_v<Kind, PageElement::Input> || std::is_same_v<Kind, PageElement::Image>)
                return true;
            else if constexpr (std::is_same_v<Kind, PageElement::Thumbnail>)
                return e.style.height.value_or(0) >= 120;
            else
                return false;
        },
        element.value);
}

// "width" and "max-width" when the style has a width.
void push_width(const Style& style, Decls& decls)
{
    // The second declaration keeps a box with a fixed width from growing past its parent on a
    // narrow window.
    if (style.width) {
        decls.push("width", px(length(*style.width)));
        decls.push("max-width", "100%");
    }
}

} // namespace

// Walks the tree with its own stack, each frame leaving its answer in `finished` for the frame
// below it. Answers are kept in `m_known` by element address, so later calls on overlapping
// subtrees are cheap, but the elements must neither move nor go away while this object is in use.
bool ProseTest::operator()(const PageElement& root)
{
    // Children before parents, stopping at the first child that is prose.
    struct Frame {
        const PageElement* element;
        std::size_t next = 0;
    };
    std::vector<Frame> stack { { &root } };
    std::optional<bool> finished; // the answer for the frame just left
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (finished) {
            // One prose child settles its parent. `finished` stays true, so each frame below is
            // marked and popped in turn without its remaining children being looked at.
            if (*finished) {
                m_known[frame.element] = true;
                stack.pop_back();
                continue;
            }
            // That child was not prose; the answer is cleared so the frame goes on to its next
            // child.
            finished.reset();
        } else if (frame.next == 0) {
            // Reached only on the first visit to an element, as `next` is past 0 once a child has
            // been pushed.
            if (auto known = m_known.find(frame.element); known != m_known.end()) {
                finished = known->second;
                stack.pop_back();
                continue;
            }
            if (prose_leaf(*frame.element)) {
                m_known[frame.element] = true;
                finished = true;
                stack.pop_back();
                continue;
            }
        }
        const auto* children = children_of(*frame.element);
        if (children && frame.next < children->size()) {
            // `next` moves on before the push, because the frame must already point at the
            // following child when it comes back to the top.
            stack.push_back({ &(*children)[frame.next++] }); // invalidates `frame`
            continue;
        }
        // Neither the element nor any child is prose, and this is remembered as well, so the
        // subtree isn't walked again.
        m_known[frame.element] = false;
        finished = false;
        stack.pop_back();
    }
    // Holds a value at this point, since the root's frame is popped last and every pop leaves an
    // answer.
    return *finished;
}

// Starts with an empty memory on each call; the grid code uses `m_prose` instead, which keeps its
// answers.
bool prose(const PageElement& element) { return ProseTest {}(element); }

void Emitter::push_box(const Style& style, Decls& decls)
{
    if (style.padding && *style.padding != 0)
        decls.push("padding", px(inset(*style.padding)));
    box_decor(style, decls, 0);
    push_width(style, decls);
    if (style.height)
        decls.push("height", px(length(*style.height)));
}

// `pending` is taken from its end, so the closing text goes in first and the children in reverse:
// for A and B it holds close, B, A, which is written as A, B, close. Children are held by pointer,
// so the page record must outlive the list.
void Emitter::push_children(const std::vector<PageElement>& children, std::string close, std::vector<Pending>& pending)
{
    pending.emplace_back(std::move(close));
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        pending.emplace_back(&*child);
}

void Emitter::form(const PageElement::Form& e, std::vector<Pending>& pending)
{
    // 1. The request.
    std::string act = "action=\"" + esc_attr(e.action.url) + "\" method=\"" + esc_attr(ascii::to_lower(e.action.method)) + "\"";

    // 2. and 3. A form with its own inputs is framed and may carry a title; others are bare.
    bool framed = std::ranges::any_of(e.children, [](const PageElement& child) {
        // Only direct children are looked at, so an input inside a group leaves the form bare and
        // without a title.
        return std::holds_alternative<PageElement::Input>(child.value);
    });
    m_out += std::string("<form class=\"") + (framed ? "hv-form" : "hv-form-bare") + "\" id=\"" + esc_attr(e.id) + "\" " + act + ">";
    hidden_fields(e.action);
    if (framed) {
        if (auto title = form_purpose(e.id).title)
            m_out += "<div class=\"hv-form-title\">" + esc_text(*title) + "</div>";
    }

    // 4. The children.
    push_children(e.children, "</form>\n", pending);
}

void Emitter::group(const PageElement::Group& e, std::vector<Pending>& pending)
{
    m_out += "<div class=\"hv-group\" id=\"" + esc_attr(e.id) + "\">\n";
    push_children(e.children, "</div>\n", pending);
}

void Emitter::row(const PageElement::Row& e, std::vector<Pending>& pending)
{
    // 1. The flex line.
    const Style& style = e.style;
    bool scroll = style.scroll_x.value_or(false);
    Decls decls;
    decls.push("display", "flex");
    decls.push("flex-wrap", scroll ? "nowrap" : "wrap");
    if (scroll)
        decls.push("overflow-x", "auto");
    // Larger gaps are cut to 128, so 500 is written as 128.
    decls.push("gap", px(std::min<std::uint32_t>(e.gap, 128)));
    // Any other alignment, an empty one included, falls back to "flex-start".
    decls.push("align-items", e.align == "end" ? "flex-end" : e.align == "stretch" ? "stretch" : e.align == "center" ? "center" : "flex-start");
    // An unknown value writes no declaration here, yet it still counts as set when `shared` is
    // worked out below.
    if (style.justify == "center")
        decls.push("justify-content", "center");
    else if (style.justify == "space-between")
        decls.push("justify-content", "space-between");
    else if (style.justify == "end")
        decls.push("justify-content", "flex-end");
    push_box(style, decls);

    // 2. The row.
    m_out += "<div class=\"hv-row\"" + attrs(e.id, decls) + ">\n";

    // 3. Cells share the free space by their flex values once any asks; else equally.
    bool shared = style.justify || std::ranges::any_of(e.children, [](const PageElement& child) {
        const Style* child_style = style_of(child);
        // A flex of 0 counts as asking too, since only its presence is tested.
        return child_style && child_style->flex;
    });

    // 4. and 5. One cell per child.
    pending.emplace_back(std::string("</div>\n"));
    // Each child adds three entries, again in reverse: the cell's closing tag, the child, the
    // opening tag. Taken from the end they come out as open, child, close.
    for (auto child = e.children.rbegin(); child != e.children.rend(); ++child) {
        const Style* child_style = style_of(*child);
        std::optional<std::uint32_t> fixed;
        // An image's own width goes before the width in its style; 0 means the image has none, and
        // the style is tried next.
        if (const auto* image = std::get_if<PageElement::Image>(&child->value); image && image->width != 0)
            fixed = image->width;
        else if (child_style && child_style->width)
            fixed = child_style->width;
        Decls cell;
        if (fixed) {
            cell.push("flex", "0 0 " + px(length(*fixed)));
            cell.push("max-width", "100%");
        } else if (scroll) {
            // In a scrolling row cells keep their natural width, so the line overflows and scrolls
            // instead of being squeezed.
            cell.push("flex", "0 0 auto");
        } else if (!shared) {
            cell.push("flex", "1 1 0%");
        } else if (child_style && child_style->flex) {
            // A flex of 3 gives "3 1 0%"; 0 is raised to 1, as a cell that couldn't grow from a 0%
            // basis would collapse towards nothing.
            cell.push("flex", std::to_string(std::max<std::uint32_t>(*child_style->flex, 1)) + " 1 0%");
        } else {
            // Beside flexing cells, or when the row is justified, a cell that asks for nothing
            // takes just the room its content needs.
            cell.push("flex", "0 0 auto");
        }
        pending.emplace_back(std::string("</div>\n"));
        pending.emplace_back(&*child);
        pending.emplace_back("<div class=\"hv-cell\"" + cell.attr() + ">");
    }
}

void Emitter::grid(const PageElement::Grid& e, std::vector<Pending>& pending)
{
    // 1. Columns and gap, clamped.
    const Style& style = e.style;
    // 0 columns become 1 and 20 become 12, so the repeat count below is always valid.
    std::uint32_t columns = e.columns == 0 ? 1 : std::min<std::uint32_t>(e.columns, 12);
    std::uint32_t gap = std::min<std::uint32_t>(e.gap, 128);

    // 2. and 3. The grid.
    Decls decls;
    decls.push("display", "grid");
    // The minimum of 0 lets a column get narrower than its content, which would otherwise widen
    // the grid.
    decls.push("grid-template-columns", "repeat(" + std::to_string(columns) + ", minmax(0, 1fr))");
    decls.push("gap", px(gap));
    push_box(style, decls);
    m_out += "<div class=\"hv-grid\"" + attrs(e.id, decls) + ">\n";

    // 4. and 5. Fewer columns on narrow windows when a child holds prose or tall
    //    tiles. An id that makes no selector gets no rules.
    auto wants_rules = [&](const PageElement& child) {
        if (const auto* thumbnail = std::get_if<PageElement::Thumbnail>(&child.value))
            return thumbnail->style.height.value_or(0) >= 60;
        // A form never asks for rules, even with inputs in it, which would count as prose.
        if (std::holds_alternative<PageElement::Form>(child.value))
            return false;
        const auto* children = children_of(child);
        // A container needs at least two children, one of them prose. The test is passed by
        // reference so that what it learns stays in `m_prose` and not in a copy.
        return children && children->size() >= 2 && std::ranges::any_of(*children, std::ref(m_prose));
    };
    if (columns >= 2 && !e.id.empty() && std::ranges::any_of(e.children, wants_rules)) {
        std::string selector = "#" + css_identifier(e.id);
        // Goes from wide to narrow because several of these rules can match one window and the
        // later one then wins. With 3 columns and a gap of 16, n = 3 gives 2 columns up to 450 +
        // 32 + 31 = 513px and n = 2 gives 1 column up to 300 + 16 + 31 = 347px.
        for (std::uint32_t n = columns; n >= 2; --n) {
            std::uint32_t breakpoint = 150 * n + gap * (n - 1) + 31;
            // Skips only this step, as smaller counts may still fit: 4 columns with a gap of 16
            // reach 679 and get no rule, but the next step at 513 does.
            if (breakpoint >= 600)
                continue;
            m_responsive += "@media (max-width: " + px(breakpoint) + ") { " + selector + " { grid-template-columns: repeat("
                + std::to_string(n - 1) + ", minmax(0, 1fr)); } }\n";
        }
    }

    // 6. The children, without cells.
    push_children(e.children, "</div>\n", pending);
}

void Emitter::card(const PageElement::Card& e, std::vector<Pending>& pending)
{
    // 1. The box.
    const Style& style = e.style;
    Decls decls;
    // Unlike `push_box`, a card always writes its padding, and only a missing value takes the
    // default, so a padding of 0 is honoured.
    decls.push("padding", px(style.padding ? inset(*style.padding) : 14));
    decls.push("background-color", colour_or(style.background, m_theme.surface));
    // The check also guards the dereference, as the border may be absent.
    if (has_colour(style.border))
        decls.push("border", "1px solid " + *style.border);
    decls.push("border-radius", px(style.radius ? inset(*style.radius) : 10));
    push_width(style, decls);
    if (style.height) {
        decls.push("height", px(length(*style.height)));
        // Padding and border then count as part of the given height instead of adding to it.
        decls.push("box-sizing", "border-box");
    }

    // 2. to 4. A plain box, a link, or a form whose button is the card.
    std::string attributes = attrs(e.id, decls);
    if (!e.action) {
        m_out += "<div class=\"hv-card\"" + attributes + ">\n";
        return push_children(e.children, "</div>\n", pending);
    }
    const PageAction& action = *e.action;
    // Three shapes share the same box attributes: no action gives a plain box, a plain GET a link,
    // and anything else a form. The closing text handed to `push_children` must match the tags
    // opened in its branch.
    if (plain_get(action)) {
        m_out += "<a class=\"hv-card hv-target-block\" href=\"" + esc_attr(action.url) + "\"" + attributes + ">\n";
        return push_children(e.children, "</a>\n", pending);
    }
    m_out += "<form class=\"hv-action hv-action-block\" action=\"" + esc_attr(action.url) + "\" method=\""
        + esc_attr(ascii::to_lower(action.method)) + "\">";
    // The fields belong to the form and are written ahead of the button, which holds only the
    // card's content.
    hidden_fields(action);
    m_out += "<button type=\"submit\" class=\"hv-card hv-target-block\"" + attributes + ">\n";
    // The button closes before the form that contains it, in one piece of text.
    push_children(e.children, "</button></form>\n", pending);
}

} // namespace hv::web::page
