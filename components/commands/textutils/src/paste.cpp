// `paste`: the lines of several inputs side by side, or each input on one line.
#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <vector>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/commands/textutils/fields.hpp"

namespace hv::commands::textutils {

using namespace command;

CommandOutcome cmd_paste(const Invocation& call)
{
    // 1-2. Options; NUL-terminated lines are refused before any input is read.
    static constexpr std::array<LongOption, 3> long_options = { {
        { "serial", U's' },
        { "delimiters", U'd' },
        { "zero-terminated", U'z' },
    } };
    auto parsed = HV_TRY(options("paste", call.args(), U"sz", U"d", long_options));
    if (has_option(parsed, U'z'))
        return std::unexpected(Fail::usage("paste: -z (NUL-terminated lines) is not modelled by this world"));

    // 3. The delimiters, used in turn; an empty entry (from "\0" or an empty list)
    //    writes nothing.
    std::vector<std::string> delimiters = { "\t" };
    if (auto value = last_value(parsed, U'd')) {
        delimiters.clear();
        std::string list = unescape(*value);
        utf8::for_each(list, [&](char32_t c, std::size_t at) {
            std::size_t length = utf8::decode(list, at, utf8::Replace::each_byte).length;
            delimiters.push_back(c == 0 ? std::string() : list.substr(at, length));
        }, utf8::Replace::each_byte);
        if (delimiters.empty())
            delimiters.push_back({});
    }

    // 4. The inputs and their lines. Several "-" operands share standard input: in
    //    parallel mode they take its lines in turn, in serial mode the first takes them
    //    all.
    bool serial = has_option(parsed, U's');
    auto dashes = static_cast<std::size_t>(std::ranges::count(parsed.operands, std::string("-")));
    std::deque<std::string> texts; // what was read; the lines point into it
    std::uint64_t held = 0;
    auto keep = [&](std::string_view text) -> std::expected<std::string_view, Fail> {
        if (!fits(held, text.size()))
            return std::unexpected(too_large("paste"));
        held += text.size();
        return texts.emplace_back(text);
    };
    std::optional<std::vector<std::string_view>> input_lines;
    std::vector<std::vector<std::string_view>> lines;
    std::size_t dash = 0;
    HV_TRY(for_each_source(call.computer, "paste", parsed.operands, call.input,
        [&](std::string_view name, std::string_view text) -> std::expected<void, Fail> {
            if (name != "-" || dashes < 2) {
                lines.push_back(lines_of(HV_TRY(keep(text))));
                return {};
            }
            if (!input_lines)
                input_lines = lines_of(HV_TRY(keep(text)));
            std::vector<std::string_view> share;
            if (serial) {
                if (dash == 0)
                    share = *input_lines;
            } else {
                for (std::size_t i = dash; i < input_lines->size(); i += dashes)
                    share.push_back((*input_lines)[i]);
            }
            lines.push_back(std::move(share));
            ++dash;
            return {};
        }));

    Output out;
    if (serial) {
        // 5. Each input on one line; the delimiters start again for every input.
        for (const auto& input : lines) {
            for (std::size_t i = 0; i < input.size() && !out.full(); ++i) {
                if (i > 0)
                    out.add(delimiters[(i - 1) % delimiters.size()]);
                out.add(input[i]);
            }
            out.add('\n');
        }
        return out.take("paste");
    }

    // 6. Row by row, every input's line (or nothing) after the next delimiter.
    std::size_t rows = 0;
    for (const auto& input : lines)
        rows = std::max(rows, input.size());
    for (std::size_t row = 0; row < rows && !out.full(); ++row) {
        for (std::size_t j = 0; j < lines.size(); ++j) {
            if (j > 0)
                out.add(delimiters[(j - 1) % delimiters.size()]);
            if (row < lines[j].size())
                out.add(lines[j][row]);
        }
        out.add('\n');
    }
    return out.take("paste");
}

} // namespace hv::commands::textutils
