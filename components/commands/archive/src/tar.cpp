/*
 * Creates, lists and extracts tar archives inside the computer's virtual file system. tar()
 * settles the mode and the paths; create() turns a tree walk into Member records for write_tar,
 * while listing and extraction both start from the Members that read_members obtains through
 * read_tar. Archives are built and parsed whole in memory, so a failure while gathering leaves an
 * existing archive untouched. Extraction changes the tree member by member instead, and a failure
 * part way leaves the earlier members in place.
 */
#include "hv/commands/archive/tar.hpp"

#include "hv/base/decimal.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "archive_common.hpp"
#include "hv/base/try.hpp"
#include "hv/command/options.hpp"
#include "hv/command/pattern.hpp"
#include "hv/computer/computer.hpp"
#include "hv/zlib/buffer.hpp"
#include "hv/zlib/deflate.hpp"

namespace hv::commands::archive {

using namespace computer;
using namespace command;

namespace {

// The letter of --strip-components, which has no short form.
constexpr char32_t strip_letter = 0xF0001;

// Several names share a letter, so tar() needs to test letters only. --extract and --get both
// become x, which the mode set there holds once even if both are given.
constexpr std::array<LongOption, 11> long_options = { {
    { "create", U'c' },
    { "extract", U'x' },
    { "get", U'x' },
    { "list", U't' },
    { "file", U'f' },
    { "verbose", U'v' },
    { "gzip", U'z' },
    { "gunzip", U'z' },
    { "ungzip", U'z' },
    { "directory", U'C' },
    { "strip-components", strip_letter },
} };

// A file's bytes when the user may read it.
VfsResult<Bytes> read_checked(const Computer& computer, std::string_view path)
{
    // vfs.read takes no user, so the permission test has to come first; without it the file would
    // be read regardless of computer.user.
    if (auto access = computer.vfs.check_access(path, computer.user, true, false, false); !access)
        return std::unexpected(access.error());
    return computer.vfs.read(path);
}

// Members follow the order of the operands and, within one operand, the order of the walk. The
// result carries the verbose listing and the paths that could not be read.
CommandOutcome create(Computer& computer, std::span<const std::string> operands, const std::string& archive,
    const std::string& base, bool verbose, bool gzip, std::uint64_t now)
{
    // 1-2. Something to archive, from a directory that exists.
    if (operands.empty())
        return std::unexpected(Fail::usage("tar: cowardly refusing to create an empty archive"));
    // The flag true looks through a symbolic link, so a link to a directory can serve as the base.
    auto base_metadata = computer.vfs.metadata(base, true);
    if (!base_metadata || !base_metadata->is_dir)
        return std::unexpected(Fail::from(fmt::format("tar: {}: Cannot chdir: No such file or directory", base)));

    // 3. Each operand with everything below it that the user may read.
    std::string listing;
    std::vector<Member> members;
    std::vector<std::string> refused;
    for (const auto& operand : operands) {
        // An operand such as "/" or "./" has no component left after cleaning and is refused,
        // since its member would have no name.
        std::string name = member_name(operand);
        if (name.empty())
            return std::unexpected(Fail::usage(fmt::format("tar: {}: not a valid member name", operand)));
        std::string root = normalize_path(base, operand);
        // Either answer is enough: the second query looks at the link itself, so a link whose
        // target is missing can still be archived.
        if (!computer.vfs.lookup(root, true) && !computer.vfs.metadata(root, false))
            return std::unexpected(Fail::from(fmt::format("tar: {}: Cannot stat: No such file or directory", operand)));

        auto nodes = walk_tree_readable(computer, root);
        // Unreadable nodes do not stop the run. They collect in refused across all operands and
        // are reported after the archive has been written.
        note_unreadable(computer, nodes, refused);
        for (const auto& node : nodes) {
            // The member name is the cleaned operand plus the node's path below root, which relies
            // on each node path beginning with root. With root "/home/u/docs" and name "docs", the
            // node "/home/u/docs/a/b" leaves "/a/b", then "a/b", and is stored as "docs/a/b"; the
            // root node leaves nothing and is stored as "docs".
            std::string_view rest = std::string_view(node.path).substr(root.size());
            while (rest.starts_with('/'))
                rest.remove_prefix(1);
            Member member;
            member.name = rest.empty() ? name : name + "/" + std::string(rest);

            auto metadata = computer.vfs.metadata(node.path, false);
            if (!metadata)
                return std::unexpected(Fail::from(metadata.error()));
            // The link test comes before the directory test, so a link is stored as a link
            // whatever it points to. Links and directories keep empty data, hence size 0.
            if (metadata->is_symlink) {
                auto target = computer.vfs.read_link(node.path);
                if (!target)
                    return std::unexpected(Fail::from(target.error()));
                member.linkname = std::move(*target);
                member.typeflag = '2';
            } else if (metadata->is_dir) {
                member.name += '/';
                member.typeflag = '5';
            } else {
                // One failed read gives up the whole archive. Nothing has been written at this
                // point.
                auto data = read_checked(computer, node.path);
                if (!data)
                    return std::unexpected(Fail::from(fmt::format("tar: {}: Cannot read: {}", member.name,
                        data.error().display())));
                member.data = std::move(*data);
                member.typeflag = '0';
            }
            // Done after the branches above, so that a directory is listed with its trailing
            // slash.
            if (verbose)
                listing += member.name + "\n";
            member.uname = metadata->owner;
            member.gname = metadata->group;
            // This copy of the size is what tar_list prints; write_member takes the length from
            // data itself.
            member.size = member.data.size();
            // Members carry Unix seconds, as the tar header does, while the file system counts in
            // its own ticks. tar_extract turns the value back with tick_of_unix.
            member.mtime = unix_seconds(metadata->modified);
            member.mode = metadata->mode & 07777;
            members.push_back(std::move(member));
        }
    }

    // 4-6. Write the archive once.
    Bytes bytes = HV_TRY(write_tar(members));
    // The gzip header gets the time of this run, not that of a member, cut to the 32 bits the
    // format has for it.
    if (gzip)
        bytes = gzip_member(bytes, static_cast<std::uint32_t>(unix_seconds(now)));
    // All sources were read before this write, so an older archive lying inside the archived tree
    // is stored with its old contents.
    if (auto written = computer.vfs.write_as(archive, bytes, computer.user, now); !written)
        return std::unexpected(Fail::from(fmt::format("tar: {}: Cannot write: {}", archive, written.error().display())));
    return with_unreadable("tar", std::move(refused), std::move(listing));
}

// archive is the resolved path that gets opened; typed is the user's own spelling and serves only
// the messages. Compression is taken from the gzip flag and is not detected from the bytes.
std::expected<std::vector<Member>, Fail> read_members(const Computer& computer, const std::string& archive,
    std::string_view typed, bool gzip)
{
    auto bytes = read_checked(computer, archive);
    if (!bytes)
        return std::unexpected(Fail::from(fmt::format("tar: {}: Cannot open: No such file or directory", typed)));
    if (gzip) {
        auto plain = gunzip_bytes(*bytes);
        if (!plain)
            return std::unexpected(Fail::from(fmt::format("tar: {}: {}", typed, plain.error())));
        // The compressed bytes are replaced here. read_tar copies what it needs into the members,
        // so they stay valid once this local buffer is gone.
        bytes = std::move(*plain);
    }
    return read_tar(*bytes);
}

// A directory whose mode and times must wait until its contents exist: a mode without write
// permission would block the files still to come, and adding them could change its times.
struct PendingDirectory {
    std::string path;
    std::uint16_t mode = 0;
    std::uint64_t tick = 0;

    // The path leads the key, so a parent, whose path is a prefix of its children's, sorts before
    // them. Equal paths are ordered by mode, then by tick.
    auto key() const { return std::tie(path, mode, tick); }
};

} // namespace

Bytes gzip_member(std::span<const std::uint8_t> bytes, std::uint32_t time)
{
    // In zlib's terms 31 is a 15-bit window plus 16, which asks for a gzip wrapper rather than a
    // zlib one. The other settings are level 6 and memory level 8.
    auto state = HV_MUST(zlib::deflate::State::create(6, 31, 8, zlib::deflate::Z_DEFAULT_STRATEGY, false));
    zlib::deflate::GzHeader header;
    header.time = time;
    header.os = 3;
    // The header has to be set before the first deflate call, because that call starts the output
    // with it.
    HV_MUST(state.set_header(std::move(header)));
    constexpr std::array<std::uint64_t, 1> limits = { 1048576 };
    std::uint64_t cursor = 0;
    return HV_MUST(zlib::deflate_all(state, bytes, zlib::deflate::Z_FINISH, limits, cursor));
}

// Output is bounded by max_archive_output, so a small input cannot expand without limit. Errors
// come back as bare text, and read_members adds the command and archive name.
std::expected<Bytes, std::string> gunzip_bytes(std::span<const std::uint8_t> bytes)
{
    auto output = zlib::gunzip_members(bytes, max_archive_output);
    if (output)
        return std::move(*output);
    const auto& error = output.error();
    // A data error can also mean damage further on in the stream. Only a message that mentions the
    // header shows that the input was not gzip to begin with.
    if (error.kind == zlib::ZError::Kind::Data && error.data_message.find("header") != std::string::npos)
        return std::unexpected(std::string("not in gzip format"));
    if (error.kind == zlib::ZError::Kind::Buf)
        return std::unexpected(std::string("unexpected end of file"));
    return std::unexpected(error.message());
}

// Two passes: the widest size has to be known before the first line is formatted. Sizes 7 and 1234
// give width 4, so the 7 is printed with three spaces before it.
std::string tar_list(std::span<const Member> members, bool verbose)
{
    std::string out;
    std::size_t width = 0;
    for (const auto& member : members)
        width = std::max(width, std::to_string(member.size).size());
    for (const auto& member : members) {
        if (verbose) {
            // The size placeholder takes two arguments, member.size and then width, so the
            // argument order matters here.
            out += fmt::format("{} {}/{} {:>{}} {} ", mode_string(member.mode, member.typeflag == '5',
                member.typeflag == '2'), member.uname, member.gname, member.size, width,
                minute_text(tick_of_unix(member.mtime)));
        }
        out += member.name;
        if (verbose && member.typeflag == '2')
            out += " -> " + member.linkname;
        out += '\n';
    }
    return out;
}

// The checks for a member come before its first change to the tree. Results of setting modes and
// times are dropped, so a refusal there does not fail the extraction.
CommandOutcome tar_extract(Computer& computer, std::span<const Member> members, std::string_view base,
    std::uint64_t strip, bool verbose, std::uint64_t now)
{
    std::string listing;
    std::vector<PendingDirectory> directories;
    const std::string& user = computer.user;
    for (const auto& member : members) {
        // 1. No member climbs out of the base directory, under either separator.
        if (has_parent_component(member.name))
            return std::unexpected(Fail::from(fmt::format("tar: {}: Contains '..'; member not extracted", member.name)));

        // 2. The components left after stripping; none left skips the member.
        auto components = name_components(member.name);
        // With strip 1, "a/b/c.txt" becomes "b/c.txt"; with strip 3 it is skipped. Past this test
        // strip is below the component count, so the cast in the loop loses nothing. The '..'
        // check has already run, so it refuses even a member that stripping would drop.
        if (components.size() <= strip)
            continue;
        std::string rel;
        for (std::size_t i = static_cast<std::size_t>(strip); i < components.size(); ++i) {
            if (!rel.empty())
                rel += '/';
            rel += components[i];
        }
        // A drive letter would make the name absolute.
        if (has_drive_letter(rel))
            return std::unexpected(Fail::from(fmt::format("tar: {}: Contains a drive letter; member not extracted",
                member.name)));

        // 3. The path, and no symbolic link on the way to it.
        std::string path = normalize_path(base, rel);
        bool directory = member.typeflag == '5';
        // The check runs per member against the tree as it now stands, so a link made by an
        // earlier member of the same archive is seen too.
        if (auto link = link_on_the_way(computer.vfs, base, path, directory)) {
            return std::unexpected(Fail::from(fmt::format("tar: {}: Cannot extract through the symbolic link {}", rel,
                *link)));
        }

        // 4. Its parent directories.
        std::string parent(path_directory(path));
        // An archive may hold "a/b.txt" without an entry for "a", or list the directory later; in
        // the second case the directory's own mode and times are still applied at the end.
        if (auto made = computer.vfs.mkdir_all_as(parent, user, now); !made)
            return std::unexpected(Fail::from(fmt::format("tar: {}: Cannot mkdir: {}", rel, made.error().display())));

        // 5-6. The listing line and the member's time.
        if (verbose)
            listing += member.name + "\n";
        std::uint64_t tick = tick_of_unix(member.mtime);

        // 7. A directory gets its mode and times at the end.
        if (directory) {
            if (auto made = computer.vfs.mkdir_all_as(path, user, now); !made)
                return std::unexpected(Fail::from(fmt::format("tar: {}: Cannot mkdir: {}", rel, made.error().display())));
            directories.push_back({ path, member.mode, tick });
            continue;
        }

        // 8. Whatever is in the way goes (a symbolic link itself, not its target).
        if (computer.vfs.metadata(path, false)) {
            // Removing first makes the write below create a new node instead of writing through a
            // link. The old node is gone even if that write then fails.
            if (auto removed = computer.vfs.remove_as(path, false, user); !removed)
                return std::unexpected(Fail::from(fmt::format("tar: {}: Cannot unlink: {}", rel,
                    removed.error().display())));
        }

        // 9. A symbolic link.
        if (member.typeflag == '2') {
            // The target text is stored as the archive gives it, even when it points out of base;
            // members that would pass through the link are refused in step 3.
            if (auto made = computer.vfs.symlink_as(member.linkname, path, user, tick); !made)
                return std::unexpected(Fail::from(fmt::format("tar: {}: Cannot symlink: {}", rel,
                    made.error().display())));
            // The tick went in with the creation, and a link gets no chmod.
            continue;
        }

        // 10. A regular file with its mode and times.
        if (auto written = computer.vfs.write_as(path, member.data, user, tick); !written)
            return std::unexpected(Fail::from(fmt::format("tar: {}: Cannot write: {}", rel, written.error().display())));
        // Times before the mode: a read-only mode would refuse the times.
        (void)computer.vfs.set_times_as(path, tick, tick, user, now, true);
        (void)computer.vfs.chmod_as(path, member.mode, user);
    }

    // 2. Directory modes and times last, deepest first, on directories only:
    // a link that took a directory's place is not followed.
    std::ranges::sort(directories, [](const auto& a, const auto& b) { return a.key() < b.key(); });
    // Walking the sorted list backwards handles "/b/a/x" before "/b/a". The other way round, a
    // restrictive mode on the parent could keep the child from being reached.
    for (auto it = directories.rbegin(); it != directories.rend(); ++it) {
        // Looked up again because a later member may have removed or replaced the directory since
        // it was recorded.
        auto metadata = computer.vfs.metadata(it->path, false);
        if (!metadata || !metadata->is_dir || metadata->is_symlink)
            continue;
        (void)computer.vfs.set_times_as(it->path, it->tick, it->tick, user, now, false);
        (void)computer.vfs.chmod_as(it->path, it->mode, user);
    }
    return listing;
}

// Options are gathered first and judged afterwards, so their order on the command line does not
// matter. If a letter occurs more than once in the parsed options, its last value holds.
CommandOutcome tar(Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1. Options.
    std::u32string valued = U"fC";
    // Letters in valued take an argument. strip_letter is a private-use code point, so it cannot
    // clash with the typed letters.
    valued += strip_letter;
    auto parsed = HV_TRY(options("tar", words, U"cxtvz", valued, long_options));

    // 2-6. Mode, archive, base directory, strip count, flags.
    std::set<char32_t> modes;
    std::optional<std::string> file;
    std::optional<std::string> directory;
    std::optional<std::string> strip_text;
    bool verbose = false;
    bool gzip = false;
    for (const auto& [letter, value] : parsed.options) {
        if (letter == U'c' || letter == U'x' || letter == U't')
            modes.insert(letter);
        else if (letter == U'f')
            file = value;
        else if (letter == U'C')
            directory = value;
        else if (letter == strip_letter)
            strip_text = value;
        else if (letter == U'v')
            verbose = true;
        else if (letter == U'z')
            gzip = true;
    }
    // A set makes a repeated -x count once, while -c with -x gives size 2 and no mode gives size
    // 0.
    if (modes.size() != 1)
        return std::unexpected(Fail::usage("tar: exactly one of -c, -x or -t must be given"));
    if (!file)
        return std::unexpected(Fail::usage("tar: -f ARCHIVE is required: this world has no default tape device"));
    // Tested on the typed text, because after normalize_path a "-" would look like an ordinary
    // file name in the current directory.
    if (*file == "-")
        return std::unexpected(Fail::usage("tar: -f -: reading or writing the archive on a pipe is not supported"));
    // The archive is resolved against the current directory, not against -C: with cwd /home/u, "-f
    // a.tar -C out" opens /home/u/a.tar and works in /home/u/out.
    std::string archive = normalize_path(computer.cwd, *file);
    std::string base = directory ? normalize_path(computer.cwd, *directory) : computer.cwd;
    std::uint64_t strip = 0;
    if (strip_text) {
        // The number is parsed in every mode, so a bad one is an error even where strip goes
        // unused.
        auto count = parse_decimal(*strip_text);
        if (!count)
            return std::unexpected(Fail::usage(fmt::format("tar: --strip-components={}: invalid number", *strip_text)));
        strip = *count;
    }

    // 7. Create, list or extract.
    char32_t mode = *modes.begin();
    if (mode == U'c')
        return create(computer, parsed.operands, archive, base, verbose, gzip, now);
    auto members = HV_TRY(read_members(computer, archive, *file, gzip));
    if (mode == U't')
        return tar_list(members, verbose);
    // Unlike create(), extraction does not require base to exist beforehand, since missing parents
    // are made for each member.
    return tar_extract(computer, members, base, strip, verbose, now);
}

} // namespace hv::commands::archive
