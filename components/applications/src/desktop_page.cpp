// The desktop's observation page: one button per window, then the focused window's
// controls and texts. Its control ids are exactly those the click handlers
// (desktop_clicks.cpp) take, so the page is also the catalogue of what can be clicked.
#include <fmt/format.h>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/protocol/page.hpp"

namespace hv::applications {

namespace {

using protocol::PageElement;

// Put before the focused window's title, the active tab's name and the selected row.
constexpr std::string_view focus_marker = "\u25CF ";

std::string marked(std::string_view text, bool mark) { return mark ? fmt::format("{}{}", focus_marker, text) : std::string(text); }

// A button whose action names its own id, or `url` where given.
PageElement button(std::string id, std::string text, std::optional<std::string> url = std::nullopt)
{
    auto target = url ? std::move(*url) : id;
    return { PageElement::Button { .id = std::move(id), .text = std::move(text), .action = { .method = "APP", .url = std::move(target), .fields = {} }, .style = std::nullopt } };
}

PageElement text(std::string id, std::string text) { return { PageElement::Text { .id = std::move(id), .text = std::move(text) } }; }

PageElement input(std::string id, std::string label, std::string value, std::string placeholder = {})
{
    return { PageElement::Input { .id = std::move(id), .label = std::move(label), .value = std::move(value), .placeholder = std::move(placeholder) } };
}

PageElement heading(std::string id, std::string text) { return { PageElement::Heading { .id = std::move(id), .text = std::move(text), .level = 2 } }; }

void add_terminal(protocol::Elements& out, const AppState::Terminal& terminal)
{
    for (std::size_t i = 0; i < terminal.transcript.size(); ++i) {
        auto& entry = terminal.transcript[i];
        PageElement::Group group { .id = fmt::format("terminal-entry:{}", i), .children = {} };
        group.children.push_back(text(fmt::format("terminal-entry:{}:command", i), fmt::format("{} {}", entry.prompt, entry.command)));
        if (!entry.stdout_text.empty())
            group.children.push_back(text(fmt::format("terminal-entry:{}:stdout", i), entry.stdout_text));
        if (!entry.stderr_text.empty())
            group.children.push_back(text(fmt::format("terminal-entry:{}:stderr", i), entry.stderr_text));
        group.children.push_back(text(fmt::format("terminal-entry:{}:exit", i), fmt::format("[exit {}]", entry.exit_code)));
        out.push_back({ std::move(group) });
    }
    out.push_back(input("terminal-input", terminal.prompt.empty() ? std::string("$") : terminal.prompt, terminal.input));
}

void add_editor(protocol::Elements& out, const AppState::Editor& editor)
{
    out.push_back(heading("editor-path", editor.dirty ? editor.path + " *" : editor.path));
    out.push_back(input("editor-text", "Document", editor.text));
}

// Whether the folder has a parent: it is more than slashes.
bool has_parent(std::string_view path)
{
    return path.find_first_not_of('/') != std::string_view::npos;
}

void add_files(protocol::Elements& out, const AppState::Files& files)
{
    // 1-2. The tab strip and the new-tab button.
    for (std::size_t i = 0; i < files.tabs.size(); ++i)
        out.push_back(button(fmt::format("files-tab:{}", i), marked(files.tabs[i].name(), i == files.active)));
    out.push_back(button("files-newtab", "New tab"));
    if (files.active >= files.tabs.size())
        return;

    // 3.1. The folder of the active tab.
    auto& tab = files.tabs[files.active];
    out.push_back(heading("files-path", tab.path));

    // 3.2. The toolbar, disabled buttons left out.
    if (tab.position != 0)
        out.push_back(button("files-back", "Back"));
    if (tab.position < tab.history.size() && tab.position + 1 < tab.history.size())
        out.push_back(button("files-forward", "Forward"));
    if (has_parent(tab.path))
        out.push_back(button("files-up", "Up"));
    out.push_back(button("files-reload", "Reload"));
    out.push_back(button("files-view", "View"));
    out.push_back(button("files-sort:name", "Sort by name"));
    out.push_back(button("files-sort:kind", "Sort by kind"));

    // 3.3. The search field.
    out.push_back(input("files-search", "Search this folder", tab.query));

    // 3.4. The shown rows, numbered as shown; the marker follows the entry.
    auto shown = tab.display();
    for (std::size_t k = 0; k < shown.size(); ++k) {
        auto& entry = tab.entries[shown[k]];
        out.push_back(button(fmt::format("open:{}", k), marked(entry, tab.selected == shown[k]), entry));
    }
}

// The page with `focus` taken as the focused window.
protocol::Page page_for(const DesktopState& desktop, std::optional<std::uint64_t> focus)
{
    // 1. The page.
    protocol::Page page;
    page.version = 1;
    page.title = "Desktop";

    // 2. A button per window, on every desktop and minimized or not.
    for (auto& [id, window] : desktop.windows)
        page.elements.push_back(button(fmt::format("focus:{}", id), marked(window.title, focus == id)));

    // 3. The focused window's content.
    auto found = focus ? desktop.windows.find(*focus) : desktop.windows.end();
    if (found == desktop.windows.end())
        return page;
    std::visit(
        [&](const auto& content) {
            using Content = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<Content, AppState::Terminal>)
                add_terminal(page.elements, content);
            else if constexpr (std::is_same_v<Content, AppState::Editor>)
                add_editor(page.elements, content);
            else if constexpr (std::is_same_v<Content, AppState::Files>)
                add_files(page.elements, content);
            else if constexpr (std::is_same_v<Content, AppState::Browser>)
                page.elements.push_back(input("browser-address", "Address", content.address, "https://"));
            else
                content.page(page);
        },
        found->second.state.value);
    return page;
}

} // namespace

protocol::Page DesktopState::page() const { return page_for(*this, focused); }

std::optional<protocol::Page> DesktopState::window_page(std::uint64_t id) const
{
    if (!windows.contains(id))
        return std::nullopt;
    return page_for(*this, id);
}

} // namespace hv::applications
