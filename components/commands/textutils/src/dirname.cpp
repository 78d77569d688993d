// `dirname`: the directory part of each operand.
#include "hv/commands/textutils/dirname.hpp"

#include <array>

#include "hv/base/try.hpp"
#include "hv/command/options.hpp"

namespace hv::commands::textutils {

using namespace command;

CommandOutcome cmd_dirname(std::span<const std::string> words)
{
    // 1-2. Options and operands.
    static constexpr std::array<LongOption, 1> long_options = { { { "zero", U'z' } } };
    auto parsed = HV_TRY(options("dirname", words, U"z", U"", long_options));
    if (has_option(parsed, U'z'))
        return std::unexpected(Fail::usage("dirname: -z (NUL output) is not modelled by this world"));
    if (parsed.operands.empty())
        return std::unexpected(Fail::usage("dirname: missing operand\n" + usage_line("dirname")));

    // 3-4. Each operand's directory part.
    std::string out;
    for (const auto& operand : parsed.operands) {
        std::string_view path = operand;
        // Trailing slashes don't count as part of the path: "/usr/lib/" is read as "/usr/lib",
        // whose last slash is at 4, giving "/usr".
        while (path.ends_with('/'))
            path.remove_suffix(1);
        if (path.empty()) {
            // Nothing is left either because the operand was only slashes, giving "/", or because
            // it was empty, giving ".". The original operand has to be asked, since `path` no
            // longer tells them apart.
            out += operand.starts_with('/') ? "/\n" : ".\n";
            continue;
        }
        // No slash means the current directory. A slash at 0, as in "/lib", would leave an empty
        // prefix, so the root is written out.
        auto slash = path.rfind('/');
        if (slash == std::string_view::npos)
            out += ".\n";
        else if (slash == 0)
            out += "/\n";
        else
            out += std::string(path.substr(0, slash)) + "\n";
    }
    return out;
}

} // namespace hv::commands::textutils
