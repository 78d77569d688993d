// The subcommands that read history and move between trees: log, diff, branch,
// switch, checkout, restore and reset.
#include "context.hpp"

#include <algorithm>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/commands/git/revisions.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::git {

namespace {

std::unexpected<std::string> failure(std::string text) { return std::unexpected(std::move(text)); }

bool has_word(std::span<const std::string> words, std::initializer_list<std::string_view> wanted)
{
    return std::ranges::any_of(words, [&](const std::string& word) { return std::ranges::find(wanted, word) != wanted.end(); });
}

// The tree a ref names: empty when the ref or its commit is missing.
Tree tree_of_ref(const Repository& repository, std::string_view name)
{
    auto ref = repository.refs.find(std::string(name));
    if (ref == repository.refs.end())
        return {};
    auto commit = repository.commits.find(ref->second);
    return commit == repository.commits.end() ? Tree {} : commit->second.files;
}

// The entries of a tree whose paths are selected.
Tree selection(const Tree& tree, std::span<const std::string> paths)
{
    Tree out;
    for (const std::string& path : paths) {
        if (auto found = tree.find(path); found != tree.end())
            out.emplace_hint(out.end(), path, found->second);
    }
    return out;
}

// The entries of the visible work tree that were tracked when the subcommand
// started: what restoring may remove. Untracked files are never removed, since no
// tree holds them and nothing could bring them back.
Tree removable(const Context& context, const Tree& visible)
{
    Tree out;
    for (auto& [path, bytes] : visible) {
        if (context.tracked_at_start.contains(path))
            out.emplace_hint(out.end(), path, bytes);
    }
    return out;
}

// Writes the selected paths of the work tree from a source tree.
Outcome<void> restore_paths(Context& context, const Tree& source, std::span<const std::string> paths)
{
    return materialize(context.computer, context.base(),
        removable(context, selection(context.visible, paths)), selection(source, paths), context.now);
}

// The source tree of restore and checkout: the revision's, or the index.
Outcome<Tree> source_tree(const Context& context, std::string_view revision)
{
    if (revision.empty())
        return context.repository.index;
    return tree_at(context.repository, revision);
}

Outcome<std::pair<std::string, std::vector<std::string>>> split(const Context& context, std::string_view default_revision)
{
    return revision_and_paths(context.words.subspan(1), context.repository, context.root, context.computer, default_revision);
}

// The branch form of checkout and switch.
Outcome<std::string> move_to_branch(Context& context)
{
    Repository& repository = context.repository;
    auto words = context.words;

    // 1. Creation and the name.
    bool create = words.size() > 1 && (words[1] == "-b" || words[1] == "-c");
    std::size_t name_at = create ? 2 : 1;
    if (words.size() <= name_at)
        return failure("missing branch");
    const std::string& name = words[name_at];

    // 2. No local changes of any kind.
    if (context.visible != repository.index || repository.index != context.head)
        return failure("commit or discard local changes before checkout");

    // 3-4. The branch made or found.
    auto head = repository.refs.find(repository.branch);
    if (create) {
        if (repository.refs.contains(name))
            return failure("branch exists");
        if (head != repository.refs.end())
            repository.refs.emplace(name, head->second);
    } else if (!repository.refs.contains(name)) {
        return failure("unknown branch");
    }

    // 5-7. Current, written out and staged.
    repository.branch = name;
    Tree tree = tree_of_ref(repository, name);
    HV_TRY(materialize(context.computer, context.base(), context.head, tree, context.now));
    repository.index = std::move(tree);

    // 8. The report.
    return "Switched to branch " + name + "\n";
}

} // namespace

std::vector<std::string_view> lines_of(std::string_view text, LineEnd rule)
{
    std::vector<std::string_view> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        std::string_view line = text.substr(from, end == std::string_view::npos ? text.npos : end - from);
        if (line.ends_with('\r') && (rule == LineEnd::any_carriage_return || end != std::string_view::npos))
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        from = end + 1;
    }
    return lines;
}

Outcome<std::string> log(Context& context)
{
    const Repository& repository = context.repository;

    // 1. An unborn branch has no history.
    auto ref = repository.refs.find(repository.branch);
    if (ref == repository.refs.end())
        return std::string();

    // 2. First parents from HEAD, each commit once.
    std::string out;
    std::set<std::string> seen;
    std::string id = ref->second;
    while (true) {
        if (!seen.insert(id).second)
            return failure("cyclic commit ancestry");
        auto commit = repository.commits.find(id);
        if (commit == repository.commits.end())
            return failure("missing commit object");
        auto& c = commit->second;
        out += "commit " + id + "\nAuthor: " + c.author + "\nTick: " + std::to_string(c.tick) + "\n\n    " + c.message + "\n\n";
        if (c.parents.empty())
            break;
        id = c.parents.front();
    }

    // 3. The text built.
    return out;
}

Outcome<std::string> diff(Context& context)
{
    // 1. HEAD against the index, or the index against the work tree.
    bool cached = has_word(context.words.subspan(1), { "--cached", "--staged" });
    const Tree& old_tree = cached ? context.head : context.repository.index;
    const Tree& new_tree = cached ? context.repository.index : context.visible;

    // 2. Every changed path with its whole old and new lines.
    std::string out;
    auto put_lines = [&](const Tree& tree, const std::string& path, char sign) {
        auto found = tree.find(path);
        if (found == tree.end())
            return;
        std::string text = utf8::lossy(to_string(found->second));
        for (std::string_view line : lines_of(text, LineEnd::carriage_return_before_feed)) {
            out += sign;
            out += line;
            out += '\n';
        }
    };
    for (auto& [path, letter] : changes(old_tree, new_tree)) {
        out += "--- a/" + path + "\n+++ b/" + path + "\n";
        put_lines(old_tree, path, '-');
        put_lines(new_tree, path, '+');
    }

    // 3. The text built.
    return out;
}

Outcome<std::string> branch(Context& context)
{
    Repository& repository = context.repository;

    // 1. The listing.
    if (context.words.size() < 2) {
        std::string out;
        for (auto& [name, id] : repository.refs)
            out += (name == repository.branch ? "* " : "  ") + name + "\n";
        return out;
    }

    // 2. A new branch at HEAD.
    const std::string& name = context.words[1];
    if (repository.refs.contains(name))
        return failure("branch already exists");
    auto head = repository.refs.find(repository.branch);
    if (head == repository.refs.end())
        return failure("no commits");
    repository.refs.emplace(name, head->second);
    return std::string();
}

Outcome<std::string> switch_branch(Context& context) { return move_to_branch(context); }

Outcome<std::string> checkout(Context& context)
{
    if (!has_word(context.words.subspan(1), { "--" }))
        return move_to_branch(context);

    // 1-2. The revision and the selection.
    auto [revision, paths] = HV_TRY(split(context, ""));
    if (paths.empty())
        return failure("you must specify path(s) to check out");

    // 3-4. The work tree's selected paths from the source; the index stays.
    Tree source = HV_TRY(source_tree(context, revision));
    HV_TRY(restore_paths(context, source, paths));
    return std::string();
}

Outcome<std::string> restore(Context& context)
{
    auto words = context.words.subspan(1);

    // 1. The options.
    bool staged = has_word(words, { "-S", "--staged" });
    bool worktree = has_word(words, { "-W", "--worktree" });
    std::optional<std::string> source_revision;
    for (const std::string& word : words) {
        if (word.size() > 8 && word.starts_with("--source=")) {
            source_revision = word.substr(9);
            break;
        }
    }

    // 2-4. The revision and the selection.
    auto [revision, paths] = HV_TRY(split(context, staged ? "HEAD" : ""));
    if (source_revision)
        revision = *source_revision;
    if (paths.empty())
        return failure("you must specify path(s) to restore");

    // 5. The source.
    Tree source = HV_TRY(source_tree(context, revision));

    // 6. Into the index.
    if (staged) {
        for (const std::string& path : paths) {
            if (auto found = source.find(path); found != source.end())
                context.repository.index.insert_or_assign(path, found->second);
            else
                context.repository.index.erase(path);
        }
    }

    // 7. Into the work tree.
    if (!staged || worktree)
        HV_TRY(restore_paths(context, source, paths));
    return std::string();
}

Outcome<std::string> reset(Context& context)
{
    Repository& repository = context.repository;
    auto words = context.words.subspan(1);

    // 1. The mode.
    std::string_view mode = "mixed";
    if (auto word = std::ranges::find_if(words, [](const std::string& w) { return w == "--mixed" || w == "--soft" || w == "--hard"; });
        word != words.end())
        mode = std::string_view(*word).substr(2);

    // 2. The revision and its tree.
    auto [revision, paths] = HV_TRY(split(context, "HEAD"));
    Tree tree = HV_TRY(tree_at(repository, revision));

    // 3. Paths: the index entries only.
    if (!paths.empty()) {
        if (mode != "mixed")
            return failure("cannot do a " + std::string(mode) + " reset with paths");
        for (const std::string& path : paths) {
            if (auto found = tree.find(path); found != tree.end())
                repository.index.insert_or_assign(path, found->second);
            else
                repository.index.erase(path);
        }
        return unstaged_report(repository.index, context.visible);
    }

    // 4. The whole branch moved to the revision.
    auto id = HV_TRY(resolve(repository, revision));
    if (id)
        repository.refs.insert_or_assign(repository.branch, *id);
    else
        repository.refs.erase(repository.branch);
    if (mode == "soft")
        return std::string();
    repository.index = tree;
    if (mode == "mixed")
        return unstaged_report(repository.index, context.visible);
    HV_TRY(materialize(context.computer, context.base(), removable(context, context.visible), tree, context.now));
    return std::string();
}

} // namespace hv::commands::git
