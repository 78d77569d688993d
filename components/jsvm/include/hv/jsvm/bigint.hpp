// The engine's arbitrary-precision integer: the payload of BigInt values and the
// arithmetic behind the BigInt operators, built-ins and literals.
//
// A sign and a magnitude of 32-bit limbs, least significant first; zero has no limbs
// and is never negative. Values are immutable: every operation builds a new one. The
// module has no size limit of its own and never throws a script error: callers cap
// operand sizes (exponents, shift counts, literal lengths) by the costs stated on
// each operation, where n and m are operand lengths in limbs. Running out of memory
// raises std::bad_alloc like any allocation; nothing here aborts the process.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hv::jsvm {

using Limbs = std::vector<std::uint32_t>;

// Free functions on bare magnitudes (no sign), least significant limb first.
namespace bigint {

// a + b; a final carry becomes one more limb. O(n + m).
Limbs add_mag(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b);
// a - b for a >= b (as magnitudes), zero top limbs trimmed. O(n).
Limbs sub_mag(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b);
// a * 2^bits. O(n + bits / 32) time and memory: callers bound `bits`.
Limbs shl_mag(std::span<const std::uint32_t> a, std::uint64_t bits);
// floor(a / 2^bits). O(n).
Limbs shr_mag(std::span<const std::uint32_t> a, std::uint64_t bits);

} // namespace bigint

class BigInt {
public:
    // Zero.
    BigInt() = default;
    // The value with magnitude `mag` (zero top limbs are trimmed) and sign `neg`
    // (dropped for zero).
    BigInt(Limbs mag, bool neg);

    static BigInt from_i64(std::int64_t value);
    static BigInt from_u64(std::uint64_t value);

    const Limbs& mag() const { return m_mag; }
    bool neg() const { return m_neg; }
    bool is_zero() const { return m_mag.empty(); }
    // The number of significant bits of the magnitude (0 for zero).
    std::uint64_t bit_length() const;

    // -x (zero stays non-negative). O(n).
    BigInt negated() const;

    // x + y, x - y. O(n + m).
    static BigInt add(const BigInt& x, const BigInt& y);
    static BigInt sub(const BigInt& x, const BigInt& y);
    // x * y, schoolbook. O(n * m).
    static BigInt mul(const BigInt& x, const BigInt& y);
    // x^e by binary exponentiation: about log2(e) multiplications whose operands grow
    // to the result's length, len(x) * e limbs. Callers bound e (and the result).
    static BigInt pow(const BigInt& x, std::uint64_t e);

    struct Division;
    // Quotient rounded toward zero, remainder with the sign of x. O(n * m).
    // `y` must not be zero (a broken precondition panics).
    static Division divrem_trunc(const BigInt& x, const BigInt& y);
    // Quotient rounded toward -infinity, remainder with the sign of y. O(n * m).
    // `y` must not be zero.
    static Division divmod_floor(const BigInt& x, const BigInt& y);

    // floor(x / 2^n). O(len(x)).
    static BigInt shr(const BigInt& x, std::uint64_t n);

    // The two's complement of x in exactly `width` limbs (width > len(x)). O(width).
    static Limbs twos(const BigInt& x, std::size_t width);
    // x & y, x | y or x ^ y (op is '&', '|' or '^') on infinite two's complement.
    // O(n + m).
    static BigInt bitop(const BigInt& x, const BigInt& y, char op);

    static std::strong_ordering cmp(const BigInt& x, const BigInt& y);
    friend bool operator==(const BigInt& x, const BigInt& y) = default;

    // A non-negative value from digits of `radix` (2 to 36; letters in either case),
    // with no sign or prefix; none for an empty text or any other character.
    // O(digits^2 / 32) (digits are taken nine decimal digits at a time).
    static std::optional<BigInt> parse_digits(std::string_view text, unsigned radix);
    // The text in `radix` (2 to 36): lower-case letters, "-" for negatives.
    // O(n^2): decimal output divides the whole value once per nine digits.
    std::string to_str_radix(unsigned radix) const;

    // The nearest double (ties to even); none when that is infinite (2^1024 and up
    // after rounding). O(n).
    std::optional<double> to_f64() const;
    // The integer part of a finite double (a broken precondition panics). O(1) limbs
    // plus the result's length.
    static BigInt from_f64(double value);

private:
    Limbs m_mag;
    bool m_neg = false;
};

struct BigInt::Division {
    BigInt quotient;
    BigInt remainder;
};

} // namespace hv::jsvm
