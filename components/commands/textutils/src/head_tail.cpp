// `head` and `tail`: the first or last lines or bytes of each input.
#include "hv/commands/textutils/head_tail.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/common.hpp"

namespace hv::commands::textutils {

using namespace command;

namespace {

// The sign typed before a count. Minus has its own meaning only for head and Plus only for tail;
// cmd_head_tail turns the other pairings into None.
enum class Sign { None, Minus, Plus };

// The words with every "-N" (a hyphen and digits only) written as "-n", "N", except
// the value right after an exact "-n" or "-c".
std::vector<std::string> old_style_counts(std::span<const std::string> words)
{
    std::vector<std::string> out;
    out.reserve(words.size());
    bool value_next = false;
    for (const auto& word : words) {
        bool digits = word.size() > 1 && word[0] == '-' && std::all_of(word.begin() + 1, word.end(), ascii::is_digit);
        // "-5" becomes "-n", "5", but in "-n -5" the second word is a value and keeps its hyphen,
        // which later reads as Sign::Minus.
        if (digits && !value_next) {
            out.push_back("-n");
            out.push_back(word.substr(1));
        } else {
            out.push_back(word);
        }
        // A word that is itself a value can't announce another one: in "-n -c -3" the "-c" is the
        // value of "-n", so "-3" is still rewritten.
        value_next = !value_next && (word == "-n" || word == "-c");
    }
    return out;
}

// The [from, to) part of `size` units that the count selects.
std::pair<std::size_t, std::size_t> selected(bool head, Sign sign, std::uint64_t n, std::size_t size)
{
    std::uint64_t length = size;
    if (head) {
        // With 10 units, head -3 selects [0, 7), all but the last three. The comparison keeps the
        // unsigned subtraction from wrapping when n exceeds the length.
        if (sign == Sign::Minus)
            return { 0, n >= length ? 0 : length - n };
        return { 0, std::min(n, length) };
    }
    if (sign == Sign::Plus) {
        // Plus counts from 1: with 10 units, +3 selects [2, 10). Both +0 and +1 start at the first
        // unit, and a start past the end is clamped to give an empty part.
        std::uint64_t from = n == 0 ? 0 : n - 1;
        return { std::min(from, length), size };
    }
    // The last n units: with 10 units, 3 selects [7, 10), and 50 is clamped to select them all.
    return { length - std::min(n, length), size };
}

} // namespace

CommandOutcome cmd_head_tail(const Invocation& call)
{
    bool head = call.name == "head";
    std::string name = head ? "head" : "tail";

    // 1-2. Old-style counts, then the options.
    static constexpr std::array<LongOption, 7> long_options = { {
        { "lines", U'n' },
        { "bytes", U'c' },
        { "quiet", U'q' },
        { "silent", U'q' },
        { "verbose", U'v' },
        { "zero-terminated", U'z' },
        { "follow", U'f' },
    } };
    auto words = old_style_counts(call.args());
    auto parsed = HV_TRY(options(name, words, U"qvzf", U"nc", long_options));

    // 3. Refusals, before any input is read. head has no following at all.
    if (has_option(parsed, U'z'))
        return std::unexpected(Fail::usage(name + ": -z (NUL-terminated lines) is not modelled by this world"));
    if (has_option(parsed, U'f')) {
        if (head)
            return std::unexpected(invalid_option(name, U'f'));
        return std::unexpected(Fail::usage("tail: -f (follow) has nothing to follow: this world's files change only "
                                           "when a command in this same shell writes them, so a follow would never wake"));
    }
    bool lines_mode = has_option(parsed, U'n');
    bool bytes_mode = has_option(parsed, U'c');
    if (lines_mode && bytes_mode)
        return std::unexpected(Fail::usage(name + ": cannot use -n and -c together"));

    // 4. The count and its sign.
    std::uint64_t n = 10;
    Sign sign = Sign::None;
    // The last count wins, and the sign is reset for each so that an earlier one doesn't carry
    // over. Each value is still parsed, so a malformed count fails even when a later one would
    // replace it.
    for (const auto& [letter, value] : parsed.options) {
        if (letter != U'n' && letter != U'c')
            continue;
        std::string_view text = value;
        sign = Sign::None;
        if (text.starts_with('-'))
            sign = Sign::Minus, text.remove_prefix(1);
        else if (text.starts_with('+'))
            sign = Sign::Plus, text.remove_prefix(1);
        n = HV_TRY(textutils::count(name, "lines", text));
    }
    // A plus for head or a minus for tail changes nothing: head -n +5 equals head -n 5, and tail
    // -n -5 equals tail -n 5.
    if ((head && sign == Sign::Plus) || (!head && sign == Sign::Minus))
        sign = Sign::None;

    // 5-7. Each input, with headers when asked or when there are several.
    bool quiet = has_option(parsed, U'q');
    bool verbose = has_option(parsed, U'v');
    std::size_t inputs = 0;
    Output out;
    auto headers = [&](std::size_t count) { return !quiet && (verbose || count > 1); };
    // No operand still means one input, standard input, so a header then appears only with -v.
    std::size_t total = parsed.operands.empty() ? 1 : parsed.operands.size();
    HV_TRY(for_each_source(call.computer, name, parsed.operands, call.input,
        [&](std::string_view source, std::string_view text) -> std::expected<void, Fail> {
            if (headers(total)) {
                // The blank line separates an input from the one before it, so the first header
                // has none.
                if (inputs > 0)
                    out.add('\n');
                out.add(fmt::format("==> {} <==\n", source == "-" ? "standard input" : source));
            }
            ++inputs;
            if (bytes_mode) {
                auto [from, to] = selected(head, sign, n, text.size());
                // A byte count can split a character, so the slice is decoded again and its broken
                // ends read as U+FFFD.
                out.add(utf8::lossy(text.substr(from, to - from), utf8::Replace::each_byte));
                return {};
            }
            std::vector<std::string_view> lines = lines_of(text);
            auto [from, to] = selected(head, sign, n, lines.size());
            // Each selected line gets a line feed, even if the input's last line had none. The
            // walk stops early once the output is full.
            for (std::size_t i = from; i < to && !out.full(); ++i) {
                out.add(lines[i]);
                out.add('\n');
            }
            return {};
        }));
    return out.take(name);
}

} // namespace hv::commands::textutils
