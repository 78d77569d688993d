/*
 * Runs application effects from a bounded queue and supplies host operations on a machine: listing
 * a folder tree, loading texts and pictures, naming downloads, relaying debug requests and running
 * a command for a window. The queue knows nothing of these operations; its caller passes a
 * callback that performs one effect and returns any follow-ups. Most helpers keep no state and
 * read through the kernel, turning its errors into the message an actor may see. The background
 * command also changes state: it replaces the machine session's terminal result and may open
 * applications.
 */
#include "hv/environment/effect_work.hpp"

#include <algorithm>
#include <deque>
#include <iterator>
#include <limits>

#include "hv/applications/editor_geometry.hpp"
#include "hv/base/utf8.hpp"
#include "hv/computer/path.hpp"
#include "hv/environment/actor_errors.hpp"
#include "hv/environment/environment.hpp"
#include "hv/json/codec.hpp"
#include "hv/unicode/unicode.hpp"

namespace hv::environment {

namespace {

constexpr std::uint32_t effect_budget = 64;
constexpr std::size_t read_files_limit = 512;
constexpr std::uint64_t read_files_budget = 8'388'608;
constexpr std::size_t tree_limit = 4000; // the walk stops once more texts than this are held
constexpr std::size_t download_name_limit = 96;

// The root "/" becomes an empty string, so joining "/" and a name gives "/etc" rather than
// "//etc".
std::string trim_slashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

// Walks depth first with an explicit stack, giving paths relative to the root, folders marked by a
// trailing "/". All names of one folder come before the contents of its subfolders: a/, b, then
// a/x. The root is listed even at limit 0; limit 2 also lists the folders directly inside it.
// Links are followed, so the depth and size limits are what end a walk through a link cycle.
template <typename MayEnter>
std::vector<std::string> walk(const computer::Vfs& vfs, const std::string& root, std::uint32_t limit,
    const MayEnter& may_enter)
{
    struct Pending {
        std::string path;
        std::string relative;
        std::uint32_t depth = 0;
    };
    std::vector<std::string> results;
    std::vector<Pending> stack { { root, "", 0 } };
    while (!stack.empty()) {
        auto folder = std::move(stack.back());
        stack.pop_back();
        // A folder that cannot be listed adds nothing below its own name, and the walk goes on.
        auto names = vfs.list(folder.path);
        if (!names)
            continue;
        std::ranges::sort(*names);
        std::uint32_t child_depth = folder.depth + 1;
        std::string base = trim_slashes(folder.path);
        std::vector<Pending> children;
        for (const auto& name : *names) {
            if (results.size() > tree_limit)
                return results;
            std::string path = base + "/" + name;
            std::string relative = folder.relative.empty() ? name : folder.relative + "/" + name;
            auto metadata = vfs.metadata(path, true);
            // An entry without metadata is still listed, as a plain name.
            if (!metadata || !metadata->is_dir) {
                results.push_back(std::move(relative));
                continue;
            }
            // The folder is listed before the test below, so one that is refused, too deep or
            // skipped by name still shows, only without its contents.
            results.push_back(relative + "/");
            if (may_enter(path) && child_depth < limit && name != "node_modules" && name != ".git")
                children.push_back({ std::move(path), std::move(relative), child_depth });
        }
        // Pushed in reverse because the stack pops the last one first; this way subfolders are
        // visited in sorted order.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            stack.push_back(std::move(*child));
    }
    return results;
}

} // namespace

// Effects run first in, first out. The first failure ends the run and drops what is still queued,
// but effects already run are not undone here.
protocol::Result<void> run_effect_queue(applications::AppEffects list,
    const std::function<protocol::Result<applications::AppEffects>(applications::AppEffect&)>& run)
{
    auto invalid = [](std::string message) {
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::invalid, std::move(message)));
    };
    std::deque<applications::AppEffect> queue(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    std::uint32_t executed = 0;
    while (!queue.empty()) {
        // 1. and 2. The next effect, within the budget.
        auto effect = std::move(queue.front());
        queue.pop_front();
        // Follow-ups count too, so an effect that keeps asking for another stops here: 64 run and
        // the 65th fails the call. Exactly 64 effects succeed.
        if (executed == effect_budget)
            return invalid("application effect budget exceeded");

        // 3. Only well-formed requests run.
        if (auto valid = effect.validate(); !valid)
            return invalid(std::move(valid.error()));

        // 4. and 5. It runs; what its result asks for waits behind everything queued.
        ++executed;
        auto more = HV_TRY(run(effect));
        std::ranges::move(more, std::back_inserter(queue));
    }
    return {};
}

// The root is resolved against the computer's working folder. Missing, not a folder and access
// denied are told apart in that order, before the walk, because the walk itself passes silently
// over folders it cannot list.
std::expected<std::vector<std::string>, std::string> list_tree(const computer::Computer& computer, std::string_view root_path,
    std::uint32_t depth)
{
    const auto& vfs = computer.vfs;
    std::string root = computer::normalize_path(computer.cwd, root_path);
    // Entering needs both read and search permission for the computer's user, the same test
    // file_list makes.
    auto may_enter = [&](const std::string& path) {
        return vfs.check_access(path, computer.user, true, false, true).has_value();
    };
    auto metadata = vfs.metadata(root, true);
    if (!metadata)
        return std::unexpected(std::string("folder not found"));
    if (!metadata->is_dir)
        return std::unexpected(std::string("not a folder"));
    if (!may_enter(root))
        return std::unexpected(std::string("folder access denied"));
    return walk(vfs, root, depth, may_enter);
}

// Answers one outcome per path, in order, so one bad file does not fail the rest. Paths beyond the
// first 512 get no entry at all.
std::vector<std::pair<std::string, std::expected<std::string, std::string>>> read_files(const kernel::Runtime& kernel,
    std::string_view machine, const std::vector<std::string>& paths)
{
    std::vector<std::pair<std::string, std::expected<std::string, std::string>>> files;
    std::uint64_t budget = read_files_budget;
    std::size_t count = std::min(paths.size(), read_files_limit);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& path = paths[i];
        auto bytes = kernel.read_file(machine, path);
        std::expected<std::string, std::string> outcome;
        if (!bytes) {
            // The budget is shared by the whole call. A file that does not fit spends nothing, so
            // a smaller one later may still load: with 388,608 bytes left, 400,000 is refused and
            // 300,000 is then read.
            outcome = std::unexpected(actor_error(std::move(bytes.error())).message);
        } else if (bytes->size() > budget) {
            outcome = std::unexpected(std::string("the file is too large to open"));
        } else {
            // Spent before the content checks, so binary files and invalid text use up budget as
            // well.
            budget -= bytes->size();
            std::string text(bytes->begin(), bytes->end());
            // Tested first because a zero byte is valid UTF-8 and would pass the next check.
            if (text.find('\0') != std::string::npos)
                outcome = std::unexpected(std::string("the file is binary"));
            else if (!utf8::is_valid(text))
                outcome = std::unexpected(std::string("the file is not UTF-8 text"));
            else
                outcome = std::move(text);
        }
        files.emplace_back(path, std::move(outcome));
    }
    return files;
}

// The name a download is saved under: the URL's last path segment cut to what a file
// name may hold, else its host followed by ".page".
std::string download_name(std::string_view url)
{
    // Drops every character that is not allowed instead of replacing it, so "my%20file.txt"
    // becomes "my20file.txt". The limit counts code points, not bytes.
    auto keep = [](std::string_view text, bool underscore, std::size_t limit) {
        std::string kept;
        std::size_t count = 0;
        utf8::for_each(text, [&](char32_t c, std::size_t) {
            if (count >= limit)
                return;
            if (unicode::is_alphabetic(c) || unicode::is_number(c) || c == '-' || c == '.' || (underscore && c == '_')) {
                utf8::append(kept, c);
                ++count;
            }
        });
        return kept;
    };
    // The query and fragment go first, so a "/" inside them cannot be taken for the last path
    // separator.
    std::string_view rest = url.substr(0, url.find_first_of("?#"));
    while (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    auto slash = rest.rfind('/');
    auto segment = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    auto name = keep(segment, true, download_name_limit);
    if (!name.empty() && name.front() != '.')
        return name;

    std::string_view host = url;
    while (host.starts_with("http://"))
        host.remove_prefix(7);
    while (host.starts_with("https://"))
        host.remove_prefix(8);
    host = host.substr(0, host.find('/'));
    // Underscores and the port's colon are dropped here, so "localhost:8080" gives
    // "localhost8080".
    auto kept = keep(host, false, std::numeric_limits<std::size_t>::max());
    return (kept.empty() ? std::string("download") : kept) + ".page";
}

// A null raster means no decoder is present, which is answered before the file is read.
std::expected<RasterPixels, std::string> load_picture(const kernel::Runtime& kernel, const Raster* raster,
    std::string_view machine, std::string_view path)
{
    if (!raster)
        return std::unexpected(std::string("this build cannot decode images"));
    auto bytes = kernel.read_file(machine, path);
    if (!bytes)
        return std::unexpected(actor_error(std::move(bytes.error())).message);
    return raster->decode(*bytes);
}

std::expected<script_host::records::Reply, std::string> debug_answer(kernel::Runtime& kernel, std::string_view machine,
    std::string_view actor, const script_host::records::Request& request)
{
    auto answered = kernel.debug(machine, actor, request);
    if (!answered)
        return std::unexpected(actor_error(std::move(answered.error())).message);
    return std::move(*answered);
}

// Fills the outcome in two steps: first the folder and prompt from before the run, which are the
// answer for a blank or refused command, then those from after it. Blank and refused commands
// leave the machine session's last terminal result as it was.
protocol::Result<applications::ShellOutcome> background_command(Environment& environment, std::string_view session,
    std::string_view machine, std::string_view actor, std::string_view folder, std::string_view command)
{
    auto& kernel = environment.kernel();

    // 1. The folder the command runs in, and the prompt there.
    const auto* computer = HV_TRY(kernel.computer(machine));
    applications::ShellOutcome outcome;
    outcome.folder = computer::normalize_path(computer->cwd, folder);
    outcome.prompt = applications::shell_prompt(computer->user, machine, outcome.folder, computer->dialect);

    // 2. A blank line runs nothing.
    if (std::ranges::all_of(command, [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }))
        return outcome;

    // 3. The run, for an actor granted commands; a refusal reaches the window as a
    // failed command does.
    const auto& granted = HV_TRY(environment.session(session))->config.actions;
    // Receives the folder the command ended in, which becomes the window's next folder.
    std::string folder_after;
    auto ran = std::ranges::find(granted, "terminal.v1") != granted.end()
        ? kernel.execute_in(machine, actor, folder, command, &folder_after)
        : protocol::Result<computer::CommandResult>(std::unexpected(
              protocol::SimError::make(protocol::ErrorCode::denied, "command execution is not permitted")));
    if (!ran) {
        outcome.entry = applications::TerminalEntry::make(outcome.prompt, std::string(command), "",
            "shell: " + actor_error(std::move(ran.error())).message + "\n", 1);
        return outcome;
    }

    // 4. What the command asked to open, its entry, and the folder it ended in.
    HV_TRY(environment.open_from_shell(session, machine, actor, *ran));
    // Uses the prompt the command was typed at, so it has to be made before the prompt is replaced
    // below.
    outcome.entry = applications::TerminalEntry::make(outcome.prompt, std::string(command), ran->stdout_text,
        ran->stderr_text, ran->exit_code);
    HV_TRY(environment.machine_mut(session, machine))->terminal = json::to_value(*ran);
    // Looked up again so that the new prompt shows the computer as the command left it.
    const auto* after = HV_TRY(kernel.computer(machine));
    outcome.folder = std::move(folder_after);
    outcome.prompt = applications::shell_prompt(after->user, machine, outcome.folder, after->dialect);
    outcome.clear = ran->clear;
    return outcome;
}

} // namespace hv::environment
