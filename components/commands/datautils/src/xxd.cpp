// `xxd`: a hexadecimal dump with offsets and characters, or plain hexadecimal, and
// the way back from either to the bytes.
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/command/sizes.hpp"
#include "hv/commands/datautils/tools.hpp"
#include "hv/commands/textutils/common.hpp"
#include "count_value.hpp"

namespace hv::commands::datautils {

using namespace command;

namespace {

// The bytes of reverted hexadecimal: each pair of digits, high digit first.
std::string revert(std::string_view text, bool plain, std::uint64_t columns)
{
    std::string bytes;
    for (std::string_view line : textutils::lines_of(text)) {
        // 3. Past the first colon unless plain; the digits, in pairs.
        if (!plain) {
            if (auto colon = line.find(':'); colon != std::string_view::npos)
                line.remove_prefix(colon + 1);
        }
        std::string digits;
        for (char c : line) {
            if (ascii::is_hex_digit(c))
                digits += c;
        }
        std::uint64_t count = digits.size() / 2;
        if (!plain)
            count = std::min(count, columns);
        for (std::uint64_t i = 0; i < count; ++i)
            bytes += static_cast<char>(ascii::hex_value(digits[2 * i]) * 16 + ascii::hex_value(digits[2 * i + 1]));
    }
    return bytes;
}

} // namespace

CommandOutcome cmd_xxd(const Invocation& call)
{
    static constexpr std::array<LongOption, 7> long_options = { {
        { "plain", U'p' },
        { "uppercase", U'u' },
        { "revert", U'r' },
        { "cols", U'c' },
        { "group", U'g' },
        { "seek", U's' },
        { "len", U'l' },
    } };
    auto parsed = HV_TRY(options("xxd", call.args(), U"pur", U"clsg", long_options));
    bool plain = has_option(parsed, U'p');
    bool upper = has_option(parsed, U'u');
    bool reverting = has_option(parsed, U'r');

    // 1-2. Columns (16, or 30 plain; 0 means 1) and the group size, before any reading.
    std::uint64_t columns = plain ? 30 : 16;
    if (auto value = textutils::last_value(parsed, U'c'))
        columns = std::max<std::uint64_t>(1, HV_TRY(count_value("xxd: invalid number of columns:", *value)));
    std::uint64_t group = 2;
    if (auto value = textutils::last_value(parsed, U'g'))
        group = HV_TRY(count_value("xxd: invalid group size:", *value));

    // A dump's hex field: two digits a byte and a space between groups, within bounds.
    std::uint64_t width = 0;
    if (!plain && !reverting) {
        if (columns <= max_xxd_hex_columns)
            width = 2 * columns + (group == 0 ? 0 : (columns + group - 1) / group - 1);
        if (columns > max_xxd_hex_columns || width > max_xxd_hex_columns)
            return std::unexpected(Fail::usage(fmt::format(
                "xxd: a hex field of more than {} columns is beyond this world's dumps", max_xxd_hex_columns)));
    }
    std::string operand = parsed.operands.empty() ? "-" : parsed.operands[0];

    // Revert: the bytes must be text, since standard output carries nothing else.
    if (reverting) {
        std::string text = HV_TRY(read_text(call.computer, "xxd", operand, call.input));
        std::string bytes = revert(text, plain, columns);
        if (!utf8::is_valid(bytes))
            return std::unexpected(Fail::from(
                "xxd: the reverted bytes are not text, and this world's standard output carries text only"));
        return bytes;
    }

    // Dump: 1-3. The input past -s, at most -l bytes.
    Bytes bytes = HV_TRY(read_bytes(call.computer, "xxd", operand, call.input));
    std::span<const std::uint8_t> data(bytes);
    if (auto value = textutils::last_value(parsed, U's')) {
        std::uint64_t seek = HV_TRY(count_value("xxd: invalid seek", *value));
        data = data.subspan(static_cast<std::size_t>(std::min<std::uint64_t>(seek, data.size())));
    }
    if (auto value = textutils::last_value(parsed, U'l')) {
        std::uint64_t length = HV_TRY(count_value("xxd: invalid length", *value));
        data = data.first(static_cast<std::size_t>(std::min<std::uint64_t>(length, data.size())));
    }

    // 4-6. Lines of `columns` bytes; a dump past the largest file fails before it is built.
    std::uint64_t full_line = plain ? 2 * columns + 1 : 10 + width + 2 + columns + 1;
    if (data.size() / columns > max_file_size / full_line)
        return std::unexpected(textutils::too_large("xxd"));
    auto letter_case = upper ? ascii::Case::upper : ascii::Case::lower;
    textutils::Output out;
    std::string line;
    for (std::size_t at = 0; at < data.size() && !out.full(); at += columns) {
        auto chunk = data.subspan(at, std::min<std::size_t>(columns, data.size() - at));
        line.clear();
        if (!plain)
            line = fmt::format("{:08x}: ", at);
        std::size_t field_start = line.size();
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            if (!plain && group != 0 && i > 0 && i % group == 0)
                line += ' ';
            line += ascii::hex_digit(chunk[i] >> 4, letter_case);
            line += ascii::hex_digit(chunk[i] & 0xF, letter_case);
        }
        if (!plain) {
            line.append(field_start + width - std::min<std::size_t>(line.size(), field_start + width), ' ');
            line += "  ";
            for (std::uint8_t byte : chunk)
                line += byte >= 32 && byte <= 126 ? static_cast<char>(byte) : '.';
        }
        line += '\n';
        out.add(line);
    }
    return out.take("xxd");
}

} // namespace hv::commands::datautils
