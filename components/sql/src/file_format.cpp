/*
 * Turns rows into SQLite's on-disk form and back: values become serial types and big-endian bodies
 * in a record, and records become b-tree cells laid out on pages. When writing, encode_record
 * produces a payload, spill moves the part that does not fit into a chain of overflow pages drawn
 * from a PageList, and page packs finished cells into a page image. When reading, decode_record
 * reverses encode_record and reports damage through malformed. Both directions share get_varint,
 * put_varint and local_size, so a change to one side's arithmetic must be matched on the other.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "hv/base/assert.hpp"
#include "hv/base/utf8.hpp"
#include "hv/sql/file.hpp"

namespace hv::sql::file {

// The record decoder and the file reader both report damage with this error, so callers can
// recognise corruption by its code rather than by its text.
SqlError malformed()
{
    SqlError e("database disk image is malformed");
    e.code = SqlError::corrupt;
    return e;
}

// Returns the value and the number of bytes it took, or nothing when the input ends inside the
// varint. For example 0x81 0x00 gives (1 << 7) | 0 = 128 and a length of 2.
std::optional<std::pair<std::uint64_t, std::size_t>> get_varint(std::span<const std::uint8_t> bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        if (i >= bytes.size())
            return std::nullopt;
        // Eight bytes carry 7 bits each, which leaves exactly 8 bits of 64, so the ninth byte is
        // taken whole and its top bit is data, not a continuation flag.
        std::uint8_t b = bytes[i];
        if (i == 8)
            return std::pair { (value << 8) | b, std::size_t(9) };
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return std::pair { value, i + 1 };
    }
    return std::nullopt;
}

void put_varint(std::uint64_t value, Bytes& out)
{
    // 1. One byte below 128.
    if (value < 0x80) {
        out.push_back(static_cast<std::uint8_t>(value));
        return;
    }

    // 3. Nine bytes from 2^56: eight 7-bit groups, then the low 8 bits whole.
    if (value >= (std::uint64_t(1) << 56)) {
        std::uint64_t high = value >> 8;
        for (int shift = 49; shift >= 0; shift -= 7)
            out.push_back(static_cast<std::uint8_t>(0x80 | ((high >> shift) & 0x7F)));
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
        return;
    }

    // 2. Otherwise 7-bit groups, most significant first, without empty leading groups.
    std::uint8_t groups[8];
    int n = 0;
    // Groups are collected lowest first and written in reverse. 300 splits into 0x2C and 2 and
    // comes out as 0x82 0x2C, with the top bit set on all but the last byte. Values here are below
    // 2^56, so eight groups are enough.
    while (value > 0) {
        groups[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    }
    for (int i = n - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(groups[i] | (i > 0 ? 0x80 : 0)));
}

namespace {

// Must agree with put_varint for every value, because record headers are sized from this before a
// byte is written.
std::size_t varint_length(std::uint64_t value)
{
    if (value >= (std::uint64_t(1) << 56))
        return 9;
    std::size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

// The body width of each integer serial type 1 to 6.
constexpr std::size_t integer_widths[] = { 0, 1, 2, 3, 4, 6, 8 };

// Picks the narrowest encoding. 0 and 1 become types 8 and 9, which need no body bytes at all.
std::uint64_t serial_type(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null: return 0;
    case Value::Kind::Integer: {
        std::int64_t i = *v.if_integer();
        if (i == 0)
            return 8;
        if (i == 1)
            return 9;
        // Type 1 covers -128 to 127, so 200 moves on to type 2. The loop stops before type 6
        // because its 8-byte limit would need 2^63, which a signed 64-bit integer cannot hold;
        // whatever is left takes type 6.
        for (std::uint64_t type = 1; type < 6; ++type) {
            std::int64_t limit = std::int64_t(1) << (integer_widths[type] * 8 - 1);
            if (i >= -limit && i < limit)
                return type;
        }
        return 6;
    }
    case Value::Kind::Real: return 7;
    // Text gets odd types and blobs even ones, with the length recoverable from either: three
    // bytes of text give 19, and (19 - 12) / 2 is 3 again.
    case Value::Kind::Text: return 13 + 2 * static_cast<std::uint64_t>(v.if_text()->size());
    case Value::Kind::Blob: return 12 + 2 * static_cast<std::uint64_t>(v.if_blob()->size());
    }
    return 0;
}

// Writes only the low `width` bytes, so a negative integer is cut to its short two's complement
// form and decode_record has to extend the sign.
void put_big_endian(std::uint64_t value, std::size_t width, Bytes& out)
{
    for (std::size_t i = width; i-- > 0;)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

Bytes encode_record(const Row& values)
{
    // 1. Serial types.
    std::vector<std::uint64_t> types;
    types.reserve(values.size());
    std::size_t total = 0;
    for (const Value& v : values) {
        types.push_back(serial_type(v));
        total += varint_length(types.back());
    }

    // 2. The header length counts its own varint.
    std::size_t header = total + 1;
    while (total + varint_length(header) != header)
        header = total + varint_length(header);

    // 3. Header, then bodies.
    Bytes out;
    put_varint(header, out);
    for (std::uint64_t t : types)
        put_varint(t, out);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Value& v = values[i];
        std::uint64_t t = types[i];
        if (t >= 1 && t <= 6)
            put_big_endian(static_cast<std::uint64_t>(*v.if_integer()), integer_widths[t], out);
        else if (t == 7)
            put_big_endian(std::bit_cast<std::uint64_t>(*v.if_real()), 8, out);
        else if (auto* text = v.if_text())
            out.insert(out.end(), text->begin(), text->end());
        else if (auto* blob = v.if_blob())
            out.insert(out.end(), blob->begin(), blob->end());
    }
    return out;
}

// The length encode_record would produce, computed without building the bytes. The header loop and
// the body widths repeat that function's and must change with it.
std::size_t record_size(const Row& values)
{
    std::size_t types = 0, body = 0;
    for (const Value& v : values) {
        std::uint64_t t = serial_type(v);
        types += varint_length(t);
        if (t >= 1 && t <= 6)
            body += integer_widths[t];
        else if (t == 7)
            body += 8;
        else if (auto* text = v.if_text())
            body += text->size();
        else if (auto* blob = v.if_blob())
            body += blob->size();
    }
    std::size_t header = types + 1;
    while (types + varint_length(header) != header)
        header = types + varint_length(header);
    return header + body;
}

Result<Row> decode_record(std::span<const std::uint8_t> payload)
{
    // 1. The header length.
    auto header = get_varint(payload);
    // Bounding the header here keeps header_end within the payload, which the subtraction in the
    // value loop relies on.
    if (!header || header->first > payload.size())
        return std::unexpected(malformed());
    std::size_t header_end = static_cast<std::size_t>(header->first);

    // 2. The serial types.
    std::vector<std::uint64_t> types;
    for (std::size_t at = header->second; at < header_end;) {
        auto type = get_varint(payload.subspan(at));
        if (!type)
            return std::unexpected(malformed());
        types.push_back(type->first);
        at += type->second;
    }

    // 3. The values, in order.
    Row row;
    row.reserve(types.size());
    std::size_t at = header_end;
    for (std::uint64_t t : types) {
        // These two types have no width, and t - 12 would wrap for them.
        if (t == 10 || t == 11)
            return std::unexpected(malformed());
        std::uint64_t width = t <= 6 ? integer_widths[t] : t == 7 ? 8 : t <= 9 ? 0 : (t - 12) / 2;
        // Compared in 64 bits before narrowing, so a huge declared length cannot be truncated into
        // a plausible one. It also keeps `at` no greater than the payload size, so the subtraction
        // never wraps.
        if (width > payload.size() - at)
            return std::unexpected(malformed());
        auto body = payload.subspan(at, static_cast<std::size_t>(width));
        at += static_cast<std::size_t>(width);
        if (t == 0) {
            row.emplace_back();
        } else if (t <= 6) {
            std::uint64_t u = 0;
            for (std::uint8_t b : body)
                u = (u << 8) | b;
            // A one-byte 0xFF has bit 7 set, so the upper 56 bits are filled with ones and the
            // result is -1. Eight-byte values are skipped, as they are already complete and a
            // shift by 64 is undefined.
            std::size_t bits = body.size() * 8;
            if (bits < 64 && (u >> (bits - 1)) & 1)
                u |= ~std::uint64_t(0) << bits; // sign extension
            row.push_back(Value::integer(static_cast<std::int64_t>(u)));
        } else if (t == 7) {
            std::uint64_t u = 0;
            for (std::uint8_t b : body)
                u = (u << 8) | b;
            double d = std::bit_cast<double>(u);
            // A stored NaN reads back as NULL.
            row.push_back(std::isnan(d) ? Value() : Value::real(d));
        } else if (t == 8 || t == 9) {
            row.push_back(Value::integer(t == 9 ? 1 : 0));
        } else if (t % 2 == 0) {
            row.push_back(Value::blob(Bytes(body.begin(), body.end())));
        } else {
            std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
            row.push_back(Value::text(utf8::is_valid(text) ? std::string(text) : utf8::lossy(text)));
        }
    }

    // 4. Bytes behind the last value do not matter.
    return row;
}

// How many payload bytes stay in the cell. With 4096 usable bytes a table cell keeps up to 4061. A
// payload of 5000 gives 489 + 4511 % 4092 = 908 local bytes, leaving 4092 to fill one overflow
// page exactly. If that figure exceeds the maximum, only the minimum of 489 stays. The reader
// refuses fewer than 480 usable bytes, which keeps these subtractions from wrapping.
std::size_t local_size(std::size_t usable, std::size_t payload, bool index_cell)
{
    std::size_t most = index_cell ? (usable - 12) * 64 / 255 - 23 : usable - 35;
    std::size_t least = (usable - 12) * 32 / 255 - 23;
    if (payload <= most)
        return payload;
    std::size_t k = least + (payload - least) % (usable - 4);
    return k <= most ? k : least;
}

// ---- pages -------------------------------------------------------------------------

std::uint32_t PageList::append()
{
    // Past the limit pages are still numbered but no longer stored, so the count goes on growing
    // while the page storage does not.
    ++m_count;
    if (m_count <= m_limit)
        m_pages.emplace_back(page_size, 0);
    return m_count;
}

std::uint8_t* PageList::page(std::uint32_t number)
{
    HV_ASSERT(number >= 1 && number <= m_count, "a page that was never appended");
    // All pages beyond the limit share one scratch buffer, so what is written to them does not
    // last.
    if (number > m_limit)
        return m_scratch.data();
    return m_pages[number - 1].data();
}

namespace {

void put_u32(std::uint8_t* at, std::uint32_t v)
{
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
}

// Keeps the low 16 bits only, so 65536 is written as 0.
void put_u16(std::uint8_t* at, std::size_t v)
{
    at[0] = static_cast<std::uint8_t>(v >> 8);
    at[1] = static_cast<std::uint8_t>(v);
}

} // namespace

Bytes spill(PageList& pages, std::span<const std::uint8_t> payload, bool index_cell)
{
    // 1. A payload that fits stays whole.
    std::size_t local = local_size(page_size, payload.size(), index_cell);
    if (local == payload.size())
        return Bytes(payload.begin(), payload.end());

    // 2-3. One page per chunk, all reserved before any is filled.
    constexpr std::size_t chunk = page_size - 4;
    std::size_t rest = payload.size() - local;
    std::size_t count = (rest + chunk - 1) / chunk;
    std::uint32_t first = 0;
    // The links below are computed as first + i + 1, which holds only because these appends run
    // back to back and yield consecutive numbers.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t n = pages.append();
        if (i == 0)
            first = n;
    }

    // 4. Each page: the next one's number (0 at the end), then its chunk.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = pages.page(first + static_cast<std::uint32_t>(i));
        put_u32(p, i + 1 < count ? first + static_cast<std::uint32_t>(i) + 1 : 0);
        std::size_t from = local + i * chunk;
        std::size_t n = std::min(chunk, payload.size() - from);
        std::memcpy(p + 4, payload.data() + from, n);
    }

    // 5. The local bytes and the chain's first page.
    Bytes out(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(local));
    out.resize(local + 4);
    put_u32(out.data() + local, first);
    return out;
}

Bytes index_cell(PageList& pages, bool interior, std::uint32_t left_child, std::span<const std::uint8_t> payload)
{
    Bytes cell;
    if (interior) {
        cell.resize(4);
        put_u32(cell.data(), left_child);
    }
    // The full payload length is stored, not the local part; the reader feeds it to local_size to
    // work out where the cell ends.
    put_varint(payload.size(), cell);
    Bytes local = spill(pages, payload, true);
    cell.insert(cell.end(), local.begin(), local.end());
    return cell;
}

Bytes page(std::uint8_t type, const std::vector<Bytes>& cells, bool interior, std::uint32_t right_child, std::size_t header_offset)
{
    // 1-2. Cells from the end of the page toward its start, in order.
    Bytes out(page_size, 0);
    std::size_t content = page_size;
    std::vector<std::size_t> offsets;
    offsets.reserve(cells.size());
    for (const Bytes& cell : cells) {
        // Checked before the subtraction, since `content` is unsigned and would wrap.
        HV_ASSERT(cell.size() <= content, "a cell that does not fit its page");
        content -= cell.size();
        std::memcpy(out.data() + content, cell.data(), cell.size());
        offsets.push_back(content);
    }

    // 3. The header.
    std::uint8_t* h = out.data() + header_offset;
    h[0] = type;
    put_u16(h + 3, cells.size());
    put_u16(h + 5, content == page_size && cells.empty() ? page_size : content);
    if (interior)
        put_u32(h + 8, right_child);

    // 4. The pointer array.
    std::uint8_t* pointers = h + (interior ? 12 : 8);
    HV_ASSERT(pointers + 2 * cells.size() <= out.data() + content, "cells overlap the page header");
    // Pointers follow the order of `cells`, although the cell bodies run downward, so a reader
    // walking the array meets them in the order the caller gave.
    for (std::size_t i = 0; i < offsets.size(); ++i)
        put_u16(pointers + 2 * i, offsets[i]);
    return out;
}

} // namespace hv::sql::file
