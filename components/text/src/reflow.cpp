#include "hv/text/reflow.hpp"

#include <algorithm>
#include <map>
#include <utility>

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

// The rows read as one run of characters, for finding where they can be placed without
// walking them again from every candidate place. A placement is a chain: the rows that
// fill the rest of the start line, then, line by line, the rows that fill each following
// line exactly, until the rows run out. Only the first link depends on the start place;
// every later one starts a line with some row, and whether the rows from there on place
// is remembered, so a line is compared at most once for each row that can start it,
// instead of once for every candidate place.
class RowRun {
public:
    explicit RowRun(const std::vector<std::u32string>& rows)
        : m_count(rows.size())
    {
        m_ends.reserve(rows.size() + 1);
        m_ends.push_back(0);
        for (const auto& row : rows) {
            m_run += row;
            m_ends.push_back(m_run.size());
        }
        // next_empty[k]: the first empty row at or after k (the row count when none).
        m_next_empty.assign(rows.size() + 1, rows.size());
        for (std::size_t k = rows.size(); k-- > 0;)
            m_next_empty[k] = rows[k].empty() ? k : m_next_empty[k + 1];
        m_z = z_array(m_run);
    }

    // common[p]: how many characters of the run `text` repeats from p on (p up to and
    // including the text's length), in time linear in the text.
    void common_prefixes(const std::u32string& text, std::vector<std::size_t>& common) const
    {
        common.assign(text.size() + 1, 0);
        std::size_t left = 0, right = 0; // text[left, right) repeats the run's start
        for (std::size_t p = 0; p < text.size(); ++p) {
            std::size_t length = 0;
            if (p < right)
                length = std::min(m_z[p - left], right - p);
            if (p + length >= right) {
                while (p + length < text.size() && length < m_run.size() && text[p + length] == m_run[length])
                    ++length;
                left = p;
                right = p + length;
            }
            common[p] = length;
        }
    }

    // Whether every row places from line i at character p, where the first row fits and
    // `common` characters of the run repeat there.
    bool places(const std::vector<std::u32string>& lines, std::size_t i, std::size_t p, std::size_t common)
    {
        const std::size_t length = lines[i].size();
        if (p == 0)
            return from_line_start(lines, i, 0);
        // The start line has text, so no row may be empty before it is filled.
        const std::size_t rest = length - p;
        if (rest == 0)
            return false;
        if (m_ends.back() < rest)
            return m_next_empty[0] == m_count && common >= m_ends.back();
        auto end = std::ranges::lower_bound(m_ends, rest);
        if (*end != rest || common < rest)
            return false;
        const auto next = std::size_t(end - m_ends.begin());
        return m_next_empty[0] >= next && from_line_start(lines, i + 1, next);
    }

private:
    // The Z-array of a text: z[p] is how many characters from p repeat its start.
    static std::vector<std::size_t> z_array(const std::u32string& text)
    {
        std::vector<std::size_t> z(text.size(), 0);
        if (!text.empty())
            z[0] = text.size();
        std::size_t left = 0, right = 0;
        for (std::size_t p = 1; p < text.size(); ++p) {
            std::size_t length = p < right ? std::min(z[p - left], right - p) : 0;
            while (p + length < text.size() && text[p + length] == text[length])
                ++length;
            if (p + length > right) {
                left = p;
                right = p + length;
            }
            z[p] = length;
        }
        return z;
    }

    // Whether the rows from k on place from the start of line i, remembering the answer
    // for every line start the chain passes.
    bool from_line_start(const std::vector<std::u32string>& lines, std::size_t i, std::size_t k)
    {
        std::vector<std::pair<std::size_t, std::size_t>> chain;
        bool placed = false;
        while (true) {
            if (k == m_count) {
                placed = true;
                break;
            }
            if (i >= lines.size())
                break;
            if (auto known = m_known.find({ i, k }); known != m_known.end()) {
                placed = known->second;
                break;
            }
            chain.push_back({ i, k });
            const std::u32string& line = lines[i];

            // An empty line takes one empty row.
            if (line.empty()) {
                if (!row_empty(k))
                    break;
                ++i;
                ++k;
                continue;
            }
            // A line with text takes rows that are not empty, up to its end.
            const std::size_t start = m_ends[k];
            if (m_ends.back() - start < line.size()) {
                placed = m_next_empty[k] == m_count && matches(line, start, m_ends.back() - start);
                break;
            }
            auto end = std::ranges::lower_bound(m_ends, start + line.size());
            const auto next = std::size_t(end - m_ends.begin());
            if (*end != start + line.size() || m_next_empty[k] < next || !matches(line, start, line.size()))
                break;
            ++i;
            k = next;
        }
        for (const auto& state : chain)
            m_known.insert_or_assign(state, placed);
        return placed;
    }

    bool row_empty(std::size_t k) const { return m_ends[k] == m_ends[k + 1]; }

    // Whether the line's first `length` characters are the run's from `start`.
    bool matches(const std::u32string& line, std::size_t start, std::size_t length) const
    {
        return std::equal(line.begin(), line.begin() + std::ptrdiff_t(length), m_run.begin() + std::ptrdiff_t(start));
    }

    std::size_t m_count;
    std::u32string m_run;             // the rows one after the other
    std::vector<std::size_t> m_ends;  // m_ends[k]: where row k starts in the run; the last, its length
    std::vector<std::size_t> m_next_empty;
    std::vector<std::size_t> m_z;
    std::map<std::pair<std::size_t, std::size_t>, bool> m_known; // (line, row) -> places
};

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

    // 2. The first starting place whose placement succeeds.
    RowRun run(row_chars);
    std::vector<std::size_t> common;
    for (std::size_t i = 0; i < line_chars.size(); ++i) {
        const std::u32string& line = line_chars[i];
        run.common_prefixes(line, common);
        for (std::size_t p = 0; p <= line.size(); ++p) {
            if (p + row_chars.front().size() > line.size() || common[p] < row_chars.front().size())
                continue;
            if (run.places(line_chars, i, p, common[p])) {
                std::vector<TextLine> placed;
                place(line_chars, row_chars, i, p, placed);
                return placed;
            }
        }
    }

    // 3. No place fits every row.
    return {};
}

} // namespace hv::text
