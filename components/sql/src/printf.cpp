// The printf formatter of the SQL functions printf() and format(), and its exact
// fixed-point and exponent notations (also used by round()).
#include "hv/sql/func.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "hv/base/utf8.hpp"
#include "hv/determinism/math.hpp"

namespace hv::sql::func {

namespace {

// The 41 significant decimal digits of |x| (finite), correctly rounded, and the
// decimal exponent of the first: |x| ~ 0.D * 10^(exponent + 1).
struct Digits41 {
    // Holds exactly 41 characters once digits41() returns, padded with zeros where the number has
    // fewer digits.
    std::string digits;
    // The power of ten of the first digit: 3 for 1500, 0 for 1 and -1 for 0.5.
    std::int64_t exponent = 0;
};

// A non-negative big integer in base 10^9, least significant limb first.
struct Big {
    std::vector<std::uint32_t> limbs;

    void multiply(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            // Cannot overflow: a limb is below 10^9 and the factor below 2^32, so the sum stays
            // under 2^62.
            std::uint64_t v = std::uint64_t(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(v % 1'000'000'000);
            carry = v / 1'000'000'000;
        }
        // The carry may itself exceed 10^9, since the factor can be larger than the base, and then
        // takes two new limbs.
        while (carry) {
            limbs.push_back(static_cast<std::uint32_t>(carry % 1'000'000'000));
            carry /= 1'000'000'000;
        }
    }

    std::string decimal() const
    {
        std::string out;
        for (std::size_t i = limbs.size(); i-- > 0;) {
            std::string part = std::to_string(limbs[i]);
            // Every limb but the top one stands for nine digits and needs its leading zeros: limbs
            // 5 and 1 read as 1000000005, not 15.
            if (i + 1 != limbs.size())
                part.insert(0, 9 - part.size(), '0');
            out += part;
        }
        return out;
    }
};

// Expands the double exactly with integer arithmetic and rounds once at the end, so no
// floating-point error gets into the digits.
Digits41 digits41(double x)
{
    Digits41 result;
    x = std::fabs(x);
    // Zero has no first significant digit to normalise on, so it gets 41 zeros and exponent 0.
    if (x == 0) {
        result.digits.assign(41, '0');
        return result;
    }

    // 1. x = m * 2^e exactly.
    std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    std::int64_t biased = static_cast<std::int64_t>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
    std::int64_t e;
    // A biased exponent of 0 marks a subnormal number, which has no implicit leading bit and a
    // fixed scale of 2^-1074.
    if (biased == 0) {
        e = -1074;
    } else {
        // Normal numbers have an implicit top bit that is not stored. The 1075 below is the bias
        // 1023 plus the 52 fraction bits, which makes m an integer.
        m |= std::uint64_t(1) << 52;
        e = biased - 1075;
    }

    // 2. The exact decimal digits: m * 2^e, or m * 5^-e shifted by -e places.
    Big big;
    // m is below 2^53, about 9.0 * 10^15, so two limbs hold it.
    big.limbs = { static_cast<std::uint32_t>(m % 1'000'000'000), static_cast<std::uint32_t>(m / 1'000'000'000) };
    std::int64_t shift = 0;
    // The power of two is applied in steps of at most 29 bits, so that each factor fits in 32
    // bits.
    for (std::int64_t k = e; k > 0; k -= std::min<std::int64_t>(k, 29))
        big.multiply(std::uint32_t(1) << std::min<std::int64_t>(k, 29));
    // 13 is the largest step for fives: 5^13 is 1220703125 and fits in 32 bits, while 5^14 does
    // not.
    for (std::int64_t k = -e; k > 0; k -= std::min<std::int64_t>(k, 13)) {
        std::uint32_t p = 1;
        for (std::int64_t i = 0; i < std::min<std::int64_t>(k, 13); ++i)
            p *= 5;
        big.multiply(p);
    }
    if (e < 0)
        shift = -e;
    std::string all = big.decimal();
    // The top limb may be 0 and print as a leading zero. As m is not zero here, at least one digit
    // remains.
    all.erase(0, std::min(all.find_first_not_of('0'), all.size()));
    // For 0.5, m is 2^52 and e is -53, so the product is 5 followed by 52 zeros. That is 53
    // digits, and 53 - 1 - 53 gives -1.
    result.exponent = static_cast<std::int64_t>(all.size()) - 1 - shift;

    // 3. Correct rounding to 41 digits, ties to even.
    if (all.size() <= 41) {
        all.resize(41, '0');
        result.digits = std::move(all);
        return result;
    }
    std::string kept = all.substr(0, 41);
    char first = all[41];
    bool rest_zero = all.find_first_not_of('0', 42) == std::string::npos;
    // Rounds up when the dropped part is over one half. On an exact half it rounds up only if the
    // last kept digit is odd.
    bool up = first > '5' || (first == '5' && (!rest_zero || (kept.back() - '0') % 2 == 1));
    if (up) {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        // All 41 digits were nines and are now zeros. A 1 goes in front, the last zero is dropped
        // to keep the length, and the exponent grows by one.
        if (i == 0) {
            kept.insert(kept.begin(), '1');
            kept.pop_back();
            ++result.exponent;
        } else {
            ++kept[i - 1];
        }
    }
    result.digits = std::move(kept);
    return result;
}

// Counts characters, not bytes, so that padding lines up for text outside ASCII.
std::size_t char_count(std::string_view text) { return utf8::to_u32(text).size(); }

// A width or precision digit run, saturating instead of overflowing.
std::uint64_t saturating_digits(std::string_view format, std::size_t& i)
{
    std::uint64_t n = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        std::uint64_t d = static_cast<std::uint64_t>(format[i] - '0');
        // The test runs before the multiplication, as n * 10 + d could wrap. Once at the maximum,
        // n stays there while i still moves past the remaining digits. Without digits the result
        // is 0.
        n = n > (std::numeric_limits<std::uint64_t>::max() - d) / 10 ? std::numeric_limits<std::uint64_t>::max()
                                                                        : n * 10 + d;
        ++i;
    }
    return n;
}

// NULL and values without a numeric reading count as 0, so a conversion does not fail on its
// argument.
std::int64_t integer_reading(const Value& v) { return v.is_null() ? 0 : v.to_i64().value_or(0); }
double float_reading(const Value& v) { return v.is_null() ? 0.0 : v.to_f64().value_or(0.0); }

// Zeros go between the sign and the digits, spaces outside both, and left wins over zero. For "-"
// and "42" at width 6 the results are "-00042", "-42   " and "   -42".
std::string pad_number(std::string_view prefix, std::string_view digits, std::uint64_t width, bool left, bool zero)
{
    std::uint64_t n = prefix.size() + char_count(digits);
    std::string out;
    if (n >= width) {
        out.append(prefix);
        out.append(digits);
        return out;
    }
    std::size_t fill = static_cast<std::size_t>(width - n);
    if (left) {
        out.append(prefix);
        out.append(digits);
        out.append(fill, ' ');
    } else if (zero) {
        out.append(prefix);
        out.append(fill, '0');
        out.append(digits);
    } else {
        out.append(fill, ' ');
        out.append(prefix);
        out.append(digits);
    }
    return out;
}

std::string pad_text(std::string_view text, std::uint64_t width, bool left)
{
    std::uint64_t n = char_count(text);
    if (n >= width)
        return std::string(text);
    std::string fill(static_cast<std::size_t>(width - n), ' ');
    return left ? std::string(text) + fill : fill + std::string(text);
}

std::string general(double x, std::uint64_t precision, bool upper, bool alternate)
{
    // A precision of 0 counts as 1, because the %g form counts significant digits and needs at
    // least one.
    std::int64_t p = precision == 0 ? 1 : static_cast<std::int64_t>(std::min<std::uint64_t>(precision, 1u << 30));
    if (x == 0)
        return "0";
    // The exponent is read back from the rounded text, not taken from x, as rounding can raise it.
    // With p = 3, 9.9999 gives "1.00e+01", so X is 1 and the result is "10".
    std::string e_form = exponent(p - 1, x, upper);
    std::size_t epos = e_form.find_first_of("eE");
    std::int64_t X = 0;
    {
        std::string_view ex = std::string_view(e_form).substr(epos + 1);
        // exponent() writes a sign in every case, so the digits start one place further on.
        bool negative = ex.front() == '-';
        for (char c : ex.substr(1))
            X = X * 10 + (c - '0');
        if (negative)
            X = -X;
    }
    std::string text;
    std::string tail;
    // Small exponents use plain notation with p significant digits in total. For p = 6, 0.0001234
    // has X = -4 and gets 9 decimals, while 1000000 has X = 6 and stays "1e+06".
    if (-4 <= X && X < p) {
        text = fixed(std::max<std::int64_t>(p - 1 - X, 0), x);
    } else {
        text = e_form.substr(0, epos);
        tail = e_form.substr(epos);
    }
    // Strips zeros only behind a decimal point, so 100 keeps its own. The exponent waits in tail,
    // out of reach of the loop.
    if (!alternate && text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text + tail;
}

} // namespace

std::string fixed(std::int64_t d, double x)
{
    // 1. Infinities and NaN.
    if (!std::isfinite(x))
        return format_real(x);

    // 2. The 41-digit expansion and the count of digits before the point.
    Digits41 expansion = digits41(x);
    const std::string& D = expansion.digits;
    // Zero or negative for numbers below 0.1: 0.05 has p = -1, meaning one zero follows the point
    // before the first digit.
    std::int64_t p = expansion.exponent + 1;

    // 3. The kept digits.
    std::int64_t k = d + p;
    std::string kept;
    if (k > 0) {
        kept = D.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(k, 41)));
        kept.append(static_cast<std::size_t>(k - static_cast<std::int64_t>(kept.size())), '0');
    }

    // 4. Half up on the first dropped digit.
    std::int64_t integer_digits = std::max<std::int64_t>(p, 0);
    // Looks at one digit of the expansion and ignores ties: 2.5 at d = 0 becomes "3". The double
    // nearest 1.005 is slightly below it, so at d = 2 it gives "1.00". For negative k the value is
    // under half a unit and becomes zero.
    if (k >= 0 && k < 41 && D[static_cast<std::size_t>(k)] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        // The carry ran out at the front, or nothing was kept. For 9.99 at d = 1, "99" turns into
        // "100" and the integer part grows to two digits, giving "10.0".
        if (i == 0) {
            kept.insert(kept.begin(), '1');
            ++integer_digits;
        } else {
            ++kept[i - 1];
        }
    }

    // 5. Leading zeros up to the integer digits and the decimals.
    std::int64_t want = integer_digits + d;
    if (static_cast<std::int64_t>(kept.size()) < want)
        kept.insert(0, static_cast<std::size_t>(want - static_cast<std::int64_t>(kept.size())), '0');

    // 6. The text.
    std::string out;
    // A negative value that rounds to zero loses its sign: -0.001 at d = 2 gives "0.00".
    if (std::signbit(x) && kept.find_first_not_of('0') != std::string::npos)
        out += '-';
    std::string_view all = kept;
    std::string_view whole = all.substr(0, all.size() - static_cast<std::size_t>(d));
    std::size_t nonzero = whole.find_first_not_of('0');
    // The integer part shows no leading zeros but has at least one digit.
    out += nonzero == std::string_view::npos ? std::string_view("0") : whole.substr(nonzero);
    if (d > 0) {
        out += '.';
        out += all.substr(all.size() - static_cast<std::size_t>(d));
    }
    return out;
}

// The tests on g and on the text of m suppose that x is not negative; printf() passes the absolute
// value and adds the sign itself.
std::string exponent(std::int64_t d, double x, bool upper)
{
    char e_char = upper ? 'E' : 'e';
    // Zero has no logarithm, so its text is written directly: d = 2 gives "0.00e+00".
    if (x == 0) {
        std::string out = "0";
        if (d > 0)
            out += "." + std::string(static_cast<std::size_t>(d), '0');
        return out + e_char + "+00";
    }
    double l = std::floor(math::log_base(x, 2.302585092994046, -2.170756223382249e-16));
    // l is a first estimate of the decimal exponent. NaN and infinities must be caught here, as
    // converting them to an integer is undefined.
    std::int64_t e = std::isnan(l) ? 0 : static_cast<std::int64_t>(std::clamp(l, -2147483648.0, 2147483647.0));
    // 10^e underflows below about 1e-308: bring subnormal values up first.
    double g = e < -290 ? (x * 1e30) / math::pow(10, static_cast<double>(e + 30))
                        : x / math::pow(10, static_cast<double>(e));
    // Corrects an estimate that came out one too low.
    if (g >= 10) {
        g /= 10;
        ++e;
    }
    std::string m = fixed(d, g);
    // Rounding may carry the mantissa up to ten: 9.996 at d = 2 prints as "10.00", so it is
    // formatted again from g / 10 as "1.00" with the exponent raised by one.
    if (m.size() >= 2 && m.starts_with("10")) {
        m = fixed(d, g / 10);
        ++e;
    }
    std::string digits = std::to_string(e < 0 ? -e : e);
    // The exponent has at least two digits, as in e+05, and grows to three when needed.
    if (digits.size() < 2)
        digits.insert(0, "0");
    return m + e_char + (e < 0 ? '-' : '+') + digits;
}

std::string group_thousands(std::string_view digits)
{
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        out += digits[i];
        // A comma follows a digit when a positive multiple of three digits is still to come:
        // 1234567 becomes 1,234,567. The input must be bare digits, without sign or point.
        std::size_t right = digits.size() - 1 - i;
        if (right > 0 && right % 3 == 0)
            out += ',';
    }
    return out;
}

Result<std::string> printf(std::string_view format, std::span<const Value> args)
{
    std::string out;
    std::size_t cursor = 0;
    // Missing arguments read as NULL and leave the cursor alone, so a short argument list is no
    // error.
    auto next = [&]() -> Value { return cursor < args.size() ? args[cursor++] : Value(); };
    // Refuses before building anything past the limit.
    auto fits = [&](std::uint64_t more) { return more <= max_length && out.size() + more <= max_length; };

    std::size_t i = 0;
    while (i < format.size()) {
        // 1. Ordinary characters.
        if (format[i] != '%') {
            out += format[i++];
            if (out.size() > max_length)
                return std::unexpected(too_big());
            continue;
        }

        // 2. Flags, width, precision and length letters.
        ++i;
        bool left = false, plus = false, space = false, zero = false, alternate = false, group = false;
        std::uint64_t width = 0;
        std::optional<std::uint64_t> precision;
        // Flags may repeat and come in any order, and "!" is accepted without effect. In %010d the
        // first 0 is the flag and 10 the width.
        for (; i < format.size(); ++i) {
            char c = format[i];
            if (c == '-')
                left = true;
            else if (c == '+')
                plus = true;
            else if (c == ' ')
                space = true;
            else if (c == '0')
                zero = true;
            else if (c == '#')
                alternate = true;
            else if (c == ',')
                group = true;
            else if (c != '!')
                break;
        }
        if (i < format.size() && format[i] == '*') {
            ++i;
            // A starred width uses up an argument ahead of the value. If negative it means left
            // alignment, and the smallest integer maps to the largest because its negation would
            // overflow.
            std::int64_t w = integer_reading(next());
            if (w < 0) {
                left = true;
                w = w == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -w;
            }
            width = static_cast<std::uint64_t>(w);
        } else {
            width = saturating_digits(format, i);
        }
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (i < format.size() && format[i] == '*') {
                ++i;
                // A negative starred precision counts as 0.
                precision = static_cast<std::uint64_t>(std::max<std::int64_t>(integer_reading(next()), 0));
            } else {
                precision = saturating_digits(format, i);
            }
        }
        while (i < format.size() && (format[i] == 'l' || format[i] == 'h'))
            ++i;
        // A format that ends inside a conversion, or names an unknown one just below, ends the
        // output there. What was built so far is returned without an error.
        if (i == format.size())
            break;
        char conv = format[i++];
        if (std::string_view("diufFeEgGxXoszcqQw%").find(conv) == std::string_view::npos)
            break;

        // 3. A literal percent sign.
        if (conv == '%') {
            out += '%';
            continue;
        }

        // 4. One value. Widths and precisions are checked against the limit first.
        bool sized_by_precision = std::string_view("szqQw").find(conv) == std::string_view::npos;
        if (!fits(width) || (precision && sized_by_precision && !fits(*precision)))
            return std::unexpected(too_big());
        std::string piece;
        switch (conv) {
        case 'd':
        case 'i':
        case 'u': {
            std::int64_t v = integer_reading(next());
            // Negated as unsigned, because the smallest 64-bit integer has no positive counterpart
            // in the signed type.
            std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            std::string digits = std::to_string(magnitude);
            // The precision is a minimum digit count: %.5d prints 42 as 00042.
            if (precision && digits.size() < *precision)
                digits.insert(0, static_cast<std::size_t>(*precision) - digits.size(), '0');
            // Grouping comes after the precision zeros, which get commas too, and before the width
            // fill, which does not.
            if (group)
                digits = group_thousands(digits);
            std::string_view prefix = v < 0 ? "-" : plus ? "+" : space ? " " : "";
            piece = pad_number(prefix, digits, width, left, zero);
            break;
        }
        case 'x':
        case 'X':
        case 'o': {
            // Negative numbers show their 64-bit two's complement: -1 in %x is sixteen f digits.
            std::uint64_t v = static_cast<std::uint64_t>(integer_reading(next()));
            std::string digits;
            if (conv == 'o')
                digits = fmt::format("{:o}", v);
            else
                digits = conv == 'x' ? fmt::format("{:x}", v) : fmt::format("{:X}", v);
            if (precision && digits.size() < *precision)
                digits.insert(0, static_cast<std::size_t>(*precision) - digits.size(), '0');
            if (alternate && v != 0)
                digits.insert(0, conv == 'o' ? "0" : conv == 'x' ? "0x" : "0X");
            piece = pad_number("", digits, width, left, zero);
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            double x = float_reading(next());
            // The default is 6. An explicit precision has already passed the length limit.
            std::int64_t p = static_cast<std::int64_t>(precision.value_or(6));
            std::string body;
            if (std::isinf(x)) {
                body = "Inf";
            } else if (conv == 'f' || conv == 'F') {
                body = fixed(p, std::fabs(x));
                // Only the integer part is grouped; the point and the decimals are put back behind
                // it.
                if (group) {
                    std::size_t dot = body.find('.');
                    std::string whole = group_thousands(body.substr(0, dot));
                    body = dot == std::string::npos ? whole : whole + body.substr(dot);
                }
            } else if (conv == 'e' || conv == 'E') {
                body = exponent(p, std::fabs(x), conv == 'E');
            } else {
                body = general(std::fabs(x), static_cast<std::uint64_t>(p), conv == 'G', alternate);
            }
            std::string_view prefix = x < 0 ? "-" : plus ? "+" : space ? " " : "";
            // An infinity is padded with spaces even under the zero flag.
            piece = pad_number(prefix, body, width, left, zero && std::isfinite(x));
            break;
        }
        case 's':
        case 'z': {
            std::string text = next().to_text();
            // A text has at most as many characters as bytes, so the byte count can spare the
            // conversion. The cut itself goes by characters and cannot split one.
            if (precision && *precision < text.size()) {
                std::u32string chars = utf8::to_u32(text);
                if (*precision < chars.size())
                    text = utf8::from_u32(std::u32string_view(chars).substr(0, static_cast<std::size_t>(*precision)));
            }
            piece = pad_text(text, width, left);
            break;
        }
        case 'c': {
            std::u32string chars = utf8::to_u32(next().to_text());
            std::string one;
            if (!chars.empty())
                utf8::append(one, chars[0]);
            // The precision repeats the first character, so %.3c of "abc" gives "aaa". An empty
            // text stays empty and is only padded.
            std::uint64_t times = precision ? std::max<std::uint64_t>(*precision, 1) : 1;
            // A character may take several bytes, so the repeated text needs its own check
            // although the precision has passed.
            if (!fits(one.size() * times))
                return std::unexpected(too_big());
            std::string text;
            text.reserve(one.size() * static_cast<std::size_t>(times));
            for (std::uint64_t t = 0; t < times && !one.empty(); ++t)
                text += one;
            piece = pad_text(text, width, left);
            break;
        }
        // All three double their quote character: %q turns it's into it''s, and %Q adds quotes
        // around that. Only %Q writes a NULL as the bare word.
        default: { // q Q w
            Value v = next();
            char quote = conv == 'w' ? '"' : '\'';
            std::string text;
            if (v.is_null()) {
                text = conv == 'Q' ? "NULL" : "(NULL)";
            } else {
                for (char c : v.to_text()) {
                    text += c;
                    if (c == quote)
                        text += c;
                }
                if (conv == 'Q')
                    text = "'" + text + "'";
            }
            piece = pad_text(text, width, left);
            break;
        }
        }
        // The earlier check compared the width in characters, but the limit counts bytes, so the
        // finished piece is measured again.
        if (!fits(piece.size()))
            return std::unexpected(too_big());
        out += piece;
    }
    return out;
}

} // namespace hv::sql::func
