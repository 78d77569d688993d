#include "hv/jsvm/numconv.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "hv/base/assert.hpp"
#include "hv/base/utf8.hpp"
#include "hv/jsvm/bigint.hpp"

namespace hv::jsvm::numconv {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr double two_pow_53 = 9007199254740992.0;
constexpr const char* radix_chars = "0123456789abcdefghijklmnopqrstuvwxyz";

// x as odd * 2^exponent (x finite and > 0).
struct Binary {
    u64 odd;
    int exponent;
};

Binary binary_of(double x)
{
    u64 bits = std::bit_cast<u64>(x);
    int biased = static_cast<int>((bits >> 52) & 0x7FF);
    u64 significand = bits & ((u64(1) << 52) - 1);
    int exponent = -1074;
    if (biased != 0) {
        significand |= u64(1) << 52;
        exponent = biased - 1075;
    }
    int zeros = std::countr_zero(significand);
    return { significand >> zeros, exponent + zeros };
}

// Shortest digits. The rounding interval of x = c * 2^q holds every real that reads
// back as x: half an ulp to either side (a quarter below powers of two), its ends
// included when c is even. With k = floor(log10(width)), the interval holds at least
// one multiple of 10^k and at most one of 10^(k+1). So the shortest text is that
// multiple of 10^(k+1) when there is one; otherwise s * 10^k or (s + 1) * 10^k,
// s = floor(x / 10^k), whichever lies inside, or the nearer when both do, and the
// larger when x is exactly halfway. The comparisons run on 4x / 10^k and the
// interval ends scaled alike, computed from a 126-bit power of ten and rounded to
// odd: floor, with the lowest bit set when anything was dropped. Such a value
// compares with the even numbers 4s, 4(s + 1), 2(2s + 1) exactly as the real does.

struct Pow10 {
    u64 high; // bits 63..125 of g(e), see scripts/gen_pow10_table.py
    u64 low;  // bits 0..62
};

constexpr int pow10_min = -292;
constexpr Pow10 pow10_table[] = {
#include "pow10_table.inc"
};

// floor(log10(2^q)), floor(log10(3/4 * 2^q)) and floor(log2(10^e)) over the ranges
// used here (checked against exact arithmetic by the tests).
constexpr int floor_log10_pow2(int q) { return static_cast<int>((std::int64_t { q } * 661971961083LL) >> 41); }
constexpr int floor_log10_three_quarters_pow2(int q)
{
    return static_cast<int>((std::int64_t { q } * 661971961083LL - 274743187321LL) >> 41);
}
constexpr int floor_log2_pow10(int e) { return static_cast<int>((std::int64_t { e } * 913124641741LL) >> 38); }

u64 multiply_high(u64 a, u64 b) { return static_cast<u64>((static_cast<u128>(a) * b) >> 64); }

// floor(g * cp / 2^127), rounded to odd; the lowest product bits are left out on
// purpose, since g is one above the true power: exact products then stay exact.
u64 round_to_odd(const Pow10& g, u64 cp)
{
    constexpr u64 low63 = (u64(1) << 63) - 1;
    u64 x1 = multiply_high(g.low, cp);
    u64 y0 = g.high * cp;
    u64 y1 = multiply_high(g.high, cp);
    u64 z = (y0 >> 1) + x1;
    u64 vbp = y1 + (z >> 63);
    return vbp | (((z & low63) + low63) >> 63);
}

// The shortest decimal of a finite x > 0: significand * 10^exponent (the
// significand may end in zeros).
struct Decimal {
    u64 significand;
    int exponent;
};

Decimal shortest_decimal(double x)
{
    // 1. x = c * 2^q, and the interval ends 4x +- 2 (or -1 below a power of two) in
    //    units of 2^(q-2).
    u64 bits = std::bit_cast<u64>(x);
    int biased = static_cast<int>(bits >> 52);
    u64 c = bits & ((u64(1) << 52) - 1);
    int q = -1074;
    if (biased != 0) {
        c |= u64(1) << 52;
        q = biased - 1075;
    }
    u64 open = c & 1; // odd significands exclude the interval's ends
    u64 cb = c << 2;
    u64 cbr = cb + 2;
    u64 cbl;
    int k;
    if (c != (u64(1) << 52) || q == -1074) {
        cbl = cb - 2;
        k = floor_log10_pow2(q);
    } else {
        cbl = cb - 1;
        k = floor_log10_three_quarters_pow2(q);
    }

    // 2. Scale all three by 10^-k.
    int h = q + floor_log2_pow10(-k) + 2;
    const Pow10& g = pow10_table[-k - pow10_min];
    u64 vb = round_to_odd(g, cb << h);
    u64 vbl = round_to_odd(g, cbl << h);
    u64 vbr = round_to_odd(g, cbr << h);
    u64 s = vb >> 2;

    // 3. One digit fewer: the multiples of ten next to s, of which at most one is inside.
    u64 sp10 = s / 10 * 10;
    u64 tp10 = sp10 + 10;
    bool sp10_in = vbl + open <= sp10 << 2;
    bool tp10_in = (tp10 << 2) + open <= vbr;
    if (sp10_in != tp10_in)
        return { sp10_in ? sp10 : tp10, k };

    // 4. s or s + 1: the one inside, else the nearer, the larger on an exact tie.
    u64 t = s + 1;
    bool s_in = vbl + open <= s << 2;
    bool t_in = (t << 2) + open <= vbr;
    if (s_in != t_in)
        return { s_in ? s : t, k };
    return { vb < (s + t) << 1 ? s : t, k };
}

// Appends the decimal digits of v (no leading zeros; "0" for zero).
void append_u64(std::string& out, u64 v)
{
    char buffer[20];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

void append_exponent(std::string& out, int exponent)
{
    out.push_back('e');
    out.push_back(exponent >= 0 ? '+' : '-');
    append_u64(out, static_cast<u64>(exponent >= 0 ? exponent : -exponent));
}

std::string zeros(std::size_t count) { return std::string(count, '0'); }

// Writes d1[.d2..dk]e±m.
void append_exponential(std::string& out, std::span<const std::uint8_t> digits, int exponent)
{
    out.push_back(static_cast<char>('0' + digits[0]));
    if (digits.size() > 1) {
        out.push_back('.');
        for (std::size_t i = 1; i < digits.size(); ++i)
            out.push_back(static_cast<char>('0' + digits[i]));
    }
    append_exponent(out, exponent);
}

} // namespace

namespace {

// The shortest digits of a finite x > 0 as characters, with the point position.
// "00" to "99".
constexpr auto digit_pairs = [] {
    std::array<char, 200> pairs {};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

void write_4_digits(std::uint32_t v, char* out)
{
    std::memcpy(out, &digit_pairs[2 * (v / 100)], 2);
    std::memcpy(out + 2, &digit_pairs[2 * (v % 100)], 2);
}

void write_8_digits(std::uint32_t v, char* out)
{
    write_4_digits(v / 10000, out);
    write_4_digits(v % 10000, out + 4);
}

// Writes v (below 10^18) as exactly 18 digits, leading zeros included: no branches
// on the length.
void write_18_digits(u64 v, char* out)
{
    u64 high = v / 100000000;
    auto top = static_cast<std::uint32_t>(high / 100000000);
    std::memcpy(out, &digit_pairs[2 * top], 2);
    write_8_digits(static_cast<std::uint32_t>(high % 100000000), out + 2);
    write_8_digits(static_cast<std::uint32_t>(v % 100000000), out + 10);
}

struct ShortestChars {
    char digits[24];
    int count;
    int point;
};

ShortestChars shortest_chars(double x)
{
    ShortestChars result;

    // 1. Integers below 2^53 are exact: their own digits are the shortest text.
    if (x < two_pow_53 && x == std::trunc(x)) {
        char* end = std::to_chars(result.digits, result.digits + sizeof result.digits, static_cast<u64>(x)).ptr;
        result.point = static_cast<int>(end - result.digits);
        while (end[-1] == '0')
            --end;
        result.count = static_cast<int>(end - result.digits);
        return result;
    }

    // 2. Otherwise the generator's significand, written without its leading and
    //    trailing zeros.
    Decimal d = shortest_decimal(x);
    char text[18];
    write_18_digits(d.significand, text);
    int first = 0;
    while (text[first] == '0')
        ++first;
    int last = 18;
    while (text[last - 1] == '0')
        --last;
    result.count = last - first;
    std::memcpy(result.digits, text + first, static_cast<std::size_t>(result.count));
    result.point = d.exponent + 18 - first;
    return result;
}

} // namespace

Shortest shortest(double x)
{
    HV_ASSERT(std::isfinite(x) && x > 0, "shortest digits need a finite positive value");
    ShortestChars chars = shortest_chars(x);
    Shortest result {};
    result.count = chars.count;
    result.point = chars.point;
    for (int i = 0; i < chars.count; ++i)
        result.digits[i] = static_cast<std::uint8_t>(chars.digits[i] - '0');
    return result;
}

Exact exact(double x)
{
    HV_ASSERT(std::isfinite(x) && x > 0, "exact digits need a finite positive value");
    // x = odd * 2^e: for e >= 0 the integer odd * 2^e; for e < 0 the digits of
    // odd * 5^-e with the point moved -e places left.
    Binary b = binary_of(x);
    BigInt odd = BigInt::from_u64(b.odd);
    BigInt scaled = b.exponent >= 0 ? BigInt(bigint::shl_mag(odd.mag(), static_cast<u64>(b.exponent)), false)
                                    : BigInt::mul(odd, BigInt::pow(BigInt::from_u64(5), static_cast<u64>(-b.exponent)));
    std::string text = scaled.to_str_radix(10);
    Exact result;
    result.exponent = static_cast<int>(text.size()) - 1 + std::min(b.exponent, 0);
    while (text.size() > 1 && text.back() == '0')
        text.pop_back();
    result.digits.reserve(text.size());
    for (char c : text)
        result.digits.push_back(static_cast<std::uint8_t>(c - '0'));
    return result;
}

Exact round_half_up(std::span<const std::uint8_t> digits, int exponent, int keep)
{
    // 1. Nothing kept.
    if (keep < 0)
        return { {}, exponent };

    // 2. The first `keep` digits, padded with zeros.
    std::size_t count = static_cast<std::size_t>(keep);
    DigitList kept(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(std::min(count, digits.size())));
    kept.resize(count, 0);

    // 3. The first dropped digit rounds half up; a carry past the front gives 1 and
    //    zeros one place higher.
    if (count < digits.size() && digits[count] >= 5) {
        std::size_t i = count;
        while (i > 0 && kept[i - 1] == 9)
            kept[--i] = 0;
        if (i == 0) {
            DigitList carried(std::max<std::size_t>(count, 1), 0);
            carried[0] = 1;
            return { std::move(carried), exponent + 1 };
        }
        ++kept[i - 1];
    }

    // 4. Otherwise the exponent stays.
    return { std::move(kept), exponent };
}

std::string digits_str(std::span<const std::uint8_t> digits)
{
    std::string out;
    out.reserve(digits.size());
    for (std::uint8_t d : digits)
        out.push_back(static_cast<char>('0' + d));
    return out;
}

std::string number_to_string(double x)
{
    // 1. The special values.
    if (std::isnan(x))
        return "NaN";
    if (x == 0)
        return "0";
    if (std::isinf(x))
        return x > 0 ? "Infinity" : "-Infinity";

    // 2. The sign. The longest text, "-0.00000" and 17 digits or a full exponential
    //    form, fits the buffer.
    char buffer[48];
    char* out = buffer;
    if (x < 0) {
        *out++ = '-';
        x = -x;
    }

    // 3. Integers below 2^53 print as themselves.
    if (x < two_pow_53 && x == std::trunc(x)) {
        out = std::to_chars(out, buffer + sizeof buffer, static_cast<u64>(x)).ptr;
        return std::string(buffer, out);
    }

    // 4. Plain, fraction, small or exponential form by the point position.
    ShortestChars s = shortest_chars(x);
    int k = s.count;
    int n = s.point;
    auto put = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            *out++ = s.digits[i];
    };
    auto fill = [&](int zeros) {
        for (int i = 0; i < zeros; ++i)
            *out++ = '0';
    };
    if (k <= n && n <= 21) {
        put(0, k);
        fill(n - k);
    } else if (0 < n && n <= 21) {
        put(0, n);
        *out++ = '.';
        put(n, k);
    } else if (-6 < n && n <= 0) {
        *out++ = '0';
        *out++ = '.';
        fill(-n);
        put(0, k);
    } else {
        int m = n - 1;
        *out++ = s.digits[0];
        if (k > 1) {
            *out++ = '.';
            put(1, k);
        }
        *out++ = 'e';
        *out++ = m >= 0 ? '+' : '-';
        out = std::to_chars(out, buffer + sizeof buffer, m >= 0 ? m : -m).ptr;
    }
    return std::string(buffer, out);
}

std::string to_fixed(unsigned fraction_digits, double x)
{
    HV_ASSERT(fraction_digits <= 100, "toFixed digits must be 0 to 100");
    int f = static_cast<int>(fraction_digits);
    // 1. NaN, and 2. magnitudes from 1e21 (infinities included) as plain ToString.
    if (std::isnan(x))
        return "NaN";
    if (std::fabs(x) >= 1e21)
        return number_to_string(x);

    // 3. Zero of either sign has no sign.
    if (x == 0)
        return f == 0 ? "0" : "0." + zeros(static_cast<std::size_t>(f));

    // 4. Round the exact value at the place 10^-f and write every place from the
    //    larger of 10^0 and the first digit down to 10^-f.
    Exact d = exact(std::fabs(x));
    Exact r = round_half_up(d.digits, d.exponent, f + d.exponent + 1);
    std::string digits;
    if (r.digits.empty()) {
        digits = zeros(static_cast<std::size_t>(f) + 1);
    } else {
        int top = std::max(r.exponent, 0);
        int length = static_cast<int>(r.digits.size());
        for (int j = top; j >= -f; --j) {
            int at = r.exponent - j;
            digits.push_back(at >= 0 && at < length ? static_cast<char>('0' + r.digits[static_cast<std::size_t>(at)]) : '0');
        }
    }
    if (f > 0)
        digits.insert(digits.size() - static_cast<std::size_t>(f), 1, '.');

    // 5. Negative values keep their sign even when every digit is zero.
    return x < 0 ? "-" + digits : digits;
}

std::string to_exponential(bool has_fraction_digits, unsigned fraction_digits, double x)
{
    HV_ASSERT(fraction_digits <= 100, "toExponential digits must be 0 to 100");
    // 1. NaN and the infinities.
    if (!std::isfinite(x))
        return number_to_string(x);

    // 2. and 3. The digits and the exponent: exactly f + 1 rounded digits, or the
    //    shortest; zero gives zeros with exponent 0.
    std::size_t count = has_fraction_digits ? fraction_digits + 1 : 1;
    DigitList digits;
    int exponent = 0;
    if (x == 0) {
        digits.assign(count, 0);
    } else if (has_fraction_digits) {
        Exact d = exact(std::fabs(x));
        Exact r = round_half_up(d.digits, d.exponent, static_cast<int>(count));
        digits = std::move(r.digits);
        exponent = r.exponent;
    } else {
        Shortest s = shortest(std::fabs(x));
        digits.assign(s.digits, s.digits + s.count);
        exponent = s.point - 1;
    }

    // 4. The text.
    std::string out = x < 0 ? "-" : "";
    append_exponential(out, digits, exponent);
    return out;
}

std::string to_precision(unsigned precision, double x)
{
    HV_ASSERT(precision >= 1 && precision <= 100, "toPrecision precision must be 1 to 100");
    // 1. NaN and the infinities.
    if (!std::isfinite(x))
        return number_to_string(x);

    // 2. Exactly p digits.
    int p = static_cast<int>(precision);
    DigitList digits(precision, 0);
    int e = 0;
    if (x != 0) {
        Exact d = exact(std::fabs(x));
        Exact r = round_half_up(d.digits, d.exponent, p);
        digits = std::move(r.digits);
        e = r.exponent;
    }

    // 3. The sign.
    std::string out = x < 0 ? "-" : "";

    // 4. Exponential form for large and small exponents.
    if (e >= p || e < -6) {
        append_exponential(out, digits, e);
        return out;
    }

    // 5. Below one: leading zeros after the point.
    if (e < 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-e - 1), '0');
        out.append(digits_str(digits));
        return out;
    }

    // 6. Otherwise e + 1 integer digits and the rest after the point.
    std::string text = digits_str(digits);
    out.append(text, 0, static_cast<std::size_t>(e + 1));
    if (e + 1 < p) {
        out.push_back('.');
        out.append(text, static_cast<std::size_t>(e + 1));
    }
    return out;
}

std::string to_radix(unsigned radix, double x)
{
    HV_ASSERT(radix >= 2 && radix <= 36 && radix != 10, "toString radix must be 2 to 36 and not 10");
    // 1. The special values.
    if (std::isnan(x))
        return "NaN";
    if (std::isinf(x))
        return x > 0 ? "Infinity" : "-Infinity";
    if (x == 0)
        return "0";

    // 2. Split the magnitude; delta is half the gap to the next double (at least the
    //    smallest subnormal): digits below it are noise.
    double r = radix;
    double v = std::fabs(x);
    double integer = std::floor(v);
    double fraction = v - integer;
    double delta = std::max(0.5 * (std::nextafter(v, std::numeric_limits<double>::infinity()) - v),
        std::numeric_limits<double>::denorm_min());

    // 3. Fraction digits until what is left is below delta, rounding the last one.
    std::string fraction_digits;
    if (fraction >= delta) {
        do {
            fraction *= r;
            delta *= r;
            int digit = static_cast<int>(fraction);
            fraction_digits.push_back(radix_chars[digit]);
            fraction -= digit;
            if ((fraction > 0.5 || (fraction == 0.5 && (digit & 1))) && fraction + delta > 1) {
                // Round up: drop trailing top digits and raise the first lower one;
                // with none left the carry reaches the integer part.
                while (true) {
                    if (fraction_digits.empty()) {
                        integer += 1;
                        break;
                    }
                    char last = fraction_digits.back();
                    unsigned value = static_cast<unsigned>(last <= '9' ? last - '0' : last - 'a' + 10);
                    if (value + 1 < radix) {
                        fraction_digits.back() = radix_chars[value + 1];
                        break;
                    }
                    fraction_digits.pop_back();
                }
                break;
            }
        } while (fraction >= delta);
    }

    // 4. Integer digits, least significant first; digits below the double's
    //    precision are written as zeros.
    std::string integer_digits;
    while (integer / r >= two_pow_53) {
        integer = integer / r;
        integer_digits.push_back('0');
    }
    do {
        double rem = std::fmod(integer, r);
        integer_digits.push_back(radix_chars[static_cast<int>(rem)]);
        integer = (integer - rem) / r;
    } while (integer > 0);

    // 5. The text.
    std::string out = x < 0 ? "-" : "";
    out.append(integer_digits.rbegin(), integer_digits.rend());
    if (!fraction_digits.empty()) {
        out.push_back('.');
        out.append(fraction_digits);
    }
    return out;
}

std::string_view trim_js_whitespace(std::string_view text, bool both_ends)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        utf8::Decoded d = utf8::decode(text, begin);
        if (!is_js_whitespace(d.code_point))
            break;
        begin += d.length;
    }
    std::size_t end = text.size();
    while (both_ends && end > begin) {
        // Step back to the start of the last character.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4)
            --start;
        utf8::Decoded d = utf8::decode(text, start);
        if (start + d.length != end || !is_js_whitespace(d.code_point))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

namespace {

int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// The length of the longest prefix of `text` that is decimal number text:
// [+-] digits [. digits] (at least one digit in all), then an exponent only when
// it has a digit. Zero when there is none.
std::size_t decimal_prefix(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        std::size_t exponent_start = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j > exponent_start)
            i = j;
    }
    return i;
}

// The decimal exponent of the first non-zero digit of decimal number text (with no
// sign), the exponent part saturated far beyond the double range. Zero text has no
// such digit and counts as small.
std::int64_t leading_exponent(std::string_view text)
{
    std::size_t mantissa_end = std::min(text.find_first_of("eE"), text.size());
    std::string_view mantissa = text.substr(0, mantissa_end);
    std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos)
        return std::numeric_limits<std::int32_t>::min();
    std::int64_t position = first < point ? static_cast<std::int64_t>(point - first - 1) : -static_cast<std::int64_t>(first - point);

    std::int64_t exponent = 0;
    std::string_view tail = text.substr(mantissa_end);
    if (!tail.empty()) {
        tail.remove_prefix(1);
        bool negative = !tail.empty() && tail[0] == '-';
        if (!tail.empty() && (tail[0] == '+' || tail[0] == '-'))
            tail.remove_prefix(1);
        for (char c : tail)
            exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000'000'000);
        if (negative)
            exponent = -exponent;
    }
    return position + exponent;
}

// Correctly rounded decimal reading (ties to even) of text that matched the
// decimal grammar in full; overflow gives an infinity and underflow zero, each with
// the text's sign.
double read_decimal(std::string_view text)
{
    bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = leading_exponent(text) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else
        HV_ASSERT(result.ec == std::errc() && result.ptr == text.data() + text.size(), "decimal text failed to read");
    return negative ? -value : value;
}

// Integer text of `radix` in double arithmetic from the left; NaN when empty or
// when any character is not a digit of the radix.
double accumulate_digits(std::string_view digits, int radix)
{
    if (digits.empty())
        return std::numeric_limits<double>::quiet_NaN();
    double value = 0;
    for (char c : digits) {
        int d = digit_value(c);
        if (d >= radix)
            return std::numeric_limits<double>::quiet_NaN();
        value = value * radix + d;
    }
    return value;
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace

double string_to_number(std::string_view text)
{
    // 1. Trim both ends; nothing left is 0.
    text = trim_js_whitespace(text, true);
    if (text.empty())
        return 0;

    // 2. Binary, octal and hexadecimal integers (no sign allowed).
    if (text.size() >= 2 && text[0] == '0') {
        char prefix = static_cast<char>(text[1] | 0x20);
        int radix = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 0;
        if (radix != 0)
            return accumulate_digits(text.substr(2), radix);
    }

    // 3. The infinities, spelled exactly.
    if (text == "Infinity" || text == "+Infinity")
        return infinity;
    if (text == "-Infinity")
        return -infinity;

    // 4. and 5. Decimal text matching the grammar in full, correctly rounded.
    if (decimal_prefix(text) != text.size())
        return nan;
    return read_decimal(text);
}

double parse_float(std::string_view text)
{
    // 1. Leading white space only.
    text = trim_js_whitespace(text, false);

    // 2. The infinities, whatever follows.
    if (text.starts_with("Infinity") || text.starts_with("+Infinity"))
        return infinity;
    if (text.starts_with("-Infinity"))
        return -infinity;

    // 3. and 4. The longest decimal prefix (a trailing or leading "." reads as the
    //    decimal reader takes it: "5." is 5 and ".5" is 0.5).
    std::size_t length = decimal_prefix(text);
    if (length == 0)
        return nan;
    return read_decimal(text.substr(0, length));
}

double parse_int(std::string_view text, std::int64_t radix)
{
    // 1. Leading white space only; 2. the sign.
    text = trim_js_whitespace(text, false);
    bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);

    // 3. and 4. The radix, and the "0x" prefix where it may appear.
    bool strip_prefix = radix == 0 || radix == 16;
    if (radix == 0)
        radix = 10;
    if (radix < 2 || radix > 36)
        return nan;
    if (strip_prefix && text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        radix = 16;
    }

    // 5. The longest run of digits of the radix.
    std::size_t length = 0;
    while (length < text.size() && digit_value(text[length]) < radix)
        ++length;
    if (length == 0)
        return nan;
    std::string_view digits = text.substr(0, length);

    // 6. Decimal digits are read correctly rounded; other radixes accumulate.
    double value = radix == 10 ? read_decimal(digits) : accumulate_digits(digits, static_cast<int>(radix));

    // 7. The sign ("-0" is -0).
    return negative ? -value : value;
}

std::uint32_t to_uint32(double x)
{
    // 1. Zeros, NaN and the infinities.
    if (!std::isfinite(x) || x == 0)
        return 0;

    // 2. Integers already in range.
    constexpr double two_pow_32 = 4294967296.0;
    if (x >= 0 && x < two_pow_32 && x == std::trunc(x))
        return static_cast<std::uint32_t>(x);

    // 3. Truncate and reduce modulo 2^32 (every step is exact).
    double t = std::trunc(x);
    double m = t - std::trunc(t / two_pow_32) * two_pow_32;
    if (m < 0)
        m += two_pow_32;
    return static_cast<std::uint32_t>(m);
}

std::int32_t to_int32(double x)
{
    return static_cast<std::int32_t>(to_uint32(x));
}

} // namespace hv::jsvm::numconv
