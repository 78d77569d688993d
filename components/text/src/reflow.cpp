#include "hv/text/reflow.hpp"

#include <algorithm>

#include "hv/base/utf8.hpp"
#include "hv/text/terminal.hpp"

namespace hv::text {

namespace {

std::u32string code_points(std::string_view text)
{
    std::u32string out;
    utf8::for_each(text, [&](char32_t c, std::size_t) { out.push_back(c); }, utf8::Replace::each_byte);
    return out;
}

// Places every row from line i at character p; the rows' records, or nothing when a row
// does not continue exactly where the previous one ended.
bool place(const std::vector<std::u32string>& lines, const std::vector<std::u32string>& rows, std::size_t i,
           std::size_t p, std::vector<TextLine>& out)
{
    out.clear();
    for (const std::u32string& row : rows) {
        // 1. Past the last line.
        if (i >= lines.size())
            return false;
        const std::u32string& line = lines[i];

        // 2. An empty row only places on an empty line.
        if (row.empty() && !line.empty())
            return false;

        // 3. The row must fit and match.
        if (p + row.size() > line.size() || line.compare(p, row.size(), row) != 0)
            return false;

        // 4. Record it.
        out.push_back(TextLine{static_cast<std::uint32_t>(i), p != 0, static_cast<std::uint32_t>(p), {}, {}});

        // 5. Continue in the same line, or at the start of the next one.
        if (p + row.size() < line.size()) {
            p += row.size();
        } else {
            ++i;
            p = 0;
        }
    }
    return true;
}

} // namespace

std::vector<std::string> wrap_text(std::string_view text, std::size_t columns)
{
    std::vector<std::string> rows;
    while (true) {
        std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        for (const terminal::ByteRange& r : terminal::wrap(line, columns))
            rows.emplace_back(line.substr(r.start, r.end - r.start));
        if (feed == std::string_view::npos)
            break;
        text.remove_prefix(feed + 1);
    }
    return rows;
}

std::vector<TextLine> reflow(const std::vector<std::string>& lines, const std::vector<std::string>& rows)
{
    // 1. No rows, no result.
    if (rows.empty())
        return {};

    std::vector<std::u32string> line_chars;
    line_chars.reserve(lines.size());
    for (const std::string& line : lines)
        line_chars.push_back(code_points(line));
    std::vector<std::u32string> row_chars;
    row_chars.reserve(rows.size());
    for (const std::string& row : rows)
        row_chars.push_back(code_points(row));
    const std::u32string& first = row_chars.front();

    // 2. The first starting place whose placement succeeds.
    std::vector<TextLine> placed;
    for (std::size_t i = 0; i < line_chars.size(); ++i) {
        const std::u32string& line = line_chars[i];
        for (std::size_t p = 0; p <= line.size(); ++p) {
            if (p + first.size() > line.size() || line.compare(p, first.size(), first) != 0)
                continue;
            if (place(line_chars, row_chars, i, p, placed))
                return placed;
        }
    }

    // 4. No place fits every row.
    return {};
}

} // namespace hv::text
