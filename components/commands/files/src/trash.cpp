/*
 * Moves files into a trash directory under a home, and lists, restores and erases them there. Each
 * trashed item is a pair sharing one name: the item itself in the files directory, and a text
 * record in the info directory with its percent-encoded original path and deletion time. put
 * creates the pair, list rebuilds entries from the records, and matching, empty and restore work
 * on such entries. command turns the words of a command line into these calls. No state is kept
 * between calls: everything lives in the Vfs, and every path is derived again from the home
 * directory.
 */
#include "hv/commands/files/trash.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "file_common.hpp"
#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/pattern.hpp"
#include "hv/commands/files/ls.hpp"
#include "hv/commands/files/ownership.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::files::trash {

using namespace computer;
using namespace command;

namespace {

constexpr std::string_view suffix = ".trashinfo";

// Trailing slashes are dropped so that the root has no double slash: put and restore compare it as
// text with normalized paths, and "/home/ana//.local/share/Trash" would match none of them. A home
// of "/" shrinks to nothing and gives "/.local/share/Trash".
std::string trash_root(std::string_view home)
{
    while (home.ends_with('/'))
        home.remove_suffix(1);
    return std::string(home) + "/.local/share/Trash";
}

// The suffix is added to the whole trashed name, extension included: "a.txt" has the record
// "a.txt.trashinfo". list cuts the same suffix off to get the name back, so the two must stay in
// step.
std::string record_path(std::string_view home, std::string_view name)
{
    return info_dir(home) + "/" + std::string(name) + std::string(suffix);
}

// The last non-empty "/"-separated component, or "trashed" when there is none.
std::string base_name(std::string_view path)
{
    // Removing the trailing slashes first makes "/a/b/" give "b"; a path of slashes alone ends up
    // empty and takes the fallback name.
    while (path.ends_with('/'))
        path.remove_suffix(1);
    auto slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return last.empty() ? "trashed" : std::string(last);
}

// Whether a trashed name names one entry of the files directory: not empty, not "."
// or "..", no "/". Any other name would make the item's path the files directory
// itself, the trash root or a path elsewhere.
bool usable_name(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// Reverses encode. The escapes are first gathered as raw bytes and only then read as UTF-8,
// because one character may span several escapes: "%C3%A9" becomes two bytes that form a single
// letter.
std::string decode(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two more characters must follow the percent sign. A cut-off or non-hexadecimal escape,
        // such as "%4" at the end or "%zz", is not an error: the percent sign is kept literally
        // and the scan goes on with the next character.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = ascii::hex_value(text[i + 1]);
            int low = ascii::hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.push_back(static_cast<char>(high * 16 + low));
                // Skips the two digits; the loop's own increment passes the percent sign.
                i += 2;
                continue;
            }
        }
        bytes.push_back(text[i]);
    }
    return utf8::lossy(bytes, utf8::Replace::each_byte);
}

} // namespace

std::string files_dir(std::string_view home) { return trash_root(home) + "/files"; }
std::string info_dir(std::string_view home) { return trash_root(home) + "/info"; }

std::string err(const VfsError& error) { return error.display(); }

// Percent-encodes byte by byte, leaving "/" readable: "/a b" becomes "/a%20b". Newlines and
// percent signs are escaped too, so a path stays on its one line of the record and decode can tell
// an escape from a literal percent sign.
std::string encode(std::string_view path)
{
    std::string out;
    for (char c : path) {
        // The cast keeps bytes from 0x80 up positive where char is signed, so each one formats as
        // exactly two digits, as decode expects.
        auto byte = static_cast<unsigned char>(c);
        bool plain = ascii::is_alnum(c) || c == '-' || c == '.' || c == '/' || c == '_' || c == '~';
        if (plain)
            out.push_back(c);
        else
            out += fmt::format("%{:02X}", byte);
    }
    return out;
}

// Fields are zero-padded, as in "2024-01-05T09:03:07". The "T" is what the plain output of
// trash-list later turns into a space.
std::string stamp(std::uint64_t now)
{
    CivilTime t = clock(now);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Returns the trashed name, not a path; callers prepend files_dir to get the location. The path is
// resolved against "/", so a relative one must be made absolute by the caller, as command does
// with its working directory.
std::expected<std::string, std::string> put(Vfs& vfs, std::string_view user, std::string_view home,
    std::string_view path, std::uint64_t now)
{
    // 1-3. The target, not already in the trash, existing.
    std::string target = normalize_path("/", path);
    std::string root = trash_root(home);
    // The added slash limits the prefix test to real descendants: a sibling such as "Trash2" next
    // to the trash root can still be trashed.
    if (target == root || target.starts_with(root + "/"))
        return std::unexpected("cannot trash '" + target + "': it is already in the trash");
    if (!vfs.metadata(target, false))
        return std::unexpected("cannot trash '" + target + "': No such file or directory");

    // 4. The two directories.
    std::string files = files_dir(home);
    std::string info = info_dir(home);
    if (auto made = vfs.mkdir_all_as(files, user, now); !made)
        return std::unexpected(err(made.error()));
    if (auto made = vfs.mkdir_all_as(info, user, now); !made)
        return std::unexpected(err(made.error()));

    // 5-6. A free trashed name.
    std::string base = base_name(target);
    std::string name;
    // The first copy keeps its base name and later ones are numbered from 2: "a.txt", "a.txt.2",
    // up to "a.txt.999". Both halves of the pair must be free, since a leftover record would
    // otherwise be overwritten and a leftover item would collide with the move.
    for (int n = 1; n <= 999; ++n) {
        std::string candidate = n == 1 ? base : fmt::format("{}.{}", base, n);
        if (!vfs.metadata(files + "/" + candidate, false) && !vfs.metadata(record_path(home, candidate), false)) {
            name = std::move(candidate);
            break;
        }
    }
    if (name.empty())
        return std::unexpected("cannot trash '" + target + "': too many copies of '" + base + "'");

    // 7-9. The record first, then the move; a failed move takes the record back,
    //      so the item is never left unrecorded in the trash nor lost.
    std::string record = fmt::format("[Trash Info]\nPath={}\nDeletionDate={}\n", encode(target), stamp(now));
    std::string record_file = record_path(home, name);
    if (auto written = vfs.write_as(record_file, Bytes(record.begin(), record.end()), user, now); !written)
        return std::unexpected(err(written.error()));
    if (auto moved = vfs.rename_as(target, files + "/" + name, user); !moved) {
        (void)vfs.remove_as(record_file, false, user);
        return std::unexpected(err(moved.error()));
    }

    // 10. The name.
    return name;
}

// Only the records are consulted, so an entry may be returned whose item no longer exists, and an
// item without a record does not appear. Records that cannot be read, or that give no original
// path, are skipped without an error.
std::vector<TrashEntry> list(const Vfs& vfs, std::string_view home)
{
    std::vector<TrashEntry> entries;
    std::string info = info_dir(home);
    auto names = vfs.list(info);
    // A home where nothing was ever trashed may have no info directory; that counts as an empty
    // trash.
    if (!names)
        return entries;
    for (const auto& file : *names) {
        if (file.size() < suffix.size() || !file.ends_with(suffix))
            continue;
        auto bytes = vfs.read(info + "/" + file);
        if (!bytes)
            continue;
        std::string text = utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), utf8::Replace::each_byte);
        std::string original;
        std::string deleted;
        std::string_view rest = text;
        while (!rest.empty()) {
            // For a last line without a newline, cut is npos: substr then takes all that remains,
            // and rest becomes empty, which ends the loop.
            auto cut = rest.find('\n');
            std::string_view line = rest.substr(0, cut);
            rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
            if (cut != std::string_view::npos && line.ends_with('\r'))
                line.remove_suffix(1);
            // The section header and unknown keys are ignored, and if a key is repeated its last
            // line wins. The numbers 5 and 13 are the lengths of the two prefixes and must change
            // with them.
            if (line.starts_with("Path="))
                original = decode(line.substr(5));
            else if (line.starts_with("DeletionDate="))
                deleted = std::string(ascii::trim(line.substr(13)));
        }
        std::string name = file.substr(0, file.size() - suffix.size());
        // File names in the info directory are not bound to come from put: "...trashinfo" would
        // give the name "..", and empty would then remove the parent of the files directory
        // recursively.
        if (original.empty() || !usable_name(name))
            continue;
        // Built before the entry because name is moved from in the next statement.
        std::string path = files_dir(home) + "/" + name;
        entries.push_back({ std::move(name), std::move(original), std::move(deleted), std::move(path) });
    }
    return entries;
}

std::uint64_t empty(Vfs& vfs, std::string_view user, std::string_view home)
{
    // 1-2. Every listed entry: its item, then its record. An item that could not be
    //      removed keeps its record, and only entries really gone are counted.
    std::uint64_t removed = 0;
    // list has finished reading before the loop starts, so deleting records here does not disturb
    // the iteration.
    for (const auto& entry : list(vfs, home)) {
        // A record whose item is already missing goes straight to the removal of the record and is
        // counted as well.
        if (vfs.metadata(entry.path, false))
            (void)vfs.remove_as(entry.path, true, user);
        if (vfs.metadata(entry.path, false))
            continue;
        if (vfs.remove_as(record_path(home, entry.name), false, user))
            ++removed;
    }

    // 3. Items without a record.
    std::string files = files_dir(home);
    // This runs after the recorded entries and adds nothing to the count, so the result can be 0
    // even though items were deleted here.
    if (auto names = vfs.list(files)) {
        for (const auto& name : *names)
            (void)vfs.remove_as(files + "/" + name, true, user);
    }
    return removed;
}

// Returns the path restored to. The record is deleted only after the move has succeeded, so a
// failed move leaves the entry listed.
std::expected<std::string, std::string> restore(Vfs& vfs, std::string_view user, std::string_view home,
    const TrashEntry& entry, bool force, std::uint64_t now)
{
    // 0. A record can name anything: only an item of the files directory is moved,
    //    and only to a canonical absolute path outside the trash, other than "/"
    //    (replaced there with `force`).
    const std::string& original = entry.original;
    std::string root = trash_root(home);
    // Requiring the path to equal its normalized form rejects "/a/../b" and "/a/", so the text
    // comparisons with the trash root that follow cannot be bypassed by another spelling.
    if (!usable_name(entry.name) || !original.starts_with('/') || normalize_path("/", original) != original || original == "/"
        || original == root || original.starts_with(root + "/"))
        return std::unexpected("cannot restore '" + original + "': the trash record names an unusable path");

    // 1. An existing destination.
    if (vfs.metadata(original, false)) {
        if (!force)
            return std::unexpected("cannot restore '" + original + "': destination already exists");
        if (auto removed = vfs.remove_as(original, true, user); !removed)
            return std::unexpected(err(removed.error()));
    }

    // 2. The parent directory.
    std::string parent_dir = parent(original);
    // The original folder may have been deleted since, so missing parents are created again before
    // the move.
    if (!vfs.metadata(parent_dir, true)) {
        if (auto made = vfs.mkdir_all_as(parent_dir, user, now); !made)
            return std::unexpected(err(made.error()));
    }

    // 3-5. The move, then the record.
    if (auto moved = vfs.rename_as(entry.path, original, user); !moved)
        return std::unexpected(err(moved.error()));
    (void)vfs.remove_as(record_path(home, entry.name), false, user);
    return original;
}

// Exact matches on the original path or trashed name take precedence over looser ones. With
// /home/ana/a.txt trashed twice, as "a.txt" and "a.txt.2", the query "a.txt" finds just the first
// by its name, while the full path finds both. An empty query selects everything.
std::vector<TrashEntry> matching(const Vfs& vfs, std::string_view home, std::string_view query)
{
    auto entries = list(vfs, home);
    if (query.empty())
        return entries;
    std::vector<TrashEntry> exact;
    for (const auto& entry : entries) {
        if (entry.original == query || entry.name == query)
            exact.push_back(entry);
    }
    if (!exact.empty())
        return exact;
    // The fallback compares last components only, so a path that matches no record exactly can
    // still find an entry of the same base name from another folder. The wildcard is tried against
    // that component, not the full path.
    std::string query_base = base_name(query);
    std::vector<TrashEntry> out;
    for (const auto& entry : entries) {
        std::string base = base_name(entry.original);
        if (base == query_base || wildcard(query, base))
            out.push_back(entry);
    }
    return out;
}

CommandOutcome command(Computer& computer, std::string_view name, std::span<const std::string> words,
    std::uint64_t now)
{
    // 1. gio trash maps onto the trash- names.
    std::string command_name(name);
    std::vector<std::string> args(words.begin(), words.end());
    if (name == "gio") {
        if (args.empty())
            return std::unexpected(Fail::usage("gio: missing subcommand; this world implements `gio trash`"));
        if (args[0] != "trash")
            return std::unexpected(Fail::usage(
                "gio: unsupported subcommand `" + args[0] + "`; this world models `gio open` and `gio trash`"));
        std::string second = args.size() > 1 ? args[1] : "";
        // The option is recognised only directly after "trash". Dropping its two dashes gives the
        // command name, "--list" becoming "trash-list", and both words are removed so that the
        // branches below see just their own arguments.
        if (second == "--list" || second == "--empty" || second == "--restore") {
            command_name = "trash-" + second.substr(2);
            args.erase(args.begin(), args.begin() + 2);
        } else {
            command_name = "trash-put";
            args.erase(args.begin());
        }
    }

    // 2. The home directory.
    std::string home = home_of(computer);
    auto& vfs = computer.vfs;

    // 3. By name.
    if (command_name == "trash" || command_name == "trash-put") {
        static constexpr std::array<LongOption, 2> long_options = { { { "verbose", U'v' }, { "force", U'f' } } };
        auto parsed = HV_TRY(options(command_name, args, U"vf", U"", long_options));
        if (parsed.operands.empty())
            return std::unexpected(Fail::usage(command_name + ": missing operand"));
        bool force = has_option(parsed, U'f');
        bool verbose = has_option(parsed, U'v');
        std::string out;
        for (const auto& operand : parsed.operands) {
            auto trashed = put(vfs, computer.user, home, normalize_path(computer.cwd, operand), now);
            // With force any failure is skipped silently, not just a missing file. Without it the
            // first failure ends the command; operands handled before it stay in the trash, and
            // their output is passed along with the error.
            if (!trashed) {
                if (force)
                    continue;
                return std::unexpected(fail_after(command_name, out, Fail::from(trashed.error())));
            }
            if (verbose)
                out += "trashed '" + operand + "' as '" + files_dir(home) + "/" + *trashed + "'\n";
        }
        return out;
    }
    if (command_name == "trash-list") {
        static constexpr std::array<LongOption, 1> long_options = { { { "json", U'J' } } };
        auto parsed = HV_TRY(options("trash-list", args, U"J", U"", long_options));
        if (!parsed.operands.empty())
            return std::unexpected(Fail::usage("trash-list: unexpected operand '" + parsed.operands[0] + "'"));
        auto entries = list(vfs, home);
        std::string out;
        if (has_option(parsed, U'J')) {
            for (const auto& entry : entries) {
                // An object is never empty text, so an empty out reliably marks the first element,
                // which takes no comma.
                out += out.empty() ? "" : ",";
                out += "{\"name\":" + json_string(entry.name) + ",\"original\":" + json_string(entry.original)
                    + ",\"deleted\":" + json_string(entry.deleted) + ",\"path\":" + json_string(entry.path) + "}";
            }
            return "[" + out + "]\n";
        }
        for (const auto& entry : entries) {
            std::string date = entry.deleted;
            std::ranges::replace(date, 'T', ' ');
            out += date + " " + entry.original + "\n";
        }
        return out;
    }
    if (command_name == "trash-empty") {
        static constexpr std::array<LongOption, 1> long_options = { { { "force", U'f' } } };
        auto parsed = HV_TRY(options("trash-empty", args, U"f", U"", long_options));
        if (!parsed.operands.empty())
            return std::unexpected(Fail::usage("trash-empty: an age operand ('" + parsed.operands[0]
                + "') is not implemented; `trash-empty` with no operand empties the whole trash"));
        std::uint64_t count = empty(vfs, computer.user, home);
        if (count == 0)
            return std::string();
        return fmt::format("emptied {} item{}\n", count, count == 1 ? "" : "s");
    }
    if (command_name == "trash-restore") {
        static constexpr std::array<LongOption, 3> long_options = { {
            { "all", U'a' },
            { "force", U'f' },
            { "overwrite", U'f' },
        } };
        auto parsed = HV_TRY(options("trash-restore", args, U"af", U"", long_options));
        bool all = has_option(parsed, U'a');
        bool force = has_option(parsed, U'f');
        std::string query = parsed.operands.empty() ? "" : parsed.operands[0];
        // A query with a slash is made absolute to compare with the recorded paths: from
        // /home/ana, "./a.txt" becomes "/home/ana/a.txt". A bare word is left alone so it can
        // match a trashed name, a base name or a pattern.
        if (query.find('/') != std::string::npos)
            query = normalize_path(computer.cwd, query);
        if (query.empty() && !all)
            return std::unexpected(Fail::usage(
                "trash-restore: name what to restore (an original path, a basename or a pattern), or pass --all"));
        auto found = matching(vfs, home, query);
        if (found.empty())
            return std::unexpected(Fail::from("trash-restore: nothing in the trash matches '" + query + "'"));
        // Several matches are refused before anything is moved. The trashed names are shown
        // because they are unique and, given as the query, tell apart copies with the same
        // original path.
        if (found.size() > 1 && !all) {
            std::string message = "trash-restore: more than one entry matches; name one of:\n";
            for (const auto& entry : found)
                message += "  " + entry.original + " (" + entry.name + ")\n";
            return std::unexpected(Fail::from(message));
        }
        std::string out;
        // Entries are restored one by one and the first failure stops the loop, leaving earlier
        // ones restored. Two copies with the same original path collide here: the second finds the
        // first at its destination and fails, or replaces it when force is set.
        for (const auto& entry : found) {
            auto restored = restore(vfs, computer.user, home, entry, force, now);
            if (!restored)
                return std::unexpected(
                    fail_after("trash-restore", out, Fail::from("trash-restore: " + restored.error())));
            out += "restored '" + *restored + "'\n";
        }
        return out;
    }
    return std::unexpected(Fail::usage(command_name + ": not a trash command"));
}

} // namespace hv::commands::files::trash
