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
#include "hv/applications/window.hpp"
#include "hv/json/forward.hpp"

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

    // The file manager's part of the desktop (files_commands.cpp).

    // The home folder without trailing "/" ("/" for an empty home), and the trash
    // folder in it.
    std::string home_folder() const;
    std::string trash_folder() const;
    // Ends the rename in the focused file manager's active tab and asks for the move and
    // a new listing. Fails, the rename ended all the same, with "nothing is being
    // renamed", "that is not a usable file name" or "a file of that name is already
    // here"; before it with "no focused window", "window not found", "not a file
    // manager" or "tab not found".
    std::expected<AppEffects, std::string> commit_rename();
    // A file-manager command on the focused window's active tab: "move-to-trash" (or
    // "delete") trashes the selection and lists the folder again. Any other command
    // fails with "unknown file manager command <command>".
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
    // A debugger's answer (or its failure) for the code editor's window.
    std::expected<AppEffects, std::string> debug_reply(std::uint64_t window, std::string_view tag, std::expected<script_host::records::Reply, std::string> reply);
    // A request of a native window failed: its application shows `message` as offline.
    std::expected<void, std::string> http_failed(std::uint64_t window, std::string_view tag, std::string_view message);
    std::expected<void, std::string> image_failed(std::uint64_t window, std::string_view path, std::string_view message);
    // Whether an application (not the window chrome) owns the drag in progress.
    bool app_captured() const;

    // Raises the window, restores it and gives it the focus; closes launcher and panel.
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
