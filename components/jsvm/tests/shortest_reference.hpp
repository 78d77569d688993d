// Shortest digits from the standard library (nearest candidate, the even one on an
// exact tie), and the test that tells such a tie from a fault.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hv/jsvm/numconv.hpp"

namespace hv::jsvm::testing {

// The significant digits of a number text (no sign, point, exponent or leading zeros).
inline std::string significant_digits(std::string_view text)
{
    std::string digits;
    for (char c : text.substr(0, text.find('e'))) {
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0'))
            digits.push_back(c);
    }
    return digits;
}

// The standard library's shortest scientific text of x.
inline std::string reference_shortest(double x)
{
    char buffer[40];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific).ptr;
    return std::string(buffer, end);
}

// Whether `even` and `larger` (texts of x) are the two shortest candidates of an
// exact tie: both read back as x, same length, `larger` one unit up in the last
// digit, and the exact value of x is the digits of `even` followed by a single 5.
inline bool is_exact_tie(double x, const std::string& even, const std::string& larger)
{
    if (std::strtod(even.c_str(), nullptr) != x || std::strtod(larger.c_str(), nullptr) != x)
        return false;
    std::string a = significant_digits(even), b = significant_digits(larger);
    if (a.size() != b.size() || a.empty() || a.substr(0, a.size() - 1) != b.substr(0, b.size() - 1) || a.back() + 1 != b.back())
        return false;
    return numconv::digits_str(numconv::exact(std::fabs(x)).digits) == a + "5";
}

} // namespace hv::jsvm::testing
