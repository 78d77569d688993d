// `cmp`: two files compared byte by byte.
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/datautils/tools.hpp"
#include "hv/commands/textutils/common.hpp"

namespace hv::commands::datautils {

using namespace command;

// Equal files succeed with empty text. A difference is returned as a failure, with what belongs on
// standard output carried inside it.
CommandOutcome cmd_cmp(const Invocation& call)
{
    static constexpr std::array<LongOption, 3> long_options = { {
        { "silent", U's' },
        { "quiet", U's' },
        { "verbose", U'l' },
    } };
    auto parsed = HV_TRY(options("cmp", call.args(), U"sl", U"", long_options));
    bool verbose = has_option(parsed, U'l');
    // -l wins when both are given.
    bool silent = has_option(parsed, U's') && !verbose;

    // 1-3. Two operands, read in order; n is the shorter length.
    if (parsed.operands.size() < 2)
        return std::unexpected(Fail::usage("cmp: missing operand\n" + usage_line("cmp")));
    const std::string& name1 = parsed.operands[0];
    const std::string& name2 = parsed.operands[1];
    Bytes first = HV_TRY(read_bytes(call.computer, "cmp", name1, call.input));
    Bytes second = HV_TRY(read_bytes(call.computer, "cmp", name2, call.input));
    std::size_t n = std::min(first.size(), second.size());
    // Names the shorter file, so it holds only when the sizes differ; with equal sizes it would
    // name the second.
    auto end_of_file = [&] {
        return fmt::format("cmp: EOF on {} after byte {}", first.size() < second.size() ? name1 : name2, n);
    };
    auto differ = [](std::string message, std::string report) {
        Fail fail = Fail::from(std::move(message));
        fail.stdout_text = std::move(report);
        return std::unexpected(std::move(fail));
    };

    // Verbose: every differing byte, then the end of the shorter file.
    if (verbose) {
        textutils::Output out;
        for (std::size_t i = 0; i < n && !out.full(); ++i) {
            // Offsets count from 1 in decimal and the bytes are octal: "a" against "b" at the
            // start gives 1 141 142.
            if (first[i] != second[i])
                out.add(fmt::format("{:>6} {:o} {:o}\n", i + 1, first[i], second[i]));
        }
        std::string report = HV_TRY(out.take("cmp"));
        // Lengths come first, so that the end-of-file message goes out along with any differing
        // bytes. With equal lengths, a non-empty report is the one sign of a difference.
        if (first.size() != second.size())
            return differ(end_of_file(), std::move(report));
        if (!report.empty())
            return differ("", std::move(report));
        return std::string();
    }

    // Default and silent: the first difference, with its line.
    auto mismatch = std::mismatch(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(n), second.begin());
    if (mismatch.first != first.begin() + static_cast<std::ptrdiff_t>(n)) {
        auto at = static_cast<std::size_t>(mismatch.first - first.begin());
        auto line = std::count(first.begin(), mismatch.first, std::uint8_t { '\n' }) + 1;
        return differ("", silent ? "" : fmt::format("{} {} differ: byte {}, line {}\n", name1, name2, at + 1, line));
    }
    // The first n bytes are equal here, so one file is a prefix of the other. Silent mode drops
    // the message but still fails.
    if (first.size() != second.size())
        return differ(silent ? "" : end_of_file(), "");
    return std::string();
}

} // namespace hv::commands::datautils
