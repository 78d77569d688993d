/*
 * Changes owners and groups, the creation mask and the set of directories in the virtual file
 * system. The commands check their options and operand count before changing anything, and mkdir
 * also checks its mode. chown, mkdir and rmdir then take operands in order and stop at the first
 * failure, passing the text so far to fail_after; changes already made stay. umask instead reads
 * or replaces one shared field, computer.vfs.umask. parent supplies the directory part of a path
 * to mkdir, to rmdir's climb and to relative link texts.
 */
#include "hv/commands/files/ownership.hpp"

#include <array>

#include <fmt/format.h>

#include "file_common.hpp"
#include "hv/base/try.hpp"
#include "hv/command/pattern.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::files {

using namespace computer;
using namespace command;

namespace {

} // namespace

// Expects an absolute path and never returns an empty string: "/a/b/" gives "/a", while "/a" and
// "/" both give "/". A caller that climbs must therefore test for "/" itself, since the result
// stops changing there.
std::string parent(std::string_view path)
{
    while (!path.empty() && path.ends_with('/'))
        path.remove_suffix(1);
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

// Prints what the mask leaves allowed, not what it blocks: 022 gives 0755, shown as
// "u=rwx,g=rx,o=rx".
std::string symbolic_mask(std::uint16_t mask)
{
    std::uint16_t allowed = static_cast<std::uint16_t>(~mask & 0777);
    std::string out;
    constexpr std::array<char, 3> classes = { 'u', 'g', 'o' };
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            out += ",";
        out.push_back(classes[static_cast<std::size_t>(i)]);
        out += "=";
        // The shifts are 6, 3 and 0, which puts 4, 2 and 1 on the read, write and execute bits of
        // user, group and others in turn.
        int shift = 6 - 3 * i;
        if (allowed & (4 << shift))
            out += "r";
        if (allowed & (2 << shift))
            out += "w";
        if (allowed & (1 << shift))
            out += "x";
    }
    return out;
}

// Serves chgrp as well: the command word decides how the first operand is read and also prefixes
// the messages.
CommandOutcome chown(Computer& computer, std::string_view command, std::span<const std::string> words,
    std::uint64_t now)
{
    // 1. Options and operands.
    static constexpr std::array<LongOption, 3> long_options = { {
        { "recursive", U'R' },
        { "verbose", U'v' },
        { "no-dereference", U'h' },
    } };
    std::string name(command);
    auto parsed = HV_TRY(options(name, words, U"Rvh", U"", long_options));
    const auto& operands = parsed.operands;
    if (operands.empty())
        return std::unexpected(Fail::usage(name + ": missing operand"));
    if (operands.size() == 1)
        return std::unexpected(Fail::usage(name + ": missing operand after '" + operands[0] + "'"));

    // 2. The owner specification.
    std::optional<std::string> owner;
    std::optional<std::string> group;
    const std::string& spec = operands[0];
    // For chgrp the whole operand is the group, with no search for a colon.
    if (command == "chgrp") {
        group = spec;
    } else if (auto colon = spec.find(':'); colon == std::string::npos) {
        owner = spec;
    } else {
        std::string before = spec.substr(0, colon);
        std::string after = spec.substr(colon + 1);
        // The forms are "u:g" for both, ":g" for the group alone, and "u:", which uses u as owner
        // and as group. A part that is not given stays unset, which differs from an empty name.
        if (!after.empty()) {
            if (!before.empty())
                owner = before;
            group = after;
        } else {
            owner = before;
            group = before;
        }
    }
    bool recursive = has_option(parsed, U'R');
    bool verbose = has_option(parsed, U'v');
    bool no_dereference = has_option(parsed, U'h');

    // 3. Each further operand.
    auto& vfs = computer.vfs;
    std::string out;
    auto failed = [&](Fail fail) { return std::unexpected(fail_after(name, out, std::move(fail))); };
    for (std::size_t i = 1; i < operands.size(); ++i) {
        const std::string& operand = operands[i];
        std::string path = normalize_path(computer.cwd, operand);
        // The operand is looked up without following links, so a symlink to a directory is not
        // walked even under -R.
        auto meta = vfs.metadata(path, false);
        if (!meta)
            return failed(Fail::from("cannot access '" + operand + "': No such file or directory"));
        // The paths are collected in full before the first change, so changing owners cannot
        // disturb the walk.
        std::vector<std::string> nodes;
        if (recursive && meta->is_dir) {
            for (auto& entry : walk_tree(computer, path))
                nodes.push_back(std::move(entry.path));
        } else {
            nodes.push_back(path);
        }
        for (const auto& node : nodes) {
            // Links inside a walked tree are changed themselves, never what they lead to.
            bool follow = !no_dereference && node == path;
            auto changed = vfs.chown_as(node, owner, group, computer.user, now, follow);
            // The message names the node that failed, which under -R may lie deep below the
            // operand.
            if (!changed)
                return failed(
                    Fail::from("changing ownership of '" + node + "': " + changed.error().display()));
            if (verbose) {
                // The status is read again because the one taken earlier, for the operand,
                // predates the change.
                auto after = vfs.metadata(node, false);
                if (!after)
                    return failed(Fail::from(after.error()));
                out += "ownership of '" + node + "' retained as " + after->owner + ":" + after->group + "\n";
            }
        }
    }
    return out;
}

CommandOutcome umask(Computer& computer, std::span<const std::string> words)
{
    // 1. Options; only the first operand counts.
    static constexpr std::array<LongOption, 2> long_options = { {
        { "symbolic", U'S' },
        { "portable", U'p' },
    } };
    auto parsed = HV_TRY(options("umask", words, U"Sp", U"", long_options));
    // A reference, so the assignments below change the file system's own mask.
    auto& mask = computer.vfs.umask;

    // 2. No operand prints the mask.
    if (parsed.operands.empty()) {
        // For mask 022 this prints "0022", or the symbolic form under -S. With -p the text becomes
        // a umask command that can be run again to restore the mask.
        std::string text = has_option(parsed, U'S') ? symbolic_mask(mask) : fmt::format("{:04o}", mask);
        if (has_option(parsed, U'p'))
            text = "umask " + text;
        return text + "\n";
    }

    // 3. Digits are an octal mask.
    const std::string& operand = parsed.operands[0];
    // The digits 8 and 9 are let in on purpose of the message: "089" is reported as a bad octal
    // number, not as a bad symbolic mode.
    if (operand.find_first_not_of("0123456789") == std::string::npos) {
        std::uint32_t value = 0;
        for (char c : operand) {
            // Checking the value before each step keeps it below 4096, so a long operand cannot
            // overflow. "022" runs through 0, 2 and 18, which is octal 022.
            if (c > '7' || value > 0777)
                return std::unexpected(Fail::usage("umask: '" + operand + "': invalid octal number"));
            value = value * 8 + static_cast<std::uint32_t>(c - '0');
        }
        // The loop tests the value before adding a digit, so the last digit needs this check:
        // "1000" reaches 512 only at the end, above the limit of 511.
        if (value > 0777)
            return std::unexpected(Fail::usage("umask: '" + operand + "': invalid octal number"));
        mask = static_cast<std::uint16_t>(value);
        return std::string();
    }

    // 4. Anything else is a symbolic mode applied to what the mask allows.
    auto spec = ModeSpec::parse(operand);
    if (!spec)
        return std::unexpected(Fail::usage("umask: '" + operand + "': invalid symbolic mode"));
    // A symbolic mode speaks of permissions granted, the opposite of the mask, hence the inversion
    // before and after. With mask 022, "g+w" turns the allowed 0755 into 0775, and the new mask is
    // 002.
    std::uint32_t allowed = spec->apply(~mask & 0777u, false);
    mask = static_cast<std::uint16_t>(~allowed & 0777u);
    return std::string();
}

CommandOutcome mkdir(Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1. Options.
    static constexpr std::array<LongOption, 3> long_options = { {
        { "parents", U'p' },
        { "verbose", U'v' },
        { "mode", U'm' },
    } };
    auto parsed = HV_TRY(options("mkdir", words, U"pv", U"m", long_options));
    if (parsed.operands.empty())
        return std::unexpected(Fail::usage("mkdir: missing operand"));

    // 2. The mode, before anything is created.
    std::optional<ModeSpec> mode;
    // Parsing here means that a bad mode leaves no directory behind.
    if (auto text = last_value(parsed, U'm')) {
        auto spec = ModeSpec::parse(*text);
        if (!spec)
            return std::unexpected(Fail::usage("mkdir: invalid mode '" + *text + "'"));
        mode = std::move(*spec);
    }
    bool parents = has_option(parsed, U'p');
    bool verbose = has_option(parsed, U'v');

    // 3. Each operand.
    auto& vfs = computer.vfs;
    std::string out;
    auto failed = [&](Fail fail) { return std::unexpected(fail_after("mkdir", out, std::move(fail))); };
    for (const auto& operand : parsed.operands) {
        std::string path = normalize_path(computer.cwd, operand);
        // mkdir_all_as is used with and without -p, so these checks are what stop plain mkdir from
        // going ahead without a parent. The target is looked up without following, so a dangling
        // link counts as existing; the parent is followed, so a link to a directory will do.
        if (!parents) {
            if (vfs.metadata(path, false))
                return failed(Fail::from("cannot create directory '" + operand + "': File exists"));
            if (!vfs.metadata(parent(path), true))
                return failed(Fail::from("cannot create directory '" + operand + "': No such file or directory"));
        } else if (auto existing = vfs.metadata(path, true); existing && existing->is_dir) {
            // Under -p an existing directory is a success, and its mode is left alone even when -m
            // is given.
            continue;
        }
        if (auto made = vfs.mkdir_all_as(path, computer.user, now); !made)
            return failed(Fail::from(made.error()));
        // The mode is applied to the bits the new directory really has, because a symbolic mode
        // such as "g+w" needs a starting value. Only the last directory is changed, not parents
        // created on the way.
        if (mode) {
            auto meta = vfs.metadata(path, false);
            if (!meta)
                return failed(Fail::from(meta.error()));
            auto bits = static_cast<std::uint16_t>(mode->apply(meta->mode, true));
            if (auto set = vfs.chmod_as(path, bits, computer.user); !set)
                return failed(Fail::from(set.error()));
        }
        if (verbose)
            out += "created directory '" + operand + "'\n";
    }
    return out;
}

CommandOutcome rmdir(Computer& computer, std::span<const std::string> words)
{
    // 1. Options.
    constexpr char32_t ignore_non_empty = private_code(1);
    static constexpr std::array<LongOption, 3> long_options = { {
        { "parents", U'p' },
        { "verbose", U'v' },
        { "ignore-fail-on-non-empty", ignore_non_empty },
    } };
    auto parsed = HV_TRY(options("rmdir", words, U"pv", U"", long_options));
    if (parsed.operands.empty())
        return std::unexpected(Fail::usage("rmdir: missing operand"));
    bool parents = has_option(parsed, U'p');
    bool verbose = has_option(parsed, U'v');
    bool ignore = has_option(parsed, ignore_non_empty);

    // 2. Each operand, climbing its parents under -p.
    auto& vfs = computer.vfs;
    std::string out;
    auto failed = [&](Fail fail) { return std::unexpected(fail_after("rmdir", out, std::move(fail))); };
    for (const auto& operand : parsed.operands) {
        std::string path = normalize_path(computer.cwd, operand);
        // Two forms climb together: path is absolute and used for lookups, display is the operand
        // as typed and used in messages.
        std::string display = operand;
        while (true) {
            auto meta = vfs.metadata(path, false);
            if (!meta)
                return failed(Fail::from("failed to remove '" + display + "': No such file or directory"));
            if (!meta->is_dir)
                return failed(Fail::from("failed to remove '" + display + "': Not a directory"));
            auto names = vfs.list(path);
            // With the ignore option a non-empty directory ends the climb for this operand without
            // an error, and the next operand is still handled. If the listing fails, the removal
            // below is tried and reports its own error.
            if (names && !names->empty()) {
                if (ignore)
                    break;
                return failed(Fail::from("failed to remove '" + display + "': Directory not empty"));
            }
            if (auto removed = vfs.remove_as(path, false, computer.user); !removed)
                return failed(Fail::from("failed to remove '" + display + "': " + removed.error().display()));
            if (verbose)
                out += "removing directory, '" + display + "'\n";
            if (!parents || path == "/")
                break;
            path = parent(path);
            // Trailing slashes must go before the search, or "a/b/" would only lose its slash and
            // display would fall one level behind path.
            while (display.ends_with('/'))
                display.pop_back();
            auto slash = display.rfind('/');
            // An empty display ends the climb, so only components the user typed are removed.
            // "a/b" removes a/b and then a, but not the working directory above them; "/a/b" stops
            // after /a.
            display = slash == std::string::npos || slash == 0 ? std::string() : display.substr(0, slash);
            if (display.empty() || path == "/")
                break;
        }
    }
    return out;
}

} // namespace hv::commands::files
