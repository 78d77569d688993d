/*
 * Sets file times and sizes: touch and truncate, plus the timestamp text that the stat command
 * also uses. Both commands settle their base values from the options first, then go through the
 * operands in order, and the first failure ends the run while earlier operands keep their changes.
 * A relative size is worked out anew by size_of_spec for each operand, since it may depend on that
 * file's present size.
 */
#include "hv/commands/files/times.hpp"

#include <array>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "file_common.hpp"
#include "hv/base/try.hpp"
#include "hv/command/options.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::files {

using namespace computer;
using namespace command;

namespace {

// The new size of a -s value against the base size.
std::optional<std::uint64_t> size_of_spec(std::string_view spec, std::uint64_t base)
{
    // 1. Operator.
    if (spec.empty())
        return std::nullopt;
    // Zero means no operator: the number is then the new size itself and base plays no part.
    char op = 0;
    std::string_view number = spec;
    if (std::string_view("+-<>/%").find(spec[0]) != std::string_view::npos) {
        op = spec[0];
        number.remove_prefix(1);
        if (number.empty())
            return std::nullopt;
    }

    // 2. Unit.
    std::uint64_t unit = 1;
    // The last character of spec is also the last of number, which is known not to be empty here.
    char last = spec.back();
    if (last == 'K' || last == 'k' || last == 'M' || last == 'G') {
        // Units are powers of 1024, so "+2K" on a base of 100 gives 2148.
        unit = last == 'M' ? 1048576 : last == 'G' ? 1073741824 : 1024;
        number.remove_suffix(1);
        if (number.empty())
            return std::nullopt;
    }

    // 3. The number times the unit, within 64 bits.
    if (number.starts_with('+'))
        number.remove_prefix(1);
    // Digits alone may remain, so a second sign such as in "--5", a fraction or an unknown unit is
    // refused.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : number) {
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, because unsigned overflow would wrap without a sign. value *
        // 10 + digit fits exactly when value is at most (max - digit) / 10.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // The test for zero also guards the division.
    if (value != 0 && unit > std::numeric_limits<std::uint64_t>::max() / value)
        return std::nullopt;
    value *= unit;

    // 4. The operator against the base.
    switch (op) {
    case 0: return value;
    // Growth that would pass 64 bits stops at the largest value, and the caller's size limit then
    // turns it down.
    case '+': return base > std::numeric_limits<std::uint64_t>::max() - value ? std::numeric_limits<std::uint64_t>::max() : base + value;
    // Shrinking by more than the base gives 0, not a wrapped number.
    case '-': return base > value ? base - value : 0;
    // "<" sets an upper limit and leaves smaller files alone: "<100" turns 250 into 100 and keeps
    // 40.
    case '<': return std::min(base, value);
    // ">" sets a lower limit: ">100" turns 40 into 100 and keeps 250.
    case '>': return std::max(base, value);
    case '/':
        if (value == 0)
            return std::nullopt;
        // Integer division drops the rest, so this rounds down to a multiple: "/300" on 1000 gives
        // 900.
        return base / value * value;
    default: {
        if (value == 0)
            return std::nullopt;
        // "%" rounds up to a multiple: "%300" turns 1000 into 900 + 300 = 1200. A base of 900 is
        // already a multiple and is returned unchanged.
        std::uint64_t below = base / value * value;
        if (below == base)
            return base;
        if (below > std::numeric_limits<std::uint64_t>::max() - value)
            return std::nullopt;
        return below + value;
    }
    }
}

} // namespace

std::string stamp_of(std::uint64_t tick)
{
    CivilTime t = clock(tick);
    // The fraction and zone are fixed text, so the stamp is in whole seconds and shown as UTC.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.000000000 +0000", t.year, t.month, t.day, t.hour, t.minute,
        t.second);
}

CommandOutcome touch(Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1. Options and operands.
    static constexpr std::array<LongOption, 4> long_options = { {
        { "no-create", U'c' },
        { "no-dereference", U'h' },
        { "date", U'd' },
        { "reference", U'r' },
    } };
    auto parsed = HV_TRY(options("touch", words, U"amch", U"dtr", long_options));
    if (parsed.operands.empty())
        return std::unexpected(Fail::usage("touch: missing operand"));

    // 2. Base times: a reference file's, else now.
    std::uint64_t base_accessed = now;
    std::uint64_t base_modified = now;
    if (auto reference = last_value(parsed, U'r')) {
        // The reference is looked up without following links, so a link lends its own times.
        auto meta = computer.vfs.metadata(normalize_path(computer.cwd, *reference), false);
        if (!meta)
            return std::unexpected(Fail::from("cannot stat '" + *reference + "': No such file or directory"));
        base_accessed = meta->accessed;
        base_modified = meta->modified;
    }

    // 3. A date, else a stamp, replaces both.
    std::uint64_t creation = now;
    std::optional<std::expected<std::uint64_t, Fail>> given;
    if (auto date = last_value(parsed, U'd'))
        given = touch_date(*date);
    else if (auto stamp = last_value(parsed, U't'))
        given = touch_stamp(*stamp);
    // A date that cannot be parsed returns from here, before any operand is touched. Since this
    // comes after the reference, -d or -t overrides -r.
    if (given)
        base_accessed = base_modified = creation = HV_TRY(std::move(*given));

    // 4. Which times change.
    bool only_access = has_option(parsed, U'a');
    bool only_modify = has_option(parsed, U'm');
    // -a alone changes the access time, -m alone the modification time; with neither or both, the
    // two change together.
    bool change_access = only_access || !only_modify;
    bool change_modify = only_modify || !only_access;
    bool no_create = has_option(parsed, U'c');
    bool follow = !has_option(parsed, U'h');

    // 5. Each operand.
    for (const auto& operand : parsed.operands) {
        std::string path = normalize_path(computer.cwd, operand);
        if (!computer.vfs.lookup(path, true)) {
            if (no_create)
                continue;
            if (auto made = computer.vfs.write_as(path, {}, computer.user, creation); !made)
                return std::unexpected(Fail::from(made.error()));
        }
        // Read after a possible creation, so a new file has metadata too. set_times_as takes both
        // times, and the one not chosen is filled in from here.
        auto meta = computer.vfs.metadata(path, false);
        if (!meta)
            return std::unexpected(Fail::from(meta.error()));
        auto set = computer.vfs.set_times_as(path, change_access ? base_accessed : meta->accessed,
            change_modify ? base_modified : meta->modified, computer.user, now, follow);
        if (!set)
            return std::unexpected(Fail::from(set.error()));
    }
    return std::string();
}

CommandOutcome truncate(Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1. Options and operands.
    static constexpr std::array<LongOption, 3> long_options = { {
        { "no-create", U'c' },
        { "size", U's' },
        { "reference", U'r' },
    } };
    auto parsed = HV_TRY(options("truncate", words, U"c", U"sr", long_options));
    if (parsed.operands.empty())
        return std::unexpected(Fail::usage("truncate: missing file operand"));

    // 2. The reference size.
    std::optional<std::uint64_t> reference_size;
    if (auto reference = last_value(parsed, U'r')) {
        auto meta = computer.vfs.metadata(normalize_path(computer.cwd, *reference), true);
        if (!meta)
            return std::unexpected(Fail::from("cannot stat '" + *reference + "': No such file or directory"));
        // Taken from the file a link leads to, since the lookup follows links.
        reference_size = meta->size;
    }

    // 3. A size is needed.
    auto spec = last_value(parsed, U's');
    if (!spec && !reference_size)
        return std::unexpected(Fail::usage("truncate: you must specify either -s or -r"));
    bool no_create = has_option(parsed, U'c');

    // 4. Each operand.
    for (const auto& operand : parsed.operands) {
        std::string path = normalize_path(computer.cwd, operand);
        // A missing file counts as 0 bytes, so "+5" asks for a size of 5.
        std::uint64_t present = 0;
        if (!computer.vfs.metadata(path, false)) {
            if (no_create)
                continue;
        } else {
            // The name exists, but its link may lead nowhere. Then this lookup fails and the
            // command stops rather than treating the file as missing.
            auto followed = computer.vfs.metadata(path, true);
            if (!followed)
                return std::unexpected(Fail::from(followed.error()));
            present = followed->size;
        }
        std::uint64_t size = reference_size.value_or(0);
        if (spec) {
            // With -r the reference is the base in place of the file's own size: a reference of
            // 100 and "+20" give 120 for every operand. This also covers a divisor of zero, which
            // comes back as an invalid number.
            auto computed = size_of_spec(*spec, reference_size.value_or(present));
            if (!computed)
                return std::unexpected(Fail::usage("truncate: invalid number '" + *spec + "'"));
            size = *computed;
        }
        // Content is held whole in memory, so sizes are bounded.
        if (size > max_file_size)
            return std::unexpected(Fail::from(fmt::format(
                "cannot resize '{}' to {} bytes: File too large (this world holds files of at most {} bytes)", operand,
                size, max_file_size)));
        if (auto cut = computer.vfs.truncate_as(path, size, computer.user, now); !cut) {
            // A full disk gets a message naming the operand and the size asked for; other errors
            // pass through as they are.
            if (cut.error().kind == VfsError::Kind::NoSpace)
                return std::unexpected(Fail::from(fmt::format("cannot resize '{}' to {} bytes: {}", operand, size,
                    reason_text(VfsError::Kind::NoSpace))));
            return std::unexpected(Fail::from(cut.error()));
        }
    }
    return std::string();
}

} // namespace hv::commands::files
