// `wc`: lines, words, bytes, characters and the longest line of each input.
#include <algorithm>
#include <array>
#include <cstdint>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/commands/textutils/fields.hpp"

namespace hv::commands::textutils {

using namespace command;

namespace {

// The five counts in column order: lines, words, bytes, characters, longest line.
using Counts = std::array<std::uint64_t, 5>;
// The position of a letter here is the index of its column in Counts and in shown, so the three
// must keep the same order.
constexpr std::u32string_view column_letters = U"lwcmL";

// Gathers all five counts in one pass over the decoded text. For "ab\ncde" they are 1 line, 2
// words, 6 bytes, 6 characters and a longest line of 3.
Counts count_text(std::string_view text)
{
    Counts counts {};
    // These names are references into counts, so writing to them fills the array that is returned.
    auto& [lines, words, bytes, characters, longest] = counts;
    bytes = text.size();
    bool in_word = false;
    std::uint64_t line_length = 0;
    // A carriage return counts only when no line feed follows it.
    bool pending_return = false;
    // Dropping the pending return here keeps a CR LF ending out of the length: "ab\r\n" measures
    // 2, while "a\rb" measures 3.
    auto end_line = [&] {
        longest = std::max(longest, line_length);
        line_length = 0;
        pending_return = false;
    };

    std::size_t at = 0;
    while (at < text.size()) {
        char32_t c;
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            c = byte;
            ++at;
        } else {
            auto decoded = utf8::decode(text, at, utf8::Replace::each_byte);
            c = decoded.code_point;
            at += decoded.length;
        }
        ++characters;
        bool white = utf8::is_white_space(c);
        // A word is counted at its first character, so one that runs to the end of the text needs
        // no closing step.
        if (!white && !in_word)
            ++words;
        in_word = !white;
        if (c == '\n') {
            ++lines;
            end_line();
            continue;
        }
        if (pending_return)
            ++line_length;
        pending_return = c == '\r';
        if (!pending_return)
            ++line_length;
    }
    // Text that ends without a line feed still has a last line to measure, and a final carriage
    // return then counts. That line does not add to the number of lines.
    if (pending_return)
        ++line_length;
    longest = std::max(longest, line_length);
    return counts;
}

} // namespace

CommandOutcome cmd_wc(const Invocation& call)
{
    // 1. Options and the columns, always in column order; l, w, c without any.
    static constexpr std::array<LongOption, 5> long_options = { {
        { "lines", U'l' },
        { "words", U'w' },
        { "bytes", U'c' },
        { "chars", U'm' },
        { "max-line-length", U'L' },
    } };
    auto parsed = HV_TRY(options("wc", call.args(), U"lwcmL", U"", long_options));
    std::array<bool, 5> shown {};
    bool any = false;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        shown[i] = has_option(parsed, column_letters[i]);
        any = any || shown[i];
    }
    // The default applies only when no column was asked for; -L alone prints just the longest
    // line.
    if (!any)
        shown = { true, true, true, false, false };

    // 2-4. A row per input, summing the totals.
    bool named = !parsed.operands.empty();
    std::string out;
    auto row = [&](const Counts& counts, std::string_view name) {
        // Tracks the first column printed rather than index 0, so hiding the leading columns
        // leaves no stray space.
        bool first = true;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            if (!shown[i])
                continue;
            if (!first)
                out += ' ';
            out += std::to_string(counts[i]);
            first = false;
        }
        if (!name.empty()) {
            out += ' ';
            out += name;
        }
        out += '\n';
    };
    Counts total {};
    std::size_t inputs = 0;
    HV_TRY(for_each_source(call.computer, "wc", parsed.operands, call.input,
        [&](std::string_view name, std::string_view text) -> std::expected<void, Fail> {
            Counts counts = count_text(text);
            // The bound of 4 leaves out the longest line, whose total is the maximum over the
            // inputs and not a sum.
            for (std::size_t i = 0; i < 4; ++i)
                total[i] += counts[i];
            total[4] = std::max(total[4], counts[4]);
            row(counts, named ? name : std::string_view {});
            ++inputs;
            return {};
        }));

    // 5. The total row for several inputs.
    if (inputs > 1)
        row(total, "total");
    return out;
}

} // namespace hv::commands::textutils
