// `tr`: its character sets, and translating, deleting and squeezing standard input.
#include "hv/commands/textutils/tr.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/common.hpp"

namespace hv::commands::textutils {

using namespace command;

namespace {

struct CharacterClass {
    std::u32string_view name;
    std::u32string_view ranges; // pairs of first and last character
};

using namespace std::literals;

// tr_set reads each ranges string two characters at a time, so its length must stay even and a
// single character is written twice, as the tab is. The order of the pairs is the order in the
// expanded set: alnum gives digits, then capitals, then small letters. The sv suffix on cntrl
// keeps the leading NUL, where a plain literal would end at once.
constexpr std::array<CharacterClass, 12> character_classes = { {
    { U"alpha", U"AZaz" },
    { U"digit", U"09" },
    { U"alnum", U"09AZaz" },
    { U"lower", U"az" },
    { U"upper", U"AZ" },
    { U"xdigit", U"09AFaf" },
    { U"space", U"  \t\t\n\n\v\v\f\f\r\r" },
    { U"blank", U"  \t\t" },
    { U"punct", U"!/:@[`{~" },
    { U"print", U" ~" },
    { U"graph", U"!~" },
    { U"cntrl", U"\x00\x1f\x7f\x7f"sv },
} };

// The count of a repeat "[c*n]": octal after a leading 0, decimal otherwise, each
// after one optional "+"; nothing for any other text.
std::optional<std::uint64_t> repeat_count(std::u32string_view text)
{
    unsigned base = 10;
    // The leading 0 is dropped as well as choosing the base, so "010" gives 8, while "0" alone
    // leaves no digits and gives nothing, which tr_set counts as 0.
    if (text.starts_with(U'0')) {
        base = 8;
        text.remove_prefix(1);
    }
    if (text.starts_with(U'+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char32_t c : text) {
        // The upper bound follows the base: "08" is refused because 8 is not an octal digit.
        if (c < U'0' || c >= U'0' + base)
            return std::nullopt;
        std::uint64_t digit = c - U'0';
        // Tested before multiplying, since value * base + digit would otherwise wrap round to a
        // small count.
        if (value > (UINT64_MAX - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

Fail too_many_characters()
{
    return Fail::usage(fmt::format("tr: a character set may hold at most {} characters", max_set_characters));
}

} // namespace

// Expands a set from left to right, trying the forms in the order below; text that does not
// complete one form falls through to the next and at last stands for itself. Order and duplicates
// are kept, because cmd_tr pairs the two sets by position. The fill arguments matter only to a
// repeat without a count.
std::expected<std::u32string, Fail> tr_set(std::string_view set, bool fill, std::uint64_t fill_target)
{
    std::u32string text = utf8::to_u32(set, utf8::Replace::each_byte);
    std::u32string out;
    auto append_run = [&](char32_t c, std::uint64_t count) -> std::expected<void, Fail> {
        // The subtraction cannot wrap, because whatever grows the set first checks the room left.
        // Testing before appending also refuses a huge repeat count without allocating for it.
        if (count > max_set_characters - out.size())
            return std::unexpected(too_many_characters());
        out.append(count, c);
        return {};
    };

    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = text[i];
        std::u32string_view rest = std::u32string_view(text).substr(i);

        // 1. A class "[:name:]".
        if (rest.starts_with(U"[:")) {
            // The search starts past "[:" so that its colon cannot also serve as the closing one;
            // "[:]" is therefore not a class.
            auto close = rest.find(U":]", 2);
            if (close != std::u32string_view::npos) {
                std::u32string_view name = rest.substr(2, close - 2);
                auto found = std::ranges::find(character_classes, name, &CharacterClass::name);
                if (found == character_classes.end())
                    return std::unexpected(
                        Fail::usage(fmt::format("tr: invalid character class '{}'", utf8::from_u32(name))));
                for (std::size_t r = 0; r < found->ranges.size(); r += 2) {
                    for (char32_t member = found->ranges[r]; member <= found->ranges[r + 1]; ++member)
                        HV_TRY(append_run(member, 1));
                }
                i += close + 2;
                continue;
            }
        }

        // 2. A repeat "[c*n]": the first "*" before the next "]".
        if (c == U'[') {
            auto close = rest.find(U']', 1);
            std::u32string_view inner = close == std::u32string_view::npos ? U"" : rest.substr(1, close - 1);
            auto star = inner.find(U'*');
            if (close != std::u32string_view::npos && star != std::u32string_view::npos) {
                // What stands before the star is unescaped first, and only the first character of
                // the result is repeated.
                std::string repeated = unescape(utf8::from_u32(inner.substr(0, star)));
                char32_t member = repeated.empty() ? U'?' : utf8::decode(repeated, 0, utf8::Replace::each_byte).code_point;
                std::u32string_view count_text = inner.substr(star + 1);
                std::uint64_t count = 0;
                // Without a count the repeat fills what is still lacking: with a target of 5,
                // "x[y*]" has one character so far and adds four, giving "xyyyy". Characters after
                // the repeat are not allowed for, and with fill off it adds nothing.
                if (count_text.empty())
                    count = fill && fill_target > out.size() ? fill_target - out.size() : 0;
                else
                    count = repeat_count(count_text).value_or(0);
                HV_TRY(append_run(member, count));
                i += close + 1;
                continue;
            }
        }

        // 3. An escape, decoded as a pair; never a range's start.
        if (c == U'\\' && i + 1 < text.size()) {
            // A backslash that ends the set has no partner to pair with, so it never gets here and
            // is kept as itself.
            std::string decoded = unescape(utf8::from_u32(rest.substr(0, 2)));
            for (char32_t member : utf8::to_u32(decoded, utf8::Replace::each_byte))
                HV_TRY(append_run(member, 1));
            i += 2;
            continue;
        }

        // 4. A range "a-z", its endpoints taken literally; surrogates left out.
        if (i + 2 < text.size() && text[i + 1] == U'-' && text[i + 2] != U']') {
            char32_t last = text[i + 2];
            // This check also keeps the unsigned size below from wrapping.
            if (last < c)
                return std::unexpected(Fail::usage(fmt::format("tr: range-endpoints of '{}-{}' are in reverse collating order",
                    utf8::from_u32(std::u32string(1, c)), utf8::from_u32(std::u32string(1, last)))));
            // The size leaves out the surrogates the range crosses, so that it equals what the
            // loop appends. From U+D000 to U+E000 there are 4097 values, less 2048 surrogates,
            // leaving 2049.
            std::uint64_t size = last - c + 1;
            if (c <= 0xDFFF && last >= 0xD800)
                size -= std::min<char32_t>(last, 0xDFFF) - std::max<char32_t>(c, 0xD800) + 1;
            if (size > max_set_characters - out.size())
                return std::unexpected(too_many_characters());
            for (char32_t member = c; member <= last; ++member) {
                if (member < 0xD800 || member > 0xDFFF)
                    out.push_back(member);
            }
            i += 3;
            continue;
        }

        // 5. The character itself.
        HV_TRY(append_run(c, 1));
        ++i;
    }
    return out;
}

namespace {

// Where each character first stands in a set: a table for ASCII, a sorted list for
// the rest.
class SetIndex {
public:
    // A character that occurs twice keeps its first position: "aba" puts a at 0 and b at 1.
    explicit SetIndex(std::u32string_view set)
    {
        m_ascii.fill(absent);
        for (std::size_t k = 0; k < set.size(); ++k) {
            char32_t c = set[k];
            if (c < 0x80) {
                if (m_ascii[c] == absent)
                    m_ascii[c] = k;
            } else {
                m_other.emplace_back(c, k);
            }
        }
        // The sort must be stable: equal characters stay in set order, so unique keeps the entry
        // with the lowest position.
        std::ranges::stable_sort(m_other, {}, &std::pair<char32_t, std::size_t>::first);
        auto [first, last] = std::ranges::unique(m_other, {}, &std::pair<char32_t, std::size_t>::first);
        m_other.erase(first, last);
    }

    static constexpr std::size_t absent = SIZE_MAX;

    // The binary search relies on the constructor having left m_other sorted and without
    // duplicates.
    std::size_t find(char32_t c) const
    {
        if (c < 0x80)
            return m_ascii[c];
        auto found = std::ranges::lower_bound(m_other, c, {}, &std::pair<char32_t, std::size_t>::first);
        return found != m_other.end() && found->first == c ? found->second : absent;
    }

private:
    std::array<std::size_t, 0x80> m_ascii {};
    std::vector<std::pair<char32_t, std::size_t>> m_other;
};

} // namespace

// Compares each character with the last one kept, so a run shrinks to one: "aaabbb" with the set
// "a" gives "abbb". With complement the characters outside the set are squeezed instead.
std::u32string squeeze_runs(std::u32string_view text, std::u32string_view set, bool complement)
{
    SetIndex index(set);
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        bool member = index.find(c) != SetIndex::absent;
        if (!out.empty() && out.back() == c && member != complement)
            continue;
        out.push_back(c);
    }
    return out;
}

CommandOutcome cmd_tr(const Invocation& call)
{
    static constexpr std::array<LongOption, 4> long_options = { {
        { "delete", U'd' },
        { "squeeze-repeats", U's' },
        { "complement", U'c' },
        { "truncate-set1", U't' },
    } };
    auto parsed = HV_TRY(options("tr", call.args(), U"dsct", U"", long_options));
    bool remove = has_option(parsed, U'd');
    bool squeeze = has_option(parsed, U's');
    bool complement = has_option(parsed, U'c');
    const auto& operands = parsed.operands;

    // 1-3. One or two operands; one only with -d or -s.
    auto refuse = [](std::string message) { return std::unexpected(Fail::usage(message + "\n" + usage_line("tr"))); };
    if (operands.empty())
        return refuse("tr: missing operand");
    if (operands.size() > 2)
        return refuse(fmt::format("tr: extra operand '{}'", operands[2]));
    // Past this check a missing SET2 means -d or -s was given, which is why the translating branch
    // below can dereference set2 without a test.
    if (operands.size() == 1 && !remove && !squeeze)
        return refuse(fmt::format("tr: missing operand after '{}'", operands[0]));

    // 4. The sets: SET2 filled up to SET1's length.
    std::u32string set1 = HV_TRY(tr_set(operands[0], false, 0));
    // Kept optional because a SET2 that was not given and one that expands to nothing take
    // different branches below.
    std::optional<std::u32string> set2;
    if (operands.size() == 2)
        set2 = HV_TRY(tr_set(operands[1], true, set1.size()));

    SetIndex index1(set1);
    auto selected = [&](char32_t c) { return (index1.find(c) != SetIndex::absent) != complement; };
    // Decoded in the same mode as the sets, so that malformed bytes are treated alike on both
    // sides of the comparison.
    std::u32string text = utf8::to_u32(call.input, utf8::Replace::each_byte);
    std::u32string result;
    if (!set2 && !remove) {
        // Squeezing alone.
        result = squeeze_runs(text, set1, complement);
    } else if (remove) {
        // Deleting, then squeezing by SET2.
        result.reserve(text.size());
        for (char32_t c : text) {
            if (!selected(c))
                result.push_back(c);
        }
        // Squeezing must follow deletion, since removing characters can bring equal ones together:
        // deleting b from "aba" leaves "aa", which SET2 "a" squeezes to "a".
        if (squeeze && set2 && !set2->empty())
            result = squeeze_runs(result, *set2, false);
    } else if (set2->empty()) {
        result = squeeze_runs(text, set1, complement);
    } else {
        // Translating: a character of SET1 at k becomes SET2[k] (the last used one
        // past the end); with -c every other character becomes that last one.
        std::size_t n = has_option(parsed, U't') ? std::min(set1.size(), set2->size()) : set2->size();
        result.reserve(text.size());
        for (char32_t c : text) {
            std::size_t k = index1.find(c);
            // SET2 is not empty here, so n is 0 only when -t meets an empty SET1; the text then
            // passes unchanged, and n - 1 below cannot wrap. Otherwise min(k, n - 1) repeats the
            // last character: with "abc" and "xy", c stands at 2 and becomes y.
            if (n == 0)
                result.push_back(c);
            else if (complement)
                result.push_back(k == SetIndex::absent ? (*set2)[n - 1] : c);
            else
                result.push_back(k == SetIndex::absent ? c : (*set2)[std::min(k, n - 1)]);
        }
        // Works on the translated text, so different characters mapped to the same one also merge:
        // "ab" through SET1 "ab" and SET2 "xx" becomes "xx", then "x".
        if (squeeze)
            result = squeeze_runs(result, std::u32string_view(*set2).substr(0, n), false);
    }

    std::string out;
    for (char32_t c : result) {
        utf8::append(out, c);
        // Checked after each character, so an oversized result stops the conversion early.
        if (!fits(0, out.size()))
            return std::unexpected(too_large("tr"));
    }
    return out;
}

} // namespace hv::commands::textutils
