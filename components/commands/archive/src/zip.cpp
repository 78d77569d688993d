/*
 * Packs files into a zip archive, or lists and unpacks one, depending on the command name. Packing
 * gathers ZipEntry records from the operands, keeps a running total of the archive's size and
 * writes the result in one call. Unpacking gets its entries from read_zip, picks those named and
 * either prints them or passes them to extract(). The picked entries are pointers into a vector
 * owned by run_unzip and must not outlive it. Extraction works entry by entry, so an error leaves
 * the earlier ones on disk.
 */
#include "hv/commands/archive/zip.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>

#include "archive_common.hpp"
#include "hv/base/try.hpp"
#include "hv/command/options.hpp"
#include "hv/command/pattern.hpp"
#include "hv/commands/archive/tar_format.hpp"
#include "hv/commands/archive/zip_format.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::archive {

using namespace computer;
using namespace command;

namespace {

// These tables only map long names to letters. Whether a letter takes a value is decided by the
// two strings passed to options(), where only the d of unzip does.
constexpr std::array<LongOption, 2> zip_options = { { { "recurse-paths", U'r' }, { "quiet", U'q' } } };
constexpr std::array<LongOption, 4> unzip_options = { {
    { "list", U'l' },
    { "overwrite", U'o' },
    { "quiet", U'q' },
    { "directory", U'd' },
} };

// Everything is gathered in memory before the single write, so a failure on the way leaves an
// older archive as it was.
CommandOutcome run_zip(Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1-2. Options, an archive and at least one file.
    auto parsed = HV_TRY(options("zip", words, U"rq", U"", zip_options));
    bool recurse = has_option(parsed, U'r');
    bool quiet = has_option(parsed, U'q');
    // The first operand is the archive and the rest are files, hence at least two.
    if (parsed.operands.size() < 2)
        return std::unexpected(Fail::usage("zip: ARCHIVE and at least one FILE are required"));

    // 3. The archive's name always ends in ".zip".
    std::string archive_name = parsed.operands[0];
    // The test is case-sensitive: "a" becomes "a.zip", "a.zip" stays, and "a.ZIP" becomes
    // "a.ZIP.zip".
    if (!archive_name.ends_with(".zip"))
        archive_name += ".zip";
    std::string archive = normalize_path(computer.cwd, archive_name);

    // 4. Each further operand, with what lies below it under -r that the user may read.
    std::string out;
    std::vector<ZipEntry> entries;
    std::vector<std::string> refused;
    // What the archive will take, so that an archive past the largest file is
    // refused while its entries are gathered, before they fill memory.
    std::uint64_t archive_size = zip_archive_base();
    for (std::size_t i = 1; i < parsed.operands.size(); ++i) {
        const std::string& operand = parsed.operands[i];
        // The same cleaning as for tar: "./docs/" becomes "docs", while "/" and "." leave nothing
        // and are refused.
        std::string name = member_name(operand);
        if (name.empty())
            return std::unexpected(Fail::usage(fmt::format("zip: {}: not a valid member name", operand)));
        std::string root = normalize_path(computer.cwd, operand);
        // Looks at the link itself, so a link with a missing target is still accepted as an
        // operand.
        auto root_metadata = computer.vfs.metadata(root, false);
        if (!root_metadata)
            return std::unexpected(Fail::from(fmt::format("zip: {}: No such file or directory", operand)));

        std::vector<std::string> paths;
        // Without -r a directory is stored as a single entry without its contents. A link to a
        // directory is not walked even under -r; it is stored as a link.
        if (recurse && root_metadata->is_dir && !root_metadata->is_symlink) {
            auto nodes = walk_tree_readable(computer, root);
            // Must run before the loop below, which moves the paths out of the nodes.
            note_unreadable(computer, nodes, refused);
            for (auto& node : nodes)
                paths.push_back(std::move(node.path));
        } else {
            paths.push_back(root);
        }

        for (const auto& path : paths) {
            // The paths begin with root, so cutting its length leaves the part below the operand:
            // with root "/w/docs", "/w/docs/a.txt" gives "a.txt" and is named "docs/a.txt". For
            // root itself nothing is left and the bare name is used.
            std::string_view rest = std::string_view(path).substr(root.size());
            while (rest.starts_with('/'))
                rest.remove_prefix(1);
            ZipEntry entry;
            entry.name = rest.empty() ? name : name + "/" + std::string(rest);
            auto metadata = computer.vfs.metadata(path, false);
            if (!metadata)
                return std::unexpected(Fail::from(metadata.error()));
            if (metadata->is_symlink) {
                // A link is stored as a file holding its target text.
                auto target = computer.vfs.read_link(path);
                if (!target)
                    return std::unexpected(Fail::from(target.error()));
                // The mode stored below keeps only permission bits, so nothing marks this entry as
                // a link. extract() has no case for links and writes such an entry as an ordinary
                // file.
                entry.data = to_bytes(*target);
            } else if (metadata->is_dir) {
                // The trailing slash is how a zip archive marks a directory, and it counts towards
                // the name length checked below.
                entry.name += '/';
                entry.is_dir = true;
            } else {
                // vfs.read takes no user, so the right to read is tested separately beforehand. A
                // refusal here ends the run, unlike the nodes collected in refused.
                auto access = computer.vfs.check_access(path, computer.user, true, false, false);
                if (!access)
                    return std::unexpected(Fail::from(fmt::format("zip: {}: {}", entry.name, access.error().display())));
                auto data = computer.vfs.read(path);
                if (!data)
                    return std::unexpected(Fail::from(fmt::format("zip: {}: {}", entry.name, data.error().display())));
                entry.data = std::move(*data);
            }
            // The format's 16-bit fields: refused rather than written wrapped.
            if (entries.size() == max_zip_entries)
                return std::unexpected(Fail::from(fmt::format(
                    "zip: {}: too many entries (a zip archive holds at most {})", archive_name, max_zip_entries)));
            // The limit is in bytes and covers the whole stored name, including the part below the
            // operand, although the message shows the operand.
            if (entry.name.size() > max_zip_name)
                return std::unexpected(Fail::from(fmt::format(
                    "zip: {}: name too long (a zip archive holds names of at most {} bytes)", operand, max_zip_name)));
            // Counted only now that name and data are final. The sum starts from
            // zip_archive_base(), so it covers more than the entries. At most the current file has
            // been read beyond the limit when the test below fails.
            archive_size += zip_entry_bytes(entry);
            if (archive_size > max_file_size)
                return std::unexpected(Fail::from(
                    fmt::format("zip: {}: {}", archive_name, VfsError::file_too_large(archive).display())));
            // The text is fixed and not computed from the entry.
            if (!quiet)
                out += fmt::format("  adding: {} (stored 0%)\n", entry.name);
            // The time stays in file system ticks, as extract() and listing() expect; tar's Member
            // holds Unix seconds instead.
            entry.mtime = metadata->modified;
            entry.mode = metadata->mode & 07777;
            entry.size = entry.data.size();
            entries.push_back(std::move(entry));
        }
    }

    // 5. The archive, replaced whole.
    if (auto written = computer.vfs.write_as(archive, write_zip(entries), computer.user, now); !written)
        return std::unexpected(Fail::from(fmt::format("zip: {}: {}", archive_name, written.error().display())));
    // Paths the user may not read are reported here, although the archive has been written without
    // them.
    return with_unreadable("zip", std::move(refused), std::move(out));
}

// Builds the table from size, time and name alone, which is why entries read without expanding
// their data are enough.
std::string listing(std::span<const ZipEntry* const> selected)
{
    std::string out = "  Length      Date    Time    Name\n---------  ---------- -----   ----\n";
    std::uint64_t total = 0;
    for (const ZipEntry* entry : selected) {
        out += fmt::format("{:>9}  {}   {}\n", entry->size, minute_text(entry->mtime), entry->name);
        total += entry->size;
    }
    out += "---------                     -------\n";
    // The 9-column total and 21 spaces make 30 columns, which puts the file count under the Name
    // heading. A total of more than nine digits shifts it to the right.
    out += fmt::format("{:>9}{}{} file{}\n", total, std::string(21, ' '), selected.size(),
        selected.size() == 1 ? "" : "s");
    return out;
}

// Whether an entry name would land outside the destination: absolute, with a
// drive letter, or with a ".." component under either separator.
bool escapes(std::string_view name)
{
    // The raw name is tested, ahead of normalize_path, which may resolve the very parts looked for
    // here. "/x", "\x", "C:x" and "a/../x" are all refused, even where the last would end up
    // inside the destination.
    return name.starts_with('/') || name.starts_with('\\') || has_drive_letter(name) || has_parent_component(name);
}

// out arrives with the text printed so far and is returned with a line added per entry unless
// quiet is set. The first entry that is refused or fails ends the run, and the collected text is
// then lost.
CommandOutcome extract(Computer& computer, std::span<const ZipEntry* const> selected, std::string_view destination,
    bool overwrite, bool quiet, std::string out, std::uint64_t now)
{
    const std::string& user = computer.user;
    for (const ZipEntry* entry : selected) {
        // 1-2. The path, inside the destination and reached through no symbolic link.
        if (escapes(entry->name))
            return std::unexpected(Fail::from(fmt::format("unzip: {}: refusing a member that escapes the destination",
                entry->name)));
        std::string path = normalize_path(destination, entry->name);
        // Tested for each entry just before it is written, against the tree as earlier entries
        // have left it.
        if (auto link = link_on_the_way(computer.vfs, destination, path, entry->is_dir)) {
            return std::unexpected(Fail::from(fmt::format("unzip: {}: refusing to extract through the symbolic link {}",
                entry->name, *link)));
        }

        // 3. A directory.
        if (entry->is_dir) {
            if (!quiet)
                out += fmt::format("   creating: {}\n", entry->name);
            // The entry's own time is passed where other calls pass now. This branch comes before
            // the overwrite test, so an existing directory does not call for -o.
            if (auto made = computer.vfs.mkdir_all_as(path, user, entry->mtime); !made)
                return std::unexpected(Fail::from(fmt::format("unzip: {}: {}", entry->name, made.error().display())));
            (void)computer.vfs.chmod_as(path, entry->mode, user);
            continue;
        }

        // 4. A file: an existing node (a dangling link too) needs -o, and a link
        // is replaced rather than written through.
        auto existing = computer.vfs.metadata(path, false);
        // Without -o the first existing file stops the extraction instead of being skipped, and
        // the files before it stay extracted.
        if (existing && !overwrite)
            return std::unexpected(Fail::from(fmt::format("unzip: {} already exists; use -o to overwrite", entry->name)));
        // Only a link is removed beforehand. An ordinary file is left for write_as to overwrite,
        // whereas tar_extract removes whatever it finds.
        if (existing && existing->is_symlink) {
            if (auto removed = computer.vfs.remove_as(path, false, user); !removed)
                return std::unexpected(Fail::from(fmt::format("unzip: {}: {}", entry->name,
                    removed.error().display())));
        }
        // An archive may hold "a/b.txt" without an entry for "a/", so the parents are made here,
        // with the current time.
        if (auto made = computer.vfs.mkdir_all_as(path_directory(path), user, now); !made)
            return std::unexpected(Fail::from(fmt::format("unzip: {}: {}", entry->name, made.error().display())));
        // Both words are ten characters wide, the leading space included, so the names line up.
        if (!quiet)
            out += fmt::format("  {}: {}\n", entry->deflated ? " inflating" : "extracting", entry->name);
        if (auto written = computer.vfs.write_as(path, entry->data, user, entry->mtime); !written)
            return std::unexpected(Fail::from(fmt::format("unzip: {}: {}", entry->name, written.error().display())));
        // Times before the mode: a read-only mode would refuse the times.
        (void)computer.vfs.set_times_as(path, entry->mtime, entry->mtime, user, now, true);
        (void)computer.vfs.chmod_as(path, entry->mode, user);
    }
    return out;
}

// Listing and extraction share everything up to the choice of entries. -l wins when other options
// are given with it.
CommandOutcome run_unzip(Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1. Options and the archive operand.
    auto parsed = HV_TRY(options("unzip", words, U"loq", U"d", unzip_options));
    if (parsed.operands.empty())
        return std::unexpected(Fail::usage("unzip: an ARCHIVE is required"));
    bool list = has_option(parsed, U'l');
    bool overwrite = has_option(parsed, U'o');
    bool quiet = has_option(parsed, U'q');
    std::optional<std::string> directory;
    for (const auto& [letter, value] : parsed.options) {
        if (letter == U'd')
            directory = value;
    }
    const std::string& typed = parsed.operands[0];

    // 2. The archive's bytes, as the user.
    std::string archive = normalize_path(computer.cwd, typed);
    auto access = computer.vfs.check_access(archive, computer.user, true, false, false);
    // A denied check is turned into the same result type as a failed read, so both reach the one
    // message below.
    auto bytes = access ? computer.vfs.read(archive) : VfsResult<Bytes>(std::unexpected(access.error()));
    if (!bytes)
        return std::unexpected(Fail::from(fmt::format("unzip: cannot find or open {0}, {0}.zip or {0}.ZIP.", typed)));

    // 3. Its entries: a listing expands nothing; extraction expands within the bound.
    auto entries = read_zip(*bytes, list ? ZipRead::ListOnly : ZipRead::Expand, max_archive_output);
    if (!entries)
        return std::unexpected(Fail::from(fmt::format("unzip: {}: {}", typed, entries.error())));

    // 4. The entries named by further operands, in archive order, or all.
    std::vector<const ZipEntry*> selected;
    // The stored pointers stay valid because entries is not changed from here on.
    for (const auto& entry : *entries) {
        // With the archive as sole operand everything is taken. Otherwise the stored name must
        // match exactly: "docs" selects neither "docs/" nor "docs/a.txt". The search starts at the
        // second operand so that the archive's own name is not taken for an entry.
        bool named = parsed.operands.size() == 1
            || std::find(parsed.operands.begin() + 1, parsed.operands.end(), entry.name) != parsed.operands.end();
        if (named)
            selected.push_back(&entry);
    }

    // 5-6. The listing.
    std::string out = fmt::format("Archive:  {}\n", archive);
    // Returns before the destination is made, so a listing changes nothing on disk. -q has no
    // effect on it, because the heading is cleared only further down.
    if (list)
        return out + listing(selected);

    // 7-9. Extraction into the destination.
    std::string destination = computer.cwd;
    // The directory given with -d is made even if no entry was selected. Without -d the current
    // directory is used as it is.
    if (directory) {
        destination = normalize_path(computer.cwd, *directory);
        if (auto made = computer.vfs.mkdir_all_as(destination, computer.user, now); !made)
            return std::unexpected(Fail::from(fmt::format("unzip: {}: {}", destination, made.error().display())));
    }
    // Drops the "Archive:" heading, so a quiet extraction that succeeds returns no text.
    if (quiet)
        out.clear();
    return extract(computer, selected, destination, overwrite, quiet, std::move(out), now);
}

} // namespace

// Anything other than "zip" is handled as unzip, so callers should pass one of these two names.
CommandOutcome zip(Computer& computer, std::string_view command, std::span<const std::string> words, std::uint64_t now)
{
    if (command == "zip")
        return run_zip(computer, words, now);
    return run_unzip(computer, words, now);
}

} // namespace hv::commands::archive
