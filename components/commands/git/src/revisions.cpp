// Revisions, trees of revisions, the work-tree snapshot and tree comparisons.
#include "hv/commands/git/revisions.hpp"

#include <algorithm>
#include <charconv>
#include <set>

#include "hv/base/try.hpp"
#include "hv/computer/computer.hpp"
#include "hv/computer/path.hpp"

namespace hv::commands::git {

namespace {

std::string missing_commit() { return "missing commit object"; }

// The root followed by one '/': what every path below it starts with.
std::string below(std::string_view root)
{
    while (!root.empty() && root.back() == '/')
        root.remove_suffix(1);
    return std::string(root) + '/';
}

// The count after '~': ASCII digits, optionally after one '+', within 64 bits.
std::optional<std::uint64_t> tilde_count(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t count = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return count;
}

} // namespace

Outcome<std::optional<std::string>> resolve(const Repository& repository, std::string_view revision)
{
    // 1. The suffix: '~' and a count, or the '^'s at the end.
    std::string_view base = revision;
    std::uint64_t count = 0;
    if (auto tilde = revision.find('~'); tilde != std::string_view::npos) {
        base = revision.substr(0, tilde);
        auto parsed = tilde_count(revision.substr(tilde + 1));
        if (!parsed)
            return std::unexpected(std::string("invalid revision"));
        count = *parsed;
    } else {
        while (!base.empty() && base.back() == '^') {
            base.remove_suffix(1);
            ++count;
        }
    }

    // 2. The starting commit: HEAD, a ref (before any id prefix) or a unique prefix
    // of at least 4 characters.
    std::optional<std::string> start;
    if (base.empty() || base == "HEAD") {
        if (auto ref = repository.refs.find(repository.branch); ref != repository.refs.end())
            start = ref->second;
    } else if (auto ref = repository.refs.find(std::string(base)); ref != repository.refs.end()) {
        start = ref->second;
    } else if (base.size() <= 3) {
        return std::unexpected("unknown revision " + std::string(revision));
    } else {
        for (auto it = repository.commits.lower_bound(std::string(base)); it != repository.commits.end() && it->first.starts_with(base); ++it) {
            if (start)
                return std::unexpected("ambiguous revision " + std::string(base));
            start = it->first;
        }
        if (!start)
            return std::unexpected("unknown revision " + std::string(revision));
    }

    // 3. No steps: the start itself, which may be none.
    if (count == 0)
        return start;

    // 4. Back along first parents; an id met twice is a history that loops, which
    // would otherwise be walked for as long as the count says.
    auto before_first = [&] { return std::unexpected(std::string(revision) + " is before the first commit"); };
    if (!start)
        return before_first();
    std::string id = *start;
    std::set<std::string> seen;
    for (std::uint64_t step = 0; step < count; ++step) {
        if (!seen.insert(id).second)
            return std::unexpected(std::string("cyclic commit ancestry"));
        auto commit = repository.commits.find(id);
        if (commit == repository.commits.end())
            return std::unexpected(missing_commit());
        if (commit->second.parents.empty())
            return before_first();
        id = commit->second.parents.front();
    }
    return std::optional<std::string>(std::move(id));
}

Outcome<Tree> tree_at(const Repository& repository, std::string_view revision)
{
    auto id = HV_TRY(resolve(repository, revision));
    if (!id)
        return Tree {};
    auto commit = repository.commits.find(*id);
    if (commit == repository.commits.end())
        return std::unexpected(missing_commit());
    return commit->second.files;
}

Tree files(const computer::Computer& computer, std::string_view root)
{
    // 1. The prefix every kept path starts with.
    std::string prefix = below(root);

    // 2. The regular files below the root only: the rest of the file system has
    // nothing with the prefix.
    Tree tree;
    for (auto& [path, bytes] : computer.vfs.files_below(prefix)) {
        if (!path.starts_with(prefix))
            continue;
        // 3. Readable by the user, with a key that a stored tree may hold: this leaves
        // out .git, nested repositories and names no tree path may carry.
        std::string key = path.substr(prefix.size());
        if (!safe_tree_path(key) || !computer.vfs.check_access(path, computer.user, true, false, false))
            continue;
        tree.emplace_hint(tree.end(), std::move(key), bytes);
    }
    return tree;
}

std::map<std::string, char> changes(const Tree& first, const Tree& second)
{
    std::map<std::string, char> result;
    for (auto& [path, bytes] : second) {
        auto before = first.find(path);
        if (before == first.end())
            result.emplace(path, 'A');
        else if (before->second != bytes)
            result.emplace(path, 'M');
    }
    for (auto& [path, bytes] : first) {
        if (!second.contains(path))
            result.emplace(path, 'D');
    }
    return result;
}

std::string unstaged_report(const Tree& first, const Tree& second)
{
    auto changed = changes(first, second);
    if (changed.empty())
        return {};
    std::string report = "Unstaged changes after reset:\n";
    for (auto& [path, letter] : changed) {
        report += letter;
        report += '\t';
        report += path;
        report += '\n';
    }
    return report;
}

Outcome<std::pair<std::string, std::vector<std::string>>> revision_and_paths(std::span<const std::string> arguments,
    const Repository& repository, std::string_view root, const computer::Computer& computer,
    std::string_view default_revision)
{
    // 1-2. The revision, taken from the first argument before "--" that is no option;
    // the rest are path arguments.
    std::string revision(default_revision);
    std::vector<std::string_view> path_arguments;
    bool revision_open = true, only_paths = false;
    for (const std::string& argument : arguments) {
        if (argument == "--") {
            only_paths = true;
            revision_open = false;
        } else if (only_paths) {
            path_arguments.push_back(argument);
        } else if (argument.starts_with('-')) {
            continue;
        } else if (revision_open) {
            revision_open = false;
            if (resolve(repository, argument))
                revision = argument;
            else
                path_arguments.push_back(argument);
        } else {
            path_arguments.push_back(argument);
        }
    }

    // 3-4. The candidates: the index, the revision's tree and the work tree.
    Tree tree = HV_TRY(tree_at(repository, revision));
    Tree work = files(computer, root);
    std::set<std::string_view> candidates;
    for (const Tree* source : std::initializer_list<const Tree*> { &repository.index, &tree, &work }) {
        for (auto& [path, bytes] : *source)
            candidates.insert(path);
    }

    // 5. Each path argument selects the candidates at or below it.
    std::set<std::string> selected;
    std::string prefix = below(root);
    for (std::string_view argument : path_arguments) {
        std::string absolute = computer::normalize_path(computer.cwd, argument);
        if (absolute == root) {
            selected.insert(candidates.begin(), candidates.end());
            continue;
        }
        if (!absolute.starts_with(prefix))
            return std::unexpected(std::string("path outside repository"));
        std::string_view relative = std::string_view(absolute).substr(prefix.size());
        for (auto it = candidates.lower_bound(relative); it != candidates.end() && it->starts_with(relative); ++it) {
            if (it->size() == relative.size() || (*it)[relative.size()] == '/')
                selected.emplace(*it);
        }
    }

    // 6. The revision as typed and the selection in ascending order.
    return std::pair { std::move(revision), std::vector<std::string>(selected.begin(), selected.end()) };
}

} // namespace hv::commands::git
