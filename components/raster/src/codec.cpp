#include "hv/raster/codec.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "hv/base/assert.hpp"
#include "hv/base/base64.hpp"
#include "hv/base/try.hpp"

namespace hv::raster::codec {

namespace {

constexpr std::string_view tag = "rle:";

// Packs chunks told apart by `same(i, j)`, of `count` chunks whose bytes start at
// i * chunk and are `length(i)` long, handing each piece of output to `out.put(data,
// size)`.
template <typename Same, typename Length, typename Out>
void pack_chunks(std::span<const std::uint8_t> bytes, std::size_t chunk, std::size_t count, Same same, Length length,
    Out& out)
{
    auto put_header = [&](std::uint64_t header) {
        std::uint8_t encoded[10];
        std::size_t size = 0;
        while (header >= 0x80) {
            encoded[size++] = static_cast<std::uint8_t>(header | 0x80);
            header >>= 7;
        }
        encoded[size++] = static_cast<std::uint8_t>(header);
        out.put(encoded, size);
    };

    std::size_t i = 0;
    while (i < count) {
        // 2. The run of chunks equal to chunk i.
        std::size_t n = 1;
        while (i + n < count && same(i, i + n))
            ++n;
        if (n >= 2) {
            put_header(2 * std::uint64_t(n - 1));
            out.put(bytes.data() + i * chunk, length(i));
            i += n;
            continue;
        }

        // 3. A literal up to the first chunk that equals its successor.
        std::size_t j = i + 1;
        while (j + 1 < count && !same(j, j + 1))
            ++j;
        if (j + 1 >= count)
            j = count;
        put_header(2 * std::uint64_t(j - i) - 1);
        out.put(bytes.data() + i * chunk, std::min(j * chunk, bytes.size()) - i * chunk);
        i = j;
    }
}

// 1. Chunks in order; a shorter last chunk never equals a full one. Pixels and mask
// bytes compare as whole words.
template <typename Out>
void pack_into(std::span<const std::uint8_t> bytes, std::size_t chunk, Out& out)
{
    HV_ASSERT(chunk != 0, "chunk size must be non-zero");
    std::size_t count = (bytes.size() + chunk - 1) / chunk;
    const std::uint8_t* data = bytes.data();
    auto full = [&](std::size_t) { return chunk; };
    if (chunk == 4 && bytes.size() % 4 == 0) {
        auto word = [&](std::size_t i) {
            std::uint32_t value;
            std::memcpy(&value, data + i * 4, 4);
            return value;
        };
        return pack_chunks(bytes, chunk, count, [&](std::size_t i, std::size_t j) { return word(i) == word(j); }, full, out);
    }
    if (chunk == 1)
        return pack_chunks(bytes, chunk, count, [&](std::size_t i, std::size_t j) { return data[i] == data[j]; }, full, out);
    auto length = [&](std::size_t i) { return std::min(chunk, bytes.size() - i * chunk); };
    auto same = [&](std::size_t i, std::size_t j) {
        return length(i) == length(j) && std::memcmp(data + i * chunk, data + j * chunk, length(i)) == 0;
    };
    pack_chunks(bytes, chunk, count, same, length, out);
}

struct ToBytes {
    Bytes& bytes;
    void put(const std::uint8_t* data, std::size_t size) { bytes.insert(bytes.end(), data, data + size); }
};

// Packed bytes written as base64 as they come, through a small buffer of whole
// three-byte groups: the packed stream is never held whole.
class ToBase64 {
public:
    explicit ToBase64(std::string& text) : m_text(text) { }
    void put(const std::uint8_t* data, std::size_t size)
    {
        while (size > 0) {
            std::size_t take = std::min(size, m_buffer.size() - m_used);
            std::memcpy(m_buffer.data() + m_used, data, take);
            m_used += take;
            data += take;
            size -= take;
            if (m_used == m_buffer.size()) {
                append_base64(m_text, m_buffer);
                m_used = 0;
            }
        }
    }
    // The rest, padded.
    void finish() { append_base64(m_text, std::span(m_buffer.data(), m_used)); }

private:
    std::string& m_text;
    std::array<std::uint8_t, 3 * 16384> m_buffer;
    std::size_t m_used = 0;
};

} // namespace

Bytes pack(std::span<const std::uint8_t> bytes, std::size_t chunk)
{
    Bytes packed;
    packed.reserve(bytes.size() / 2 + 16);
    ToBytes out { packed };
    pack_into(bytes, chunk, out);
    return packed;
}

namespace {

// Walks the groups of a packed stream, checking each as it comes, and hands each
// payload on: literal(offset of its bytes in the stream, output position, size) and
// run(offset of its chunk, output position, count). Returns the bytes the stream
// stands for, or the first fault.
template <typename Literal, typename Run>
std::expected<std::uint64_t, std::string> walk_groups(std::span<const std::uint8_t> packed, std::size_t chunk,
    std::uint64_t expected_size, Literal&& literal, Run&& run)
{
    std::uint64_t produced = 0;
    std::size_t at = 0;
    while (at < packed.size()) {
        // 1. The header: up to nine LEB128 bytes.
        std::uint64_t header = 0;
        for (unsigned index = 0;; ++index) {
            if (at >= packed.size())
                return std::unexpected("truncated run header");
            std::uint8_t byte = packed[at++];
            header |= std::uint64_t(byte & 0x7F) << (7 * index);
            if (!(byte & 0x80))
                break;
            if (index == 8)
                return std::unexpected(at < packed.size() ? "run header too long" : "truncated run header");
        }

        // 2. The group's size against the room left, before its payload is looked at.
        // count <= 2^62 and chunk is small, so only the product needs care.
        std::uint64_t count = header / 2 + 1;
        if (count > (expected_size - produced) / chunk)
            return std::unexpected("pixel data is longer than the image");
        std::uint64_t bytes = count * chunk;

        // 3. The payload: a literal copied, or one chunk repeated.
        std::size_t left = packed.size() - at;
        if (header % 2 == 1) {
            if (left < bytes)
                return std::unexpected("truncated literal");
            literal(at, produced, bytes);
            at += bytes;
        } else {
            if (left < chunk)
                return std::unexpected("truncated run");
            run(at, produced, count);
            at += chunk;
        }
        produced += bytes;
    }
    return produced;
}

} // namespace

std::expected<Bytes, std::string> unpack(std::span<const std::uint8_t> packed, std::size_t chunk,
    std::uint64_t expected_size)
{
    HV_ASSERT(chunk != 0, "chunk size must be non-zero");

    // The stream is checked whole first, so memory is taken only for data that fills
    // the image exactly, and then all at once.
    auto nothing = [](std::size_t, std::uint64_t, std::uint64_t) { };
    std::uint64_t size = HV_TRY(walk_groups(packed, chunk, expected_size, nothing, nothing));

    // 4. Exactly the expected size.
    if (size != expected_size)
        return std::unexpected("pixel data is shorter than the image");

    Bytes out(size);
    std::uint8_t* to = out.data();
    auto literal = [&](std::size_t from, std::uint64_t position, std::uint64_t bytes) {
        std::memcpy(to + position, packed.data() + from, bytes);
    };
    auto run = [&](std::size_t from, std::uint64_t position, std::uint64_t count) {
        if (chunk == 4) {
            std::uint32_t pixel;
            std::memcpy(&pixel, packed.data() + from, 4);
            for (std::uint64_t k = 0; k < count; ++k)
                std::memcpy(to + position + k * 4, &pixel, 4);
        } else if (chunk == 1) {
            std::memset(to + position, packed[from], count);
        } else {
            for (std::uint64_t k = 0; k < count; ++k)
                std::memcpy(to + position + k * chunk, packed.data() + from, chunk);
        }
    };
    HV_MUST(walk_groups(packed, chunk, expected_size, literal, run));
    return out;
}

std::string base64(std::span<const std::uint8_t> bytes) { return encode_base64(bytes); }

std::expected<Bytes, std::string> unbase64(std::string_view text)
{
    return decode_base64(text, Base64Mode::StopAtPadding);
}

std::string encode(std::span<const std::uint8_t> bytes, std::size_t chunk)
{
    std::string text;
    append_encoded(text, bytes, chunk);
    return text;
}

void append_encoded(std::string& text, std::span<const std::uint8_t> bytes, std::size_t chunk)
{
    // Room for the largest packing (four bytes for three) as base64, and a little more;
    // pages that are never written are never touched.
    text.reserve(text.size() + tag.size() + (bytes.size() + bytes.size() / 3 + bytes.size() / 64 + 32) / 3 * 4 + 8);
    text += tag;
    auto out = std::make_unique<ToBase64>(text);
    pack_into(bytes, chunk, *out);
    out->finish();
}

std::expected<Bytes, std::string> decode(std::string_view text, std::size_t chunk, std::uint64_t expected_size)
{
    if (!text.starts_with(tag))
        return std::unexpected("pixel data has no encoding tag");
    auto packed = unbase64(text.substr(tag.size()));
    if (!packed)
        return std::unexpected(std::move(packed.error()));
    return unpack(*packed, chunk, expected_size);
}

} // namespace hv::raster::codec
