// Carrying out what the desktop and its applications ask of the world: one queue per
// call, at most 64 effects executed, each result handed back to the window that asked
// and the follow-up effects it returns queued behind everything already waiting.
#include "hv/environment/environment.hpp"

#include <algorithm>
#include <variant>

#include "hv/applications/editor_geometry.hpp"
#include "hv/applications/terminal_entry.hpp"
#include "hv/base/bytes.hpp"
#include "hv/base/utf8.hpp"
#include "hv/commands/files/trash.hpp"
#include "hv/computer/path.hpp"
#include "hv/environment/actor_errors.hpp"
#include "hv/environment/effect_work.hpp"
#include "hv/json/codec.hpp"
#include "hv/raster/canvas.hpp"
#include "hv/scene/node.hpp"
#include "hv/scene/scene.hpp"
#include "hv/text/metrics/measure.hpp"

#include "desktop_calls.hpp"

namespace hv::environment {

using applications::AppEffect;
using applications::AppEffects;
using protocol::ErrorCode;
using protocol::SimError;

namespace {

// Counted in bytes, as CopyText compares it with std::string::size(), so text outside ASCII
// reaches it with fewer characters. A text of exactly this size still passes.
constexpr std::size_t clipboard_text_limit = 1'048'576;
// Counted in pixels, width times height, not in bytes: a picture of 4096 by 4096 is exactly
// 16,777,216 and still passes.
constexpr std::uint64_t clipboard_picture_limit = 16'777'216;

// Copies the bytes one for one with no check of their encoding, so callers that hand the text to a
// window pass it through utf8::lossy first.
std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The root "/" comes out as an empty string, which lets callers append "/" and a name without
// doubling the slash: "/" and "a" give "/a", "/x//" and "a" give "/x/a".
std::string trim_slashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

// Names match whole and exactly, version suffix included, and an empty list grants nothing.
bool granted(const std::vector<std::string>& list, std::string_view name)
{
    return std::ranges::find(list, name) != list.end();
}

// The name itself when nothing in the folder has it, else the name with " (1)",
// " (2)", ... before its extension: a download never replaces a file.
std::string free_name(const computer::Vfs& vfs, std::string_view folder, const std::string& name)
{
    // The false asks about the entry itself rather than what a link points to, so a link whose
    // target is gone still counts as taken.
    auto taken = [&](std::string_view candidate) {
        return vfs.metadata(std::string(folder) + "/" + std::string(candidate), false).has_value();
    };
    if (!taken(name))
        return name;
    // Only the last dot starts the extension, and a leading dot starts none: "a.tar.gz" becomes
    // "a.tar (1).gz", ".profile" becomes ".profile (1)" and "notes" becomes "notes (1)".
    auto dot = name.rfind('.');
    std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    // The folder holds finitely many names, so a free one comes within one more try
    // than it holds entries.
    auto entries = vfs.list(folder);
    // With 3 entries, tries is 4, and four different candidates cannot all be among three names.
    // The n > tries test below is the backstop that ends the loop at n = 5 whatever the lookups
    // say. A folder that cannot be listed counts as empty.
    std::size_t tries = (entries ? entries->size() : 0) + 1;
    for (std::size_t n = 1;; ++n) {
        auto candidate = stem + " (" + std::to_string(n) + ")" + extension;
        if (!taken(candidate) || n > tries)
            return candidate;
    }
}

// The typeface of the desktop look; the scene's own without a look.
text::Typeface look_typeface(std::optional<DesktopTheme> theme)
{
    // A machine without a look draws in the same face that the final return gives.
    if (!theme)
        return text::Typeface::deja_vu;
    switch (*theme) {
    case DesktopTheme::macos:
    case DesktopTheme::ios: return text::Typeface::inter;
    case DesktopTheme::windows: return text::Typeface::open_sans;
    case DesktopTheme::ubuntu: return text::Typeface::ubuntu;
    case DesktopTheme::android: return text::Typeface::roboto;
    }
    // Reached only when the value matches none of the cases above; it keeps the function from
    // running off its end without a result.
    return text::Typeface::deja_vu;
}

// One call's identity and the environment it acts in.
struct Call {
    // Call owns nothing: this reference and the three views belong to the caller of
    // Environment::effects and must outlive the queue run, which they do because Call is a local
    // there.
    Environment& environment;
    std::string_view session;
    std::string_view machine;
    std::string_view actor;

    kernel::Runtime& kernel() { return environment.kernel(); }
    // Goes through machine_mut each time, which also drops the machine's text cache, so text
    // cached before a change is not kept after it. Fetch the pointer again after a kernel command
    // or a dispatch instead of holding on to it, since sessions may have changed meanwhile. An
    // unknown session or machine gives a denied error.
    Result<applications::DesktopState*> desktop()
    {
        return &HV_TRY(environment.machine_mut(session, machine))->desktop;
    }
    Result<const ActorSession*> actor_session() const { return environment.session(session); }

    // ---- files and folders ----

    Result<AppEffects> run(AppEffect::ReadFile& effect)
    {
        // A file that cannot be read fails the whole call here, while ReadBytes passes the same
        // kind of failure to its window as text.
        auto bytes = HV_TRY(kernel().read_file(machine, effect.path));
        HV_TRY(told(HV_TRY(desktop())->file_loaded(effect.window, utf8::lossy(text_of(bytes)))));
        return AppEffects {};
    }

    Result<AppEffects> run(AppEffect::WriteFile& effect)
    {
        // The write comes first, so the window hears that the file was written only once the
        // kernel has accepted it.
        HV_TRY(kernel().write_file(machine, actor, effect.path, to_bytes(effect.contents)));
        return told(HV_TRY(desktop())->file_written(effect.window, effect.path, effect.contents));
    }

    Result<AppEffects> run(AppEffect::ListDirectory& effect)
    {
        const auto* computer = HV_TRY(kernel().computer(machine));
        const auto& vfs = computer->vfs;
        // A relative path counts from the computer's current folder: "docs" under "/home/u"
        // becomes "/home/u/docs".
        std::string folder = computer::normalize_path(computer->cwd, effect.path);

        std::optional<std::string> problem;
        // Kept apart from the text so that listing_failed can choose between a denied and a
        // not_found error.
        bool refused = false;
        std::vector<std::string> names;
        // A folder that is not there is not found, whatever the access check says of it.
        if (!vfs.check_access(folder, computer->user, true, false, true) && vfs.metadata(folder, true)) {
            problem = "folder access denied";
            refused = true;
        } else if (auto listed = vfs.list(folder); !listed) {
            problem = "folder not found";
        } else {
            names = std::move(*listed);
        }
        // Leaving here means the code below works on a real listing, which may still be empty.
        if (problem)
            return listing_failed(effect.window, *problem, refused);

        auto home_variable = computer->env.find("HOME");
        std::string home = home_variable != computer->env.end() ? home_variable->second : "/home/" + computer->user;
        std::string trimmed = trim_slashes(folder);
        // Maps a name in the trash to the path it came from. It stays empty unless the folder
        // being listed is the trash itself, so rows elsewhere get no original path.
        std::map<std::string, std::string> trashed;
        if (trimmed == commands::files::trash::files_dir(home)) {
            for (auto& entry : commands::files::trash::list(vfs, home))
                trashed.insert_or_assign(std::move(entry.name), std::move(entry.original));
        }

        std::vector<applications::FileRow> rows;
        rows.reserve(names.size());
        for (const auto& name : names) {
            std::string path = trimmed + "/" + name;
            // Both views of the entry are needed: own describes the entry itself, even when it is
            // a link, and resolved what it leads to. A link to a folder gets a trailing slash but
            // the symlink kind; a link with no target has no resolved value and falls into the
            // file branch, still marked as a symlink.
            auto own = vfs.metadata(path, false);
            auto resolved = vfs.metadata(path, true);
            applications::FileRow row;
            bool symlink = own && own->is_symlink;
            if (resolved && resolved->is_dir) {
                row.entry = name + "/";
                row.kind = symlink ? applications::EntryKind::symlink : applications::EntryKind::directory;
                // Mode and time come from the entry itself, so a link to a folder shows the link's
                // values and not the folder's. The size is left at its default for folders.
                if (own) {
                    row.mode = own->mode;
                    row.modified = own->modified;
                }
            } else {
                row.entry = name;
                row.kind = symlink ? applications::EntryKind::symlink : applications::EntryKind::file;
                if (own) {
                    row.size = own->size;
                    row.mode = own->mode;
                    row.modified = own->modified;
                }
            }
            // Looked up by the bare name, without the slash that a folder's row.entry carries,
            // because the trash list is keyed that way.
            if (auto original = trashed.find(name); original != trashed.end())
                row.original = original->second;
            rows.push_back(std::move(row));
        }
        HV_TRY(told(HV_TRY(desktop())->directory_listed(effect.window, effect.tab, std::move(rows))));
        HV_TRY(actor_session());
        return AppEffects {};
    }

    // A listing that could not be made: a native application shows it, every other
    // window fails the call.
    Result<AppEffects> listing_failed(std::uint64_t window_id, const std::string& problem, bool refused)
    {
        auto* desktop_state = HV_TRY(desktop());
        // The window may have closed before its effect came up in the queue, so its absence is an
        // error here and not an assumption.
        auto window = desktop_state->windows.find(window_id);
        if (window == desktop_state->windows.end())
            return std::unexpected(invalid("window not found"));
        // The call succeeds in this case: the problem becomes part of the application's own state,
        // and no follow-up is queued.
        if (auto* native = std::get_if<applications::NativeApp>(&window->second.state.value)) {
            native->offline("listing", problem);
            return AppEffects {};
        }
        if (refused)
            return std::unexpected(SimError::make(ErrorCode::denied, "directory access denied"));
        return std::unexpected(SimError::make(ErrorCode::not_found, "directory"));
    }

    // This and the path operations after it work alike: the kernel acts under the actor's name,
    // its error fails the call, and on success no window is told and nothing is queued.
    Result<AppEffects> run(AppEffect::CreateDirectory& effect)
    {
        HV_TRY(kernel().create_directory(machine, actor, effect.path));
        return AppEffects {};
    }
    Result<AppEffects> run(AppEffect::CreateFile& effect)
    {
        HV_TRY(kernel().create_file(machine, actor, effect.path));
        return AppEffects {};
    }
    Result<AppEffects> run(AppEffect::CopyPath& effect)
    {
        HV_TRY(kernel().copy_path(machine, actor, effect.from, effect.to));
        return AppEffects {};
    }
    Result<AppEffects> run(AppEffect::MovePath& effect)
    {
        HV_TRY(kernel().move_path(machine, actor, effect.from, effect.to));
        return AppEffects {};
    }
    Result<AppEffects> run(AppEffect::TrashPath& effect)
    {
        HV_TRY(kernel().trash_path(machine, actor, effect.path, effect.trash));
        return AppEffects {};
    }
    Result<AppEffects> run(AppEffect::RestorePath& effect)
    {
        HV_TRY(kernel().restore_path(machine, actor, effect.path));
        return AppEffects {};
    }
    Result<AppEffects> run(AppEffect::EmptyTrash&)
    {
        HV_TRY(kernel().empty_trash(machine, actor));
        return AppEffects {};
    }

    Result<AppEffects> run(AppEffect::ListTree& effect)
    {
        const auto* computer = HV_TRY(kernel().computer(machine));
        auto listing = list_tree(*computer, effect.root, effect.depth);
        // Root and depth go back with the listing, so the window can tell which request this
        // answers.
        return told(HV_TRY(desktop())->tree_listed(effect.window, effect.root, effect.depth, std::move(listing)));
    }

    Result<AppEffects> run(AppEffect::ReadFiles& effect)
    {
        // The result is handed on without being unwrapped, so this step does not fail the call
        // itself; the tag ties the answer to the request.
        auto files = read_files(kernel(), machine, effect.paths);
        return told(HV_TRY(desktop())->files_read(effect.window, effect.tag, std::move(files)));
    }

    Result<AppEffects> run(AppEffect::ReadBytes& effect)
    {
        // Holds either the bytes or a readable problem. Both go to the window, so an unreadable
        // file does not fail the call.
        std::expected<std::vector<std::uint8_t>, std::string> outcome;
        if (auto bytes = kernel().read_file(machine, effect.path))
            outcome = std::move(*bytes);
        else
            outcome = std::unexpected(file_problem(bytes.error()));
        return told(HV_TRY(desktop())->bytes_loaded(effect.window, effect.path, std::move(outcome)));
    }

    Result<AppEffects> run(AppEffect::WriteBytes& effect)
    {
        // Starts out as success, since a default std::expected of void holds a value, and is
        // replaced only when the write fails. As with ReadBytes, the window gets the failure as
        // text.
        std::expected<void, std::string> outcome;
        if (auto written = kernel().write_file(machine, actor, effect.path, effect.bytes); !written)
            outcome = std::unexpected(file_problem(written.error()));
        return told(HV_TRY(desktop())->bytes_saved(effect.window, effect.path, std::move(outcome)));
    }

    // ---- commands, network, launches and the debugger ----

    Result<AppEffects> run(AppEffect::RunInTerminal& effect)
    {
        // A terminal window runs commands only for an actor granted them.
        if (!granted(HV_TRY(actor_session())->config.actions, "terminal.v1"))
            return std::unexpected(SimError::make(ErrorCode::denied, "command execution is not permitted"));

        // Copied before the command runs, because the command can change the prompt, for instance
        // by changing folder, and the entry must show the prompt it was typed at.
        std::string prompt = HV_TRY(desktop())->prompt;
        auto result = HV_TRY(kernel().execute_at_terminal(machine, actor, effect.command));
        HV_TRY(environment.open_from_shell(session, machine, actor, result));
        auto entry = applications::TerminalEntry::make(prompt, effect.command, result.stdout_text, result.stderr_text,
            result.exit_code);

        // Read only after the command has run, so the next prompt reflects the folder and user it
        // left behind.
        const auto* computer = HV_TRY(kernel().computer(machine));
        std::string next_prompt;
        // A session on the computer supplies its own prompt; without one the prompt is built from
        // user, machine, folder and home, the way new_machine_session builds the first one, down
        // to naming the macOS POSIX shell zsh.
        if (computer->session) {
            next_prompt = computer->session->prompt;
        } else {
            auto home = computer->env.find("HOME");
            std::string_view shell = computer->os_family == "macos" && computer->dialect == "posix"
                ? std::string_view("zsh")
                : std::string_view(computer->dialect);
            next_prompt = applications::shell_prompt_at(computer->user, machine, computer->cwd,
                home != computer->env.end() ? std::string_view(home->second) : std::string_view(), shell);
        }
        // Fetched after the command and open_from_shell have finished, as either may have changed
        // the desktop.
        auto* desktop_state = HV_TRY(desktop());
        desktop_state->prompt = std::move(next_prompt);
        // A command that clears the screen delivers no entry at all: the empty optional takes its
        // place.
        HV_TRY(told(desktop_state->deliver_to_terminal(effect.window,
            result.clear ? std::nullopt : std::optional<applications::TerminalEntry>(std::move(entry)))));
        // Replaces the previous command's record, so the machine session holds just the latest
        // result.
        HV_TRY(environment.machine_mut(session, machine))->terminal = json::to_value(result);
        return AppEffects {};
    }

    Result<AppEffects> run(AppEffect::RunShell& effect)
    {
        // The command runs in the folder the effect names. If it cannot be run at all, the call
        // fails and the window is not told.
        auto outcome = HV_TRY(background_command(environment, session, machine, actor, effect.cwd, effect.command));
        // The outcome goes to the window; the desktop's prompt stays.
        return told(HV_TRY(desktop())->shell_ran(effect.window, effect.tag, std::move(outcome)));
    }

    Result<AppEffects> run(AppEffect::Http& effect)
    {
        if (!granted(HV_TRY(actor_session())->config.actions, "browser.v1"))
            return std::unexpected(SimError::make(ErrorCode::denied, "network application interaction is not permitted"));
        protocol::HttpRequest request;
        request.method = effect.method;
        request.url = effect.url;
        // Sent with every request from this effect, whatever its method and even when the body is
        // empty.
        request.headers.emplace("content-type", "application/json");
        request.body = to_bytes(effect.body);
        // Deliberately not unwrapped: a request that gets no response is reported to the window
        // through http_failed. A response with an error status such as 404 is still a response and
        // goes to http_response.
        auto response = kernel().http(machine, actor, std::move(request));
        auto* desktop_state = HV_TRY(desktop());
        if (!response) {
            HV_TRY(told(desktop_state->http_failed(effect.window, effect.tag, actor_error(std::move(response.error())).message)));
            return AppEffects {};
        }
        return told(desktop_state->http_response(effect.window, effect.tag, response->status, utf8::lossy(text_of(response->body))));
    }

    Result<AppEffects> run(AppEffect::Download& effect)
    {
        if (!granted(HV_TRY(actor_session())->config.actions, "browser.v1"))
            return std::unexpected(SimError::make(ErrorCode::denied, "network access is not permitted"));
        // Unlike Http, a request without a response fails the call here, and the window gets no
        // message of its own.
        auto response = HV_TRY(kernel().http(machine, actor, protocol::HttpRequest::get(effect.url)));
        // An error page is no download: nothing is written or recorded.
        if (response.status < 200 || response.status > 299)
            return std::unexpected(invalid("download failed with status " + std::to_string(response.status)));

        // Trimming first keeps a home of "/" from giving "//Downloads".
        std::string folder = trim_slashes(HV_TRY(desktop())->home_folder()) + "/Downloads";
        // Must come before free_name, which looks into the folder, and before the write that needs
        // it.
        HV_TRY(kernel().create_directory(machine, actor, folder));
        const auto* computer = HV_TRY(kernel().computer(machine));
        std::string name = free_name(computer->vfs, folder, download_name(effect.url));
        std::string path = folder + "/" + name;
        HV_TRY(kernel().write_file(machine, actor, path, response.body));
        // Recorded last, so a download is listed only once its file exists. Name and path are
        // moved away here and must not be used afterwards.
        HV_TRY(desktop())->record_download(std::move(name), std::move(path), effect.url, response.body.size());
        return AppEffects {};
    }

    Result<AppEffects> run(AppEffect::OpenUrl& effect)
    {
        // Sent through dispatch under the same session and actor, like an action the actor sent
        // directly. Only a failure of that action matters here; its answer is dropped.
        auto action = protocol::ActionEnvelope::make("browser.v1", "navigate", std::string(machine),
            json::Value(json::Object { { "url", json::Value(effect.url) } }));
        HV_TRY(environment.dispatch(session, actor, action));
        return AppEffects {};
    }

    Result<AppEffects> run(AppEffect::Launch& effect)
    {
        auto action = protocol::ActionEnvelope::make("application.v1", "launch", std::string(machine),
            json::Value(json::Object { { "kind", json::Value(effect.kind) }, { "argument", json::Value(effect.argument) } }));
        HV_TRY(environment.dispatch(session, actor, action));
        return AppEffects {};
    }

    Result<AppEffects> run(AppEffect::Debug& effect)
    {
        auto reply = debug_answer(kernel(), machine, actor, effect.request);
        return told(HV_TRY(desktop())->debug_reply(effect.window, effect.tag, std::move(reply)));
    }

    // ---- pictures and the clipboard ----

    Result<AppEffects> run(AppEffect::Screenshot& effect)
    {
        // 1. Only an actor that may see pixels captures them.
        const auto* actor_session_record = HV_TRY(actor_session());
        // Checked against the observation channels, not the action families: a saved picture shows
        // the screen's contents, so being allowed to act is not enough.
        if (!granted(actor_session_record->config.observations, "pixels.v1"))
            return std::unexpected(
                SimError::make(ErrorCode::denied, "pixel capture is not permitted").because("pixels_not_granted"));

        // 2. The screen as it is now.
        auto size = HV_TRY(environment.screen_size(session, machine));
        auto frame = HV_TRY(environment.scene(session, size.first, size.second));

        // 3. Its picture.
        const auto& raster = environment.raster();
        // The rasterizer is optional, so the pointer must be tested before use; SaveImage and
        // RasterizeText do the same.
        if (!raster)
            return std::unexpected(invalid("this build has no rasterizer to capture with"));
        auto png = raster->png(frame);
        if (!png)
            return std::unexpected(invalid(std::move(png.error())));

        // 4. The folder asked for, else the user's Pictures folder.
        std::string folder = effect.folder.empty() ? HV_TRY(desktop())->home_folder() + "/Pictures" : effect.folder;
        const auto* computer = HV_TRY(kernel().computer(machine));
        // A root folder becomes empty here, which suits the joins below but is no path by itself,
        // so the next line turns it back into "/".
        folder = trim_slashes(computer::normalize_path(computer->cwd, folder));
        HV_TRY(kernel().create_directory(machine, actor, folder.empty() ? "/" : folder));

        // 5. The file, named for the tick; a second capture in one tick takes a free name.
        computer = HV_TRY(kernel().computer(machine));
        // At tick 12 the first capture is "screen-12.png" and the next "screen-12 (1).png".
        std::string name = free_name(computer->vfs, folder, "screen-" + std::to_string(kernel().tick()) + ".png");
        std::string path = folder + "/" + name;
        HV_TRY(kernel().write_file(machine, actor, path, *png));

        // 6. The notice, opening the file manager.
        HV_TRY(desktop())->notify("screenshot", "Screenshot saved", path, "shell:launch:files");
        return AppEffects {};
    }

    Result<AppEffects> run(AppEffect::LoadImage& effect)
    {
        // The rasterizer goes in as a plain pointer that may be null. A picture that cannot be
        // loaded is reported to the window through image_failed, and the call succeeds.
        auto picture = load_picture(kernel(), environment.raster().get(), machine, effect.path);
        auto* desktop_state = HV_TRY(desktop());
        if (picture)
            HV_TRY(told(desktop_state->image_loaded(effect.window, effect.path, picture->width, picture->height,
                std::move(picture->rgba))));
        else
            HV_TRY(told(desktop_state->image_failed(effect.window, effect.path, picture.error())));
        return AppEffects {};
    }

    Result<AppEffects> run(AppEffect::SaveImage& effect)
    {
        const auto& raster = environment.raster();
        if (!raster)
            return std::unexpected(invalid("this build cannot encode images"));
        // Encoding comes before the write, so pixels that cannot be encoded leave an existing file
        // untouched. The pixels are moved out of the effect, which is not used for them again.
        auto encoded = raster->encode(RasterPixels { effect.width, effect.height, std::move(effect.pixels) });
        if (!encoded)
            return std::unexpected(invalid(std::move(encoded.error())));
        HV_TRY(kernel().write_file(machine, actor, effect.path, *encoded));
        return told(HV_TRY(desktop())->image_saved(effect.window, effect.path));
    }

    // Draws the text white on black in a scene of its own and hands the window one byte per pixel:
    // 0 where there is no text, 255 where it covers fully, values between at smoothed edges.
    Result<AppEffects> run(AppEffect::RasterizeText& effect)
    {
        auto typeface = look_typeface(environment.desktop_theme(session, machine));
        // Keeps the size between 6 and 400: 2 becomes 6 and 1000 becomes 400. The measuring and
        // the drawing below must both use this value, or the box would not fit the text.
        std::uint16_t size = std::clamp<std::uint16_t>(effect.size, 6, 400);
        std::int64_t widest = 0;
        std::string_view rest = effect.text;
        // Runs at least once, so empty text still measures one empty line. Without a line feed,
        // find gives npos and substr takes all that is left.
        while (true) {
            auto feed = rest.find('\n');
            auto line = rest.substr(0, feed);
            // Widths come in 64ths of a pixel and are rounded up so that no edge is cut: 640 gives
            // 10 pixels, 641 gives 11.
            widest = std::max(widest, (text::metrics::line_width_64(typeface, text::Style(), line, size) + 63) / 64);
            if (feed == std::string_view::npos)
                break;
            rest.remove_prefix(feed + 1);
        }

        std::expected<RasterPixels, std::string> drawn;
        // Two of the four extra pixels are slack inside the node, which starts at 1 and is widest
        // + 2 wide; the other two leave a one-pixel border on each side.
        std::int64_t width = widest + 4;
        // One and a half times the size in whole numbers: 13 gives 13 + 6 = 19.
        std::uint32_t line_height = size + size / 2;
        // Tested before the width is narrowed to 32 bits and before a scene is built. The widest
        // line that passes is 8188 pixels, because of the four added above.
        if (width > 8192) {
            drawn = std::unexpected(std::string("that text is too wide to draw"));
        } else {
            scene::Scene scene;
            scene.width = std::uint32_t(width);
            scene.height = line_height + 4;
            scene.background = scene::Color { 0, 0, 0, 255 };
            scene.typeface = typeface;
            scene::Node node;
            node.id = 1;
            node.bounds = scene::Rect { 1, 1, std::uint32_t(widest + 2), line_height + 2 };
            scene::UiText text;
            text.text = effect.text;
            text.color = scene::Color { 255, 255, 255, 255 };
            text.size = size;
            node.primitive.value = std::move(text);
            scene.nodes.push_back(std::move(node));
            if (const auto& raster = environment.raster())
                drawn = raster->pixels(scene);
            else
                drawn = std::unexpected(std::string("this build cannot draw text into images"));
        }

        auto* desktop_state = HV_TRY(desktop());
        if (!drawn) {
            // The text "text:" stands where a file path would, telling the window that the failed
            // picture was drawn text.
            HV_TRY(told(desktop_state->image_failed(effect.window, "text:", drawn.error())));
            return AppEffects {};
        }
        std::vector<std::uint8_t> mask;
        mask.reserve(drawn->rgba.size() / 4);
        // Takes the red byte of each group of four; white on black makes the colour bytes equal,
        // so one is enough. The i + 3 test keeps the loop off an incomplete last group.
        for (std::size_t i = 0; i + 3 < drawn->rgba.size(); i += 4)
            mask.push_back(drawn->rgba[i]);
        HV_TRY(told(desktop_state->text_rasterized(effect.window, drawn->width, drawn->height, std::move(mask))));
        return AppEffects {};
    }

    Result<AppEffects> run(AppEffect::CopyText& effect)
    {
        if (effect.text.size() > clipboard_text_limit)
            return std::unexpected(invalid("the selection is too large to copy"));
        // Replaces only the text; a copied picture lives in the separate clipboard field and
        // stays.
        HV_TRY(desktop())->clipboard_text = std::move(effect.text);
        return AppEffects {};
    }

    Result<AppEffects> run(AppEffect::PasteText&) { return AppEffects {}; }

    Result<AppEffects> run(AppEffect::CopyImage& effect)
    {
        // Widened before multiplying, because 65536 by 65536 would wrap to 0 in 32 bits and slip
        // under the limit.
        if (std::uint64_t(effect.width) * effect.height > clipboard_picture_limit)
            return std::unexpected(invalid("that is too large to copy"));
        auto canvas = raster::Canvas::from_rgba(effect.width, effect.height, std::move(effect.pixels));
        if (!canvas)
            return std::unexpected(invalid(std::move(canvas.error())));
        applications::Clipboard clipboard;
        clipboard.image = std::move(*canvas);
        // Set only after the canvas was accepted, so a refused picture leaves the earlier
        // clipboard as it was.
        HV_TRY(desktop())->clipboard = std::move(clipboard);
        return AppEffects {};
    }

    Result<AppEffects> run(AppEffect::PasteImage& effect)
    {
        HV_TRY(actor_session());
        auto* desktop_state = HV_TRY(desktop());
        if (desktop_state->clipboard && desktop_state->clipboard->image) {
            const auto& image = *desktop_state->clipboard->image;
            // A copy, because the pixels are moved to the window while the clipboard keeps its
            // picture for the next paste.
            auto pixels = image.data;
            HV_TRY(told(desktop_state->image_loaded(effect.window, "clipboard:", image.width, image.height, std::move(pixels))));
        } else {
            // An empty clipboard is an answer for the window, not a failure of the call.
            HV_TRY(told(desktop_state->image_failed(effect.window, "clipboard:", "The clipboard holds no picture")));
        }
        return AppEffects {};
    }
};

} // namespace

// Clears the source, so that of two objects only one lowers the count. Otherwise returning a
// Nesting through a Result could lower it twice.
Environment::Nesting::Nesting(Nesting&& other) noexcept
    : m_depth(std::exchange(other.m_depth, nullptr))
{
}

Environment::Nesting::~Nesting()
{
    // Null after a move, in which case the new owner does the counting down.
    if (m_depth)
        --*m_depth;
}

Result<Environment::Nesting> Environment::nest()
{
    // Launches and shell targets re-enter dispatch; a chain of them must not run the
    // stack out.
    if (m_nesting >= max_nesting)
        return std::unexpected(invalid("actions nest too deeply"));
    // Raised only after the check, so a refused call leaves the count unchanged. The returned
    // object lowers it again on every way out, errors included, and must not outlive the
    // environment.
    ++m_nesting;
    return Nesting(m_nesting);
}

Result<void> Environment::effects(std::string_view session, std::string_view machine, std::string_view actor,
    AppEffects list)
{
    // Leaves before nest(), so an action without effects takes no level and cannot fail for depth.
    if (list.empty())
        return {};
    // Needs its name: it holds the level until the queue has finished, while an unnamed temporary
    // would give it back at once.
    auto nested = HV_TRY(nest());
    Call call { *this, session, machine, actor };
    // The visit picks the run overload by the kind of effect held, so a new kind in AppEffect
    // needs its own run in Call before this compiles.
    return run_effect_queue(std::move(list),
        [&](AppEffect& effect) { return std::visit([&](auto& kind) { return call.run(kind); }, effect.value); });
}

} // namespace hv::environment
