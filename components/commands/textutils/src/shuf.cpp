// `shuf`: a permutation of lines, operands or a range of numbers, or random picks,
// drawn from the computer's id and the world time so that a command repeats exactly.
#include <algorithm>
#include <array>
#include <charconv>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/commands/textutils/sorting.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::textutils {

using namespace command;

namespace {

// A decimal number within 64 signed bits: digits after an optional sign, which
// must be "+" unless `minus` allows "-" too.
std::optional<std::int64_t> parse_signed(std::string_view text, bool minus)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || (minus && text[0] == '-'))) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::string digits = negative ? "-" + std::string(text) : std::string(text);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// The next draw of the random state.
std::uint64_t draw(std::uint64_t& state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

Fail refused(std::string_view what)
{
    return Fail::usage(fmt::format("shuf: refusing to {} over {} {}", what == "picks" ? "print" : "generate",
        max_shuf_items, what));
}

} // namespace

std::uint64_t shuf_seed(std::string_view computer_id, std::uint64_t tick)
{
    std::uint64_t h = 1;
    for (char c : computer_id)
        h = h * 31 + static_cast<unsigned char>(c);
    return h + tick * 0x5851F42D4C957F2Dull;
}

CommandOutcome cmd_shuf(const Invocation& call)
{
    // 1-2. Options; -z is refused.
    static constexpr std::array<LongOption, 5> long_options = { {
        { "echo", U'e' },
        { "input-range", U'i' },
        { "head-count", U'n' },
        { "repeat", U'r' },
        { "zero-terminated", U'z' },
    } };
    auto parsed = HV_TRY(options("shuf", call.args(), U"erz", U"ni", long_options));
    if (has_option(parsed, U'z'))
        return std::unexpected(Fail::usage("shuf: -z (NUL-terminated lines) is not modelled by this world"));

    // 3. The items: the operands, a range of numbers, or the input's lines.
    std::vector<std::string_view> items;
    std::vector<std::string> numbers;
    std::string text;
    if (has_option(parsed, U'e')) {
        items.assign(parsed.operands.begin(), parsed.operands.end());
    } else if (auto range = last_value(parsed, U'i')) {
        auto hyphen = range->find('-');
        std::optional<std::int64_t> low, high;
        if (hyphen != std::string::npos) {
            low = parse_signed(std::string_view(*range).substr(0, hyphen), false);
            high = parse_signed(std::string_view(*range).substr(hyphen + 1), true);
        }
        if (!low || !high)
            return std::unexpected(Fail::usage(fmt::format("shuf: invalid input range '{}'", *range)));
        if (*low <= *high) {
            // Counted in unsigned arithmetic: the span of the whole 64-bit range fits.
            std::uint64_t span = static_cast<std::uint64_t>(*high) - static_cast<std::uint64_t>(*low);
            if (span >= max_shuf_items)
                return std::unexpected(refused("items"));
            numbers.reserve(span + 1);
            for (std::uint64_t i = 0; i <= span; ++i)
                numbers.push_back(std::to_string(static_cast<std::int64_t>(static_cast<std::uint64_t>(*low) + i)));
            items.assign(numbers.begin(), numbers.end());
        }
    } else {
        std::string operand = parsed.operands.empty() ? "-" : parsed.operands[0];
        text = HV_TRY(read_text(call.computer, "shuf", operand, call.input));
        items = lines_of(text);
    }

    // 4. The random state from the computer's id and the world time.
    std::uint64_t state = shuf_seed(call.computer.id, call.now);

    // 6. The count: 10000 picks by default.
    std::optional<std::uint64_t> count_given;
    if (auto value = last_value(parsed, U'n'))
        count_given = HV_TRY(textutils::count("shuf", "lines", *value));
    bool repeat = has_option(parsed, U'r');

    // 7. -r: picks with repetition.
    Output out;
    if (repeat) {
        std::uint64_t picks = count_given.value_or(10000);
        if (picks > max_shuf_items)
            return std::unexpected(refused("picks"));
        for (std::uint64_t i = 0; i < picks && !items.empty() && !out.full(); ++i) {
            out.add(items[draw(state) % items.size()]);
            out.add('\n');
        }
        return out.take("shuf");
    }

    // 8. A permutation, then the first COUNT items.
    for (std::size_t k = items.size(); k >= 2; --k)
        std::swap(items[k - 1], items[draw(state) % k]);
    std::size_t keep = items.size();
    if (count_given && *count_given <= items.size())
        keep = static_cast<std::size_t>(*count_given);
    for (std::size_t i = 0; i < keep && !out.full(); ++i) {
        out.add(items[i]);
        out.add('\n');
    }
    return out.take("shuf");
}

} // namespace hv::commands::textutils
