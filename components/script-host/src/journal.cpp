/*
 * Turns a journal, a list of opaque byte entries, into bytes or hex text and back. Writer appends
 * variable-length numbers and length-prefixed strings, and Reader takes them off in the same
 * order, giving nullopt when the data is short or malformed. The format has no field names, so a
 * writer and its reader must agree on the order of fields. The stat functions build on both to
 * encode one file status or its error.
 */
#include "hv/script_host/journal.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

namespace hv::script_host {

namespace {

constexpr std::size_t reserve_entries_cap = 65536;

// One byte from a pair of characters: two digits, or a plus sign and one digit.
std::optional<std::uint8_t> hex_pair(char first, char second)
{
    // The second character must be a digit in both forms, so it is checked before the first: "+a"
    // gives 10 and "1a" gives 26.
    int low = ascii::hex_value(second);
    if (low < 0)
        return std::nullopt;
    if (first == '+')
        return static_cast<std::uint8_t>(low);
    int high = ascii::hex_value(first);
    if (high < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(high * 16 + low);
}

} // namespace

// ---- writing ---------------------------------------------------------------------

void Writer::u64(std::uint64_t value)
{
    // Seven bits go out per byte, lowest first, with the top bit set while more follow: 300
    // becomes AC 02. Zero still takes one byte, and the largest value takes ten.
    while (value >= 0x80) {
        m_bytes.push_back(static_cast<std::uint8_t>(value & 0x7F) | 0x80);
        value >>= 7;
    }
    m_bytes.push_back(static_cast<std::uint8_t>(value));
}

void Writer::i64(std::int64_t value)
{
    // The sign moves to the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. The left shift is done unsigned, and the right shift gives all ones for a
    // negative value.
    auto zigzag = (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
    u64(zigzag);
}

void Writer::bytes(std::span<const std::uint8_t> data)
{
    // The length goes first because the data has no terminator and may hold any byte.
    u64(data.size());
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
}

void Writer::str(std::string_view text)
{
    bytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// ---- reading ---------------------------------------------------------------------

std::optional<std::uint8_t> Reader::byte()
{
    // At the end nothing is consumed, so the position never passes the size.
    if (m_position >= m_data.size())
        return std::nullopt;
    return m_data[m_position++];
}

std::optional<std::uint64_t> Reader::u64()
{
    std::uint64_t value = 0;
    for (int index = 0; index < 10; ++index) {
        auto b = byte();
        if (!b)
            return std::nullopt;

        // The tenth byte holds bit 63 alone; its other low bits are ignored, and it
        // may not announce an eleventh.
        if (index == 9) {
            if (*b & 0x80)
                return std::nullopt;
            return value | (static_cast<std::uint64_t>(*b & 1) << 63);
        }
        // Padded forms are accepted too: 80 00 reads as 0, though Writer would write a single 00.
        // Equal values therefore don't imply equal bytes.
        value |= static_cast<std::uint64_t>(*b & 0x7F) << (7 * index);
        if (!(*b & 0x80))
            return value;
    }
    return std::nullopt;
}

std::optional<std::int64_t> Reader::i64()
{
    auto raw = u64();
    if (!raw)
        return std::nullopt;
    // Undoes the zigzag step: the low bit becomes a mask of all zeros or all ones. Raw 3 gives 1
    // xor all ones, which is -2.
    return static_cast<std::int64_t>((*raw >> 1) ^ (~(*raw & 1) + 1));
}

std::optional<Bytes> Reader::bytes()
{
    auto length = u64();
    if (!length)
        return std::nullopt;
    std::size_t left = m_data.size() - m_position;
    // The claimed length is compared with what is left before any allocation or pointer
    // arithmetic, so a huge length fails here instead of overflowing the position.
    if (*length > left)
        return std::nullopt;
    auto start = m_data.begin() + static_cast<std::ptrdiff_t>(m_position);
    Bytes out(start, start + static_cast<std::ptrdiff_t>(*length));
    m_position += static_cast<std::size_t>(*length);
    return out;
}

std::optional<std::string> Reader::str()
{
    auto raw = bytes();
    // The bytes are already consumed when the UTF-8 test fails, so a caller can't retry them with
    // another read.
    if (!raw || !is_utf8(*raw))
        return std::nullopt;
    return std::string(raw->begin(), raw->end());
}

bool is_utf8(std::span<const std::uint8_t> bytes)
{
    return utf8::is_valid(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---- the whole journal -------------------------------------------------------------

Bytes to_bytes(const Journal& journal)
{
    Writer w;
    // An empty journal is the single byte 00; one entry of two bytes gives 01 02 and then those
    // two bytes.
    w.u64(journal.entries.size());
    for (auto& entry : journal.entries)
        w.bytes(entry);
    return w.take();
}

std::optional<Journal> from_bytes(std::span<const std::uint8_t> bytes)
{
    // 1. The entry count; an empty byte string has none and is no journal.
    Reader r(bytes);
    auto count = r.u64();
    if (!count)
        return std::nullopt;

    // 2. Room for a capped number of entries, whatever the count claims.
    Journal journal;
    journal.entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*count, reserve_entries_cap)));

    // 3. Every entry as a byte string; bytes after the last are ignored.
    for (std::uint64_t i = 0; i < *count; ++i) {
        // Each entry needs at least its length byte, so a false, very large count ends as soon as
        // the data runs out.
        auto entry = r.bytes();
        if (!entry)
            return std::nullopt;
        journal.entries.push_back(std::move(*entry));
    }
    return journal;
}

std::string to_hex(const Journal& journal)
{
    Bytes bytes = to_bytes(journal);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        text += ascii::hex_digit(b >> 4, ascii::Case::lower);
        text += ascii::hex_digit(b & 0x0F, ascii::Case::lower);
    }
    return text;
}

std::optional<Journal> from_hex(std::string_view text)
{
    // An even length also keeps text[i + 1] in range below.
    if (text.size() % 2 != 0)
        return std::nullopt;
    Bytes bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        auto b = hex_pair(text[i], text[i + 1]);
        if (!b)
            return std::nullopt;
        bytes.push_back(*b);
    }
    // Empty text gets this far and is refused here, since it holds no entry count.
    return from_bytes(bytes);
}

// ---- stat answers ------------------------------------------------------------------

void stat_w(Writer& w, const FsResult<FileStat>& answer)
{
    if (!answer) {
        w.byte(1);
        w.byte(static_cast<std::uint8_t>(answer.error()));
        return;
    }
    const FileStat& s = *answer;
    w.byte(0);
    w.u64(s.size);
    // Bit 0 marks a directory and bit 1 a symlink, so an entry with both set is stored as 3.
    w.byte(static_cast<std::uint8_t>((s.is_dir ? 1 : 0) | (s.is_symlink ? 2 : 0)));
    w.u64(s.mode);
    w.i64(s.modified_us);
    w.u64(s.inode);
    w.u64(s.links);
    w.str(s.owner);
}

std::optional<FsResult<FileStat>> stat_r(Reader& r)
{
    auto marker = r.byte();
    if (!marker)
        return std::nullopt;
    if (*marker != 0) {
        auto kind = r.byte();
        if (!kind)
            return std::nullopt;
        // A kind above the last known one is lowered to it, so the cast can't produce a value past
        // the end of the enum. The outer optional is empty only for unreadable data; a recorded
        // failure is a present value holding an error.
        return std::unexpected(static_cast<FsError>(std::min(*kind, fs_error_last)));
    }
    FileStat s;
    auto size = r.u64();
    auto flags = r.byte();
    // From here each read runs only if the one before it succeeded, so an owner proves that flags,
    // mode, modified, inode and links are present. The size stands outside this chain and needs
    // its own test below.
    auto mode = flags ? r.u64() : std::nullopt;
    auto modified = mode ? r.i64() : std::nullopt;
    auto inode = modified ? r.u64() : std::nullopt;
    auto links = inode ? r.u64() : std::nullopt;
    auto owner = links ? r.str() : std::nullopt;
    if (!size || !owner)
        return std::nullopt;
    s.size = *size;
    s.is_dir = (*flags & 1) != 0;
    s.is_symlink = (*flags & 2) != 0;
    s.mode = static_cast<std::uint32_t>(*mode);
    s.modified_us = *modified;
    s.inode = *inode;
    s.links = static_cast<std::uint32_t>(*links);
    s.owner = std::move(*owner);
    return FsResult<FileStat>(std::move(s));
}

} // namespace hv::script_host
