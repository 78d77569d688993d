// How SQL values are ordered and compared, how a column's declared type becomes an
// affinity and how the affinity converts values stored into the column, and how text
// compares under the three collating sequences. `Key`, an ordered tuple of values, is
// what index entries, grouping, DISTINCT and sorting compare.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/sql/value.hpp"

namespace hv::sql {

class Collation {
public:
    enum Kind : std::uint8_t {
        Binary,
        NoCase,
        RTrim,
    };

    constexpr Collation(Kind kind = Binary) : m_kind(kind) { }
    constexpr operator Kind() const { return m_kind; }

    // BINARY, NOCASE or RTRIM in any ASCII case; none for any other name.
    static std::optional<Collation> parse(std::string_view name);
    // The SQL name: "BINARY", "NOCASE" or "RTRIM".
    std::string_view name() const;

    // BINARY compares bytes; NOCASE first lowers A to Z (ASCII only); RTRIM first
    // drops trailing spaces (U+0020 only).
    std::strong_ordering compare_text(std::string_view a, std::string_view b) const;

private:
    Kind m_kind;
};

class Affinity {
public:
    enum Kind : std::uint8_t {
        Integer,
        Text,
        Blob,
        Real,
        Numeric,
    };

    constexpr Affinity(Kind kind) : m_kind(kind) { }
    constexpr operator Kind() const { return m_kind; }

    // The affinity of a declared type: INT anywhere gives Integer; then CHAR, CLOB or
    // TEXT give Text; BLOB or a blank type Blob; REAL, FLOA or DOUB Real; else Numeric.
    static Affinity from_type(std::string_view declared_type);

    // The value as the column stores it: numbers become text under Text; numeric text
    // becomes a number under Real, Integer and Numeric, integral reals below 2^53 in
    // magnitude becoming integers under Integer and Numeric. Never fails.
    Value apply(Value value) const;

private:
    Kind m_kind;
};

// SQL ordering of two values: NULL < numbers < text < blobs; integers and reals by
// their exact values (never through a double), a NaN equal to every real; texts under
// the collation; blobs bytewise.
std::strong_ordering compare(const Value& a, const Value& b, Collation collation = Collation::Binary);

// The value as it goes into keys: text folded so that BINARY order on folded values
// is the collation's order (NOCASE lowers A to Z, RTRIM drops trailing spaces).
Value fold(Value value, Collation collation);

// An ordered tuple of values compared element by element under BINARY; a key that is
// a prefix of another is the lesser. 1 and 1.0 make the same key.
struct Key {
    std::vector<Value> values;

    friend std::strong_ordering operator<=>(const Key& a, const Key& b);
    friend bool operator==(const Key& a, const Key& b) { return (a <=> b) == 0; }
};

} // namespace hv::sql
