// The desktop panel: the first stage of every "shell:" target. It opens, toggles and
// closes the chrome's panels (launcher search, calendar, Recents, quick settings,
// notices, menus, power) and carries out what they offer: home screen pages, the
// calendar month, screenshots and downloads, sharing, the trash, workspaces,
// bookmarks, notices, application groups, power, quick settings, the phone back
// gesture and the Recents cards. It also takes keys and typed text for the launcher's
// search field before the desktop sees them. Targets it does not know are left to the
// shell actions.
#include "hv/environment/environment.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <variant>

#include "hv/applications/apps/look.hpp"
#include "hv/base/decimal.hpp"
#include "hv/unicode/unicode.hpp"

#include "desktop_calls.hpp"

namespace hv::environment {

using applications::AppEffect;
using applications::AppState;
using applications::DesktopState;
using applications::ScreenState;
using protocol::ErrorCode;
using protocol::SimError;

namespace {

// The launcher search text keeps at most this many bytes.
constexpr std::size_t max_search_bytes = 1024;
// The calendar shows at most a hundred years either side of now.
constexpr std::int32_t max_panel_month = 1200;

// Wraps one value as a one-member JSON object, the form the single-fact answers below take:
// object("month", 3) gives {"month": 3}.
json::Value object(std::string_view key, json::Value value)
{
    json::Object object;
    object.insert_or_assign(std::string(key), std::move(value));
    return json::Value(std::move(object));
}

// An unsigned decimal with an optional "+" that fits in T.
template <typename T>
std::optional<T> parse_unsigned(std::string_view text)
{
    auto value = parse_decimal(text);
    // The range test comes before the narrowing cast, so a number too large for T is refused
    // instead of wrapping. With an 8-bit T, "255" passes and "256" gives no value rather than 0.
    if (!value || *value > std::numeric_limits<T>::max())
        return std::nullopt;
    return static_cast<T>(*value);
}

// The signed counterpart, checked at both ends of the 32-bit range. Recents slots need it because
// -1 is a legal slot there.
std::optional<std::int32_t> parse_i32(std::string_view text)
{
    auto value = parse_signed_decimal(text);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

// The panels, and the fixed targets that open each one.
struct PanelTarget {
    // In panel_targets this is the whole target text, compared exactly; in panel_aliases it is the
    // bare name after "shell:panel:".
    std::string_view target;
    // The name stored in the desktop's panel field, which the rest of the code compares against.
    std::string_view panel;
};
// Matching is exact and case-sensitive, which is why the Apple menu has two rows. Text that merely
// begins like a row, such as "shell:notifications:seen", does not match and goes on to the later
// tests.
constexpr auto panel_targets = std::to_array<PanelTarget>({
    { "shell:search", "search" },
    { "shell:spotlight", "search" },
    { "shell:clock", "calendar" },
    { "shell:calendar", "calendar" },
    { "shell:recents", "overview" },
    { "shell:overview", "overview" },
    { "shell:system", "quick" },
    { "shell:control-center", "quick" },
    { "shell:quick-settings", "quick" },
    { "shell:notifications", "notifications" },
    { "shell:settings", "settings" },
    { "shell:menu:Apple", "apple" },
    { "shell:menu:apple", "apple" },
    { "shell:menu:Window", "window" },
    { "shell:menu:File", "file" },
    { "shell:menu:Edit", "edit" },
    { "shell:menu:View", "view" },
    { "shell:menu:Help", "help" },
});
// Every panel name that "shell:panel:" accepts as it stands. From "power" on, the names have no
// fixed target in the table above, so here they can be opened by name only.
constexpr auto panel_names = std::to_array<std::string_view>({ "search", "calendar", "overview", "quick", "notifications",
    "settings", "apple", "window", "file", "edit", "view", "help", "power", "app-menu", "page", "app-settings", "format",
    "context", "go" });
// Other names "shell:panel:" takes for a panel.
constexpr auto panel_aliases = std::to_array<PanelTarget>({
    { "spotlight", "search" },
    { "clock", "calendar" },
    { "control", "quick" },
});

// The answer points into the constant table, so it stays valid after the target text is gone.
std::optional<std::string_view> panel_of_target(std::string_view target)
{
    for (const auto& entry : panel_targets) {
        if (entry.target == target)
            return entry.panel;
    }
    return std::nullopt;
}

// A known name is returned as the caller's own view, while an alias yields the table's text. The
// result must therefore not outlive the argument; toggle_named_panel copies it into a string
// before storing it.
std::optional<std::string_view> panel_named(std::string_view name)
{
    if (std::ranges::find(panel_names, name) != panel_names.end())
        return name;
    for (const auto& alias : panel_aliases) {
        if (alias.target == name)
            return alias.panel;
    }
    return std::nullopt;
}

// A machine without a theme counts as no phone, since an empty optional equals neither value.
bool phone_look(std::optional<DesktopTheme> look) { return look == DesktopTheme::ios || look == DesktopTheme::android; }

// Whether the launcher search `query` (lower case) finds the application: its label,
// id or one of its other words contains it.
bool matches(const DesktopApp& app, std::string_view query)
{
    // Lowercasing happens on the word alone, so a query with a capital in it would miss; the
    // caller folds it first. An empty query is found at position 0 of any word and so matches
    // every application.
    auto holds = [&](std::string_view word) { return unicode::full_lowercase(word).find(query) != std::string::npos; };
    return holds(app.label) || holds(app.id) || std::ranges::any_of(app.aliases, holds);
}

// The launcher or the search panel has the search field.
bool search_field_open(const DesktopState& desktop) { return desktop.launcher_open || desktop.panel == "search"; }

// Null covers two cases: nothing is focused, or the focused id no longer has a window. The pointer
// leads into the desktop's window map, so do not use it after that window may have been closed.
const applications::Window* focused_window(const DesktopState& desktop)
{
    if (!desktop.focused)
        return nullptr;
    auto found = desktop.windows.find(*desktop.focused);
    return found == desktop.windows.end() ? nullptr : &found->second;
}

// The application a window belongs to: its own id, or for a built-in window opened
// without one, the application of its kind.
std::string application_of(const applications::Window& window)
{
    // An id recorded on the window wins over its content, so the visit below runs just for windows
    // that carry none.
    if (!window.app_id.empty())
        return window.app_id;
    return std::visit(
        [](const auto& content) -> std::string {
            using Content = std::decay_t<decltype(content)>;
            // The choice is made per content type at compile time. Content outside these four
            // types has no built-in application and gives an empty name.
            if constexpr (std::is_same_v<Content, AppState::Files>)
                return "files";
            else if constexpr (std::is_same_v<Content, AppState::Editor>)
                return "editor";
            else if constexpr (std::is_same_v<Content, AppState::Browser>)
                return "browser";
            else if constexpr (std::is_same_v<Content, AppState::Terminal>)
                return "terminal";
            else
                return "";
        },
        window.state.value);
}

// Opening a panel by one of its fixed targets.
void open_fixed_panel(DesktopState& desktop, std::string_view name)
{
    // The search panel stays open; it keeps what was typed in the launcher or in it.
    if (name == "search") {
        // This test has to run before the two assignments below, because they overwrite the very
        // states it reads. Typing "cal" in the launcher and then opening search keeps "cal";
        // opening search from a bare desktop starts empty.
        if (desktop.panel != "search" && !desktop.launcher_open)
            desktop.search.clear();
        desktop.panel = "search";
        desktop.launcher_open = false;
        // Returning here keeps search out of the toggle below, so asking for it twice leaves it
        // open.
        return;
    }

    // Every other panel toggles.
    if (desktop.panel == name)
        desktop.panel.reset();
    else
        desktop.panel = std::string(name);
    // The launcher closes whether the panel was just opened or just closed. No search field
    // remains after this, so its text is dropped too.
    desktop.launcher_open = false;
    desktop.search.clear();
}

// Opening or closing a panel by name ("shell:panel:<name>"), where the pointer is.
void toggle_named_panel(MachineSession& machine, std::string_view name)
{
    auto& desktop = machine.desktop;
    bool launcher_was_open = desktop.launcher_open;

    // 1. Close it when open, else open it at the pointer.
    bool opened = desktop.panel != name;
    // An empty panel field differs from any name, so this branch covers both opening from nothing
    // and replacing another panel.
    if (opened) {
        desktop.panel = std::string(name);
        // The pointer position is kept with the panel so that it can be placed where it was asked
        // for; closing it below forgets the position again.
        desktop.panel_at = machine.pointer_position;
    } else {
        desktop.panel.reset();
        desktop.panel_at.reset();
    }
    // Drops the chosen Recents slot and the Select mode, so Recents next starts from the focused
    // window's card, as recents_cards works it out.
    desktop.overview = {};

    // 2. Only the power panel opens over the launcher, which comes back after it.
    if (opened && name == "power" && launcher_was_open) {
        // launcher_open is left true in this branch. The flag tells dismiss to restore the
        // launcher when the power panel goes away.
        desktop.panel_over_launcher = true;
    } else {
        desktop.panel_over_launcher = false;
        desktop.launcher_open = false;
    }

    // 3.
    desktop.search.clear();
    // Month offsets count from now, so zero brings the calendar back to the current month.
    desktop.panel_month = 0;
}

// Closes one layer. With power open over the launcher, the first call removes the panel and leaves
// the launcher; a second call finds the flag false and closes the launcher too. Escape differs: it
// closes both at once.
void dismiss(DesktopState& desktop)
{
    desktop.panel.reset();
    // The flag must be read before the next line clears it, or the launcher would not come back.
    desktop.launcher_open = desktop.panel_over_launcher;
    desktop.panel_over_launcher = false;
    desktop.search.clear();
}

// The target a touch gesture stands for with the desktop as it is; none when the
// gesture does nothing now.
Result<std::optional<std::string_view>> gesture_target(const DesktopState& desktop, std::optional<DesktopTheme> look,
    std::string_view gesture)
{
    const auto& panel = desktop.panel;
    // Home peels back what is open. Quick settings, search and notices are dismissed; the
    // calendar, or an open launcher without a panel, leads to home screen page 0; anything else,
    // Recents included, goes to "shell:home".
    if (gesture == "home") {
        if (!panel)
            return desktop.launcher_open ? "shell:home-page:0" : "shell:home";
        if (panel == "quick" || panel == "search" || panel == "notifications")
            return "shell:dismiss";
        return panel == "calendar" ? "shell:home-page:0" : "shell:home";
    }
    // open_fixed_panel toggles, so sending "shell:overview" while Recents is open would close it.
    // Answering none makes the repeated gesture harmless; the control-center gesture below works
    // the same way.
    if (gesture == "overview")
        return panel == "overview" ? std::nullopt : std::optional<std::string_view>("shell:overview");
    if (gesture == "notifications") {
        // The first pull opens the notices. A second pull while they are open moves on to quick
        // settings on Android and does nothing on other looks.
        if (panel != "notifications")
            return "shell:notifications";
        return look == DesktopTheme::android ? std::optional<std::string_view>("shell:quick-settings") : std::nullopt;
    }
    if (gesture == "control-center")
        return panel == "quick" ? std::nullopt : std::optional<std::string_view>("shell:control-center");
    // An unknown gesture is an error, unlike the empty answer, which means a known gesture with
    // nothing to do.
    return std::unexpected(invalid("unknown gesture"));
}

// Recents: the cards are every window, bottom first; the centred one is the chosen
// slot, else the focused window's, else the last; a slot outside the list centres none.
struct Cards {
    // Window ids held as a list of their own, so it stays as it was taken even while windows are
    // being closed.
    std::vector<std::uint64_t> windows;
    // Empty when there are no windows or when the slot lies outside the list.
    std::optional<std::uint64_t> centred;
};

// With windows 4, 7 and 9 and focus on 7, the position is 1 and card 7 is centred. With no focus
// it is 2, so card 9. A chosen slot of -1 centres nothing, whatever the focus.
Cards recents_cards(const DesktopState& desktop)
{
    Cards cards { desktop.ordered_windows(), std::nullopt };
    std::optional<std::int64_t> position;
    // A chosen slot rules out both fallbacks even when it is out of range. That is how -1 can mean
    // "no card" instead of falling back to the focused window.
    if (desktop.overview.slot) {
        position = *desktop.overview.slot;
    } else if (desktop.focused) {
        if (auto at = std::ranges::find(cards.windows, *desktop.focused); at != cards.windows.end())
            position = at - cards.windows.begin();
    }
    if (!position && !cards.windows.empty())
        position = std::int64_t(cards.windows.size()) - 1;
    // The comparison is done in signed 64 bits; against the unsigned size, -1 would turn into a
    // huge number. The cast to an index is sound after both bounds have been tested.
    if (position && *position >= 0 && *position < std::int64_t(cards.windows.size()))
        cards.centred = cards.windows[std::size_t(*position)];
    return cards;
}

Result<std::optional<json::Value>> share(Environment& environment, std::string_view session, std::string_view machine_id,
    std::string_view actor, std::string_view rest)
{
    // 1. The receiving application: messages unless named.
    while (rest.starts_with(':'))
        rest.remove_prefix(1);
    // `rest` is whatever followed "shell:share", with leading colons removed. "shell:share" and
    // "shell:share:" both choose messages, and "shell:share:mail" chooses mail.
    std::string app = rest.empty() ? std::string("messages") : std::string(rest);
    if (app != "messages" && app != "mail")
        return std::unexpected(invalid("nothing here can receive a share"));
    // The receiver is checked before the focused window, so an unavailable application is reported
    // even when there is nothing to share.
    const auto* computer = HV_TRY(environment.kernel().computer(machine_id));
    if (!computer->application_available(app))
        return std::unexpected(SimError::make(ErrorCode::not_found, "no application to share with"));

    // 2. The item the focused window shows: the editor's file, the file manager's
    // selection or folder, else the page of the machine's browser.
    auto* machine = HV_TRY(environment.machine_mut(session, machine_id));
    const auto* window = focused_window(machine->desktop);
    if (!window)
        return std::unexpected(invalid("there is nothing to share"));
    std::string item;
    if (const auto* editor = std::get_if<AppState::Editor>(&window->state.value)) {
        item = editor->path;
    } else if (std::holds_alternative<AppState::Files>(window->state.value)) {
        // A missing tab and a tab without a selection both end at the folder the window shows.
        const auto* tab = machine->desktop.focused_tab().value_or(nullptr);
        auto selected = tab ? tab->selected_path() : std::nullopt;
        item = selected ? *selected : window->state.file_path();
    } else if (const auto* native = std::get_if<applications::NativeApp>(&window->state.value);
               native && !native->document().empty()) {
        // A native application counts as a source when it names a document. One without a document
        // falls to the browser branch below, like a terminal.
        item = native->document();
    } else {
        const auto* url = machine->browser.url();
        item = url ? *url : std::string();
    }
    // One test catches each source that came up blank, such as an editor without a path or a
    // browser without a page.
    if (item.empty())
        return std::unexpected(invalid("there is nothing to share"));

    // 3. Open the item in the application, and tell of it.
    json::Object payload;
    payload.insert_or_assign("kind", json::Value(app));
    payload.insert_or_assign("argument", json::Value(item));
    auto answer = HV_TRY(environment.dispatch(session, actor,
        protocol::ActionEnvelope::make("application.v1", "launch", std::string(machine_id), json::Value(std::move(payload)))));
    // The machine is fetched again because the launch may have changed it. A failed launch returns
    // earlier and posts no notice. Pressing the notice runs its "shell:launch:" target.
    HV_TRY(environment.machine_mut(session, machine_id))->desktop.notify(app, "Ready to share", item, "shell:launch:" + app);
    return answer;
}

// `rest` starts right after "shell:bookmark": empty or ":toggle" switches the current page's
// bookmark, and ":open:N" visits bookmark N, counted from zero.
Result<std::optional<json::Value>> bookmark_action(Environment& environment, std::string_view session, std::string_view machine_id,
    std::string_view actor, std::string_view rest)
{
    auto* machine = HV_TRY(environment.machine_mut(session, machine_id));
    auto& desktop = machine->desktop;
    std::string title = machine->browser.title().value_or("");
    const auto* url_of_page = machine->browser.url();
    std::string url = url_of_page ? *url_of_page : std::string();

    // Adding or removing the page's bookmark.
    if (rest.empty() || rest == ":toggle") {
        if (desktop.bookmarked(url))
            HV_TRY(told(desktop.remove_bookmark(url)));
        else
            HV_TRY(told(desktop.bookmark(std::move(title), url)));
        // The answer asks the desktop again after the change, so it reports the state reached
        // rather than the one intended.
        return object("bookmarked", json::Value(desktop.bookmarked(url)));
    }

    // Opening one.
    auto index = rest.starts_with(":open:") ? parse_unsigned<std::size_t>(rest.substr(6)) : std::nullopt;
    if (!index)
        return std::unexpected(invalid("unknown bookmark interaction"));
    // A well-formed number past the end is "not found", while text that is no number was refused
    // above as invalid. With two bookmarks, ":open:1" works and ":open:2" is not found.
    if (*index >= desktop.bookmarks.size())
        return std::unexpected(SimError::make(ErrorCode::not_found, "bookmark"));
    auto navigate = protocol::ActionEnvelope::make("browser.v1", "navigate", std::string(machine_id),
        object("url", json::Value(desktop.bookmarks[*index].url)));
    return environment.browser_action(session, actor, navigate);
}

// One press does one thing: the steps are tried from the topmost layer down and the first that
// applies returns.
Result<std::optional<json::Value>> mobile_back(Environment& environment, std::string_view session, std::string_view machine_id,
    std::string_view actor)
{
    auto look = environment.desktop_theme(session, machine_id);
    auto* machine = HV_TRY(environment.machine_mut(session, machine_id));
    auto& desktop = machine->desktop;

    // 1. A panel or the launcher closes first.
    if (desktop.panel || desktop.launcher_open) {
        // Using dismiss lets a power panel opened over the launcher fall back to the launcher, so
        // leaving both takes two presses.
        dismiss(desktop);
        return json::Value();
    }

    // 2. The browser shown goes back a page.
    if (machine->browser_visible && machine->browser.active_tab().position > 0)
        return environment.shell_action(session, machine_id, actor, "shell:back");

    // 3. The focused window goes back: an application by its own back control, a file
    // manager up a folder.
    if (const auto* window = focused_window(desktop)) {
        std::optional<std::string> control;
        const auto* native = std::get_if<applications::NativeApp>(&window->state.value);
        // Without a theme the application is not asked for a back control, and the press goes on
        // towards the home screen.
        if (look && native)
            control = native->phone_back(*look);
        if (!control && std::holds_alternative<AppState::Files>(window->state.value)) {
            // Trailing slashes are stripped to tell the root from other folders. "/" becomes
            // empty, so no control is chosen and the press leads home; "/docs/" becomes "/docs",
            // which is not empty, so the press goes up a folder.
            auto folder = window->state.file_path();
            while (!folder.empty() && folder.back() == '/')
                folder.pop_back();
            if (!folder.empty())
                control = "files-up";
        }
        if (control) {
            // The back step is an ordinary click on the named control, and what the click asks for
            // is then carried out through effects. Skipping that call would drop the follow-up
            // work.
            auto clicked = HV_TRY(told(desktop.click(*control)));
            HV_TRY(environment.effects(session, machine_id, actor, std::move(clicked)));
            return json::Value();
        }
    }

    // 4. Else the home screen.
    desktop.home_screen();
    // The windows' standing has just changed on the desktop, so the environment's view of what is
    // visible is brought in line before answering.
    HV_TRY(environment.sync_desktop_visibility(session, machine_id));
    return json::Value();
}

Result<std::optional<json::Value>> recents_action(Environment& environment, std::string_view session, std::string_view machine_id,
    std::string_view actor, std::string_view control)
{
    auto* machine = HV_TRY(environment.machine_mut(session, machine_id));
    auto& desktop = machine->desktop;
    // These targets can arrive at any time as plain text, so each control is refused unless
    // Recents is the open panel.
    if (desktop.panel != "overview")
        return std::unexpected(invalid("Recents is not open"));
    // The cards are worked out once, from the state before the control acts.
    auto cards = recents_cards(desktop);
    // Turns "no card centred" into an error, so a control can demand a centred card with a single
    // HV_TRY even when it does not need the id.
    auto centred = [&]() -> Result<std::uint64_t> {
        if (!cards.centred)
            return std::unexpected(invalid("no application card is centred"));
        return *cards.centred;
    };

    if (control.starts_with("slot:")) {
        auto slot = parse_i32(control.substr(5));
        if (!slot)
            return std::unexpected(invalid("invalid Recents slot"));
        // With three windows, slots -1 to 2 are accepted, -1 meaning that no card is centred. With
        // no windows even -1 is refused.
        if (cards.windows.empty() || *slot < -1 || *slot >= std::int64_t(cards.windows.size()))
            return std::unexpected(invalid("no such Recents slot"));
        desktop.overview.slot = *slot;
        // Select belongs to the card that was centred, so moving to another slot ends it.
        desktop.overview.select = false;
        return json::Value();
    }
    if (control == "copy") {
        auto card = HV_TRY(centred());
        if (!desktop.overview.select)
            return std::unexpected(invalid("Select is not on"));
        auto text = HV_TRY(environment.window_text(session, machine_id, card));
        if (text.empty())
            return std::unexpected(invalid("this card shows no text to copy"));
        // Fetched afresh after the window's text was read, and used from here on in place of the
        // earlier `desktop` reference.
        machine = HV_TRY(environment.machine_mut(session, machine_id));
        HV_TRY(told(machine->desktop.copy_text(text)));
        machine->desktop.overview.select = false;
        // The text is moved into the answer last, because copy_text above still needs it.
        return object("copied", json::Value(std::move(text)));
    }
    if (control == "select") {
        HV_TRY(centred());
        desktop.overview.select = !desktop.overview.select;
        return json::Value();
    }
    if (control == "clear") {
        if (cards.windows.empty())
            return std::unexpected(invalid("there are no recent applications"));
        // The loop runs over the list held in `cards`, since closing windows changes the desktop's
        // own collection. A close that fails stops the loop, with the windows before it already
        // gone.
        for (auto id : cards.windows)
            HV_TRY(told(desktop.close(id)));
        desktop.panel.reset();
        desktop.overview = {};
        desktop.home_screen();
        HV_TRY(environment.sync_desktop_visibility(session, machine_id));
        return json::Value();
    }
    if (control == "screenshot") {
        // A centred card is a condition here; its id is not handed to the effect.
        HV_TRY(centred());
        HV_TRY(environment.effects(session, machine_id, actor, { AppEffect::Screenshot { "" } }));
        return json::Value();
    }
    return std::unexpected(invalid("unknown Recents control"));
}

} // namespace

// Three outcomes: an empty optional means the target is not handled here and the shell actions may
// try it, a JSON null means it was done with nothing to report, and an error means it was
// recognised but refused. Branches are tested in order and the first match returns.
Result<std::optional<json::Value>> Environment::desktop_panel_action(std::string_view session, std::string_view machine_id,
    std::string_view actor, std::string_view target)
{
    using Answer = std::optional<json::Value>;
    // An optional that holds a JSON null, not an empty one. Returning std::nullopt instead would
    // pass a finished target on to the shell actions.
    const Answer null = json::Value();
    // The suffix is a view into `target`, and may be empty when the target ends with the prefix.
    auto rest_after = [&](std::string_view prefix) -> std::optional<std::string_view> {
        if (!target.starts_with(prefix))
            return std::nullopt;
        return target.substr(prefix.size());
    };
    // Launching goes through dispatch as an "application.v1" action of the same actor, as if the
    // actor had sent it.
    auto launch = [&](json::Object payload) {
        return dispatch(session, actor,
            protocol::ActionEnvelope::make("application.v1", "launch", std::string(machine_id), json::Value(std::move(payload))));
    };

    if (auto name = panel_of_target(target)) {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        open_fixed_panel(machine->desktop, *name);
        return null;
    }

    if (auto name = rest_after("shell:panel:")) {
        auto panel = panel_named(*name);
        if (!panel)
            return std::unexpected(invalid("unknown shell panel"));
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        toggle_named_panel(*machine, *panel);
        return null;
    }

    if (auto gesture = rest_after("shell:gesture:")) {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        auto translated = HV_TRY(gesture_target(machine->desktop, desktop_theme(session, machine_id), *gesture));
        if (!translated)
            return null;
        // The translated target runs as a shell action of its own, so it may come back to this
        // function ("shell:dismiss") or pass beyond it ("shell:home").
        return Answer(HV_TRY(shell_action(session, machine_id, actor, *translated)));
    }

    if (auto page_text = rest_after("shell:home-page:")) {
        auto page = parse_unsigned<std::uint32_t>(*page_text);
        if (!page)
            return std::unexpected(invalid("invalid home screen page"));
        auto look = desktop_theme(session, machine_id);
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        auto& desktop = machine->desktop;
        // The page is stored for every look before the theme decides what closes. Any number that
        // fits in 32 bits is taken, whether or not such a page exists.
        desktop.home_page = *page;
        // Only Windows and Ubuntu keep the launcher, panel and search open across pages.
        if (look != DesktopTheme::windows && look != DesktopTheme::ubuntu) {
            desktop.launcher_open = false;
            desktop.panel.reset();
            desktop.search.clear();
        }
        return Answer(object("page", json::Value(std::uint64_t(*page))));
    }

    if (target == "shell:desktop") {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        machine->desktop.home_screen();
        machine->desktop.panel.reset();
        HV_TRY(sync_desktop_visibility(session, machine_id));
        return null;
    }

    if (auto step = rest_after("shell:month:")) {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        // Widened: a month read from a snapshot may lie anywhere in 32 bits.
        std::int64_t month = machine->desktop.panel_month;
        if (*step == "next")
            month = std::min<std::int64_t>(month + 1, max_panel_month);
        else if (*step == "prev")
            month = std::max<std::int64_t>(month - 1, -max_panel_month);
        else if (*step == "today")
            month = 0;
        else
            return std::unexpected(invalid("unknown month interaction"));
        // Each step is bounded on the side it moves towards, so the result fits in 32 bits. At
        // 1200, "next" stays at 1200; from the largest 32-bit value it lands on 1200 as well.
        machine->desktop.panel_month = std::int32_t(month);
        return Answer(object("month", json::Value(month)));
    }

    if (target == "shell:screenshot") {
        // Called for its check alone: an unknown session or machine fails here, before any effect
        // is started.
        HV_TRY(machine_mut(session, machine_id));
        HV_TRY(effects(session, machine_id, actor, { AppEffect::Screenshot { "" } }));
        return null;
    }

    if (target == "shell:download") {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        const auto* url = machine->browser.url();
        if (!url || url->empty())
            return std::unexpected(invalid("there is no page to save"));
        HV_TRY(effects(session, machine_id, actor, { AppEffect::Download { *url } }));
        return null;
    }

    // Accepts the bare word or a colon after it, so a longer word beginning with "shell:share" is
    // not caught.
    if (target == "shell:share" || target.starts_with("shell:share:"))
        return share(*this, session, machine_id, actor, target.substr(std::string_view("shell:share").size()));

    if (target == "shell:trash") {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        json::Object payload;
        payload.insert_or_assign("kind", json::Value("files"));
        payload.insert_or_assign("argument", json::Value(machine->desktop.trash_folder()));
        return Answer(HV_TRY(launch(std::move(payload))));
    }

    if (auto rest = rest_after("shell:workspace:")) {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        auto& desktop = machine->desktop;
        // The words are tried before the number. For "shell:workspace:move:2" the inner prefix
        // test sees the whole target again and leaves "2".
        if (*rest == "new") {
            HV_TRY(told(desktop.add_workspace()));
        } else if (*rest == "close") {
            HV_TRY(told(desktop.close_workspace(desktop.workspace)));
        } else if (auto moved = rest_after("shell:workspace:move:")) {
            auto index = parse_unsigned<std::uint32_t>(*moved);
            if (!index)
                return std::unexpected(invalid("invalid desktop"));
            // This also guarantees that desktop.focused holds a value, which the dereference below
            // relies on.
            if (!focused_window(desktop))
                return std::unexpected(invalid("no window to move"));
            HV_TRY(told(desktop.move_to_workspace(*desktop.focused, *index)));
        } else if (auto index = parse_unsigned<std::uint32_t>(*rest)) {
            HV_TRY(told(desktop.switch_workspace(*index)));
        } else {
            return std::unexpected(invalid("invalid desktop"));
        }
        HV_TRY(sync_desktop_visibility(session, machine_id));
        const auto* after = HV_TRY(machine_mut(session, machine_id));
        // Answers the workspace that is current after the change, which for "close" or "move" is
        // not something the target itself states.
        return Answer(object("workspace", json::Value(std::uint64_t(after->desktop.workspace))));
    }

    // The prefix has no colon, so every target starting with it ends in bookmark_action, which
    // refuses the forms it does not know.
    if (auto rest = rest_after("shell:bookmark"))
        return bookmark_action(*this, session, machine_id, actor, *rest);

    if (target == "shell:notifications:seen") {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        for (auto& notice : machine->desktop.notifications)
            notice.seen = true;
        return null;
    }

    if (auto index_text = rest_after("shell:notice:")) {
        auto index = parse_unsigned<std::size_t>(*index_text);
        if (!index)
            return std::unexpected(invalid("invalid notice"));
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        auto& notices = machine->desktop.notifications;
        if (*index >= notices.size())
            return std::unexpected(SimError::make(ErrorCode::not_found, "notice"));
        // Marked before the action runs, so the notice counts as seen even when its action fails.
        notices[*index].seen = true;
        if (!notices[*index].action)
            return null;
        // A notice's action may name a notice again (a stored or imported one can name
        // itself): every shell action counts as one nested action, so such a chain ends
        // with "actions nest too deeply".
        auto action = *notices[*index].action;
        // The action's text was copied out first, because the shell action may change the list of
        // notices while it runs.
        return Answer(HV_TRY(shell_action(session, machine_id, actor, action)));
    }

    if (auto name = rest_after("shell:group:")) {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        auto& group = machine->desktop.library_group;
        // Choosing the open group again closes it, and so does an empty name.
        if (name->empty() || group == *name)
            group.reset();
        else
            group = std::string(*name);
        return null;
    }

    if (auto action = rest_after("shell:power:")) {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        auto& desktop = machine->desktop;
        desktop.panel.reset();
        desktop.launcher_open = false;
        if (*action == "lock") {
            desktop.screen = ScreenState::locked;
        } else if (*action == "wake" || *action == "unlock") {
            // Waking and unlocking are the same step here: both go straight to the active screen.
            desktop.screen = ScreenState::active;
        } else if (*action == "restart" || *action == "off" || *action == "shutdown") {
            // Every window ends with the session.
            desktop.home_screen();
            // Windows and stacking are emptied together, so that neither is left referring to
            // windows the other no longer has.
            desktop.windows.clear();
            desktop.stacking.clear();
            // A restart comes back at the lock screen; "off" and "shutdown" both leave the screen
            // off.
            desktop.screen = *action == "restart" ? ScreenState::locked : ScreenState::off;
        } else {
            return std::unexpected(invalid("unknown power action"));
        }
        HV_TRY(sync_desktop_visibility(session, machine_id));
        return null;
    }

    if (target == "shell:terminal:clear") {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        auto& desktop = machine->desktop;
        auto* window = focused_window(desktop);
        if (!window)
            return std::unexpected(invalid("no terminal"));
        // focused_window gives a const window, so the one to change is looked up again by its id.
        auto* terminal = std::get_if<AppState::Terminal>(&desktop.windows.at(window->id).state.value);
        if (!terminal)
            return std::unexpected(invalid("the focused window is not a terminal"));
        terminal->transcript.clear();
        // The scroll offset referred to text that is now gone, so it returns to zero with it.
        terminal->scroll = 0;
        desktop.close_menu();
        return null;
    }

    if (auto step = rest_after("shell:zoom:")) {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        auto zoom = HV_TRY(machine->browser.step_zoom(*step));
        // Reached after the step was accepted; a refused step returns earlier and leaves the menu
        // open. The toggle below keeps the same order.
        machine->desktop.close_menu();
        return Answer(object("zoom", json::Value(std::uint64_t(zoom))));
    }

    if (auto name = rest_after("shell:toggle:")) {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        bool value = HV_TRY(told(machine->desktop.settings.toggle(*name)));
        machine->desktop.close_menu();
        json::Object answer;
        answer.insert_or_assign("setting", json::Value(*name));
        answer.insert_or_assign("value", json::Value(value));
        return Answer(json::Value(std::move(answer)));
    }

    if (auto rest = rest_after("shell:set:")) {
        // The first colon splits the setting from its level: "volume:40" gives "volume" and 40.
        auto colon = rest->find(':');
        if (colon == std::string_view::npos)
            return std::unexpected(invalid("system level requires a value"));
        auto name = rest->substr(0, colon);
        // Eight bits limit the level to 0 to 255 before set_level judges it together with the
        // name.
        auto level = parse_unsigned<std::uint8_t>(rest->substr(colon + 1));
        if (!level)
            return std::unexpected(invalid("invalid system level"));
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        auto& settings = machine->desktop.settings;
        HV_TRY(told(settings.set_level(name, *level)));
        json::Object answer;
        answer.insert_or_assign("setting", json::Value(name));
        // The value is read back from the settings, so it is the level actually stored. Any name
        // other than "volume" answers with the brightness.
        answer.insert_or_assign("value", json::Value(std::uint64_t(name == "volume" ? settings.volume : settings.brightness)));
        return Answer(json::Value(std::move(answer)));
    }

    if (target == "shell:mobile-back")
        return mobile_back(*this, session, machine_id, actor);

    if (auto control = rest_after("shell:recents:"))
        return recents_action(*this, session, machine_id, actor, *control);

    if (target == "shell:dismiss") {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        // Works on the top layer, so a launcher under the power panel stays open.
        dismiss(machine->desktop);
        return null;
    }

    if (target == "shell:save") {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        // Saving is the focused window's own Ctrl+s, so the menu entry and the key take the same
        // path.
        auto saving = HV_TRY(told(machine->desktop.key("Ctrl+s")));
        HV_TRY(effects(session, machine_id, actor, std::move(saving)));
        // The panel closes after the save has been carried out; a failure returns earlier and
        // leaves it open. The machine is fetched again because the effects may have changed it.
        HV_TRY(machine_mut(session, machine_id))->desktop.panel.reset();
        return null;
    }

    // Answers a JSON null so that the target counts as handled and goes no further.
    if (target == "shell:noop")
        return null;

    if (target == "shell:new") {
        auto* machine = HV_TRY(machine_mut(session, machine_id));
        const auto* window = focused_window(machine->desktop);
        json::Object payload;
        // With no focused window a new file manager is opened; otherwise another window of the
        // focused application is asked for.
        payload.insert_or_assign("kind", json::Value(window ? application_of(*window) : std::string("files")));
        return Answer(HV_TRY(launch(std::move(payload))));
    }

    return Answer();
}

// True means the key was used up here, false that the desktop should have it. Keys that change
// nothing, such as Enter without a match, still count as used while the search field is open.
Result<bool> Environment::desktop_panel_key(std::string_view session, std::string_view machine_id, std::string_view actor,
    std::string_view key)
{
    auto look = desktop_theme(session, machine_id);
    auto* machine = HV_TRY(machine_mut(session, machine_id));
    auto& desktop = machine->desktop;

    // 1. Escape closes what is open.
    if (key == "Escape" && (desktop.panel || desktop.launcher_open)) {
        // Both layers close together, even when the power panel lies over the launcher, where
        // dismiss would bring the launcher back.
        desktop.panel.reset();
        desktop.launcher_open = false;
        desktop.search.clear();
        return true;
    }

    // 2. The search field takes every key.
    if (search_field_open(desktop)) {
        if (key == "Enter") {
            auto query = unicode::full_lowercase(desktop.search);
            auto catalog = desktop_catalog(session, machine_id);
            // The first match in catalog order is launched. An empty search matches everything, so
            // Enter then opens the first application of the catalog.
            auto found = std::ranges::find_if(catalog, [&](const DesktopApp& app) { return matches(app, query); });
            if (found == catalog.end())
                return true;
            HV_TRY(shell_action(session, machine_id, actor, "shell:launch:" + found->id));
            // The machine is fetched again after the launch. If the launch fails, this is not
            // reached and the field keeps its text for another try.
            auto& after = HV_TRY(machine_mut(session, machine_id))->desktop;
            after.launcher_open = false;
            after.panel.reset();
            after.search.clear();
        } else if (key == "Backspace" && !desktop.search.empty()) {
            // Removes one whole UTF-8 character. For "aé", bytes 61 C3 A9, the cut starts at 2,
            // steps back over the continuation byte A9 to C3 at 1, and erasing from there leaves
            // "a". The test for zero stops the walk if the text holds nothing but continuation
            // bytes.
            auto& search = desktop.search;
            std::size_t cut = search.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(search[cut]) & 0xC0) == 0x80)
                --cut;
            search.erase(cut);
        }
        return true;
    }

    // 3. A phone's other panels keep the keys from the window below them.
    return phone_look(look) && desktop.panel.has_value();
}

// Answers as desktop_panel_key does: true swallows the text, false lets the desktop have it.
Result<bool> Environment::desktop_panel_text(std::string_view session, std::string_view machine_id, std::string_view text)
{
    auto look = desktop_theme(session, machine_id);
    auto* machine = HV_TRY(machine_mut(session, machine_id));
    auto& desktop = machine->desktop;

    // 1. The search field takes the text, up to its bound.
    if (search_field_open(desktop)) {
        applications::apps::push_bounded(desktop.search, text, max_search_bytes);
        return true;
    }

    // 2. On a phone, text goes nowhere while another panel is open, or while the
    // focused window has no field for it.
    if (!phone_look(look))
        return false;
    // The search panel was dealt with above, so any panel still open here has no use for the text.
    if (desktop.panel)
        return true;
    const auto* window = focused_window(desktop);
    const auto* native = window ? std::get_if<applications::NativeApp>(&window->state.value) : nullptr;
    // Text is swallowed when a native application is focused, it takes none, and nothing else
    // could receive it: no active application, no visible browser, no focused address field. With
    // no focused window, or one of another kind, the text is left to the desktop.
    return native && !native->takes_text(true) && !machine->active_app && !machine->browser_visible
        && !machine->address_focused;
}

} // namespace hv::environment
