// The repository's records, their JSON form, commit ids, the state file and the
// work tree made to follow a change of trees.
#include "hv/commands/git/repository.hpp"

#include "hv/base/ascii.hpp"
#include "hv/base/sha256.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/computer/computer.hpp"
#include "hv/json/record.hpp"

namespace hv::commands::git {

HV_JSON_RECORD(Commit, "Commit",
    HV_FIELD(parents),
    HV_FIELD(files),
    HV_FIELD(message),
    HV_FIELD(author),
    HV_FIELD(tick))

HV_JSON_RECORD(WireCommit, "WireCommit",
    HV_FIELD(parents),
    HV_FIELD(files),
    HV_FIELD(message),
    HV_FIELD(author),
    HV_FIELD(tick))

// A state file without `config` (or an array form of five elements) has an empty one.
HV_JSON_RECORD(Repository, "Repository",
    HV_FIELD(branch),
    HV_FIELD(refs),
    HV_FIELD(commits),
    HV_FIELD(index),
    HV_FIELD(remotes),
    HV_FIELD(config).or_default())

namespace {

constexpr std::string_view unsafe_path = "unsafe repository tree path";
constexpr std::string_view not_utf8 = "remote Git supports UTF-8 files";

std::string joined(std::string_view root, std::string_view path)
{
    std::string full(root);
    full += '/';
    full += path;
    return full;
}

} // namespace

std::string state_path(std::string_view root) { return joined(root, ".git/state.json"); }

bool safe_tree_path(std::string_view path)
{
    // 1. Not empty and relative.
    if (path.empty() || path.front() == '/')
        return false;

    // 2. None of the characters that name devices, drives or other separators.
    if (path.find_first_of(std::string_view("\0:\\", 3)) != std::string_view::npos)
        return false;

    // 3. Every component a plain name that does not reach the repository's own files.
    std::size_t from = 0;
    while (true) {
        std::size_t slash = path.find('/', from);
        std::string_view component = path.substr(from, slash == std::string_view::npos ? path.npos : slash - from);
        if (component.empty() || component == "." || component == ".." || ascii::equal_ignoring_case(component, ".git"))
            return false;
        if (slash == std::string_view::npos)
            return true;
        from = slash + 1;
    }
}

Outcome<Repository> read_state(std::string_view text)
{
    // 1-4. One JSON value in either form; the reader's message carries its position.
    auto read = json::from_text<Repository>(text);
    if (!read)
        return std::unexpected(read.error().display());

    // 5. Every index key, then every commit's paths, must be safe.
    for (auto& [path, bytes] : read->index) {
        if (!safe_tree_path(path))
            return std::unexpected(std::string(unsafe_path));
    }
    for (auto& [id, commit] : read->commits) {
        for (auto& [path, bytes] : commit.files) {
            if (!safe_tree_path(path))
                return std::unexpected(std::string(unsafe_path));
        }
    }
    return std::move(*read);
}

std::string state_text(const Repository& repository) { return json::to_text(repository); }

Outcome<WireCommit> wire_commit(const Commit& commit)
{
    WireCommit wire { commit.parents, {}, commit.message, commit.author, commit.tick };
    for (auto& [path, bytes] : commit.files) {
        std::string text = to_string(bytes);
        if (!utf8::is_valid(text))
            return std::unexpected(std::string(not_utf8));
        wire.files.emplace_hint(wire.files.end(), path, std::move(text));
    }
    return wire;
}

Commit local_commit(const WireCommit& wire)
{
    Commit commit { wire.parents, {}, wire.message, wire.author, wire.tick };
    for (auto& [path, text] : wire.files)
        commit.files.emplace_hint(commit.files.end(), path, to_bytes(text));
    return commit;
}

// The writer's compact text is the id's text: fields in declaration order, keys
// ascending, no blanks, raw UTF-8, the short escapes \b \t \n \f \r and \u00xx for
// the other control characters, '/' and U+007F as they are.
std::string wire_id(const WireCommit& wire) { return to_hex(sha256(json::to_text(wire))); }

Outcome<std::string> commit_id(const Commit& commit) { return wire_id(HV_TRY(wire_commit(commit))); }

std::string_view short_id(std::string_view id) { return id.substr(0, 8); }

Outcome<void> save(computer::Computer& computer, std::string_view root, const Repository& repository, std::uint64_t now)
{
    // 1. The .git directory and its missing parents.
    if (auto made = computer.vfs.mkdir_all_as(joined(root, ".git"), computer.user, now); !made)
        return std::unexpected(made.error().display());

    // 2-3. The whole repository as compact JSON, replacing the file.
    if (auto written = computer.vfs.write_as(state_path(root), to_bytes(state_text(repository)), computer.user, now); !written)
        return std::unexpected(written.error().display());
    return {};
}

Outcome<void> materialize(computer::Computer& computer, std::string_view root, const Tree& old, const Tree& fresh,
    std::uint64_t now)
{
    // 1. Paths that only the old tree has go; a file already gone or protected stays
    // as it is.
    for (auto& [path, bytes] : old) {
        if (!fresh.contains(path))
            (void)computer.vfs.remove_as(joined(root, path), false, computer.user);
    }

    // 2-3. Every file of the new tree is written, its directories first; the first
    // failure ends the operation.
    for (auto& [path, bytes] : fresh) {
        std::string full = joined(root, path);
        if (auto slash = path.rfind('/'); slash != std::string::npos) {
            if (auto made = computer.vfs.mkdir_all_as(joined(root, path.substr(0, slash)), computer.user, now); !made)
                return std::unexpected(made.error().display());
        }
        if (auto written = computer.vfs.write_as(full, bytes, computer.user, now); !written)
            return std::unexpected(written.error().display());
    }
    return {};
}

} // namespace hv::commands::git
