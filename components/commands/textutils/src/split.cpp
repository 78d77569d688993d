// `split`: one input's bytes cut into pieces, each written to its own file.
#include "hv/commands/textutils/split.hpp"

#include <array>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::textutils {

using namespace computer;
using namespace command;

namespace {

// SIZE of -b: digits with an optional "+", then at most one multiplier letter;
// nothing for any other text or a size past 64 bits.
std::optional<std::uint64_t> byte_size(std::string_view text)
{
    struct Multiplier {
        char letter;
        std::uint64_t factor;
    };
    constexpr std::array<Multiplier, 7> multipliers = { {
        { 'K', 1024 }, { 'k', 1024 }, { 'M', 1048576 }, { 'm', 1048576 }, { 'G', 1073741824 }, { 'g', 1073741824 },
        { 'b', 512 } } };
    std::uint64_t factor = 1;
    if (!text.empty()) {
        for (const auto& m : multipliers) {
            if (text.back() == m.letter) {
                factor = m.factor;
                text.remove_suffix(1);
                break;
            }
        }
    }
    auto number = parse_decimal(text);
    if (!number || *number > UINT64_MAX / factor)
        return std::nullopt;
    return *number * factor;
}

// How many names suffixes of `length` letters of an alphabet of `radix` give; none
// when that does not fit in 64 bits.
std::optional<std::uint64_t> suffix_count(std::uint64_t radix, std::uint64_t length)
{
    std::uint64_t count = 1;
    for (std::uint64_t i = 0; i < length; ++i) {
        if (count > UINT64_MAX / radix)
            return std::nullopt;
        count *= radix;
    }
    return count;
}

// Piece `index` written in base `radix` with exactly `length` digits of the alphabet.
std::string suffix(std::uint64_t index, std::uint64_t radix, std::uint64_t length, bool digits)
{
    std::string out(length, ' ');
    for (std::uint64_t i = length; i > 0; --i) {
        auto digit = static_cast<char>(index % radix);
        out[i - 1] = static_cast<char>((digits ? '0' : 'a') + digit);
        index /= radix;
    }
    return out;
}

} // namespace

CommandOutcome cmd_split(const Invocation& call)
{
    static constexpr std::array<LongOption, 4> long_options = { {
        { "lines", U'l' },
        { "bytes", U'b' },
        { "suffix-length", U'a' },
        { "numeric-suffixes", U'd' },
    } };
    auto parsed = HV_TRY(options("split", call.args(), U"d", U"lba", long_options));

    // 1. The suffix length; one whose names outnumber a 64-bit count is refused.
    bool digits = has_option(parsed, U'd');
    std::uint64_t radix = digits ? 10 : 26;
    std::uint64_t length = 2;
    if (auto text = last_value(parsed, U'a')) {
        length = HV_TRY(textutils::count("split", "suffix length", *text));
        if (!suffix_count(radix, length))
            return std::unexpected(Fail::usage(fmt::format("split: suffix length too large: '{}'", *text)));
    }
    std::uint64_t names = *suffix_count(radix, length);

    // 2. The input's bytes, exactly as they are.
    std::string input_operand = parsed.operands.empty() ? "-" : parsed.operands[0];
    std::string prefix = parsed.operands.size() > 1 ? parsed.operands[1] : "x";
    Bytes input = HV_TRY(read_bytes(call.computer, "split", input_operand, call.input));
    std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());

    // 3-4, 6. The pieces: groups of lines (each ending with a line feed), or of bytes;
    //    refused before any is written when the suffixes or this world run out.
    auto check_total = [&](std::uint64_t total) -> std::expected<void, Fail> {
        if (total > names)
            return std::unexpected(Fail::from(fmt::format("split: output file suffixes exhausted at length {}", length)));
        if (total > max_split_pieces)
            return std::unexpected(Fail::from(
                fmt::format("split: too many output files: {} (this world writes at most {})", total, max_split_pieces)));
        return {};
    };
    std::vector<std::string> pieces;
    if (auto size_text = last_value(parsed, U'b')) {
        auto size = byte_size(*size_text);
        if (!size)
            return std::unexpected(Fail::usage(fmt::format("split: invalid number of bytes: '{}'", *size_text)));
        std::uint64_t chunk = std::max<std::uint64_t>(*size, 1);
        std::uint64_t total = chunk >= text.size() ? (text.empty() ? 0 : 1) : (text.size() + chunk - 1) / chunk;
        HV_TRY(check_total(total));
        for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(chunk))
            pieces.emplace_back(text.substr(at, static_cast<std::size_t>(chunk)));
    } else {
        std::uint64_t per_piece = 1000;
        if (auto lines_text = last_value(parsed, U'l'))
            per_piece = std::max<std::uint64_t>(HV_TRY(textutils::count("split", "lines", *lines_text)), 1);
        std::vector<std::string_view> lines = lines_of(text);
        std::uint64_t total = lines.size() / per_piece + (lines.size() % per_piece != 0 ? 1 : 0);
        HV_TRY(check_total(total));
        for (std::size_t first = 0; first < lines.size(); first += static_cast<std::size_t>(per_piece)) {
            std::string piece;
            std::size_t end = lines.size() - first <= per_piece ? lines.size() : first + static_cast<std::size_t>(per_piece);
            for (std::size_t i = first; i < end; ++i) {
                piece += lines[i];
                piece += '\n';
            }
            pieces.push_back(std::move(piece));
        }
    }

    // 5, 7-8. Each piece to PREFIX and its suffix, in order; a failed write ends it.
    Computer& computer = call.computer;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string name = prefix + suffix(i, radix, length, digits);
        Bytes bytes(pieces[i].begin(), pieces[i].end());
        auto written = computer.vfs.write_as(normalize_path(computer.cwd, name), bytes, computer.user, call.now);
        if (!written)
            return std::unexpected(Fail::io("split", name, written.error().kind));
    }
    return std::string();
}

} // namespace hv::commands::textutils
