/*
 * Creates and removes entries in the virtual file system held by computer.vfs, acting as
 * computer.user. Both commands first turn their words into options and operands, then work through
 * the operands in order. A failure stops the loop at that operand: earlier ones keep their effect,
 * and the text gathered in out goes to fail_after with the error. Under -f, rm instead skips
 * missing operands and failed removals. Relative link texts are worked out from path components
 * alone, without reading the file system.
 */
#include "hv/commands/files/links_remove.hpp"

#include <array>

#include "file_common.hpp"
#include "hv/base/try.hpp"
#include "hv/commands/files/copy_move.hpp"
#include "hv/commands/files/ownership.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::files {

using namespace computer;
using namespace command;

namespace {

// Whether the operand's last component, as typed, is "." or "..".
bool names_dot_directory(std::string_view operand)
{
    // Trailing slashes go first so that "a/..//" is still seen to end in "..". One character is
    // always kept, so "/" stays "/" and yields an empty last component, which matches neither
    // name.
    while (operand.size() > 1 && operand.ends_with('/'))
        operand.remove_suffix(1);
    auto slash = operand.rfind('/');
    std::string_view last = slash == std::string_view::npos ? operand : operand.substr(slash + 1);
    return last == "." || last == "..";
}

} // namespace

// Works on names alone, so symbolic links inside either path are not resolved. For link /w/bin/t
// and source /w/src/t.sh the base is /w/bin, the common part is "w", one ".." leaves "bin", and
// the result is "../src/t.sh".
std::string relative_link_text(std::string_view link, std::string_view source)
{
    // 1-2. The link's directory and the source, as component lists.
    std::string base = parent(link);
    auto a = path_components(base);
    auto b = path_components(source);

    // 3. The common leading components.
    std::size_t common = 0;
    // The length tests must precede the comparison, which indexes both lists. Counting stops at
    // the first difference, so equal names further down are not shared.
    while (common < a.size() && common < b.size() && a[common] == b[common])
        ++common;

    // 4-5. Up out of the rest of the base, then down into the source.
    std::string out;
    for (std::size_t i = common; i < a.size(); ++i)
        out += out.empty() ? ".." : "/..";
    for (std::size_t i = common; i < b.size(); ++i) {
        if (!out.empty())
            out += "/";
        out += b[i];
    }
    // Nothing is left on either side when the source is the link's own directory, and an empty
    // link text would name nothing.
    return out.empty() ? "." : out;
}

CommandOutcome ln(Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1. Options.
    static constexpr std::array<LongOption, 8> long_options = { {
        { "symbolic", U's' },
        { "force", U'f' },
        { "no-dereference", U'n' },
        { "verbose", U'v' },
        { "relative", U'r' },
        { "no-target-directory", U'T' },
        { "physical", U'P' },
        { "target-directory", U't' },
    } };
    auto parsed = HV_TRY(options("ln", words, U"sfnvrTP", U"t", long_options));
    bool symbolic = has_option(parsed, U's');
    bool force = has_option(parsed, U'f');
    bool relative = has_option(parsed, U'r');
    bool verbose = has_option(parsed, U'v');
    auto& vfs = computer.vfs;

    // 2. A single operand links into the working directory under its own name.
    if (parsed.operands.size() == 1 && !last_value(parsed, U't'))
        parsed.operands.push_back(last_component(normalize_path(computer.cwd, parsed.operands[0])));

    // 3-4. The plan; under -n a destination link is the link path itself.
    auto plan = HV_TRY(destination(computer, "ln", parsed));
    // The lookup does not follow links, so a destination that is a symlink to a directory reports
    // itself here. Clearing into_dir has to happen before target_of reads the plan for each
    // source.
    if (plan.into_dir && has_option(parsed, U'n')) {
        auto meta = vfs.metadata(plan.dest, false);
        if (meta && meta->is_symlink)
            plan.into_dir = false;
    }

    // 5. Each source.
    std::string out;
    auto failed = [&](Fail fail) { return std::unexpected(fail_after("ln", out, std::move(fail))); };
    for (const auto& source : plan.sources) {
        std::string link = target_of(computer, plan, source);
        std::string source_path = normalize_path(computer.cwd, source);
        // A dangling symlink also counts as existing, because the lookup does not follow it. Under
        // -f the old entry must go first, since the new link takes the same path.
        if (vfs.metadata(link, false)) {
            if (!force)
                return failed(Fail::from("failed to create link '" + link + "': File exists"));
            if (auto removed = vfs.remove_as(link, false, computer.user); !removed)
                return failed(Fail::from("cannot remove '" + link + "': " + removed.error().display()));
        }
        if (symbolic) {
            // Without -r the source is stored exactly as typed, not resolved against the working
            // directory: "ln -s a.txt sub/b" stores "a.txt". This branch does not check that the
            // source exists.
            std::string text = relative ? relative_link_text(link, source_path) : source;
            if (auto made = vfs.symlink_as(text, link, computer.user, now); !made)
                return failed(Fail::from(made.error()));
        } else {
            // A missing source is not reported here; it falls through to the checks below.
            auto meta = vfs.metadata(source_path, false);
            if (meta && meta->is_dir)
                return failed(Fail::from(source + ": hard link not allowed for directory"));
            // Each step runs only if the one before succeeded, so made holds the first error and
            // one message serves all three. hard_link is not given the user, which is why the two
            // permission checks come before it.
            auto made = vfs.check_access(source_path, computer.user, true, false, false);
            if (made)
                made = vfs.check_parent_write(link, computer.user);
            if (made)
                made = vfs.hard_link(source_path, link);
            if (!made)
                return failed(Fail::from("failed to create hard link '" + link + "': " + made.error().display()));
        }
        if (verbose)
            out += "'" + link + "' -> '" + source + "'\n";
    }
    return out;
}

CommandOutcome rm(Computer& computer, std::span<const std::string> words)
{
    // 1. Options, after the switch words.
    static constexpr std::array<LongOption, 5> long_options = { {
        { "recursive", U'r' },
        { "force", U'f' },
        { "dir", U'd' },
        { "interactive", U'i' },
        { "verbose", U'v' },
    } };
    auto switched = powershell_switches(words);
    auto parsed = HV_TRY(options("rm", switched, U"rRfdiv", U"", long_options));
    bool recursive = has_option(parsed, U'r') || has_option(parsed, U'R');
    bool force = has_option(parsed, U'f');
    bool verbose = has_option(parsed, U'v');

    // 2-3. No operand, and the interactive form that can never be answered.
    if (parsed.operands.empty()) {
        // With -f an empty operand list is a success, so a script may pass a list that turned out
        // empty.
        if (force)
            return std::string();
        return std::unexpected(Fail::usage("rm: missing operand"));
    }
    // Tested after the operand count, so "rm -i" alone is still a usage error, while "rm -i x"
    // succeeds and removes nothing, even with -f.
    if (has_option(parsed, U'i'))
        return std::string();

    // 4. Each operand.
    auto& vfs = computer.vfs;
    std::string out;
    auto failed = [&](Fail fail) { return std::unexpected(fail_after("rm", out, std::move(fail))); };
    for (const auto& operand : parsed.operands) {
        std::string path = normalize_path(computer.cwd, operand);
        // The link itself is examined, so a symlink to a directory is not a directory here and
        // goes without -r.
        auto meta = vfs.metadata(path, false);
        if (!meta) {
            if (force)
                continue;
            return failed(Fail::from("cannot remove '" + operand + "': No such file or directory"));
        }
        // Neither -r nor -f lifts this refusal, because it comes before both are considered.
        if (meta->is_dir && names_dot_directory(operand))
            return failed(Fail::from("refusing to remove '.' or '..' directory: skipping '" + operand + "'"));
        // Without -r, -d admits a directory only if it is empty. If the listing itself fails, the
        // removal below is tried and supplies the error.
        if (meta->is_dir && !recursive) {
            if (!has_option(parsed, U'd'))
                return failed(Fail::from("cannot remove '" + operand + "': Is a directory"));
            auto names = vfs.list(path);
            if (names && !names->empty())
                return failed(Fail::from("cannot remove '" + operand + "': Directory not empty"));
        }
        auto removed = recursive && meta->is_dir ? vfs.remove_tree_as(path, computer.user)
                                                 : vfs.remove_as(path, false, computer.user);
        if (!removed) {
            // The operand is passed over without a message, and its verbose line is skipped too.
            if (force)
                continue;
            return failed(Fail::from("cannot remove '" + operand + "': " + removed.error().display()));
        }
        if (verbose)
            out += "removed '" + operand + "'\n";
    }
    return out;
}

} // namespace hv::commands::files
