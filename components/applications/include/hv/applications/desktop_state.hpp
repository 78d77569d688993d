// DesktopState: everything one machine's desktop remembers: its windows with their
// contents, stacking order and focus, workspaces, the launcher, panels and phone
// screens of the desktop shell, the pointer drag in progress, the clipboards, the file
// manager's recent and starred paths, bookmarks, downloads and notifications, the
// quick settings, the screen and on-screen keyboard, and a few display choices. Each
// machine session owns one; copies are deep and share nothing.
//
// JSON (a machine session's "desktop"): one object of the fields in the order below.
// Every key is written but six left out at their defaults (pointer_modifiers and
// pointer_button at 0, theme absent, file_view "list", panel_at absent, overview at its
// default); the other absent optional fields are written as null. Reading takes the
// keys in any order, skips unknown ones, refuses repeats, requires only "windows" and
// "next_id" (the rest defaulted as noted), or takes an array of the values in order
// whose first three are required. Windows are keyed by their ids in decimal, in numeric
// order; a window filed under a key other than its own id is refused ("window key 5
// does not match its id 9"), a repeated key keeps the later window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/applications/app_effect.hpp"
#include "hv/applications/clipboard.hpp"
#include "hv/applications/desktop_records.hpp"
#include "hv/applications/desktop_scene/theme.hpp"
#include "hv/applications/file_tab.hpp"
#include "hv/applications/settings.hpp"
#include "hv/applications/terminal_entry.hpp"
#include "hv/applications/window.hpp"
#include "hv/json/forward.hpp"

namespace hv::protocol {
struct Page;
}

namespace hv::applications {

struct DesktopState {
    // Bounds of the desktop's lists: notifications and downloads keep the newest 64,
    // bookmarking refuses a 65th.
    static constexpr std::size_t max_notifications = 64;
    static constexpr std::size_t max_downloads = 64;
    static constexpr std::size_t max_bookmarks = 64;

    std::map<std::uint64_t, Window> windows; // required: every window, on every workspace
    std::optional<std::uint64_t> focused;    // the window that takes keys and text
    std::uint64_t next_id = 0;               // required: the id the next window gets
    bool launcher_open = false;
    std::optional<std::string> panel; // the open shell panel
    std::string search;               // typed into the launcher's search field
    bool maximized = false;           // carried along; no operation acts on it
    std::vector<std::uint64_t> stacking;           // window ids, bottom to top
    std::optional<PointerCapture> pointer_capture; // the drag in progress
    std::uint8_t pointer_modifiers = 0;            // of the pointer action being delivered: 1 ctrl, 2 alt, 4 shift, 8 meta
    std::uint8_t pointer_button = 0;               // 0 to 2, 0 the ordinary click
    std::string home;                              // the user's home folder
    std::string prompt;                            // what new terminals show
    std::uint64_t clock_us = 0;                    // world time last handed over; stamps notices
    std::optional<std::string> desktop_selection;  // the selected desktop icon
    SystemSettings settings;
    ScreenState screen = ScreenState::active;
    std::int32_t panel_month = 0; // the calendar panel's month, as an offset from now
    KeyboardState keyboard;
    std::optional<Clipboard> clipboard;
    std::optional<std::string> clipboard_text;
    std::vector<std::string> recents; // full paths, newest first, at most 16
    std::vector<std::string> starred; // newest first, at most 64
    std::vector<Bookmark> bookmarks;  // oldest first
    std::vector<Download> downloads;  // newest first
    std::vector<Notice> notifications; // newest first
    std::uint32_t workspaces = 0;      // 0 counts as one; at most 8
    std::uint32_t workspace = 0;       // the current one, from 0
    std::optional<std::string> library_group; // the application group open on a phone look
    bool panel_over_launcher = false;         // the power panel is open over the launcher
    std::uint32_t home_page = 0;              // the phone home screen's page
    std::optional<desktop_scene::DesktopTheme> theme;
    FileView file_view = FileView::list; // the view a new file manager starts in
    std::optional<std::pair<std::int32_t, std::int32_t>> panel_at; // where the open panel was opened
    Overview overview;

    // Posts a notice stamped with clock_us, unseen, at the front; an older notice of
    // the same app and title goes, and only the newest 64 stay.
    void notify(std::string app, std::string title, std::string body, std::optional<std::string> action);

    // Records a finished download at the front; an older one to the same path goes, and
    // only the newest 64 stay.
    void record_download(std::string name, std::string path, std::string url, std::uint64_t bytes);

    // Bookmarks a page: a known url (the first bookmark holding it) takes the new title
    // in place, even with 64 bookmarks; another is added at the end. Fails with "an
    // empty page cannot be saved" for an empty url and "at most 64 bookmarks" when the
    // list is full, changing nothing.
    std::expected<void, std::string> bookmark(std::string title, std::string url);

    // Whether a bookmark holds exactly this url.
    bool bookmarked(std::string_view url) const;

    // Removes every bookmark holding exactly this url, or fails with "no such bookmark".
    std::expected<void, std::string> remove_bookmark(std::string_view url);

    // Windows and stacking (window_stacking.cpp). `area` is the work area the caller
    // computed for the screen and look. An unknown id fails with "window not found".

    // Opens and focuses a window of application `app` ("files", "editor", "browser",
    // "terminal" or a native application's launch id) with `argument`, giving its id and
    // the effects that start it. The id is next_id, raised past every existing window's
    // so that no window is ever replaced ("no window ids are left" past the largest).
    // Fails with "unknown application: <app>" or "application <tag> is not available in
    // this world yet", the desktop unchanged (window_launch.cpp).
    struct Launched {
        std::uint64_t id;
        AppEffects effects;
    };
    std::expected<Launched, std::string> launch(std::string_view app, std::string_view argument);

    // Deliveries (delivery.cpp). A folder listing for a window: a file-manager tab takes
    // the rows sorted by entry (quick access: the standard folders present, then the
    // starred and recent paths; gallery: only images; recents and starred tabs keep
    // theirs), its selection and rename cleared; a native window is handed the names.
    // Fails with "window not found", "tab not found", "window is not a file manager" or
    // the application's error, changing nothing.
    std::expected<void, std::string> directory_listed(std::uint64_t window, std::size_t tab, std::vector<FileRow> rows);
    // A finished terminal command: every terminal's prompt refreshed from the desktop's,
    // the target scrolled to the newest output and the entry appended (200 kept), or its
    // transcript cleared when there is no entry. Fails with "window not found" or
    // "window is not a terminal" before touching anything.
    std::expected<void, std::string> deliver_to_terminal(std::uint64_t window, std::optional<TerminalEntry> entry);

    // Keys and typed text for the focused window (keyboard.cpp). Typed text enters the
    // terminal line and the browser address without control characters (below 32, 127
    // to 159), the text editor keeping "\n" and "\t"; text that would make the line or
    // the address longer than 65,536 bytes is refused whole ("terminal line is full",
    // "address is full"), and so is text that would make a document longer than
    // 16,777,216 bytes ("document is full"). A file-manager field holds at most 64
    // characters ("file manager field is full"). A failure leaves the content as it was.
    static constexpr std::size_t max_terminal_line = 65'536;
    static constexpr std::size_t max_address = 65'536;
    static constexpr std::size_t max_document = 16'777'216;
    static constexpr std::size_t max_file_field_characters = 64;
    static constexpr std::size_t max_copied_text = 1'048'576;

    // One named key ("Enter", "ArrowLeft", "Ctrl+s"; names exact and case-sensitive) for
    // the focused window's content: the terminal's line editing, the text editor, the
    // file manager's search and rename fields, the browser address, or the native
    // application. Fails with "no focused window", "window not found" or the content's
    // own refusal ("unsupported terminal key enter", ...).
    std::expected<AppEffects, std::string> key(std::string_view key);
    // Typed text into the focused window's content at its caret (the end of a field
    // without one). Fails with "no focused window" (also for a focused window that is
    // gone), a full field, or the content's own refusal.
    std::expected<void, std::string> text(std::string_view text);
    // As text(), but a native application's answer keeps its effects.
    std::expected<AppEffects, std::string> type_text(std::string_view text);
    // Puts the text on the clipboard, or fails with "the selection is too large to copy"
    // past 1 MiB.
    std::expected<void, std::string> copy_text(std::string_view text);

    // Settles what a native application asked of the desktop itself: copied text goes to
    // the clipboard, pasted text to the window's application; every other effect is kept
    // in order. Fails with "the selection is too large to copy", "window is not a native
    // application" or the application's paste error, giving no effects.
    std::expected<AppEffects, std::string> native_effects(AppEffects effects);

    // The file manager's part of the desktop (files_navigation.cpp, files_commands.cpp).
    // Every operation acts on the focused window, which must be a file manager; its
    // failures are "no focused window", "window not found" and "not a file manager",
    // and "tab not found" where the active tab is used while the active index lies past
    // the tabs. A failure changes nothing unless said otherwise.

    // The home folder without trailing "/" ("/" for an empty home), and the trash
    // folder in it.
    std::string home_folder() const;
    std::string trash_folder() const;

    // The focused file manager's content (its tabs and active index) and window id.
    struct FocusedFiles {
        AppState::Files* files;
        std::uint64_t window;
    };
    std::expected<FocusedFiles, std::string> focused_files();
    // The focused file manager's tab at the active index, or its first tab (for reading)
    // or last tab (for changing) when the index lies past the tabs; a file manager
    // without tabs is "not a file manager".
    std::expected<const FileTab*, std::string> focused_tab() const;
    std::expected<FileTab*, std::string> focused_tab_mut();

    // Shows a folder (in normal form) in the active tab: the tab is reset to the folder
    // scope without entries, selection, query or editing, and with History::record the
    // folder becomes the newest of at most 64 history entries (the forward part is
    // dropped, the same folder twice in a row is kept once). Gives the listing effect.
    enum class History : bool { keep, record };
    std::expected<AppEffects, std::string> show_folder(std::string_view folder, History history);
    // Shows the recents or starred list in the focused tab at once (no effects); any
    // other scope is "not a list".
    std::expected<AppEffects, std::string> show_list(FileScope scope);
    // Shows the quick-access or gallery listing of `path` in the active tab, history
    // untouched, and gives its listing effect.
    std::expected<AppEffects, std::string> show_listed(FileScope scope, std::string path);
    // The full path of the selected entry of the focused tab, or of the entry shown at
    // `shown` (an index into the shown rows); a folder's path keeps one trailing "/".
    // Fails with "nothing is selected" or "entry not found".
    std::expected<std::string, std::string> tab_entry(std::optional<std::size_t> shown) const;
    // Whether the path is starred (trailing "/" ignored on both sides).
    bool is_starred(std::string_view path) const;
    // Unstars a starred path, or stars it as given at the front (64 kept).
    void toggle_star(std::string_view path);
    // A focused tab showing the starred list takes it again, its selection kept on the
    // same entry text when still there.
    std::expected<AppEffects, std::string> refresh_starred_view();
    // Opens the focused tab's selection: a folder is shown (recording history); a file
    // is put first in the recents (16 kept) and launched in the application that opens
    // it, whose launch failure leaves the recents changed. "nothing is selected".
    std::expected<AppEffects, std::string> open_selection();
    // Asks to restore the selected entry (or the one shown at `shown`) of a tab showing
    // the trash, then to list the trash again. "this view is not the trash".
    std::expected<AppEffects, std::string> restore_row(std::optional<std::size_t> shown);
    // Ends the rename in the focused file manager's active tab and asks for the move and
    // a new listing. Fails, the rename ended all the same, with "nothing is being
    // renamed", "that is not a usable file name" or "a file of that name is already
    // here".
    std::expected<AppEffects, std::string> commit_rename();
    // Copies (or, for a cut clipboard, moves) the clipboard's paths into the active tab's
    // folder, copies under free "<stem> (copy)" names, then lists the folder again; a
    // cut clipboard is emptied. Fails with "the clipboard is empty", "the clipboard holds
    // a picture, not files", "this view is not a folder", "clipboard entry has no name",
    // "a file of that name is already here" or "that is already here", keeping the
    // clipboard and giving no effects.
    std::expected<AppEffects, std::string> paste();
    // A file-manager command, the text after "files-" of a control id: "up", "root",
    // "home", "location:<path>", "back", "sort:size", "newtab", "tab:2", "paste", ...
    // Anything else fails with "unknown file manager command <command>".
    std::expected<AppEffects, std::string> files_command(std::string_view command);

    // Pointer, wheel and hover (pointer.cpp). Window gestures: a press on a window's
    // "drag" or "resize:<edges>" target starts one; moves follow once the pointer has
    // travelled 3 pixels, each computed from the frame at the press and the whole
    // displacement (a maximized or snapped window dragged is first restored under the
    // pointer; resizing keeps at least min(320 by 180, the size at the press, the area));
    // the release snaps a dragged window dropped at the area's left, right or top edge.
    // Application gestures: a press on a scroll bar or an application target captures
    // the pointer for the window until the release or cancel, which ends the capture even
    // when the target refuses it.

    // Starts a window move or resize; fails with "invalid window pointer operation" for
    // any other target, or "window not found".
    std::expected<void, std::string> pointer_down(std::uint64_t window, std::string_view target, std::int32_t x, std::int32_t y, scene::Rect area);
    // Whether a window gesture took the move; "window not found" drops the gesture.
    std::expected<bool, std::string> pointer_move(std::int32_t x, std::int32_t y, scene::Rect area);
    // Ends a window gesture after a last move, snapping a dropped window; false without one.
    std::expected<bool, std::string> pointer_up(std::int32_t x, std::int32_t y, scene::Rect area);
    // A press on an application target or scroll bar of the window, `box` being the
    // on-screen box of the node it hit (positions are handed on relative to it) and
    // `button` the action's button (0 to 2). Fails with the focus error, the bar's or
    // application's refusal, or "window is not a native application".
    std::expected<AppEffects, std::string> app_pointer_down_with(std::uint64_t window, std::string_view target, std::int32_t x, std::int32_t y, scene::Rect box, std::uint8_t button);
    // A move, release or cancel of the application gesture in progress; nothing when
    // there is none (the caller then tries window gestures).
    std::optional<std::expected<AppEffects, std::string>> app_pointer(PointerPhase phase, std::int32_t x, std::int32_t y);
    // A long press at a point of the focused window: only the code editor takes it.
    std::expected<void, std::string> press_at(std::string_view target, std::int32_t x, std::int32_t y);
    // The wheel over a window: a terminal scrolls its transcript by a line per 19 units
    // (at least one, between 0 and 4096 lines back), a native application takes it,
    // other contents ignore it. Whether anything changed; "window not found".
    std::expected<bool, std::string> wheel(std::uint64_t window, std::string_view target, std::int32_t x, std::int32_t y, const WheelInput& wheel);
    // What hovering over a window's target does and shows: the application's effects,
    // whether it follows the pointer there, whether a press there starts a drag,
    // whether it takes the secondary button there, and the cursor name ("default",
    // "text", "pointer", "crosshair").
    AppEffects app_hover(std::uint64_t window, std::string_view target, std::int32_t x, std::int32_t y);
    bool app_hovers(std::uint64_t window, std::string_view target) const;
    bool app_drags(std::uint64_t window, std::string_view target) const;
    bool app_takes_secondary(std::uint64_t window, std::string_view target) const;
    std::string_view app_hover_cursor(std::uint64_t window, std::string_view target) const;

    // Results of effects, routed to the window that asked (effect_results.cpp). Each fails
    // with "window not found", or with the window kind's refusal ("window is not an
    // editor", "window is not a native application", "window is not Visual Studio Code").

    // A text editor takes the file's text, caret at the end, clean.
    std::expected<void, std::string> file_loaded(std::uint64_t window, std::string text);
    std::expected<AppEffects, std::string> file_written(std::uint64_t window, std::string_view path, std::string_view contents);
    // A text editor is clean again only while its text is still what was written.
    std::expected<void, std::string> file_saved(std::uint64_t window, std::string_view contents);
    std::expected<AppEffects, std::string> tree_listed(std::uint64_t window, std::string_view root, std::uint32_t depth, std::expected<std::vector<std::string>, std::string> listing);
    std::expected<AppEffects, std::string> files_read(std::uint64_t window, std::string_view tag, std::vector<std::pair<std::string, std::expected<std::string, std::string>>> files);
    std::expected<AppEffects, std::string> http_response(std::uint64_t window, std::string_view tag, std::uint16_t status, std::string body);
    std::expected<AppEffects, std::string> bytes_loaded(std::uint64_t window, std::string_view path, std::expected<std::vector<std::uint8_t>, std::string> result);
    std::expected<AppEffects, std::string> bytes_saved(std::uint64_t window, std::string_view path, std::expected<void, std::string> result);
    std::expected<void, std::string> image_loaded(std::uint64_t window, std::string_view path, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels);
    std::expected<AppEffects, std::string> image_saved(std::uint64_t window, std::string_view path);
    std::expected<void, std::string> text_rasterized(std::uint64_t window, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels);
    // A background command's outcome for the code editor's window.
    std::expected<AppEffects, std::string> shell_ran(std::uint64_t window, std::string_view tag, ShellOutcome outcome);
    // A debugger's answer (or its failure) for the code editor's window.
    std::expected<AppEffects, std::string> debug_reply(std::uint64_t window, std::string_view tag, std::expected<script_host::records::Reply, std::string> reply);
    // A request of a native window failed: its application shows `message` as offline.
    std::expected<void, std::string> http_failed(std::uint64_t window, std::string_view tag, std::string_view message);
    std::expected<void, std::string> image_failed(std::uint64_t window, std::string_view path, std::string_view message);
    // Whether an application (not the window chrome) owns the drag in progress.
    bool app_captured() const;

    // Shows the window's desktop, raises the window, restores it and gives it the focus;
    // closes launcher and panel.
    std::expected<void, std::string> focus(std::uint64_t id);
    // Drops the window (no check for unsaved work); the focus moves to the topmost
    // window that is not minimized.
    std::expected<void, std::string> close(std::uint64_t id);
    std::expected<void, std::string> minimize(std::uint64_t id);
    // Focuses the topmost window other than the focused one.
    std::expected<void, std::string> cycle();
    // Toggles maximizing, keeping the frame to go back to.
    std::expected<void, std::string> maximize(std::uint64_t id, scene::Rect area);
    std::expected<void, std::string> snap(std::uint64_t id, WindowSnap side, scene::Rect area);
    // Where the window is drawn in `area`: its frame, snap side, or the cascade frame of
    // its id while it has no frame of its own.
    scene::Rect effective_frame(std::uint64_t id, scene::Rect area) const;
    // The window ids bottom first: the stacked ones, then the rest by ascending id.
    std::vector<std::uint64_t> ordered_windows() const;
    // Shows the home screen: every window minimized, nothing focused.
    void home_screen();
    // Whether some window's application works between steps (a video editor's export),
    // and the effects of that work, window by window in ascending id order.
    bool busy() const;
    AppEffects background();
    // Windows of one application that share a project session (the electronics suite's)
    // stay on its newest revision: whether some such window holds an older one than the
    // newest of its application, and bringing every such window to a copy of the newest
    // (the first window in id order holding the highest revision). Nothing fails.
    bool needs_settle() const;
    void settle_linked();

    // What an agent sees and clicks (desktop_page.cpp, desktop_clicks.cpp).

    // The desktop's observation page, titled "Desktop": a "focus:<id>" button per window
    // (the focused one marked "\u25CF "), then the focused window's controls and texts,
    // whose ids the click handlers below take. Never fails, changes nothing.
    protocol::Page page() const;
    // The same page as if window `id` were focused; nothing for an unknown window.
    std::optional<protocol::Page> window_page(std::uint64_t id) const;
    // A click on a control id of the page, the chrome or a native application: focusing a
    // window ("focus:<id>"), saving the editor, a scroll-bar step ("pane:..."), a file
    // manager command ("files-..."), selecting a shown row ("open:<n>"), scrolling a
    // terminal ("terminal-scroll:<n>", at most 4096), or the focused native
    // application's own control. Ids the focused content does not take fail with
    // "interaction does not belong to focused application".
    std::expected<AppEffects, std::string> click(std::string_view id);
    // A click at (x, y) inside a control: a scroll-bar press and release, a native
    // application's point click or drag, the caret in the editor text or the terminal
    // line; anything else is a click(). Fails with "no focused window" first.
    std::expected<AppEffects, std::string> click_at(std::string_view id, std::int32_t x, std::int32_t y);
    // A double click or Enter on a control: a native application's activation, or a
    // row's selection followed by opening it; anything else is a click().
    std::expected<AppEffects, std::string> activate(std::string_view id);
    // Closes an open application menu panel ("app-menu", "file", "edit", "view",
    // "format"); other panels stay.
    void close_menu();

    // Workspaces (workspaces.cpp): at most 8 desktops, a stored count of 0 counting as
    // one. After each change the focus is the topmost window of the shown desktop that
    // is not minimized, or none.
    static constexpr std::uint32_t max_workspaces = 8;
    // Adds an empty desktop and shows it; its index, or "at most 8 desktops".
    std::expected<std::uint32_t, std::string> add_workspace();
    // Removes a desktop, its windows joining the one before it (or desktop 0), and shows
    // the smaller of the shown index and the new last. "the last desktop cannot be
    // closed", "no such desktop".
    std::expected<void, std::string> close_workspace(std::uint32_t index);
    // Shows a desktop; "no such desktop".
    std::expected<void, std::string> switch_workspace(std::uint32_t index);
    // Moves a window to a desktop and shows that desktop; "no such desktop", then
    // "window not found".
    std::expected<void, std::string> move_to_workspace(std::uint64_t window, std::uint32_t index);

    // After an input to text editor `window` whose caret and text length were `caret`
    // and `length` before it: asks the next frame to scroll the caret into view when
    // either changed (editor_geometry.cpp).
    struct EditorBefore {
        std::uint64_t window;
        std::size_t caret;
        std::size_t length;
    };
    void reveal_editor_caret(std::optional<EditorBefore> before);
};
HV_JSON_DECLARE(DesktopState);

// The modifier bit set (ctrl 1, alt 2, shift 4, meta 8) of modifier names in any ASCII
// case: "ctrl" or "control", "alt" or "option", "shift", "meta", "cmd", "command" or
// "super". Fails with "unknown modifier <name>", the name lower-cased.
std::expected<std::uint8_t, std::string> modifier_bits(const std::vector<std::string>& names);

// `frame` made to fit inside `area`: at least 1 by 1, at most the area's size, moved in.
scene::Rect clamp_frame(scene::Rect frame, scene::Rect area);

} // namespace hv::applications
