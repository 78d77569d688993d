// Members of character classes: ranges, the predefined classes and the Unicode
// properties that `\p{…}` names, with the member test.
#pragma once

#include <cstdint>

namespace hv::regex {

enum class Syntax : std::uint8_t;

enum class PropertyKind : std::uint8_t {
    Letter,
    Uppercase,
    Lowercase,
    Numeric,
    Alphabetic,
    WhiteSpace,
    Control,
    Ascii,
    Any,
    Assigned,
};

struct ClassItem {
    enum class Kind : std::uint8_t {
        Range,
        Digit,
        Word,
        Space,
        Property,
    };
    Kind kind = Kind::Range;
    bool negated = false;                      // Digit, Word, Space, Property
    PropertyKind property = PropertyKind::Any; // Property
    char32_t lo = 0, hi = 0;                   // Range

    static ClassItem range(char32_t lo, char32_t hi) { return { Kind::Range, false, PropertyKind::Any, lo, hi }; }
};

// Whether `item` matches `c`. `ascii_classes`: the `ascii` flag is set or the syntax is
// JavaScript, which makes `\w` ASCII.
bool class_item_matches(const ClassItem& item, char32_t c, bool ascii_classes, Syntax syntax);

// A word character of `\w` and `\b`.
bool is_word_char(char32_t c, bool ascii_classes);

} // namespace hv::regex
