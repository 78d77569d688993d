// `cut`: selected bytes, characters or fields of every line.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/commands/textutils/fields.hpp"

namespace hv::commands::textutils {

using namespace command;

namespace {

// Stands for "to the end of the line" as a range end. Adding 1 to it would wrap to 0, so code that
// steps past an end has to test for it first.
constexpr std::uint64_t unbounded = std::numeric_limits<std::uint64_t>::max();

// Positions from 1, the end inclusive.
struct Range {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// Prefixes the command name, without the usage line that the missing-mode error in parse_cut adds.
Fail cut_usage(std::string message) { return Fail::usage("cut: " + std::move(message)); }

// The ranges of a LIST such as "1,3-5,7-", sorted by start and end.
std::expected<std::vector<Range>, Fail> parse_list(std::string_view list)
{
    auto invalid_value = [](std::string_view text) { return cut_usage(fmt::format("invalid field value '{}'", text)); };
    auto decreasing = [](std::string_view piece) { return cut_usage(fmt::format("invalid decreasing range '{}'", piece)); };
    std::vector<Range> ranges;
    while (!list.empty()) {
        // 1. The next piece up to a comma; empty pieces are skipped.
        auto comma = list.find(',');
        std::string_view piece = list.substr(0, comma);
        // Drops the piece and its comma, or everything when no comma is left, so the loop always
        // moves on. ",,3," yields just 3, while "," alone yields no range and fails after the
        // loop.
        list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
        if (piece.empty())
            continue;

        // 2-4. N, -M, N- or N-M.
        Range range;
        auto hyphen = piece.find('-');
        if (hyphen == std::string_view::npos) {
            auto n = parse_decimal(piece);
            if (!n)
                return std::unexpected(invalid_value(piece));
            range = { *n, *n };
        } else {
            std::string_view left = piece.substr(0, hyphen);
            std::string_view right = piece.substr(hyphen + 1);
            if (left.empty()) {
                auto m = parse_decimal(right);
                if (!m)
                    return std::unexpected(invalid_value(right));
                if (*m == 0)
                    return std::unexpected(decreasing(piece));
                range = { 1, *m };
            } else if (right.empty()) {
                auto n = parse_decimal(left);
                if (!n)
                    return std::unexpected(invalid_value(left));
                // "7-" becomes {7, unbounded}; cutting it to the real line length is left to
                // selected_runs or, for characters, to advance_chars.
                range = { *n, unbounded };
            } else {
                auto n = parse_decimal(left);
                if (!n)
                    return std::unexpected(invalid_value(left));
                auto m = parse_decimal(right);
                if (!m)
                    return std::unexpected(invalid_value(right));
                range = { *n, *m };
            }
        }

        // 5-6. Numbered from 1, never decreasing.
        if (range.start == 0)
            return std::unexpected(cut_usage("fields and positions are numbered from 1"));
        // Rejecting "5-3" here lets the later steps rely on start <= end in each range.
        if (range.start > range.end)
            return std::unexpected(decreasing(piece));
        ranges.push_back(range);
    }

    // 7-8. At least one range, sorted.
    if (ranges.empty())
        return std::unexpected(cut_usage("invalid empty range list"));
    // selection compares a range only with the last merged one, so it needs them in order of
    // start: "5-7,1-3" has to arrive as 1-3, 5-7. Output therefore follows the line's order, not
    // the order typed.
    std::ranges::stable_sort(ranges, [](const Range& a, const Range& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    return ranges;
}

// The selected positions as disjoint runs in increasing order, adjacent runs joined:
// the ranges themselves, or with `complement` every position they leave out.
std::vector<Range> selection(const std::vector<Range>& ranges, bool complement)
{
    std::vector<Range> merged;
    for (const Range& range : ranges) {
        // Overlapping and touching ranges fuse: 1-3 and 4-6 become 1-6, so no output delimiter
        // falls between characters 3 and 4. The unbounded test comes first because end + 1 would
        // wrap to 0 there. The max keeps 1-9 whole when 2-3 follows it.
        if (!merged.empty() && (merged.back().end == unbounded || range.start <= merged.back().end + 1))
            merged.back().end = std::max(merged.back().end, range.end);
        else
            merged.push_back(range);
    }
    if (!complement)
        return merged;
    std::vector<Range> gaps;
    // `next` is the first position not yet accounted for. For 2-3 and 7- the gaps are 1-1 and 4-6,
    // and the open range then ends the walk. The complement of "1-" is empty, which selects
    // nothing.
    std::uint64_t next = 1;
    for (const Range& range : merged) {
        if (range.start > next)
            gaps.push_back({ next, range.start - 1 });
        if (range.end == unbounded)
            return gaps;
        next = range.end + 1;
    }
    // The last range was bounded, so everything after it is left out by the list and belongs to
    // the complement.
    gaps.push_back({ next, unbounded });
    return gaps;
}

enum class Mode { Bytes, Characters, Fields };

struct Cut {
    Mode mode = Mode::Bytes;
    // As selection returns them: disjoint, ascending and not touching. selected_runs and the field
    // walk in cut_line depend on that order.
    std::vector<Range> selected;
    std::string delimiter = "\t";              // one character
    // When unset, fields are joined with the input delimiter and character runs with nothing. It
    // may be empty or longer than one character.
    std::optional<std::string> output_delimiter;
    bool only_delimited = false;
};

// Positions (from 1) of a unit sequence of `length` units that the selection holds,
// as half-open zero-based [from, to) runs.
template<typename Visit>
void selected_runs(const std::vector<Range>& selected, std::uint64_t length, Visit&& visit)
{
    // Ranges ascend, so the first one starting past `length` ends the walk. With length 4, range
    // 3-5 is visited as [2, 4).
    for (const Range& range : selected) {
        if (range.start > length)
            return;
        visit(range.start - 1, std::min(range.end, length));
    }
}

// Appends one line's selection and a line feed. A line with nothing selected still gives an empty
// line; the exception is a line dropped under only_delimited, which returns before the line feed.
void cut_line(std::string_view line, const Cut& cut, Output& out)
{
    switch (cut.mode) {
    case Mode::Bytes: {
        // The selected bytes, decoded again: a cut through a character reads U+FFFD.
        std::string bytes;
        // Chosen bytes are gathered before decoding, so a character whose bytes were selected in
        // separate ranges can still come together.
        selected_runs(cut.selected, line.size(), [&](std::uint64_t from, std::uint64_t to) {
            bytes.append(line.substr(from, to - from));
        });
        out.add(utf8::lossy(bytes, utf8::Replace::each_byte));
        break;
    }
    case Mode::Characters: {
        // Each run of consecutive selected characters; with an output delimiter
        // between runs.
        std::size_t offset = 0;
        std::uint64_t position = 0;
        bool first = true;
        // The line's length in characters isn't known without decoding it, so no limit is passed
        // and advance_chars stops at the end of the line instead.
        selected_runs(cut.selected, unbounded, [&](std::uint64_t from, std::uint64_t to) {
            if (offset == line.size())
                return;
            // `offset` is the byte position of character number `position`, counted from zero.
            // Moving on by the difference means earlier characters are not decoded again for each
            // run. For 2-3 and 6 the steps are skip 1, take 2, skip 2, take 1.
            offset = advance_chars(line, offset, from - position);
            std::size_t end = advance_chars(line, offset, to - from);
            position = to;
            // The run begins past the last character. Leaving here, before the delimiter is added,
            // avoids a dangling one at the end of the line.
            if (offset == end)
                return;
            if (!first && cut.output_delimiter)
                out.add(*cut.output_delimiter);
            out.add(line.substr(offset, end - offset));
            offset = end;
            first = false;
        });
        break;
    }
    case Mode::Fields: {
        // A line without the delimiter is dropped with -s and printed whole otherwise.
        if (line.find(cut.delimiter) == std::string_view::npos) {
            if (cut.only_delimited)
                return;
            out.add(line);
            break;
        }
        // Goes between all printed fields, neighbouring ones included, unlike in character mode,
        // where it goes between runs.
        const std::string& between = cut.output_delimiter ? *cut.output_delimiter : cut.delimiter;
        auto run = cut.selected.begin();
        std::uint64_t number = 1;
        bool first = true;
        std::size_t start = 0;
        // Walks fields and runs side by side, both ascending. For "a:b:c" with 1 and 3, field 1 is
        // printed, field 2 lies before the run at 3 and is passed over, and field 3 is printed,
        // giving "a:c". The walk stops when the runs or the fields are used up.
        while (run != cut.selected.end()) {
            auto at = line.find(cut.delimiter, start);
            std::size_t end = at == std::string_view::npos ? line.size() : at;
            while (run != cut.selected.end() && run->end < number)
                ++run;
            if (run != cut.selected.end() && run->start <= number) {
                if (!first)
                    out.add(between);
                out.add(line.substr(start, end - start));
                first = false;
            }
            if (at == std::string_view::npos)
                break;
            start = at + cut.delimiter.size();
            ++number;
        }
        break;
    }
    }
    out.add('\n');
}

// Checks all options before any input is read. `parsed` is filled for the caller, which still
// needs its operands.
std::expected<Cut, Fail> parse_cut(std::span<const std::string> words, ParsedOptions& parsed)
{
    static constexpr std::array<LongOption, 7> long_options = { {
        { "bytes", U'b' },
        { "characters", U'c' },
        { "fields", U'f' },
        { "delimiter", U'd' },
        { "only-delimited", U's' },
        { "complement", U'C' },
        { "output-delimiter", U'O' },
    } };
    // 1. Options.
    parsed = HV_TRY(options("cut", words, U"snC", U"bcfdO", long_options));

    // 2. Exactly one mode letter.
    Cut cut;
    int modes = 0;
    for (auto [letter, mode] : { std::pair { U'b', Mode::Bytes }, std::pair { U'c', Mode::Characters },
             std::pair { U'f', Mode::Fields } }) {
        // Counts different letters, not occurrences: -f 1 -f 2 is one mode, and the last list is
        // the one used.
        if (has_option(parsed, letter)) {
            ++modes;
            cut.mode = mode;
        }
    }
    if (modes != 1)
        return std::unexpected(
            Fail::usage("cut: you must specify exactly one of -b, -c or -f\n" + usage_line("cut")));

    // 3. The list of that mode's last value.
    char32_t mode_letter = cut.mode == Mode::Bytes ? U'b' : cut.mode == Mode::Characters ? U'c' : U'f';
    // Exactly one mode letter was found above, so last_value has a value to dereference.
    auto ranges = HV_TRY(parse_list(*last_value(parsed, mode_letter)));
    cut.selected = selection(ranges, has_option(parsed, U'C'));

    // 4-5. The input delimiter: one character, and for fields only.
    if (auto delimiter = last_value(parsed, U'd')) {
        // Unescaping comes before the length check, so a typed backslash and t count as one tab
        // character. A multibyte character passes, because its decoded length equals the whole
        // string.
        cut.delimiter = unescape(*delimiter);
        if (cut.delimiter.empty() || utf8::decode(cut.delimiter, 0, utf8::Replace::each_byte).length != cut.delimiter.size())
            return std::unexpected(cut_usage("the delimiter must be a single character"));
    }
    cut.only_delimited = has_option(parsed, U's');
    if (cut.mode != Mode::Fields && (has_option(parsed, U'd') || cut.only_delimited))
        return std::unexpected(cut_usage("an input delimiter may be specified only when operating on fields"));

    // 6. The output delimiter (bytes take none).
    if (auto between = last_value(parsed, U'O'); between && cut.mode != Mode::Bytes)
        cut.output_delimiter = unescape(*between);
    return cut;
}

} // namespace

CommandOutcome cmd_cut(const Invocation& call)
{
    ParsedOptions parsed;
    Cut cut = HV_TRY(parse_cut(call.args(), parsed));

    // 7. Every line of every input.
    Output out;
    HV_TRY(for_each_source(call.computer, "cut", parsed.operands, call.input,
        [&](std::string_view, std::string_view text) -> std::expected<void, Fail> {
            for_each_line(text, [&](std::string_view line) {
                // for_each_line has no way to stop early, so once the output is full the remaining
                // lines are passed over without being cut.
                if (!out.full())
                    cut_line(line, cut, out);
            });
            return {};
        }));
    return out.take("cut");
}

} // namespace hv::commands::textutils
