// `join`: the lines of two inputs sorted on a join field, paired on equal fields.
#include <algorithm>
#include <array>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/commands/textutils/letters.hpp"
#include "hv/commands/textutils/sorting.hpp"

namespace hv::commands::textutils {

using namespace command;

namespace {

// Letters of the long options that have no short form.
constexpr char32_t check_order = 0xE000;
constexpr char32_t no_check_order = 0xE001;

// A field index past every record: field number 0 selects nothing.
constexpr std::uint64_t no_field = std::numeric_limits<std::uint64_t>::max();

struct FormatItem {
    std::uint64_t file = 0;  // 0 the join field, 1 the first input, anything else the second
    std::uint64_t field = 0; // from 1
};

std::expected<std::vector<FormatItem>, Fail> parse_format(std::string_view text)
{
    std::vector<FormatItem> items;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t cut = text.find_first_of(", ", at);
        std::string_view piece = text.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at);
        at = cut == std::string_view::npos ? text.size() + 1 : cut + 1;
        if (piece.empty())
            continue;
        if (piece == "0") {
            items.push_back({ 0, 0 });
            continue;
        }
        auto stop = piece.find('.');
        if (stop == std::string_view::npos)
            return std::unexpected(Fail::usage(fmt::format("join: invalid field specifier '{}'", piece)));
        auto file = parse_decimal(piece.substr(0, stop));
        if (!file)
            return std::unexpected(Fail::usage(fmt::format("join: invalid file number in '{}'", piece)));
        auto field = parse_decimal(piece.substr(stop + 1));
        if (!field)
            return std::unexpected(Fail::usage(fmt::format("join: invalid field number in '{}'", piece)));
        items.push_back({ *file, *field });
    }
    return items;
}

std::uint64_t field_index(std::uint64_t number) { return number == 0 ? no_field : number - 1; }

struct Input {
    std::string text;
    std::vector<std::string_view> lines;
    std::uint64_t index = 0; // the join field's index
};

} // namespace

std::vector<std::string_view> join_fields(std::string_view line, std::optional<char32_t> separator)
{
    std::vector<std::string_view> fields;

    // With a separator: every piece between its occurrences, empty ones too.
    if (separator) {
        std::string mark;
        utf8::append(mark, *separator);
        std::size_t start = 0;
        while (true) {
            auto found = line.find(mark, start);
            fields.push_back(line.substr(start, found == std::string_view::npos ? std::string_view::npos : found - start));
            if (found == std::string_view::npos)
                return fields;
            start = found + mark.size();
        }
    }

    // Without: the runs of characters that are not white space.
    std::optional<std::size_t> start;
    utf8::for_each(line, [&](char32_t c, std::size_t at) {
        if (utf8::is_white_space(c)) {
            if (start)
                fields.push_back(line.substr(*start, at - *start));
            start.reset();
        } else if (!start) {
            start = at;
        }
    }, utf8::Replace::each_byte);
    if (start)
        fields.push_back(line.substr(*start));
    return fields;
}

CommandOutcome cmd_join(const Invocation& call)
{
    // 1. Options; checking needs --check-order without --nocheck-order.
    static constexpr std::array<LongOption, 4> long_options = { {
        { "ignore-case", U'i' },
        { "field-separator", U't' },
        { "check-order", check_order },
        { "nocheck-order", no_check_order },
    } };
    auto parsed = HV_TRY(options("join", call.args(), U"i", U"12jtaveo", long_options));
    bool checking = has_option(parsed, check_order) && !has_option(parsed, no_check_order);

    // 2. Two operands.
    if (parsed.operands.size() != 2)
        return std::unexpected(Fail::usage("join: two file operands are required\n" + usage_line("join")));

    // 3. Join fields: -1 and -2 before -j, 1 by default.
    auto both = last_value(parsed, U'j');
    std::array<Input, 2> inputs;
    for (int side = 0; side < 2; ++side) {
        auto value = last_value(parsed, side == 0 ? U'1' : U'2');
        if (!value)
            value = both;
        inputs[side].index = value ? field_index(HV_TRY(textutils::count("join", "field number", *value))) : 0;
    }

    // 4. The separator: one character after escapes.
    std::optional<char32_t> separator;
    if (auto value = last_value(parsed, U't')) {
        std::u32string characters = utf8::to_u32(unescape(*value), utf8::Replace::each_byte);
        if (characters.size() != 1)
            return std::unexpected(Fail::usage("join: the field separator must be a single character"));
        separator = characters[0];
    }
    std::string output_separator;
    utf8::append(output_separator, separator.value_or(U' '));

    // 5-7. -e, the unpaired sets of -a and -v, and the -o format.
    std::string empty = last_value(parsed, U'e').value_or("");
    std::set<std::uint64_t> unpaired;
    bool only_unpaired = false;
    for (const auto& [letter, value] : parsed.options) {
        if (letter == U'a' || letter == U'v')
            unpaired.insert(parse_decimal(value).value_or(0));
        only_unpaired = only_unpaired || letter == U'v';
    }
    std::optional<std::vector<FormatItem>> format;
    if (auto value = last_value(parsed, U'o'))
        format = HV_TRY(parse_format(*value));

    // 8. Both inputs, cut into lines.
    for (int side = 0; side < 2; ++side) {
        inputs[side].text = HV_TRY(read_text(call.computer, "join", parsed.operands[side], call.input));
        inputs[side].lines = lines_of(inputs[side].text);
    }

    // The raw join field of a line, and its key (upper-cased under -i).
    auto raw_field = [&](const Input& input, std::string_view line) -> std::string_view {
        if (input.index == no_field)
            return {};
        auto fields = join_fields(line, separator);
        return input.index < fields.size() ? fields[input.index] : std::string_view();
    };
    bool ignore_case = has_option(parsed, U'i');
    auto key_of = [&](const Input& input, std::string_view line) {
        std::string_view raw = raw_field(input, line);
        return ignore_case ? upper_case(raw) : std::string(raw);
    };

    // 9. --check-order: the first input whose join fields decrease.
    if (checking) {
        for (int side = 0; side < 2; ++side) {
            const Input& input = inputs[side];
            for (std::size_t i = 1; i < input.lines.size(); ++i) {
                if (raw_field(input, input.lines[i - 1]) > raw_field(input, input.lines[i]))
                    return std::unexpected(Fail::from(fmt::format("join: {} is not sorted", parsed.operands[side])));
            }
        }
    }

    // Lines: an unpaired record's fields, or a pair in the default or -o form.
    Output out;
    auto print_unpaired = [&](std::string_view line) {
        auto fields = join_fields(line, separator);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out.add(output_separator);
            out.add(fields[i]);
        }
        out.add('\n');
    };
    auto print_pair = [&](const std::vector<std::string_view>& first, std::string_view second_line) {
        auto second = join_fields(second_line, separator);
        const std::uint64_t i1 = inputs[0].index, i2 = inputs[1].index;
        std::string_view join_field = i1 < first.size() ? first[i1] : std::string_view();
        bool started = false;
        auto put = [&](std::string_view field) {
            if (started)
                out.add(output_separator);
            out.add(field);
            started = true;
        };
        if (format) {
            for (const FormatItem& item : *format) {
                const auto& fields = item.file == 1 ? first : second;
                if (item.file == 0)
                    put(join_field);
                else if (item.field >= 1 && item.field <= fields.size())
                    put(fields[item.field - 1]);
                else
                    put(empty);
            }
        } else {
            put(join_field);
            for (std::size_t k = 0; k < first.size(); ++k) {
                if (k != i1)
                    put(first[k]);
            }
            for (std::size_t k = 0; k < second.size(); ++k) {
                if (k != i2)
                    put(second[k]);
            }
        }
        out.add('\n');
    };

    // The merge over the first input, with one position j into the second. The run
    // of second-input records whose keys equal the key at j is found once for each j,
    // so repeated keys on the first side cost nothing more than their output.
    const auto& first_lines = inputs[0].lines;
    const auto& second_lines = inputs[1].lines;
    std::vector<bool> used(second_lines.size(), false);
    std::size_t j = 0;
    std::optional<std::size_t> run_of;    // the j whose run is known
    std::optional<std::size_t> marked_of; // the j whose run is marked used
    std::string key_at_j;
    std::size_t run_end = 0;
    auto key_at = [&](std::size_t position) -> const std::string& {
        if (run_of != position) {
            key_at_j = key_of(inputs[1], second_lines[position]);
            run_end = position + 1;
            while (run_end < second_lines.size() && key_of(inputs[1], second_lines[run_end]) == key_at_j)
                ++run_end;
            run_of = position;
        }
        return key_at_j;
    };
    for (std::string_view line : first_lines) {
        if (out.full())
            break;

        // 1. The key of the first input's record.
        std::string k1 = key_of(inputs[0], line);

        // 2. Past the second input's smaller keys, printing them under -a 2 or -v 2.
        while (j < second_lines.size() && key_at(j) < k1) {
            if (unpaired.contains(2) && !used[j])
                print_unpaired(second_lines[j]);
            ++j;
        }

        // 3. The run of equal keys at j pairs with the record.
        bool matched = j < second_lines.size() && key_at(j) == k1;
        if (matched && marked_of != j) {
            std::fill(used.begin() + static_cast<std::ptrdiff_t>(j), used.begin() + static_cast<std::ptrdiff_t>(run_end), true);
            marked_of = j;
        }
        if (matched && !only_unpaired) {
            auto first_fields = join_fields(line, separator);
            for (std::size_t k = j; k < run_end && !out.full(); ++k)
                print_pair(first_fields, second_lines[k]);
        }

        // 4. An unpaired record of the first input under -a 1 or -v 1.
        if (!matched && unpaired.contains(1))
            print_unpaired(line);
    }

    // The rest of the second input under -a 2 or -v 2.
    if (unpaired.contains(2)) {
        for (std::size_t k = j; k < second_lines.size() && !out.full(); ++k) {
            if (!used[k])
                print_unpaired(second_lines[k]);
        }
    }
    return out.take("join");
}

} // namespace hv::commands::textutils
