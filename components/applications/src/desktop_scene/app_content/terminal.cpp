// The terminal window's content: the wrapped transcript's visible lines in the look's
// palette, the prompt line with its input and caret, and the scroll bar of the
// transcript with its "Scroll back" and "Scroll forward" regions.
#include <algorithm>
#include <deque>

#include <fmt/format.h>

#include "desktop_scene/app_content/content.hpp"
#include "hv/applications/desktop_scene/app_content/app_content.hpp"
#include "hv/text/terminal.hpp"

namespace hv::applications::desktop_scene::app_content {

namespace {

constexpr std::int64_t cell_width = 8;
constexpr std::int64_t line_height = 19;
constexpr std::uint16_t text_size = 13;

struct Palette {
    scene::Color background;
    std::int64_t margin;
    scene::Color echo;
    scene::Color output;
    scene::Color error;
};

Palette palette(DesktopTheme look)
{
    switch (look) {
    case DesktopTheme::macos: return { draw::white, 8, draw::black, draw::black, rgba(0xBE1E1EFF) };
    case DesktopTheme::windows: return { rgba(0x0C0C0CFF), 8, rgba(0xCCCCCCFF), rgba(0xCCCCCCFF), rgba(0xE74856FF) };
    case DesktopTheme::ubuntu: return { rgba(0x300A24FF), 8, rgba(0x8AE234FF), draw::white, rgba(0xEF2929FF) };
    case DesktopTheme::ios: return { draw::black, 14, rgba(0x30D158FF), rgba(0xEBEBEBFF), rgba(0xFF453AFF) };
    case DesktopTheme::android: return { rgba(0x121416FF), 14, rgba(0x6FDCA0FF), rgba(0xDCE6E4FF), rgba(0xF26D6DFF) };
    }
    return palette(DesktopTheme::macos);
}

// A line of monospace text.
void text_line(Painter& painter, std::int64_t x, std::int64_t y, std::int64_t width, std::string text, scene::Color color)
{
    painter.node(draw::rect(x, y, width, line_height), scene::Primitive { scene::Text { std::move(text), color, text_size } });
}

// The input before the cursor: all of it when the cursor is past the end or inside a
// character.
std::string_view before_cursor(std::string_view input, std::size_t cursor)
{
    if (cursor >= input.size() || (static_cast<unsigned char>(input[cursor]) & 0xC0) == 0x80)
        return input;
    return input.substr(0, cursor);
}

} // namespace

void terminal(Painter& painter, const AppState::Terminal& state, const FilesEnv& env)
{
    const std::int64_t W = env.width, H = env.height;

    // 1. The look's background and the columns.
    auto look = palette(env.look);
    const auto m = look.margin;
    painter.scene.background = look.background;
    std::size_t cols = std::size_t(std::max<std::int64_t>(1, std::max<std::int64_t>(W - 2 * m, 0) / cell_width));

    // 2. The wrapped transcript, counted per text: the texts in order with their
    // colours and how many lines each wraps to. Only the lines shown are cut out of
    // them below, so a long transcript costs a pass over its bytes and no more.
    struct Chunk {
        std::string_view text;
        scene::Color color;
        std::int64_t lines = 0;
    };
    std::deque<std::string> made; // the echo and exit lines the chunks point into
    std::vector<Chunk> chunks;
    std::int64_t n = 0;
    auto add = [&](std::string_view text, scene::Color color) {
        std::int64_t count = 0;
        for_each_wrapped(text, cols, [&](std::string_view) { ++count; });
        chunks.push_back({ text, color, count });
        n += count;
    };
    for (const auto& entry : state.transcript) {
        add(made.emplace_back(fmt::format("{} {}", entry.prompt, entry.command)), look.echo);
        if (!entry.stdout_text.empty())
            add(entry.stdout_text, look.output);
        if (!entry.stderr_text.empty())
            add(entry.stderr_text, look.error);
        if (entry.exit_code != 0)
            add(made.emplace_back(fmt::format("[exit {}]", entry.exit_code)), look.error);
    }

    // 3. The rows shown: the last ones, moved back by the scroll.
    std::int64_t rows = std::max<std::int64_t>(1, (H - 2 * m - line_height) / line_height);
    std::int64_t first = std::max<std::int64_t>(n - rows, 0);
    std::int64_t back = std::int64_t(std::min<std::uint64_t>(state.scroll, std::uint64_t(first)));
    std::int64_t start = first - back;
    std::int64_t end = std::min(start + rows, n);

    // 4. The visible lines, cut out of the texts that hold them.
    const std::int64_t text_w = W - 2 * m;
    std::int64_t y = m;
    std::int64_t index = 0; // of the chunk's first line
    for (const auto& chunk : chunks) {
        if (index >= end)
            break;
        if (index + chunk.lines > start) {
            std::int64_t line = index;
            for_each_wrapped(chunk.text, cols, [&](std::string_view piece) {
                if (line >= start && line < end) {
                    text_line(painter, m, y, text_w, std::string(piece), chunk.color);
                    y += line_height;
                }
                ++line;
            });
        }
        index += chunk.lines;
    }

    // 5. The input region over the whole content.
    draw::region(painter, draw::rect(0, 0, W, H), "terminal-input", "Terminal command input");

    // 6. The prompt.
    auto prompt = fmt::format("{} ", state.prompt.empty() ? std::string_view("$") : std::string_view(state.prompt));
    std::int64_t pc = std::int64_t(text::terminal::columns(prompt));
    text_line(painter, m, y, text_w, std::move(prompt), look.echo);

    // 7. The input and the prompt line's region.
    std::int64_t input_x = m + cell_width * pc;
    std::int64_t input_w = W - 2 * m - cell_width * pc;
    text_line(painter, input_x, y, input_w, state.input, look.output);
    draw::region(painter, draw::rect(input_x, y, std::max<std::int64_t>(input_w, 1), line_height), "terminal-line",
        "Terminal prompt line");

    // 8. The caret: a block on the desktop looks, a bar on the phones.
    std::int64_t c = pc + std::int64_t(text::terminal::columns(before_cursor(state.input, state.cursor)));
    bool touch = is_touch(env.look);
    auto caret_color = env.look == DesktopTheme::macos ? rgba(0x0000006E)
                                                       : scene::Color { look.output.red, look.output.green, look.output.blue, 200 };
    draw::rounded(painter, draw::rect(m + cell_width * c, y + 1, touch ? 2 : 8, 16), caret_color, 0);

    // 9. The scroll bar of a transcript longer than the view.
    if (n <= rows)
        return;
    std::int64_t track = H - 8;
    std::int64_t thumb = std::min(std::max<std::int64_t>(rows * track / n, 24), std::max<std::int64_t>(track, 24));
    std::int64_t free = std::max<std::int64_t>(track - thumb, 0);
    std::int64_t pos = start * free / std::max<std::int64_t>(first, 1);
    std::int64_t x = W - 9;
    if (state.scroll < std::uint64_t(first) && pos >= 1)
        button(painter, draw::rect(x, 4, 8, pos), fmt::format("terminal-scroll:{}", back + rows), "Scroll back", 2);
    if (back != 0 && free > pos)
        button(painter, draw::rect(x, pos + thumb + 4, 8, free - pos),
            fmt::format("terminal-scroll:{}", std::max<std::int64_t>(back - rows, 0)), "Scroll forward", 2);
    draw::rounded(painter, draw::rect(x + 2, pos + 4, 4, thumb), rgba(0x80808096), 2);
}

} // namespace hv::applications::desktop_scene::app_content
