#include "hv/raster/codec.hpp"

#include <algorithm>
#include <cstring>

#include "hv/base/assert.hpp"
#include "hv/base/base64.hpp"

namespace hv::raster::codec {

namespace {

constexpr std::string_view tag = "rle:";

void put_header(Bytes& out, std::uint64_t header)
{
    while (header >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(header | 0x80));
        header >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(header));
}

} // namespace

Bytes pack(std::span<const std::uint8_t> bytes, std::size_t chunk)
{
    HV_ASSERT(chunk != 0, "chunk size must be non-zero");

    // 1. Chunks in order; a shorter last chunk never equals a full one.
    std::size_t count = (bytes.size() + chunk - 1) / chunk;
    auto length = [&](std::size_t i) { return std::min(chunk, bytes.size() - i * chunk); };
    auto same = [&](std::size_t i, std::size_t j) {
        return length(i) == length(j) && std::memcmp(bytes.data() + i * chunk, bytes.data() + j * chunk, length(i)) == 0;
    };

    Bytes out;
    out.reserve(bytes.size() + bytes.size() / 64 + 16);
    std::size_t i = 0;
    while (i < count) {
        // 2. The run of chunks equal to chunk i.
        std::size_t n = 1;
        while (i + n < count && same(i, i + n))
            ++n;
        if (n >= 2) {
            put_header(out, 2 * std::uint64_t(n - 1));
            out.insert(out.end(), bytes.begin() + i * chunk, bytes.begin() + i * chunk + length(i));
            i += n;
            continue;
        }

        // 3. A literal up to the first chunk that equals its successor.
        std::size_t j = i;
        while (j + 1 < count && !same(j, j + 1))
            ++j;
        if (j + 1 >= count)
            j = count;
        put_header(out, 2 * std::uint64_t(j - i) - 1);
        std::size_t end = std::min(j * chunk, bytes.size());
        out.insert(out.end(), bytes.begin() + i * chunk, bytes.begin() + end);
        i = j;
    }
    return out;
}

std::expected<Bytes, std::string> unpack(std::span<const std::uint8_t> packed, std::size_t chunk,
    std::uint64_t expected_size)
{
    HV_ASSERT(chunk != 0, "chunk size must be non-zero");
    Bytes out;
    out.reserve(std::min<std::uint64_t>(expected_size, std::uint64_t(packed.size()) * 64));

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
        std::uint64_t room = expected_size - out.size();
        if (count > room / chunk)
            return std::unexpected("pixel data is longer than the image");
        std::size_t bytes = count * chunk;

        // 3. The payload: a literal copied, or one chunk repeated.
        std::size_t left = packed.size() - at;
        if (header % 2 == 1) {
            if (left < bytes)
                return std::unexpected("truncated literal");
            out.insert(out.end(), packed.begin() + at, packed.begin() + at + bytes);
            at += bytes;
        } else {
            if (left < chunk)
                return std::unexpected("truncated run");
            std::size_t start = out.size();
            out.resize(start + bytes);
            std::uint8_t* to = out.data() + start;
            if (chunk == 4) {
                std::uint32_t pixel;
                std::memcpy(&pixel, packed.data() + at, 4);
                for (std::uint64_t k = 0; k < count; ++k)
                    std::memcpy(to + k * 4, &pixel, 4);
            } else if (chunk == 1) {
                std::memset(to, packed[at], bytes);
            } else {
                for (std::uint64_t k = 0; k < count; ++k)
                    std::memcpy(to + k * chunk, packed.data() + at, chunk);
            }
            at += chunk;
        }
    }

    // 4. Exactly the expected size.
    if (out.size() != expected_size)
        return std::unexpected("pixel data is shorter than the image");
    return out;
}

std::string base64(std::span<const std::uint8_t> bytes) { return encode_base64(bytes); }

std::expected<Bytes, std::string> unbase64(std::string_view text)
{
    return decode_base64(text, Base64Mode::StopAtPadding);
}

std::string encode(std::span<const std::uint8_t> bytes, std::size_t chunk)
{
    return std::string(tag) + base64(pack(bytes, chunk));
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
