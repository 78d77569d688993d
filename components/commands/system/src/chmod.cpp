// The `chmod` command: mode texts read with ModeSpec and applied file by file.
#include "hv/commands/system/chmod.hpp"

#include <array>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/command/modes.hpp"
#include "hv/command/options.hpp"
#include "hv/command/pattern.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::system {

using namespace computer;
using namespace command;

namespace {

std::unexpected<Fail> usage(std::string message) { return std::unexpected(Fail::usage(std::move(message))); }

} // namespace

// Works through the files in operand order and returns at the first failure. Nothing here rolls
// back, so files handled before that point keep their new modes.
CommandOutcome cmd_chmod(Computer& computer, std::span<const std::string> words)
{
    // 1. Options.
    static constexpr std::array<LongOption, 2> long_options = { { { "recursive", U'R' },
        { "verbose", U'v' } } };
    auto parsed = HV_TRY(options("chmod", words, U"Rv", U"", long_options));
    bool recursive = false;
    bool verbose = false;
    for (const auto& [letter, value] : parsed.options) {
        recursive = recursive || letter == U'R';
        verbose = verbose || letter == U'v';
    }

    // 2-3. The mode and at least one file.
    const auto& operands = parsed.operands;
    // The first operand is the mode, so `chmod 644` alone has nothing to work on and counts as a
    // usage error.
    if (operands.size() < 2)
        return usage("chmod: missing operand");
    // Parsed once and before any file is touched, so a mode that cannot be read changes nothing.
    auto spec = HV_TRY(ModeSpec::parse(operands[0]));

    // 4. Each file, and with -R everything below a directory.
    std::string out;
    for (std::size_t i = 1; i < operands.size(); ++i) {
        std::string path = normalize_path(computer.cwd, operands[i]);
        auto metadata = computer.vfs.metadata(path, false);
        if (!metadata)
            return std::unexpected(
                Fail::from(fmt::format("cannot access '{}': No such file or directory", operands[i])));
        // The nodes of one operand are gathered in full before its first mode changes, so the
        // listing does not depend on modes this operand is about to set.
        std::vector<std::pair<std::string, bool>> nodes;
        if (recursive && metadata->is_dir) {
            for (auto& entry : walk_tree(computer, path))
                nodes.emplace_back(std::move(entry.path), entry.is_dir);
        } else {
            nodes.emplace_back(path, metadata->is_dir);
        }
        for (const auto& [node, is_dir] : nodes) {
            // Read afresh for each node because the new mode is computed from the current one.
            // When operands overlap, as in `chmod -R u+x d d/f`, the second visit starts from what
            // the first one left.
            auto current = computer.vfs.metadata(node, false);
            if (!current)
                return std::unexpected(Fail::from(current.error()));
            std::uint32_t changed = spec.apply(current->mode, is_dir);
            // The change is made in the name of the computer's user, and a refusal by the file
            // system ends the command with that error.
            if (auto done = computer.vfs.chmod_as(node, static_cast<std::uint16_t>(changed), computer.user); !done)
                return std::unexpected(Fail::from(done.error()));
            // Reached only after the change succeeded, and it shows the normalized path, not the
            // operand as typed.
            if (verbose)
                out += fmt::format("mode of '{}' changed from {:04o} to {:04o}\n", node, current->mode, changed);
        }
    }
    return out;
}

} // namespace hv::commands::system
