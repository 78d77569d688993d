/*
 * Classifies one code point with ICU; "_" needs its own test because Unicode counts it as
 * punctuation.
 */
#include "name_characters.hpp"

#include <unicode/uchar.h>

namespace hv::shell {

bool is_name_character(char32_t c)
{
    if (c == U'_')
        return true;
    auto cp = static_cast<UChar32>(c);
    auto type = u_charType(cp);
    return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) || type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER
        || type == U_OTHER_NUMBER;
}

} // namespace hv::shell
