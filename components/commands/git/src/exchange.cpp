// The subcommands of remotes, configuration and the exchange with the hosting
// service: remote, config, fetch, pull, push and clone.
#include "context.hpp"

#include "hv/base/try.hpp"
#include "hv/commands/git/remote.hpp"
#include "hv/computer/computer.hpp"
#include "hv/computer/path.hpp"

namespace hv::commands::git {

namespace {

std::unexpected<std::string> failure(std::string text) { return std::unexpected(std::move(text)); }

// The remote a subcommand names (the second word, or "origin") and its URL.
Outcome<std::pair<std::string, std::string>> named_remote(const Context& context)
{
    std::string name = context.words.size() > 1 ? context.words[1] : "origin";
    auto remote = context.repository.remotes.find(name);
    if (remote == context.repository.remotes.end())
        return failure("unknown remote");
    return std::pair { std::move(name), remote->second };
}

// Moves the current branch to a fetched id when it only adds commits on top of HEAD.
Outcome<void> fast_forward(Context& context, const std::string& fetched)
{
    Repository& repository = context.repository;

    // 1. No local changes of any kind.
    if (context.visible != context.head || repository.index != context.head)
        return failure("local changes would be overwritten");

    // 2. HEAD must lie on the fetched commit's first-parent line.
    auto head = repository.refs.find(repository.branch);
    std::set<std::string> seen;
    bool reached = false;
    for (std::string id = fetched;;) {
        if (!seen.insert(id).second)
            return failure("cyclic commit ancestry");
        if (head != repository.refs.end() && id == head->second) {
            reached = true;
            break;
        }
        auto commit = repository.commits.find(id);
        if (commit == repository.commits.end() || commit->second.parents.empty())
            break;
        id = commit->second.parents.front();
    }
    if (!reached && head != repository.refs.end())
        return failure("non-fast-forward pull requires merge");

    // 3. The fetched tree in the work tree and the index, and the branch moved.
    auto commit = repository.commits.find(fetched);
    if (commit == repository.commits.end())
        return failure("missing remote commit");
    Tree tree = commit->second.files;
    HV_TRY(materialize(context.computer, context.base(), context.head, tree, context.now));
    repository.index = std::move(tree);
    repository.refs.insert_or_assign(repository.branch, fetched);
    return {};
}

Outcome<std::string> fetch_or_pull(Context& context, bool pull)
{
    // 1-2. The remote's snapshot.
    auto [name, url] = HV_TRY(named_remote(context));
    Repository snapshot = HV_TRY(git::fetch(context.host, url));

    // 3. Its commits.
    for (auto& [id, commit] : snapshot.commits)
        context.repository.commits.insert_or_assign(id, std::move(commit));

    // 4. Its branches as remote-tracking refs; pull moves the current branch.
    for (auto& [branch, id] : snapshot.refs) {
        context.repository.refs.insert_or_assign(name + "/" + branch, id);
        if (pull && branch == context.repository.branch)
            HV_TRY(fast_forward(context, id));
    }

    // 5. The report.
    return std::string("Fetched remote\n");
}

} // namespace

Outcome<std::string> remote(Context& context)
{
    auto words = context.words;
    Repository& repository = context.repository;

    // 1. Adding (or replacing) a remote.
    if (words.size() > 1 && words[1] == "add") {
        if (words.size() < 3)
            return failure("missing name");
        if (words.size() < 4)
            return failure("missing URL");
        repository.remotes.insert_or_assign(words[2], words[3]);
        return std::string();
    }

    // 2. The listing.
    std::string out;
    for (auto& [name, url] : repository.remotes)
        out += name + "\t" + url + "\n";
    return out;
}

Outcome<std::string> config(Context& context)
{
    auto words = context.words;
    auto& settings = context.repository.config;

    // 1. A key is needed.
    if (words.size() < 2)
        return failure("config requires key");

    // 2. Reading a key.
    if (words.size() < 3) {
        auto found = settings.find(words[1]);
        if (found == settings.end())
            return failure("config key not found");
        return found->second + "\n";
    }

    // 3. Setting it.
    settings.insert_or_assign(words[1], words[2]);
    return std::string();
}

Outcome<std::string> fetch(Context& context) { return fetch_or_pull(context, false); }

Outcome<std::string> pull(Context& context) { return fetch_or_pull(context, true); }

Outcome<std::string> push(Context& context)
{
    // 1-4. Every commit and local branch to the remote; nothing changes here.
    auto [name, url] = HV_TRY(named_remote(context));
    HV_TRY(git::push(context.host, context.repository, url));

    // 5. The report.
    return "Pushed " + context.repository.branch + " to " + name + "\n";
}

Outcome<std::string> clone(computer::Computer& computer, std::span<const std::string> words, std::uint64_t now,
    command::ShellHost& host)
{
    // 1. The URL.
    if (words.size() < 2)
        return failure("clone requires URL");
    const std::string& url = words[1];

    // 2. The directory's name: given, or the URL's last piece without ".git"s.
    std::string name;
    if (words.size() > 2) {
        name = words[2];
    } else {
        std::string_view last = url;
        if (auto slash = last.rfind('/'); slash != std::string_view::npos)
            last.remove_prefix(slash + 1);
        while (last.ends_with(".git"))
            last.remove_suffix(4);
        name = last;
    }

    // 3. Nothing may be there yet; no request is made otherwise.
    std::string destination = computer::normalize_path(computer.cwd, name);
    if (computer.vfs.metadata(destination, false))
        return failure("destination exists");

    // 4-5. The hosted repository, with its source as origin.
    Repository repository = HV_TRY(git::fetch(host, url));
    repository.remotes.insert_or_assign("origin", url);

    // 6. The directory.
    if (auto made = computer.vfs.mkdir_all_as(destination, computer.user, now); !made)
        return failure(made.error().display());

    // 7. The tree of main, written and staged.
    std::string_view base = destination == "/" ? std::string_view() : std::string_view(destination);
    Tree tree;
    if (auto main = repository.refs.find(repository.branch); main != repository.refs.end()) {
        if (auto commit = repository.commits.find(main->second); commit != repository.commits.end())
            tree = commit->second.files;
    }
    HV_TRY(materialize(computer, base, {}, tree, now));
    repository.index = std::move(tree);

    // 8-9. The state file, and the report.
    HV_TRY(save(computer, base, repository, now));
    return "Cloned into " + name + "\n";
}

} // namespace hv::commands::git
