#include "hv/jsvm/bigint.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "hv/base/assert.hpp"

namespace hv::jsvm {

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;
using Span = std::span<const u32>;

void trim(Limbs& limbs)
{
    while (!limbs.empty() && limbs.back() == 0)
        limbs.pop_back();
}

// Compares magnitudes: longer is larger, then limbs from the most significant.
std::strong_ordering cmp_mag(Span a, Span b)
{
    if (a.size() != b.size())
        return a.size() <=> b.size();
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i])
            return a[i] <=> b[i];
    }
    return std::strong_ordering::equal;
}

// The digit value of a character in radixes up to 36, or 36 when it is none.
constexpr std::array<std::uint8_t, 256> digit_values = [] {
    std::array<std::uint8_t, 256> table {};
    table.fill(36);
    for (int c = '0'; c <= '9'; ++c)
        table[c] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    return table;
}();

constexpr const char* digit_chars = "0123456789abcdefghijklmnopqrstuvwxyz";

// The largest power of `radix` below 2^32 and its exponent: the chunk in which
// texts are read and written.
struct Chunk {
    u32 base;
    unsigned digits;
};

constexpr Chunk chunk_of(unsigned radix)
{
    u64 base = radix;
    unsigned digits = 1;
    while (base * radix <= 0xFFFFFFFFu)
        base *= radix, ++digits;
    return { static_cast<u32>(base), digits };
}

// value = value * factor + addend over the whole magnitude.
void mul_add_small(Limbs& value, u32 factor, u32 addend)
{
    u64 carry = addend;
    for (u32& limb : value) {
        u64 t = static_cast<u64>(limb) * factor + carry;
        limb = static_cast<u32>(t);
        carry = t >> 32;
    }
    if (carry != 0)
        value.push_back(static_cast<u32>(carry));
}

// value = value / divisor in place (top limbs trimmed); returns the remainder. A
// divisor known at compile time (std::integral_constant) is divided by multiplying.
template<typename Divisor>
u32 divide_in_place(Limbs& value, Divisor divisor)
{
    u64 rem = 0;
    for (std::size_t i = value.size(); i-- > 0;) {
        u64 t = (rem << 32) | value[i];
        value[i] = static_cast<u32>(t / divisor);
        rem = t % divisor;
    }
    trim(value);
    return static_cast<u32>(rem);
}

template<u32 Divisor>
u32 div_small_fixed(Limbs& value)
{
    return divide_in_place(value, std::integral_constant<u64, Divisor> {});
}

using DivSmall = u32 (*)(Limbs&);

template<std::size_t... Radix>
constexpr std::array<DivSmall, sizeof...(Radix)> make_chunk_dividers(std::index_sequence<Radix...>)
{
    return { &div_small_fixed<chunk_of(Radix < 2 ? 2 : static_cast<unsigned>(Radix)).base>... };
}

// The chunk divider of each radix (entries 0 and 1 are unused).
constexpr auto chunk_dividers = make_chunk_dividers(std::make_index_sequence<37>());

// Short division by one limb: the quotient (trimmed) and the remainder.
std::pair<Limbs, u32> div_by_limb(Span x, u32 d)
{
    Limbs q(x.begin(), x.end());
    u32 rem = divide_in_place(q, u64 { d });
    return { std::move(q), rem };
}

// Long division of magnitudes with at least two limbs in the divisor, |x| >= |y|.
std::pair<Limbs, Limbs> divide_long(Span x, Span y)
{
    // 1. Normalise: shift both so the divisor's top limb has its high bit set; the
    //    dividend always gains one more limb.
    unsigned s = static_cast<unsigned>(std::countl_zero(y.back()));
    Limbs v = bigint::shl_mag(y, s);
    Limbs u = bigint::shl_mag(x, s);
    u.resize(x.size() + 1, 0);
    std::size_t n = v.size();
    std::size_t m = u.size() - n - 1;
    Limbs q(m + 1, 0);
    u64 vt = v[n - 1];
    u64 vs = v[n - 2];
    constexpr u64 b = u64(1) << 32;

    for (std::size_t j = m + 1; j-- > 0;) {
        // 2. Estimate the quotient limb from the top two limbs and correct it with the
        //    third, at most twice.
        u64 t = (static_cast<u64>(u[j + n]) << 32) | u[j + n - 1];
        u64 qhat = t / vt;
        u64 rhat = t % vt;
        while (qhat >= b || qhat * vs > ((rhat << 32) | u[j + n - 2])) {
            --qhat;
            rhat += vt;
            if (rhat >= b)
                break;
        }

        // 3. Multiply and subtract qhat * v from u[j .. j + n].
        std::int64_t borrow = 0;
        u64 carry = 0;
        for (std::size_t i = 0; i < n; ++i) {
            u64 p = qhat * v[i] + carry;
            carry = p >> 32;
            std::int64_t diff = static_cast<std::int64_t>(u[j + i]) - static_cast<std::int64_t>(p & 0xFFFFFFFFu) - borrow;
            u[j + i] = static_cast<u32>(diff);
            borrow = diff < 0 ? 1 : 0;
        }
        std::int64_t top = static_cast<std::int64_t>(u[j + n]) - static_cast<std::int64_t>(carry) - borrow;
        u[j + n] = static_cast<u32>(top);

        // 4. The estimate was one too large: add v back.
        if (top < 0) {
            --qhat;
            u64 add_carry = 0;
            for (std::size_t i = 0; i < n; ++i) {
                u64 sum = static_cast<u64>(u[j + i]) + v[i] + add_carry;
                u[j + i] = static_cast<u32>(sum);
                add_carry = sum >> 32;
            }
            u[j + n] = static_cast<u32>(u[j + n] + add_carry);
        }

        // 5. Store the quotient limb.
        q[j] = static_cast<u32>(qhat);
    }

    // 6. The remainder is the low n limbs, shifted back.
    u.resize(n);
    trim(u);
    trim(q);
    return { std::move(q), bigint::shr_mag(u, s) };
}

using u128 = unsigned __int128;

u128 to_u128(Span x)
{
    u128 value = 0;
    for (std::size_t i = x.size(); i-- > 0;)
        value = (value << 32) | x[i];
    return value;
}

Limbs from_u128(u128 value)
{
    Limbs out;
    for (; value != 0; value >>= 32)
        out.push_back(static_cast<u32>(value));
    return out;
}

std::pair<Limbs, Limbs> divide_mag(Span x, Span y)
{
    if (cmp_mag(x, y) < 0)
        return { Limbs {}, Limbs(x.begin(), x.end()) };
    // Up to 128 bits the machine divides (the same quotient and remainder).
    if (x.size() <= 4) {
        u128 a = to_u128(x), b = to_u128(y);
        return { from_u128(a / b), from_u128(a % b) };
    }
    if (y.size() == 1) {
        auto [q, r] = div_by_limb(x, y[0]);
        return { std::move(q), r == 0 ? Limbs {} : Limbs { r } };
    }
    return divide_long(x, y);
}

} // namespace

namespace bigint {

Limbs add_mag(Span a, Span b)
{
    if (a.size() < b.size())
        std::swap(a, b);
    Limbs out(a.size() + 1);
    u64 carry = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        u64 sum = static_cast<u64>(a[i]) + (i < b.size() ? b[i] : 0) + carry;
        out[i] = static_cast<u32>(sum);
        carry = sum >> 32;
    }
    out[a.size()] = static_cast<u32>(carry);
    trim(out);
    return out;
}

Limbs sub_mag(Span a, Span b)
{
    Limbs out(a.size());
    u64 borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        u64 diff = static_cast<u64>(a[i]) - (i < b.size() ? b[i] : 0) - borrow;
        out[i] = static_cast<u32>(diff);
        borrow = (diff >> 63) & 1;
    }
    HV_ASSERT(borrow == 0, "sub_mag needs a >= b");
    trim(out);
    return out;
}

Limbs shl_mag(Span a, u64 bits)
{
    if (a.empty())
        return {};
    std::size_t limbs = static_cast<std::size_t>(bits / 32);
    unsigned shift = static_cast<unsigned>(bits % 32);
    Limbs out(limbs + a.size() + 1, 0);
    if (shift == 0) {
        std::copy(a.begin(), a.end(), out.begin() + static_cast<std::ptrdiff_t>(limbs));
    } else {
        u32 carry = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            out[limbs + i] = (a[i] << shift) | carry;
            carry = a[i] >> (32 - shift);
        }
        out[limbs + a.size()] = carry;
    }
    trim(out);
    return out;
}

Limbs shr_mag(Span a, u64 bits)
{
    u64 drop = bits / 32;
    if (drop >= a.size())
        return {};
    unsigned shift = static_cast<unsigned>(bits % 32);
    std::size_t count = a.size() - static_cast<std::size_t>(drop);
    Limbs out(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t from = i + static_cast<std::size_t>(drop);
        if (shift == 0) {
            out[i] = a[from];
        } else {
            u32 high = from + 1 < a.size() ? a[from + 1] << (32 - shift) : 0;
            out[i] = (a[from] >> shift) | high;
        }
    }
    trim(out);
    return out;
}

} // namespace bigint

BigInt::BigInt(Limbs mag, bool neg)
    : m_mag(std::move(mag))
{
    trim(m_mag);
    m_neg = neg && !m_mag.empty();
}

BigInt BigInt::from_u64(u64 value)
{
    return BigInt(Limbs { static_cast<u32>(value), static_cast<u32>(value >> 32) }, false);
}

BigInt BigInt::from_i64(std::int64_t value)
{
    u64 magnitude = value < 0 ? u64(0) - static_cast<u64>(value) : static_cast<u64>(value);
    return BigInt(Limbs { static_cast<u32>(magnitude), static_cast<u32>(magnitude >> 32) }, value < 0);
}

u64 BigInt::bit_length() const
{
    if (m_mag.empty())
        return 0;
    return static_cast<u64>(m_mag.size()) * 32 - static_cast<u64>(std::countl_zero(m_mag.back()));
}

BigInt BigInt::negated() const
{
    return BigInt(m_mag, !m_neg);
}

BigInt BigInt::add(const BigInt& x, const BigInt& y)
{
    // 1. Equal signs add the magnitudes.
    if (x.m_neg == y.m_neg)
        return BigInt(bigint::add_mag(x.m_mag, y.m_mag), x.m_neg);

    // 2. Different signs subtract the smaller magnitude from the larger, whose sign
    //    the result takes.
    auto order = cmp_mag(x.m_mag, y.m_mag);
    if (order == 0)
        return {};
    if (order > 0)
        return BigInt(bigint::sub_mag(x.m_mag, y.m_mag), x.m_neg);
    return BigInt(bigint::sub_mag(y.m_mag, x.m_mag), y.m_neg);
}

BigInt BigInt::sub(const BigInt& x, const BigInt& y)
{
    if (y.is_zero())
        return x;
    BigInt minus_y;
    minus_y.m_mag = y.m_mag;
    minus_y.m_neg = !y.m_neg;
    return add(x, minus_y);
}

BigInt BigInt::mul(const BigInt& x, const BigInt& y)
{
    if (x.is_zero() || y.is_zero())
        return {};
    const Limbs& a = x.m_mag;
    const Limbs& b = y.m_mag;
    Limbs out(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        u64 ai = a[i];
        if (ai == 0)
            continue;
        u64 carry = 0;
        u32* row = out.data() + i;
        for (std::size_t j = 0; j < b.size(); ++j) {
            u64 t = ai * b[j] + row[j] + carry;
            row[j] = static_cast<u32>(t);
            carry = t >> 32;
        }
        // Nothing has been written at or above out[i + len(b)] yet.
        row[b.size()] = static_cast<u32>(carry);
    }
    return BigInt(std::move(out), x.m_neg != y.m_neg);
}

BigInt BigInt::pow(const BigInt& x, u64 e)
{
    BigInt result = from_u64(1);
    BigInt base = x;
    while (e > 0) {
        if (e & 1)
            result = mul(result, base);
        if (e < 2)
            break;
        base = mul(base, base);
        e /= 2;
    }
    return result;
}

BigInt::Division BigInt::divrem_trunc(const BigInt& x, const BigInt& y)
{
    HV_ASSERT(!y.is_zero(), "BigInt division by zero");
    auto [q, r] = divide_mag(x.m_mag, y.m_mag);
    return { BigInt(std::move(q), x.m_neg != y.m_neg), BigInt(std::move(r), x.m_neg) };
}

BigInt::Division BigInt::divmod_floor(const BigInt& x, const BigInt& y)
{
    Division d = divrem_trunc(x, y);
    if (!d.remainder.is_zero() && d.remainder.m_neg != y.m_neg) {
        d.quotient = add(d.quotient, from_i64(-1));
        d.remainder = add(d.remainder, y);
    }
    return d;
}

BigInt BigInt::shr(const BigInt& x, u64 n)
{
    Limbs q = bigint::shr_mag(x.m_mag, n);
    if (!x.m_neg)
        return BigInt(std::move(q), false);

    // Negative values round toward -infinity: any one-bit shifted out adds one to the
    // magnitude. Bits are lost exactly when a low limb or the low bits of the first
    // kept limb are not zero.
    bool lost = false;
    u64 whole = n / 32;
    for (std::size_t i = 0; i < x.m_mag.size() && i < whole && !lost; ++i)
        lost = x.m_mag[i] != 0;
    if (!lost && whole < x.m_mag.size() && n % 32 != 0)
        lost = (x.m_mag[static_cast<std::size_t>(whole)] & ((u32(1) << (n % 32)) - 1)) != 0;
    if (lost)
        q = bigint::add_mag(q, Limbs { 1 });
    return BigInt(std::move(q), true);
}

Limbs BigInt::twos(const BigInt& x, std::size_t width)
{
    HV_ASSERT(width > x.m_mag.size(), "two's complement width must exceed the magnitude");
    Limbs out(width, 0);
    std::copy(x.m_mag.begin(), x.m_mag.end(), out.begin());
    if (x.m_neg) {
        u64 carry = 1;
        for (u32& limb : out) {
            u64 t = static_cast<u64>(static_cast<u32>(~limb)) + carry;
            limb = static_cast<u32>(t);
            carry = t >> 32;
        }
    }
    return out;
}

BigInt BigInt::bitop(const BigInt& x, const BigInt& y, char op)
{
    std::size_t width = std::max(x.m_mag.size(), y.m_mag.size()) + 1;
    Limbs a = twos(x, width);
    Limbs b = twos(y, width);
    for (std::size_t i = 0; i < width; ++i) {
        switch (op) {
        case '&': a[i] &= b[i]; break;
        case '|': a[i] |= b[i]; break;
        case '^': a[i] ^= b[i]; break;
        default: HV_UNREACHABLE("unknown BigInt bitwise operator");
        }
    }
    bool negative = (a.back() >> 31) != 0;
    if (negative) {
        u64 carry = 1;
        for (u32& limb : a) {
            u64 t = static_cast<u64>(static_cast<u32>(~limb)) + carry;
            limb = static_cast<u32>(t);
            carry = t >> 32;
        }
    }
    return BigInt(std::move(a), negative);
}

std::strong_ordering BigInt::cmp(const BigInt& x, const BigInt& y)
{
    if (x.m_neg != y.m_neg)
        return x.m_neg ? std::strong_ordering::less : std::strong_ordering::greater;
    auto order = cmp_mag(x.m_mag, y.m_mag);
    return x.m_neg ? 0 <=> order : order;
}

std::optional<BigInt> BigInt::parse_digits(std::string_view text, unsigned radix)
{
    HV_ASSERT(radix >= 2 && radix <= 36, "BigInt radix must be 2 to 36");
    // 1. Every character must be a digit of the radix (multi-byte characters are not
    //    digits, so checking bytes is checking characters).
    if (text.empty())
        return std::nullopt;
    for (char c : text) {
        if (digit_values[static_cast<unsigned char>(c)] >= radix)
            return std::nullopt;
    }

    Limbs mag;
    // 2. Power-of-two radixes place each digit's bits directly.
    if (std::has_single_bit(radix)) {
        unsigned width = static_cast<unsigned>(std::countr_zero(radix));
        mag.assign((text.size() * width + 31) / 32, 0);
        u64 bit = 0;
        for (std::size_t i = text.size(); i-- > 0; bit += width) {
            u64 digit = digit_values[static_cast<unsigned char>(text[i])];
            std::size_t limb = static_cast<std::size_t>(bit / 32);
            unsigned offset = static_cast<unsigned>(bit % 32);
            mag[limb] |= static_cast<u32>(digit << offset);
            if (offset + width > 32)
                mag[limb + 1] |= static_cast<u32>(digit >> (32 - offset));
        }
        return BigInt(std::move(mag), false);
    }

    // 3. Other radixes multiply in a chunk of digits at a time: value * radix^k + chunk
    //    gives what k single-digit steps give.
    Chunk chunk = chunk_of(radix);
    std::size_t first = text.size() % chunk.digits;
    if (first == 0)
        first = chunk.digits;
    mag.reserve(text.size() / 9 + 2);
    std::size_t pos = 0;
    std::size_t take = first;
    while (pos < text.size()) {
        u32 value = 0;
        u32 scale = 1;
        for (std::size_t i = 0; i < take; ++i) {
            value = value * radix + digit_values[static_cast<unsigned char>(text[pos + i])];
            scale *= radix;
        }
        mul_add_small(mag, scale, value);
        pos += take;
        take = chunk.digits;
    }
    return BigInt(std::move(mag), false);
}

std::string BigInt::to_str_radix(unsigned radix) const
{
    HV_ASSERT(radix >= 2 && radix <= 36, "BigInt radix must be 2 to 36");
    if (m_mag.empty())
        return "0";

    // Up to 64 bits the value prints directly.
    if (radix == 10 && m_mag.size() <= 2) {
        char buffer[24];
        char* p = buffer;
        if (m_neg)
            *p++ = '-';
        u64 value = m_mag[0] | (m_mag.size() > 1 ? static_cast<u64>(m_mag[1]) << 32 : 0);
        return std::string(buffer, std::to_chars(p, buffer + sizeof buffer, value).ptr);
    }

    // Digits are gathered least significant first and reversed at the end.
    std::string out;
    if (std::has_single_bit(radix)) {
        // 1. Power-of-two radixes read each digit's bits directly.
        unsigned width = static_cast<unsigned>(std::countr_zero(radix));
        u64 bits = bit_length();
        out.reserve(static_cast<std::size_t>(bits / width + 2));
        for (u64 bit = 0; bit < bits; bit += width) {
            std::size_t limb = static_cast<std::size_t>(bit / 32);
            unsigned offset = static_cast<unsigned>(bit % 32);
            u64 window = m_mag[limb] >> offset;
            if (offset + width > 32 && limb + 1 < m_mag.size())
                window |= static_cast<u64>(m_mag[limb + 1]) << (32 - offset);
            out.push_back(digit_chars[window & (radix - 1)]);
        }
    } else {
        // 2. Other radixes divide the whole value by radix^k once per k digits; every
        //    chunk but the last is written with its leading zeros.
        Chunk chunk = chunk_of(radix);
        DivSmall divide = chunk_dividers[radix];
        Limbs rest = m_mag;
        out.reserve(m_mag.size() * 10 + 2);
        while (!rest.empty()) {
            u32 rem = divide(rest);
            for (unsigned i = 0; i < chunk.digits; ++i) {
                if (rest.empty() && rem == 0)
                    break;
                out.push_back(digit_chars[rem % radix]);
                rem /= radix;
            }
        }
    }

    // 3. Drop leading zeros, add the sign and put the digits in reading order.
    while (out.size() > 1 && out.back() == '0')
        out.pop_back();
    if (m_neg)
        out.push_back('-');
    std::reverse(out.begin(), out.end());
    return out;
}

std::optional<double> BigInt::to_f64() const
{
    if (m_mag.empty())
        return 0.0;
    u64 b = bit_length();
    double value;
    if (b <= 64) {
        // 1. Up to 64 bits the conversion rounds to nearest, ties to even.
        u64 whole = m_mag[0] | (m_mag.size() > 1 ? static_cast<u64>(m_mag[1]) << 32 : 0);
        value = static_cast<double>(whole);
    } else if (b > 1024) {
        return std::nullopt;
    } else {
        // 2. Take the top 55 bits with a sticky bit for everything below them.
        u64 drop = b - 55;
        Limbs top = bigint::shr_mag(m_mag, drop);
        u64 t = top[0] | (top.size() > 1 ? static_cast<u64>(top[1]) << 32 : 0);
        bool sticky = false;
        for (std::size_t i = 0; i < drop / 32 && !sticky; ++i)
            sticky = m_mag[i] != 0;
        if (!sticky && drop % 32 != 0)
            sticky = (m_mag[static_cast<std::size_t>(drop / 32)] & ((u32(1) << (drop % 32)) - 1)) != 0;
        if (sticky)
            t |= 1;

        // 3. Round to 53 bits, ties to even; a carry out of the top halves the value
        //    and raises the exponent.
        u64 r = t & 3;
        u64 h = t >> 2;
        if (r == 3 || (r == 2 && (h & 1)))
            ++h;
        int exponent = static_cast<int>(b - 53);
        if (h == (u64(1) << 53)) {
            h >>= 1;
            ++exponent;
        }
        value = std::ldexp(static_cast<double>(h), exponent);
        if (std::isinf(value))
            return std::nullopt;
    }
    return m_neg ? -value : value;
}

BigInt BigInt::from_f64(double value)
{
    HV_ASSERT(std::isfinite(value), "BigInt from a non-finite double");
    double magnitude = std::trunc(std::fabs(value));
    bool negative = std::signbit(value);
    if (magnitude < 18446744073709551616.0)
        return BigInt(from_u64(static_cast<u64>(magnitude)).m_mag, negative);

    // From 2^64 up: the significand with its hidden bit, shifted into place.
    u64 bits = std::bit_cast<u64>(magnitude);
    int biased = static_cast<int>((bits >> 52) & 0x7FF);
    u64 significand = (bits & ((u64(1) << 52) - 1)) | (u64(1) << 52);
    Limbs mag = bigint::shl_mag(Limbs { static_cast<u32>(significand), static_cast<u32>(significand >> 32) },
        static_cast<u64>(biased - 1075));
    return BigInt(std::move(mag), negative);
}

} // namespace hv::jsvm
