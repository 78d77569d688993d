// `uniq` and `comm`: adjacent equal lines collapsed, and two sorted inputs compared.
#include <array>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/commands/textutils/letters.hpp"
#include "hv/commands/textutils/sorting.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::textutils {

using namespace command;
using namespace computer;

namespace {

struct UniqSettings {
    std::uint64_t skip_fields = 0;
    std::uint64_t skip_chars = 0;
    std::optional<std::uint64_t> check_chars;
    bool ignore_case = false;
};

// The part of a line uniq compares: past the skipped fields and the blanks after
// them, past the skipped characters, at most the checked characters, upper-cased
// under -i.
std::string uniq_key(std::string_view line, const UniqSettings& settings)
{
    // 1-2. Past the skipped fields, and the blanks that start the next one.
    std::size_t start = 0;
    if (settings.skip_fields > 0) {
        auto fields = field_bounds(line, std::nullopt);
        if (settings.skip_fields < fields.size()) {
            start = fields[settings.skip_fields].first;
            while (start < line.size() && ascii::is_blank(line[start]))
                ++start;
        } else {
            start = line.size();
        }
    }

    // 3-4. Past the skipped characters; at most the checked ones.
    start = advance_chars(line, start, settings.skip_chars);
    std::size_t end = settings.check_chars ? advance_chars(line, start, *settings.check_chars) : line.size();

    // 5. Upper case under -i.
    std::string_view key = line.substr(start, end - start);
    return settings.ignore_case ? upper_case(key) : std::string(key);
}

} // namespace

CommandOutcome cmd_uniq(const Invocation& call)
{
    // 1. Options and the counts of -f, -s and -w.
    static constexpr std::array<LongOption, 8> long_options = { {
        { "count", U'c' },
        { "repeated", U'd' },
        { "all-repeated", U'D' },
        { "unique", U'u' },
        { "ignore-case", U'i' },
        { "skip-fields", U'f' },
        { "skip-chars", U's' },
        { "check-chars", U'w' },
    } };
    auto parsed = HV_TRY(options("uniq", call.args(), U"cduDi", U"fsw", long_options));
    UniqSettings settings;
    if (auto value = last_value(parsed, U'f'))
        settings.skip_fields = HV_TRY(textutils::count("uniq", "fields to skip", *value));
    if (auto value = last_value(parsed, U's'))
        settings.skip_chars = HV_TRY(textutils::count("uniq", "bytes to skip", *value));
    if (auto value = last_value(parsed, U'w'))
        settings.check_chars = HV_TRY(textutils::count("uniq", "bytes to compare", *value));
    settings.ignore_case = has_option(parsed, U'i');

    // 2. The input: the first operand, or standard input.
    std::string operand = parsed.operands.empty() ? "-" : parsed.operands[0];
    std::string text = HV_TRY(read_text(call.computer, "uniq", operand, call.input));

    // 3-4. Groups of adjacent lines with equal keys: the first line and the count.
    struct Group {
        std::string_view line;
        std::uint64_t count = 0;
    };
    std::vector<Group> groups;
    std::string group_key;
    for_each_line(text, [&](std::string_view line) {
        std::string key = uniq_key(line, settings);
        if (!groups.empty() && key == group_key) {
            ++groups.back().count;
            return;
        }
        groups.push_back({ line, 1 });
        group_key = std::move(key);
    });

    // 5-6. The groups the filter keeps, printed as the options say.
    bool repeated = has_option(parsed, U'd') || has_option(parsed, U'D');
    bool all_repeated = has_option(parsed, U'D');
    bool unique = has_option(parsed, U'u');
    bool counts = has_option(parsed, U'c');
    Output out;
    for (const Group& group : groups) {
        if (out.full())
            break;
        if (repeated ? group.count < 2 : (unique && group.count != 1))
            continue;
        if (all_repeated) {
            for (std::uint64_t i = 0; i < group.count && !out.full(); ++i) {
                out.add(group.line);
                out.add('\n');
            }
        } else if (counts) {
            out.add(fmt::format("{:>7} {}\n", group.count, group.line));
        } else {
            out.add(group.line);
            out.add('\n');
        }
    }
    std::string result = HV_TRY(out.take("uniq"));

    // 7. An OUTPUT operand other than "-" receives the result as a file.
    if (parsed.operands.size() < 2 || parsed.operands[1] == "-")
        return result;
    Computer& computer = call.computer;
    const std::string& file = parsed.operands[1];
    auto written = computer.vfs.write_as(normalize_path(computer.cwd, file), to_bytes(result), computer.user, call.now);
    if (!written)
        return std::unexpected(Fail::io("uniq", file, written.error().kind));
    return std::string();
}

CommandOutcome cmd_comm(const Invocation& call)
{
    // 1. Options and exactly two operands.
    static constexpr std::array<LongOption, 1> long_options = { { { "output-delimiter", U'D' } } };
    auto parsed = HV_TRY(options("comm", call.args(), U"123", U"D", long_options));
    if (parsed.operands.size() != 2)
        return std::unexpected(Fail::usage("comm: two file operands are required\n" + usage_line("comm")));

    // 2. The delimiter as typed, a tab by default.
    std::string delimiter = last_value(parsed, U'D').value_or("\t");
    bool hidden[4] = { false, has_option(parsed, U'1'), has_option(parsed, U'2'), has_option(parsed, U'3') };

    // 3. Both inputs.
    std::string first = HV_TRY(read_text(call.computer, "comm", parsed.operands[0], call.input));
    std::string second = HV_TRY(read_text(call.computer, "comm", parsed.operands[1], call.input));
    auto a = lines_of(first);
    auto b = lines_of(second);

    // 5. A line in a column: one delimiter for each shown column before it.
    Output out;
    auto emit = [&](int column, std::string_view line) {
        if (hidden[column])
            return;
        for (int earlier = 1; earlier < column; ++earlier) {
            if (!hidden[earlier])
                out.add(delimiter);
        }
        out.add(line);
        out.add('\n');
    };

    // 4. The merge.
    std::size_t i = 0, j = 0;
    while ((i < a.size() || j < b.size()) && !out.full()) {
        if (i == a.size())
            emit(2, b[j++]);
        else if (j == b.size())
            emit(1, a[i++]);
        else if (a[i] == b[j])
            emit(3, a[i++]), ++j;
        else if (a[i] > b[j])
            emit(2, b[j++]);
        else
            emit(1, a[i++]);
    }
    return out.take("comm");
}

} // namespace hv::commands::textutils
