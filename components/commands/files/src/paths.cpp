/*
 * Carries out the install command on the simulated computer's file system: with -d it makes
 * directories, otherwise it copies files and gives them a mode. The options and the mode are
 * parsed first, so a bad mode is refused before anything is written. The two branches then run
 * separately, and both set the mode through apply_mode. Text for -v gathers in one string, which
 * is the result on success and goes into the error when a later step fails.
 */
#include "hv/commands/files/paths.hpp"

#include <array>
#include <optional>

#include "file_common.hpp"
#include "hv/base/try.hpp"
#include "hv/commands/files/copy_move.hpp"
#include "hv/commands/files/ownership.hpp"
#include "hv/computer/computer.hpp"
#include "hv/computer/path.hpp"

namespace hv::commands::files {

using namespace computer;
using namespace command;

namespace {

// Sets the node's mode to `mode` applied to its present mode.
std::expected<void, Fail> apply_mode(Computer& computer, const std::string& path, const ModeSpec& mode, bool is_dir)
{
    auto& vfs = computer.vfs;
    auto meta = vfs.metadata(path, false);
    if (!meta)
        return std::unexpected(Fail::from(meta.error()));
    // apply works from the mode just read and is told whether the node is a directory, so the
    // metadata lookup has to come before it.
    auto bits = static_cast<std::uint16_t>(mode.apply(meta->mode, is_dir));
    if (auto set = vfs.chmod_as(path, bits, computer.user); !set)
        return std::unexpected(Fail::from(set.error()));
    return {};
}

} // namespace

CommandOutcome install(Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1. Options and the mode, before anything is done.
    static constexpr std::array<LongOption, 6> long_options = { {
        { "directory", U'd' },
        { "verbose", U'v' },
        { "preserve-timestamps", U'p' },
        { "no-target-directory", U'T' },
        { "mode", U'm' },
        { "target-directory", U't' },
    } };
    auto parsed = HV_TRY(options("install", words, U"dDvpT", U"mt", long_options));
    // 0755 stands unless -m gives another mode: rwx for the owner, r-x for group and others.
    ModeSpec mode { ModeSpec::Octal { 0755 } };
    if (auto text = last_value(parsed, U'm')) {
        auto spec = ModeSpec::parse(*text);
        if (!spec)
            return std::unexpected(Fail::usage("install: invalid mode '" + *text + "'"));
        mode = std::move(*spec);
    }
    bool verbose = has_option(parsed, U'v');
    auto& vfs = computer.vfs;
    const std::string& user = computer.user;
    std::string out;
    // Captures out by reference, so the error carries the -v lines gathered up to the moment of
    // failure.
    auto failed = [&](Fail fail) { return std::unexpected(fail_after("install", out, std::move(fail))); };
    auto vfs_failed = [&](const VfsError& error) { return failed(Fail::from(error)); };

    // 2. Directories: created with their parents, then given the mode.
    if (has_option(parsed, U'd')) {
        for (const auto& operand : parsed.operands) {
            std::string path = normalize_path(computer.cwd, operand);
            if (auto made = vfs.mkdir_all_as(path, user, now); !made)
                return vfs_failed(made.error());
            // The parents may be new too, but the mode goes on the named directory alone: for
            // /a/b/c it is set on c, not on a or b.
            if (auto set = apply_mode(computer, path, mode, true); !set)
                return failed(std::move(set.error()));
            if (verbose)
                out += "creating directory '" + operand + "'\n";
        }
        return out;
    }

    // 3. Files: each source copied to its target.
    auto plan = HV_TRY(destination(computer, "install", parsed));
    bool parents = has_option(parsed, U'D');
    bool preserve = has_option(parsed, U'p');
    for (const auto& source : plan.sources) {
        std::string path = normalize_path(computer.cwd, source);
        std::string target = target_of(computer, plan, source);
        if (parents) {
            if (auto made = vfs.mkdir_all_as(parent(target), user, now); !made)
                return vfs_failed(made.error());
        }
        // read takes no user, so the right to read is checked here first. A refusal and a failed
        // read both end in the message below.
        auto readable = vfs.check_access(path, user, true, false, false);
        auto bytes = readable ? vfs.read(path) : std::unexpected(readable.error());
        if (!bytes)
            return failed(Fail::from("cannot stat '" + source + "': No such file or directory"));
        if (auto written = vfs.write_as(target, *bytes, user, now); !written)
            return vfs_failed(written.error());
        // Attributes are refused by the file system on a target the user does not
        // own, so a file of someone else's never takes another mode or owner.
        if (preserve) {
            if (auto copied = vfs.copy_attributes_as(path, target, user); !copied)
                return vfs_failed(copied.error());
        }
        // Has to follow the -p copy, or the source's mode would replace the one asked for: with -p
        // and the default mode, a 0644 source still gives a 0755 target.
        if (auto set = apply_mode(computer, target, mode, false); !set)
            return failed(std::move(set.error()));
        if (verbose)
            out += "'" + source + "' -> '" + target + "'\n";
    }
    return out;
}

} // namespace hv::commands::files
