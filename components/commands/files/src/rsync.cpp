/*
 * Copies a file or a directory tree from one place to another inside the simulated file system, in
 * the manner of a local rsync. The command checks its operands, then hands a Transfer to file_mode
 * or, for a directory under -a, to directory_mode. These compare content, copy what differs and
 * record names and byte counts in the Transfer. On success finish turns that record into the
 * output; on failure the same record supplies the text put ahead of the error. A dry run goes
 * through the same comparisons and records but skips the changes to the file system.
 */
#include "hv/commands/files/rsync.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <vector>

#include "file_common.hpp"
#include "hv/base/try.hpp"
#include "hv/command/pattern.hpp"
#include "hv/computer/computer.hpp"
#include "hv/computer/path.hpp"

namespace hv::commands::files {

using namespace computer;
using namespace command;

namespace {

// --delete has no short letter here, so it gets a private code, which the option table and
// has_option must both use.
constexpr char32_t delete_code = private_code(1);

// The options and running record of one command. out holds text shown even without -v, such as
// deletions and skipped directories, while names is listed only under -v.
struct Transfer {
    bool archive = false;
    bool verbose = false;
    bool dry_run = false;
    bool remove_extra = false;
    std::string out;
    std::vector<std::string> names; // transferred, in order
    // Bytes of the files that were copied, or would be in a dry run.
    std::uint64_t sent = 0;
    // Bytes of the source files looked at, unchanged ones included, so it can exceed sent; the
    // speedup figure rests on that difference.
    std::uint64_t total = 0;
};

Fail path_fail(std::string_view path, const VfsError& error)
{
    return Fail::from("rsync: " + std::string(path) + ": " + error.display());
}

// A host part before the first colon (two characters or more, no "/") or the
// daemon scheme makes an operand remote.
bool is_remote(std::string_view operand)
{
    if (operand.starts_with("rsync://"))
        return true;
    // The colon must sit at index 2 or later: "ab:x" is remote, "c:x" is local. A slash before it
    // also makes the operand local, so "./ab:x" names a file.
    std::size_t colon = operand.find(':');
    return colon != std::string_view::npos && colon >= 2
        && operand.substr(0, colon).find('/') == std::string_view::npos;
}

// Keeps at least one character, so "/" stays "/" while "/srv//" becomes "/srv".
std::string strip_slashes(std::string_view path)
{
    std::string out(path);
    while (out.size() > 1 && out.ends_with('/'))
        out.pop_back();
    return out;
}

std::string join(std::string_view base, std::string_view name)
{
    std::string stem = strip_slashes(base);
    // The root is turned into an empty stem to avoid a double slash: "/" and "etc" give "/etc",
    // "/srv/" and "etc" give "/srv/etc".
    return (stem == "/" ? "" : stem) + "/" + std::string(name);
}

std::string base_name(std::string_view path)
{
    // A path without a slash is returned whole, and one that ends in a slash gives an empty name.
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::expected<Bytes, Fail> read_checked(const Computer& computer, const std::string& path)
{
    const auto& vfs = computer.vfs;
    // The check has to come first because read is not told which user is asking.
    if (auto readable = vfs.check_access(path, computer.user, true, false, false); !readable)
        return std::unexpected(path_fail(path, readable.error()));
    auto bytes = vfs.read(path);
    if (!bytes)
        return std::unexpected(path_fail(path, bytes.error()));
    return std::move(*bytes);
}

// Whether the file at `target` already holds `bytes`. A file the user may not read
// never counts as equal: the answer would tell its content to someone who may not
// see it, so the copy goes ahead and meets the write check instead.
bool same_content(const Computer& computer, const std::string& target, const Bytes& bytes)
{
    if (!computer.vfs.check_access(target, computer.user, true, false, false))
        return false;
    auto content = computer.vfs.read(target);
    return content && *content == bytes;
}

// Copies one file into place, creating its parents. With `keep`, the source's
// mode, owner, group and times follow where the file system allows it (only on a
// target the user owns, owners only for root); a refusal is not an error.
std::expected<void, Fail> copy_file(Computer& computer, const std::string& source, const std::string& target,
    bool keep, std::uint64_t now)
{
    auto& vfs = computer.vfs;
    auto bytes = HV_TRY(read_checked(computer, source));
    if (std::size_t slash = target.rfind('/'); slash != std::string::npos) {
        // For a target directly under the root, such as "/a", the slash is at index 0 and the cut
        // would be empty, so the root is named outright.
        std::string up = slash == 0 ? "/" : target.substr(0, slash);
        if (auto made = vfs.mkdir_all_as(up, computer.user, now); !made)
            return std::unexpected(path_fail(target, made.error()));
    }
    if (auto written = vfs.write_as(target, bytes, computer.user, now); !written)
        return std::unexpected(path_fail(target, written.error()));
    if (keep)
        (void)vfs.copy_attributes_as(source, target, computer.user);
    return {};
}

std::string two_places(double value)
{
    // Room enough for the figures passed in: the largest 64-bit count takes 20 digits, plus the
    // point and two decimals.
    std::array<char, 64> buffer {};
    std::snprintf(buffer.data(), buffer.size(), "%.2f", value);
    return buffer.data();
}

// The listing of transferred names and the summary lines under -v.
std::string finish(const Transfer& run)
{
    // Without -v the names and the summary are dropped, but deletion and skip messages in out are
    // still returned.
    if (!run.verbose)
        return run.out;
    std::string out = run.out;
    std::uint64_t received = 0;
    for (const auto& name : run.names) {
        out += name + "\n";
        // There is no real peer, so the received count is derived from the listing: each name's
        // length plus one for its line end. Sending a 100-byte "a.txt" gives 6 received, 106.00
        // bytes/sec and a speedup of 100 / 106, shown as 0.94.
        received += name.size() + 1;
    }
    out += "\n";
    std::uint64_t moved = run.sent + received;
    out += "sent " + std::to_string(run.sent) + " bytes  received " + std::to_string(received) + " bytes  "
        + two_places(static_cast<double>(moved)) + " bytes/sec\n";
    // When nothing was transferred moved is 0, and the speedup is set to 0 rather than divided.
    double speedup = moved == 0 ? 0.0 : static_cast<double>(run.total) / static_cast<double>(moved);
    out += "total size is " + std::to_string(run.total) + "  speedup is " + two_places(speedup)
        + (run.dry_run ? " (DRY RUN)\n" : "\n");
    return out;
}

// Copies a single source that is not a directory. Content that already matches ends the work early
// with success and no name recorded.
std::expected<void, Fail> file_mode(Computer& computer, Transfer& run, const std::string& source,
    std::string_view dst_operand, std::uint64_t now)
{
    auto& vfs = computer.vfs;
    std::string dest = normalize_path(computer.cwd, dst_operand);
    auto dest_meta = vfs.metadata(dest, true);
    // The slash is looked for in the operand as typed, so "new/" means a directory even when none
    // exists yet: "a.txt" then goes to new/a.txt, with new made by copy_file.
    bool into = (dest_meta && dest_meta->is_dir) || dst_operand.ends_with('/');
    std::string target = into ? join(dest, base_name(source)) : dest;

    // A link is copied as the file it leads to, attributes included: never the
    // link's own mode, which would leave the copy writable by everyone.
    std::string resolved = source;
    // Follows a chain of links one step at a time until read_link fails, which marks the end of
    // the chain. The limit of 40 steps stops a loop of links from running forever.
    for (int hops = 0; hops < 40; ++hops) {
        auto text = vfs.read_link(resolved);
        if (!text)
            break;
        // Relative link text counts from the directory that holds the link: /a/l with the text
        // "../b/f" leads to /b/f.
        resolved = normalize_path(path_directory(resolved), *text);
    }

    auto bytes = HV_TRY(read_checked(computer, source));
    // Set before the comparison, so an unchanged file still shows in the total size.
    run.total = bytes.size();
    if (same_content(computer, target, bytes))
        return {};
    if (!run.dry_run) {
        if (auto copied = copy_file(computer, resolved, target, run.archive, now); !copied)
            return copied;
    }
    run.names.push_back(base_name(source));
    run.sent = bytes.size();
    return {};
}

// Copies a tree in one pass over the source, then, with --delete, makes a second pass over the
// destination. The first pass must be complete before the second, which treats whatever is not in
// seen as extra.
std::expected<void, Fail> directory_mode(Computer& computer, Transfer& run, const std::string& source,
    std::string_view src_operand, std::string_view dst_operand, std::uint64_t now)
{
    auto& vfs = computer.vfs;
    const std::string& user = computer.user;
    std::string dest = normalize_path(computer.cwd, dst_operand);
    // A trailing slash on the source means its contents: "docs/" to /b fills /b itself, while
    // "docs" to /b fills /b/docs.
    std::string root = src_operand.ends_with('/') ? dest : join(dest, base_name(source));
    if (!run.dry_run) {
        if (auto made = vfs.mkdir_all_as(root, user, now); !made)
            return std::unexpected(path_fail(root, made.error()));
    }

    // 1. The source tree, in path order.
    std::set<std::string> seen;
    std::string stem = strip_slashes(source);
    for (const auto& entry : walk_tree(computer, source)) {
        // Cuts the source prefix and then the slashes: under /a, "/a/b/c" becomes "b/c" and "/a"
        // itself becomes empty, which stands for the root. The min keeps substr from throwing on
        // an entry shorter than the stem.
        std::string relative = entry.path.substr(std::min(entry.path.size(), stem.size()));
        while (relative.starts_with('/'))
            relative.erase(0, 1);
        // Recorded before any skip below, so unchanged entries are protected from --delete as
        // well.
        seen.insert(relative);
        std::string target = relative.empty() ? root : join(root, relative);
        auto meta = vfs.metadata(entry.path, false);
        if (!meta)
            return std::unexpected(Fail::from(meta.error()));

        if (meta->is_dir) {
            // The walk itself checks nothing: a directory the user may not list
            // and search is refused rather than copied name by name.
            if (auto listable = vfs.check_access(entry.path, user, true, false, true); !listable)
                return std::unexpected(path_fail(entry.path, listable.error()));
            // Asked before the directory is made; afterwards it would exist in every real run and
            // new directories would go unlisted.
            auto there = vfs.metadata(target, true);
            bool exists = there && there->is_dir;
            if (!run.dry_run) {
                if (auto made = vfs.mkdir_all_as(target, user, now); !made)
                    return std::unexpected(path_fail(target, made.error()));
                (void)vfs.copy_attributes_as(entry.path, target, user);
            }
            if (!relative.empty() && !exists)
                run.names.push_back(relative + "/");
        } else if (meta->is_symlink) {
            auto text = vfs.read_link(entry.path);
            if (!text)
                return std::unexpected(Fail::from(text.error()));
            // Links are compared by their text, not by what they lead to, and they add nothing to
            // the byte counts.
            auto there = vfs.read_link(target);
            if (there && *there == *text)
                continue;
            if (!run.dry_run) {
                if (vfs.metadata(target, false)) {
                    // Whatever holds the name has to go before the link is made. The lookup does
                    // not follow links, so a dangling link is found and replaced too.
                    if (auto removed = vfs.remove_as(target, false, user); !removed)
                        return std::unexpected(Fail::from(removed.error()));
                }
                if (auto made = vfs.symlink_as(*text, target, user, now); !made)
                    return std::unexpected(Fail::from(made.error()));
            }
            run.names.push_back(relative + " -> " + *text);
        } else {
            auto bytes = HV_TRY(read_checked(computer, entry.path));
            run.total += bytes.size();
            auto there = vfs.metadata(target, false);
            // The cheap tests of kind and size come first, so the target's content is read only
            // when the sizes agree.
            if (there && !there->is_dir && there->size == bytes.size() && same_content(computer, target, bytes))
                continue;
            if (!run.dry_run) {
                if (auto copied = copy_file(computer, entry.path, target, true, now); !copied)
                    return copied;
            }
            run.names.push_back(relative);
            run.sent += bytes.size();
        }
    }

    // 2. Entries only the destination has, deepest first.
    if (!run.remove_extra)
        return {};
    std::string root_stem = strip_slashes(root);
    std::vector<std::string> extra;
    for (const auto& entry : walk_tree(computer, root)) {
        std::string relative = entry.path.substr(std::min(entry.path.size(), root_stem.size()));
        while (relative.starts_with('/'))
            relative.erase(0, 1);
        if (!seen.contains(relative))
            extra.push_back(std::move(relative));
    }
    // A parent sorts before its contents because its path is their prefix. Walking the sorted list
    // backwards therefore deletes "a/b" before "a".
    std::ranges::sort(extra);
    for (auto it = extra.rbegin(); it != extra.rend(); ++it) {
        run.out += "deleting " + *it + "\n";
        if (run.dry_run)
            continue;
        std::string path = join(root, *it);
        if (vfs.metadata(path, false)) {
            if (auto removed = vfs.remove_as(path, true, user); !removed)
                return std::unexpected(path_fail(path, removed.error()));
        }
    }
    return {};
}

} // namespace

CommandOutcome rsync(Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1. Options and operands.
    static constexpr std::array<LongOption, 4> long_options = { {
        { "archive", U'a' },
        { "verbose", U'v' },
        { "dry-run", U'n' },
        { "delete", delete_code },
    } };
    auto parsed = HV_TRY(options("rsync", words, U"avn", U"", long_options));
    if (parsed.operands.size() != 2)
        return std::unexpected(Fail::usage("rsync: exactly one SRC and one DST are required"));
    const std::string& src = parsed.operands[0];
    const std::string& dst = parsed.operands[1];

    // 2. Remote forms.
    for (const auto& operand : parsed.operands) {
        if (is_remote(operand))
            return std::unexpected(Fail::usage("rsync: " + operand
                + ": remote transfers are not simulated; this world has no rsync daemon or ssh transport"));
    }

    // 3. The source.
    Transfer run;
    run.archive = has_option(parsed, U'a');
    run.verbose = has_option(parsed, U'v');
    run.dry_run = has_option(parsed, U'n');
    run.remove_extra = has_option(parsed, delete_code);
    std::string source = normalize_path(computer.cwd, src);
    auto meta = computer.vfs.metadata(source, false);
    if (!meta)
        return std::unexpected(Fail::from("rsync: link_stat \"" + source + "\" failed: No such file or directory (2)"));
    if (run.verbose)
        run.out = "sending incremental file list\n";

    // 4. One file, or a tree under -a.
    std::expected<void, Fail> done;
    // done starts out as success, so a directory skipped for want of -a still ends in finish and
    // is not an error.
    if (!meta->is_dir)
        done = file_mode(computer, run, source, dst, now);
    else if (!run.archive)
        run.out += "skipping directory " + src + "\n";
    else
        done = directory_mode(computer, run, source, src, dst, now);
    // A failure part-way reports what was already done ahead of its message,
    // since those changes stay.
    if (!done) {
        // Built by hand rather than through finish, so a failed run shows its names but no summary
        // totals.
        std::string report = run.out;
        if (run.verbose) {
            for (const auto& name : run.names)
                report += name + "\n";
        }
        return std::unexpected(fail_after("rsync", report, std::move(done.error())));
    }
    return finish(run);
}

} // namespace hv::commands::files
