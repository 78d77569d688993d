// The git command's entry, discovery, visible work tree and the subcommands that
// create a repository and record work in it: init, status, add and commit.
#include "hv/commands/git/command.hpp"

#include <algorithm>
#include <set>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/pattern.hpp"
#include "hv/commands/git/revisions.hpp"
#include "context.hpp"
#include "hv/computer/computer.hpp"
#include "hv/computer/path.hpp"

namespace hv::commands::git {

namespace {

using computer::Computer;
using computer::normalize_path;

constexpr std::string_view usage_line = "usage: git [-C <path>] <command> [<args>]";

std::unexpected<std::string> failure(std::string text) { return std::unexpected(std::move(text)); }

// The text before a directory's last '/', or "/".
std::string parent_of(std::string_view directory)
{
    auto slash = directory.rfind('/');
    return slash == 0 || slash == std::string_view::npos ? "/" : std::string(directory.substr(0, slash));
}

// The state file's bytes when the user may read them.
Outcome<std::string> read_state_file(const Computer& computer, std::string_view root)
{
    std::string path = state_path(root == "/" ? "" : root);
    if (auto access = computer.vfs.check_access(path, computer.user, true, false, false); !access)
        return failure(access.error().display());
    auto bytes = computer.vfs.read(path);
    if (!bytes)
        return failure(bytes.error().display());
    return to_string(*bytes);
}

// The repository holding the current directory: the nearest directory, upwards,
// whose state file the user may read.
Outcome<std::pair<std::string, std::string>> discover(const Computer& computer)
{
    std::string candidate = computer.cwd;
    while (true) {
        if (auto text = read_state_file(computer, candidate))
            return std::pair { candidate, std::move(*text) };
        if (candidate == "/")
            return failure("not a git repository");
        candidate = parent_of(candidate);
    }
}

bool any_component_matches(std::string_view pattern, std::string_view path)
{
    std::size_t from = 0;
    while (true) {
        std::size_t slash = path.find('/', from);
        if (command::wildcard(pattern, path.substr(from, slash == std::string_view::npos ? path.npos : slash - from)))
            return true;
        if (slash == std::string_view::npos)
            return false;
        from = slash + 1;
    }
}

// The ignore files of a snapshot in path order, with their texts.
std::vector<std::pair<std::string, std::string>> ignore_files_of(const Tree& snapshot)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (auto& [path, bytes] : snapshot) {
        if (path == ".gitignore" || path.ends_with("/.gitignore"))
            files.emplace_back(path, utf8::lossy(to_string(bytes)));
    }
    return files;
}

Outcome<Context> prepare(Computer& computer, std::span<const std::string> words, std::uint64_t now,
    command::ShellHost& host)
{
    // Discovery, then the state file read and checked.
    auto [root, text] = HV_TRY(discover(computer));
    Repository repository = HV_TRY(read_state(text));

    // The HEAD tree.
    Tree head;
    if (auto ref = repository.refs.find(repository.branch); ref != repository.refs.end()) {
        if (auto commit = repository.commits.find(ref->second); commit != repository.commits.end())
            head = commit->second.files;
    }

    // The visible work tree: the snapshot without the untracked paths the ignore
    // files exclude.
    Context context { computer, words, std::move(root), std::move(repository), std::move(head), {}, {}, now, host };
    Tree snapshot = files(computer, context.root);
    auto ignore_files = ignore_files_of(snapshot);
    for (auto& [path, bytes] : context.repository.index)
        context.tracked_at_start.insert(path);
    for (auto& [path, bytes] : context.head)
        context.tracked_at_start.insert(path);
    for (auto& [path, bytes] : snapshot) {
        if (context.tracked_at_start.contains(path) || !ignored(ignore_files, path))
            context.visible.emplace_hint(context.visible.end(), path, std::move(bytes));
    }
    return context;
}

// The path below the root that an argument names: empty for the root itself,
// "path outside repository" past it.
Outcome<std::string> relative_to_root(const Context& context, std::string_view word)
{
    std::string target = normalize_path(context.computer.cwd, word);
    if (target == context.root)
        return std::string();
    std::string prefix = context.root == "/" ? "/" : context.root + "/";
    if (!target.starts_with(prefix))
        return failure("path outside repository");
    return target.substr(prefix.size());
}

bool in_scope(std::string_view path, std::string_view relative)
{
    return relative.empty() || (path.starts_with(relative) && (path.size() == relative.size() || path[relative.size()] == '/'));
}

// ---- the subcommands ----

Outcome<std::string> init(Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1. The directory.
    std::string directory = words.size() > 1 ? normalize_path(computer.cwd, words[1]) : computer.cwd;

    // 2. Made with its parents.
    if (auto made = computer.vfs.mkdir_all_as(directory, computer.user, now); !made)
        return failure(made.error().display());

    // 3. A state file already there is left alone.
    std::string base = directory == "/" ? "" : directory;
    if (computer.vfs.lookup(state_path(base), false))
        return "Reinitialized repository in " + base + "/.git\n";

    // 4. A fresh repository on main.
    HV_TRY(save(computer, base, Repository {}, now));
    return "Initialized repository in " + base + "/.git\n";
}

Outcome<std::string> status(Context& context)
{
    // 1-2. Staged and unstaged letters per path.
    auto staged = changes(context.head, context.repository.index);
    auto unstaged = changes(context.repository.index, context.visible);
    std::set<std::string_view> paths;
    for (auto* letters : { &staged, &unstaged }) {
        for (auto& [path, letter] : *letters)
            paths.insert(path);
    }

    // 3. The branch line and one line per path.
    std::string out = "On branch " + context.repository.branch + "\n";
    auto letter = [](const std::map<std::string, char>& letters, std::string_view path) {
        auto found = letters.find(std::string(path));
        return found == letters.end() ? ' ' : found->second;
    };
    for (std::string_view path : paths) {
        out += letter(staged, path);
        out += letter(unstaged, path);
        out += ' ';
        out += path;
        out += '\n';
    }
    return out;
}

Outcome<std::string> add(Context& context)
{
    // 1. At least one path word.
    if (context.words.size() < 2)
        return failure("add requires path");

    // 2. Each word stages the deletions and contents in its scope; a word past the
    // root fails the whole subcommand, and nothing is saved then.
    Tree& index = context.repository.index;
    for (const std::string& word : context.words.subspan(1)) {
        std::string relative = word == "-A" ? std::string() : HV_TRY(relative_to_root(context, word));
        std::erase_if(index, [&](const auto& entry) {
            return in_scope(entry.first, relative) && !context.visible.contains(entry.first);
        });
        for (auto& [path, bytes] : context.visible) {
            if (in_scope(path, relative))
                index.insert_or_assign(path, bytes);
        }
    }
    return std::string();
}

Outcome<std::string> commit(Context& context)
{
    auto words = context.words.subspan(1);
    Repository& repository = context.repository;

    // 1. -a and -am stage every tracked path's work-tree state.
    if (std::ranges::any_of(words, [](const std::string& w) { return w == "-a" || w == "-am"; })) {
        Tree staged;
        for (auto& [path, bytes] : repository.index) {
            if (auto work = context.visible.find(path); work != context.visible.end())
                staged.emplace_hint(staged.end(), path, work->second);
        }
        repository.index = std::move(staged);
    }

    // 2. The message: the word after the first -m or -am, whatever it is.
    auto flag = std::ranges::find_if(words, [](const std::string& w) { return w == "-m" || w == "-am"; });
    if (flag == words.end())
        return failure("commit requires -m MESSAGE");
    if (flag + 1 == words.end())
        return failure("missing commit message");
    const std::string& message = *(flag + 1);

    // 3. Something must differ from HEAD.
    if (repository.index == context.head)
        return failure("nothing to commit");

    // 4. The commit on top of the branch's.
    Commit made;
    if (auto ref = repository.refs.find(repository.branch); ref != repository.refs.end())
        made.parents.push_back(ref->second);
    made.files = repository.index;
    made.message = message;
    auto name = repository.config.find("user.name");
    made.author = name != repository.config.end() ? name->second : context.computer.user;
    made.tick = context.now;

    // 5-6. Its id, and the branch moved to it.
    std::string id = HV_TRY(commit_id(made));
    repository.commits.insert_or_assign(id, std::move(made));
    repository.refs.insert_or_assign(repository.branch, id);

    // 7. The report.
    return "[" + repository.branch + " " + std::string(short_id(id)) + "] " + message + "\n";
}

using Subcommand = Outcome<std::string> (*)(Context&);

struct Row {
    std::string_view name;
    Subcommand run;
};

constexpr Row subcommands[] = {
    { "status", status },
    { "add", add },
    { "commit", commit },
    { "log", log },
    { "diff", diff },
    { "branch", branch },
    { "switch", switch_branch },
    { "checkout", checkout },
    { "restore", restore },
    { "reset", reset },
    { "remote", remote },
    { "config", config },
    { "fetch", fetch },
    { "pull", pull },
    { "push", push },
};

} // namespace

bool ignored(std::span<const std::pair<std::string, std::string>> ignore_files, std::string_view path)
{
    // 1. Not ignored unless a rule says so.
    bool result = false;

    // 2. Every file whose directory holds the path, every rule in order; the last
    // rule that matches decides.
    for (auto& [file, text] : ignore_files) {
        std::string_view scope = std::string_view(file).substr(0, file.rfind('/') + 1);
        if (!path.starts_with(scope))
            continue;
        std::string_view relative = path.substr(scope.size());
        for (std::string_view line : lines_of(text, LineEnd::any_carriage_return)) {
            line = utf8::trim_white_space(line);
            if (line.empty() || line.front() == '#')
                continue;
            bool negated = line.front() == '!';
            if (negated)
                line.remove_prefix(1);
            bool directory_only = line.ends_with('/');
            while (line.starts_with('/'))
                line.remove_prefix(1);
            while (line.ends_with('/'))
                line.remove_suffix(1);
            bool matches;
            if (line.find('/') != std::string_view::npos) {
                matches = command::wildcard(line, relative)
                    || (directory_only && relative.starts_with(line) && relative.size() > line.size() && relative[line.size()] == '/');
            } else {
                matches = any_component_matches(line, relative);
            }
            if (matches)
                result = !negated;
        }
    }

    // 3. The outcome after the last rule.
    return result;
}

Outcome<std::string> run(Computer& computer, std::span<const std::string> words, std::uint64_t now,
    command::ShellHost& host)
{
    // 1. No words: status.
    static const std::string status_word = "status";
    if (words.empty())
        words = std::span(&status_word, 1);

    // 2. An option before the subcommand.
    if (!words[0].empty() && words[0].front() == '-')
        return failure("unknown option: " + words[0] + "\n" + std::string(usage_line));

    // 3. The subcommands that make their repository.
    if (words[0] == "init")
        return init(computer, words, now);
    if (words[0] == "clone")
        return clone(computer, words, now, host);

    // 4. The rest need the repository first, then a known name.
    Context context = HV_TRY(prepare(computer, words, now, host));
    auto row = std::ranges::find(subcommands, std::string_view(words[0]), &Row::name);
    if (row == std::end(subcommands))
        return failure("unsupported command: " + words[0]);
    Repository before = context.repository;
    std::string out = HV_TRY(row->run(context));

    // The state file is written only when the repository changed, so the reading
    // subcommands work for a user who may read it but not write it.
    if (context.repository != before)
        HV_TRY(save(computer, context.base(), context.repository, now));
    return out;
}

computer::CommandResult execute(Computer& computer, std::span<const std::string> words, std::uint64_t now,
    command::ShellHost& host)
{
    computer::CommandResult result;

    // 1-2. Leading "-C" pairs, each relative to the one before, set the directory
    // the rest runs in; the caller's directory is put back afterwards.
    std::string previous = computer.cwd;
    while (!words.empty() && words[0] == "-C") {
        result.exit_code = 1;
        if (words.size() < 2)
            result.stderr_text = "git: -C requires path";
        else if (std::string directory = normalize_path(computer.cwd, words[1]);
                 !computer.vfs.check_access(directory, computer.user, true, false, true) || !computer.vfs.list(directory))
            result.stderr_text = "git: invalid -C directory";
        else
            computer.cwd = std::move(directory);
        if (!result.stderr_text.empty()) {
            computer.cwd = std::move(previous);
            return result;
        }
        words = words.subspan(2);
    }

    // 3. The subcommand's outcome.
    auto outcome = run(computer, words, now, host);
    computer.cwd = std::move(previous);
    result.exit_code = 0;
    if (outcome) {
        result.stdout_text = std::move(*outcome);
        return result;
    }
    result.stderr_text = "git: " + outcome.error() + "\n";
    bool usage = outcome.error().starts_with("unknown option") || outcome.error().starts_with("unsupported command");
    result.exit_code = usage ? 2 : 1;
    return result;
}

} // namespace hv::commands::git
