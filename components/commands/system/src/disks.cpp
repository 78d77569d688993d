/*
 * Measures how full the simulated disk is, either as a whole or tree by tree, without changing the
 * computer. The whole-disk report needs no walk, since it sets the file system's own running total
 * against the capacity in the hardware record. The tree report walks each operand, adds every
 * node's blocks to the node itself and to each directory above it up to the operand, and only then
 * chooses, sorts and prints rows. Directories that refuse access are collected along the way and
 * turn the result into a failure at the very end, one that still carries the finished rows.
 */
#include "hv/commands/system/disks.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/command/options.hpp"
#include "hv/command/pattern.hpp"
#include "hv/command/sizes.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::system {

using namespace computer;
using namespace command;

namespace {

// The size texts of `du` divide by this, so it has to agree with the block size `disk_blocks`
// rounds to; otherwise the divisions would drop remainders.
constexpr std::uint64_t block = 4096;

// The number of path components from `root` down to `path`.
std::size_t depth_below(std::string_view root, std::string_view path)
{
    // The root itself has depth 0. The function relies on `path` lying at or below `root` and does
    // not check it.
    if (path.size() <= root.size())
        return 0;
    // Skips the root and the slash after it; for "/" the slash is the root, so one character is
    // enough. With root "/home" and path "/home/a/b" the rest is "a/b", whose one slash makes
    // depth 2.
    std::string_view below = path.substr(root == "/" ? 1 : root.size() + 1);
    return static_cast<std::size_t>(std::ranges::count(below, '/')) + 1;
}

} // namespace

std::uint64_t allocated_size(std::uint64_t size) { return disk_blocks(size); }

CommandOutcome cmd_df(const Computer& computer, std::span<const std::string> words)
{
    // 1. Options.
    static constexpr std::array<LongOption, 2> long_options = { { { "human-readable", U'h' },
        { "print-type", U'T' } } };
    auto parsed = HV_TRY(options("df", words, U"hkT", U"", long_options));
    bool readable = has_option(parsed, U'h');
    bool typed = has_option(parsed, U'T');

    // 2. Operands must exist; the report is the root's either way.
    for (const auto& operand : parsed.operands) {
        if (!computer.vfs.metadata(normalize_path(computer.cwd, operand), false))
            return std::unexpected(Fail::from(fmt::format("{}: No such file or directory", operand)));
    }

    // 3. Capacity, use and percentage.
    std::uint64_t capacity = computer.hardware.disk_bytes;
    // The sizes of every node from "/" down in whole blocks: the file system keeps
    // that total, the one its writes are bounded by.
    std::uint64_t used = computer.vfs.used_bytes();
    // Use above the capacity shows as nothing available instead of wrapping around.
    std::uint64_t available = capacity > used ? capacity - used : 0;
    std::uint64_t percent = 0;
    if (capacity > 0) {
        // Both divisions round up, so a disk with anything on it shows at least 1%. A capacity of
        // 1000 with 101 used gives a hundredth of 10 and then 110 / 10 = 11%. Capacity is above
        // zero here, so the divisor is at least 1.
        std::uint64_t hundredth = (capacity + 99) / 100;
        percent = std::min<std::uint64_t>(100, (used + hundredth - 1) / hundredth);
    }

    // 4-5. The two lines.
    auto amount = [&](std::uint64_t bytes) { return readable ? human(bytes) : std::to_string(bytes / 1024); };
    std::string out = "Filesystem     ";
    // The type column is added to the heading and to the row under the same condition and with the
    // same nine characters; changing one alone would shift the columns.
    if (typed)
        out += "Type     ";
    out += fmt::format("{:>10} {:>10} {:>10} Use% Mounted on\n", readable ? "Size" : "1K-blocks", "Used",
        readable ? "Avail" : "Available");
    out += fmt::format("{:<14} ", computer.hardware.device);
    if (typed)
        out += "ext4     ";
    out += fmt::format("{:>10} {:>10} {:>10} {:>3}% /\n", amount(capacity), amount(used), amount(available), percent);
    return out;
}

CommandOutcome cmd_du(const Computer& computer, std::span<const std::string> words)
{
    // 1. Options.
    static constexpr std::array<LongOption, 6> long_options = { { { "summarize", U's' }, { "all", U'a' },
        { "human-readable", U'h' }, { "bytes", U'b' }, { "total", U'c' }, { "max-depth", U'd' } } };
    auto parsed = HV_TRY(options("du", words, U"sahkbcm", U"d", long_options));
    bool summarize = has_option(parsed, U's');
    bool all = has_option(parsed, U'a');

    // 2-3. Operands and the maximum depth.
    std::vector<std::string> operands = parsed.operands;
    if (operands.empty())
        operands.emplace_back(".");
    std::optional<std::uint64_t> max_depth;
    // Every -d value is checked, and the last one counts.
    for (const auto& [letter, value] : parsed.options) {
        if (letter != U'd')
            continue;
        std::string_view digits = value;
        // `std::from_chars` does not accept a leading plus sign, so it is removed first and "+3"
        // reads as 3.
        if (digits.starts_with('+'))
            digits.remove_prefix(1);
        std::uint64_t depth = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), depth);
        // Refuses an empty value, one too large for 64 bits, and one with something after the
        // digits, such as "3x", where parsing stops early.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
            return std::unexpected(Fail::usage("du: --max-depth expects a number"));
        max_depth = depth;
    }

    // The size text of a total, by the first of -b, -h, -m present.
    auto size_text = [&](std::uint64_t total) {
        // One pass per letter makes the precedence fixed, whatever order the options were typed
        // in: -b beats -h, and -h beats -m, so `-m -b` prints bytes.
        for (const auto& [letter, value] : parsed.options) {
            if (letter == U'b')
                return std::to_string(total);
        }
        for (const auto& [letter, value] : parsed.options) {
            if (letter == U'h')
                return human(total);
        }
        for (const auto& [letter, value] : parsed.options) {
            if (letter == U'm')
                return std::to_string(total / block / 256);
        }
        // The default unit is 1024 bytes, four to a block: 12288 bytes are 3 blocks and print as
        // 12.
        return std::to_string(total / block * 4);
    };

    // 4. Each operand's tree.
    std::string out;
    std::vector<std::string> refused;
    std::uint64_t grand_total = 0;
    for (const auto& operand : operands) {
        std::string root = normalize_path(computer.cwd, operand);
        if (!computer.vfs.metadata(root, false))
            return std::unexpected(
                Fail::from(fmt::format("cannot access '{}': No such file or directory", operand)));

        // 4.2. Totals of every node and the directories above it, inside what the
        // user may read; unreadable directories count as themselves and are reported.
        auto entries = walk_tree_readable(computer, root);
        std::map<std::string, std::uint64_t> usage;
        for (const auto& entry : entries) {
            std::uint64_t size = allocated_size(entry.size);
            std::string_view path = entry.path;
            while (true) {
                // Climbs from the entry to the operand's root. A file of 5000 bytes at "/home/a/f"
                // takes 8192, which is added to the file, to "/home/a" and, when that is the root,
                // to "/home", where the climb stops.
                usage[std::string(path)] += size;
                if (path.size() <= root.size())
                    break;
                auto cut = path.rfind('/');
                // The parent of "/etc" is "/", not an empty text; without this case the blocks
                // would be booked under an empty key and the total of "/" would miss them.
                path = path.substr(0, cut == 0 ? 1 : cut);
            }
            if (entry.is_dir) {
                if (auto access = computer.vfs.check_access(entry.path, computer.user, true, false, true); !access)
                    refused.push_back(access.error().display());
            }
        }
        grand_total += usage[root];

        // 4.4-4.6. The rows, deepest first and by path descending within a depth.
        std::vector<std::pair<std::string, std::size_t>> rows;
        // A summary has a single row, so -a and -d have no influence on it.
        if (summarize) {
            rows.emplace_back(root, 0);
        } else {
            for (const auto& entry : entries) {
                std::size_t depth = depth_below(root, entry.path);
                // The depth limit only hides rows. The totals are complete by now, so a listed
                // directory still includes what lies below the limit.
                if ((entry.is_dir || all) && (!max_depth || depth <= *max_depth))
                    rows.emplace_back(entry.path, depth);
            }
            std::ranges::sort(rows, std::greater<> {}, &std::pair<std::string, std::size_t>::first);
            // The sort by depth must be stable to keep the path order of the sort before it. Rows
            // "/r", "/r/a", "/r/b" and "/r/a/x" come out as "/r/a/x", "/r/b", "/r/a", "/r".
            std::ranges::stable_sort(rows, std::greater<> {}, &std::pair<std::string, std::size_t>::second);
        }

        // 4.7. The lines, names as the operand spells them.
        std::string_view shown_root = operand;
        // Avoids a double slash: operand "src/" lists "src/a". Operand "/" shrinks to nothing, and
        // its rows then use the full path, which brings its own slash.
        while (shown_root.size() > 0 && shown_root.ends_with('/'))
            shown_root.remove_suffix(1);
        for (const auto& [path, depth] : rows) {
            std::string name = path == root ? operand
                                            : std::string(shown_root) + path.substr(root == "/" ? 0 : root.size());
            out += size_text(usage[path]) + "\t" + name + "\n";
        }
    }

    // 5. The grand total.
    if (has_option(parsed, U'c'))
        out += size_text(grand_total) + "\ttotal\n";

    // What could not be read is reported after everything that could.
    if (!refused.empty()) {
        std::string message;
        // Each message after the first starts a new line with its own "du: " prefix.
        for (const auto& text : refused)
            message += (message.empty() ? "" : "\ndu: ") + text;
        return std::unexpected(Fail { std::move(message), std::move(out), {}, 1, false });
    }
    return out;
}

} // namespace hv::commands::system
