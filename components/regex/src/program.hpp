// The compiled form of a pattern: instructions of every program in one list (program 0,
// the main one, first), the character classes they test, and what the callers read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "class_item.hpp"
#include "hv/regex/regex.hpp"
#include "tree.hpp"

namespace hv::regex {

enum class Op : std::uint8_t {
    Char,
    Any,
    Class,
    Split,
    Jmp,
    Save,
    Assert,
    Backref,
    Look,
    Atomic,
    RepeatStart,
    RepeatCheck,
    Match,
};

inline constexpr std::uint32_t no_width = UINT32_MAX;
inline constexpr std::uint32_t no_group = UINT32_MAX;

struct Inst {
    Op op = Op::Match;
    bool flag = false;   // Char, Class, Backref: ignore_case; Any: dot_all; Look: ahead
    bool negate = false; // Look
    AssertKind assert_kind = AssertKind::TextStart;
    // Char: the code point; Class: the class; Split: the first choice; Jmp: the target;
    // Save: the slot; Backref: the group (no_group: none); Look, Atomic: the start of the
    // program; RepeatStart, RepeatCheck: the counter.
    std::uint32_t a = 0;
    // Char: the code point case-folded; Split: the second choice; Look: the width of a
    // lookbehind (no_width: none, or a lookahead).
    std::uint32_t b = 0;
};

// A class as sorted, merged ranges plus the members only the tables can test, with the
// whole test (case rule and negation included) cached for ASCII.
struct CharClass {
    struct Range {
        char32_t lo, hi;
    };
    std::vector<Range> ranges;
    std::vector<ClassItem> table_items;
    bool negated = false;
    bool ignore_case = false;
    bool ascii_classes = false;
    Syntax syntax = Syntax::JavaScript;
    std::array<std::uint64_t, 2> ascii {};

    static CharClass make(const std::vector<ClassItem>& items, bool negated, bool ignore_case, bool ascii_classes,
        Syntax syntax);

    // Whether some member matches c.
    bool contains(char32_t c) const;

    // The class test with the case rule and negation.
    bool matches(char32_t c) const
    {
        if (c < 128)
            return (ascii[c >> 6] >> (c & 63)) & 1;
        return matches_slow(c);
    }

private:
    bool matches_slow(char32_t c) const;
};

struct Program {
    std::vector<Inst> code;
    std::vector<CharClass> classes;
    std::vector<GroupName> names;
    std::size_t group_count = 0;
    std::size_t counter_slots = 0;
    std::optional<char32_t> first_char;
    Flags flags;
    Syntax syntax = Syntax::JavaScript;
    bool anchored = false;
    bool ascii_classes = false; // the `ascii` flag, or JavaScript
};

} // namespace hv::regex
