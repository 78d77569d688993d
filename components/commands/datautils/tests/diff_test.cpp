// diff's outputs as patches: for random pairs of texts, the unified and normal forms
// applied to the first text by a small patch applier give the second; and the bound
// on the edit search. (The forms' exact texts are golden cases.)
#include <charconv>
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "hv/commands/datautils/diff_text.hpp"
#include "hv/commands/testing/archive_fixture.hpp"
#include "hv/commands/textutils/common.hpp"

namespace hv::commands::datautils {
namespace {

using testing::machine;
using testing::put_file;
using testing::run_line;
using Lines = std::vector<std::string>;

Lines split(std::string_view text)
{
    Lines lines;
    for (auto line : textutils::lines_of(text))
        lines.emplace_back(line);
    return lines;
}

std::uint64_t number(std::string_view text)
{
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// "S" or "S,E": the start and the end (the start again when there is no end).
std::pair<std::uint64_t, std::uint64_t> range(std::string_view text)
{
    auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return { number(text), number(text) };
    return { number(text.substr(0, comma)), number(text.substr(comma + 1)) };
}

// Applies a normal-form diff. Each command's ranges must name exactly the lines it
// changes: its old start is the first line it deletes (or the line it inserts
// before), its new start the first line it inserts (or where the deletion leaves the
// new text), each range as long as its lines.
Lines apply_normal(const Lines& old, const Lines& patch)
{
    Lines out;
    std::size_t at = 0; // next old line to copy
    std::size_t i = 0;
    while (i < patch.size()) {
        const std::string& command = patch[i++];
        auto letter = command.find_first_of("acd");
        EXPECT_NE(letter, std::string::npos) << command;
        auto [old_start, old_end] = range(std::string_view(command).substr(0, letter));
        auto [new_start, new_end] = range(std::string_view(command).substr(letter + 1));
        Lines deleted, inserted;
        while (i < patch.size() && patch[i].starts_with("< "))
            deleted.push_back(patch[i++].substr(2));
        if (i < patch.size() && patch[i] == "---")
            ++i;
        while (i < patch.size() && patch[i].starts_with("> "))
            inserted.push_back(patch[i++].substr(2));

        while (at + 1 < old_start && at < old.size())
            out.push_back(old[at++]);
        EXPECT_EQ(new_start, out.size() + 1) << command;
        if (deleted.size() >= 2)
            EXPECT_EQ(old_end - old_start + 1, deleted.size()) << command;
        if (inserted.size() >= 2)
            EXPECT_EQ(new_end - new_start + 1, inserted.size()) << command;
        for (const auto& line : deleted) {
            EXPECT_LT(at, old.size()) << command;
            if (at < old.size())
                EXPECT_EQ(old[at++], line) << command;
        }
        out.insert(out.end(), inserted.begin(), inserted.end());
    }
    while (at < old.size())
        out.push_back(old[at++]);
    return out;
}

// Applies a unified diff (after its two header lines).
Lines apply_unified(const Lines& old, const Lines& patch)
{
    Lines out;
    std::size_t at = 0;
    for (std::size_t i = 2; i < patch.size(); ++i) {
        const std::string& line = patch[i];
        if (line.starts_with("@@ ")) {
            // "@@ -S[,N] +S[,N] @@": a hunk of no old lines starts after line S.
            auto plus = line.find(" +");
            std::string_view old_range = std::string_view(line).substr(4, plus - 4);
            std::string_view new_range = std::string_view(line).substr(plus + 2, line.rfind(" @@") - plus - 2);
            auto start = [](std::string_view r) {
                auto comma = r.find(',');
                std::uint64_t s = number(r.substr(0, comma));
                bool empty = comma != std::string_view::npos && number(r.substr(comma + 1)) == 0;
                return empty ? s : s - 1;
            };
            while (at < start(old_range) && at < old.size())
                out.push_back(old[at++]);
            EXPECT_EQ(start(new_range), out.size()) << line;
            continue;
        }
        std::string text = line.substr(1);
        if (line[0] == '+') {
            out.push_back(text);
            continue;
        }
        EXPECT_LT(at, old.size()) << line;
        if (at < old.size())
            EXPECT_EQ(old[at], text) << line;
        ++at;
        if (line[0] == ' ')
            out.push_back(text);
    }
    while (at < old.size())
        out.push_back(old[at++]);
    return out;
}

TEST(Diff, OutputsAppliedToTheFirstTextGiveTheSecond)
{
    std::mt19937 random(121);
    constexpr std::string_view words[] = { "alpha", "beta", "gamma", "", "delta" };
    auto random_text = [&](std::size_t most) {
        Lines lines(random() % most);
        for (auto& line : lines)
            line = words[random() % std::size(words)];
        return lines;
    };
    for (int round = 0; round < 300; ++round) {
        Lines first = random_text(30);
        Lines second = first;
        // Mostly edits of the first text, sometimes an unrelated text.
        if (round % 5 == 0) {
            second = random_text(30);
        } else {
            for (auto edits = random() % 6; edits > 0; --edits) {
                std::size_t at = second.empty() ? 0 : random() % (second.size() + 1);
                switch (random() % 3) {
                case 0: second.insert(second.begin() + static_cast<std::ptrdiff_t>(at), "new"); break;
                case 1:
                    if (at < second.size())
                        second.erase(second.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                default:
                    if (at < second.size())
                        second[at] = "changed";
                    break;
                }
            }
        }
        auto computer = machine();
        put_file(computer, "/home/ana/a", textutils::joined(first));
        put_file(computer, "/home/ana/b", textutils::joined(second));
        SCOPED_TRACE(fmt::format("round {}: {} lines against {}", round, first.size(), second.size()));

        auto normal = run_line(computer, "diff a b");
        ASSERT_EQ(normal.code, first == second ? 0 : 1) << normal.err;
        EXPECT_EQ(apply_normal(first, split(normal.out)), second) << normal.out;

        for (std::string_view context : { "-u", "-U0", "-U1" }) {
            auto unified = run_line(computer, fmt::format("diff {} a b", context));
            ASSERT_EQ(unified.code, first == second ? 0 : 1) << unified.err;
            if (unified.code == 1)
                EXPECT_EQ(apply_unified(first, split(unified.out)), second) << unified.out;
        }
    }
}

TEST(Diff, EditScriptFollowsTheGreedySearchsTies)
{
    // One line replaced: the deletion comes before the insertion.
    std::vector<std::uint32_t> a = { 1, 2, 3 }, b = { 1, 4, 3 };
    auto script = edit_script(a, b);
    ASSERT_TRUE(script.has_value());
    std::vector<Op> ops;
    for (const auto& step : *script)
        ops.push_back(step.op);
    EXPECT_EQ(ops, (std::vector<Op> { Op::Equal, Op::Delete, Op::Insert, Op::Equal }));
    EXPECT_EQ((*script)[2].old_position, 2u);
    EXPECT_EQ((*script)[2].new_position, 1u);
}

TEST(Diff, TooManyDifferencesAreRefusedWithinTheMemoryBound)
{
    // Two texts with no line in common need a frontier of D(D+1)/2 positions for D
    // differences: 24,000 differences pass the bound.
    auto computer = machine();
    std::string first, second;
    for (int i = 0; i < 12000; ++i) {
        first += fmt::format("a{}\n", i);
        second += fmt::format("b{}\n", i);
    }
    put_file(computer, "/home/ana/a", first);
    put_file(computer, "/home/ana/b", second);
    auto outcome = run_line(computer, "diff a b");
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "diff: a and b differ in too many lines to compare within this world's bounds\n");

    // Brief comparisons need no edit script.
    EXPECT_EQ(run_line(computer, "diff -q a b").out, "Files a and b differ\n");
}

} // namespace
} // namespace hv::commands::datautils
