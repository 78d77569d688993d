// The desktop frame: every window of the current workspace becomes a WindowView (its
// content drawn at its content area's size, its title, tabs, document and flags read
// from its state), a custom application's page goes on top, and the desktop renderer
// draws them with the look's chrome from the shell options gathered here. Nothing is
// kept between calls; the work is one pass over the windows and one over the nodes.
#include "desktop_frame.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <variant>

#include "hv/applications/cursor.hpp"
#include "hv/applications/desktop_scene/app_content/app_content.hpp"
#include "hv/applications/desktop_scene/render_desktop.hpp"
#include "hv/applications/files_env.hpp"
#include "hv/applications/native_launch.hpp"
#include "hv/base/ascii.hpp"
#include "hv/browser/page_scene/frame.hpp"
#include "hv/environment/frame.hpp"

namespace hv::environment {

namespace {

using applications::AppState;
using applications::desktop_scene::shared::ShellOptions;
using applications::desktop_scene::shared::WindowView;

// The window id a custom application's page is shown under.
constexpr std::uint64_t custom_window = std::numeric_limits<std::uint64_t>::max();

struct Insets {
    std::uint32_t width;
    std::uint32_t height;
};

// What the frame of a custom application's page takes from the work area, by look.
Insets custom_insets(DesktopTheme look)
{
    switch (look) {
    case DesktopTheme::macos: return { 2, 43 };
    case DesktopTheme::windows: return { 2, 39 };
    case DesktopTheme::ubuntu: return { 2, 47 };
    case DesktopTheme::ios: return { 0, 128 };
    case DesktopTheme::android: return { 0, 144 };
    }
    return { 0, 0 };
}

std::uint32_t less_at_least_one(std::uint32_t value, std::uint32_t taken)
{
    return value > taken ? value - taken : 1;
}

bool can_go_back(std::size_t position) { return position != 0; }
bool can_go_forward(std::size_t position, std::size_t length) { return position + 1 < length; }

// A browser tab's title: its current page's, "New tab" without one or for an empty one.
std::string tab_title(const browser::Tab& tab)
{
    if (tab.position < tab.history.size()) {
        if (const auto* page = std::get_if<protocol::Page>(&tab.history[tab.position].content); page && !page->title.empty())
            return page->title;
        // FIXME: an HTML document's title, once documents are kept in history.
    }
    return "New tab";
}

// Whether a point lies in a rectangle, its right and bottom edges excluded.
std::optional<Point> relative_to(const std::optional<Point>& point, const scene::Rect& area)
{
    if (!point || !area.contains(point->first, point->second))
        return std::nullopt;
    return Point { point->first - area.x, point->second - area.y };
}

// What every window of one frame shares.
struct Composition {
    const MachineSession& machine;
    const applications::DesktopState& desktop;
    DesktopTheme look;
    bool mobile;
    scene::Rect area;
    std::string home;
    std::string trash;
    applications::FilesEnv files; // sized and pointed for each window in turn
};

// The content scene of a window other than a browser.
scene::Scene content_scene(const Composition& c, const applications::Window& window, const scene::Rect& content)
{
    auto env = c.files;
    env.sized(content.width, content.height);
    if (c.desktop.focused == window.id)
        env.pointer = relative_to(c.machine.pointer_position, content);
    return applications::desktop_scene::app_content::app_content_scrolled(window.state, env, window.scroll).scene;
}

// The browser state a browser window shows: the live one while the window owns it,
// else the one parked for it, else the live one.
const browser::BrowserState& browser_of(const MachineSession& machine, std::uint64_t window)
{
    if (machine.active_browser_window == window)
        return machine.browser;
    auto parked = machine.browser_windows.find(window);
    return parked == machine.browser_windows.end() ? machine.browser : parked->second;
}

WindowView window_view(const Composition& c, const applications::Window& window)
{
    WindowView view;
    view.id = window.id;
    view.home = c.home;
    view.frame = c.mobile ? c.area : c.desktop.effective_frame(window.id, c.area);
    view.focused = c.desktop.focused == window.id;
    view.minimized = window.minimized;
    view.maximized = window.maximized;
    view.workspace = window.workspace;
    view.title = window.title;

    std::visit(
        [&](const auto& content) {
            using Kind = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<Kind, AppState::Terminal>) {
                view.app = "terminal";
                view.caption = content.prompt;
            } else if constexpr (std::is_same_v<Kind, AppState::Editor>) {
                view.app = "editor";
                view.path = content.path;
                view.modified = content.dirty;
            } else if constexpr (std::is_same_v<Kind, AppState::Files>) {
                view.app = "files";
                view.path = window.state.file_path();
                view.active_tab = content.active;
                for (const auto& tab : content.tabs)
                    view.tabs.push_back(tab.title(c.look, c.home, c.trash));
                if (const auto* tab = selected_tab(content)) {
                    if (tab->is_place(c.trash))
                        view.caption = tab->title(c.look, c.home, c.trash);
                    view.can_back = can_go_back(tab->position);
                    view.can_forward = can_go_forward(tab->position, tab->history.size());
                    view.chrome.emplace_back("trash", tab->in_trash(c.trash) ? "1" : "0");
                    auto selected = tab->selected_path();
                    if (selected)
                        view.chrome.emplace_back("starred", c.desktop.is_starred(*selected) ? "1" : "0");
                    view.editing = tab->searching && !tab->rename;
                    view.grid = tab->view == applications::FileView::grid;
                    view.sort = ascii::to_lower(applications::debug_text(tab->sort));
                    view.search = tab->query;
                    view.selected = selected.value_or("");
                }
            } else if constexpr (std::is_same_v<Kind, AppState::Browser>) {
                const auto& state = browser_of(c.machine, window.id);
                view.app = "browser";
                view.title = window.title + " \u2014 " + content.address;
                const auto* url = state.url();
                view.path = url ? *url : content.address;
                view.caption = state.title().value_or("");
                for (const auto& tab : state.tabs)
                    view.tabs.push_back(tab_title(tab));
                view.active_tab = state.active;
                const auto& active = state.active_tab();
                view.can_back = can_go_back(active.position);
                view.can_forward = can_go_forward(active.position, active.history.size());
                view.editing = c.machine.address_focused && view.focused;
                view.zoom = state.site_zoom();
            } else {
                view.app = std::string(applications::launch_id(content.tag()));
                view.title = content.title(c.look);
                view.path = content.document();
                view.caption = content.caption();
                view.modified = content.modified();
                view.chrome = content.chrome();
                if (c.mobile) {
                    if (auto nav = content.phone_nav(c.look))
                        view.chrome.emplace_back("nav", nav->label + "\t" + nav->target + "\t" + nav->title);
                }
                view.dark = content.dark();
            }
        },
        window.state.value);

    auto content = applications::desktop_scene::window_content_rect_for_kind(c.look, view.frame, view.app);
    if (view.app == "browser")
        view.content = browser_of(c.machine, window.id).scene(std::max(content.width, 1u), std::max(content.height, 1u));
    else
        view.content = content_scene(c, window, content);
    return view;
}

// The window records of the scene, bottom first: each with what covers it from above
// and the largest part that stays in view.
std::vector<scene::SceneWindow> scene_windows(DesktopTheme look, const std::vector<WindowView>& views)
{
    std::vector<scene::SceneWindow> windows;
    windows.reserve(views.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
        const auto& view = views[i];
        scene::SceneWindow window;
        window.id = view.id;
        window.title = applications::desktop_scene::window_title(look, view);
        window.app = view.app;
        window.document = view.path;
        window.tabs = view.tabs;
        window.bounds = view.frame;
        window.content = applications::desktop_scene::window_content_rect_for_kind(look, view.frame, view.app);
        window.active_tab = view.active_tab;
        window.z = std::uint32_t(std::min<std::size_t>(i, std::numeric_limits<std::uint32_t>::max()));
        window.focused = view.focused;
        window.minimized = view.minimized;
        window.maximized = view.maximized;
        windows.push_back(std::move(window));
    }

    // Every pair of visible windows is looked at once: what covers a window is listed
    // in full, and only the first covers decide its exposed part.
    std::vector<scene::Rect> covers;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        auto& window = windows[i];
        if (window.minimized)
            continue;
        covers.clear();
        for (std::size_t j = i + 1; j < windows.size(); ++j) {
            const auto& above = windows[j];
            if (above.minimized || !window.bounds.intersection(above.bounds))
                continue;
            window.occluded_by.push_back(above.id);
            if (covers.size() < scene::max_exposed_covers)
                covers.push_back(above.bounds);
        }
        window.exposed = scene::exposed(window.bounds, covers);
    }
    return windows;
}

// The device form of a machine on a desktop look: "laptop", "server" or "desktop".
std::string_view device_form(const protocol::WorldDefinition& definition, std::string_view machine)
{
    auto computer = std::ranges::find_if(definition.computers, [&](const auto& c) { return c.id == machine; });
    std::string_view form;
    if (computer != definition.computers.end() && computer->presentation) {
        form = *computer->presentation;
    } else if (const auto* forms = definition.metadata.find("device_presentations")) {
        if (const auto* named = forms->find(machine); named && named->is_string())
            form = named->as_string();
    }
    return form == "laptop" || form == "server" ? form : "desktop";
}

} // namespace

std::span<const std::string_view> standard_folders(DesktopTheme look)
{
    static constexpr std::array<std::string_view, 7> macos { "Desktop", "Documents", "Downloads", "Movies", "Music",
        "Pictures", "Public" };
    static constexpr std::array<std::string_view, 6> windows { "Desktop", "Documents", "Downloads", "Music", "Pictures",
        "Videos" };
    static constexpr std::array<std::string_view, 8> ubuntu { "Desktop", "Documents", "Downloads", "Music", "Pictures",
        "Public", "Templates", "Videos" };
    switch (look) {
    case DesktopTheme::macos: return macos;
    case DesktopTheme::windows: return windows;
    case DesktopTheme::ubuntu: return ubuntu;
    case DesktopTheme::ios:
    case DesktopTheme::android: break;
    }
    return {};
}

Result<scene::Scene> compose_desktop(const Environment& environment, std::string_view session_id,
    const ActorSession& session, std::string_view machine_id, const MachineSession& machine, DesktopTheme look,
    std::uint32_t width, std::uint32_t height)
{
    const auto& desktop = machine.desktop;
    const bool mobile = applications::desktop_scene::is_touch(look);

    // 8. The work area.
    Composition c { machine, desktop, look, mobile, work_area(look, width, height), desktop.home_folder(),
        desktop.trash_folder(), {} };

    // 9. What the window contents are told about the machine: the messaging
    // application, the standard folders present, the trash, the stars and clipboard.
    auto found = environment.kernel().computer(machine_id);
    const computer::Computer* computer = found ? *found : nullptr;
    auto& files = c.files;
    files.look = look;
    files.settings = &desktop.settings;
    files.home = c.home;
    files.trash = c.trash;
    files.starred = desktop.starred;
    if (desktop.clipboard)
        files.clipboard = desktop.clipboard->paths;
    if (computer) {
        for (std::string_view messaging : { "messages", "mail" }) {
            if (computer->application_available(messaging)) {
                files.share = messaging;
                break;
            }
        }
        auto base = c.home;
        while (base.ends_with('/'))
            base.pop_back();
        for (auto name : standard_folders(look)) {
            auto metadata = computer->vfs.metadata(base + "/" + std::string(name), true);
            if (metadata && metadata->is_dir)
                files.home_folders.emplace_back(name);
        }
    }

    // 10. One view per window of the current workspace, bottom first.
    std::vector<WindowView> views;
    for (auto id : desktop.ordered_windows()) {
        const auto& window = desktop.windows.at(id);
        if (window.workspace != desktop.workspace)
            continue;
        views.push_back(window_view(c, window));
    }

    // 11. A custom application's page over every window.
    if (machine.active_app) {
        auto page = HV_TRY(environment.project_page(session.config.actor, machine_id, machine));
        auto insets = custom_insets(look);
        WindowView view;
        view.content = browser::page_scene::layout_page(page, {}, less_at_least_one(c.area.width, insets.width),
            less_at_least_one(c.area.height, insets.height), 0);
        view.id = custom_window;
        view.title = page.title;
        view.app = "custom";
        view.frame = c.area;
        view.focused = true;
        view.maximized = true;
        view.zoom = 0;
        views.push_back(std::move(view));
    }

    // 12. The window records the scene keeps for observation.
    auto windows = scene_windows(look, views);

    // 13. The applications the launcher offers, in the catalog's order.
    ShellOptions options;
    for (auto& app : environment.desktop_catalog(session_id, machine_id))
        options.installed.push_back(std::move(app.id));

    // 14. and 15. The text being typed and the device's form.
    options.entry_text = entry_text(machine, mobile);
    options.laptop = mobile || device_form(environment.kernel().definition(), machine_id) == "laptop";

    // 16. The shell's state.
    options.search = desktop.search;
    options.bookmarks = desktop.bookmarks;
    options.downloads = desktop.downloads;
    options.notices = desktop.notifications;
    options.user = computer ? computer->user : std::string();
    options.home = c.home;
    options.recents = desktop.recents;
    options.panel = desktop.panel;
    options.selection = desktop.desktop_selection;
    options.library_group = desktop.library_group;
    if (desktop.pointer_capture)
        options.capture = desktop.pointer_capture->operation;
    options.pointer = machine.pointer_position;
    if (desktop.panel && desktop.panel_at)
        options.panel_at = desktop.panel_at;
    options.overview = desktop.overview;
    options.month_offset = desktop.panel_month;
    options.workspaces = std::max<std::uint32_t>(desktop.workspaces, 1);
    options.workspace = desktop.workspace;
    options.home_page = desktop.home_page;
    options.keyboard = desktop.keyboard;
    options.settings = desktop.settings;
    options.text_entry = text_entry_of(machine, mobile);
    const auto* url = machine.browser.url();
    options.bookmarked = url && desktop.bookmarked(*url);
    options.panel_over_launcher = desktop.panel_over_launcher;
    options.screen = desktop.screen;
    if (machine.pointer_cursor)
        options.cursor = applications::cursor_from_css(*machine.pointer_cursor);

    // 17. The desktop renderer draws the frame.
    auto frame = applications::desktop_scene::render_desktop_with_options(look, width, height,
        environment.kernel().tick(), desktop.launcher_open, std::move(views), std::move(options));

    // 18. The agent's layer over the painted nodes: window owners, text buffers, focus,
    // keyboard, caret and control states, the window records and the stamps.
    Environment::decorate(frame, machine, std::move(windows), mobile);
    return frame;
}

} // namespace hv::environment
