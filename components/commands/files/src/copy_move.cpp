/*
 * Copies and moves nodes of the computer's virtual file system for cp and mv. Both commands parse
 * their words, let destination split the operands into sources and one target, then take the
 * sources in order and ask target_of for each final path. cp hands each pair to copy_tree, which
 * calls copy_node on the way down and finish_node on the way up; mv checks the pair itself and
 * ends in a single rename. Verbose lines gather in a string that is returned at the end or put
 * ahead of the error by fail_after. Work done before a failure is not undone.
 */
#include "hv/commands/files/copy_move.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "file_common.hpp"
#include "hv/base/try.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::files {

using namespace computer;
using namespace command;

namespace {

// What cp's letters amount to once combined, so the copying code need not know that -a switches on
// several of these at once.
struct CopyFlags {
    bool recursive = false;
    bool preserve = false;
    // Concerns the source: a symbolic link is made again with the same text, instead of the bytes
    // behind it being copied.
    bool no_dereference = false;
    bool no_clobber = false; // -n, or -i which never asks
    // Lets copy_node remove an existing target first, provided neither side is a directory.
    bool force = false;
    bool verbose = false;
};

// Turns "a//" into "a", while "/" and "//" both end as "/", because the last remaining character
// is kept even when it is a slash.
std::string strip_slashes(std::string_view path)
{
    std::string out(path);
    while (out.size() > 1 && out.ends_with('/'))
        out.pop_back();
    return out;
}

// Whether the node at `probe` (followed) is the directory `source` or lies below it.
bool lands_inside(const Vfs& vfs, std::uint64_t source, std::string_view probe)
{
    // A probe that does not resolve counts as outside, so callers must pass a path that exists if
    // they want a real answer.
    auto found = vfs.lookup(probe, true);
    return found && vfs.contains_dir(source, *found);
}

// What is left of a node's copy after copy_node: nothing, or the entries of a
// directory (listed under the user's permission), after which finish_node ends it.
using Entries = std::optional<std::vector<std::string>>;

std::expected<void, Fail> finish_node(Computer& computer, const std::string& source, const std::string& target,
    const std::string& display, const CopyFlags& flags, std::string& out);

// Copies one node; a directory is made but its entries are left to the caller.
std::expected<Entries, Fail> copy_node(Computer& computer, const std::string& source, const std::string& target,
    const std::string& display, const CopyFlags& flags, std::uint64_t now, std::string& out)
{
    // The steps below depend on their order: the refusals for directories come before anything is
    // changed, and the target is cleared before it is written.
    auto& vfs = computer.vfs;
    const std::string& user = computer.user;
    auto vfs_fail = [](const VfsError& error) { return std::unexpected(Fail::from(error)); };

    // 1. The source, its final link not followed.
    auto meta = vfs.metadata(source, false);
    // The message uses the path as the user typed it, not the normalized source, and it is the
    // same for whatever reason the lookup failed.
    if (!meta)
        return std::unexpected(Fail::from("cannot stat '" + display + "': No such file or directory"));
    // Without no_dereference a link falls through to the file branch below, where its target's
    // bytes and mode are used.
    bool as_link = flags.no_dereference && meta->is_symlink;

    // 2. Directories only with -r.
    if (meta->is_dir && !flags.recursive)
        return std::unexpected(Fail::from("-r not specified; omitting directory '" + display + "'"));

    // 3. Never into itself: by the text of the paths, and by where the target
    //    really lands when a symbolic link on its way leads back into the source.
    if (meta->is_dir) {
        // The slash added to the stem keeps siblings apart: with source "/a" the prefix is "/a/",
        // which matches "/a/b" but not "/ab". The root already ends in a slash and is used as it
        // is.
        std::string stem = strip_slashes(source);
        auto source_node = vfs.lookup(source, false);
        bool inside = target == source || target.starts_with(stem == "/" ? "/" : stem + "/");
        // The text test misses a target such as "/link/x" where "/link" points into the source, so
        // the directory nodes are compared as well. An existing target is probed itself; one still
        // to be made is probed through its parent, where it would appear.
        if (!inside && source_node) {
            inside = vfs.lookup(target, true) ? lands_inside(vfs, *source_node, target)
                                              : lands_inside(vfs, *source_node, path_directory(target));
        }
        if (inside)
            return std::unexpected(
                Fail::from("cannot copy a directory, '" + display + "', into itself, '" + target + "'"));
    }

    // 4. An existing target: kept under -n and -i, removed first under -f.
    if (auto existing = vfs.metadata(target, false)) {
        // The empty result tells copy_tree that nothing is left to do, so a kept file gets no
        // attributes and no verbose line. A directory goes on, since -n has to be decided for each
        // entry below it. This test comes before the -f one, so with both flags the target stays.
        if (flags.no_clobber && !meta->is_dir)
            return Entries();
        // A failed removal is not reported here; the steps that follow report their own errors.
        if (flags.force && !meta->is_dir && !existing->is_dir)
            (void)vfs.remove_as(target, false, user);
    }

    // 5. A link as a link, a directory, or a file.
    if (as_link) {
        auto text = vfs.read_link(source);
        if (!text)
            return vfs_fail(text.error());
        // The target is looked up afresh because -f may have removed it a moment ago. Unlike that
        // removal, a failure here stops the copy.
        if (vfs.metadata(target, false)) {
            if (auto removed = vfs.remove_as(target, false, user); !removed)
                return vfs_fail(removed.error());
        }
        if (auto made = vfs.symlink_as(*text, target, user, now); !made)
            return vfs_fail(made.error());
    } else if (meta->is_dir) {
        // The target is followed here, so a link to a directory counts as a directory and the
        // entries are merged into what it points to.
        auto existing = vfs.metadata(target, true);
        if (!existing) {
            if (auto made = vfs.mkdir_all_as(target, user, now); !made)
                return vfs_fail(made.error());
        } else if (!existing->is_dir) {
            return std::unexpected(
                Fail::from("cannot overwrite non-directory '" + target + "' with directory '" + display + "'"));
        }
        // Listing happens under the user's name, so a directory the user may not read fails here
        // and not entry by entry.
        auto names = vfs.list_as(source, user);
        if (!names)
            return vfs_fail(names.error());
        // Even an empty directory returns a filled optional, holding no names. That difference
        // from Entries() makes copy_tree put it on the stack and later call finish_node for it.
        return Entries(std::move(*names));
    } else {
        // Must be asked before the write, which creates the file; afterwards a new target could
        // not be told from an old one.
        bool existed = vfs.metadata(target, true).has_value();
        // The read below takes no user, so the user's right to the source has to be checked
        // separately beforehand.
        if (auto access = vfs.check_access(source, user, true, false, false); !access)
            return vfs_fail(access.error());
        auto bytes = vfs.read(source);
        if (!bytes)
            return vfs_fail(bytes.error());
        if (auto written = vfs.write_as(target, *bytes, user, now); !written)
            return vfs_fail(written.error());
        // A file that was already there keeps its own mode, and under -p finish_node copies the
        // attributes instead.
        if (!existed && !flags.preserve) {
            // The source is followed because its bytes were too: for a link, the mode of the file
            // behind it is wanted, with the link's own mode as the fallback.
            auto followed = vfs.metadata(source, true);
            std::uint16_t mode = followed ? followed->mode : meta->mode;
            // Permission bits masked by the umask are dropped, and the final 0777 removes the
            // special bits: mode 04755 with umask 022 gives 0755, and 0666 gives 0644.
            if (auto set = vfs.chmod_as(target, static_cast<std::uint16_t>(mode & ~vfs.umask & 0777), user); !set)
                return vfs_fail(set.error());
        }
    }

    // Files and links are complete at this point. Directories returned earlier, because their
    // attributes and verbose line have to wait for their entries.
    if (auto finished = finish_node(computer, source, target, display, flags, out); !finished)
        return std::unexpected(std::move(finished.error()));
    return Entries();
}

std::expected<void, Fail> finish_node(Computer& computer, const std::string& source, const std::string& target,
    const std::string& display, const CopyFlags& flags, std::string& out)
{
    auto& vfs = computer.vfs;
    const std::string& user = computer.user;
    auto vfs_fail = [](const VfsError& error) { return std::unexpected(Fail::from(error)); };

    // 6. Attributes; the file system refuses them on a target the user does not own.
    if (flags.preserve) {
        // For a directory this runs after its content is written, so creating entries cannot
        // disturb the attributes just copied, and a read-only mode does not block the copy of its
        // own entries.
        if (auto copied = vfs.copy_attributes_as(source, target, user); !copied)
            return vfs_fail(copied.error());
    }

    // 7. The verbose line, after a directory's content.
    if (flags.verbose)
        out += "'" + display + "' -> '" + target + "'\n";
    return {};
}

// Copies a node and, for a directory, everything below it: depth first in name order
// with an explicit stack, so a deep tree does not recurse; a directory is finished
// (attributes, verbose line) after its entries. The paths grow in three buffers by a
// name on the way down and are cut back on the way up.
std::expected<void, Fail> copy_tree(Computer& computer, const std::string& source, const std::string& target,
    const std::string& display, const CopyFlags& flags, std::uint64_t now, std::string& out)
{
    // One directory still being copied. Its names were listed once on entry, so entries that
    // appear in the source later are not picked up.
    struct Directory {
        std::vector<std::string> names;
        std::size_t next = 0;
        // Lengths, not strings: cutting the shared buffers to these sizes restores this
        // directory's three paths after a child has lengthened them.
        std::size_t source_size, target_size, display_size; // its paths in the buffers
    };
    auto top = copy_node(computer, source, target, display, flags, now, out);
    if (!top)
        return std::unexpected(std::move(top.error()));
    // No entries means a file, a link or a target kept under -n, all of which copy_node has
    // already dealt with.
    if (!*top)
        return {};
    // The root becomes an empty string, so that adding "/" and a name gives "/etc" and not
    // "//etc".
    auto base = [](std::string_view path) {
        std::string stripped = strip_slashes(path);
        return stripped == "/" ? std::string() : stripped;
    };
    std::string source_path = base(source);
    std::string target_path = base(target);
    // Stripped by hand for the same reason; an operand of "/" ends empty here and its entries are
    // shown as "/etc".
    std::string display_path = display;
    while (display_path.ends_with('/'))
        display_path.pop_back();
    std::vector<Directory> stack;
    stack.push_back({ std::move(**top), 0, source_path.size(), target_path.size(), display_path.size() });
    while (!stack.empty()) {
        Directory& directory = stack.back();
        // Undoes whatever the previous child added: after "/a/b/c" a directory whose source_size
        // is 4 is back at "/a/b".
        source_path.resize(directory.source_size);
        target_path.resize(directory.target_size);
        display_path.resize(directory.display_size);
        if (directory.next == directory.names.size()) {
            // The starting directory is finished with the caller's own strings, because the
            // buffers lost their trailing slashes and are empty for the root.
            bool outermost = stack.size() == 1;
            auto finished = outermost ? finish_node(computer, source, target, display, flags, out)
                                      : finish_node(computer, source_path, target_path, display_path, flags, out);
            if (!finished)
                return finished;
            stack.pop_back();
            continue;
        }
        // The index moves on before the child is copied, so this directory resumes at the
        // following name. Both this name and the directory reference point into the stack and must
        // not be used after the push below, which may move its elements.
        const std::string& name = directory.names[directory.next++];
        for (std::string* path : { &source_path, &target_path, &display_path })
            *path += "/" + name;
        auto entries = copy_node(computer, source_path, target_path, display_path, flags, now, out);
        if (!entries)
            return std::unexpected(std::move(entries.error()));
        if (*entries)
            stack.push_back({ std::move(**entries), 0, source_path.size(), target_path.size(), display_path.size() });
    }
    return {};
}

} // namespace

// Splits the operands by three forms: -t DIR, -T, or a last operand whose nature decides. The
// into_dir flag of the result tells target_of whether to append the source's name.
std::expected<Destination, Fail> destination(const Computer& computer, std::string_view command,
    const ParsedOptions& parsed)
{
    const auto& operands = parsed.operands;
    std::string name(command);
    auto is_directory = [&](const std::string& path) {
        auto meta = computer.vfs.metadata(path, true);
        return meta && meta->is_dir;
    };

    // 1. -t names the directory every operand goes into.
    if (auto directory = last_value(parsed, U't')) {
        // With -t a single operand is enough, since the destination is not among the operands.
        if (operands.empty())
            return std::unexpected(Fail::usage(name + ": missing file operand"));
        std::string dest = normalize_path(computer.cwd, *directory);
        if (!is_directory(dest))
            return std::unexpected(Fail::from("target '" + *directory + "': Not a directory"));
        return Destination { operands, dest, true };
    }

    // 2. Otherwise the last operand is the destination.
    if (operands.empty())
        return std::unexpected(Fail::usage(name + ": missing file operand"));
    if (operands.size() == 1)
        return std::unexpected(
            Fail::usage(name + ": missing destination file operand after '" + operands[0] + "'"));
    std::string dest = normalize_path(computer.cwd, operands.back());
    bool dest_is_dir = is_directory(dest);
    std::vector<std::string> sources(operands.begin(), operands.end() - 1);
    // Under -T the destination is taken literally even if it is an existing directory, so into_dir
    // is false and just one source makes sense.
    if (has_option(parsed, U'T')) {
        if (sources.size() > 1)
            return std::unexpected(Fail::usage(name + ": extra operand '" + operands[1] + "'"));
        return Destination { std::move(sources), std::move(dest), false };
    }
    // Several sources need a directory to hold them. A single source may go to a path that is not
    // a directory or does not exist, and that path then becomes its new name.
    if (sources.size() > 1 && !dest_is_dir)
        return std::unexpected(Fail::from("target '" + operands.back() + "': Not a directory"));
    return Destination { std::move(sources), std::move(dest), dest_is_dir };
}

// Source "docs/a.txt" going into "/tmp" gives "/tmp/a.txt", and into "/" gives "/a.txt". The name
// is taken from the normalized source, so the way the operand was typed does not leak into the
// target.
std::string target_of(const Computer& computer, const Destination& plan, std::string_view source)
{
    if (!plan.into_dir)
        return plan.dest;
    std::string base = strip_slashes(plan.dest);
    std::string name = last_component(normalize_path(computer.cwd, source));
    return (base == "/" ? "" : base) + "/" + name;
}

// Long names map onto the short letters, so every later test looks at letters alone. The letters
// without a long name here, R and P, act as r and d.
CommandOutcome cp(Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1. Options, flags and the plan.
    static constexpr std::array<LongOption, 11> long_options = { {
        { "recursive", U'r' },
        { "archive", U'a' },
        { "force", U'f' },
        { "preserve", U'p' },
        { "no-clobber", U'n' },
        { "interactive", U'i' },
        { "verbose", U'v' },
        { "no-dereference", U'd' },
        { "dereference", U'L' },
        { "no-target-directory", U'T' },
        { "target-directory", U't' },
    } };
    auto parsed = HV_TRY(options("cp", words, U"rRafpnivdLPT", U"t", long_options));
    auto has = [&](char32_t letter) { return has_option(parsed, letter); };
    CopyFlags flags;
    flags.recursive = has(U'r') || has(U'R') || has(U'a');
    flags.preserve = has(U'p') || has(U'a');
    // -L wins over -d, -P and -a wherever it stands on the line, because presence is tested and
    // not order.
    flags.no_dereference = (has(U'd') || has(U'P') || has(U'a')) && !has(U'L');
    flags.no_clobber = has(U'n') || has(U'i');
    flags.force = has(U'f');
    flags.verbose = has(U'v');
    auto plan = HV_TRY(destination(computer, "cp", parsed));

    // 2. Each source in order; the first failure ends the command.
    std::string out;
    for (const auto& source : plan.sources) {
        std::string path = normalize_path(computer.cwd, source);
        auto copied = copy_tree(computer, path, target_of(computer, plan, source), source, flags, now, out);
        // Sources copied before the failure stay copied, and their verbose lines are handed to
        // fail_after so that the user still sees them.
        if (!copied)
            return std::unexpected(fail_after("cp", out, std::move(copied.error())));
    }
    return out;
}

// Moves by renaming, one source at a time, without copying any content. Every refusal goes through
// the failed helper, so the lines for moves already made are kept.
CommandOutcome mv(Computer& computer, std::span<const std::string> words)
{
    static constexpr std::array<LongOption, 6> long_options = { {
        { "interactive", U'i' },
        { "force", U'f' },
        { "no-clobber", U'n' },
        { "verbose", U'v' },
        { "no-target-directory", U'T' },
        { "target-directory", U't' },
    } };
    auto parsed = HV_TRY(options("mv", words, U"ifnvT", U"t", long_options));
    auto plan = HV_TRY(destination(computer, "mv", parsed));
    bool no_clobber = has_option(parsed, U'n');
    // -f cancels the keeping effect of -i, but not that of -n, which is held separately.
    bool keep = has_option(parsed, U'i') && !has_option(parsed, U'f');
    bool verbose = has_option(parsed, U'v');
    auto& vfs = computer.vfs;

    std::string out;
    auto failed = [&](Fail fail) { return std::unexpected(fail_after("mv", out, std::move(fail))); };
    for (const auto& source : plan.sources) {
        // 1. The source.
        std::string path = normalize_path(computer.cwd, source);
        // The link itself is looked at and moved, not what it points to.
        auto meta = vfs.metadata(path, false);
        if (!meta)
            return failed(Fail::from("cannot stat '" + source + "': No such file or directory"));

        // 2. The target, never the source itself, and never inside a moved directory.
        std::string target = target_of(computer, plan, source);
        // Both paths are normalized, so different spellings of one path are caught here, before
        // the -n test could skip the source silently.
        if (target == path)
            return failed(Fail::from("'" + source + "' and '" + target + "' are the same file"));
        if (meta->is_dir) {
            auto source_node = vfs.lookup(path, false);
            // The text test handles "/a" into "/a/b"; the node test on the target's parent handles
            // a route through a link that leads back into the source.
            bool inside = target.starts_with(path == "/" ? "/" : path + "/")
                || (source_node && lands_inside(vfs, *source_node, path_directory(target)));
            if (inside)
                return failed(Fail::from(
                    "cannot move '" + source + "' to a subdirectory of itself, '" + target + "'"));
        }

        // 3. An existing target.
        if (auto existing = vfs.metadata(target, false)) {
            // A kept target skips this source without a message or verbose line, and the command
            // carries on with the next one.
            if (no_clobber || keep)
                continue;
            if (existing->is_dir && !meta->is_dir)
                return failed(Fail::from("cannot overwrite directory '" + target + "' with non-directory"));
            if (meta->is_dir && !existing->is_dir)
                return failed(Fail::from("cannot overwrite non-directory '" + target + "' with directory"));
            // A directory may replace another directory, but not one that is known to have
            // entries.
            if (meta->is_dir && existing->is_dir) {
                auto names = vfs.list(target);
                if (names && !names->empty())
                    return failed(
                        Fail::from("cannot move '" + source + "' to '" + target + "': Directory not empty"));
            }
        }

        // 4. The rename.
        if (auto moved = vfs.rename_as(path, target, computer.user); !moved)
            return failed(Fail::from(moved.error()));

        // 5. The verbose line.
        if (verbose)
            out += "renamed '" + source + "' -> '" + target + "'\n";
    }
    return out;
}

} // namespace hv::commands::files
