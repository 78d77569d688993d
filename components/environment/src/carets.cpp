// Work areas of the looks and the carets of fields, editors and terminals, found on
// the nodes of a finished scene.
#include "hv/environment/frame.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <cstdlib>
#include <tuple>
#include <variant>

#include "hv/applications/editor_geometry.hpp"
#include "hv/base/decimal.hpp"
#include "hv/base/utf8.hpp"
#include "hv/text/terminal.hpp"

namespace hv::environment {

using applications::desktop_scene::DesktopTheme;

namespace {

// Finds where the carets of fields, editors and terminals sit by measuring the text nodes of a
// finished scene, and which part of the screen a look leaves free. Text nodes are picked out,
// their font size becomes a character cell, and the caret is that cell moved along the painted
// text or the wrapped rows. Positions come from what was painted, while line, column and offset
// come from the value handed in. One function writes the keyboard route into the scene's focus;
// the others only read, so node windows must be set beforehand.
std::uint32_t at_least_one(std::uint32_t value) { return std::max<std::uint32_t>(value, 1); }
// Stops at zero where unsigned subtraction would wrap: 40 less 52 gives 0, which at_least_one then
// lifts to 1.
std::uint32_t minus(std::uint32_t value, std::uint32_t taken) { return value > taken ? value - taken : 0; }

// A 64-bit sum brought back into the signed 32-bit range.
std::int32_t saturate(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

// The view points at the node's own text, so use it only while the node stays unchanged.
struct TextOf {
    std::string_view text;
    std::uint16_t size = 0;
};

// The text and font size of a text node; none for other primitives.
std::optional<TextOf> text_of(const scene::Node& node)
{
    const auto& value = node.primitive.value;
    if (const auto* ui = std::get_if<scene::UiText>(&value))
        return TextOf { ui->text, ui->size };
    if (const auto* bold = std::get_if<scene::UiTextBold>(&value))
        return TextOf { bold->text, bold->size };
    if (const auto* term = std::get_if<scene::Text>(&value))
        return TextOf { term->text, term->size };
    return std::nullopt;
}

// Shared edges count as inside, so a rectangle lies inside itself.
bool inside(const scene::Rect& inner, const scene::Rect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right()
        && inner.bottom() <= outer.bottom();
}

std::uint32_t character_count(std::string_view text)
{
    return std::uint32_t(std::min<std::size_t>(utf8::count(text), std::numeric_limits<std::uint32_t>::max()));
}

// The caret after the text of a text node painted at `painted`.
CaretAt caret_after(const scene::Node& node, const scene::Rect& painted, std::uint32_t count)
{
    // The node must be a text node, because text_of is dereferenced unchecked below. Both callers
    // pass only nodes that text_of accepted.
    auto cell = text_cell(node);
    auto columns = std::int64_t(text::terminal::columns(text_of(node)->text));
    CaretAt result;
    result.node = node.id;
    // The x follows the painted columns, not `count`: at font size 15 the cell is 9 wide, so four
    // columns painted from x 100 put the caret at 136.
    result.caret.bounds = { saturate(std::int64_t(painted.x) + std::int64_t(cell.width) * columns), painted.y,
        cell.width, std::max(painted.height, cell.height) };
    result.caret.column = count;
    result.caret.offset = count;
    return result;
}

constexpr std::string_view editor_text_marker = ":content:editor-text:";

std::int64_t at_least_zero(std::int64_t value) { return std::max<std::int64_t>(value, 0); }

} // namespace

scene::Rect work_area(DesktopTheme look, std::uint32_t width, std::uint32_t height)
{
    switch (look) {
    case DesktopTheme::macos:
        // At height 800 the area is 694 tall from y 28, so it ends 78 short of the bottom.
        return { 0, 28, at_least_one(width), at_least_one(minus(height, 106)) };
    case DesktopTheme::windows:
        return { 0, 0, at_least_one(width), at_least_one(minus(height, 52)) };
    case DesktopTheme::ubuntu:
        return { 68, 32, at_least_one(minus(width, 68)), at_least_one(minus(height, 32)) };
    case DesktopTheme::ios:
    case DesktopTheme::android:
        break;
    }
    return { 0, 0, at_least_one(width), at_least_one(height) };
}

TextCell text_cell(const scene::Node& node)
{
    auto text = text_of(node);
    if (!text)
        return {};
    std::uint32_t size = std::max<std::uint32_t>(text->size, 1);
    // Both divisions round up: size 16 gives 52 / 5 = 10 wide and 16 + 19 / 4 = 20 high.
    return { (3 * size + 4) / 5, size + (size + 3) / 4 };
}

std::optional<CaretAt> tail_caret(std::span<const scene::Node> nodes, std::string_view interaction,
    std::string_view text)
{
    // 1. The element.
    auto element = std::ranges::find_if(nodes, [&](const scene::Node& node) { return node.interaction == interaction; });
    // Without the element there is no area to search, so there is no caret either.
    if (element == nodes.end())
        return std::nullopt;
    const auto area = element->painted_bounds();
    const auto count = character_count(text);

    // 2. and 3. The rightmost text node painted wholly inside it; the later one on a tie.
    const scene::Node* chosen = nullptr;
    scene::Rect chosen_bounds;
    for (const auto& node : nodes) {
        if (!text_of(node))
            continue;
        auto painted = node.painted_bounds();
        // The element's own node can qualify too, if it is a text node.
        if (painted.empty() || !inside(painted, area))
            continue;
        if (!chosen || painted.x >= chosen_bounds.x) {
            chosen = &node;
            chosen_bounds = painted;
        }
    }

    if (chosen)
        return caret_after(*chosen, chosen_bounds, count);
    // 4. An empty field: a cell just inside its corner.
    CaretAt result;
    result.caret.column = count;
    result.caret.offset = count;
    // An area at (100, 50) with height 30 gives a caret at (108, 54), 22 high; heights of 9 or
    // less give 1.
    result.caret.bounds = { saturate(std::int64_t(area.x) + 8), saturate(std::int64_t(area.y) + 4), 8,
        at_least_one(minus(area.height, 8)) };
    return result;
}

// Gives indices into scene.nodes in reading order, valid only while that list keeps its order.
// Ownership is read from node.window, which decorate fills through set_owners before it asks for
// rows.
std::vector<std::size_t> painted_lines(const scene::Scene& scene, std::uint64_t window, const scene::Rect& area)
{
    struct Line {
        std::int32_t y, x;
        std::size_t index;
    };
    std::vector<Line> lines;
    for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
        const auto& node = scene.nodes[i];
        if (node.window != window || !text_of(node))
            continue;
        auto painted = node.painted_bounds();
        // Overlapping the area is enough here, so rows cut off at an edge are kept, unlike in
        // tail_caret.
        if (painted.intersection(area))
            lines.push_back({ painted.y, painted.x, i });
    }
    // The index as last key leaves no two rows equal, so the order is the same on every run
    // although the sort is not stable.
    std::ranges::sort(lines, [](const Line& a, const Line& b) { return std::tie(a.y, a.x, a.index) < std::tie(b.y, b.x, b.index); });
    std::vector<std::size_t> indices;
    indices.reserve(lines.size());
    for (const auto& line : lines)
        indices.push_back(line.index);
    return indices;
}

std::string_view text_before_caret(std::string_view text, std::size_t caret)
{
    std::size_t offset = std::min(caret, text.size());
    // Bytes of the form 10xxxxxx continue a UTF-8 character. In a two-byte character, caret 1
    // falls back to 0. The size check keeps a caret at the end from reading past the text.
    while (offset > 0 && offset < text.size() && (std::uint8_t(text[offset]) & 0xC0) == 0x80)
        --offset;
    return text.substr(0, offset);
}

std::optional<CaretAt> editor_caret(const scene::Scene& scene, std::uint64_t window, const scene::Rect& area,
    std::string_view text, std::size_t caret)
{
    // 1. The caret's place in the text, moved back onto the start of a character.
    const auto before = text_before_caret(text, caret);
    const auto offset = before.size();
    const auto last_break = before.rfind('\n');
    CaretAt result;
    result.caret.line = std::uint32_t(std::min<std::size_t>(std::ranges::count(before, '\n'), UINT32_MAX));
    result.caret.column = character_count(last_break == std::string_view::npos ? before : before.substr(last_break + 1));
    result.caret.offset = character_count(before);

    // 2. The editor's text node and the first row and wrap width it was painted with.
    const auto* editor = editor_text_node(scene, window);
    if (!editor)
        return std::nullopt;
    std::string_view rest = *editor->interaction;
    // What follows the marker is the first row, then optionally a colon and the wrap width:
    // "12:80" means row 12 and width 80. An unreadable first row gives up the caret, an unreadable
    // width only becomes 0.
    rest.remove_prefix(rest.find(editor_text_marker) + editor_text_marker.size());
    auto colon = rest.find(':');
    auto first_row = parse_decimal(rest.substr(0, colon));
    if (!first_row || *first_row > UINT32_MAX)
        return std::nullopt;
    std::uint64_t wrap = 0;
    if (colon != std::string_view::npos)
        wrap = parse_decimal(rest.substr(colon + 1)).value_or(0);

    // 3. The caret's row and column in the wrapped text.
    auto cell = applications::editor_caret_cell(text, offset, std::size_t(std::min<std::uint64_t>(wrap, SIZE_MAX)));

    // 4. and 5. The painted rows below the text node's corner give the cell size.
    const auto origin = editor->painted_bounds();
    // Used when no painted row qualifies; it equals text_cell for font size 13.
    std::uint32_t width = 8, height = 17;
    std::optional<std::int32_t> previous_top;
    bool first = true, spacing_found = false;
    for (auto index : painted_lines(scene, window, area)) {
        const auto& node = scene.nodes[index];
        auto painted = node.painted_bounds();
        // Only rows sharing the editor's left edge, at or below its top, may set the cell size;
        // other text in the window would distort it.
        if (painted.x != origin.x || painted.y < origin.y)
            continue;
        if (first) {
            auto line_cell = text_cell(node);
            width = line_cell.width;
            height = line_cell.height;
            first = false;
        }
        // The first change of top replaces the font's height with the real row spacing: tops 100
        // and 118 give 18.
        if (previous_top && !spacing_found && painted.y != *previous_top) {
            height = std::uint32_t(std::min<std::int64_t>(std::abs(std::int64_t(painted.y) - *previous_top), UINT32_MAX));
            spacing_found = true;
        }
        previous_top = painted.y;
    }

    // 6. The cell on the painted rows.
    auto rows_down = at_least_zero(std::int64_t(std::min<std::size_t>(cell.row, INT64_MAX / 2)) - std::int64_t(*first_row));
    result.node = editor->id;
    result.caret.bounds = { saturate(std::int64_t(origin.x) + std::int64_t(std::min<std::size_t>(cell.column, UINT32_MAX)) * width),
        saturate(std::int64_t(origin.y) + std::min<std::int64_t>(rows_down, UINT32_MAX) * height), width, height };
    return result;
}

std::optional<CaretAt> terminal_caret(const scene::Scene& scene, std::uint64_t window, const scene::Rect& area,
    std::string_view input)
{
    auto lines = painted_lines(scene, window, area);
    if (lines.empty())
        return std::nullopt;
    // The bottom row's rightmost node, the later one on equal x: reading order puts it last.
    const auto& node = scene.nodes[lines.back()];
    // The position follows the whole painted node, while column and offset count only the
    // characters of `input`.
    return caret_after(node, node.painted_bounds(), character_count(input));
}

std::string content_key(std::uint64_t window, std::string_view element)
{
    // Must match the painted interaction exactly, since lookups compare whole strings: window 3
    // and "shell:address" give "window:3:content:shell:address".
    return "window:" + std::to_string(window) + ":content:" + std::string(element);
}

std::optional<std::string> typed_value(const MachineSession& session, std::string_view id)
{
    const auto& fields = session.browser.active_tab().fields;
    if (auto typed = fields.find(std::string(id)); typed != fields.end())
        return typed->second;
    // No entry differs from an entry holding an empty string: set_focus looks for a page field's
    // caret only when there is an entry.
    return std::nullopt;
}

// The pointer refers into scene.nodes, so it must not be kept across changes to that list. A
// returned node has its interaction set, which editor_caret relies on.
const scene::Node* editor_text_node(const scene::Scene& scene, std::uint64_t window)
{
    for (const auto& node : scene.nodes) {
        if (node.window == window && node.interaction && node.interaction->find(editor_text_marker) != std::string::npos)
            return &node;
    }
    return nullptr;
}

void route_keyboard(scene::Scene& scene, std::string_view route, std::optional<std::string> target, bool text_entry)
{
    // An existing record is kept, because set_focus has already stored the window in it.
    if (!scene.focus)
        scene.focus.emplace();
    auto& focus = *scene.focus;
    // Copied at this moment, so callers must settle focus.window before the call.
    focus.keyboard.window = focus.window;
    focus.keyboard.route = std::string(route);
    focus.keyboard.target = target;
    focus.keyboard.text_entry = text_entry;
    if (target) {
        auto node = std::ranges::find_if(scene.nodes, [&](const scene::Node& n) { return n.interaction == target; });
        // If no node carries the target, the route and interaction are still recorded, and node,
        // role and label stay as they were.
        if (node != scene.nodes.end()) {
            focus.node = node->id;
            if (node->semantic) {
                focus.role = node->semantic->role;
                focus.label = node->semantic->label;
            }
        }
    }
    // Moved last, as the search above still compares against it. set_states later matches nodes
    // with this value to mark the focused control.
    focus.interaction = std::move(target);
}

} // namespace hv::environment
