// `base64`: standard Base64 with padding, wrapped into lines, and back.
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "hv/base/base64.hpp"
#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/datautils/tools.hpp"
#include "hv/commands/textutils/common.hpp"
#include "count_value.hpp"

namespace hv::commands::datautils {

using namespace command;

namespace {

// The six bits of an alphabet character, or -1.
int sextet(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<int>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<int>(c - 'a') + 26;
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0') + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // "=" lands here too, so the decoder must test for it before it calls this.
    return -1;
}

} // namespace

// Either direction reads its whole input first and returns one complete text or a failure, never
// part of a result.
CommandOutcome cmd_base64(const Invocation& call)
{
    static constexpr std::array<LongOption, 3> long_options = { {
        { "decode", U'd' },
        { "ignore-garbage", U'i' },
        { "wrap", U'w' },
    } };
    auto parsed = HV_TRY(options("base64", call.args(), U"di", U"w", long_options));
    std::string operand = parsed.operands.empty() ? "-" : parsed.operands[0];

    // Decoding: white space skipped, the first "=" ends it; the bytes must be text.
    if (has_option(parsed, U'd')) {
        std::string text = HV_TRY(read_text(call.computer, "base64", operand, call.input));
        bool garbage_allowed = has_option(parsed, U'i');
        std::string bytes;
        // Unsigned, so old bits fall off the top as it shifts; just the low "held" bits still wait
        // to be written.
        std::uint32_t bits = 0;
        int held = 0;
        // Flags, because a return inside the lambda ends one call and not the walk over the text.
        bool invalid = false, ended = false;
        utf8::for_each(text, [&](char32_t c, std::size_t) {
            if (ended || invalid || utf8::is_white_space(c))
                return;
            if (c == '=') {
                ended = true;
                return;
            }
            int value = sextet(c);
            if (value < 0) {
                invalid = !garbage_allowed;
                return;
            }
            bits = (bits << 6) | static_cast<std::uint32_t>(value);
            held += 6;
            // For "TWE=", T (19) and W (22) make 12 bits: the top 8 give 77, "M", and 4 stay held.
            // E (4) makes 10, giving 97, "a". The 2 bits left at the end are dropped unchecked,
            // and missing padding is accepted.
            if (held >= 8) {
                held -= 8;
                bytes += static_cast<char>((bits >> held) & 0xFF);
            }
        });
        if (invalid)
            return std::unexpected(Fail::from("base64: invalid input"));
        if (!utf8::is_valid(bytes))
            return std::unexpected(Fail::from(
                "base64: the decoded bytes are not text, and this world's standard output carries text only"));
        return bytes;
    }

    // Encoding: 1-3. The bytes, then the wrap width (76 by default, 0 for none).
    Bytes bytes = HV_TRY(read_bytes(call.computer, "base64", operand, call.input));
    std::uint64_t wrap = 76;
    if (auto value = textutils::last_value(parsed, U'w'))
        wrap = HV_TRY(count_value("base64: invalid wrap size:", *value));
    // Checked before encoding, for the worst case of wrap width 1: 3 bytes become 4 characters,
    // each with a line feed, so 8. The 16 covers a last partial group.
    if (!textutils::fits(0, bytes.size() / 3 * 8 + 16))
        return std::unexpected(textutils::too_large("base64"));
    std::string encoded = encode_base64(bytes);

    // 4-5. Lines of the wrap width; one line feed for empty input.
    if (wrap == 0 || encoded.empty())
        return encoded + "\n";
    std::string out;
    out.reserve(encoded.size() + encoded.size() / wrap + 1);
    // The step is capped at the encoded size, so a huge width cannot overflow "at". A short last
    // line still gets its line feed.
    for (std::size_t at = 0; at < encoded.size(); at += static_cast<std::size_t>(std::min<std::uint64_t>(wrap, encoded.size()))) {
        out.append(encoded, at, static_cast<std::size_t>(std::min<std::uint64_t>(wrap, encoded.size() - at)));
        out += '\n';
    }
    if (!textutils::fits(0, out.size()))
        return std::unexpected(textutils::too_large("base64"));
    return out;
}

} // namespace hv::commands::datautils
