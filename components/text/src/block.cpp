/*
 * Breaks text into lines at a pixel limit and shortens a text with an ellipsis. `block` splits at
 * line feeds and gives each paragraph to one of two routines: the table one sums advances and
 * kerning, the shaped one measures through a `Ctx`. Both append to the same list, so lines come
 * out in text order, and an empty paragraph still yields one empty line. `ellipsize` measures
 * through a `Ctx` alone. Widths are compared in 1/64 px.
 */
#include "hv/text/block.hpp"

#include <optional>

#include "hv/base/utf8.hpp"
#include "hv/text/metrics/tables.hpp"
#include "white_space.hpp"

namespace hv::text {

namespace {

constexpr std::string_view ellipsis_text = "\xE2\x80\xA6";

std::string without_carriage_returns(std::string_view text)
{
    // Copying byte by byte keeps UTF-8 intact, because no byte of a multi-byte sequence can equal
    // a carriage return.
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        if (ch != '\r')
            out.push_back(ch);
    return out;
}

std::string_view trim_trailing_spaces(std::string_view text)
{
    // Text that is empty or all spaces finds nothing and gives an empty view; "ab  " finds index 1
    // and keeps 2 bytes.
    std::size_t t = text.find_last_not_of(' ');
    return text.substr(0, t == std::string_view::npos ? 0 : t + 1);
}

// The width of characters measured with kerning from `previous` onward, from the tables.
std::int64_t table_width(Typeface typeface, const Style& style, std::u32string_view chars, std::uint16_t size)
{
    std::int64_t w = 0;
    // The first character gets no kerning here; the caller adds the kerning that joins it to the
    // open line.
    std::optional<char32_t> previous;
    for (char32_t c : chars) {
        w += metrics::kern_after(typeface, style, previous, c, size) + metrics::advance(typeface, style, c, size);
        previous = c;
    }
    return w;
}

// One paragraph of simple text, wrapped word by word from the tables.
void table_paragraph(Typeface typeface, const Style& style, std::string_view paragraph, std::uint16_t size,
                     std::int64_t limit, Glyphs glyphs, std::vector<LaidLine>& out)
{
    // 1. Pieces end after every space; carriage returns are skipped everywhere.
    std::vector<std::u32string> pieces(1);
    utf8::for_each(paragraph, [&](char32_t c, std::size_t) {
        if (c == U'\r')
            return;
        // The space stays at the end of its piece, so "a  b" becomes "a ", " " and "b".
        pieces.back().push_back(c);
        if (c == U' ')
            pieces.emplace_back();
    }, utf8::Replace::each_byte);
    // A trailing space or an empty paragraph leaves an empty last piece, which must go because the
    // loop below reads `piece.front()`.
    if (pieces.back().empty())
        pieces.pop_back();

    // 2. The open line.
    std::vector<std::u32string> lines(1);
    // `lw` is the width of the last entry of `lines`, trailing spaces included, and `last` is its
    // final character. They change together, or kerning would be taken against a character on
    // another line.
    std::int64_t lw = 0;
    std::optional<char32_t> last;
    auto close = [&] {
        lines.emplace_back();
        lw = 0;
        last.reset();
    };

    // 3. Each piece joins the line, starts a new one, or is spread over lines.
    for (const std::u32string& piece : pieces) {
        const char32_t first = piece.front();
        const std::int64_t join = metrics::kern_after(typeface, style, last, first, size);
        std::u32string_view measured = piece;
        // Trailing spaces do not count towards the fit and may hang past the limit. With a limit
        // of 640, an open line of 400 and a word of 200 plus a space of 160, 600 fits and `lw`
        // becomes 760.
        while (!measured.empty() && measured.back() == U' ')
            measured.remove_suffix(1);
        const std::int64_t ww = table_width(typeface, style, measured, size);

        // The `lw > 0` test keeps an overwide piece from leaving an empty line before it.
        if (lw > 0 && lw + join + ww > limit)
            close();

        if (ww > limit) {
            for (char32_t c : piece) {
                std::int64_t w = metrics::kern_after(typeface, style, last, c, size)
                               + metrics::advance(typeface, style, c, size);
                // A character wider than the limit is still placed when the line has no width yet,
                // so the loop cannot keep opening lines without using up text.
                if (lw > 0 && lw + w > limit) {
                    close();
                    // The character now starts a line, so the kerning with its old neighbour is
                    // dropped.
                    w = metrics::advance(typeface, style, c, size);
                }
                lines.back().push_back(c);
                lw += w;
                last = c;
            }
        } else {
            // The kerning is looked up again rather than taken from `join`, because `close` may
            // have reset `last`.
            lw += metrics::kern_after(typeface, style, last, first, size) + table_width(typeface, style, piece, size);
            lines.back().append(piece);
            last = piece.back();
        }
    }

    // 4. and 5. Every closed line, with its glyphs when wanted.
    for (const std::u32string& chars : lines) {
        LaidLine line;
        for (char32_t c : chars)
            append_utf8(line.text, c);
        if (glyphs == Glyphs::want) {
            std::int64_t pen = 0;
            std::optional<char32_t> previous;
            for (char32_t c : chars) {
                // Kerning shifts the glyph itself, so it goes into the position before the advance
                // moves the pen.
                std::int64_t k = metrics::kern_after(typeface, style, previous, c, size);
                line.glyphs.push_back(PlacedGlyph{GlyphKind::Char, c, 0, pen + k, 0, no_face});
                pen += k + metrics::advance(typeface, style, c, size);
                previous = c;
            }
            line.width = pen;
        }
        out.push_back(std::move(line));
    }
}

// One paragraph that needs complex layout, wrapped at break opportunities.
void shaped_paragraph(Typeface typeface, const Style& style, std::string_view paragraph, std::uint16_t size,
                      std::int64_t limit, Glyphs glyphs, std::vector<LaidLine>& out)
{
    // 1. to 3. The copy without carriage returns, its context and its breaks.
    const std::string copy = without_carriage_returns(paragraph);
    const Ctx ctx = Ctx::create(typeface, style, size, copy);
    const std::vector<CharAt> chars = characters(copy);
    const std::vector<std::size_t> breaks = ctx.wrap(chars, copy.size());

    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    auto fits = [&](std::size_t s, std::size_t e) {
        // Only the fit test trims trailing spaces; the ranges keep them, so joining the ranges
        // gives the copy back.
        return ctx.line(trim_trailing_spaces(std::string_view(copy).substr(s, e - s)), false).width <= limit;
    };
    auto close = [&](std::size_t s, std::size_t e) { ranges.emplace_back(s, e); };

    // 4. Greedy fill.
    std::size_t start = 0;
    // `start` to `end` is the open range: it is empty or known to fit, and `end` is the last break
    // accepted.
    std::size_t end = 0;
    std::size_t next_char = 0; // index of the first character at or after `start`
    for (std::size_t b : breaks) {
        if (fits(start, b)) {
            end = b;
            continue;
        }
        // The open range is closed at its last good break, then the same break is tried again from
        // the new start.
        if (start < end) {
            close(start, end);
            start = end;
            if (fits(start, b)) {
                end = b;
                continue;
            }
        }

        // 4.3 Too wide alone: cut at atom boundaries.
        while (next_char < chars.size() && chars[next_char].offset <= start)
            ++next_char;
        // `next_char` is now past `start`, so no cut gives an empty range. It never moves back,
        // because `start` only grows.
        std::vector<std::size_t> cuts;
        for (std::size_t i = next_char; i < chars.size() && chars[i].offset < b; ++i)
            if (atom_boundary(chars, i))
                cuts.push_back(chars[i].offset);
        cuts.push_back(b);
        std::size_t s = start;
        std::size_t f = start;
        for (std::size_t x : cuts) {
            if (fits(s, x)) {
                f = x;
                continue;
            }
            if (s < f) {
                close(s, f);
                s = f;
            }
            if (fits(s, x)) {
                f = x;
            } else {
                // A single atom wider than the limit gets a line of its own, which guarantees
                // progress.
                close(s, x);
                s = f = x;
            }
        }
        // What remains from `s` to `b` fits or is empty, so it becomes the open range and later
        // breaks may extend it. If cuts at 3, 6 and 9 allow 6 bytes a line, 0 to 6 is closed and 6
        // to 9 stays open.
        start = s;
        end = b;
    }

    // 5. The rest, or an empty line for an empty paragraph.
    if (start < copy.size() || ranges.empty())
        close(start, copy.size());

    // 6. Each range laid out in the paragraph's context.
    for (auto [s, e] : ranges) {
        std::string_view range = std::string_view(copy).substr(s, e - s);
        LaidLine line = ctx.line(range, glyphs == Glyphs::want);
        line.text = std::string(range);
        out.push_back(std::move(line));
    }
}

} // namespace

std::vector<LaidLine> block(Typeface typeface, const Style& style, std::string_view text, std::uint16_t size,
                            std::uint32_t max_width, Glyphs glyphs)
{
    // Widening comes before the multiplication, since a `max_width` of 67108864 or more would
    // overflow 32 bits.
    const std::int64_t limit = static_cast<std::int64_t>(max_width) * 64;
    std::vector<LaidLine> out;
    while (true) {
        // 1. Paragraphs at every line feed.
        std::size_t feed = text.find('\n');
        std::string_view paragraph = text.substr(0, feed);

        // 2. and 3. The path by the paragraph's characters.
        bool complex = false;
        utf8::for_each(paragraph, [&](char32_t c, std::size_t) {
            complex = complex || needs_complex(typeface, style, c);
        }, utf8::Replace::each_byte);
        if (complex)
            shaped_paragraph(typeface, style, paragraph, size, limit, glyphs, out);
        else
            table_paragraph(typeface, style, paragraph, size, limit, glyphs, out);

        if (feed == std::string_view::npos)
            break;
        // Text after the feed is handled even when empty, so "a\n" gives two lines.
        text.remove_prefix(feed + 1);
    }
    return out;
}

std::string ellipsize(Typeface typeface, const Style& style, std::string_view text, std::uint16_t size,
                      std::uint32_t max_width)
{
    const std::int64_t limit = static_cast<std::int64_t>(max_width) * 64;

    // 1. and 2. The text without carriage returns, whole when it fits.
    const std::string s = without_carriage_returns(text);
    const Ctx ctx = Ctx::create(typeface, style, size, s);
    if (ctx.line(s, false).width <= limit)
        return s;

    // 3. and 4. Prefixes at atom boundaries while they fit.
    std::string best(ellipsis_text);
    const std::vector<CharAt> chars = characters(s);
    for (std::size_t i = 1; i < chars.size(); ++i) {
        if (!atom_boundary(chars, i))
            continue;
        std::string candidate(trim_end_white_space(std::string_view(s).substr(0, chars[i].offset)));
        candidate.append(ellipsis_text);
        // The search stops at the first candidate that is too wide; longer prefixes are not tried.
        if (ctx.line(candidate, false).width > limit)
            break;
        best = std::move(candidate);
    }

    // 5. The last that fitted.
    return best;
}

} // namespace hv::text
