// `strings`: the runs of printable bytes in files or standard input.
#include <array>

#include "hv/base/try.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/commands/textutils/names.hpp"

namespace hv::commands::textutils {

using namespace command;

CommandOutcome cmd_strings(const Invocation& call)
{
    // 1-2. Options and the shortest run printed: 4 unless -n says (0 counts as 1).
    static constexpr std::array<LongOption, 2> long_options = { { { "all", U'a' }, { "bytes", U'n' } } };
    auto parsed = HV_TRY(options("strings", call.args(), U"a", U"n", long_options));
    std::uint64_t least = 4;
    if (auto value = last_value(parsed, U'n'))
        least = std::max<std::uint64_t>(HV_TRY(textutils::count("strings", "bytes", *value)), 1);

    // 3-5. Every input's bytes in turn; a run ends at any byte that is not printable.
    std::vector<std::string> operands = parsed.operands;
    if (operands.empty())
        operands.push_back("-");
    Output out;
    for (const auto& operand : operands) {
        Bytes bytes = HV_TRY(read_bytes(call.computer, "strings", operand, call.input));
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::size_t start = 0;
        for (std::size_t at = 0; at <= text.size(); ++at) {
            bool printable = at < text.size() && ((text[at] >= 0x20 && text[at] <= 0x7E) || text[at] == '\t');
            if (printable)
                continue;
            if (at - start >= least) {
                out.add(text.substr(start, at - start));
                out.add('\n');
            }
            start = at + 1;
        }
    }
    return out.take("strings");
}

} // namespace hv::commands::textutils
