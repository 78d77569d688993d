// `sort`: orders, checks or de-duplicates the lines of its inputs.
#include <array>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/commands/textutils/sort_keys.hpp"
#include "hv/commands/textutils/sorting.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::textutils {

using namespace command;
using namespace computer;

namespace {

// One line of the joined inputs, as its place in the text: eight bytes, so even a
// text of nothing but line feeds sorts within a few times its own size.
struct LineRef {
    std::uint32_t at = 0;
    std::uint32_t length = 0;
};

constexpr std::array<LongOption, 17> sort_long_options = { {
    { "numeric-sort", U'n' },
    { "general-numeric-sort", U'g' },
    { "human-numeric-sort", U'h' },
    { "month-sort", U'M' },
    { "version-sort", U'V' },
    { "ignore-case", U'f' },
    { "ignore-leading-blanks", U'b' },
    { "dictionary-order", U'd' },
    { "ignore-nonprinting", U'i' },
    { "reverse", U'r' },
    { "stable", U's' },
    { "unique", U'u' },
    { "check", U'c' },
    { "zero-terminated", U'z' },
    { "key", U'k' },
    { "field-separator", U't' },
    { "output", U'o' },
} };

} // namespace

CommandOutcome cmd_sort(const Invocation& call)
{
    // 1-2. Options; -z is refused.
    auto parsed = HV_TRY(options("sort", call.args(), U"nrugbfMVcshdiz", U"kto", sort_long_options));
    if (has_option(parsed, U'z'))
        return std::unexpected(Fail::usage("sort: -z (NUL-terminated lines) is not modelled by this world"));

    // 3. The separator: one character after escapes.
    LineOrder order;
    if (auto value = last_value(parsed, U't')) {
        std::u32string characters = utf8::to_u32(unescape(*value), utf8::Replace::each_byte);
        if (characters.size() != 1)
            return std::unexpected(Fail::usage("sort: the field separator must be a single character"));
        order.separator = characters[0];
    }

    // 4. Global options wherever they stand, then the keys in order.
    for (const auto& [letter, value] : parsed.options) {
        if (letter != U'r' && letter < 0x80)
            order.global.set(static_cast<char>(letter));
    }
    order.reverse = has_option(parsed, U'r');
    order.stable = has_option(parsed, U's');
    for (const auto& [letter, value] : parsed.options) {
        if (letter == U'k')
            order.keys.push_back(HV_TRY(parse_key(value, order.global)));
    }

    // 5-7. The inputs joined, each ending with a line feed, and cut into lines.
    auto inputs = HV_TRY(sources(call.computer, "sort", parsed.operands, call.input));
    std::string all;
    for (auto& input : inputs) {
        if (input.text.empty())
            continue;
        all += input.text;
        if (!input.text.ends_with('\n'))
            all += '\n';
        std::string().swap(input.text);
    }
    std::vector<LineRef> lines;
    std::size_t at = 0;
    for_each_line(all, [&](std::string_view line) {
        lines.push_back({ static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(line.size()) });
        at += line.size() + 1;
    });
    auto text = [&](LineRef line) { return std::string_view(all).substr(line.at, line.length); };

    // 8. -c: the first line that sorts before the one above it.
    if (has_option(parsed, U'c')) {
        std::string name = parsed.operands.empty() ? "-" : parsed.operands[0];
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (order.compare(text(lines[i - 1]), text(lines[i])) > 0)
                return std::unexpected(Fail::from(fmt::format("sort: {}:{}: disorder: {}", name, i + 1, text(lines[i]))));
        }
        return std::string();
    }

    // 9. A stable sort.
    merge_sort(lines, [&](LineRef a, LineRef b) { return order.compare(text(a), text(b)) < 0; });

    // 10-11. With -u the first of each run of equal lines; each line with a line feed.
    bool unique = has_option(parsed, U'u');
    Output out;
    std::optional<LineRef> kept;
    for (LineRef line : lines) {
        if (unique && kept && order.compare(text(*kept), text(line)) == 0)
            continue;
        kept = line;
        out.add(text(line));
        out.add('\n');
    }
    std::string result = HV_TRY(out.take("sort"));

    // 12-13. -o writes the file as the computer's user; otherwise standard output.
    auto file = last_value(parsed, U'o');
    if (!file)
        return result;
    Computer& computer = call.computer;
    std::string path = normalize_path(computer.cwd, *file);
    auto written = computer.vfs.write_as(path, to_bytes(result), computer.user, call.now);
    if (!written)
        return std::unexpected(Fail::io("sort", *file, written.error().kind));
    return std::string();
}

} // namespace hv::commands::textutils
