/*
 * Decides whether one class member matches one code point. `class_item_matches` picks the test by
 * the member's kind, using `is_word_char`, `is_space` or `has_property`, and applies the member's
 * own negation last. The fixed sets here must agree with the ranges that char_class.cpp builds for
 * the same kinds.
 */
#include "class_item.hpp"

#include "hv/regex/regex.hpp"
#include "hv/unicode/unicode.hpp"

namespace hv::regex {

bool is_word_char(char32_t c, bool ascii_classes)
{
    // The underscore is accepted only on this path. With `ascii_classes` set, a code point from
    // 128 up fails every comparison and is no word character.
    if (c < 128 || ascii_classes)
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    return unicode::is_alphabetic(c) || unicode::is_number(c);
}

namespace {

bool is_space(char32_t c, bool ascii_classes, Syntax syntax)
{
    // JavaScript is settled before `ascii_classes` is looked at, since that flag is set for
    // JavaScript as well and would otherwise cut its white space down to ASCII.
    if (syntax == Syntax::JavaScript)
        return unicode::is_white_space(c) || c == 0xFEFF;
    if (ascii_classes)
        return (c >= 9 && c <= 13) || c == ' ';
    return unicode::is_white_space(c) || (c >= 0x1C && c <= 0x1F);
}

bool has_property(PropertyKind kind, char32_t c)
{
    switch (kind) {
    case PropertyKind::Letter:
        // A code point that is both alphabetic and a number counts as Alphabetic and Numeric, but
        // not as Letter.
        return unicode::is_alphabetic(c) && !unicode::is_number(c);
    case PropertyKind::Uppercase:
        return unicode::is_uppercase(c);
    case PropertyKind::Lowercase:
        return unicode::is_lowercase(c);
    case PropertyKind::Numeric:
        return unicode::is_number(c);
    case PropertyKind::Alphabetic:
        return unicode::is_alphabetic(c);
    case PropertyKind::WhiteSpace:
        return unicode::is_white_space(c);
    case PropertyKind::Control:
        return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
    case PropertyKind::Ascii:
        return c <= 0x7F;
    case PropertyKind::Any:
        return true;
    case PropertyKind::Assigned:
        return !(c <= 0x1F || (c >= 0x7F && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF));
    }
    return false;
}

} // namespace

bool class_item_matches(const ClassItem& item, char32_t c, bool ascii_classes, Syntax syntax)
{
    bool plain = false;
    switch (item.kind) {
    case ClassItem::Kind::Range:
        // Returns before the negation below, so `negated` has no effect on a range.
        return item.lo <= c && c <= item.hi;
    case ClassItem::Kind::Digit:
        plain = c >= '0' && c <= '9';
        break;
    case ClassItem::Kind::Word:
        plain = is_word_char(c, ascii_classes);
        break;
    case ClassItem::Kind::Space:
        plain = is_space(c, ascii_classes, syntax);
        break;
    case ClassItem::Kind::Property:
        plain = has_property(item.property, c);
        break;
    }
    return plain != item.negated;
}

} // namespace hv::regex
