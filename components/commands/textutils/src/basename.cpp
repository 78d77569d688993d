// `basename`: the last component of each operand, worked out from the text alone.
#include <array>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/commands/textutils/names.hpp"

namespace hv::commands::textutils {

using namespace command;

CommandOutcome cmd_basename(const Invocation& call)
{
    // 1-3. Options, -z refused, at least one operand.
    static constexpr std::array<LongOption, 3> long_options = { {
        { "multiple", U'a' },
        { "suffix", U's' },
        { "zero", U'z' },
    } };
    auto parsed = HV_TRY(options("basename", call.args(), U"az", U"s", long_options));
    if (has_option(parsed, U'z'))
        return std::unexpected(Fail::usage("basename: -z (NUL output) is not modelled by this world"));
    const auto& operands = parsed.operands;
    if (operands.empty())
        return std::unexpected(Fail::usage("basename: missing operand\n" + usage_line("basename")));

    // 4. The names and the suffix: every operand with -a or -s, else NAME [SUFFIX].
    std::span<const std::string> names = operands;
    std::optional<std::string> suffix;
    if (has_option(parsed, U'a') || has_option(parsed, U's')) {
        suffix = last_value(parsed, U's');
    } else {
        if (operands.size() > 2)
            return std::unexpected(Fail::usage(
                fmt::format("basename: extra operand '{}'\n{}", operands[2], usage_line("basename"))));
        names = names.first(1);
        if (operands.size() == 2)
            suffix = operands[1];
    }

    // 5. Each name's last component, without the suffix unless that is all of it.
    std::string out;
    for (const auto& name : names) {
        std::string_view path = name;
        while (path.ends_with('/'))
            path.remove_suffix(1);
        if (path.empty()) {
            out += name.empty() ? "\n" : "/\n";
            continue;
        }
        auto slash = path.rfind('/');
        std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (suffix && base.size() > suffix->size() && base.ends_with(*suffix))
            base.remove_suffix(suffix->size());
        out += base;
        out += '\n';
    }
    return out;
}

} // namespace hv::commands::textutils
