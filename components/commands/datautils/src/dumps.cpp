// `od` and `hexdump`: lines of 16 bytes in octal, hexadecimal, decimal or character
// form, each after its offset, with runs of repeated lines folded into "*".
#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>

#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/datautils/tools.hpp"
#include "hv/commands/textutils/common.hpp"
#include "count_value.hpp"

namespace hv::commands::datautils {

using namespace command;

namespace {

enum class Unit : std::uint8_t { Character, OctalByte, HexByte, DecimalByte, OctalWord, HexWord, DecimalWord };

// Which control bytes the character form writes as escapes: od names more of them
// than hexdump does; every other byte outside the printable range is three octal digits.
enum class Escapes : std::uint8_t { Od, Hexdump };

std::string character_text(std::uint8_t byte, Escapes escapes)
{
    switch (byte) {
    case 0: return "\\0";
    case 9: return "\\t";
    case 10: return "\\n";
    default: break;
    }
    if (escapes == Escapes::Od) {
        switch (byte) {
        case 7: return "\\a";
        case 8: return "\\b";
        case 11: return "\\v";
        case 12: return "\\f";
        case 13: return "\\r";
        default: break;
        }
    }
    if (byte >= 32 && byte <= 126)
        return std::string(1, static_cast<char>(byte));
    return fmt::format("{:03o}", byte);
}

// Appends `value` in `base`, at least `width` digits, zero-padded or space-padded.
void append_number(std::string& out, unsigned value, unsigned base, int width, char pad)
{
    char digits[12];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    for (int i = n; i < width; ++i)
        out += pad;
    while (n > 0)
        out += digits[--n];
}

// The units of one chunk; two-byte words are little-endian, an odd last byte taken
// with a high byte of 0.
void append_units(std::string& out, std::span<const std::uint8_t> chunk, Unit unit, Escapes escapes)
{
    bool words = unit == Unit::OctalWord || unit == Unit::HexWord || unit == Unit::DecimalWord;
    for (std::size_t i = 0; i < chunk.size(); i += words ? 2 : 1) {
        unsigned word = chunk[i] | (i + 1 < chunk.size() ? unsigned(chunk[i + 1]) << 8 : 0u);
        if (unit == Unit::Character) {
            std::string text = character_text(chunk[i], escapes);
            out.append(4 - std::min<std::size_t>(4, text.size()), ' ');
            out += text;
            continue;
        }
        out += ' ';
        switch (unit) {
        case Unit::OctalByte: append_number(out, chunk[i], 8, 3, '0'); break;
        case Unit::HexByte: append_number(out, chunk[i], 16, 2, '0'); break;
        case Unit::DecimalByte: append_number(out, chunk[i], 10, 3, ' '); break;
        case Unit::OctalWord: append_number(out, word, 8, 6, '0'); break;
        case Unit::HexWord: append_number(out, word, 16, 4, '0'); break;
        case Unit::DecimalWord: append_number(out, word, 10, 5, '0'); break;
        case Unit::Character: break;
        }
    }
}

// Every chunk of 16 bytes through `line(offset, chunk)`, repeated chunks folded.
template<typename Line>
void for_each_chunk(std::span<const std::uint8_t> data, bool fold, textutils::Output& out, Line&& line)
{
    std::optional<std::span<const std::uint8_t>> printed;
    bool starred = false;
    for (std::size_t at = 0; at < data.size() && !out.full(); at += 16) {
        auto chunk = data.subspan(at, std::min<std::size_t>(16, data.size() - at));
        if (fold && chunk.size() == 16 && printed && std::ranges::equal(chunk, *printed)) {
            if (!starred)
                out.add("*\n");
            starred = true;
            continue;
        }
        line(at, chunk);
        printed = chunk;
        starred = false;
    }
}

// The dumped data: the first operand's bytes (standard input without one), past the
// skip option's count of bytes, at most the limit option's count of them.
struct DumpLimits {
    char32_t skip_letter;
    std::string_view skip_message;
    char32_t limit_letter;
    std::string_view limit_message;
};

std::expected<Bytes, Fail> dumped(const Invocation& call, std::string_view command, const ParsedOptions& parsed,
    const DumpLimits& limits)
{
    std::string_view operand = parsed.operands.empty() ? std::string_view("-") : std::string_view(parsed.operands[0]);
    Bytes bytes = HV_TRY(read_bytes(call.computer, command, operand, call.input));
    if (auto value = textutils::last_value(parsed, limits.skip_letter)) {
        std::uint64_t skip = HV_TRY(count_value(limits.skip_message, *value));
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(skip, bytes.size())));
    }
    if (auto value = textutils::last_value(parsed, limits.limit_letter)) {
        std::uint64_t limit = HV_TRY(count_value(limits.limit_message, *value));
        bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, bytes.size())));
    }
    return bytes;
}

} // namespace

CommandOutcome cmd_od(const Invocation& call)
{
    static constexpr std::array<LongOption, 5> long_options = { {
        { "address-radix", U'A' },
        { "format", U't' },
        { "read-bytes", U'N' },
        { "skip-bytes", U'j' },
        { "output-duplicates", U'v' },
    } };
    auto parsed = HV_TRY(options("od", call.args(), U"cbxdov", U"AtNj", long_options));

    // 1. The offset radix.
    char radix = 'o';
    if (auto value = textutils::last_value(parsed, U'A')) {
        if (value->size() != 1 || std::string_view("doxn").find((*value)[0]) == std::string_view::npos)
            return std::unexpected(Fail::usage(fmt::format(
                "od: invalid output address radix '{}'; it must be one character from [doxn]", *value)));
        radix = (*value)[0];
    }

    // 2. The form: -t, else the first flag in a fixed order of preference.
    Unit unit = Unit::OctalWord;
    if (auto type = textutils::last_value(parsed, U't')) {
        static constexpr std::pair<std::string_view, Unit> types[] = { { "c", Unit::Character },
            { "a", Unit::Character }, { "x1", Unit::HexByte }, { "o1", Unit::OctalByte }, { "d1", Unit::DecimalByte },
            { "o2", Unit::OctalWord } };
        auto found = std::ranges::find(types, std::string_view(*type), &std::pair<std::string_view, Unit>::first);
        if (found == std::end(types))
            return std::unexpected(
                Fail::usage(fmt::format("od: this world models -t c, a, x1, o1, d1 and o2, not '{}'", *type)));
        unit = found->second;
    } else if (has_option(parsed, U'c')) {
        unit = Unit::Character;
    } else if (has_option(parsed, U'b')) {
        unit = Unit::OctalByte;
    } else if (has_option(parsed, U'x')) {
        unit = Unit::HexByte;
    } else if (has_option(parsed, U'd')) {
        unit = Unit::DecimalByte;
    }

    // 3-4. The input, then -j and -N.
    Bytes data = HV_TRY(dumped(call, "od", parsed, { U'j', "od: invalid skip", U'N', "od: invalid byte count" }));

    // The lines, then the length as a last offset.
    auto offset = [&](std::string& line, std::size_t at) {
        switch (radix) {
        case 'd': line += fmt::format("{:07}", at); break;
        case 'x': line += fmt::format("{:06x}", at); break;
        case 'n': break;
        default: line += fmt::format("{:07o}", at); break;
        }
    };
    textutils::Output out;
    std::string line;
    for_each_chunk(data, !has_option(parsed, U'v'), out, [&](std::size_t at, std::span<const std::uint8_t> chunk) {
        line.clear();
        offset(line, at);
        append_units(line, chunk, unit, Escapes::Od);
        line += '\n';
        out.add(line);
    });
    if (radix != 'n') {
        line.clear();
        offset(line, data.size());
        out.add(line + "\n");
    }
    return out.take("od");
}

CommandOutcome cmd_hexdump(const Invocation& call)
{
    static constexpr std::array<LongOption, 7> long_options = { {
        { "canonical", U'C' },
        { "one-byte-char", U'c' },
        { "one-byte-octal", U'b' },
        { "two-bytes-hex", U'x' },
        { "length", U'n' },
        { "skip", U's' },
        { "no-squeezing", U'v' },
    } };
    auto parsed = HV_TRY(options("hexdump", call.args(), U"Ccbxdov", U"ns", long_options));

    // The input, then -s and -n.
    Bytes data = HV_TRY(
        dumped(call, "hexdump", parsed, { U's', "hexdump: invalid skip", U'n', "hexdump: invalid length" }));

    // The form, in a fixed order of preference.
    bool canonical = has_option(parsed, U'C');
    Unit unit = Unit::OctalWord;
    if (has_option(parsed, U'c'))
        unit = Unit::Character;
    else if (has_option(parsed, U'b'))
        unit = Unit::OctalByte;
    else if (has_option(parsed, U'x'))
        unit = Unit::HexWord;
    else if (has_option(parsed, U'd'))
        unit = Unit::DecimalWord;

    textutils::Output out;
    std::string line;
    for_each_chunk(data, !has_option(parsed, U'v'), out, [&](std::size_t at, std::span<const std::uint8_t> chunk) {
        if (!canonical) {
            line = fmt::format("{:07x}", at);
            append_units(line, chunk, unit, Escapes::Hexdump);
            line += '\n';
            out.add(line);
            return;
        }
        // Two halves of hexadecimal bytes, then the printable characters between bars.
        std::string halves[2], characters;
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            halves[i < 8 ? 0 : 1] += fmt::format("{:02x} ", chunk[i]);
            characters += chunk[i] >= 32 && chunk[i] <= 126 ? static_cast<char>(chunk[i]) : '.';
        }
        out.add(fmt::format("{:08x}  {:<24}{:<25}|{}|\n", at, halves[0], halves[1], characters));
    });
    out.add(canonical ? fmt::format("{:08x}\n", data.size()) : fmt::format("{:07x}\n", data.size()));
    return out.take("hexdump");
}

} // namespace hv::commands::datautils
