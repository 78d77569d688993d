#include "hv/determinism/significant.hpp"

#include <algorithm>
#include <bit>
#include <vector>

namespace hv::math {
namespace {

// A non-negative integer in base 2^32, least significant limb first; just
// enough arithmetic to write a double's exact value in decimal.
class BigNumber {
public:
    explicit BigNumber(std::uint64_t value)
    {
        m_limbs.push_back(static_cast<std::uint32_t>(value));
        m_limbs.push_back(static_cast<std::uint32_t>(value >> 32));
        trim();
    }

    void multiply(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (auto& limb : m_limbs) {
            std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0)
            m_limbs.push_back(static_cast<std::uint32_t>(carry));
    }

    void shift_left(unsigned count)
    {
        m_limbs.insert(m_limbs.begin(), count / 32, 0);
        unsigned bits = count % 32;
        if (bits == 0)
            return;
        std::uint32_t carry = 0;
        for (auto& limb : m_limbs) {
            std::uint32_t next = limb >> (32 - bits);
            limb = (limb << bits) | carry;
            carry = next;
        }
        if (carry != 0)
            m_limbs.push_back(carry);
    }

    // Divides in place and returns the remainder.
    std::uint32_t divide(std::uint32_t divisor)
    {
        std::uint64_t remainder = 0;
        for (auto limb = m_limbs.rbegin(); limb != m_limbs.rend(); ++limb) {
            std::uint64_t current = (remainder << 32) | *limb;
            *limb = static_cast<std::uint32_t>(current / divisor);
            remainder = current % divisor;
        }
        trim();
        return static_cast<std::uint32_t>(remainder);
    }

    bool is_zero() const { return m_limbs.empty(); }

    // Decimal digits, most significant first, without leading zeros.
    std::string to_decimal()
    {
        std::string reversed;
        while (!is_zero()) {
            std::uint32_t chunk = divide(1000000000);
            for (int i = 0; i < 9; ++i) {
                reversed.push_back(static_cast<char>('0' + chunk % 10));
                chunk /= 10;
            }
        }
        while (reversed.size() > 1 && reversed.back() == '0')
            reversed.pop_back();
        return {reversed.rbegin(), reversed.rend()};
    }

private:
    void trim()
    {
        while (!m_limbs.empty() && m_limbs.back() == 0)
            m_limbs.pop_back();
    }

    std::vector<std::uint32_t> m_limbs;
};

// A positive value as the digits d1 d2 ... dn (d1 != 0) and the decimal
// exponent m of d1, so that the value is d1.d2...dn x 10^m.
struct Decimal {
    std::string digits;
    int exponent;
};

Decimal exact_decimal(std::uint64_t bits)
{
    // The value is significand * 2^power exactly.
    int field = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t significand = bits & 0x000FFFFFFFFFFFFF;
    int power;
    if (field == 0) {
        power = -1074;
    } else {
        significand |= std::uint64_t{1} << 52;
        power = field - 1075;
    }

    // A negative power of two is written as a power of five over a power of
    // ten: significand * 5^-power / 10^-power.
    BigNumber number(significand);
    int decimal_shift = 0;
    if (power >= 0) {
        number.shift_left(static_cast<unsigned>(power));
    } else {
        int remaining = -power;
        for (; remaining >= 13; remaining -= 13)
            number.multiply(1220703125);  // 5^13, the largest power of five in a limb
        for (; remaining > 0; --remaining)
            number.multiply(5);
        decimal_shift = -power;
    }
    std::string digits = number.to_decimal();
    return {digits, static_cast<int>(digits.size()) - 1 - decimal_shift};
}

// Rounds the digit string to `precision` digits, ties to even on the exact
// value; a carry out of the first digit raises the exponent.
void round_to(Decimal& decimal, std::size_t precision)
{
    std::string& digits = decimal.digits;
    if (digits.size() <= precision)
        return;
    char next = digits[precision];
    bool beyond_half = std::any_of(digits.begin() + static_cast<std::ptrdiff_t>(precision) + 1, digits.end(),
                                   [](char c) { return c != '0'; });
    bool odd = (digits[precision - 1] - '0') % 2 == 1;
    bool up = next > '5' || (next == '5' && (beyond_half || odd));
    digits.resize(precision);
    if (!up)
        return;
    for (std::size_t i = precision; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++decimal.exponent;
}

} // namespace

std::string format_significant(std::uint32_t digits, double x)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    bool negative = (bits >> 63) != 0;
    std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);

    // 1. Zero of either sign.
    if (magnitude == 0)
        return "0";

    // 2. NaN and the infinities.
    if (magnitude > 0x7FF0000000000000)
        return "NaN";
    if (magnitude == 0x7FF0000000000000)
        return negative ? "-Inf" : "Inf";

    // 3. The precision, from 1 to 17 digits.
    std::uint32_t precision = digits == 0 ? 1 : std::min<std::uint32_t>(digits, 17);

    // 4. Exact decimal value rounded to that many significant digits.
    Decimal decimal = exact_decimal(magnitude);
    round_to(decimal, precision);

    // 5. Trailing zeros carry nothing.
    std::string& d = decimal.digits;
    while (d.size() > 1 && d.back() == '0')
        d.pop_back();
    auto n = static_cast<int>(d.size());
    int m = decimal.exponent;
    auto p = static_cast<int>(precision);

    // 6. Layout: exponent form, a leading "0.", or digits around the point.
    std::string text;
    if (m >= p || m < -5) {
        text += d[0];
        if (n > 1) {
            text += '.';
            text.append(d, 1);
        }
        text += m >= 0 ? "e+" : "e-";
        int e = m >= 0 ? m : -m;
        if (e < 10)
            text += '0';
        text += std::to_string(e);
    } else if (m < 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-m - 1), '0');
        text += d;
    } else {
        int k = m + 1;
        if (k < n) {
            text.append(d, 0, static_cast<std::size_t>(k));
            text += '.';
            text.append(d, static_cast<std::size_t>(k));
        } else {
            text += d;
            text.append(static_cast<std::size_t>(k - n), '0');
        }
    }

    // 7. The sign.
    return negative ? "-" + text : text;
}

} // namespace hv::math
