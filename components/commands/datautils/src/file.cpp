// `file`: the type of each operand, from its leading bytes and its text.
#include <algorithm>
#include <array>
#include <map>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/datautils/tools.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/computer/computer.hpp"
#include "hv/json/codec.hpp"

namespace hv::commands::datautils {

using namespace command;
using namespace computer;

namespace {

// What the bytes alone say: a description, or text whose last name depends on the
// operand (CSV) and whose suffix on its final line feed.
struct Content {
    // When this is set it is the whole answer and the flags below stay false; they count only for
    // text.
    std::string description; // empty for text
    bool json = false;
    bool ascii = false;
    bool ends_with_line_feed = false;
};

bool starts_with(std::string_view bytes, std::string_view prefix) { return bytes.starts_with(prefix); }

// Reads fixed positions of the header chunk that follows the signature: width at 16, height at 20,
// bit depth at 24 and colour type at 25. A file cut short before a field gets that field's
// default, such as 0 x 0 for the size.
std::string png_description(std::string_view b)
{
    // Each char goes through uint8_t first, since a signed char of 0x80 or more would otherwise
    // spread its sign over the higher bytes. Bytes 00 00 02 80 give 640.
    auto big = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16
            | std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
    };
    std::uint32_t width = b.size() >= 24 ? big(16) : 0;
    std::uint32_t height = b.size() >= 24 ? big(20) : 0;
    unsigned depth = b.size() >= 25 ? std::uint8_t(b[24]) : 8;
    // Stands for colour type 6 and for any value the switch does not list.
    std::string_view colour = "RGBA";
    if (b.size() >= 26) {
        switch (std::uint8_t(b[25])) {
        case 0: colour = "grayscale"; break;
        case 2: colour = "RGB"; break;
        case 3: colour = "colormap"; break;
        case 4: colour = "gray+alpha"; break;
        default: break;
        }
    }
    return fmt::format("PNG image data, {} x {}, {}-bit/color {}, non-interlaced{}", width, height, depth, colour,
        b.find("acTL") != std::string_view::npos ? ", APNG" : "");
}

// Searches the raw bytes without unpacking: a zip archive stores its member names uncompressed,
// and an OpenDocument file normally stores its type string that way too. The table order decides
// when several entries occur.
std::string zip_description(std::string_view b)
{
    static constexpr std::pair<std::string_view, std::string_view> members[] = {
        { "xl/workbook.xml", "Microsoft Excel 2007+" },
        { "word/document.xml", "Microsoft Word 2007+" },
        { "ppt/presentation.xml", "Microsoft PowerPoint 2007+" },
        { "opendocument.spreadsheet", "OpenDocument Spreadsheet" },
        { "opendocument.text", "OpenDocument Text" },
    };
    // 15 is the length of the shortest entry, "xl/workbook.xml", so nothing shorter could match.
    if (b.size() >= 15) {
        for (const auto& [member, description] : members) {
            if (b.find(member) != std::string_view::npos)
                return std::string(description);
        }
    }
    return "Zip archive data";
}

// The caller must have checked that the bytes start with "#!", because the prefix removal below
// relies on finding it.
std::string script_description(std::string_view b)
{
    // The interpreter: the last piece after "/" of the first line's "#!" text.
    std::string head = utf8::lossy(b.substr(0, 128), utf8::Replace::each_byte);
    // A view into `head`, which must outlive it. With no line feed in the first 128 bytes, all of
    // them count as the line.
    std::string_view line = std::string_view(head).substr(0, head.find('\n'));
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    line.remove_prefix(line.find("#!") + 2);
    // Arguments stay in the name: "#!/usr/bin/env python3" gives "env python3", and "#!python"
    // without a slash gives "python".
    std::string_view name = line.substr(line.rfind('/') == std::string_view::npos ? 0 : line.rfind('/') + 1);
    return fmt::format("{} script, ASCII text executable", utf8::trim_white_space(name));
}

// Signatures come before the text checks because PDF and script files can also be valid text and
// would otherwise be reported as such. Returning a description alone leaves the text flags false.
Content classify(std::string_view b)
{
    // Formats known by their leading bytes, first match wins.
    const std::size_t n = b.size();
    if (n == 0)
        return { "empty" };
    if (n >= 8 && starts_with(b, "\x89PNG\r\n\x1a\n"))
        return { png_description(b) };
    if (n >= 3 && starts_with(b, "\xFF\xD8\xFF"))
        return { "JPEG image data, JFIF standard" };
    if (n >= 6 && (starts_with(b, "GIF87a") || starts_with(b, "GIF89a")))
        return { "GIF image data" };
    // Bytes 4 to 7 hold the chunk size, which varies, so the form name is compared separately at
    // offset 8.
    if (n >= 13 && starts_with(b, "RIFF") && b.substr(8, 4) == "WAVE")
        return { "RIFF (little-endian) data, WAVE audio" };
    // The explicit length keeps the closing zero byte in the signature; a plain literal would end
    // before it.
    if (n >= 16 && starts_with(b, std::string_view("SQLite format 3\0", 16)))
        return { "SQLite 3.x database" };
    // The three bytes after the dash are the version, so "%PDF-1.7" gives "1.7"; a shorter file
    // gives what there is.
    if (n >= 5 && starts_with(b, "%PDF-"))
        return { fmt::format("PDF document, version {}", utf8::lossy(b.substr(5, 3), utf8::Replace::each_byte)) };
    // The second signature is the end record, with which an archive without members begins.
    if (n >= 4 && (starts_with(b, "PK\x03\x04") || starts_with(b, "PK\x05\x06")))
        return { zip_description(b) };
    // The literal is split because E is a hexadecimal digit and would be read as part of the \x
    // escape.
    if (n >= 4 && starts_with(b, "\x7F" "ELF"))
        return { "ELF binary (this world runs no native executables)" };
    if (n >= 2 && starts_with(b, "#!"))
        return { script_description(b) };

    // Bytes that are not text.
    if (!utf8::is_valid(b))
        return { "data" };
    // Looks at code points rather than bytes, since 0x80 to 0x9F also occur as continuation bytes
    // of ordinary characters. One zero or escape character is enough to make the file "data".
    bool control = false;
    utf8::for_each(b, [&](char32_t c, std::size_t) {
        bool allowed = c == '\t' || c == '\n' || c == '\f' || c == '\r';
        control = control || (!allowed && (c < 0x20 || (c >= 0x7F && c < 0xA0)));
    });
    if (control)
        return { "data" };

    // Text: JSON when it is one value starting with a bracket or brace.
    Content text;
    std::string_view trimmed = ascii::trim(b, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    // The bracket test keeps a bare number or quoted string, which is valid JSON too, from being
    // called JSON, and spares other text the parse.
    text.json = (trimmed.starts_with('{') || trimmed.starts_with('[')) && json::parse(trimmed).has_value();
    text.ascii = std::ranges::all_of(b, [](char c) { return static_cast<unsigned char>(c) < 128; });
    text.ends_with_line_feed = b.ends_with('\n');
    return text;
}

// Works from the stored content plus the operand's name, so the same content can be described
// differently under another name. JSON outranks the csv ending, which outranks plain ASCII.
std::string describe(const Content& content, std::string_view operand)
{
    if (!content.description.empty())
        return content.description;
    std::string_view kind = "Unicode text, UTF-8 text";
    // Text after the last dot, or the whole operand without one. The comparison is case-sensitive:
    // "a.csv" matches and "a.CSV" does not.
    std::string_view last_piece = operand.substr(operand.rfind('.') == std::string_view::npos ? 0 : operand.rfind('.') + 1);
    if (content.json)
        kind = "JSON text data";
    else if (last_piece == "csv")
        kind = "CSV text";
    else if (content.ascii)
        kind = "ASCII text";
    if (content.ends_with_line_feed)
        return std::string(kind);
    return fmt::format("{}, with no line terminators", kind);
}

// Derives the type from the description's wording, so changing a description above can change the
// type reported here. The returned views point at literals and stay valid after the argument is
// gone.
std::string_view media_type(std::string_view description)
{
    static constexpr std::pair<std::string_view, std::string_view> prefixes[] = {
        { "PNG", "image/png" },
        { "JPEG", "image/jpeg" },
        { "GIF", "image/gif" },
    };
    for (const auto& [prefix, type] : prefixes) {
        if (description.starts_with(prefix))
            return type;
    }
    if (description.find("WAVE") != std::string_view::npos)
        return "audio/x-wav";
    if (description.starts_with("SQLite"))
        return "application/vnd.sqlite3";
    if (description.starts_with("PDF"))
        return "application/pdf";
    if (description.starts_with("Microsoft Excel"))
        return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (description.starts_with("Zip"))
        return "application/zip";
    if (description == "empty")
        return "inode/x-empty";
    if (description == "directory")
        return "inode/directory";
    // Covers the text kinds and scripts, whose descriptions all contain this lowercase word.
    if (description.find("text") != std::string_view::npos)
        return "text/plain";
    return "application/octet-stream";
}

} // namespace

CommandOutcome cmd_file(const Invocation& call)
{
    static constexpr std::array<LongOption, 5> long_options = { {
        { "brief", U'b' },
        { "mime-type", U'i' },
        { "mime", U'i' },
        { "no-dereference", U'h' },
        { "dereference", U'L' },
    } };
    auto parsed = HV_TRY(options("file", call.args(), U"bihL", U"", long_options));
    bool brief = has_option(parsed, U'b');
    bool media = has_option(parsed, U'i');
    bool follow = has_option(parsed, U'L');

    // 1. At least one operand.
    if (parsed.operands.empty())
        return std::unexpected(Fail::usage("file: missing operand\n" + usage_line("file")));

    // 2-8. Each operand in order. A file named several times is read once.
    const Computer& computer = call.computer;
    // Keyed by normalized path, so "a.txt" and "./a.txt" share one entry. It holds the
    // classification rather than the final description, which also depends on the operand as
    // typed.
    std::map<std::string, Content> contents;
    textutils::Output out;
    for (const auto& operand : parsed.operands) {
        std::string path = normalize_path(computer.cwd, operand);
        auto metadata = computer.vfs.metadata(path, false);
        if (!metadata) {
            // A missing operand becomes an output line and the loop goes on; the line names the
            // operand even in brief mode.
            out.add(fmt::format("{}: cannot open `{}' ({})\n", operand, operand, reason_text(metadata.error().kind)));
            continue;
        }
        std::string description;
        // Tested before the directory and content cases, so that a link is described by its
        // target's path without reading the target.
        if (metadata->is_symlink && !follow) {
            auto target = computer.vfs.read_link(path);
            description = fmt::format("symbolic link to {}", target ? *target : "");
        } else if (metadata->is_dir) {
            description = "directory";
        } else {
            auto known = contents.find(path);
            if (known == contents.end()) {
                // Unlike a metadata failure, a failed read ends the whole command with that error.
                Bytes bytes = HV_TRY(read_bytes(computer, "file", operand, call.input));
                known = contents.emplace(path, classify(to_string(bytes))).first;
            }
            description = describe(known->second, operand);
        }
        // Applied last, so directories, links and file contents all pass through the same mapping.
        if (media)
            description = media_type(description);
        out.add(brief ? fmt::format("{}\n", description) : fmt::format("{}: {}\n", operand, description));
    }
    return out.take("file");
}

} // namespace hv::commands::datautils
