// The compact JSON text writer: no blanks or line breaks, strings escaped exactly
// (quotation mark, backslash, \b \t \n \f \r, other control characters as \u00xx,
// everything else as it is), integers in decimal, floats in their shortest form that
// reads back to the same double. It writes into a string, or through a buffer into
// any byte sink (a hashing writer, say). Two settings change the layout: the pretty
// mode (each member and element on its own line, indented by a unit the caller
// chooses, ": " between key and value, "[]" and "{}" for empty containers) and the
// float style (1e16 or 1e+16).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hv::json {

class Value;

// How a float's exponent is written: "1e16" or "1e+16" (negative ones are "1e-7" in both).
enum class FloatStyle : std::uint8_t { bare_exponent, signed_exponent };

// A destination for written bytes.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(std::string_view bytes) = 0;
};

class Writer {
public:
    // Writes into an internal string, taken with take().
    Writer() = default;
    // Writes into the sink, in chunks; flush() hands over what is still buffered.
    explicit Writer(Sink& sink) : m_sink(&sink) { }
    ~Writer();
    Writer(const Writer&) = delete;

    // From now on lays values out one member or element per line, each line indented
    // by `indent_unit` once per enclosing level. `depth` is the level the next value
    // stands at in an enclosing document whose text the caller writes (0 for a whole
    // document): its nested lines are indented to fit there. The caller has already
    // placed the line the value starts on.
    void set_pretty(std::string_view indent_unit, int depth = 0);
    void set_float_style(FloatStyle style) { m_float_style = style; }
    FloatStyle float_style() const { return m_float_style; }
    Writer& operator=(const Writer&) = delete;

    void null();
    void boolean(bool b);
    void number(std::uint64_t n);
    void number(std::int64_t n);
    void number(double d); // non-finite numbers have no JSON form and are written as null
    void string(std::string_view s);
    // An array of the bytes as decimal numbers: the same text as begin_array(), number()
    // for each byte and end_array(), written from a table of the 256 spellings.
    void byte_array(std::span<const std::uint8_t> bytes);

    // Objects and arrays. Commas are placed by the writer.
    void begin_object();
    void key(std::string_view k);
    // A key known to need no escapes (a field name declared in code): written as it is.
    void plain_key(std::string_view k);
    void end_object();
    void begin_array();
    void end_array();

    // Writes a whole value (objects in key order).
    void value(const Value& v);

    // Appends text that is already valid JSON for one value.
    void raw_value(std::string_view json);

    std::string take();
    void flush();

private:
    // The output grows geometrically and is filled through raw pointers: appending to a
    // std::string piece by piece costs more than the writing itself.
    char* claim(std::size_t count)
    {
        if (m_length + count > m_out.size()) [[unlikely]]
            grow(count);
        char* at = m_out.data() + m_length;
        m_length += count;
        return at;
    }
    void put(char c) { *claim(1) = c; }
    void put(std::string_view text);
    template <typename Out>
    friend void write_escaped(Out& out, std::string_view s);
    void put_escaped(std::string_view text);
    void grow(std::size_t count);

    void separate()
    {
        if (m_pretty) [[unlikely]]
            return pretty_separate();
        if (m_need_comma)
            put(',');
    }
    void pretty_separate();
    void new_line();
    void close(char bracket);
    void wrote_value()
    {
        m_need_comma = true;
        if (m_sink && m_length >= flush_threshold)
            flush();
    }

    static constexpr std::size_t flush_threshold = 16384;
    std::string m_out; // bytes [0, m_length) are written; the rest is room
    std::size_t m_length = 0;
    Sink* m_sink = nullptr;
    bool m_need_comma = false;
    FloatStyle m_float_style = FloatStyle::bare_exponent;
    // The pretty layout: on, its indentation unit, the level of the next line, and
    // whether the next value continues a line already begun (after a key, or the
    // first value the caller placed).
    bool m_pretty = false;
    bool m_continues_line = true;
    int m_depth = 0;
    std::string m_indent_unit;
};

// Shortest text that reads back to the same double, always with a decimal point or
// an exponent ("1.0", "0.001", "1e16", "1.5e-7"; "1e+16" in the signed style); returns
// the length written into buffer (at least 32 bytes). Only finite numbers.
std::size_t format_float(double d, char* buffer, FloatStyle style = FloatStyle::bare_exponent);

// Writes a string's JSON form (with quotes) onto out.
void append_escaped(std::string& out, std::string_view s);

// The compact text of a value.
std::string to_text(const Value& v);

} // namespace hv::json
