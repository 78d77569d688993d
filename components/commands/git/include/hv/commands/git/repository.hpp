// The repository of the shell's git: one JSON document, "<root>/.git/state.json",
// holding the current branch, the refs, every commit with its whole tree, the index,
// the remotes and the configuration. There is no object store: a commit is a full
// snapshot named by the SHA-256 of its wire form, so the hosting service computes
// the same id over the same text.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hv/base/bytes.hpp"
#include "hv/computer/forward.hpp"
#include "hv/json/forward.hpp"

namespace hv::commands::git {

// Root-relative path ('/' between components, no leading '/') to file bytes, in
// ascending byte order of the paths: a commit's files, the index, the work tree.
using Tree = std::map<std::string, Bytes>;

// Failures are the texts the command prints after "git: ".
template <typename T>
using Outcome = std::expected<T, std::string>;

struct Commit {
    std::vector<std::string> parents; // the first is the one revision suffixes follow
    Tree files;
    std::string message;
    std::string author;
    std::uint64_t tick = 0;
};
HV_JSON_DECLARE(Commit);

// A commit as it is hashed and exchanged: the files as text.
struct WireCommit {
    std::vector<std::string> parents;
    std::map<std::string, std::string> files;
    std::string message;
    std::string author;
    std::uint64_t tick = 0;
};
HV_JSON_DECLARE(WireCommit);

struct Repository {
    std::string branch = "main";             // the current branch, bare
    std::map<std::string, std::string> refs; // branch or remote/branch to commit id
    std::map<std::string, Commit> commits;   // id to commit
    Tree index;                              // what the next commit records
    std::map<std::string, std::string> remotes;
    std::map<std::string, std::string> config;
};
HV_JSON_DECLARE(Repository);

// The state file below a root.
std::string state_path(std::string_view root);

// Whether a path may name a file of a stored tree: not empty, no leading '/', no
// NUL, ':' or backslash, and no component that is empty, ".", ".." or ".git" in
// any letter case.
bool safe_tree_path(std::string_view path);

// The repository of a state file's bytes: one JSON value (object or array form) and
// every tree path safe. Fails with the reader's message and position, or with
// "unsafe repository tree path".
[[nodiscard]] Outcome<Repository> read_state(std::string_view text);

// The compact JSON text of the repository, as the state file holds it.
std::string state_text(const Repository& repository);

// The wire form of a commit; fails with "remote Git supports UTF-8 files" for the
// first file (in path order) that is not UTF-8.
[[nodiscard]] Outcome<WireCommit> wire_commit(const Commit& commit);
// The local form of a wire commit.
Commit local_commit(const WireCommit& wire);

// The id of a commit: lowercase hex SHA-256 of its wire form's compact JSON text.
std::string wire_id(const WireCommit& wire);
[[nodiscard]] Outcome<std::string> commit_id(const Commit& commit);
// The short form users see: the first 8 characters.
std::string_view short_id(std::string_view id);

// Writes the state file as the computer's user, creating <root>/.git first; fails
// with the file system's display text.
[[nodiscard]] Outcome<void> save(computer::Computer& computer, std::string_view root, const Repository& repository,
    std::uint64_t now);

// Makes the work tree follow a change from `old` to `fresh`: removes the paths that
// only `old` has (failures ignored, emptied directories kept), then writes every
// file of `fresh` with its missing directories. The first failure to write stops it
// with the file system's text; nothing done before is undone.
[[nodiscard]] Outcome<void> materialize(computer::Computer& computer, std::string_view root, const Tree& old,
    const Tree& fresh, std::uint64_t now);

} // namespace hv::commands::git
