// Work areas of the looks and the caret at the end of a field's value.
#include "hv/environment/frame.hpp"

#include <algorithm>
#include <limits>
#include <variant>

#include "hv/base/utf8.hpp"
#include "hv/text/terminal.hpp"

namespace hv::environment {

using applications::desktop_scene::DesktopTheme;

namespace {

std::uint32_t at_least_one(std::uint32_t value) { return std::max<std::uint32_t>(value, 1); }
std::uint32_t minus(std::uint32_t value, std::uint32_t taken) { return value > taken ? value - taken : 0; }

// A 64-bit sum brought back into the signed 32-bit range.
std::int32_t saturate(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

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

bool inside(const scene::Rect& inner, const scene::Rect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right()
        && inner.bottom() <= outer.bottom();
}

std::uint32_t character_count(std::string_view text)
{
    return std::uint32_t(std::min<std::size_t>(utf8::count(text), std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

scene::Rect work_area(DesktopTheme look, std::uint32_t width, std::uint32_t height)
{
    switch (look) {
    case DesktopTheme::macos:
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
    return { (3 * size + 4) / 5, size + (size + 3) / 4 };
}

std::optional<CaretAt> tail_caret(std::span<const scene::Node> nodes, std::string_view interaction,
    std::string_view text)
{
    // 1. The element.
    auto element = std::ranges::find_if(nodes, [&](const scene::Node& node) { return node.interaction == interaction; });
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
        if (painted.empty() || !inside(painted, area))
            continue;
        if (!chosen || painted.x >= chosen_bounds.x) {
            chosen = &node;
            chosen_bounds = painted;
        }
    }

    CaretAt result;
    result.caret.column = count;
    result.caret.offset = count;
    if (chosen) {
        auto cell = text_cell(*chosen);
        auto columns = std::int64_t(text::terminal::columns(text_of(*chosen)->text));
        result.node = chosen->id;
        result.caret.bounds = { saturate(std::int64_t(chosen_bounds.x) + std::int64_t(cell.width) * columns),
            chosen_bounds.y, cell.width, std::max(chosen_bounds.height, cell.height) };
        return result;
    }
    // 4. An empty field: a cell just inside its corner.
    result.caret.bounds = { saturate(std::int64_t(area.x) + 8), saturate(std::int64_t(area.y) + 4), 8,
        at_least_one(minus(area.height, 8)) };
    return result;
}

} // namespace hv::environment
