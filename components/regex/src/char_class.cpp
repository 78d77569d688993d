/*
 * Turns the members of one character class into a test for single code points. `CharClass::make`
 * converts members with a fixed set into sorted, merged ranges, keeps the others as table items,
 * and then records the answer for each ASCII code point in a bitmap. `contains` searches the
 * ranges first and the table items second. `matches_slow` adds case folding and the negation of
 * the class, and since it also fills the bitmap, the flags, ranges and table items have to be
 * complete before that step.
 */
#include <algorithm>

#include "case_rule.hpp"
#include "hv/base/utf8.hpp"
#include "program.hpp"

namespace hv::regex {

namespace {

using Range = CharClass::Range;

constexpr char32_t last_code_point = 0x10FFFF;

// The White_Space set as ranges.
struct WhiteSpaceRanges {
    Range ranges[16] {};
    std::size_t count = 0;
};

// Built at compile time by joining neighbouring code points, so 9 to 13 become one range. The scan
// can stop at 0x3000, the highest White_Space code point, and needing more than the 16 slots would
// fail the build.
constexpr WhiteSpaceRanges white_space_ranges = [] {
    WhiteSpaceRanges out;
    for (char32_t c = 0; c <= 0x3000; ++c) {
        if (!utf8::is_white_space(c))
            continue;
        if (out.count > 0 && out.ranges[out.count - 1].hi + 1 == c)
            out.ranges[out.count - 1].hi = c;
        else
            out.ranges[out.count++] = { c, c };
    }
    return out;
}();

// Appends the set, or its complement when negated. `next` is the lowest code point not yet
// handled: '0' to '9' gives 0 to 0x2F and 0x3A to 0x10FFFF. The sort is needed because Python's
// Space set lists 0x1C after 0x3000. A set that reaches 0x10FFFF leaves `next` above the limit, so
// no tail is added.
void add_ranges(std::vector<Range>& out, std::vector<Range> plain, bool negated)
{
    if (!negated) {
        out.insert(out.end(), plain.begin(), plain.end());
        return;
    }
    std::ranges::sort(plain, {}, &Range::lo);
    char32_t next = 0;
    for (const Range& r : plain) {
        if (r.lo > next)
            out.push_back({ next, r.lo - 1 });
        next = std::max<char32_t>(next, r.hi + 1);
    }
    if (next <= last_code_point)
        out.push_back({ next, last_code_point });
}

// The item as ranges, when it has a fixed set; nothing for the table-tested ones.
std::optional<std::vector<Range>> item_ranges(const ClassItem& item, bool ascii_classes, Syntax syntax)
{
    switch (item.kind) {
    case ClassItem::Kind::Range:
        return std::vector<Range> { { item.lo, item.hi } };
    case ClassItem::Kind::Digit:
        return std::vector<Range> { { '0', '9' } };
    case ClassItem::Kind::Word:
        if (!ascii_classes)
            return std::nullopt;
        return std::vector<Range> { { '0', '9' }, { 'A', 'Z' }, { '_', '_' }, { 'a', 'z' } };
    case ClassItem::Kind::Space: {
        // The syntax is tested too, because `ascii_classes` is also set for JavaScript, whose
        // white space is not limited to ASCII.
        if (syntax == Syntax::Python && ascii_classes)
            return std::vector<Range> { { 9, 13 }, { ' ', ' ' } };
        std::vector<Range> out(white_space_ranges.ranges, white_space_ranges.ranges + white_space_ranges.count);
        out.push_back(syntax == Syntax::JavaScript ? Range { 0xFEFF, 0xFEFF } : Range { 0x1C, 0x1F });
        return out;
    }
    case ClassItem::Kind::Property:
        switch (item.property) {
        case PropertyKind::WhiteSpace:
            return std::vector<Range>(white_space_ranges.ranges, white_space_ranges.ranges + white_space_ranges.count);
        case PropertyKind::Control:
            return std::vector<Range> { { 0, 0x1F }, { 0x7F, 0x9F } };
        case PropertyKind::Ascii:
            return std::vector<Range> { { 0, 0x7F } };
        case PropertyKind::Any:
            return std::vector<Range> { { 0, last_code_point } };
        case PropertyKind::Assigned:
            return std::vector<Range> { { 0x20, 0x7E }, { 0xA0, 0xDFFF }, { 0xF900, last_code_point } };
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

CharClass CharClass::make(
    const std::vector<ClassItem>& items, bool negated, bool ignore_case, bool ascii_classes, Syntax syntax)
{
    CharClass out;
    out.negated = negated;
    out.ignore_case = ignore_case;
    out.ascii_classes = ascii_classes;
    out.syntax = syntax;

    // 1. Every member with a fixed set becomes ranges; the others are tested by the tables.
    std::vector<Range> ranges;
    for (const ClassItem& item : items) {
        if (auto plain = item_ranges(item, ascii_classes, syntax))
            add_ranges(ranges, std::move(*plain), item.kind != ClassItem::Kind::Range && item.negated);
        else
            out.table_items.push_back(item);
    }

    // 2. Sorted and merged.
    std::ranges::sort(ranges, {}, &Range::lo);
    for (const Range& r : ranges) {
        // The `+ 1` also joins ranges that merely touch, so a-f and g-k become a-k. Taking the
        // maximum keeps the wider end when one range lies inside another.
        if (!out.ranges.empty() && r.lo <= out.ranges.back().hi + 1)
            out.ranges.back().hi = std::max(out.ranges.back().hi, r.hi);
        else
            out.ranges.push_back(r);
    }

    // 3. The whole test of every ASCII code point.
    for (char32_t c = 0; c < 128; ++c) {
        // The bit already includes case folding and negation. 'A' is 65, so it lands in word 1,
        // bit 1.
        if (out.matches_slow(c))
            out.ascii[c >> 6] |= std::uint64_t { 1 } << (c & 63);
    }
    return out;
}

bool CharClass::contains(char32_t c) const
{
    // Finds the first range that starts above c, so only the range before it can hold c. This
    // depends on the ranges being sorted and disjoint.
    auto it = std::upper_bound(ranges.begin(), ranges.end(), c, [](char32_t value, const Range& r) { return value < r.lo; });
    if (it != ranges.begin() && c <= std::prev(it)->hi)
        return true;
    for (const ClassItem& item : table_items) {
        if (class_item_matches(item, c, ascii_classes, syntax))
            return true;
    }
    return false;
}

bool CharClass::matches_slow(char32_t c) const
{
    bool m = contains(c);
    if (!m && ignore_case) {
        m = contains(simple_lower(c));
        if (!m) {
            if (auto upper = single_upper(c))
                m = contains(*upper);
        }
    }
    // Negation comes after all the case variants: for [^a] with `ignore_case`, 'A' is found
    // through its lowercase and is therefore rejected.
    return m != negated;
}

} // namespace hv::regex
