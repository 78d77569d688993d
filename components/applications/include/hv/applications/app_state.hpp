// AppState: the content of a desktop window, one of the desktop's four built-in kinds
// (a terminal, a text editor, a file manager, a browser window whose pages live beside
// the desktop) or a native application (NativeApp). Copies are deep.
//
// JSON: one object whose "type" entry names the kind ("terminal", "editor", "files",
// "browser", "native"), written first, then the kind's fields in order; a native
// content continues with the application's "app" tag and fields in the same object.
// Read with "type" anywhere (or from an array: the kind, then the values in order);
// the rest is read by the kind's fields or handed, without "type", to NativeApp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "hv/applications/file_tab.hpp"
#include "hv/applications/native_app.hpp"
#include "hv/applications/terminal_entry.hpp"
#include "hv/json/forward.hpp"

namespace hv::applications {

// The kinds' records, named through AppState (AppState::Terminal, ...); they stand
// outside it so that their defaults hold while the union is being declared.
namespace app_states {

// A command line with the commands finished in it.
struct Terminal {
    std::string input;                     // required: the line being typed
    std::string prompt;                    // shown before the line
    std::vector<TerminalEntry> transcript; // oldest first; at most 200 kept as entries arrive
    std::vector<std::string> history;      // required: lines entered, oldest first
    std::size_t cursor = 0;                // byte offset into input, on a character boundary
    std::size_t scroll = 0;                // lines scrolled back from the newest output
};

// One text document; every field required.
struct Editor {
    std::string path; // "" while the document has no file
    std::string text;
    std::size_t cursor = 0; // byte offset into text
    bool dirty = false;     // changed since loaded or saved
};

// Tabs over folders; both fields required.
struct Files {
    std::vector<FileTab> tabs;
    std::size_t active = 0; // checked against tabs before use
};

// A browser window: the address it was opened with ("" for none), required.
struct Browser {
    std::string address;
};

HV_JSON_DECLARE_VARIANT(Terminal);
HV_JSON_DECLARE_VARIANT(Editor);
HV_JSON_DECLARE_VARIANT(Files);
HV_JSON_DECLARE_VARIANT(Browser);

} // namespace app_states

struct AppState {
    using Terminal = app_states::Terminal;
    using Editor = app_states::Editor;
    using Files = app_states::Files;
    using Browser = app_states::Browser;

    std::variant<Terminal, Editor, Files, Browser, NativeApp> value;

    // The folder a file manager shows: its active tab's, or its first tab's when the
    // active index is out of range; empty for other contents and a file manager
    // without tabs.
    std::string file_path() const;
};
HV_JSON_DECLARE(AppState);

// The content's fingerprint: its compact JSON text streamed into a fresh Digest, no
// text built. Contents with equal texts have equal digests. Cannot fail.
std::uint64_t digest(const AppState& state);

} // namespace hv::applications
