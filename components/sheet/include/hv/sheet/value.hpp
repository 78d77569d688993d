// Cell values: what a spreadsheet cell holds and every formula produces (empty, a
// number, a text, a boolean or an error), the eight error kinds, and the conversions
// the whole formula engine shares: the General number format, conversion to a boolean
// and to text, and the three orderings. A value's JSON form is an object with the kind
// under "t" and the payload under "v" ({"t":"number","v":2.5}).
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/sheet/forward.hpp"

namespace hv::sheet {

enum class ErrorKind : std::uint8_t {
#define HV_SHEET_ERROR_KIND(member, literal, json_name) member,
#include "hv/sheet/error_kinds.def"
#undef HV_SHEET_ERROR_KIND
};

// How the error is shown in a cell and printed in a formula: "#DIV/0!".
std::string_view error_literal(ErrorKind kind);

// The error a typed literal names, ASCII letter case ignored and nothing trimmed:
// "#n/a" is NA. "#CIRCULAR!" names none: that kind cannot be typed.
std::optional<ErrorKind> parse_error_kind(std::string_view text);

// The empty value: a blank cell, an omitted argument.
struct Empty {
    friend bool operator==(Empty, Empty) = default;
};

class Value {
public:
    enum class Kind : std::uint8_t { Empty, Number, Text, Bool, Error };
    using Data = std::variant<Empty, double, std::string, bool, ErrorKind>;

    Value() = default;
    static Value number(double x) { return Value(Data(std::in_place_index<1>, x)); }
    static Value text(std::string s) { return Value(Data(std::in_place_index<2>, std::move(s))); }
    static Value boolean(bool b) { return Value(Data(std::in_place_index<3>, b)); }
    static Value error(ErrorKind kind) { return Value(Data(std::in_place_index<4>, kind)); }

    Kind kind() const { return static_cast<Kind>(m_data.index()); }
    bool is_empty() const { return kind() == Kind::Empty; }
    const double* if_number() const { return std::get_if<1>(&m_data); }
    const std::string* if_text() const { return std::get_if<2>(&m_data); }
    const bool* if_bool() const { return std::get_if<3>(&m_data); }
    const ErrorKind* if_error() const { return std::get_if<4>(&m_data); }
    const Data& data() const { return m_data; }

    // FALSE for empty; a number is TRUE unless zero (NaN is TRUE); the texts "true"
    // and "false" in any ASCII case; an error fails with its kind; any other text
    // fails with #VALUE!.
    std::expected<bool, ErrorKind> to_bool() const;
    // The empty text for empty; a number in the General format; "TRUE" or "FALSE"; an
    // error fails with its kind (never its literal).
    std::expected<std::string, ErrorKind> to_text() const;

    // n copies of the value.
    static std::vector<Value> from_elem(const Value& value, std::size_t n) { return std::vector<Value>(n, value); }
    Value clone() const { return *this; }

    // Same kind and payload, numbers by their 64-bit patterns: 0 and -0 differ, and a
    // NaN equals a NaN of the same bits.
    friend bool operator==(const Value& a, const Value& b);

private:
    explicit Value(Data data) : m_data(std::move(data)) { }
    Data m_data;
};

namespace value {

// The General number format: "0" for zero; 15 significant digits for magnitudes from
// 1e-9 up to (not including) 1e15 ("0.333333333333333", "1e-06"); otherwise 6 digits
// with a capital exponent ("1E+15", "1.23457E+15", "1E-10"); "NaN", "Inf", "-Inf".
std::string general(double x);

// A number as people type it: white space around it, thousands separators ("1,234.5"),
// one currency sign after an optional minus ("-$5"), a trailing percent ("15%" is
// 0.15), accounting parentheses ("(12)" is -12), an exponent ("1e3"). None for
// anything else, and for a number beyond the doubles.
std::optional<double> parse_number_text(std::string_view text);

// The text lower-cased by the full Unicode default mapping.
std::string lower(std::string_view text);

// Both texts lower-cased by the full Unicode default mapping, then compared byte by
// byte, a prefix first.
std::weak_ordering text_cmp(std::string_view a, std::string_view b);

// The sorting order, total: numbers (a NaN equal to everything), texts by text_cmp,
// booleans FALSE first, errors (all equal), empties (all equal), in that rank.
std::weak_ordering compare(const Value& a, const Value& b);

// The order of the comparison operators: an error on the left, else on the right,
// fails with its kind; an empty side stands for FALSE, the empty text or 0, matching
// the other side's kind; then as compare().
std::expected<std::weak_ordering, ErrorKind> formula_compare(const Value& a, const Value& b);

} // namespace value

HV_JSON_DECLARE_ENUM(ErrorKind);

void json_write(json::Writer& w, const Value& v);
void json_read(json::TextReader& r, Value& v);
void json_read_value(json::ValueReader j, Value& v);
json::Value json_value(const Value& v);

} // namespace hv::sheet
