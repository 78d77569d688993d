/*
 * Converts between Member records and the bytes of a ustar archive, without touching a file
 * system. write_tar emits a 512-byte header, the data and zero padding for each member, then two
 * zero blocks; read_tar walks the same layout and verifies a header's checksum before using its
 * other fields. The two sides are not mirror images: the writer splits long names or refuses them,
 * while the reader also accepts the separate long-name and long-link records. In both directions
 * the first failure gives up the whole archive.
 */
#include "hv/commands/archive/tar_format.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"

namespace hv::commands::archive {

using namespace computer;
using namespace command;

namespace {

constexpr std::size_t block = 512;

// Offsets and widths of the header fields.
struct Field {
    std::size_t offset;
    std::size_t width;
};
// The fields abut: each offset is the previous offset plus its width, with the one-byte type flag
// at 156 between checksum and link name. The last field ends at 345 + 155 = 500, so 12 bytes of
// the block stay zero.
constexpr Field name_field { 0, 100 };
constexpr Field mode_field { 100, 8 };
constexpr Field uid_field { 108, 8 };
constexpr Field gid_field { 116, 8 };
constexpr Field size_field { 124, 12 };
constexpr Field mtime_field { 136, 12 };
constexpr Field chksum_field { 148, 8 };
constexpr std::size_t typeflag_offset = 156;
constexpr Field linkname_field { 157, 100 };
constexpr Field magic_field { 257, 6 };
constexpr Field version_field { 263, 2 };
constexpr Field uname_field { 265, 32 };
constexpr Field gname_field { 297, 32 };
constexpr Field devmajor_field { 329, 8 };
constexpr Field devminor_field { 337, 8 };
constexpr Field prefix_field { 345, 155 };

std::span<std::uint8_t> at(std::span<std::uint8_t> header, Field field)
{
    return header.subspan(field.offset, field.width);
}

// Adds no terminator and cuts what does not fit, so callers check lengths first or pass a
// shortened field. Shorter text ends properly only because the header starts out zeroed.
void put_text(std::span<std::uint8_t> field, std::string_view text)
{
    std::memcpy(field.data(), text.data(), std::min(text.size(), field.size()));
}

// Rounds up to whole blocks: 0 stays 0, 1 and 512 give 512, 513 gives 1024.
std::size_t padded(std::uint64_t size) { return static_cast<std::size_t>((size + block - 1) / block * block); }

// Where a name too long for the name field is cut: the leftmost '/' at 1..155
// whose remainder fits 100 bytes.
std::optional<std::size_t> split_point(std::string_view name)
{
    // A 150-byte name with slashes at 20 and 60 is cut at 60: the first leaves 129 bytes, the
    // second 89. Index 0 is left out because it would give an empty prefix, which the reader takes
    // as no prefix. A long directory name may be cut at its final slash; the empty name then joins
    // back to the same text.
    for (std::size_t i = 1; i <= 155 && i < name.size(); ++i) {
        if (name[i] == '/' && name.size() - i - 1 <= 100)
            return i;
    }
    return std::nullopt;
}

// out grows only once every field has fitted, so a failure leaves it unchanged. It also stays a
// multiple of 512 bytes long, which places the next header on a block boundary.
std::expected<void, Fail> write_member(Bytes& out, const Member& member)
{
    // 1. A zeroed block.
    std::array<std::uint8_t, block> header {};
    std::span<std::uint8_t> h(header);

    // 2-3. The name split and the link target.
    std::string_view name = member.name;
    std::string_view prefix;
    // Lengths are counted in bytes, not characters. A name of exactly 100 bytes fills its field
    // without a terminator, which read_text accepts.
    if (name.size() > 100) {
        auto cut = split_point(name);
        if (!cut)
            return std::unexpected(Fail::from(fmt::format("tar: {}: file name is too long for the ustar format",
                member.name)));
        prefix = name.substr(0, *cut);
        name = name.substr(*cut + 1);
    }
    // ustar has no second field for a link target, so there is nothing to split it into.
    if (member.linkname.size() > 100)
        return std::unexpected(Fail::from(fmt::format("tar: {}: link target is too long for the ustar format",
            member.name)));

    // 4. The fields in order.
    std::uint64_t id = member.uname == "root" ? 0 : 1000;
    put_text(at(h, name_field), name);
    HV_TRY(octal(at(h, mode_field), member.mode & 07777));
    // The numeric ids come from the owner name alone, 0 for root and 1000 otherwise, and the group
    // gets the same number. read_tar ignores both and uses the names.
    HV_TRY(octal(at(h, uid_field), id));
    HV_TRY(octal(at(h, gid_field), id));
    // Eleven octal digits hold sizes up to 8589934591 bytes; anything larger makes octal() fail.
    HV_TRY(octal(at(h, size_field), member.data.size()));
    HV_TRY(octal(at(h, mtime_field), member.mtime));
    header[typeflag_offset] = static_cast<std::uint8_t>(member.typeflag);
    put_text(at(h, linkname_field), member.linkname);
    // The length is given explicitly because the terminating zero is part of the magic and a plain
    // literal would stop before it.
    put_text(at(h, magic_field), std::string_view("ustar\0", 6));
    put_text(at(h, version_field), "00");
    // Using 31 of the 32 bytes keeps a zero at the end; longer owner and group names are cut.
    put_text(at(h, uname_field).first(31), member.uname);
    put_text(at(h, gname_field).first(31), member.gname);
    HV_TRY(octal(at(h, devmajor_field), 0));
    HV_TRY(octal(at(h, devminor_field), 0));
    put_text(at(h, prefix_field), prefix);

    // 5. The checksum over the block with the checksum field as spaces.
    std::ranges::fill(at(h, chksum_field), ' ');
    std::uint32_t sum = 0;
    for (std::uint8_t byte : header)
        sum += byte;
    // Six digits are enough: 512 bytes of at most 255 add up to 130560, which is 377000 in octal.
    // All other fields must be final before the sum is taken.
    auto digits = fmt::format("{:06o}", sum);
    put_text(at(h, chksum_field), digits);
    header[chksum_field.offset + 6] = 0;
    header[chksum_field.offset + 7] = ' ';

    // 6. Header, data, padding.
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), member.data.begin(), member.data.end());
    // 700 bytes of data take 1024 in the archive, so 324 zero bytes follow.
    out.resize(out.size() + padded(member.data.size()) - member.data.size(), 0);
    return {};
}

// A numeric field: leading spaces and zero bytes skipped, then octal digits up
// to the first other byte; no digit at all reads as 0.
std::uint64_t read_octal(std::span<const std::uint8_t> field)
{
    // The widest field read this way has 12 bytes, at most 36 bits of octal, so value cannot
    // overflow. "0000644" followed by a zero byte reads as 420.
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == 0))
        ++i;
    std::uint64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '7'; ++i)
        value = value * 8 + (field[i] - '0');
    return value;
}

// The bytes of a field up to its first zero byte, as text.
std::string read_text(std::span<const std::uint8_t> field)
{
    // A field without a zero byte is taken whole. Bytes that are not valid UTF-8 are replaced, so
    // such a name does not come back byte for byte.
    auto end = std::ranges::find(field, std::uint8_t { 0 });
    return utf8::lossy(std::string_view(reinterpret_cast<const char*>(field.data()),
        static_cast<std::size_t>(end - field.begin())), utf8::Replace::each_byte);
}

std::span<const std::uint8_t> at(std::span<const std::uint8_t> header, Field field)
{
    return header.subspan(field.offset, field.width);
}

Fail reading_failure(std::string_view reason) { return Fail::from(fmt::format("tar: {}", reason)); }

std::string type_text(std::uint8_t type)
{
    // Visible ASCII is shown as it is; anything else, the space included, becomes an octal escape
    // such as \040.
    if (type >= 33 && type <= 126)
        return std::string(1, static_cast<char>(type));
    return fmt::format("\\{:03o}", type);
}

} // namespace

// Drops leading, doubled and trailing slashes and "." components, so "/a//./b/" becomes "a/b". A
// ".." is kept. The result is empty when nothing remains, and callers must test for that.
std::string member_name(std::string_view operand)
{
    std::string out;
    while (!operand.empty()) {
        auto slash = operand.find('/');
        auto component = operand.substr(0, slash);
        operand = slash == std::string_view::npos ? std::string_view {} : operand.substr(slash + 1);
        if (component.empty() || component == ".")
            continue;
        if (!out.empty())
            out += '/';
        out += component;
    }
    return out;
}

// Writes width - 1 zero-padded digits and a closing zero byte: 0644 in an 8-byte field becomes
// "0000644". The format width is only a minimum, so an oversized value yields longer text and is
// refused rather than cut. The field must have at least one byte.
std::expected<void, Fail> octal(std::span<std::uint8_t> field, std::uint64_t value)
{
    std::size_t digits = field.size() - 1;
    auto text = fmt::format("{:0{}o}", value, digits);
    if (text.size() > digits)
        return std::unexpected(Fail::from(fmt::format("tar: {}: value does not fit a ustar {}-digit field",
            value, digits)));
    put_text(field, text);
    field[digits] = 0;
    return {};
}

std::expected<Bytes, Fail> write_tar(std::span<const Member> members)
{
    Bytes out;
    for (const auto& member : members)
        HV_TRY(write_member(out, member));
    // An empty member list still gives these 1024 zero bytes, which read_tar reads as an archive
    // without members.
    out.resize(out.size() + 2 * block, 0);
    return out;
}

std::expected<std::vector<Member>, Fail> read_tar(std::span<const std::uint8_t> bytes)
{
    std::vector<Member> members;
    std::optional<std::string> long_name;
    std::optional<std::string> long_link;
    // p never passes the end of bytes, so the subtraction in the loop condition cannot wrap. Both
    // places that advance it clamp it for this reason.
    std::size_t p = 0;

    // 1, 8. Headers while a whole block remains.
    while (bytes.size() - p >= block) {
        // 2. A zero block ends the archive.
        auto header = bytes.subspan(p, block);
        // This has to precede the checksum test: a zero block stores 0, but with its field counted
        // as spaces it sums to 8 * 32 = 256 and would be rejected.
        if (std::ranges::all_of(header, [](std::uint8_t b) { return b == 0; }))
            break;

        // 4. The checksum, with its own field counted as spaces.
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < block; ++i) {
            bool in_field = i >= chksum_field.offset && i < chksum_field.offset + chksum_field.width;
            sum += in_field ? ' ' : header[i];
        }
        if (read_octal(at(header, chksum_field)) != sum)
            return std::unexpected(reading_failure("This does not look like a tar archive"));

        // 5. The data.
        std::uint64_t size = read_octal(at(header, size_field));
        // The loop condition guarantees a whole header, so the subtraction stays at or above zero.
        // Only the data must be present; padding missing after the last member is tolerated.
        if (size > bytes.size() - p - block)
            return std::unexpected(reading_failure("Unexpected EOF in archive"));
        auto data = bytes.subspan(p + block, static_cast<std::size_t>(size));
        std::size_t next = p + block + padded(size);
        std::uint8_t type = header[typeflag_offset];

        // 6. Long names and long link targets apply to the next member.
        if (type == 'L' || type == 'K') {
            (type == 'L' ? long_name : long_link) = read_text(data);
            p = std::min(next, bytes.size());
            continue;
        }

        // 7. A member.
        Member member;
        // A pending long name replaces the name and prefix fields together.
        if (long_name) {
            member.name = *long_name;
        } else {
            std::string name = read_text(at(header, name_field));
            std::string prefix = read_text(at(header, prefix_field));
            member.name = prefix.empty() ? name : prefix + "/" + name;
        }
        member.linkname = long_link ? *long_link : read_text(at(header, linkname_field));
        // Type 0 is the older mark for a regular file and '7' a contiguous one; both are folded
        // into '0', so later code meets just three flags.
        if (type == 0 || type == '0' || type == '7') {
            member.typeflag = '0';
        } else if (type == '2' || type == '5') {
            member.typeflag = static_cast<char>(type);
        } else {
            // Hard links, devices and pax headers, among others, end here, and the members already
            // read are discarded with the error.
            return std::unexpected(reading_failure(fmt::format(
                "{}: Unsupported entry type '{}'; refusing rather than dropping it", member.name, type_text(type))));
        }
        member.mode = static_cast<std::uint16_t>(read_octal(at(header, mode_field)) & 07777);
        member.mtime = read_octal(at(header, mtime_field));
        member.uname = read_text(at(header, uname_field));
        member.gname = read_text(at(header, gname_field));
        member.data.assign(data.begin(), data.end());
        member.size = size;
        members.push_back(std::move(member));
        // Pending names serve one member. Left set, they would rename each later member as well.
        long_name.reset();
        long_link.reset();
        p = std::min(next, bytes.size());
    }
    return members;
}

} // namespace hv::commands::archive
