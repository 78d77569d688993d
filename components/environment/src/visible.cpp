/*
 * Reduces a machine session to a flat record of what its screen shows and compares two such
 * records to name what changed between them. visible() copies short values as they are and turns
 * longer state into 64-bit digests of its JSON form, using visible_window() for each desktop
 * window and browser_view() for each browser. effect_of() then needs only equality tests on two
 * records, one taken before and one after, and does not touch the session again. base_footprint()
 * stands apart: it gives the starting memory figure for an application's process.
 */
#include "hv/environment/visible.hpp"

#include <algorithm>
#include <set>

#include "hv/applications/desktop_scene/scroll.hpp"
#include "hv/applications/native_app.hpp"
#include "hv/base/digest.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/sequences.hpp"
#include "hv/json/writer.hpp"
#include "hv/protocol/fingerprint.hpp"

namespace hv::environment {

namespace {

// The digest of what `write` writes as JSON.
template <typename Write>
std::uint64_t digest_of(Write&& write)
{
    Digest digest;
    protocol::DigestSink sink(digest);
    {
        // The writer lives in its own scope and is flushed before finish() runs, so text it still
        // holds reaches the digest first. Reading the digest earlier would leave out the tail of
        // the JSON.
        json::Writer writer(sink);
        write(writer);
        writer.flush();
    }
    return digest.finish();
}

template <typename T>
void put(json::Writer& writer, const T& value)
{
    json::Codec<T>::write(writer, value);
}

template <typename T>
std::uint64_t fingerprint_of(const T& value)
{
    return digest_of([&](json::Writer& writer) { put(writer, value); });
}

// The digest of the array of the parts' JSON forms.
template <typename... Parts>
std::uint64_t array_digest(const Parts&... parts)
{
    // The fold writes the parts from left to right, so the order of the arguments is part of the
    // digest. The JSON form keeps neighbours apart: "ab", "c" and "a", "bc" give different text,
    // where plain joining would not.
    return digest_of([&](json::Writer& writer) {
        writer.begin_array();
        (put(writer, parts), ...);
        writer.end_array();
    });
}

// Splits a window into content and scroll digests, so that effect_of() can report scrolling
// without also reporting a change of content.
VisibleWindow visible_window(const applications::Window& window)
{
    VisibleWindow out;
    out.id = window.id;
    out.title = window.title;
    out.frame = window.frame;
    out.minimized = window.minimized;
    out.maximized = window.maximized;
    out.document = presented(window.state);
    // A terminal's own scroll position counts as scrolling, never as content.
    if (const auto* terminal = std::get_if<applications::AppState::Terminal>(&window.state.value)) {
        // The window is const and still in use, so the scroll position is zeroed in a copy. A
        // terminal moved from scroll 0 to 5 then keeps its content digest.
        applications::AppState unscrolled = window.state;
        std::get<applications::AppState::Terminal>(unscrolled.value).scroll = 0;
        out.content = applications::digest(unscrolled);
        // The window's scroll and the terminal's own are digested together, so a move of either
        // one changes the result.
        out.scroll = array_digest(window.scroll, std::uint64_t(terminal->scroll));
    } else {
        // Other kinds of state are digested whole, including whatever position they may hold
        // themselves.
        out.content = applications::digest(window.state);
        out.scroll = fingerprint_of(window.scroll);
    }
    return out;
}

// A window without a frame is written as null, which keeps it distinct from a frame whose four
// numbers are zero.
void write_frame(json::Writer& writer, const std::optional<scene::Rect>& frame)
{
    if (!frame) {
        writer.null();
        return;
    }
    writer.begin_object();
    writer.plain_key("x");
    writer.number(std::int64_t(frame->x));
    writer.plain_key("y");
    writer.number(std::int64_t(frame->y));
    writer.plain_key("width");
    writer.number(std::uint64_t(frame->width));
    writer.plain_key("height");
    writer.number(std::uint64_t(frame->height));
    writer.end_object();
}

} // namespace

// Key order and window order are part of the result, so moving a line here changes the fingerprint
// of an unchanged screen. The scrolled flag is not written: two records that differ only in that
// flag share one fingerprint. A new member counts towards the fingerprint only once it is written
// here.
std::uint64_t Visible::fingerprint() const
{
    return digest_of([&](json::Writer& writer) {
        writer.begin_object();
        writer.plain_key("focused");
        put(writer, focused);
        writer.plain_key("windows");
        writer.begin_array();
        for (const auto& window : windows) {
            writer.begin_object();
            writer.plain_key("id");
            writer.number(window.id);
            writer.plain_key("title");
            writer.string(window.title);
            writer.plain_key("frame");
            write_frame(writer, window.frame);
            writer.plain_key("minimized");
            writer.boolean(window.minimized);
            writer.plain_key("maximized");
            writer.boolean(window.maximized);
            writer.plain_key("document");
            writer.string(window.document);
            writer.plain_key("content");
            writer.number(window.content);
            writer.plain_key("scroll");
            writer.number(window.scroll);
            writer.end_object();
        }
        writer.end_array();
        writer.plain_key("url");
        put(writer, url);
        writer.plain_key("app");
        put(writer, app);
        writer.plain_key("page");
        writer.number(page);
        writer.plain_key("panel");
        put(writer, panel);
        writer.plain_key("launcher");
        writer.boolean(launcher);
        writer.plain_key("home_page");
        writer.number(std::uint64_t(home_page));
        writer.plain_key("address_focused");
        writer.boolean(address_focused);
        writer.plain_key("focused_input");
        put(writer, focused_input);
        // These members are digests already, so they go in as plain numbers. The list order is the
        // order of the keys in the JSON.
        for (auto [name, value] : { std::pair<std::string_view, std::uint64_t> { "terminal", terminal },
                 { "browser", browser }, { "browser_scroll", browser_scroll }, { "clipboard", clipboard },
                 { "notifications", notifications }, { "settings", settings }, { "shell", shell },
                 { "library", library } }) {
            writer.plain_key(name);
            writer.number(value);
        }
        writer.end_object();
    });
}

std::string presented(const applications::AppState& content)
{
    using applications::AppState;
    // The branch is picked at compile time for each alternative. A new kind of state compiles
    // without a change here and gets the empty string, which sync_window_processes() reads as
    // having no document.
    return std::visit(
        [&](const auto& state) -> std::string {
            using T = std::decay_t<decltype(state)>;
            if constexpr (std::is_same_v<T, AppState::Editor>)
                return state.path;
            else if constexpr (std::is_same_v<T, AppState::Files>)
                return content.file_path();
            else if constexpr (std::is_same_v<T, AppState::Browser>)
                return state.address;
            else
                // Terminals present no document; FIXME: a native application's
                // document, once native applications name theirs.
                return std::string();
        },
        content.value);
}

// Returns the page digest first and the scroll digest second. Which tab is active enters neither
// of them; visible() uses that index for the url.
std::pair<std::uint64_t, std::uint64_t> browser_view(const browser::BrowserState& browser)
{
    std::uint64_t page = digest_of([&](json::Writer& writer) {
        // Each tab gets an inner array, so history, position and fields stay tied to their tab and
        // a reordering of differing tabs changes the digest.
        writer.begin_array();
        for (const auto& tab : browser.tabs) {
            writer.begin_array();
            put(writer, tab.history);
            writer.number(std::uint64_t(tab.position));
            put(writer, tab.fields);
            writer.end_array();
        }
        put(writer, browser.pending);
        writer.end_array();
    });
    std::uint64_t scroll = digest_of([&](json::Writer& writer) {
        writer.begin_array();
        // One number per tab: a second tab turns [0] into [0,0], so opening a tab changes this
        // digest as well as the page digest.
        for (const auto& tab : browser.tabs)
            writer.number(std::int64_t(tab.scroll_y));
        writer.end_array();
    });
    return { page, scroll };
}

// Reads the session without changing it. The url keeps its initial value when the active index or
// the history position is out of range, as with a browser that has no tabs, where 0 < 0 fails.
Visible visible(const MachineSession& session)
{
    const auto& desktop = session.desktop;
    Visible out;

    // 1. The browsers' views: the main browser, then each browser window's.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> views { browser_view(session.browser) };
    for (const auto& [_, browser] : session.browser_windows)
        views.push_back(browser_view(browser));

    // 2. The windows in ascending id.
    for (const auto& [_, window] : desktop.windows)
        out.windows.push_back(visible_window(window));

    // 3. The main browser's current address.
    if (session.browser.active < session.browser.tabs.size()) {
        const auto& tab = session.browser.tabs[session.browser.active];
        if (tab.position < tab.history.size())
            out.url = tab.history[tab.position].url;
    }

    // 4. Copies and fingerprints.
    out.focused = desktop.focused;
    out.app = session.active_app;
    out.page = fingerprint_of(session.custom_page);
    out.panel = desktop.panel;
    out.launcher = desktop.launcher_open;
    out.home_page = desktop.home_page;
    out.address_focused = session.address_focused;
    out.focused_input = session.focused_input;
    out.terminal = fingerprint_of(session.terminal);
    // The pairs are split into two lists, so one digest covers the pages of the main and window
    // browsers and another covers their scrolling. The main browser stays in first place in both.
    std::vector<std::uint64_t> pages, scrolls;
    for (auto [page, scroll] : views) {
        pages.push_back(page);
        scrolls.push_back(scroll);
    }
    out.browser = fingerprint_of(pages);
    out.browser_scroll = fingerprint_of(scrolls);
    out.clipboard = array_digest(desktop.clipboard, desktop.clipboard_text);
    out.notifications = fingerprint_of(desktop.notifications);
    out.settings = array_digest(desktop.settings, desktop.screen);
    // A change to one of these members shows up only as "shell"; the digest cannot tell which of
    // them it was.
    out.shell = array_digest(desktop.search, desktop.desktop_selection, desktop.panel_at, desktop.library_group,
        desktop.overview, desktop.panel_month, desktop.workspaces, desktop.workspace, desktop.keyboard,
        desktop.file_view, desktop.recents, desktop.starred);
    out.library = array_digest(desktop.bookmarks, desktop.downloads);
    out.scrolled = session.scrolled;
    return out;
}

// Works from the two records alone, so a change that visible() does not capture cannot be reported
// here.
protocol::ActionEffect effect_of(const Visible& before, const Visible& after)
{
    protocol::ActionEffect effect;

    // 1. Windows that came and went.
    std::set<std::uint64_t> ids_before, ids_after;
    // std::ranges::set_difference needs sorted input, and std::set supplies it whatever order the
    // windows have. With ids {1,2} before and {2,3} after, 3 is opened and 1 is closed.
    for (const auto& window : before.windows)
        ids_before.insert(window.id);
    for (const auto& window : after.windows)
        ids_after.insert(window.id);
    std::ranges::set_difference(ids_after, ids_before, std::back_inserter(effect.windows_opened));
    std::ranges::set_difference(ids_before, ids_after, std::back_inserter(effect.windows_closed));

    // 2. The kinds of change.
    std::set<std::string> changed;
    if (!effect.windows_opened.empty())
        changed.insert("window.opened");
    if (!effect.windows_closed.empty())
        changed.insert("window.closed");
    bool window_scrolled = false;
    for (const auto& now : after.windows) {
        // Only windows present in both records are compared. A new window is reported as opened,
        // without a title or content change of its own.
        auto was = std::ranges::find(before.windows, now.id, &VisibleWindow::id);
        if (was == before.windows.end())
            continue;
        if (was->title != now.title)
            changed.insert("window.title");
        if (was->frame != now.frame || was->minimized != now.minimized || was->maximized != now.maximized)
            changed.insert("window.moved");
        if (was->document != now.document)
            changed.insert("document");
        if (was->content != now.content)
            changed.insert("content");
        if (was->scroll != now.scroll)
            window_scrolled = true;
    }
    if (before.focused != after.focused)
        changed.insert("window.focused");
    if (before.url != after.url)
        changed.insert("navigate");
    if (before.panel != after.panel || before.launcher != after.launcher || before.home_page != after.home_page
        || before.address_focused != after.address_focused || before.focused_input != after.focused_input)
        changed.insert("focus");
    if (before.app != after.app || before.page != after.page)
        changed.insert("application");
    if (before.terminal != after.terminal)
        changed.insert("terminal");
    // The kind is the same as for a window's content; the set keeps a single entry when both
    // changed.
    if (before.browser != after.browser)
        changed.insert("content");
    // The flag is read from the after record alone, so it reports "scroll" even when the positions
    // are equal on both sides.
    if (window_scrolled || before.browser_scroll != after.browser_scroll || after.scrolled)
        changed.insert("scroll");
    if (before.clipboard != after.clipboard)
        changed.insert("clipboard");
    if (before.notifications != after.notifications)
        changed.insert("notifications");
    if (before.settings != after.settings)
        changed.insert("settings");
    if (before.shell != after.shell)
        changed.insert("shell");
    if (before.library != after.library)
        changed.insert("library");

    // 3. and 4. In byte order, with the after record's focus, address and fingerprint.
    effect.changed.assign(changed.begin(), changed.end());
    effect.focused_window = after.focused;
    effect.url = after.url;
    effect.state.value = after.fingerprint();
    return effect;
}

// Returns bytes. "terminal" gives 12 * 1,048,576 = 12,582,912, and an id that is in no row gets 60
// MiB. Ids must match exactly, including case.
std::uint64_t base_footprint(std::string_view app_id)
{
    constexpr std::uint64_t mib = 1'048'576;
    struct Row {
        std::uint64_t mebibytes;
        // An initializer_list does not own its elements. The arrays behind these lists live as
        // long as the static table they initialise.
        std::initializer_list<std::string_view> ids;
    };
    static const Row rows[] = {
        { 12, { "terminal" } },
        { 24, { "clock", "notes", "weather", "contacts", "calculator" } },
        { 30, { "editor" } },
        { 45, { "files" } },
        { 90, { "maps", "photos", "preview", "music" } },
        { 120, { "docs", "database", "spreadsheet", "excel" } },
        { 140, { "gimp", "pinta", "paint", "pixelmator", "sketchbook" } },
        { 180, { "code" } },
        { 210, { "imovie", "kdenlive", "clipchamp", "videoeditor" } },
        { 240, { "kicad", "vuvozoz" } },
        { 320, { "browser" } },
    };
    for (const auto& row : rows) {
        if (std::ranges::find(row.ids, app_id) != row.ids.end())
            return row.mebibytes * mib;
    }
    return 60 * mib;
}

} // namespace hv::environment
