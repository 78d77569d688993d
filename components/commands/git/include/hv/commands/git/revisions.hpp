// What the subcommands share on a repository and its work tree: revision texts
// resolved to commits, the tree of a revision, the snapshot of the work tree, the
// comparison of two trees, the report after a reset and the split of arguments into
// a revision and selected paths.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/commands/git/repository.hpp"

namespace hv::commands::git {

// A revision: a base (empty or "HEAD" for the current branch, a ref name, or the
// beginning of a commit id of at least 4 characters) and a suffix, '~' and a count
// or trailing '^'s, walked back along first parents. None is the unborn HEAD of a
// branch without commits. Fails with "invalid revision", "unknown revision {}",
// "ambiguous revision {}", "{} is before the first commit", "missing commit object"
// or, for a history that leads back to itself, "cyclic commit ancestry".
[[nodiscard]] Outcome<std::optional<std::string>> resolve(const Repository& repository, std::string_view revision);

// The files of a revision's commit (empty for none); resolve's failures, or
// "missing commit object".
[[nodiscard]] Outcome<Tree> tree_at(const Repository& repository, std::string_view revision);

// The work-tree snapshot: every regular file below the root that the computer's user
// may read, keyed by its path below the root, leaving out .git and every path that is
// not a safe tree path (so nested repositories' files too). Never fails.
Tree files(const computer::Computer& computer, std::string_view root);

// One status letter per path that differs from the first tree to the second: 'A'
// only in the second, 'M' different bytes, 'D' only in the first. Ascending paths.
std::map<std::string, char> changes(const Tree& first, const Tree& second);

// "Unstaged changes after reset:\n" and one "{letter}\t{path}\n" per change, or the
// empty text when the trees are equal.
std::string unstaged_report(const Tree& first, const Tree& second);

// A subcommand's arguments as a revision (the first argument that resolves, before
// any "--"; otherwise the default) and the paths of the index, the revision's tree
// and the work tree that the path arguments select, ascending. Fails with the
// revision's tree's failure or "path outside repository".
[[nodiscard]] Outcome<std::pair<std::string, std::vector<std::string>>> revision_and_paths(
    std::span<const std::string> arguments, const Repository& repository, std::string_view root,
    const computer::Computer& computer, std::string_view default_revision);

} // namespace hv::commands::git
