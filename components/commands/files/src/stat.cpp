/*
 * Reports the status of files, or of the whole file system with -f, without changing anything. For
 * each operand the command checks access, fetches the metadata and picks a layout: the caller's
 * format, the terse template or the default block of text. Formats run through one expander,
 * expand_template, which handles escapes and percent signs and leaves the letters to a callback
 * from stat_format or statfs_format. The first operand that fails ends the command with its error.
 */
#include "hv/commands/files/stat.hpp"

#include <array>

#include <fmt/format.h>

#include "file_common.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/options.hpp"
#include "hv/command/pattern.hpp"
#include "hv/commands/files/times.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::files {

using namespace computer;
using namespace command;

namespace {

// Goes through stat_format like a format given by the user, so a letter used here must stay known
// there. The two zeros are fixed text.
constexpr std::string_view terse_template = "%n %s %b %f %u %g %d %i %h 0 0 %X %Y %Z %o";
// Expanded by statfs_format, where letters have other meanings than for a file: %s here is the
// block size, not the file's size.
constexpr std::string_view filesystem_template = "  File: \"%n\"\n    ID: 0        Namelen: %l     Type: %T\n"
                                                 "Block size: %s       Fundamental block size: %S\n"
                                                 "Blocks: Total: %b  Free: %f  Available: %a\n"
                                                 "Inodes: Total: %c  Free: %d\n";

// Rounds up to whole 512-byte blocks: 0 bytes take 0, 1 and 512 take 1, and 513 take 2.
std::uint64_t blocks_of(const Metadata& meta) { return (shown_size(meta) + 511) / 512; }

std::string_view type_text(const Metadata& meta)
{
    // The link test comes first, so a link is named as a link whatever is_dir says.
    return meta.is_symlink ? "symbolic link" : meta.is_dir ? "directory" : "regular file";
}

// Joins the file type bits to the permission bits: a regular file with mode 0644 gives 0x81a4, a
// directory with 0755 gives 0x41ed.
std::uint32_t raw_mode(const Metadata& meta)
{
    std::uint32_t kind = meta.is_symlink ? 0xA000 : meta.is_dir ? 0x4000 : 0x8000;
    return kind | meta.mode;
}

std::string encode(char32_t c)
{
    std::string out;
    utf8::append(out, c);
    return out;
}

// Whether "\0" in a template becomes a NUL byte. Where it is refused the escape is not an error;
// it falls to the general rule and prints the character 0.
enum class NulEscape : std::uint8_t {
    Allowed,
    Refused,
};

// Expands a template: a backslash escape (\n, \t, and \0 where allowed; any other
// character stands for itself), plain characters, and `%` conversions, which `convert`
// appends to the text, answering false for a letter it does not know. `kind` names the
// conversions in the message about an unknown one ("" or "filesystem ").
template <typename Convert>
CommandOutcome expand_template(std::string_view format, NulEscape nul, std::string_view kind, Convert convert)
{
    // Works on code points rather than bytes, so a character of several bytes after "%" or a
    // backslash is taken whole.
    std::u32string chars = utf8::to_u32(format, utf8::Replace::each_byte);
    std::string out;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        // A backslash at the very end has nothing to escape, fails this test and is copied as a
        // plain character.
        if (c == U'\\' && i + 1 < chars.size()) {
            char32_t next = chars[++i];
            if (next == U'0' && nul == NulEscape::Allowed)
                out.push_back('\0');
            else if (next == U'n')
                out.push_back('\n');
            else if (next == U't')
                out.push_back('\t');
            else
                out += encode(next);
            continue;
        }
        if (c != U'%') {
            out += encode(c);
            continue;
        }
        // Unlike a lone backslash, a lone "%" at the end is refused, and the text built so far is
        // dropped.
        if (i + 1 >= chars.size())
            return std::unexpected(Fail::usage("stat: trailing `%` in format"));
        char32_t conversion = chars[++i];
        // "%%" is settled here, so the callbacks never see a percent sign as a conversion.
        if (conversion == U'%')
            out += "%";
        else if (!convert(conversion, out))
            return std::unexpected(Fail::usage(fmt::format("stat: unsupported {}conversion `%{}`", kind, encode(conversion))));
    }
    return out;
}

// Template expansion for one file's status.
CommandOutcome stat_format(std::uint32_t uid, std::uint32_t gid, std::string_view format,
    std::string_view operand, const Metadata& meta)
{
    return expand_template(format, NulEscape::Allowed, "", [&](char32_t conversion, std::string& out) {
        switch (conversion) {
        // The mask keeps the nine permission bits and the three special bits above them, printed
        // in octal without a leading zero: 0644 shows as 644.
        case U'a': out += fmt::format("{:o}", meta.mode & 07777); break;
        case U'A': out += mode_string(meta.mode, meta.is_dir, meta.is_symlink); break;
        case U'b': out += std::to_string(blocks_of(meta)); break;
        case U'B': out += "512"; break;
        case U'd': out += "1"; break;
        case U'f': out += fmt::format("{:x}", raw_mode(meta)); break;
        case U'F': out += type_text(meta); break;
        case U'g': out += std::to_string(gid); break;
        case U'G': out += meta.group; break;
        case U'h': out += std::to_string(meta.links); break;
        case U'i': out += std::to_string(meta.inode); break;
        case U'm': out += "/"; break;
        case U'n': out += operand; break;
        case U'N':
            out += "'" + std::string(operand) + "'";
            // A target is set for a link shown as itself, and then gives the 'name' -> 'target'
            // form.
            if (meta.target)
                out += " -> '" + *meta.target + "'";
            break;
        case U'o': out += "4096"; break;
        case U's': out += std::to_string(shown_size(meta)); break;
        case U't':
        case U'T': out += "0"; break;
        case U'u': out += std::to_string(uid); break;
        case U'U': out += meta.owner; break;
        case U'w': out += stamp_of(meta.created); break;
        case U'W': out += std::to_string(unix_seconds(meta.created)); break;
        case U'x': out += stamp_of(meta.accessed); break;
        case U'X': out += std::to_string(unix_seconds(meta.accessed)); break;
        case U'y': out += stamp_of(meta.modified); break;
        case U'Y': out += std::to_string(unix_seconds(meta.modified)); break;
        case U'z': out += stamp_of(meta.changed); break;
        case U'Z': out += std::to_string(unix_seconds(meta.changed)); break;
        // Tells expand_template the letter is unknown, and it builds the usage error from that.
        default: return false;
        }
        return true;
    });
}

struct FileSystemFigures {
    std::uint64_t total_blocks = 0;
    std::uint64_t free_blocks = 0;
    std::uint64_t nodes = 0;
};

// Derives the figures from the computer's disk size and the bytes in use, in blocks of 4096. With
// 40960 bytes of disk and 5000 used, the total is 10 and the free count 35960 / 4096, cut to 8.
// The node count is the number of entries found by walking from the root, so its cost grows with
// the tree.
FileSystemFigures figures(const Computer& computer)
{
    std::uint64_t used = computer.vfs.used_bytes();
    auto tree = walk_tree(computer, "/");
    std::uint64_t capacity = computer.hardware.disk_bytes;
    // Use above capacity counts as no free blocks; the unsigned subtraction would otherwise wrap
    // to a huge number.
    return { capacity / 4096, used > capacity ? 0 : (capacity - used) / 4096, tree.size() };
}

// Template expansion for the file system.
CommandOutcome statfs_format(const Computer& computer, std::string_view format, std::string_view operand)
{
    // Worked out once per operand, before the template is read, so every letter in it draws on the
    // same figures.
    FileSystemFigures figure = figures(computer);
    return expand_template(format, NulEscape::Refused, "filesystem ", [&](char32_t conversion, std::string& out) {
        switch (conversion) {
        case U'a':
        case U'f': out += std::to_string(figure.free_blocks); break;
        case U'b': out += std::to_string(figure.total_blocks); break;
        case U'c': out += std::to_string(figure.nodes); break;
        case U'd':
        case U'i': out += "0"; break;
        case U'l': out += "255"; break;
        case U'n': out += operand; break;
        case U's':
        case U'S': out += "4096"; break;
        case U't': out += "ef53"; break;
        case U'T': out += "ext2/ext3"; break;
        default: return false;
        }
        return true;
    });
}

std::string default_layout(const Computer& computer, std::string_view operand, const Metadata& meta)
{
    // For a link shown as itself the name line reads "link -> target"; otherwise it is the operand
    // as typed, not the normalized path.
    std::string name = meta.target ? fmt::format("{} -> {}", operand, *meta.target) : std::string(operand);
    // The widths keep the columns aligned: sizes and blocks are padded on the right, ids and names
    // on the left. Here the octal mode is filled to four digits, so 0644 keeps its zero, unlike
    // under %a.
    return fmt::format("  File: {}\n  Size: {:<10}\tBlocks: {:<10} IO Block: {:<6} {}\n"
                       "Device: 1,0\tInode: {:<11} Links: {}\n"
                       "Access: ({:04o}/{})  Uid: ({:5}/{:>8})   Gid: ({:5}/{:>8})\n"
                       "Access: {}\nModify: {}\nChange: {}\n Birth: {}\n",
        name, shown_size(meta), blocks_of(meta), 4096, type_text(meta), meta.inode, meta.links, meta.mode & 07777,
        mode_string(meta.mode, meta.is_dir, meta.is_symlink), computer.hardware.uid, meta.owner,
        computer.hardware.gid, meta.group, stamp_of(meta.accessed), stamp_of(meta.modified), stamp_of(meta.changed),
        stamp_of(meta.created));
}

} // namespace

CommandOutcome stat(const Computer& computer, std::span<const std::string> words)
{
    // 1. Options and operands.
    static constexpr std::array<LongOption, 5> long_options = { {
        { "format", U'c' },
        { "printf", U'c' },
        { "dereference", U'L' },
        { "file-system", U'f' },
        { "terse", U't' },
    } };
    auto parsed = HV_TRY(options("stat", words, U"Lft", U"c", long_options));
    if (parsed.operands.empty())
        return std::unexpected(Fail::usage("stat: missing operand"));
    auto format = last_value(parsed, U'c');
    bool follow = has_option(parsed, U'L');
    bool file_system = has_option(parsed, U'f');
    bool terse = has_option(parsed, U't');

    // 2. Each operand in order.
    std::string out;
    for (const auto& operand : parsed.operands) {
        // A symbolic link shown as itself needs only its directory to be searchable,
        // so a dangling or looping link still shows.
        std::string path = normalize_path(computer.cwd, operand);
        auto unfollowed = computer.vfs.metadata(path, false);
        // The three flags ask for read, write and search. For a link shown as itself, search is
        // asked of its directory; in the other case no right is asked on the path itself, so the
        // call serves to check that it can be reached.
        auto access = unfollowed && unfollowed->is_symlink && !follow
            ? computer.vfs.check_access(path_directory(path), computer.user, false, false, true)
            : computer.vfs.check_access(path, computer.user, false, false, false);
        if (!access)
            return std::unexpected(Fail::from(access.error()));
        if (file_system) {
            if (!computer.vfs.metadata(path, false))
                return std::unexpected(Fail::from(
                    "cannot read file system information for '" + operand + "': No such file or directory"));
            auto text = HV_TRY(statfs_format(computer, format ? *format : filesystem_template, operand));
            out += text;
            // The built-in template already ends in a newline, while a user's format gets one
            // added here.
            if (format)
                out += "\n";
            continue;
        }
        // With -L this describes the file a link leads to, so a dangling link passes no further
        // than this.
        auto meta = computer.vfs.metadata(path, follow);
        if (!meta)
            return std::unexpected(Fail::from(meta.error()));
        if (format || terse) {
            // A user's format wins over -t when both are given.
            auto text = HV_TRY(stat_format(computer.hardware.uid, computer.hardware.gid, format ? *format : terse_template,
                operand, *meta));
            out += text + "\n";
        } else {
            out += default_layout(computer, operand, *meta);
        }
    }
    return out;
}

} // namespace hv::commands::files
