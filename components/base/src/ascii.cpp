/*
 * Builds the converted text on a copy, passing each byte to the single-character overload and
 * leaving the input untouched.
 */
#include "hv/base/ascii.hpp"

namespace hv::ascii {

std::string to_lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = to_lower(c);
    return out;
}

std::string to_upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = to_upper(c);
    return out;
}

} // namespace hv::ascii
