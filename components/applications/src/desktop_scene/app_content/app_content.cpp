// The entry of window contents: the painter of one window's content, the dispatch by
// content kind, the finishing rules every node gets, and the helpers the contents share.
#include "hv/applications/desktop_scene/app_content/app_content.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "desktop_scene/app_content/content.hpp"
#include "hv/applications/native_app.hpp"
#include "hv/text/metrics/measure.hpp"

namespace hv::applications::desktop_scene::app_content {

namespace {

// A node whose id names one of these is a text input.
bool is_text_input(std::string_view id)
{
    return id == "editor-text" || id.starts_with("editor-text:") || id == "files-search" || id == "terminal-input";
}

// Every node cut to the content rectangle, text inputs given their role.
void finish(scene::Scene& scene, std::uint32_t width, std::uint32_t height)
{
    const scene::Rect content { 0, 0, width, height };
    for (auto& node : scene.nodes) {
        // 1. The clip: the node's own cut to the content, or the content itself.
        if (node.clip) {
            auto kept = node.clip->intersection(content);
            node.clip = kept && !kept->empty() ? *kept : scene::Rect { 0, 0, 0, 0 };
        } else {
            node.clip = content;
        }

        // 2. Text inputs are text boxes, not buttons.
        if (node.semantic && node.interaction && is_text_input(*node.interaction))
            node.semantic->role = "textbox";
    }
}

} // namespace

shared::Painter app_content_scrolled(const AppState& state, const FilesEnv& env, scroll::Scroll scroll)
{
    // The painter of the content area, in the look's typeface, ids from 2^52.
    Painter painter;
    painter.scene.width = env.width;
    painter.scene.height = env.height;
    painter.scene.background = draw::white;
    painter.scene.typeface = look_typeface(env.look);
    painter.scroll = std::move(scroll);
    painter.next_id = content_first_id;
    painter.z = 0;
    painter.theme = env.look;

    // The dispatch by content kind.
    std::visit(
        [&](const auto& content) {
            using Kind = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<Kind, AppState::Terminal>)
                terminal(painter, content, env);
            else if constexpr (std::is_same_v<Kind, AppState::Editor>)
                editor(painter, content, env);
            else if constexpr (std::is_same_v<Kind, AppState::Files>)
                files(painter, env, content.tabs, content.active);
            else if constexpr (std::is_same_v<Kind, NativeApp>)
                content.render(painter, env);
            // A browser's pages are composed beside the desktop: nothing here.
        },
        state.value);

    finish(painter.scene, env.width, env.height);
    return painter;
}

void wrap_into(std::vector<TerminalLine>& lines, std::string_view text, scene::Color color, std::size_t columns)
{
    for_each_wrapped(text, columns, [&](std::string_view piece) { lines.emplace_back(std::string(piece), color); });
}

bool is_ascii(std::string_view text)
{
    // Eight bytes at a time, then the rest.
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; at < text.size(); ++at)
        if (static_cast<unsigned char>(text[at]) >= 0x80)
            return false;
    return true;
}

RowSpan rows_in_view(const scroll::Pane& pane, std::int64_t lead, std::int64_t pitch, std::int64_t height, std::size_t rows)
{
    if (rows == 0)
        return {};
    using I = std::int64_t;
    constexpr I max_edge = scene::max_coordinate;

    // The extent end_pane would measure: the last row's far edge, with trailing room
    // when it overflows.
    I length = pane.rect.height;
    I top = I(pane.rect.y) - pane.offset;
    I far = std::min(top + lead + (I(rows) - 1) * pitch + height, max_edge);
    I extent = std::max<I>(far - pane.rect.y + pane.offset, 0);
    if (extent > length)
        extent += 12;
    extent = std::min<I>(extent, std::numeric_limits<std::uint32_t>::max());

    // The offset applied, and the rows within a viewport's length of the view either
    // way (a stretch moves the content by at most that much).
    I applied = std::clamp<I>(pane.offset, 0, std::max<I>(extent - length, 0));
    I from = (applied - length - lead - height) / pitch;
    I to = (applied + 2 * length - lead) / pitch + 1;
    RowSpan span;
    span.first = std::size_t(std::clamp<I>(from, 0, I(rows)));
    span.last = std::size_t(std::clamp<I>(to, I(span.first), I(rows)));
    span.extent = std::uint32_t(extent);
    return span;
}

void files(Painter& painter, const FilesEnv& env, std::span<const FileTab> tabs, std::size_t active)
{
    if (tabs.empty())
        return;
    auto shown = active < tabs.size() ? active : 0;
    if (is_touch(env.look))
        files_phone(painter, env, tabs[shown]);
    else
        files_desktop(painter, env, tabs, shown);
}

void symbol_button(Painter& painter, bool enabled, const scene::Rect& area, std::string id, std::string label,
    std::string_view symbol, std::int64_t sx, std::int64_t sy, std::uint32_t size)
{
    if (enabled) {
        button(painter, area, std::move(id), std::move(label));
        painter.symbol(symbol, draw::coordinate(sx), draw::coordinate(sy), size, ink);
    } else {
        painter.symbol(symbol, draw::coordinate(sx), draw::coordinate(sy), size, light_grey);
        painter.disabled(label);
    }
}

std::int64_t text_button(Painter& painter, bool enabled, std::int64_t x, std::int64_t y, std::int64_t height,
    std::int64_t pad, std::int64_t text_dy, std::string_view text, std::uint16_t size, scene::Color color,
    std::string id)
{
    std::int64_t width = std::int64_t(text_width(painter, text, size)) + 2 * pad;
    auto tx = draw::coordinate(x + pad);
    auto ty = draw::coordinate(y + text_dy);
    auto room = std::numeric_limits<std::uint32_t>::max();
    if (enabled) {
        button(painter, draw::rect(x, y, width, height), std::move(id), std::string(text));
        painter.label(tx, ty, room, text, size, color, draw::regular, draw::Align::Left);
    } else {
        painter.label(tx, ty, room, text, size, light_grey, draw::regular, draw::Align::Left);
        painter.disabled(text);
    }
    return width;
}

std::uint32_t text_width(const Painter& painter, std::string_view text, std::uint16_t size, text::Style style)
{
    return text::metrics::text_width(painter.scene.typeface, style, text, size);
}

std::uint32_t width_of(std::int64_t value)
{
    return std::uint32_t(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

std::string files_pane_name(const FileTab& tab)
{
    // FNV-1a, 64 bits, over the scope's debug name and then the folder.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    auto feed = [&](std::string_view bytes) {
        for (unsigned char byte : bytes) {
            hash ^= byte;
            hash *= 0x100000001B3ull;
        }
    };
    feed(debug_text(tab.scope));
    feed(tab.path);
    return fmt::format("files-{:016x}", hash);
}

std::string_view shown_name(std::string_view entry)
{
    auto name = entry_name(entry);
    auto cut = name.find_last_of('/');
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

} // namespace hv::applications::desktop_scene::app_content
