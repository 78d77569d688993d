#include <cstdlib>
#include <optional>

#include "arithmetic.hpp"
#include "hv/base/utf8.hpp"
#include "hv/shell/expansion.hpp"

namespace hv::shell {

using namespace computer;
using namespace command;

namespace {

// Values one numeric range may produce.
constexpr std::uint64_t max_range_values = 10000;

std::optional<std::int64_t> parse_integer(std::u32string_view text)
{
    return arithmetic::parse_signed(utf8::from_u32(text));
}

// The alternatives of a group's inner text, or none when the group cannot expand.
std::optional<std::vector<std::u32string>> alternatives(std::u32string_view inner)
{
    // 3. A range when ".." appears anywhere.
    auto dots = inner.find(U"..");
    if (dots != std::u32string_view::npos) {
        std::u32string_view start = inner.substr(0, dots);
        std::u32string_view rest = inner.substr(dots + 2);
        std::u32string_view end = rest;
        std::int64_t step = 1;
        if (auto second = rest.find(U".."); second != std::u32string_view::npos) {
            end = rest.substr(0, second);
            auto parsed = parse_integer(rest.substr(second + 2));
            if (!parsed || *parsed == 0)
                return std::nullopt;
            step = *parsed;
        }
        std::vector<std::u32string> out;
        auto first = parse_integer(start);
        auto last = parse_integer(end);
        if (first && last) {
            // Numeric: from start toward end by |step|, never past end.
            unsigned __int128 stride = step < 0 ? static_cast<unsigned __int128>(-static_cast<__int128>(step))
                                                : static_cast<unsigned __int128>(step);
            __int128 value = *first;
            bool up = *first <= *last;
            while (up ? value <= *last : value >= *last) {
                if (out.size() == max_range_values)
                    return std::nullopt;
                std::string digits = std::to_string(static_cast<std::int64_t>(value));
                out.emplace_back(digits.begin(), digits.end());
                value = up ? value + static_cast<__int128>(stride) : value - static_cast<__int128>(stride);
            }
            return out;
        }
        if (start.size() == 1 && end.size() == 1 && (step == 1 || step == -1)) {
            // Characters by code point, surrogates skipped.
            char32_t from = start[0];
            char32_t to = end[0];
            int direction = from <= to ? 1 : -1;
            for (char32_t c = from;; c = static_cast<char32_t>(static_cast<std::int64_t>(c) + direction)) {
                if (c < 0xD800 || c > 0xDFFF)
                    out.push_back(std::u32string(1, c));
                if (c == to)
                    break;
            }
            return out;
        }
        return std::nullopt;
    }

    // 4. A comma list at the top level of the group.
    std::vector<std::u32string> out;
    std::size_t depth = 0;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == U'{')
            ++depth;
        else if (inner[i] == U'}' && depth > 0)
            --depth;
        else if (inner[i] == U',' && depth == 0) {
            out.emplace_back(inner.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    if (out.empty())
        return std::nullopt;
    out.emplace_back(inner.substr(begin));
    return out;
}

// Groups one word may expand through, one inside the other.
constexpr std::size_t max_brace_levels = 1024;
// Characters all intermediate texts of one expansion may hold together: each
// level copies the text, so a long word of many groups costs far more than its
// words.
constexpr std::size_t max_brace_work = 16 * max_brace_bytes;

struct Budget {
    std::size_t words = 0;
    std::size_t bytes = 0;
    std::size_t work = 0;
};

std::unexpected<std::string> too_large()
{
    return std::unexpected("brace expansion exceeds " + std::to_string(max_brace_words) + " words or "
        + std::to_string(max_brace_bytes) + " bytes");
}

std::expected<void, std::string> expand_into(
    std::u32string text, std::vector<std::string>& out, Budget& budget, std::size_t level)
{
    if (level > max_brace_levels)
        return std::unexpected("brace expansion nests deeper than " + std::to_string(max_brace_levels) + " groups");
    std::size_t from = 0;
    while (true) {
        // 1. The next group that closes, from `from` on.
        std::size_t open = std::u32string::npos;
        std::size_t close = std::u32string::npos;
        std::size_t depth = 0;
        for (std::size_t i = from; i < text.size(); ++i) {
            if (text[i] == U'{') {
                if (depth == 0)
                    open = i;
                ++depth;
            } else if (text[i] == U'}' && depth > 0) {
                if (--depth == 0) {
                    close = i;
                    break;
                }
            }
        }
        if (close == std::u32string::npos) {
            std::string word = utf8::from_u32(text);
            if (++budget.words > max_brace_words || (budget.bytes += word.size()) > max_brace_bytes)
                return too_large();
            out.push_back(std::move(word));
            return {};
        }

        // 2-5. Prefix, inner text, suffix; a group that cannot expand is skipped.
        std::u32string_view view = text;
        auto choices = alternatives(view.substr(open + 1, close - open - 1));
        if (!choices) {
            from = close + 1;
            continue;
        }

        // 6. Each alternative substituted and expanded again, in order.
        std::u32string_view prefix = view.substr(0, open);
        std::u32string_view suffix = view.substr(close + 1);
        for (const auto& choice : *choices) {
            std::u32string next;
            next.reserve(prefix.size() + choice.size() + suffix.size());
            next.append(prefix).append(choice).append(suffix);
            if ((budget.work += next.size()) > max_brace_work)
                return too_large();
            if (auto done = expand_into(std::move(next), out, budget, level + 1); !done)
                return done;
        }
        return {};
    }
}

} // namespace

std::expected<std::vector<std::string>, std::string> brace_expand(std::string_view text)
{
    std::vector<std::string> out;
    Budget budget;
    if (auto done = expand_into(utf8::to_u32(text, utf8::Replace::each_byte), out, budget, 0); !done)
        return std::unexpected(std::move(done.error()));
    return out;
}

} // namespace hv::shell
