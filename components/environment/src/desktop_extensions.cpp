// The desktop application catalog: which applications a machine offers one actor
// session and under which names, the launcher's searchable list, the web applications
// the world definition adds (opened in the browser through an alias), the arguments it
// configures for native applications, and the visible text of one window. Everything
// is computed from the definition, the computer, the session's grants and the look.
#include "hv/environment/desktop_extensions.hpp"

#include <algorithm>
#include <variant>

#include "hv/applications/desktop_scene/android.hpp"
#include "hv/applications/desktop_scene/ios.hpp"
#include "hv/applications/desktop_scene/macos.hpp"
#include "hv/applications/desktop_scene/ubuntu.hpp"
#include "hv/applications/desktop_scene/windows.hpp"
#include "hv/applications/native_launch.hpp"
#include "hv/applications/page_text.hpp"
#include "hv/environment/environment.hpp"
#include "hv/json/record.hpp"

#include "desktop_calls.hpp"

namespace hv::environment {

using protocol::ErrorCode;
using protocol::SimError;

HV_JSON_RECORD(ApplicationEntry, "ApplicationEntry",
    HV_FIELD(id),
    HV_FIELD(label),
    HV_FIELD(kind),
    HV_FIELD(blocked_by),
    HV_FIELD(installed),
    HV_FIELD(launchable))

namespace {

namespace looks = applications::desktop_scene;

constexpr std::string_view not_installed = "application_not_installed";
constexpr std::string_view family_required = "application_family_required";
constexpr std::string_view browser_required = "browser_family_required";

// A native application's fixed names: the default (also iOS and no look), then macOS,
// Windows, Ubuntu and Android; an empty name is the default.
struct NativeLabel {
    std::string_view id;
    std::string_view fallback;
    std::string_view macos;
    std::string_view windows;
    std::string_view ubuntu;
    std::string_view android;
};

constexpr std::array<NativeLabel, 29> native_labels { {
    { "calendar", "Calendar", "", "", "", "" },
    { "mail", "Mail", "", "Outlook", "Thunderbird", "Gmail" },
    { "messages", "Messages", "", "Phone Link", "", "" },
    { "docs", "Pages", "", "Word", "Writer", "Docs" },
    { "notes", "Notes", "", "Sticky Notes", "", "Keep" },
    { "contacts", "Contacts", "", "People", "", "" },
    { "settings", "Settings", "System Settings", "", "", "" },
    { "calculator", "Calculator", "", "", "", "" },
    { "clock", "Clock", "", "", "Clocks", "" },
    { "photos", "Photos", "", "", "Image Viewer", "Google Photos" },
    { "music", "Music", "", "Media Player", "Rhythmbox", "YouTube Music" },
    { "maps", "Maps", "", "", "", "" },
    { "weather", "Weather", "", "", "", "" },
    { "code", "Visual Studio Code", "", "", "", "" },
    { "vuvozoz", "VuvoZOZ", "", "", "", "" },
    { "paint", "Paint", "", "", "", "" },
    { "preview", "Preview", "", "", "", "" },
    { "pixelmator", "Pixelmator Pro", "", "", "", "" },
    { "gimp", "GNU Image Manipulation Program", "", "", "", "" },
    { "pinta", "Pinta", "", "", "", "" },
    { "sketchbook", "Sketchbook", "", "", "", "" },
    { "spreadsheet", "Numbers", "", "Excel", "LibreOffice Calc", "Sheets" },
    { "excel", "Microsoft Excel", "", "", "", "" },
    { "database", "DB Browser for SQLite", "TablePlus", "", "", "" },
    { "kicad", "KiCad", "", "KiCad 8.0", "", "" },
    { "clipchamp", "Clipchamp", "", "", "", "" },
    { "imovie", "iMovie", "", "", "", "" },
    { "kdenlive", "Kdenlive", "", "", "", "" },
    { "videoeditor", "Video Editor", "", "", "", "" },
} };

// The rows follow the native applications' launch ids in their table order.
constexpr bool rows_follow_launch_ids()
{
    if (native_labels.size() != applications::app_count)
        return false;
    for (std::size_t i = 0; i < native_labels.size(); ++i) {
        if (native_labels[i].id != applications::launch_id(static_cast<applications::AppTag>(i)))
            return false;
    }
    return true;
}
static_assert(rows_follow_launch_ids(), "one native label row per launch id, in tag order");

// The look's own name of an application, if its table has a row for it.
std::optional<std::string> look_name(DesktopTheme look, std::string_view id)
{
    auto copy = [](auto name) { return name ? std::optional<std::string>(std::string(*name)) : std::nullopt; };
    switch (look) {
    case DesktopTheme::macos: return copy(looks::macos::app_name(id));
    case DesktopTheme::windows: return copy(looks::windows::app_label(id));
    case DesktopTheme::ubuntu: return copy(looks::ubuntu::app_name(id));
    case DesktopTheme::ios: return looks::ios::app_name(id);
    case DesktopTheme::android: return looks::android::app_name(id);
    }
    return std::nullopt;
}

// The definition's "desktop_apps" elements, when it holds them as an array.
const json::Array* desktop_apps(const kernel::Runtime& kernel)
{
    const auto* apps = kernel.definition().metadata.find("desktop_apps");
    return apps ? apps->if_array() : nullptr;
}

// The text member `name` of an element, if it is an object holding one.
const std::string* text_member(const json::Value& element, std::string_view name)
{
    if (!element.is_object())
        return nullptr;
    const auto* member = element.find(name);
    return member ? member->if_string() : nullptr;
}

// The first element of "desktop_apps" whose "id" is the text `id`.
const json::Value* desktop_app_element(const kernel::Runtime& kernel, std::string_view id)
{
    const auto* apps = desktop_apps(kernel);
    if (!apps)
        return nullptr;
    for (const auto& element : *apps) {
        if (const auto* named = text_member(element, "id"); named && *named == id)
            return &element;
    }
    return nullptr;
}

} // namespace

std::vector<std::string_view> desktop_app_aliases(std::string_view id)
{
    if (id == "editor")
        return { "Text Editor", "Editor", "Notepad", "Notes", "TextEdit" };
    if (id == "browser")
        return { "Browser", "Web Browser" };
    if (id == "terminal")
        return { "Terminal", "Console", "Shell" };
    if (id == "files")
        return { "Files", "File Manager", "Explorer", "Finder" };
    return {};
}

std::string_view second_installation_name(std::string_view id)
{
    for (const auto& builtin : builtin_apps) {
        if (builtin.id == id)
            return builtin.also_installed_as;
        if (builtin.also_installed_as == id)
            return builtin.id;
    }
    return id;
}

bool is_native_app(std::string_view id)
{
    return std::ranges::any_of(native_labels, [&](const auto& row) { return row.id == id; });
}

std::string_view Environment::native_label(std::optional<DesktopTheme> look, std::string_view id)
{
    auto row = std::ranges::find(native_labels, id, &NativeLabel::id);
    if (row == native_labels.end())
        return "Application";
    std::string_view name;
    if (look) {
        switch (*look) {
        case DesktopTheme::macos: name = row->macos; break;
        case DesktopTheme::windows: name = row->windows; break;
        case DesktopTheme::ubuntu: name = row->ubuntu; break;
        case DesktopTheme::android: name = row->android; break;
        case DesktopTheme::ios: break;
        }
    }
    return name.empty() ? row->fallback : name;
}

std::string Environment::application_label(std::optional<DesktopTheme> look, std::string_view id,
    std::string_view fallback)
{
    if (look) {
        if (auto name = look_name(*look, id))
            return std::move(*name);
    }
    if (is_native_app(id))
        return std::string(native_label(look, id));
    return std::string(fallback);
}

std::vector<ApplicationEntry> Environment::application_inventory(std::string_view session_id,
    std::string_view machine) const
{
    // 1. The computer and the session, else nothing.
    auto computer = m_kernel.computer(machine);
    auto actor_session = session(session_id);
    if (!computer || !actor_session)
        return {};
    auto available = [&](std::string_view name) { return (*computer)->application_available(name); };

    // 2. The grants and the look.
    bool may_launch = grants(**actor_session, "application.v1");
    bool may_browse = grants(**actor_session, "browser.v1");
    auto look = desktop_theme(session_id, machine);

    // Why an application other than the browser cannot be launched, if it cannot.
    auto blocked = [&](bool installed) -> std::optional<std::string> {
        if (!installed)
            return std::string(not_installed);
        if (!may_launch)
            return std::string(family_required);
        return std::nullopt;
    };
    std::vector<ApplicationEntry> entries;
    auto add = [&](std::string id, std::string label, std::string_view kind, bool installed,
                   std::optional<std::string> blocked_by) {
        bool launchable = !blocked_by.has_value();
        entries.push_back(ApplicationEntry { std::move(id), std::move(label), std::string(kind), std::move(blocked_by),
            installed, launchable });
    };
    auto listed = [&](std::string_view id) {
        return std::ranges::any_of(entries, [&](const auto& entry) { return entry.id == id; });
    };

    // 3. The built-ins, installed under either name.
    for (const auto& builtin : builtin_apps) {
        bool installed = available(builtin.id) || available(builtin.also_installed_as);
        auto blocked_by = builtin.id == "browser" && installed && may_launch
            ? (may_browse ? std::nullopt : std::optional<std::string>(browser_required))
            : blocked(installed);
        add(std::string(builtin.id), application_label(look, builtin.id, builtin.fallback_label), "builtin",
            installed, std::move(blocked_by));
    }

    // 4. The native applications.
    for (const auto& row : native_labels) {
        if (listed(row.id))
            continue;
        bool installed = available(row.id);
        add(std::string(row.id), application_label(look, row.id, native_label(look, row.id)), "native", installed,
            blocked(installed));
    }

    // 5. The definition's web applications, opened in the browser.
    if (const auto* apps = desktop_apps(m_kernel)) {
        for (const auto& element : *apps) {
            const auto* id = text_member(element, "id");
            const auto* kind = text_member(element, "kind");
            if (!id || !kind || *kind != "browser" || listed(*id))
                continue;
            bool installed = available(*id) && available("browser");
            auto blocked_by = blocked(installed);
            if (!blocked_by && !may_browse)
                blocked_by = std::string(browser_required);
            const auto* label = text_member(element, "label");
            add(*id, application_label(look, *id, label ? *label : *id), "web", installed, std::move(blocked_by));
        }
    }
    return entries;
}

std::vector<DesktopApp> Environment::desktop_catalog(std::string_view session_id, std::string_view machine) const
{
    std::vector<DesktopApp> catalog;
    for (auto& entry : application_inventory(session_id, machine)) {
        if (!entry.launchable)
            continue;
        auto aliases = desktop_app_aliases(entry.id);
        catalog.push_back(DesktopApp { std::move(entry.id), std::move(entry.label), std::move(aliases) });
    }
    return catalog;
}

std::string Environment::native_argument(std::string_view session_id, std::string_view machine,
    std::string_view id) const
{
    // The first element naming the id; none means no argument.
    const auto* element = desktop_app_element(m_kernel, id);
    if (!element)
        return {};

    // The look's own address wins, an empty one included.
    if (auto look = desktop_theme(session_id, machine)) {
        if (const auto* urls = element->find("urls"); urls && urls->is_object()) {
            if (const auto* url = text_member(*urls, looks::platform_word(*look)))
                return *url;
        }
    }
    const auto* url = text_member(*element, "url");
    return url ? *url : std::string();
}

Result<std::optional<DesktopAlias>> Environment::desktop_alias(std::string_view session_id, std::string_view machine,
    std::string_view alias) const
{
    // 1. The first element naming the alias; none is no alias.
    const auto* element = desktop_app_element(m_kernel, alias);
    if (!element)
        return std::nullopt;

    // 2. A native entry launches as itself; only browser entries are aliases.
    const auto* kind = text_member(*element, "kind");
    if (kind && *kind == "native")
        return std::nullopt;
    if (!kind || *kind != "browser")
        return std::unexpected(SimError::make(ErrorCode::invalid, "unsupported desktop application alias"));

    // 3. The computer has the application and the browser.
    const auto* computer = HV_TRY(m_kernel.computer(machine));
    if (!computer->application_available(alias) || !computer->application_available("browser"))
        return std::unexpected(
            SimError::make(ErrorCode::not_found, "application is not installed").because(std::string(not_installed)));

    // 4. The actor may use applications and the browser.
    const auto* actor_session = HV_TRY(session(session_id));
    if (!grants(*actor_session, "application.v1") || !grants(*actor_session, "browser.v1"))
        return std::unexpected(SimError::make(ErrorCode::denied, "browser application interaction is not permitted")
                                   .because(std::string(browser_required)));

    // 5. and 6. The page it opens.
    const auto* url = text_member(*element, "url");
    if (!url || url->empty())
        return std::unexpected(SimError::make(ErrorCode::invalid, "desktop application URL required"));
    const auto* label = text_member(*element, "label");
    return DesktopAlias { std::string(alias), label ? *label : std::string(alias), *url };
}

Result<std::string> Environment::window_text(std::string_view session_id, std::string_view machine_id,
    std::uint64_t window_id) const
{
    // 1. The machine session.
    const auto* actor_session = HV_TRY(session(session_id));
    auto machine = actor_session->machines.find(std::string(machine_id));
    if (machine == actor_session->machines.end())
        return std::unexpected(SimError::make(ErrorCode::denied, "machine unavailable"));
    const auto& state = machine->second;

    // 2. The window.
    auto not_found = [] { return std::unexpected(SimError::make(ErrorCode::invalid, "window not found")); };
    auto window = state.desktop.windows.find(window_id);
    if (window == state.desktop.windows.end())
        return not_found();

    // 3. A browser window shows its browser's current page: the live one when it is
    // this window's, else the one parked under it.
    if (std::holds_alternative<applications::AppState::Browser>(window->second.state.value)) {
        const browser::BrowserState* browser = &state.browser;
        if (state.active_browser_window != window_id) {
            if (auto parked = state.browser_windows.find(window_id); parked != state.browser_windows.end())
                browser = &parked->second;
        }
        const auto* entry = browser->current_entry();
        if (!entry)
            return std::string();
        if (const auto* page = std::get_if<protocol::Page>(&entry->content))
            return applications::page_text::of(*page);
        // FIXME: project HTML documents into pages once the web engine renders them;
        // until then they show no text, as a failed projection does.
        return std::string();
    }

    // 4. Any other window: its page without the window buttons, or a native
    // application's own elements.
    auto page = state.desktop.window_page(window_id);
    if (!page)
        return not_found();
    std::erase_if(page->elements, [](const auto& element) {
        const auto* button = std::get_if<protocol::PageElement::Button>(&element.value);
        return button && button->id.starts_with("focus:");
    });
    if (const auto* native = std::get_if<applications::NativeApp>(&window->second.state.value)) {
        page->elements.clear();
        native->page(*page);
    }
    return applications::page_text::of(*page);
}

} // namespace hv::environment
