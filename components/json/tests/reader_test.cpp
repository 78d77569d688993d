/*
 * Pins down how JSON text is read: which input is accepted, the exact wording of each error and
 * the position it reports. Most tests walk a table of inputs, turn each outcome into a string and
 * compare it with the expected one, naming the row through SCOPED_TRACE. They enter through parse
 * for untyped values, from_text for C++ types and from_value for values already parsed. The
 * nesting tests build their input by repetition, and the last one drives TextReader directly,
 * where errors arrive as exceptions instead of results.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/json/codec.hpp"

namespace {

struct Case {
    const char* name;
    std::string text;
    const char* message; // with its position, as displayed
};

TEST(Reader, SyntaxErrorsAndPositions)
{
    const Case cases[] = {
        { "empty", "", "EOF while parsing a value at line 1 column 0" },
        { "blank", "   ", "EOF while parsing a value at line 1 column 3" },
        { "trailing", "{} x", "trailing characters at line 1 column 4" },
        { "second line", "[1,\n 2,\n x]", "expected value at line 3 column 2" },
        { "bad literal", "[tru]", "expected ident at line 1 column 5" },
        { "eof in literal", "nul", "EOF while parsing a value at line 1 column 3" },
        { "list separator", "[1 2]", "expected `,` or `]` at line 1 column 4" },
        { "list trailing comma", "[1,]", "trailing comma at line 1 column 4" },
        { "list eof", "[1", "EOF while parsing a list at line 1 column 2" },
        { "object separator", R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8" },
        { "object trailing comma", R"({"a":1,})", "trailing comma at line 1 column 8" },
        { "object key", "{1:2}", "key must be a string at line 1 column 2" },
        { "object colon", R"({"a" 1})", "expected `:` at line 1 column 6" },
        { "object eof", R"({"a":1)", "EOF while parsing an object at line 1 column 6" },
        { "string eof", R"("abc)", "EOF while parsing a string at line 1 column 4" },
        { "control character", "\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0" },
        { "invalid escape", R"("\q")", "invalid escape at line 1 column 3" },
        { "lone surrogate", R"("\udc00")", "lone leading surrogate in hex escape at line 1 column 7" },
        { "invalid utf-8", "\"\xff\"", "invalid unicode code point at line 1 column 2" },
        { "leading zero", "01", "invalid number at line 1 column 2" },
        { "bare minus", "-x", "invalid number at line 1 column 2" },
        { "bare fraction", "1.e3", "invalid number at line 1 column 3" },
        { "huge", "1e400", "number out of range at line 1 column 5" },
        { "nan token", "NaN", "expected value at line 1 column 1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = hv::json::parse(c.text);
        // A row that parses by mistake ends the whole test here, because error() may only be read
        // when there is no value.
        ASSERT_FALSE(value);
        EXPECT_EQ(value.error().display(), c.message);
    }
}

// Arrays and objects are tried separately, since both must count towards the same limit: 127
// levels parse and 128 fail.
TEST(Reader, NestingLimitIs127)
{
    for (char open : { '[', '{' }) {
        SCOPED_TRACE(open);
        // Wraps a 0 in the given number of containers. For '{' and depth 2 the text is
        // {"a":{"a":0}}.
        auto nest = [&](int depth) {
            std::string text;
            for (int i = 0; i < depth; ++i)
                text += open == '[' ? "[" : R"({"a":)";
            text += "0";
            for (int i = 0; i < depth; ++i)
                text += open == '[' ? "]" : "}";
            return text;
        };
        EXPECT_TRUE(hv::json::parse(nest(127)));
        auto deep = hv::json::parse(nest(128));
        ASSERT_FALSE(deep);
        // Only the message is compared, because the column differs between the two shapes: an
        // array level opens with one byte, an object level with five.
        EXPECT_EQ(deep.error().message, "recursion limit exceeded");
    }
}

TEST(Reader, TypedValues)
{
    // Rows reading different C++ types fit one table because read is a plain function pointer, to
    // which a lambda without captures converts.
    struct TypedCase {
        const char* name;
        std::string (*read)(const std::string&);
        std::string text;
        const char* message;
    };
    auto u8 = [](const std::string& t) { auto r = hv::json::from_text<std::uint8_t>(t); return r ? std::string("ok") : r.error().display(); };
    auto i32 = [](const std::string& t) { auto r = hv::json::from_text<std::int32_t>(t); return r ? std::string("ok") : r.error().display(); };
    auto str = [](const std::string& t) { auto r = hv::json::from_text<std::string>(t); return r ? std::string("ok") : r.error().display(); };
    auto seq = [](const std::string& t) { auto r = hv::json::from_text<std::vector<std::uint8_t>>(t); return r ? std::string("ok") : r.error().display(); };
    auto map = [](const std::string& t) { auto r = hv::json::from_text<std::map<std::string, std::string>>(t); return r ? std::string("ok") : r.error().display(); };
    auto pair = [](const std::string& t) { auto r = hv::json::from_text<std::pair<std::string, bool>>(t); return r ? std::string("ok") : r.error().display(); };
    auto f64 = [](const std::string& t) { auto r = hv::json::from_text<double>(t); return r ? std::string("ok") : r.error().display(); };
    // This reader writes the set back instead of returning "ok", so the row can show that
    // ["b","a","b"] becomes ["a","b"].
    auto set = [](const std::string& t) { auto r = hv::json::from_text<std::set<std::string>>(t); return r ? hv::json::to_text(*r) : r.error().display(); };
    auto keyed = [](const std::string& t) { auto r = hv::json::from_text<std::map<std::uint64_t, int>>(t); return r ? std::string("ok") : r.error().display(); };
    // The position depends on when the mismatch is noticed. A number, string or literal is read to
    // its end first, so 256 for u8 reports column 3. An array or object is refused at its opening
    // bracket, before that byte is counted: {} gives column 0, and " [1]" gives column 1 for the
    // space alone. A pair that is too short is noticed after the closing bracket, one that is too
    // long at the extra element.
    const TypedCase cases[] = {
        { "u8 max", u8, "255", "ok" },
        { "u8 over", u8, "256", "invalid value: integer `256`, expected u8 at line 1 column 3" },
        { "u8 negative", u8, "-1", "invalid value: integer `-1`, expected u8 at line 1 column 2" },
        { "u8 float", u8, "1.5", "invalid type: floating point `1.5`, expected u8 at line 1 column 3" },
        { "u8 whole float", u8, "1.0", "invalid type: floating point `1.0`, expected u8 at line 1 column 3" },
        { "u8 string", u8, R"("1")", "invalid type: string \"1\", expected u8 at line 1 column 3" },
        { "i32 min", i32, "-2147483648", "ok" },
        { "i32 under", i32, "-2147483649", "invalid value: integer `-2147483649`, expected i32 at line 1 column 11" },
        { "string null", str, "null", "invalid type: null, expected a string at line 1 column 4" },
        { "string bool", str, "true", "invalid type: boolean `true`, expected a string at line 1 column 4" },
        { "string array", str, " [1]", "invalid type: sequence, expected a string at line 1 column 1" },
        { "string map", str, "{}", "invalid type: map, expected a string at line 1 column 0" },
        { "string escaped", str, R"("a\"b")", "ok" },
        { "bytes", seq, "[0,255]", "ok" },
        { "bytes element", seq, "[0,256]", "invalid value: integer `256`, expected u8 at line 1 column 6" },
        { "bytes string", seq, R"("hi")", "invalid type: string \"hi\", expected a sequence at line 1 column 4" },
        { "map", map, R"({"a":"1","a":"2"})", "ok" },
        { "map value", map, R"({"a":1})", "invalid type: integer `1`, expected a string at line 1 column 6" },
        { "pair", pair, R"(["a",true])", "ok" },
        { "pair short", pair, R"(["a"])", "invalid length 1, expected a tuple of size 2 at line 1 column 5" },
        { "pair long", pair, R"(["a",true,1])", "trailing characters at line 1 column 11" },
        { "float from integer", f64, "3", "ok" },
        { "float from string", f64, R"("3")", "invalid type: string \"3\", expected f64 at line 1 column 3" },
        { "set in order, repeats once", set, R"(["b","a","b"])", R"(["a","b"])" },
        { "set of the wrong type", set, R"({"a":1})", "invalid type: map, expected a sequence at line 1 column 0" },
        { "unsigned keys", keyed, R"({"10":1,"9":2})", "ok" },
        { "unsigned keys text", keyed, R"({"x":1})", "invalid type: string \"x\", expected u64 at line 1 column 4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(c.text), c.message);
    }
}

// The text form of std::expected is an object with one key, Ok or Err, around the value or the
// error. Names are case-sensitive, and a bare "Ok" without a payload is refused.
TEST(Reader, ExpectedOkErr)
{
    using Outcome = std::expected<std::string, std::uint32_t>;
    struct OutcomeCase {
        const char* text;
        const char* result; // written form, or the error
    };
    // Successful rows are written out again, so the spaces around Err disappear. With two keys the
    // error sits at column 9, the end of "x": the reader wants the closing brace there and finds a
    // comma.
    static const OutcomeCase cases[] = {
        { R"({"Ok":"fine"})", R"({"Ok":"fine"})" },
        { R"( { "Err" : 7 } )", R"({"Err":7})" },
        { R"({"ok":"x"})", "unknown variant `ok`, expected `Ok` or `Err` at line 1 column 5" },
        { R"("Ok")", "invalid type: unit variant, expected newtype variant at line 1 column 4" },
        { R"("Maybe")", "unknown variant `Maybe`, expected `Ok` or `Err` at line 1 column 7" },
        { R"({"Ok":"x","Err":1})", "expected value at line 1 column 9" },
        { "5", "expected value at line 1 column 1" },
        { "[]", "expected value at line 1 column 1" },
        { R"({"Ok":5})", "invalid type: integer `5`, expected a string at line 1 column 7" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto outcome = hv::json::from_text<Outcome>(c.text);
        EXPECT_EQ(outcome ? hv::json::to_text(*outcome) : outcome.error().display(), c.result);
    }

    // From a value: a map needs exactly one key.
    auto two = hv::json::from_value<Outcome>(*hv::json::parse(R"({"Ok":"x","Err":1})"));
    // The same two-key object parses well as an untyped value, so the refusal now comes from the
    // conversion. With no text to point into, the message carries no position, and its wording
    // differs from that of the text path.
    ASSERT_FALSE(two);
    EXPECT_EQ(two.error().display(), "invalid value: map, expected map with a single key");
    auto number = hv::json::from_value<Outcome>(hv::json::Value(5));
    EXPECT_EQ(number.error().display(), "invalid type: integer `5`, expected string or map");
}

} // namespace

// A nesting allowance counts from the reader's current depth rather than from the top of the text,
// and can exceed the usual 127 levels.
TEST(Reader, AllowNestingGivesAValueRoomBelowTheCurrentDepth)
{
    // The innermost array is empty, so nest(2) is [[]] and the depth equals the number of opening
    // brackets.
    auto nest = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // Inside two arrays, a value allowed 140 levels may reach depth 142, not 143.
    for (int inner : { 140, 141 }) {
        SCOPED_TRACE(inner);
        const std::string text = "[[" + nest(inner) + "]]";
        hv::json::TextReader reader(text);
        try {
            reader.enter();
            reader.enter();
            // Two levels are already open, so 140 more put the limit at 142. The inner text of 140
            // arrays just reaches it, and that of 141 would need 143.
            int limit = reader.allow_nesting(140);
            reader.skip_value();
            reader.restore_depth_limit(limit);
            // Reached only if nothing was thrown, so 141 levels passing by mistake fail here,
            // while 140 levels being refused fail in the handler.
            EXPECT_EQ(inner, 140);
        } catch (const hv::json::Error& error) {
            EXPECT_EQ(inner, 141);
            EXPECT_EQ(error.message, "recursion limit exceeded");
        }
    }
    // The allowance never lowers the limit, and once restored the old one holds again.
    const std::string text = "[" + nest(127) + "]";
    hv::json::TextReader reader(text);
    int limit = reader.allow_nesting(1);
    // allow_nesting returns the limit that was in force before the call, which is the value
    // restore_depth_limit has to be given.
    EXPECT_EQ(limit, hv::json::TextReader::max_depth);
    reader.restore_depth_limit(limit);
    // One array around 127 makes 128 levels, one more than the restored limit admits.
    EXPECT_THROW(reader.skip_value(), hv::json::Error);
}
