// The Adler-32 update rule, shared by the compressor, its dictionary routine
// and the decoder. Starting value 1; empty bytes leave the value unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace hv::zlib {

inline std::uint32_t adler32_update(std::uint32_t value, std::span<const std::uint8_t> bytes)
{
    // The largest run for which b cannot overflow 32 bits before the reduction.
    constexpr std::size_t run_length = 5552;
    constexpr std::uint32_t base = 65521;

    std::uint32_t a = value & 0xFFFF;
    std::uint32_t b = value >> 16;
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        std::size_t run = left < run_length ? left : run_length;
        left -= run;
        while (run >= 8) {
            a += p[0]; b += a;
            a += p[1]; b += a;
            a += p[2]; b += a;
            a += p[3]; b += a;
            a += p[4]; b += a;
            a += p[5]; b += a;
            a += p[6]; b += a;
            a += p[7]; b += a;
            p += 8;
            run -= 8;
        }
        while (run-- > 0) {
            a += *p++;
            b += a;
        }
        a %= base;
        b %= base;
    }
    return (b << 16) | a;
}

} // namespace hv::zlib
