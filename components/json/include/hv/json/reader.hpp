// The streaming JSON text reader. Codecs read records straight from the text with it,
// so every failure carries the line and column where it was found. Failures are thrown
// as json::Error inside the JSON component only; the entry points of json.hpp turn
// them into returned errors.
//
// Positions: a failure found at the reader's place reports the column of the last
// byte consumed; one found on looking at the next byte reports that byte's column.
// Arrays and objects nested more than 127 deep fail with "recursion limit exceeded";
// a generic value carried inside a document may nest 256 levels below its own start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hv/json/error.hpp"

namespace hv::json {

class Value;

// A JSON number as read: a non-negative integer, a negative integer or a float.
struct Number {
    enum class Kind : std::uint8_t { Unsigned, Signed, Float };
    Kind kind;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
};

// Throws a failure without a position (reading from an in-memory value).
[[noreturn]] void fail(std::string message);

class TextReader {
public:
    static constexpr int end_of_input = -1;
    static constexpr int max_depth = 127;
    // Arrays and objects a generic json::Value carried inside a document (a service's
    // state, an event's data) may nest below its own start, wherever it stands: free
    // data may hold any record's text, and a page that validates needs 133 levels.
    static constexpr int max_carried_depth = 256;

    explicit TextReader(std::string_view text) : m_text(text) { }
    // A reader of a document that stands inside `enclosing_levels` arrays and objects
    // of a larger one, under the limits the larger one's reader applies there.
    TextReader(std::string_view text, int enclosing_levels) : m_text(text), m_depth(enclosing_levels) { }

    // The next byte after white space (not consumed), or end_of_input.
    int peek();
    void advance() { ++m_pos; }

    // Scalars; each is called with the reader at the value's first byte.
    // A string's content: a view into the text, or into scratch when it had escapes.
    std::string_view read_string(std::string& scratch);
    Number read_number();
    bool read_bool();
    void read_null();

    // Consumes the scalar at the reader and fails with "invalid type: <found>, expected
    // <expected>"; at an array or object nothing is consumed. At anything that is no
    // value, fails with the syntax error instead.
    [[noreturn]] void fail_invalid_type(std::string_view expected);

    // Lets the value about to be read nest `levels` arrays and objects deep, counted from
    // the reader's current depth, even where that passes the document's limit of 127:
    // a record whose valid values nest deeper than that asks for the room it needs.
    // Returns the limit to hand back to restore_depth_limit() after the value.
    int allow_nesting(int levels);
    void restore_depth_limit(int limit) { m_max_depth = limit; }
    // How many arrays and objects the reader stands inside.
    int depth() const { return m_depth; }

    // Containers. enter() consumes the opening bracket (checking the nesting limit);
    // leave() is called after the closing one.
    void enter();
    void leave() { --m_depth; }
    // Steps to the next member of an object; false once the closing brace is consumed.
    // The key is left before its colon: call colon() before reading the member's value.
    bool next_key(bool& first, std::string_view& key, std::string& scratch);
    void colon();
    // Steps to the next element of an array; false once the closing bracket is consumed.
    bool next_element(bool& first);
    // Inside a byte array (after enter()): takes the elements that are plain decimal
    // numbers from 0 to 255 (no sign, fraction, exponent, leading zero or blank), each
    // directly followed by "," or "]", appending them to `out`, and stops before the
    // first it cannot take so, where next_element() goes on with the same `first`. A
    // fast path only: whatever it leaves is read, and refused, as the plain way would.
    void read_plain_bytes(std::vector<std::uint8_t>& out, bool& first);
    // After the last element a fixed-size form can take: the closing bracket must follow.
    void end_fixed_array();

    // After the one member of an object that names an enumeration's variant: the
    // closing brace must follow; it is consumed and the object left.
    void end_variant_object();

    // Reads and discards one value.
    void skip_value();
    // Reads one value; objects sorted by key, the last of repeated keys kept.
    Value parse_value();
    // Reads one value keeping every object's members in order, repeats included
    // (the buffered form that tagged unions are read from).
    Value parse_content();

    // Only white space may follow the document.
    void finish();

    [[noreturn]] void fail_here(std::string message) const;
    [[noreturn]] void fail_peek(std::string message) const;
    // The position of the reader, as fail_here() would report it.
    Error positioned(std::string message) const { return error_at(m_pos, std::move(message)); }

private:
    Error error_at(std::size_t index, std::string message) const;
    Value parse(bool sorted);
    void read_literal(std::string_view rest);
    std::string_view read_string_slow(std::string& scratch, std::size_t start);
    std::uint32_t read_hex4();
    void require_digits();

    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_depth = 0;
    int m_max_depth = max_depth;
};

// Reading from an in-memory value: the value being read and the state of the read
// that reached it. A tagged union read from text sets its content aside as a value
// and reads its alternative from there; below such buffered content other rules
// apply (a nested union may name its alternative by index, and an array longer than
// its record is "N elements in sequence" rather than "fewer elements in array").
// The depth travels with the reader, so reads in progress at the same time (two
// worlds on two threads, or a read started from within another) never see each
// other's.
class ValueReader {
public:
    explicit ValueReader(const Value& value) : m_value(&value) { }

    const Value& operator*() const { return *m_value; }
    const Value* operator->() const { return m_value; }

    // A reader of a value held inside this one, under the same rules.
    ValueReader at(const Value& inner) const { return ValueReader(inner, m_buffered_depth); }
    // The same value read as a tagged union's buffered content, one level deeper.
    ValueReader as_content() const { return ValueReader(*m_value, m_buffered_depth + 1); }

    // How many tagged unions' buffered contents hold the value.
    int buffered_depth() const { return m_buffered_depth; }
    bool in_buffered_content() const { return m_buffered_depth > 0; }

    // The expectation named when an array holds more than `count` items.
    std::string too_long_expectation(std::size_t count) const;

private:
    ValueReader(const Value& value, int buffered_depth) : m_value(&value), m_buffered_depth(buffered_depth) { }

    const Value* m_value;
    int m_buffered_depth = 0;
};

// How a value is named in "invalid type" messages: null, boolean `true`, integer `5`,
// floating point `2.5`, string "x", sequence, map.
std::string describe(const Value& value);
std::string describe(const Number& number);
std::string describe_string(std::string_view s);

// The list of accepted tags in "unknown variant" messages: `a`; `a` or `b`; one of `a`, `b`, `c`.
std::string expected_variants(const std::string_view* tags, std::size_t count);

} // namespace hv::json
