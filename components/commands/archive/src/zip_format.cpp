/*
 * Builds and parses zip archives held wholly in memory. The writer emits a local header, name and
 * stored data per entry, keeping offsets and checksums aside, then repeats the headers as a
 * central directory and closes with an end record that points to it. The reader goes the other
 * way: it finds the end record from the back, walks the central directory, and visits a local
 * header just to learn where the data begins. Both sides share the little-endian helpers and the
 * fixed record sizes, so a change to the field layout must be made in writer, reader and size
 * functions together.
 */
#include "hv/commands/archive/zip_format.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "archive_common.hpp"
#include "hv/base/utf8.hpp"
#include "hv/zlib/buffer.hpp"
#include "hv/zlib/checksum.hpp"

namespace hv::commands::archive {

using namespace computer;
using namespace command;

namespace {

// Stored low byte first, so each signature starts with the bytes 'P' 'K' in the archive.
constexpr std::uint32_t local_signature = 0x04034B50;
constexpr std::uint32_t central_signature = 0x02014B50;
constexpr std::uint32_t end_signature = 0x06054B50;
// Record sizes without name, extra field or comment, signature included. A local header is 4 + 26
// bytes, the 26 coming from put_header; a central record adds 20 more around them.
constexpr std::size_t local_fixed = 30;
constexpr std::size_t central_fixed = 46;
constexpr std::size_t end_fixed = 22;

// Low byte first, and bits above the low 16 are dropped: 0x1234 becomes 34 12.
void put16(Bytes& out, std::uint64_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(Bytes& out, std::uint64_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}

// Does no bounds check: the caller must have shown that at + 2 bytes exist. Widening before the
// shift keeps the result unsigned.
std::uint32_t get16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return get16(bytes, at) | get16(bytes, at + 2) << 16;
}

struct PackedStamp {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

// The packed 16-bit time and date of a tick, in UTC: hour, minute and
// seconds / 2 (odd seconds round down); years since 1980, month, day.
PackedStamp packed_stamp(std::uint64_t tick)
{
    std::uint64_t seconds = unix_seconds(tick);
    std::uint64_t in_day = seconds % 86400;
    CivilDate date = civil_from_days(static_cast<std::int64_t>(seconds / 86400));
    // Seven bits hold 1980 to 2107. A year outside is pulled to the nearer end, while month and
    // day stay as they are.
    auto years = static_cast<std::uint64_t>(std::clamp<std::int64_t>(date.year - 1980, 0, 127));
    // For 13:45:31 this gives 13 << 11 | 45 << 5 | 15, which is 0x6DAF.
    return { static_cast<std::uint16_t>((in_day / 3600) << 11 | (in_day % 3600 / 60) << 5 | (in_day % 60) / 2),
        static_cast<std::uint16_t>(years << 9 | static_cast<std::uint64_t>(date.month) << 5
            | static_cast<std::uint64_t>(date.day)) };
}

// The tick of a packed time and date read as UTC (month and day 0 count as 1).
std::uint64_t tick_of_packed(std::uint32_t time, std::uint32_t date)
{
    std::int64_t year = 1980 + (date >> 9);
    std::int64_t month = std::max<std::int64_t>((date >> 5) & 0xF, 1);
    std::int64_t day = std::max<std::int64_t>(date & 0x1F, 1);
    // Fields are added without a range check, so an excess carries over: hour 25 lands on 01:00 of
    // the next day.
    std::int64_t seconds = days_from_civil(year, month, day) * 86400 + (time >> 11) * 3600 + ((time >> 5) & 0x3F) * 60
        + (time & 0x1F) * 2;
    return seconds < 0 ? 0 : tick_of_unix(static_cast<std::uint64_t>(seconds));
}

// The 26 bytes that local and central headers have in common. A central record puts two bytes of
// "made by" before them, so its fields lie two bytes further in than the local ones. Names must be
// under 65,536 bytes and data under 4 GiB to fit the fields.
void put_header(Bytes& out, const ZipEntry& entry, PackedStamp stamp, std::uint32_t crc)
{
    put16(out, 20); // version needed
    put16(out, 0);  // flags
    put16(out, 0);  // method: stored
    put16(out, stamp.time);
    put16(out, stamp.date);
    put32(out, crc);
    // Compressed and uncompressed size, equal because the data is stored as it is.
    put32(out, entry.data.size());
    put32(out, entry.data.size());
    put16(out, entry.name.size());
    put16(out, 0); // extra length
}

} // namespace

// The size of an archive without entries. Adding zip_entry_bytes for each entry gives the exact
// length write_zip produces.
std::uint64_t zip_archive_base() { return end_fixed; }

// The name counts twice, once per header. A 5-byte name with 10 bytes of data costs 30 + 46 + 10 +
// 10 = 96 bytes.
std::uint64_t zip_entry_bytes(const ZipEntry& entry)
{
    return local_fixed + central_fixed + 2 * std::uint64_t { entry.name.size() } + entry.data.size();
}

// Keeps the order given and does not look for duplicate names. Sizes come from entry.data;
// entry.size and entry.deflated are not consulted.
Bytes write_zip(std::span<const ZipEntry> entries)
{
    Bytes out;
    std::vector<std::uint64_t> offsets;
    std::vector<std::uint32_t> crcs;
    for (const auto& entry : entries) {
        // Taken before the signature is appended, since the central record must point at the first
        // byte of the local header.
        offsets.push_back(out.size());
        crcs.push_back(zlib::crc32(0, entry.data));
        put32(out, local_signature);
        put_header(out, entry, packed_stamp(entry.mtime), crcs.back());
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    std::uint64_t central_start = out.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        put32(out, central_signature);
        // 798 is 3 << 8 | 30. Host 3 is Unix, which tells readers to look for a file mode in the
        // high half of the external attributes.
        put16(out, 798); // made by: host system 3, version 3.0
        put_header(out, entry, packed_stamp(entry.mtime), crcs[i]);
        put16(out, 0); // comment length
        put16(out, 0); // disk number start
        put16(out, 0); // internal attributes
        // Permission bits in the high half; the directory attribute bit in the low one.
        put32(out, static_cast<std::uint64_t>(entry.mode) << 16 | (entry.is_dir ? 0x10 : 0));
        put32(out, offsets[i]);
        out.insert(out.end(), entry.name.begin(), entry.name.end());
    }
    // Must be computed before the end record is appended, or its bytes would count as directory.
    std::uint64_t central_size = out.size() - central_start;
    put32(out, end_signature);
    put16(out, 0);
    put16(out, 0);
    // Entries on this disk, then in the whole archive: the same number, as there is one disk.
    put16(out, entries.size());
    put16(out, entries.size());
    put32(out, central_size);
    put32(out, central_start);
    // No archive comment, so the end record is the last 22 bytes and read_zip finds it on its
    // first probe.
    put16(out, 0);
    return out;
}

std::expected<Bytes, std::string> inflate_entry(std::span<const std::uint8_t> bytes, std::uint64_t max_output)
{
    // Negative window bits mean raw deflate, the form zip uses, without a zlib or gzip wrapper.
    auto decoded = zlib::decompress(bytes, -15, max_output);
    if (!decoded)
        return std::unexpected(decoded.error().message());
    return std::move(decoded->output);
}

// The first bad record fails the whole read; no partial list is returned. Unless how is Expand,
// data stays empty and sizes are those recorded. max_output bounds the sum over the entries, not
// one entry.
std::expected<std::vector<ZipEntry>, std::string> read_zip(std::span<const std::uint8_t> bytes, ZipRead how,
    std::uint64_t max_output)
{
    // 1. The end record nearest the end of the archive.
    std::optional<std::size_t> end;
    // The decrement happens in the test, so a 100-byte archive starts at 79 and probes 78 first.
    // Under 22 bytes the loop does not run. Going backwards steps over a trailing comment.
    for (std::size_t at = bytes.size() >= end_fixed ? bytes.size() - end_fixed + 1 : 0; at-- > 0;) {
        if (get32(bytes, at) == end_signature) {
            end = at;
            break;
        }
    }
    if (!end)
        return std::unexpected(std::string("cannot find the end-of-central-directory record"));

    // 2. Entry count and where the central directory starts.
    std::uint32_t count = get16(bytes, *end + 10);
    // 64 bits wide, so adding 16- and 32-bit fields from the archive cannot wrap past the bounds
    // checks below.
    std::uint64_t p = get32(bytes, *end + 16);

    // 3. Each central record, with its local header and data.
    std::vector<ZipEntry> entries;
    std::uint64_t expanded = 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        if (p + 4 > bytes.size() || get32(bytes, static_cast<std::size_t>(p)) != central_signature)
            return std::unexpected(std::string("central directory record is missing its signature"));
        if (p + central_fixed > bytes.size())
            return std::unexpected(std::string("truncated zip record"));
        auto at = static_cast<std::size_t>(p);
        std::uint32_t name_length = get16(bytes, at + 28);
        if (p + central_fixed + name_length > bytes.size())
            return std::unexpected(std::string("truncated central directory name"));
        ZipEntry entry;
        entry.name = utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes.data() + at + central_fixed),
            name_length), utf8::Replace::each_byte);
        std::uint32_t method = get16(bytes, at + 10);
        std::uint32_t time = get16(bytes, at + 12);
        std::uint32_t date = get16(bytes, at + 14);
        std::uint32_t crc = get32(bytes, at + 16);
        std::uint64_t compressed_size = get32(bytes, at + 20);
        std::uint64_t size = get32(bytes, at + 24);
        std::uint32_t attributes = get32(bytes, at + 38);
        std::uint64_t local = get32(bytes, at + 42);

        // 4. The local header: only its name and extra lengths are used.
        if (local + 4 > bytes.size() || get32(bytes, static_cast<std::size_t>(local)) != local_signature)
            return std::unexpected(fmt::format("{}: local header is missing its signature", entry.name));
        if (local + local_fixed > bytes.size())
            return std::unexpected(std::string("truncated zip record"));
        // The local name and extra lengths are used because the extra field may differ from the
        // central one. Sizes come from the central record, as a streaming writer may leave them
        // zero in the local header.
        std::uint64_t start = local + local_fixed + get16(bytes, static_cast<std::size_t>(local) + 26)
            + get16(bytes, static_cast<std::size_t>(local) + 28);
        if (start + compressed_size > bytes.size())
            return std::unexpected(fmt::format("{}: compressed data runs past the end of the archive", entry.name));
        auto stored = bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(compressed_size));

        // 5-7. The data, expanded within what is left of the bound, and checked.
        entry.is_dir = entry.name.ends_with('/');
        // Checked in both modes, so listing also fails on an unknown method.
        if (method != 0 && method != 8)
            return std::unexpected(fmt::format("{}: unsupported compression method {}", entry.name, method));
        entry.size = size;
        if (how == ZipRead::Expand) {
            // Cannot underflow: an entry is accepted only within what was left, so expanded stays
            // at or below max_output. With a bound of 100 and 60 used, 40 remain.
            std::uint64_t left = max_output - expanded;
            if (method == 0) {
                if (stored.size() > left)
                    return std::unexpected(fmt::format("{}: {}", entry.name, zlib::output_limit_message(max_output)));
                entry.data.assign(stored.begin(), stored.end());
            } else {
                auto data = inflate_entry(stored, left);
                if (!data) {
                    // inflate_entry reports the remainder it was given; the message is swapped to
                    // show the caller's whole bound.
                    bool bound = data.error() == zlib::output_limit_message(left);
                    return std::unexpected(fmt::format("{}: {}", entry.name,
                        bound ? zlib::output_limit_message(max_output) : data.error()));
                }
                entry.data = std::move(*data);
            }
            expanded += entry.data.size();
            // Directories skip this check. For stored files it also catches a compressed size that
            // differs from the recorded size.
            if (!entry.is_dir && (zlib::crc32(0, entry.data) != crc || entry.data.size() != size))
                return std::unexpected(fmt::format("{}: bad CRC or length", entry.name));
            entry.size = entry.data.size();
        }

        // 8-10. Mode, time, method, and the next record.
        entry.mode = static_cast<std::uint16_t>((attributes >> 16) & 07777);
        // No permission bits recorded, as archives made on other systems may have it.
        if (entry.mode == 0)
            entry.mode = entry.is_dir ? 0755 : 0644;
        entry.mtime = tick_of_packed(time, date);
        entry.deflated = method == 8;
        entries.push_back(std::move(entry));
        // Uses the raw name_length, since the decoded name can differ in length. An overrun by the
        // extra field or comment is caught by the checks on the next record.
        p += central_fixed + name_length + get16(bytes, at + 30) + get16(bytes, at + 32);
    }
    return entries;
}

} // namespace hv::commands::archive
