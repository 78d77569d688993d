// Value: the one value type of the SQL engine (a stored cell, an index key element,
// an expression result, a parameter), and the conversions between its kinds: the
// lenient and the strict reading of text as a number, conversion to integer, double
// and text, truth, the printed form of reals and the SQL literal form of a value.
// All of them are pure and never fail; absence is part of their results.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/base/bytes.hpp"

namespace hv::sql {

class Value {
public:
    // The storage classes, in this order.
    enum class Kind : std::uint8_t {
        Null,
        Integer,
        Real,
        Text,
        Blob,
    };

    Value() = default;
    // Copies of numbers and NULL skip the variant's general copy (they are most copies).
    Value(const Value& other) : m_data(copy_of(other.m_data)) { }
    Value(Value&&) noexcept = default;
    Value& operator=(const Value& other)
    {
        if (this != &other)
            m_data = copy_of(other.m_data);
        return *this;
    }
    Value& operator=(Value&&) noexcept = default;
    static Value null() { return Value(); }
    static Value integer(std::int64_t v) { return Value(Data(std::in_place_index<1>, v)); }
    static Value real(double v) { return Value(Data(std::in_place_index<2>, v)); }
    static Value text(std::string v) { return Value(Data(std::in_place_index<3>, std::move(v))); }
    static Value blob(Bytes v) { return Value(Data(std::in_place_index<4>, std::move(v))); }

    Kind kind() const { return static_cast<Kind>(m_data.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    const std::int64_t* if_integer() const { return std::get_if<1>(&m_data); }
    const double* if_real() const { return std::get_if<2>(&m_data); }
    const std::string* if_text() const { return std::get_if<3>(&m_data); }
    const Bytes* if_blob() const { return std::get_if<4>(&m_data); }

    // Storage-class rank used by ordering: NULL 0, numbers 1, text 2, blob 3.
    int rank() const;

    // NULL stays NULL, numbers stay as they are, text and blobs are read with
    // numeric_prefix (a blob as UTF-8, each invalid sequence replaced by U+FFFD).
    Value to_number() const;
    // Unknown for NULL; otherwise whether the numeric reading is non-zero.
    std::optional<bool> truth() const;
    // None for NULL; otherwise the numeric reading as a double.
    std::optional<double> to_f64() const;
    // None for NULL; otherwise the numeric reading, a real truncated toward zero and
    // saturated to the 64-bit range.
    std::optional<std::int64_t> to_i64() const;
    // NULL as the empty text, numbers in decimal (reals by format_real), a blob as
    // UTF-8 with each invalid sequence replaced by U+FFFD.
    std::string to_text() const;
    // The value as an SQL literal: NULL, 42, 1.5, 'it''s', X'00FF', 1e999. A real is
    // written with 15 significant digits when that reads back to the same double, and
    // with 17 otherwise, so a literal always reproduces its value.
    std::string quoted() const;

    // Identity, not SQL comparison: same kind and payload, reals by their bit pattern
    // (0.0 and -0.0 differ, 1 and 1.0 differ). SQL comparison is `compare`.
    friend bool operator==(const Value& a, const Value& b);

private:
    using Data = std::variant<std::monostate, std::int64_t, double, std::string, Bytes>;
    explicit Value(Data data) : m_data(std::move(data)) { }
    static Data copy_of(const Data& d)
    {
        switch (d.index()) {
        case 0:
            return Data();
        case 1:
            return Data(std::in_place_index<1>, *std::get_if<1>(&d));
        case 2:
            return Data(std::in_place_index<2>, *std::get_if<2>(&d));
        default:
            return d;
        }
    }
    Data m_data;
};

using Row = std::vector<Value>;

// The lenient reading of text as a number, as SQL arithmetic does: leading white
// space, a sign, digits, a fraction and an exponent as far as they go; anything after
// is ignored. No digits at all read as the integer 0; an integer too large for 64 bits
// becomes the nearest real.
Value numeric_prefix(std::string_view text);

// The strict reading of a whole text (white space allowed around it): an integer or a
// real, or none when any character is out of place.
std::optional<Value> exact_number(std::string_view text);

// The printed form of a real everywhere in the engine: 15 significant digits, plain
// decimal for decimal exponents -5 to 14 and exponent form otherwise, always with a
// point ("1.0", "1.0e+15", "1.5e-07"); the infinities are "Inf" and "-Inf".
std::string format_real(double value);

// Two upper-case hexadecimal digits per byte.
std::string hex(std::span<const std::uint8_t> bytes);

// The bytes of a text of hexadecimal digit pairs (either case); none for an odd
// length or any other character.
std::optional<Bytes> unhex(std::string_view text);

// The double nearest to a decimal number text (sign, digits, optional fraction and
// exponent), correctly rounded and independent of the locale; values past the double
// range become infinities and values below it zeros. None when the text is not such a
// number.
std::optional<double> decimal_to_double(std::string_view text);

} // namespace hv::sql
