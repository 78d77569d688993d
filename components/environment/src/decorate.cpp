// Decoration of a composed desktop scene: the layer an agent reads on top of the
// painted nodes. Five passes, always in this order: owners of nodes, text buffers of
// terminals and editors, the focus record, the states of controls, and installing the
// records before stamping. The machine session is only read.
#include "hv/environment/environment.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/applications/app_state.hpp"
#include "hv/base/decimal.hpp"
#include "hv/environment/frame.hpp"
#include "hv/scene/scene.hpp"
#include "hv/text/reflow.hpp"

namespace hv::environment {

using applications::AppState;

namespace {

// ---- pass 1: owners ----

// Each node belongs to the window of the last control at or before it; nodes drawn
// above every window-owned control belong to no window.
void set_owners(std::vector<scene::Node>& nodes)
{
    std::optional<std::int32_t> top;
    for (const auto& node : nodes) {
        if (node.interaction && scene::window_of(*node.interaction))
            top = std::max(top.value_or(node.z), node.z);
    }
    if (!top)
        return;

    std::optional<std::uint64_t> owner;
    for (auto& node : nodes) {
        if (node.interaction)
            owner = scene::window_of(*node.interaction);
        node.window = node.z <= *top ? owner : std::nullopt;
    }
}

// ---- pass 2: text buffers ----

// The newest lines a text buffer can keep, gathered as they come: an older line goes
// as soon as TextBuffer::bound can no longer reach it (4097 lines or more than the byte
// limit after it), and a line is held only as far as bound reads it. Bounding what is
// gathered gives what bounding every line would, without holding a long document or
// transcript whole on every frame.
class NewestLines {
public:
    void push(std::string_view line) { push_parts(line, {}); }

    // A line made of two texts one after the other.
    void push_parts(std::string_view first, std::string_view second)
    {
        constexpr std::size_t held = scene::buffer_max_bytes + 1;
        std::string line(first.substr(0, held));
        line.append(second.substr(0, held - line.size()));
        m_cost += line.size() + 1;
        m_lines.push_back(std::move(line));
        while (m_lines.size() > 1) {
            const auto front_cost = m_lines.front().size() + 1;
            if (m_lines.size() - 1 <= scene::buffer_max_lines && m_cost - front_cost <= scene::buffer_max_bytes)
                break;
            m_cost -= front_cost;
            m_lines.pop_front();
        }
    }

    std::vector<std::string> take() { return { std::make_move_iterator(m_lines.begin()), std::make_move_iterator(m_lines.end()) }; }

private:
    std::deque<std::string> m_lines;
    std::size_t m_cost = 0; // each held line's length plus one
};

// The lines of an output: a final line break gives no empty line, and a carriage
// return before a line feed is dropped.
void push_output_lines(NewestLines& lines, std::string_view text)
{
    while (!text.empty()) {
        auto feed = text.find('\n');
        auto line = text.substr(0, feed);
        if (feed != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push(line);
        if (feed == std::string_view::npos)
            break;
        text.remove_prefix(feed + 1);
    }
}

// What a terminal's transcript shows: each finished command's line, its outputs and
// its exit code when not zero. The line being typed is not part of it.
std::vector<std::string> terminal_lines(const AppState::Terminal& terminal)
{
    NewestLines lines;
    for (const auto& entry : terminal.transcript) {
        lines.push_parts(entry.prompt + " ", entry.command);
        push_output_lines(lines, entry.stdout_text);
        push_output_lines(lines, entry.stderr_text);
        if (entry.exit_code != 0)
            lines.push("[exit " + std::to_string(entry.exit_code) + "]");
    }
    return lines.take();
}

// A document split at every line feed: a final line feed ends with an empty line. Only
// its end is read: from the start of the line past which a buffer's bounds cut.
std::vector<std::string> editor_lines(std::string_view text)
{
    // 1. Back from the end, line by line, until the bounds are passed.
    std::size_t start = 0;
    std::size_t end = text.size(); // of the line being looked at
    std::size_t count = 0, cost = 0;
    while (true) {
        const auto feed = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
        start = feed == std::string_view::npos ? 0 : feed + 1;
        ++count;
        cost += end - start + 1;
        if (feed == std::string_view::npos || count > scene::buffer_max_lines || cost > scene::buffer_max_bytes)
            break;
        end = feed;
    }

    // 2. Those lines, in order.
    NewestLines lines;
    std::string_view rest = text.substr(start);
    while (true) {
        auto feed = rest.find('\n');
        lines.push(rest.substr(0, feed));
        if (feed == std::string_view::npos)
            return lines.take();
        rest.remove_prefix(feed + 1);
    }
}

std::string_view text_of(const scene::Node& node)
{
    const auto& value = node.primitive.value;
    if (const auto* ui = std::get_if<scene::UiText>(&value))
        return ui->text;
    if (const auto* bold = std::get_if<scene::UiTextBold>(&value))
        return bold->text;
    if (const auto* term = std::get_if<scene::Text>(&value))
        return term->text;
    return {};
}

// The rows of the buffer's column: among the window's text rows painted inside its
// content, those sharing the left edge most rows have (the leftmost on equal counts),
// in the order painted_lines gives them.
std::vector<std::size_t> text_column(const scene::Scene& scene, const scene::SceneWindow& window)
{
    std::map<std::int32_t, std::vector<std::size_t>> by_edge;
    for (auto index : painted_lines(scene, window.id, window.content))
        by_edge[scene.nodes[index].painted_bounds().x].push_back(index);
    std::vector<std::size_t>* chosen = nullptr;
    for (auto& [edge, rows] : by_edge) {
        if (!chosen || rows.size() > chosen->size())
            chosen = &rows;
    }
    return chosen ? std::move(*chosen) : std::vector<std::size_t> {};
}

// Ties the painted rows of the window to the buffer's lines. Rows cut off at the
// bottom may not match, so up to three trailing rows are dropped before giving up.
void attach_rows(scene::Scene& scene, const scene::SceneWindow& window, scene::TextBuffer& buffer)
{
    auto rows = text_column(scene, window);
    if (rows.empty())
        return;
    std::vector<std::string> texts;
    texts.reserve(rows.size());
    for (auto index : rows)
        texts.emplace_back(text_of(scene.nodes[index]));

    std::vector<text::TextLine> placed;
    for (std::size_t dropped = 0; dropped < 4 && dropped < rows.size() && placed.empty(); ++dropped) {
        if (dropped > 0)
            texts.pop_back();
        placed = text::reflow(buffer.lines, texts);
    }
    if (placed.empty())
        return;

    std::map<std::uint32_t, std::uint64_t> first_row_of;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        auto& node = scene.nodes[rows[i]];
        auto line = placed[i];
        auto [first, inserted] = first_row_of.try_emplace(line.logical, node.id);
        line.wrapped_from = inserted ? std::nullopt : std::optional(first->second);
        line.pane = buffer.handle;
        if (!node.line)
            node.line = std::move(line);
    }
    buffer.first_visible = placed.front().logical;
    buffer.visible = placed.back().logical - placed.front().logical + 1;
}

std::vector<scene::TextBuffer> text_buffers(scene::Scene& scene, const MachineSession& session,
    const std::vector<scene::SceneWindow>& windows)
{
    std::vector<scene::TextBuffer> buffers;
    for (const auto& window : windows) {
        if (window.minimized)
            continue;
        auto record = session.desktop.windows.find(window.id);
        if (record == session.desktop.windows.end())
            continue;

        // 1. The lines, by kind of content; other contents keep no buffer.
        scene::TextBuffer buffer;
        const auto& content = record->second.state.value;
        if (const auto* terminal = std::get_if<AppState::Terminal>(&content)) {
            buffer.kind = "terminal";
            buffer.lines = terminal_lines(*terminal);
        } else if (const auto* editor = std::get_if<AppState::Editor>(&content)) {
            buffer.kind = "editor";
            buffer.lines = editor_lines(editor->text);
        } else {
            continue;
        }

        // 2. The buffer, cut to its newest lines.
        buffer.handle = "window:" + std::to_string(window.id) + ":" + buffer.kind;
        buffer.window = window.id;
        buffer = scene::TextBuffer::bound(std::move(buffer));

        // 3. to 7. Its painted rows.
        attach_rows(scene, window, buffer);
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

// ---- pass 3: focus ----

std::string window_focus_target(std::uint64_t window) { return "window:" + std::to_string(window) + ":focus"; }

const scene::SceneWindow* find_window(const std::vector<scene::SceneWindow>& windows, std::uint64_t id)
{
    auto found = std::ranges::find(windows, id, &scene::SceneWindow::id);
    return found == windows.end() ? nullptr : &*found;
}

void take_caret(scene::Focus& focus, const std::optional<CaretAt>& caret)
{
    if (caret)
        focus.caret = caret->caret;
}

// The focus record: the first rule that applies decides where keys go.
void set_focus(scene::Scene& scene, const MachineSession& session, const std::vector<scene::SceneWindow>& windows,
    bool mobile)
{
    const auto& desktop = session.desktop;
    scene.focus.emplace();
    const scene::SceneWindow* shown = nullptr;
    if (desktop.focused) {
        shown = find_window(windows, *desktop.focused);
        if (shown && !shown->minimized)
            scene.focus->window = shown->id;
        else
            shown = nullptr;
    }
    auto& focus = *scene.focus;

    // 1. The launcher's or the search panel's field.
    if (desktop.launcher_open || desktop.panel == "search") {
        focus.window.reset();
        route_keyboard(scene, "panel", std::nullopt, true);
        focus.role = "searchbox";
        focus.label = "Search";
        focus.value = desktop.search;
        return;
    }
    // 2. Another panel on a phone.
    if (desktop.panel && mobile) {
        route_keyboard(scene, "panel", std::nullopt, false);
        return;
    }
    // 3. A registered application over the desktop, in a window of its own.
    if (session.active_app) {
        focus.window = std::numeric_limits<std::uint64_t>::max();
        route_keyboard(scene, "application", session.focused_input, session.focused_input.has_value());
        return;
    }
    // 4. No shown focused window.
    if (!shown) {
        route_keyboard(scene, "none", std::nullopt, false);
        return;
    }
    const auto id = shown->id;
    auto record = desktop.windows.find(id);
    const AppState* content = record == desktop.windows.end() ? nullptr : &record->second.state;
    const auto* browser = content ? std::get_if<AppState::Browser>(&content->value) : nullptr;

    // 5. The address bar.
    if (session.address_focused) {
        auto target = content_key(id, "shell:address");
        auto value = browser ? browser->address : std::string();
        route_keyboard(scene, "address", target, true);
        take_caret(focus, tail_caret(scene.nodes, target, value));
        focus.value = std::move(value);
        return;
    }
    // 6. The page the browser shows, and its focused input.
    if (session.browser_visible) {
        std::optional<std::string> target;
        std::optional<std::string> value;
        if (session.focused_input) {
            target = content_key(id, *session.focused_input);
            value = typed_value(session, *session.focused_input);
        }
        route_keyboard(scene, "page", target, target.has_value());
        if (target && value)
            take_caret(focus, tail_caret(scene.nodes, *target, *value));
        focus.value = std::move(value);
        return;
    }
    // 7. A window the desktop no longer has.
    if (!content) {
        route_keyboard(scene, "window", window_focus_target(id), false);
        return;
    }

    // 8. to 14. By the window's content.
    if (const auto* terminal = std::get_if<AppState::Terminal>(&content->value)) {
        route_keyboard(scene, "terminal", content_key(id, "terminal-input"), true);
        focus.value = terminal->input;
        if (auto caret = terminal_caret(scene, id, shown->content, terminal->input)) {
            focus.caret = caret->caret;
            focus.node = caret->node;
        }
    } else if (const auto* editor = std::get_if<AppState::Editor>(&content->value)) {
        std::optional<std::string> target;
        if (const auto* text = editor_text_node(scene, id))
            target = text->interaction;
        route_keyboard(scene, "editor", std::move(target), true);
        if (auto caret = editor_caret(scene, id, shown->content, editor->text, editor->cursor)) {
            focus.caret = caret->caret;
            focus.node = caret->node;
        }
    } else if (const auto* files = std::get_if<AppState::Files>(&content->value)) {
        const applications::FileTab* tab = nullptr;
        if (!files->tabs.empty())
            tab = files->active < files->tabs.size() ? &files->tabs[files->active] : &files->tabs.front();
        if (tab && (tab->rename || tab->searching)) {
            auto target = content_key(id, tab->rename ? "files-rename" : "files-search");
            auto value = tab->rename ? tab->rename->name : tab->query;
            route_keyboard(scene, "files", target, true);
            take_caret(focus, tail_caret(scene.nodes, target, value));
            focus.value = std::move(value);
        } else {
            route_keyboard(scene, "window", window_focus_target(id), false);
        }
    } else if (browser) {
        route_keyboard(scene, "address", content_key(id, "shell:address"), true);
        focus.value = browser->address;
    } else {
        const auto& native = std::get<applications::NativeApp>(content->value);
        if (auto field = native.text_field(mobile)) {
            route_keyboard(scene, "application", content_key(id, *field), true);
            focus.role = "textbox";
        } else {
            route_keyboard(scene, "application", window_focus_target(id), false);
        }
    }
}

// ---- pass 4: node states ----

// The number after `prefix`, within `max`; none for a malformed one.
std::optional<std::uint64_t> number_after(std::string_view text, std::string_view prefix, std::uint64_t max)
{
    if (!text.starts_with(prefix))
        return std::nullopt;
    auto number = parse_decimal(text.substr(prefix.size()));
    if (!number || *number > max)
        return std::nullopt;
    return number;
}

std::optional<std::uint64_t> home_page_of(std::string_view text)
{
    return number_after(text, "shell:home-page:", std::numeric_limits<std::uint32_t>::max());
}

// A control's id within its window, or within the shell, without one leading "content:".
std::string_view local_id(std::string_view interaction)
{
    if (scene::window_of(interaction)) {
        interaction.remove_prefix(std::string_view("window:").size());
        interaction.remove_prefix(interaction.find(':') + 1);
    }
    if (interaction.starts_with("content:"))
        interaction.remove_prefix(std::string_view("content:").size());
    return interaction;
}

void set_states(scene::Scene& scene, const MachineSession& session, const std::vector<scene::SceneWindow>& windows)
{
    const auto& desktop = session.desktop;

    // 1. The home page shown: the desktop's, kept within the pages drawn.
    std::optional<std::uint64_t> home_page;
    for (const auto& node : scene.nodes) {
        if (!node.interaction)
            continue;
        if (auto page = home_page_of(*node.interaction))
            home_page = std::max(home_page.value_or(0), *page);
    }
    if (home_page)
        home_page = std::min<std::uint64_t>(*home_page, desktop.home_page);

    std::map<std::uint64_t, const scene::SceneWindow*> window_by_id;
    for (const auto& window : windows)
        window_by_id.try_emplace(window.id, &window);

    const auto& focused_interaction = scene.focus->interaction;
    for (auto& node : scene.nodes) {
        if (!node.interaction)
            continue;

        // 2. The values the control's local id sets.
        scene::NodeState state;
        auto id = local_id(*node.interaction);
        if (id.starts_with("shell:toggle:")) {
            if (auto flag = desktop.settings.flag(id.substr(std::string_view("shell:toggle:").size())))
                state.checked = *flag;
        } else if (id == "shell:launcher") {
            state.expanded = desktop.launcher_open;
        } else if (id.starts_with("shell:panel:")) {
            state.expanded = desktop.panel == id.substr(std::string_view("shell:panel:").size());
        } else if (id.starts_with("shell:tab:select:") || id.starts_with("files-tab:")) {
            auto tab = number_after(id, id.starts_with("files-tab:") ? "files-tab:" : "shell:tab:select:",
                std::numeric_limits<std::uint64_t>::max());
            if (tab && node.window) {
                if (auto window = window_by_id.find(*node.window); window != window_by_id.end())
                    state.selected = window->second->active_tab == *tab;
            }
        } else if (id.starts_with("shell:home-page:")) {
            if (auto page = home_page_of(id))
                state.selected = page == home_page;
        } else if (id == "focus") {
            state.selected = node.window && desktop.focused && *node.window == *desktop.focused;
        } else if (id.starts_with("shell:open:") || id.starts_with("shell:launch:")) {
            auto name = id.substr(id.find(':', std::string_view("shell:").size()) + 1);
            state.selected = desktop.desktop_selection == name;
        }

        // 3. and 4. The focused control, and the state as a whole.
        state.focused = node.semantic && node.interaction == focused_interaction;
        if (state.focused || state.checked || state.selected || state.expanded)
            node.state = state;
        else
            node.state.reset();
    }
}

} // namespace

void Environment::decorate(scene::Scene& scene, const MachineSession& session, std::vector<scene::SceneWindow> windows,
    bool mobile)
{
    // 1. Owners of nodes.
    set_owners(scene.nodes);

    // 2. Text buffers of terminals and editors.
    auto buffers = text_buffers(scene, session, windows);

    // 3. The focus, in place of any the painter left.
    set_focus(scene, session, windows, mobile);

    // 4. States of shell and window controls.
    set_states(scene, session, windows);

    // 5. The records, and the stamp over all of it.
    scene.windows = std::move(windows);
    scene.buffers = std::move(buffers);
    scene.stamp();
}

} // namespace hv::environment
