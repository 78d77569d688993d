/*
 * Sorts code points into letters and digits, ASCII by range checks and the rest by ICU, and
 * measures in bytes the word that can prefix a reference unquoted.
 */
#include "text_classes.hpp"

#include <unicode/uchar.h>

#include "hv/base/utf8.hpp"

namespace hv::sheet {

bool is_letter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_letter_or_digit(char32_t c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || is_letter(c);
    if (is_letter(c))
        return true;
    // Numerals that are not alphabetic, such as U+00BD (one half, U_OTHER_NUMBER), are caught by
    // category.
    auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::size_t sheet_word_length(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto [c, length] = utf8::decode(text, i);
        if (c != '.' && c != '_' && !is_letter_or_digit(c))
            break;
        i += length;
    }
    return i;
}

} // namespace hv::sheet
