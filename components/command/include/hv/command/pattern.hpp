// Shell patterns and the file system: `wildcard`, the one matcher of "*", "?" and
// bracket classes (used by pathname expansion, `case`, `[[ == ]]`, find -name and
// path filters), `glob_paths`, which expands a pathname pattern against a
// computer's files, and `walk_tree`, the one recursive directory walk of the
// commands that descend into trees.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hv::computer {
struct Computer;
}

namespace hv::command {

using computer::Computer;

// Whether the whole text matches the whole pattern. Characters are Unicode scalar
// values, compared case-sensitively; "*" and "?" also match "/"; a backslash is an
// ordinary character; a "[" without a closing "]" matches itself.
bool wildcard(std::string_view pattern, std::string_view text);

// The existing paths matching a pathname pattern, component by component, in
// byte order within each directory. Names beginning with "." match only a
// component beginning with "."; directories the computer's user may not read and
// search contribute nothing. Relative patterns give paths relative to the working
// directory where they lie below it. Never fails.
std::vector<std::string> glob_paths(const Computer& computer, std::string_view pattern);

struct WalkEntry {
    std::string path;
    std::uint64_t size = 0; // 4096 for a directory
    bool is_dir = false;
    friend bool operator==(const WalkEntry&, const WalkEntry&) = default;
};

// The starting path and everything below it, sorted by path. Paths are built from
// the starting path as given (trailing slashes removed, "/" when nothing is left).
// Symbolic links are listed, never followed. No permission is checked: callers
// check the entries they act on. A missing start gives the empty list.
std::vector<WalkEntry> walk_tree(const Computer& computer, std::string_view path);

// As walk_tree, but a directory the computer's user may not read and search is
// listed without its contents: for commands that list names on the user's behalf.
std::vector<WalkEntry> walk_tree_readable(const Computer& computer, std::string_view path);

} // namespace hv::command
