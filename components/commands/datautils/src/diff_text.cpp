#include "hv/commands/datautils/diff_text.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/commands/textutils/letters.hpp"

namespace hv::commands::datautils {

using textutils::lines_of;

namespace {

struct Hunk {
    std::size_t first = 0; // the hunk's steps: [first, last) of the edit script
    std::size_t last = 0;
    std::size_t old_start = 0;
    std::size_t old_count = 0;
    std::size_t new_start = 0;
    std::size_t new_count = 0;
};

// Hunks: changes at most 2C unchanged steps apart share one, with C steps of context
// on either side.
std::vector<Hunk> hunks_of(const std::vector<Step>& script, std::uint64_t context)
{
    // 1. The indices of the changes.
    std::vector<std::size_t> changes;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i].op != Op::Equal)
            changes.push_back(i);
    }

    // A context longer than the script reaches as far as any other.
    context = std::min<std::uint64_t>(context, script.size());
    std::vector<Hunk> hunks;
    std::size_t c = 0;
    while (c < changes.size()) {
        // 2. From the first change no hunk took, on to each change close enough.
        std::size_t f = changes[c], l = f;
        ++c;
        while (c < changes.size() && changes[c] - l <= 2 * context + 1)
            l = changes[c++];

        // 3. The steps with their context, and the ranges they cover.
        Hunk hunk;
        hunk.first = f > context ? f - static_cast<std::size_t>(context) : 0;
        hunk.last = script.size() - l - 1 > context ? l + static_cast<std::size_t>(context) + 1 : script.size();
        hunk.old_start = script[hunk.first].old_position;
        hunk.new_start = script[hunk.first].new_position;
        for (std::size_t i = hunk.first; i < hunk.last; ++i) {
            hunk.old_count += script[i].op != Op::Insert;
            hunk.new_count += script[i].op != Op::Delete;
        }
        hunks.push_back(hunk);
    }
    return hunks;
}

// The line a step shows: the first text's for Equal and Delete, the second's for Insert.
struct Texts {
    const std::vector<std::string_view>& old_lines;
    const std::vector<std::string_view>& new_lines;
    std::string_view of(const Step& step) const
    {
        return step.op == Op::Insert ? new_lines[step.new_position] : old_lines[step.old_position];
    }
};

std::string unified_range(std::size_t start, std::size_t count)
{
    if (count == 0)
        return fmt::format("{},0", start);
    if (count == 1)
        return fmt::format("{}", start + 1);
    return fmt::format("{},{}", start + 1, count);
}

void context_form(textutils::Output& out, std::string_view name1, std::string_view name2,
    const std::vector<Step>& script, const std::vector<Hunk>& hunks, const Texts& texts)
{
    out.add(fmt::format("*** {}\n--- {}\n", name1, name2));
    for (const Hunk& hunk : hunks) {
        auto steps = std::span(script).subspan(hunk.first, hunk.last - hunk.first);
        auto has = [&](Op op) { return std::ranges::any_of(steps, [op](const Step& s) { return s.op == op; }); };
        out.add("***************\n");
        out.add(fmt::format("*** {},{} ****\n", hunk.old_start + 1, hunk.old_start + hunk.old_count));
        if (has(Op::Delete)) {
            for (const Step& step : steps) {
                if (step.op != Op::Insert)
                    out.add(fmt::format("{}{}\n", step.op == Op::Delete ? "- " : "  ", texts.of(step)));
            }
        }
        out.add(fmt::format("--- {},{} ----\n", hunk.new_start + 1, hunk.new_start + hunk.new_count));
        if (has(Op::Insert)) {
            for (const Step& step : steps) {
                if (step.op != Op::Delete)
                    out.add(fmt::format("{}{}\n", step.op == Op::Insert ? "+ " : "  ", texts.of(step)));
            }
        }
    }
}

void unified_form(textutils::Output& out, std::string_view name1, std::string_view name2,
    const std::vector<Step>& script, const std::vector<Hunk>& hunks, const Texts& texts)
{
    out.add(fmt::format("--- {}\n+++ {}\n", name1, name2));
    for (const Hunk& hunk : hunks) {
        out.add(fmt::format("@@ -{} +{} @@\n", unified_range(hunk.old_start, hunk.old_count),
            unified_range(hunk.new_start, hunk.new_count)));
        for (std::size_t i = hunk.first; i < hunk.last && !out.full(); ++i) {
            const Step& step = script[i];
            char mark = step.op == Op::Delete ? '-' : (step.op == Op::Insert ? '+' : ' ');
            out.add(mark);
            out.add(texts.of(step));
            out.add('\n');
        }
    }
}

// The normal form: one command for each run of adjacent changes, its ranges counting
// the run's deleted and inserted lines from the run's first change, so that every
// command names exactly the lines it changes.
void normal_form(textutils::Output& out, const std::vector<Step>& script, const Texts& texts)
{
    auto range = [](std::size_t base, std::size_t count) {
        return count >= 2 ? fmt::format("{},{}", base + 1, base + count) : fmt::format("{}", base + 1);
    };
    std::size_t i = 0;
    while (i < script.size() && !out.full()) {
        if (script[i].op == Op::Equal) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < script.size() && script[end].op != Op::Equal)
            ++end;
        std::size_t deleted = 0, inserted = 0;
        for (std::size_t k = i; k < end; ++k)
            (script[k].op == Op::Delete ? deleted : inserted) += 1;
        char letter = deleted == 0 ? 'a' : (inserted == 0 ? 'd' : 'c');
        out.add(fmt::format("{}{}{}\n", range(script[i].old_position, deleted), letter,
            range(script[i].new_position, inserted)));
        for (std::size_t k = i; k < end; ++k) {
            if (script[k].op == Op::Delete)
                out.add(fmt::format("< {}\n", texts.of(script[k])));
        }
        if (letter == 'c')
            out.add("---\n");
        for (std::size_t k = i; k < end; ++k) {
            if (script[k].op == Op::Insert)
                out.add(fmt::format("> {}\n", texts.of(script[k])));
        }
        i = end;
    }
}

bool is_blank_line(std::string_view line)
{
    bool blank = true;
    utf8::for_each(line, [&](char32_t c, std::size_t) { blank = blank && utf8::is_white_space(c); },
        utf8::Replace::each_byte);
    return blank;
}

} // namespace

std::optional<std::vector<Step>> edit_script(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b)
{
    const std::int64_t n = static_cast<std::int64_t>(a.size());
    const std::int64_t m = static_cast<std::int64_t>(b.size());
    const std::int64_t most = n + m;

    // V by diagonal k = x - y, grown as the steps reach further diagonals; each step
    // saves the diagonals the step before it reached (d values for step d), which is
    // all that tracing the path back reads.
    std::vector<std::int64_t> v(3, 0);
    std::int64_t offset = 1; // v[k + offset] holds diagonal k
    std::vector<std::int32_t> saved;
    std::vector<std::size_t> saved_at;
    std::uint64_t moves = 0;
    std::int64_t final_d = -1;
    for (std::int64_t d = 0; d <= most && final_d < 0; ++d) {
        // 1. Room for diagonals -d - 1 to d + 1.
        if (d + 1 > offset) {
            std::int64_t grown = std::max<std::int64_t>(2 * offset, d + 1);
            std::vector<std::int64_t> wider(static_cast<std::size_t>(2 * grown + 1), 0);
            std::copy(v.begin(), v.end(), wider.begin() + (grown - offset));
            v.swap(wider);
            offset = grown;
        }
        auto at = [&](std::int64_t k) -> std::int64_t& { return v[static_cast<std::size_t>(k + offset)]; };

        // 2. The frontier before this step.
        if (saved.size() + static_cast<std::uint64_t>(d) > max_saved_positions)
            return std::nullopt;
        if (saved.capacity() < saved.size() + static_cast<std::size_t>(d))
            saved.reserve(std::min<std::size_t>(max_saved_positions, 2 * saved.size() + static_cast<std::size_t>(d)));
        saved_at.push_back(saved.size());
        for (std::int64_t k = -(d - 1); k <= d - 1; k += 2)
            saved.push_back(static_cast<std::int32_t>(at(k)));

        // 3. The furthest point on each diagonal of this step, following equal lines.
        for (std::int64_t k = -d; k <= d; k += 2) {
            std::int64_t x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            std::int64_t y = x - k;
            while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)])
                ++x, ++y, ++moves;
            at(k) = x;
            if (++moves > max_search_moves)
                return std::nullopt;
            if (x >= n && y >= m) {
                final_d = d;
                break;
            }
        }
    }

    // 4. Back from the end through the saved frontiers.
    std::vector<Step> steps;
    std::int64_t x = n, y = m;
    for (std::int64_t d = final_d; d >= 0; --d) {
        const std::int32_t* frontier = saved.data() + saved_at[static_cast<std::size_t>(d)];
        auto before = [&](std::int64_t k) -> std::int64_t {
            if (d == 0)
                return 0;
            return frontier[(k + d - 1) / 2];
        };
        std::int64_t k = x - y;
        std::int64_t previous = (k == -d || (k != d && before(k - 1) < before(k + 1))) ? k + 1 : k - 1;
        std::int64_t previous_x = before(previous);
        std::int64_t previous_y = previous_x - previous;
        while (x > previous_x && y > previous_y) {
            steps.push_back({ Op::Equal, static_cast<std::size_t>(x - 1), static_cast<std::size_t>(y - 1) });
            --x, --y;
        }
        if (d > 0) {
            if (x == previous_x)
                steps.push_back({ Op::Insert, static_cast<std::size_t>(x), static_cast<std::size_t>(y - 1) });
            else
                steps.push_back({ Op::Delete, static_cast<std::size_t>(x - 1), static_cast<std::size_t>(y) });
        }
        x = previous_x, y = previous_y;
    }
    std::ranges::reverse(steps);
    return steps;
}

std::string normalise(std::string_view line, const DiffOptions& options)
{
    std::string key;
    if (options.ignore_all_space || options.ignore_space_change) {
        // 1-2. White space dropped, or its runs made one space between the pieces.
        bool gap = false;
        utf8::for_each(line, [&](char32_t c, std::size_t) {
            if (utf8::is_white_space(c)) {
                gap = true;
                return;
            }
            if (gap && !key.empty() && !options.ignore_all_space)
                key += ' ';
            gap = false;
            utf8::append(key, c);
        }, utf8::Replace::each_byte);
    } else {
        key = line;
    }

    // 3. Upper case under -i.
    return options.ignore_case ? textutils::upper_case(key) : key;
}

std::expected<DiffOutcome, command::Fail> diff_text(std::string_view name1, std::string_view name2,
    std::string_view text1, std::string_view text2, const DiffOptions& options, bool bytes_differ)
{
    // 1. The lines.
    auto old_lines = lines_of(text1);
    auto new_lines = lines_of(text2);

    // 2-3. The comparison keys; equal lists are identical files, unless the bytes differ
    //      and no option asked to look past differences.
    bool ignoring = options.ignore_case || options.ignore_all_space || options.ignore_space_change
        || options.ignore_blank_lines;
    auto keys = [&](const std::vector<std::string_view>& lines) {
        std::vector<std::string> out;
        for (std::string_view line : lines) {
            if (options.ignore_blank_lines && is_blank_line(line))
                continue;
            out.push_back(normalise(line, options));
        }
        return out;
    };
    bool keys_equal = ignoring ? keys(old_lines) == keys(new_lines) : old_lines == new_lines;
    if (keys_equal && !(bytes_differ && !ignoring)) {
        if (options.report_identical)
            return DiffOutcome { fmt::format("Files {} and {} are identical\n", name1, name2), false };
        return DiffOutcome {};
    }

    // 4. -q, and files whose bytes differ where their lines do not.
    if (options.brief || keys_equal)
        return DiffOutcome { fmt::format("Files {} and {} differ\n", name1, name2), true };

    // 5. The edit script over the lines as they stand, numbered so equal lines compare
    //    as one number.
    // Numbers are given in the order lines are met; the table is only looked up.
    std::unordered_map<std::string_view, std::uint32_t> numbers;
    auto number = [&](const std::vector<std::string_view>& lines) {
        std::vector<std::uint32_t> out;
        out.reserve(lines.size());
        for (std::string_view line : lines)
            out.push_back(numbers.try_emplace(line, static_cast<std::uint32_t>(numbers.size())).first->second);
        return out;
    };
    auto old_numbers = number(old_lines);
    auto new_numbers = number(new_lines);
    auto script = edit_script(old_numbers, new_numbers);
    if (!script)
        return std::unexpected(command::Fail::usage(fmt::format(
            "diff: {} and {} differ in too many lines to compare within this world's bounds", name1, name2)));

    // The form: context, unified or normal.
    Texts texts { old_lines, new_lines };
    textutils::Output out;
    std::uint64_t context = options.unified ? options.unified_context : 3;
    if (options.context)
        context_form(out, name1, name2, *script, hunks_of(*script, context), texts);
    else if (options.unified)
        unified_form(out, name1, name2, *script, hunks_of(*script, context), texts);
    else
        normal_form(out, *script, texts);
    return DiffOutcome { HV_TRY(out.take("diff")), true };
}

} // namespace hv::commands::datautils
