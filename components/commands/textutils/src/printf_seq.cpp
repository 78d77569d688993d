#include "hv/commands/textutils/printf_seq.hpp"

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "hv/awk/format.hpp"
#include "hv/awk/value.hpp"
#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/common.hpp"

namespace hv::commands::textutils {

using namespace command;

namespace {

// The values one pass over a printf format takes. A conversion starts at every "%"
// that is not the last character, is not followed by another "%" and follows an even
// run of "%"; it takes one value, and one more for each "*" width or precision (so a
// pass over "%*d" takes two values, as the formatter reads them).
std::size_t values_per_pass(std::string_view format)
{
    constexpr std::string_view spec_characters = "-+ #0123456789.*";
    std::size_t count = 0;
    std::size_t run = 0; // consecutive "%" just before the current character
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            run = 0;
            continue;
        }
        if (run % 2 == 0 && i + 1 < format.size() && format[i + 1] != '%') {
            ++count;
            for (std::size_t j = i + 1; j < format.size() && spec_characters.find(format[j]) != std::string_view::npos; ++j)
                count += format[j] == '*';
        }
        ++run;
    }
    return count;
}

// A seq operand: a decimal number, or "inf", "infinity" or "nan" in any case, with an
// optional sign and nothing around it.
std::optional<double> seq_number(std::string_view text)
{
    if (auto number = awk::decimal_number(text))
        return number;
    std::string_view word = text;
    bool negative = false;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
        negative = word.front() == '-';
        word.remove_prefix(1);
    }
    std::string lower = ascii::to_lower(word);
    double value;
    if (lower == "inf" || lower == "infinity")
        value = INFINITY;
    else if (lower == "nan")
        value = NAN;
    else
        return std::nullopt;
    return negative ? -value : value;
}

// Digits after the point in a number's shortest plain decimal form.
std::size_t decimals_of(double number)
{
    std::string text = awk::shortest_plain(number);
    auto point = text.find('.');
    return point == std::string::npos ? 0 : text.size() - point - 1;
}

} // namespace

CommandOutcome cmd_printf(const Invocation& call)
{
    auto words = call.args();
    if (words.empty())
        return std::unexpected(Fail::usage("printf: missing operand\n" + usage_line("printf")));
    std::string format = awk::printf_escapes(words[0]);
    std::size_t per_pass = values_per_pass(format);
    std::vector<awk::Value> values;
    for (const auto& word : words.subspan(1))
        values.push_back(awk::input_value(word));

    Output out;
    if (per_pass == 0 || values.empty()) {
        out.add(HV_TRY(awk::format_spec(format, values)));
        return out.take("printf");
    }
    std::span<const awk::Value> rest = values;
    while (!rest.empty() && !out.full()) {
        auto pass = rest.first(std::min(per_pass, rest.size()));
        out.add(HV_TRY(awk::format_spec(format, pass)));
        rest = rest.subspan(pass.size());
    }
    return out.take("printf");
}

CommandOutcome cmd_seq(const Invocation& call)
{
    static constexpr std::array<LongOption, 3> long_options = { {
        { "separator", U's' },
        { "format", U'f' },
        { "equal-width", U'w' },
    } };
    auto parsed = HV_TRY(options("seq", call.args(), U"w", U"sf", long_options));
    std::string separator = "\n";
    if (auto value = last_value(parsed, U's'))
        separator = unescape(*value);
    std::optional<std::string> format = last_value(parsed, U'f');
    bool equal_width = has_option(parsed, U'w');

    // 1-3. The operands, their count, the increment.
    std::vector<double> numbers;
    for (const auto& operand : parsed.operands) {
        auto number = seq_number(operand);
        if (!number)
            return std::unexpected(Fail::usage(fmt::format("seq: invalid floating point argument: '{}'", operand)));
        numbers.push_back(*number);
    }
    if (numbers.empty() || numbers.size() > 3)
        return std::unexpected(Fail::usage("seq: missing operand\n" + usage_line("seq")));
    double first = numbers.size() > 1 ? numbers[0] : 1;
    double increment = numbers.size() == 3 ? numbers[1] : 1;
    double last = numbers.back();
    if (increment == 0)
        return std::unexpected(Fail::usage("seq: invalid Zero increment value: '0'"));

    // 4. The values, accumulated by repeated addition.
    constexpr std::size_t most_values = 1'000'000;
    std::vector<double> values;
    for (double x = first; !std::isnan(x) && (increment > 0 ? x <= last + 1e-9 : x >= last - 1e-9); x += increment) {
        if (values.size() == most_values)
            return std::unexpected(Fail::usage("seq: refusing to generate over 1000000 values"));
        values.push_back(x);
    }

    // 5. Their texts: by the format (a refused format fails the command before anything
    //    is printed), or with the operands' largest count of decimals.
    std::vector<std::string> texts;
    texts.reserve(values.size());
    std::uint64_t held = 0;
    std::string fixed_format;
    if (!format) {
        std::size_t decimals = std::max({ decimals_of(first), decimals_of(increment), decimals_of(last) });
        fixed_format = fmt::format("%.{}f", decimals);
    }
    for (double value : values) {
        awk::Value argument = awk::Value::of_num(value);
        std::string text = HV_TRY(awk::format_spec(format ? *format : fixed_format, std::span(&argument, 1)));
        held += text.size() + separator.size();
        if (!fits(0, held))
            return std::unexpected(too_large("seq"));
        texts.push_back(std::move(text));
    }
    if (equal_width && !format) {
        std::size_t width = 0;
        for (const auto& text : texts)
            width = std::max(width, text.size());
        for (auto& text : texts)
            text.insert(text.starts_with('-') ? 1 : 0, width - text.size(), '0');
    }

    Output out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out.add(separator);
        out.add(texts[i]);
    }
    if (!texts.empty())
        out.add('\n');
    return out.take("seq");
}

} // namespace hv::commands::textutils
