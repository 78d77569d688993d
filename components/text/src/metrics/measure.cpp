#include "hv/text/metrics/measure.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "hv/base/utf8.hpp"
#include "hv/text/block.hpp"
#include "hv/text/face.hpp"
#include "hv/text/layout.hpp"
#include "white_space.hpp"
#include "hv/text/metrics/tables.hpp"

namespace hv::text::metrics {

namespace {

constexpr char32_t ellipsis = 0x2026;
constexpr char32_t tab = 0x09;
constexpr std::string_view ellipsis_text = "\xE2\x80\xA6";

// Whether any character of `line` needs complex layout. Characters below U+0530 never
// do, so plain ASCII and Latin lines are decided by one byte test each.
bool needs_shaping(Typeface typeface, const Style& style, std::string_view line)
{
    std::size_t offset = 0;
    while (offset < line.size()) {
        // Eight ASCII bytes at a time.
        if (offset + 8 <= line.size()) {
            std::uint64_t word;
            std::memcpy(&word, line.data() + offset, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                offset += 8;
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(line[offset]);
        if (lead < 0x80) {
            ++offset;
            continue;
        }
        // A well-formed two-byte sequence with a lead up to D3 is below U+0500.
        if (lead >= 0xC2 && lead <= 0xD3 && offset + 1 < line.size()
            && (static_cast<unsigned char>(line[offset + 1]) & 0xC0) == 0x80) {
            offset += 2;
            continue;
        }
        auto d = utf8::decode(line, offset, utf8::Replace::each_byte);
        if (text::needs_complex(typeface, style, d.code_point))
            return true;
        offset += d.length;
    }
    return false;
}

} // namespace

std::int64_t line_width_64(Typeface typeface, const Style& style, std::string_view line, std::uint16_t size)
{
    // 1. An empty line is 0.
    if (line.empty())
        return 0;

    // 2. A line that needs complex layout is measured by the shaped layout, without
    //    its carriage returns.
    if (needs_shaping(typeface, style, line)) {
        std::string copy;
        copy.reserve(line.size());
        for (char ch : line)
            if (ch != '\r')
                copy.push_back(ch);
        return text::Ctx::create(typeface, style, size, copy).line(copy, false).width;
    }

    // 3. Kerning and advances summed, carriage returns skipped.
    return width_64(typeface, style, line, size).width;
}

std::uint32_t text_width(Typeface typeface, const Style& style, std::string_view text, std::uint16_t size)
{
    std::int64_t widest = 0;
    while (true) {
        std::size_t feed = text.find('\n');
        std::int64_t w = line_width_64(typeface, style, text.substr(0, feed), size);
        widest = std::max(widest, (w + 63) / 64);
        if (feed == std::string_view::npos)
            break;
        text.remove_prefix(feed + 1);
    }
    return static_cast<std::uint32_t>(widest);
}

std::string ellipsize(Typeface typeface, const Style& style, std::string_view text, std::uint16_t size,
                      std::uint32_t max_width)
{
    // 1. Only the first line counts.
    std::string_view line = text.substr(0, text.find('\n'));

    // 2. A line that needs complex layout is cut by the shaped ellipsize.
    if (needs_shaping(typeface, style, line))
        return text::ellipsize(typeface, style, line, size, max_width);

    // 3. A line that fits is returned unchanged.
    const std::int64_t limit = static_cast<std::int64_t>(max_width) * 64;
    if (width_64(typeface, style, line, size).width <= limit)
        return std::string(line);

    // 4. The width of the ellipsis, or the fallback width when no table holds it.
    const std::int64_t fallback = typeface == Typeface::mono ? (3 * static_cast<std::int64_t>(size) + 4) / 5 * 64
                                                             : 192 * static_cast<std::int64_t>(size) / 5;
    const std::int64_t e = tabulated_advance(typeface, style, ellipsis, size).value_or(fallback);

    // 5. Take characters while they fit with the ellipsis after them (carriage returns
    //    measured here like any other character).
    std::optional<char32_t> prev;
    std::int64_t sum = 0;
    std::size_t taken = 0;
    std::size_t offset = 0;
    while (offset < line.size()) {
        auto d = utf8::decode(line, offset, utf8::Replace::each_byte);
        char32_t c = d.code_point;
        std::int64_t k = kern_after(typeface, style, prev, c, size);
        std::int64_t a = tabulated_advance(typeface, style, c, size).value_or(fallback);
        std::int64_t q = kern_after(typeface, style, c, ellipsis, size);
        q = std::max<std::int64_t>(q, 0);
        sum += k + (c == tab ? 4 * a : a);
        if (limit < q + e + sum)
            break;
        prev = c;
        offset += d.length;
        taken = offset;
    }

    // 6. The taken characters without trailing white space, then the ellipsis.
    std::string result(trim_end_white_space(line.substr(0, taken)));
    result.append(ellipsis_text);
    return result;
}

std::vector<std::string> wrap(Typeface typeface, const Style& style, std::string_view text, std::uint16_t size,
                              std::uint32_t width)
{
    std::vector<text::LaidLine> lines = text::block(typeface, style, text, size, width, text::Glyphs::skip);
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (text::LaidLine& line : lines)
        out.push_back(std::move(line.text));
    return out;
}

} // namespace hv::text::metrics
