/*
 * Brings the outcome of work done outside the desktop, such as a file read, an HTTP reply or image
 * pixels, to the window whose id came with it. The handlers first resolve that id through the
 * lookup helpers, which check that the window still exists and holds the right kind of content;
 * HV_TRY passes a refusal straight back to the caller. What remains is handed to the text editor
 * or the native application, whose follow-up effects are returned. native_effects works in the
 * other direction: it sifts the effects that an application asks for and settles clipboard ones
 * here.
 */
#include <algorithm>
#include <iterator>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/applications/native_launch.hpp"
#include "hv/base/try.hpp"

namespace hv::applications {

namespace {

// The error is a plain message, the same error type the public handlers return, so HV_TRY can pass
// it on unchanged.
template <typename T>
using Result = std::expected<T, std::string>;

// The window's content, or "window not found".
Result<AppState*> content_of(DesktopState& desktop, std::uint64_t window)
{
    // A lookup by find leaves the map alone when the id is unknown; operator[] would create an
    // empty window for a late result.
    auto found = desktop.windows.find(window);
    if (found == desktop.windows.end())
        return std::unexpected<std::string>("window not found");
    // The pointer is borrowed from the map's node. It stays good while other windows come and go,
    // but not once this window is erased.
    return &found->second.state;
}

// The window's native application, or the refusals.
Result<NativeApp*> native_of(DesktopState& desktop, std::uint64_t window)
{
    // A missing window is reported before the kind of content is looked at, so "window not found"
    // takes precedence over the refusal below.
    auto* state = HV_TRY(content_of(desktop, window));
    auto* native = std::get_if<NativeApp>(&state->value);
    if (!native)
        return std::unexpected<std::string>("window is not a native application");
    return native;
}

// The plain text editor is another alternative of the same variant as NativeApp, so a window
// passes either this lookup or native_of, never both.
Result<AppState::Editor*> editor_of(DesktopState& desktop, std::uint64_t window)
{
    auto* state = HV_TRY(content_of(desktop, window));
    auto* editor = std::get_if<AppState::Editor>(&state->value);
    if (!editor)
        return std::unexpected<std::string>("window is not an editor");
    return editor;
}

// A native application other than the code editor, for the code editor's results; the
// code editor takes them itself once it exists here.
Result<NativeApp*> workbench_result_target(DesktopState& desktop, std::uint64_t window)
{
    auto* state = HV_TRY(content_of(desktop, window));
    auto* native = std::get_if<NativeApp>(&state->value);
    if (!native || native->tag() == AppTag::code)
        return std::unexpected<std::string>("window is not Visual Studio Code");
    return native;
}

// The code editor's window, for the answers only it takes.
Result<NativeApp*> code_editor_of(DesktopState& desktop, std::uint64_t window)
{
    auto* state = HV_TRY(content_of(desktop, window));
    auto* native = std::get_if<NativeApp>(&state->value);
    if (!native || native->tag() != AppTag::code)
        return std::unexpected<std::string>("window is not Visual Studio Code");
    return native;
}

} // namespace

std::expected<void, std::string> DesktopState::file_loaded(std::uint64_t window, std::string text)
{
    auto* editor = HV_TRY(editor_of(*this, window));
    // The size has to be taken before the text is moved away. The caret lands behind the last
    // byte: loading "hello" puts it at 5.
    editor->cursor = text.size();
    editor->text = std::move(text);
    editor->dirty = false;
    return {};
}

// Same as file_saved for callers that expect effects: the path is ignored and a successful save
// yields an empty list.
std::expected<AppEffects, std::string> DesktopState::file_written(std::uint64_t window, std::string_view, std::string_view contents)
{
    HV_TRY(file_saved(window, contents));
    return AppEffects {};
}

std::expected<void, std::string> DesktopState::file_saved(std::uint64_t window, std::string_view contents)
{
    auto* editor = HV_TRY(editor_of(*this, window));
    // The contents are what was written, which may be older than the text on screen. If "ab" was
    // saved and the user has since typed "abc", the two differ and the editor stays dirty, so the
    // newer edit still counts as unsaved.
    if (editor->text == contents)
        editor->dirty = false;
    return {};
}

// Only a refused window is an error of this call. A failed listing travels on inside the expected,
// so the application decides how to show it; files_read does the same for each file.
std::expected<AppEffects, std::string> DesktopState::tree_listed(std::uint64_t window, std::string_view root, std::uint32_t, std::expected<std::vector<std::string>, std::string> listing)
{
    auto* native = HV_TRY(workbench_result_target(*this, window));
    return native->tree_listed(window, root, std::move(listing));
}

std::expected<AppEffects, std::string> DesktopState::files_read(std::uint64_t window, std::string_view tag, std::vector<std::pair<std::string, std::expected<std::string, std::string>>> files)
{
    auto* native = HV_TRY(workbench_result_target(*this, window));
    return native->files_read(window, tag, std::move(files));
}

std::expected<AppEffects, std::string> DesktopState::http_response(std::uint64_t window, std::string_view tag, std::uint16_t status, std::string body)
{
    // The tag is passed back along with the reply, so the application can tell which of its
    // requests was answered.
    return HV_TRY(native_of(*this, window))->http(window, tag, status, std::move(body));
}

std::expected<AppEffects, std::string> DesktopState::bytes_loaded(std::uint64_t window, std::string_view path, std::expected<std::vector<std::uint8_t>, std::string> result)
{
    // The desktop's own clock goes along, so the application gets its time from the desktop state
    // and not from the system.
    return HV_TRY(native_of(*this, window))->bytes(window, path, std::move(result), clock_us);
}

std::expected<AppEffects, std::string> DesktopState::bytes_saved(std::uint64_t window, std::string_view path, std::expected<void, std::string> result)
{
    return HV_TRY(native_of(*this, window))->bytes_saved(path, std::move(result));
}

std::expected<void, std::string> DesktopState::image_loaded(std::uint64_t window, std::string_view path, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels)
{
    return HV_TRY(native_of(*this, window))->image(path, width, height, std::move(pixels));
}

std::expected<AppEffects, std::string> DesktopState::image_saved(std::uint64_t window, std::string_view path)
{
    return HV_TRY(native_of(*this, window))->image_saved(window, path);
}

std::expected<void, std::string> DesktopState::text_rasterized(std::uint64_t window, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels)
{
    return HV_TRY(native_of(*this, window))->text_rasterized(width, height, std::move(pixels));
}

std::expected<AppEffects, std::string> DesktopState::debug_reply(std::uint64_t window, std::string_view, std::expected<script_host::records::Reply, std::string>)
{
    // Only the code editor debugs programs; it takes the answer itself once it exists here.
    HV_TRY(code_editor_of(*this, window));
    return std::unexpected(unavailable_message(AppTag::code));
}

std::expected<AppEffects, std::string> DesktopState::shell_ran(std::uint64_t window, std::string_view, ShellOutcome)
{
    // Only the code editor runs commands in the background; it takes the outcome itself
    // once it exists here.
    HV_TRY(code_editor_of(*this, window));
    return std::unexpected(unavailable_message(AppTag::code));
}

// Once the window proves to be a native application, this succeeds: the failed request is news for
// the application, not an error for the caller. image_failed follows the same pattern.
std::expected<void, std::string> DesktopState::http_failed(std::uint64_t window, std::string_view tag, std::string_view message)
{
    HV_TRY(native_of(*this, window))->offline(tag, message);
    return {};
}

std::expected<void, std::string> DesktopState::image_failed(std::uint64_t window, std::string_view path, std::string_view message)
{
    HV_TRY(native_of(*this, window))->image_failed(path, message);
    return {};
}

// Effects are handled strictly in the order given. The first error ends the loop and is returned
// in place of the list, so effects gathered up to then are not handed out, while clipboard changes
// already made remain.
std::expected<AppEffects, std::string> DesktopState::native_effects(AppEffects effects)
{
    AppEffects settled;
    // Only a starting size: clipboard effects drop out, and one paste may add several effects.
    settled.reserve(effects.size());
    for (auto& effect : effects) {
        // 1. Copied text goes to the clipboard.
        if (auto* copy = std::get_if<AppEffect::CopyText>(&effect.value)) {
            HV_TRY(copy_text(copy->text));
            continue;
        }

        // 2. Pasted text goes to the window's application, its effects in the paste's place.
        if (auto* paste = std::get_if<AppEffect::PasteText>(&effect.value)) {
            // With no text on the clipboard the paste is dropped silently, before its window is
            // looked up, so even an unknown window is no error here.
            if (!clipboard_text)
                continue;
            auto found = windows.find(paste->window);
            // A missing window and one with other content both end as null and share one message.
            auto* native = found == windows.end() ? nullptr : std::get_if<NativeApp>(&found->second.state.value);
            if (!native)
                return std::unexpected<std::string>("window is not a native application");
            auto pasted = HV_TRY(native->paste(paste->window, *clipboard_text));
            // For A, paste, B, where the paste yields P and Q, the result is A, P, Q, B. These go
            // straight to the result and are not sorted by this loop again.
            std::ranges::move(pasted, std::back_inserter(settled));
            continue;
        }

        // 3. Everything else leaves the desktop, in order.
        settled.push_back(std::move(effect));
    }
    return settled;
}

// The capture is tested first because it may be absent. An operation such as "app:drag" counts as
// the application's, "drag" does not.
bool DesktopState::app_captured() const { return pointer_capture && pointer_capture->operation.starts_with("app:"); }

} // namespace hv::applications
