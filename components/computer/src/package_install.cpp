// Resolving, installing and removing packages. Installation and removal stage their
// changes on copies of the file system (which share the inode table until written)
// and of the package maps, and replace the computer's own only when every step
// succeeded, so a failure leaves everything as it was.
#include "hv/computer/package_manager.hpp"

#include <algorithm>
#include <set>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "hv/base/try.hpp"
#include "hv/computer/vfs.hpp"

namespace hv::computer {

namespace {

// The chosen packages during the search, pointing into the catalog or the caller's map.
using ChosenRefs = std::map<std::string, const Package*>;

// The backtracking search for a complete choice. Instead of copying the pending
// constraints and the choices for every candidate it tries, it changes them in place
// and undoes the change when the candidate fails, which leaves exactly the state the
// candidate started from. Each pending name also remembers how many of its
// constraints its chosen package is known to meet, so a scan re-tests only the
// constraints added since; constraints are only ever appended while a choice stands.
//
// Two things keep the search from taking exponential time, without changing what it
// finds: a sub-problem that failed once fails at once when met again (see
// `failure_key` for what decides its outcome), and one whose chosen package a
// constraint refuses fails at once (no later step can settle it). A step budget bounds
// whatever work is left: past `max_candidates` candidates the search gives up.
class Search {
public:
    static constexpr std::uint64_t max_candidates = 20'000;

    Search(const PackageManager::Pending& pending, ChosenRefs chosen,
        const std::map<std::string, std::vector<Package>>& catalog)
        : m_chosen(std::move(chosen))
        , m_catalog(catalog)
    {
        for (const auto& [name, constraints] : pending)
            m_pending[name].constraints = constraints;
    }

    std::expected<ChosenRefs, std::string> run()
    {
        HV_TRY(step(true));
        return m_chosen;
    }

private:
    struct Wanted {
        std::vector<std::string> constraints; // in the order they were added
        std::size_t met = 0;                  // leading constraints the choice is known to meet
    };

    // Whether the chosen package of `name` meets all of its constraints.
    bool settled(const std::string& name, Wanted& wanted) const
    {
        auto picked = m_chosen.find(name);
        if (picked == m_chosen.end())
            return false;
        for (; wanted.met < wanted.constraints.size(); ++wanted.met) {
            if (!version_matches(picked->second->version, wanted.constraints[wanted.met]))
                return false;
        }
        return true;
    }

    // What decides whether the search from here can succeed: the constraints on every
    // name not chosen yet, and the versions chosen for the names that a package still
    // to be chosen (by way of names not chosen yet) depends on, since only those can
    // be constrained further. Other choices are settled and stay so. Written with
    // lengths before texts, so different states never meet in one key.
    std::string failure_key() const
    {
        std::string key;
        auto add = [&](std::string_view text) {
            key += std::to_string(text.size());
            key += ':';
            key += text;
        };
        std::set<std::string_view> reached;
        std::vector<std::string_view> open;
        for (const auto& [name, wanted] : m_pending) {
            if (m_chosen.contains(name))
                continue;
            reached.insert(name);
            open.push_back(name);
            std::vector<std::string_view> sorted(wanted.constraints.begin(), wanted.constraints.end());
            std::ranges::sort(sorted);
            add(name);
            key += std::to_string(sorted.size());
            for (auto constraint : sorted)
                add(constraint);
        }
        std::set<std::string_view> constrainable;
        while (!open.empty()) {
            auto candidates = m_catalog.find(std::string(open.back()));
            open.pop_back();
            if (candidates == m_catalog.end())
                continue;
            for (const Package& candidate : candidates->second) {
                for (const auto& [dependency, constraint] : candidate.dependencies) {
                    constrainable.insert(dependency);
                    if (!m_chosen.contains(dependency) && reached.insert(dependency).second)
                        open.push_back(dependency);
                }
            }
        }
        key += '|';
        for (auto name : constrainable) {
            if (auto picked = m_chosen.find(std::string(name)); picked != m_chosen.end()) {
                add(name);
                add(picked->second->version);
            }
        }
        return key;
    }

    std::expected<void, std::string> step(bool outermost)
    {
        // 0. Below the first step: a chosen package that a constraint refuses can never
        //    be settled again, and a state that failed before fails again.
        std::string key;
        if (!outermost) {
            for (auto& [name, wanted] : m_pending) {
                if (m_chosen.contains(name) && !settled(name, wanted))
                    return std::unexpected(fmt::format("conflicting dependency: {}", name));
            }
            key = failure_key();
            if (m_failed.contains(key))
                return std::unexpected(std::string("failed before"));
        }

        // 1.-2. The first pending name, in name order, that is unchosen or whose choice
        //    fails one of its constraints; none means the choice is complete.
        auto needs_work = std::ranges::find_if(m_pending, [&](auto& entry) { return !settled(entry.first, entry.second); });
        if (needs_work == m_pending.end())
            return {};
        const std::string& name = needs_work->first;
        Wanted& wanted = needs_work->second;

        // 3. A choice made earlier that a later constraint refuses.
        if (m_chosen.contains(name))
            return std::unexpected(fmt::format("conflicting dependency: {}", name));

        // 4. A name the catalog lacks.
        auto candidates = m_catalog.find(name);
        if (candidates == m_catalog.end())
            return fail(key, fmt::format("package not found: {}", name));

        // 5. Each version, newest first, that meets every constraint: chosen, its
        //    dependencies' constraints added, and the rest resolved; a deeper failure
        //    is undone and only moves on to the next version (unless the search gave up).
        const std::size_t own = wanted.constraints.size();
        for (const Package& candidate : candidates->second) {
            bool fits = std::all_of(wanted.constraints.begin(), wanted.constraints.begin() + own,
                [&](const std::string& constraint) { return version_matches(candidate.version, constraint); });
            if (!fits)
                continue;
            if (m_candidates == max_candidates) {
                m_gave_up = true;
                return std::unexpected(fmt::format("dependency resolution gave up after {} candidates", max_candidates));
            }
            ++m_candidates;
            m_chosen[name] = &candidate;
            wanted.met = own;
            std::vector<std::pair<Wanted*, bool>> added; // the list appended to, and whether it was new
            for (const auto& [dependency, constraint] : candidate.dependencies) {
                auto [entry, created] = m_pending.try_emplace(dependency);
                entry->second.constraints.push_back(constraint);
                added.emplace_back(&entry->second, created);
            }
            auto deeper = step(false);
            if (deeper || m_gave_up)
                return deeper;
            for (auto it = candidate.dependencies.rbegin(); it != candidate.dependencies.rend(); ++it) {
                auto [entry, created] = added.back();
                added.pop_back();
                entry->constraints.pop_back();
                entry->met = std::min(entry->met, entry->constraints.size());
                if (created)
                    m_pending.erase(it->first);
            }
            m_chosen.erase(name);
            wanted.met = 0;
        }

        // 6. No version led to a complete choice.
        return fail(key, fmt::format("no compatible version for {}: {}", name, fmt::join(wanted.constraints, ", ")));
    }

    // A failure of the state `key` stands for (empty at the first step), remembered.
    std::unexpected<std::string> fail(const std::string& key, std::string message)
    {
        if (!key.empty())
            m_failed.insert(key);
        return std::unexpected(std::move(message));
    }

    std::map<std::string, Wanted> m_pending;
    ChosenRefs m_chosen;
    const std::map<std::string, std::vector<Package>>& m_catalog;
    std::set<std::string> m_failed;  // keys of states known to fail
    std::uint64_t m_candidates = 0;  // tried so far
    bool m_gave_up = false;
};

// The name and constraint of "name@constraint"; an "@" that begins the text is part
// of the name, and a text without another "@" asks for any version.
std::pair<std::string, std::string> split_install_text(std::string_view text)
{
    auto at = text.rfind('@');
    if (at == std::string_view::npos || at == 0)
        return { std::string(text), "*" };
    return { std::string(text.substr(0, at)), std::string(text.substr(at + 1)) };
}

Bytes launcher(std::string_view package, std::string_view executable)
{
    return to_bytes(fmt::format("{}\n{}\n{}\n", launcher_marker, package, executable));
}

// Removes a path when it still exists (following links to find it); a path that is
// gone is passed over. A directory is never removed with its contents.
std::expected<void, std::string> remove_if_present(Vfs& vfs, const std::string& path)
{
    if (!vfs.lookup(path, true))
        return {};
    if (auto removed = vfs.remove(path, false); !removed)
        return std::unexpected(removed.error().display());
    return {};
}

// The directory a package file lies in: the path up to its last "/", or "/".
std::string_view parent_of(std::string_view path)
{
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view("/") : path.substr(0, slash);
}

} // namespace

std::expected<PackageManager::Chosen, std::string> PackageManager::resolve(const Pending& pending,
    const Chosen& chosen) const
{
    ChosenRefs refs;
    for (const auto& [name, package] : chosen)
        refs[name] = &package;
    auto resolved = HV_TRY(Search(pending, std::move(refs), catalog).run());
    Chosen packages;
    for (const auto& [name, package] : resolved)
        packages.emplace(name, *package);
    return packages;
}

std::expected<std::vector<std::string>, std::string> PackageManager::install(std::string_view install_text, Vfs& vfs,
    std::string_view user, std::uint64_t now)
{
    // 1.-2. The request, and every other installed package held at its version's value.
    auto [requested, constraint] = split_install_text(install_text);
    Pending pending { { requested, { constraint } } };
    for (const auto& [name, version] : installed) {
        if (name != requested)
            pending[name].push_back("=" + version);
    }

    // 3. The packages to have.
    auto resolved = HV_TRY(Search(pending, {}, catalog).run());

    // 4. The staging copies.
    Vfs staged_vfs = vfs;
    auto staged_installed = installed;
    auto staged_receipts = receipts;
    std::vector<std::string> written;

    for (const auto& [name, package] : resolved) {
        // 5.1. Already installed at this very version text: nothing to do.
        auto current = staged_installed.find(name);
        if (current != staged_installed.end() && current->second == package->version)
            continue;

        // 5.2. The files to write: the package's own, plus a launcher for each
        //      executable the package does not provide a file for.
        std::map<std::string, const Bytes*> files;
        for (const auto& [path, contents] : package->files)
            files.emplace(path, &contents);
        std::vector<Bytes> launchers;
        launchers.reserve(package->executables.size());
        for (const auto& executable : package->executables) {
            auto path = "/usr/bin/" + executable;
            if (!files.contains(path))
                files.emplace(path, &launchers.emplace_back(launcher(name, executable)));
        }

        // 5.3. No path may belong to another installed package.
        for (const auto& [path, contents] : files) {
            for (const auto& [owner, receipt] : staged_receipts) {
                if (owner != name && std::ranges::find(receipt.files, path) != receipt.files.end())
                    return std::unexpected(fmt::format("file conflict: {} owned by {}", path, owner));
            }
        }

        // 5.4. Files of the version being replaced that this one does not have.
        if (auto old = staged_receipts.find(name); old != staged_receipts.end()) {
            for (const auto& path : old->second.files) {
                if (files.contains(path))
                    continue;
                HV_TRY(remove_if_present(staged_vfs, path));
            }
        }

        // 5.5. Each file with its directories; commands in /usr/bin are executable.
        for (const auto& [path, contents] : files) {
            if (auto made = staged_vfs.mkdir_all(parent_of(path), user, now); !made)
                return std::unexpected(made.error().display());
            if (auto saved = staged_vfs.write_inner(path, *contents, user, now); !saved)
                return std::unexpected(saved.error().display());
            if (path.starts_with("/usr/bin/")) {
                auto id = staged_vfs.lookup(path, true);
                if (!id)
                    return std::unexpected(id.error().display());
                staged_vfs.inode_mut(*id).mode = 0755;
            }
        }

        // 5.6. The receipt and the installed version.
        PackageReceipt receipt { package->version, {}, {} };
        for (const auto& [path, contents] : files)
            receipt.files.push_back(path);
        for (const auto& [dependency, wanted] : package->dependencies)
            receipt.dependencies.push_back(dependency);
        staged_receipts[name] = std::move(receipt);
        staged_installed[name] = package->version;
        written.push_back(name);
    }

    // 6. Everything succeeded: the staged state becomes the computer's.
    vfs = std::move(staged_vfs);
    installed = std::move(staged_installed);
    receipts = std::move(staged_receipts);
    return written;
}

std::expected<void, std::string> PackageManager::remove(std::string_view name, Vfs& vfs)
{
    // 1. Packages that depend on this one keep it. A package naming itself among its
    //    dependencies does not: it would otherwise never be removable.
    std::vector<std::string> dependents;
    for (const auto& [owner, receipt] : receipts) {
        if (owner != name && std::ranges::find(receipt.dependencies, name) != receipt.dependencies.end())
            dependents.push_back(owner);
    }
    if (!dependents.empty())
        return std::unexpected(fmt::format("required by {}", fmt::join(dependents, ", ")));

    // 2. Only what was installed can be removed.
    auto receipt = receipts.find(std::string(name));
    if (receipt == receipts.end())
        return std::unexpected(std::string("package not installed"));

    // 3. Its files, on a copy; files already gone are passed over.
    Vfs staged_vfs = vfs;
    for (const auto& path : receipt->second.files) {
        HV_TRY(remove_if_present(staged_vfs, path));
    }

    // 4. The copy becomes the file system and the package is forgotten; directories
    //    made for it stay.
    vfs = std::move(staged_vfs);
    installed.erase(receipt->first);
    receipts.erase(receipt);
    return {};
}

} // namespace hv::computer
