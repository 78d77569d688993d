// The record options beyond field lists: array-only records, nesting allowances,
// newtypes, enumeration wording, keyed containers and map forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "hv/json/record.hpp"
#include "hv/json/testing.hpp"

namespace options {

// Read and written as a bare array, so the field names never reach the text and the order of the
// registered fields decides which element is which. The value 1, 2, 3 becomes [1,2,3].
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};
HV_JSON_DECLARE(Rgb);

// Holds a generic value, but the record also carries a nesting allowance of 200. That allowance
// matters for members that are skipped; the value in body is measured from its own start instead.
struct Roomy {
    hv::json::Value body;
};
HV_JSON_DECLARE(Roomy);

// Has the same shape as Roomy but no allowance, so it shows the default limit of 127 levels. The
// nesting tests compare the two, so keep their fields alike.
struct Tight {
    hv::json::Value body;
};
HV_JSON_DECLARE(Tight);

// A roomy record, then a plain value: the room ends with the record.
struct Both {
    // Registered before after, and the allowance must be gone once this member has been read. The
    // nesting test places its deep skipped member behind it for that reason.
    Roomy roomy;
    hv::json::Value after;
};
HV_JSON_DECLARE(Both);

// Stands in the text as a plain number. The held type is 64 bits wide, but error messages call it
// usize because the registration names it so.
struct Size {
    std::uint64_t value = 0;
};
HV_JSON_DECLARE(Size);

// One byte read through the record layer: its messages are the plain u8 ones, and an
// array of them never takes the byte arrays' fast path.
struct Octet {
    std::uint8_t value = 0;
};
HV_JSON_DECLARE(Octet);

struct Blob {
    // A default Blob points at an empty vector, not at null. Equality looks through the pointer to
    // the bytes, and the newtype test compares a default Blob with a filled one.
    std::shared_ptr<const std::vector<std::uint8_t>> bytes = std::make_shared<const std::vector<std::uint8_t>>();
};
HV_JSON_DECLARE(Blob);

// Registered with identifier_wording, which changes only what is said about input of the wrong
// type. The accepted forms, a string or an object with one key, are the same as for an enum
// without it.
enum class Side : std::uint8_t { Left, Right };
HV_JSON_DECLARE_ENUM(Side);

// A checked map and an optional size.
struct Ledger {
    std::map<std::uint32_t, std::uint32_t> doubled; // each value twice its key
    // The integer name given at registration reaches through the optional: -1 is refused as not
    // being a usize, while null reads as absent.
    std::optional<std::uint64_t> pick;
};
HV_JSON_DECLARE(Ledger);

// A union one of whose alternatives writes and reads its members itself: a list of
// words held as "w0", "w1", ... after the tag.
struct Words {
    std::vector<std::string> words;
    friend bool operator==(const Words&, const Words&) = default;
};
// Writes only the members. The object around them and the tag come from the union that holds the
// words, so opening an object here would nest one too many. The words "z", "y" give
// "w0":"z","w1":"y".
void json_write_content(hv::json::Writer& w, const Words& v)
{
    for (std::size_t i = 0; i < v.words.size(); ++i) {
        w.key("w" + std::to_string(i));
        w.string(v.words[i]);
    }
}
// The value-tree counterpart of json_write_content. It appends to the list it is given and must
// use the same names as the writer, or the text and the value form of one union would disagree.
void json_content_members(const Words& v, std::vector<hv::json::Member>& members)
{
    for (std::size_t i = 0; i < v.words.size(); ++i)
        members.push_back({ "w" + std::to_string(i), hv::json::Value(v.words[i]) });
}
// Receives the content that is left once the union has taken its tag. It appends to v, so v must
// start empty if it is to hold just the words that were read.
void json_read_content(hv::json::ValueReader j, Words& v)
{
    // The array form of the union hands over a sequence rather than an object, which gives a null
    // pointer here. The call to fail has to leave the function, because the loop below
    // dereferences object.
    auto* object = j->if_object();
    if (!object)
        hv::json::fail("words come as an object");
    // Member names are not checked: the words take the order in which the object yields its
    // members.
    for (auto& member : *object) {
        if (!member.value.is_string())
            hv::json::fail("a word is a string");
        // Copies the string, so the buffered content keeps its own.
        v.words.push_back(member.value.as_string());
    }
}
// An ordinary record alternative, placed beside Words so that one union mixes generated content
// with content that reads and writes itself.
struct Count {
    std::uint32_t n = 0;
};
// Leaves tags_by_index out, so a numeric tag at the top of a document is refused. Indexed differs
// from it in that option.
struct Said {
    std::variant<Count, Words> value;
};
// The same alternatives, named by index wherever read.
struct Indexed {
    // The index is the position in the registered list of alternatives: 0 is count and 1 is words.
    // Reordering that list changes what a numeric tag means.
    std::variant<Count, Words> value;
};
HV_JSON_DECLARE(Indexed);
// One declaration of Count serves both unions, and its registered name stays Said::Count in
// either. Words has no such line, since the three functions above do its reading and writing.
HV_JSON_DECLARE_VARIANT(Count);
HV_JSON_DECLARE(Said);

// Floats whose NaN, written as null, reads back.
struct Samples {
    double first = 0;
    // The null rule reaches through both vectors to the numbers but not to the lists themselves:
    // [[1,null],[]] is accepted, while a null in place of the whole grid is refused as not being a
    // sequence.
    std::vector<std::vector<double>> grid;
    // Null has two meanings here. In place of the list it means absent, and the member is then
    // left out when written; inside the list it is a NaN element.
    std::optional<std::vector<double>> extra;
};
HV_JSON_DECLARE(Samples);

// Unsigned keys in a vector of pairs, ascending.
class Sparse {
public:
    std::size_t size() const { return m_entries.size(); }
    // Runs the const overload of find, which gives the end iterator for a key that is not there.
    bool contains(std::uint32_t key) const { return find(key) != m_entries.end(); }
    // Keeps each key at most once: a key already present has its value replaced where it stands,
    // so the last repeat wins. Reading "3":"a" and then "3":"b" leaves 3 with "b".
    void insert(std::uint32_t key, std::string value)
    {
        // This search also makes the ordered insertion below sound. Once the key is known to be
        // absent, comparing pairs is settled by the keys alone. With keys 3 and 9 held, 5 goes in
        // before 9.
        auto at = find(key);
        if (at != m_entries.end())
            at->second = std::move(value);
        else
            m_entries.insert(std::lower_bound(m_entries.begin(), m_entries.end(), std::pair(key, std::string())), { key, std::move(value) });
    }
    // Visits the pairs in ascending numeric order, which is the order the text form shows: 9 comes
    // before 10. The callback gets the key and the value as two arguments.
    template <typename F>
    void for_each(F&& f) const
    {
        for (auto& [key, value] : m_entries)
            f(key, value);
    }
    friend bool operator==(const Sparse&, const Sparse&) = default;

private:
    // A linear scan that returns a mutable iterator, so that insert can overwrite the value in
    // place. The const overload below does the same for contains.
    std::vector<std::pair<std::uint32_t, std::string>>::iterator find(std::uint32_t key)
    {
        return std::find_if(m_entries.begin(), m_entries.end(), [&](auto& entry) { return entry.first == key; });
    }
    std::vector<std::pair<std::uint32_t, std::string>>::const_iterator find(std::uint32_t key) const
    {
        return std::find_if(m_entries.begin(), m_entries.end(), [&](auto& entry) { return entry.first == key; });
    }
    // Ascending by key without repeats, which insert maintains. The defaulted equality compares
    // pair by pair, so two maps with the same content are equal only because both keep this order.
    std::vector<std::pair<std::uint32_t, std::string>> m_entries;
};
HV_JSON_DECLARE(Sparse);

// Field order here is element order for Rgb, and the phrase given to as_array appears after
// "expected" in its errors. The allowance of 200 for Roomy includes the record's own object. The
// empty MapForm for Sparse selects the default handling: keys are digits in quotes and a later
// repeat replaces an earlier one.
HV_JSON_RECORD(Rgb, record("Rgb").as_array("an array of length 3"), HV_FIELD(red), HV_FIELD(green), HV_FIELD(blue))
HV_JSON_RECORD(Roomy, record("Roomy").allow_nesting(200), HV_FIELD(body))
HV_JSON_RECORD(Tight, "Tight", HV_FIELD(body))
HV_JSON_RECORD(Both, "Both", HV_FIELD(roomy), HV_FIELD(after))
HV_JSON_NEWTYPE(Size, HV_FIELD(value).number_named("usize"))
HV_JSON_NEWTYPE(Blob, HV_FIELD(bytes))
HV_JSON_NEWTYPE(Octet, HV_FIELD(value))
HV_JSON_ENUM(Side, identifier_wording, { Side::Left, "left" }, { Side::Right, "right" })
HV_JSON_MAP(Sparse, std::uint32_t, std::string, hv::json::MapForm {})

std::string halves(const std::map<std::uint32_t, std::uint32_t>& doubled)
{
    // The map is ordered, so the text names the offending pair with the smallest key, whatever
    // order the input had.
    for (auto& [key, value] : doubled) {
        // For the pair 3 and 5 this compares 5 with 6 and gives "value 5 is not twice 3", which
        // the reader reports as its own error message.
        if (value != 2 * key)
            return "value " + std::to_string(value) + " is not twice " + std::to_string(key);
    }
    // An empty text tells the reader that the value passed; any other text is the reason for
    // refusing it.
    return {};
}

// The check is attached to the field, so it runs on the finished map and not on single entries.
// The cases with a repeated key depend on that.
HV_JSON_RECORD(Ledger, "Ledger",
    HV_FIELD(doubled).check(halves),
    HV_FIELD(pick).number_named("usize"))

HV_JSON_RECORD(Samples, "Samples",
    HV_FIELD(first).null_as_nan(),
    HV_FIELD(grid).null_as_nan(),
    HV_FIELD(extra).null_as_nan().omit_if_absent())

HV_JSON_VARIANT(Count, "Said::Count", HV_FIELD(n))
HV_JSON_TAGGED_UNION(Said, "Said", "kind", &Said::value,
    alternative<Count>("count"),
    alternative<Words>("words"))
HV_JSON_TAGGED_UNION(Indexed, tagged_union("Indexed").tags_by_index(), "kind", &Indexed::value,
    alternative<Count>("count"),
    alternative<Words>("words"))

constexpr hv::json::MapForm json_number_keys { .numbers = hv::json::MapForm::Numbers::JsonNumber };

} // namespace options

namespace {

using hv::json::testing::round_trip;
using hv::json::testing::round_trip_value;

using hv::json::testing::Case;

TEST(RecordOptions, ArrayFormRecordsAreFixedArrays)
{
    // An object is refused before its brace is consumed, hence column 0. In [1,2,3,4] the error
    // points at column 8, the fourth element, because reading from text stops after three and does
    // not count the rest. In [1,2,256] column 8 is the last digit of the bad number.
    const Case text_cases[] = {
        { "exact", "[1,2,3]", "[1,2,3]" },
        { "object", R"({"red":1})", "invalid type: map, expected an array of length 3 at line 1 column 0" },
        { "number", "5", "invalid type: integer `5`, expected an array of length 3 at line 1 column 1" },
        { "short", "[1,2]", "invalid length 2, expected an array of length 3 at line 1 column 5" },
        { "long", "[1,2,3,4]", "trailing characters at line 1 column 8" },
        { "element", "[1,2,256]", "invalid value: integer `256`, expected u8 at line 1 column 8" },
    };
    for (const auto& c : text_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<options::Rgb>(c.text), c.result);
    }
    // From a value tree the length is checked before any element.
    const Case value_cases[] = {
        { "exact", "[1,2,3]", "[1,2,3]" },
        { "object", R"({"red":1})", "invalid type: map, expected an array of length 3" },
        { "short with a bad element", R"(["x",2])", "invalid length 2, expected an array of length 3" },
        { "long", "[1,2,3,4]", "invalid length 4, expected an array of length 3" },
        { "element", "[1,2,-1]", "invalid value: integer `-1`, expected u8" },
    };
    for (const auto& c : value_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip_value<options::Rgb>(c.text), c.result);
    }
    // The value tree uses the array form as well, so no object with colour names appears on either
    // path.
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(options::Rgb { 1, 2, 3 })), "[1,2,3]");
}

TEST(RecordOptions, NestingAllowanceLastsForTheRecordOnly)
{
    // Skipped members are read under the limit in force where they stand; a generic
    // value field would have room of its own (below).
    auto nest = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // Puts the nesting under a name that no record here registers, so the skipping code walks it.
    // Had it gone under body, the separate room of a carried value would apply and the limits
    // below would not be measured.
    auto body = [&](int depth) { return R"({"body":null,"skipped":)" + nest(depth) + "}"; };
    // Counted from the record's own level: its object and 199 arrays inside it.
    EXPECT_TRUE(hv::json::from_text<options::Roomy>(body(199)));
    // This compares the bare message, which has no position, so the test does not depend on the
    // length of the prefix. One object and 200 arrays make 201 levels, one more than allowed.
    EXPECT_EQ(hv::json::from_text<options::Roomy>(body(200)).error().message, "recursion limit exceeded");
    // The default limit of 127 is used up by one object and 126 arrays; the next line adds the
    // 128th level.
    EXPECT_TRUE(hv::json::from_text<options::Tight>(body(126)));
    EXPECT_EQ(hv::json::from_text<options::Tight>(body(127)).error().message, "recursion limit exceeded");

    // The roomy part alone nests 151 levels, more than the default would let through. The skipped
    // member after it must then be back under 127: the outer object and 126 arrays pass, 127
    // arrays do not.
    auto both = [&](int after) { return R"({"roomy":)" + body(150) + R"(,"after":null,"skipped":)" + nest(after) + "}"; };
    EXPECT_TRUE(hv::json::from_text<options::Both>(both(126)));
    EXPECT_EQ(hv::json::from_text<options::Both>(both(127)).error().message, "recursion limit exceeded");
}

// A generic value carried inside a document (free data: a service's state, an event's
// data) may nest 256 levels below where it starts, wherever that is, so any record's
// text fits in it; a document that is itself a generic value keeps the limit of 127.
TEST(RecordOptions, CarriedValuesHaveRoomOfTheirOwn)
{
    auto nest = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // Here the nesting stands under body, a field that exists, so it is read as a carried value.
    auto body = [&](int depth) { return R"({"body":)" + nest(depth) + "}"; };
    // All three depths are more than a skipped member of Tight could have, which stops at 126. The
    // last is the exact limit for a carried value.
    for (int depth : { 127, 200, 256 }) {
        SCOPED_TRACE(depth);
        auto read = hv::json::from_text<options::Tight>(body(depth));
        ASSERT_TRUE(read) << read.error().display();
        // Writing the value back must reproduce the same text, which shows that the deep levels
        // were kept and not just passed over.
        EXPECT_EQ(hv::json::to_text(*read), body(depth));
        EXPECT_TRUE(hv::json::from_text<options::Roomy>(body(depth)));
    }
    // The room ends 256 levels below the value's start, the same in a roomy record and
    // inside enclosing levels.
    auto past = hv::json::from_text<options::Tight>(body(257));
    ASSERT_FALSE(past);
    // The opening {"body": takes 8 characters, so the 257th bracket stands at column 265. The
    // error is raised at that bracket.
    EXPECT_EQ(past.error().display(), "recursion limit exceeded at line 1 column 265");
    EXPECT_EQ(hv::json::from_text<options::Roomy>(body(257)).error().message, "recursion limit exceeded");
    // The second argument is the number of levels already around the document. Even 100 of them
    // take nothing from the 256 levels of the carried value.
    EXPECT_TRUE(hv::json::from_text<options::Tight>(body(256), 100));
    EXPECT_EQ(hv::json::from_text<options::Tight>(body(257), 100).error().message, "recursion limit exceeded");
    // Each of the two values gets a full 256 levels, so the depth used by the first does not
    // shorten the room of the second.
    auto both = [&](int after) { return R"({"roomy":)" + body(256) + R"(,"after":)" + nest(after) + "}"; };
    EXPECT_TRUE(hv::json::from_text<options::Both>(both(256)));
    EXPECT_EQ(hv::json::from_text<options::Both>(both(257)).error().message, "recursion limit exceeded");

    // A generic document keeps the document limit; inside enclosing levels it is carried.
    EXPECT_TRUE(hv::json::from_text<hv::json::Value>(nest(127)));
    EXPECT_EQ(hv::json::from_text<hv::json::Value>(nest(128)).error().message, "recursion limit exceeded");
    // A single enclosing level is enough to change the rule, from 127 for a whole document to 256
    // for a carried value.
    EXPECT_TRUE(hv::json::from_text<hv::json::Value>(nest(256), 1));
    EXPECT_EQ(hv::json::from_text<hv::json::Value>(nest(257), 1).error().message, "recursion limit exceeded");
    // Enclosing levels count against the document limit as the larger document's would.
    EXPECT_TRUE(hv::json::from_text<options::Tight>(R"({"body":null,"skipped":)" + nest(100) + "}", 26));
    // With 26 levels around it, the object and 100 arrays come to 127 and are read. With 27 the
    // total is 128 and the read fails.
    EXPECT_EQ(hv::json::from_text<options::Tight>(R"({"body":null,"skipped":)" + nest(100) + "}", 27).error().message,
        "recursion limit exceeded");
}

TEST(RecordOptions, NewtypesAreTheirFieldsValue)
{
    // A negative integer is the right kind of input with a bad value, so it is an "invalid value",
    // while a fraction, a string or an object is an "invalid type". The object case also shows
    // that the field name value is no accepted spelling.
    const Case cases[] = {
        { "number", "5", "5" },
        { "negative", "-1", "invalid value: integer `-1`, expected usize at line 1 column 2" },
        { "fraction", "1.5", "invalid type: floating point `1.5`, expected usize at line 1 column 3" },
        { "text", R"("5")", "invalid type: string \"5\", expected usize at line 1 column 3" },
        { "object", R"({"value":5})", "invalid type: map, expected usize at line 1 column 0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<options::Size>(c.text), c.result);
    }
    EXPECT_EQ(round_trip_value<options::Size>("-1"), "invalid value: integer `-1`, expected usize");
    EXPECT_EQ(hv::json::to_value(options::Size { 7 }), hv::json::Value(7));

    // A value behind a shared pointer is written as the value and compared by value.
    EXPECT_EQ(round_trip<options::Blob>("[1,2]"), "[1,2]");
    // One Blob comes from text and the other from a value tree, so each owns its own vector. The
    // pointers must differ, or the equality below would also hold for a plain pointer comparison.
    auto a = hv::json::from_text<options::Blob>("[1,2]");
    auto b = hv::json::from_value<options::Blob>(*hv::json::parse("[1,2]"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->bytes, b->bytes);
    EXPECT_EQ(*a, *b);
    EXPECT_FALSE(*a == (options::Blob {}));
}

TEST(RecordOptions, IdentifierWordingNamesTheWrongType)
{
    // The number and the array get "expected variant identifier", where an enum registered without
    // this wording reports "expected value" for a number in text. A closing brace starts no value
    // at all, so the option does not affect that case. The object form is accepted but written
    // back as a bare string.
    const Case cases[] = {
        { "tag", R"("left")", R"("left")" },
        { "object form", R"({"right":null})", R"("right")" },
        { "number", "5", "invalid type: integer `5`, expected variant identifier at line 1 column 1" },
        { "array", "[]", "invalid type: sequence, expected variant identifier at line 1 column 0" },
        { "no value", "}", "expected value at line 1 column 1" },
        { "unknown", R"("up")", "unknown variant `up`, expected `left` or `right` at line 1 column 4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<options::Side>(c.text), c.result);
    }
    // From a value tree the same wording applies, and the object form is accepted there too.
    EXPECT_EQ(round_trip_value<options::Side>("true"), "invalid type: boolean `true`, expected variant identifier");
    EXPECT_EQ(round_trip_value<options::Side>(R"({"left":null})"), R"("left")");
}

TEST(RecordOptions, ChecksRefuseAReadValueAtTheReader)
{
    // The refusal is placed at the end of the checked value: in the second case the closing brace
    // of the map is column 24. In the repeat case the pair 2 and 5 would fail, but 4 has replaced
    // 5 by the time the check runs.
    const Case cases[] = {
        { "passes", R"({"doubled":{"1":2,"3":6},"pick":7})", R"({"doubled":{"1":2,"3":6},"pick":7})" },
        { "refused after the value", R"({"doubled":{"1":2,"3":5},"pick":null})", "value 5 is not twice 3 at line 1 column 24" },
        { "array form", R"([{"4":7},null])", "value 7 is not twice 4 at line 1 column 8" },
        { "a later repeat is what is checked", R"({"doubled":{"2":5,"2":4},"pick":null})", R"({"doubled":{"2":4},"pick":null})" },
        { "optional named integer", R"({"doubled":{},"pick":-1})", "invalid value: integer `-1`, expected usize at line 1 column 23" },
        { "optional named integer, wrong type", R"({"doubled":{},"pick":"1"})", "invalid type: string \"1\", expected usize at line 1 column 24" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<options::Ledger>(c.text), c.result);
    }
    // A failed check travels the same way as any other error, so from a value tree it comes
    // without a position.
    EXPECT_EQ(round_trip_value<options::Ledger>(R"({"doubled":{"3":5},"pick":1})"), "value 5 is not twice 3");
    EXPECT_EQ(round_trip_value<options::Ledger>(R"({"doubled":{},"pick":1.5})"), "invalid type: floating point `1.5`, expected usize");
}

TEST(RecordOptions, AlternativesWithContentOfTheirOwn)
{
    // In the second case the tag stands between the two words; both still arrive, and the tag
    // itself is not handed over as a word. The bad word is reported at column 23, the closing
    // brace, because the content is read only after the whole union has been taken in.
    const Case cases[] = {
        { "record alternative", R"({"n":3,"kind":"count"})", R"({"kind":"count","n":3})" },
        { "own content", R"({"w0":"a","kind":"words","w1":"b"})", R"({"kind":"words","w0":"a","w1":"b"})" },
        { "own content, array form", R"(["words",{"x":"c"}])", "words come as an object at line 1 column 19" },
        { "own failure at the union's end", R"({"kind":"words","w0":1})", "a word is a string at line 1 column 23" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<options::Said>(c.text), c.result);
    }
    EXPECT_EQ(round_trip_value<options::Said>(R"({"kind":"words","w0":"a"})"), R"({"kind":"words","w0":"a"})");
    // Built directly instead of read, so this exercises json_content_members without the reader
    // having run first.
    options::Said said { options::Words { { "z", "y" } } };
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(said)), R"({"kind":"words","w0":"z","w1":"y"})");
    // Equality of the union relies on the defaulted comparison in Words; the next line covers two
    // different alternatives.
    EXPECT_EQ(said, said);
    EXPECT_FALSE(said == (options::Said { options::Count { 1 } }));
}

TEST(RecordOptions, NullReadsAsNaNWhereAFloatStands)
{
    // A null that became NaN is written as null again, so these cases compare text. In the array
    // form the missing third element leaves extra absent, and it is then not written. Whole
    // numbers come back with a fraction, 2 as 2.0, since the fields are doubles.
    const Case cases[] = {
        { "nulls everywhere", R"({"first":null,"grid":[[1,null],[]],"extra":[null]})", R"({"first":null,"grid":[[1.0,null],[]],"extra":[null]})" },
        { "absent optional", R"({"first":2,"grid":[],"extra":null})", R"({"first":2.0,"grid":[]})" },
        { "array form", R"([null,[[null]]])", R"({"first":null,"grid":[[null]]})" },
        { "a list is still a list", R"({"first":1,"grid":null})", "invalid type: null, expected a sequence at line 1 column 22" },
        { "rows are lists", R"({"first":1,"grid":[2]})", "invalid type: integer `2`, expected a sequence at line 1 column 20" },
        { "other kinds refused", R"({"first":true,"grid":[]})", "invalid type: boolean `true`, expected f64 at line 1 column 13" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<options::Samples>(c.text), c.result);
        // Expected errors from text contain a position that a value tree cannot give, so only the
        // cases that succeed are repeated through the tree.
        if (c.result.find(" at line") == std::string::npos) {
            EXPECT_EQ(round_trip_value<options::Samples>(c.text), c.result);
        }
    }
    // The refused element sits two lists deep, which shows that numbers inside a nested list still
    // accept only a number or null.
    EXPECT_EQ(round_trip_value<options::Samples>(R"({"first":1,"grid":[[{}]]})"), "invalid type: map, expected f64");
}

TEST(RecordOptions, UnionTagsByIndexWhereverRead)
{
    // With two alternatives, index 2 is an integer out of range and gives "invalid value". A
    // negative or fractional number is not taken as an index at all and gives "invalid type".
    // Whichever way the tag was read, it is written as a name.
    const Case cases[] = {
        { "index in text", R"({"n":3,"kind":0})", R"({"kind":"count","n":3})" },
        { "index in an array", R"([0,5])", R"({"kind":"count","n":5})" },
        { "past the last", R"({"kind":2})", "invalid value: integer `2`, expected variant index 0 <= i < 2 at line 1 column 9" },
        { "negative", R"({"kind":-1})", "invalid type: integer `-1`, expected variant identifier at line 1 column 10" },
        { "fractional", R"({"kind":1.0})", "invalid type: floating point `1.0`, expected variant identifier at line 1 column 11" },
        { "by name still", R"({"kind":"count","n":1})", R"({"kind":"count","n":1})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<options::Indexed>(c.text), c.result);
    }
    EXPECT_EQ(round_trip_value<options::Indexed>(R"({"kind":1,"w0":"a"})"), R"({"kind":"words","w0":"a"})");
    // Said has the same alternatives without the option, so the same number is refused, from a
    // tree here and from text below.
    EXPECT_EQ(round_trip_value<options::Said>(R"({"kind":1,"w0":"a"})"), "invalid type: integer `1`, expected variant identifier");
    EXPECT_EQ(round_trip<options::Said>(R"({"kind":0,"n":1})"), "invalid type: integer `0`, expected variant identifier at line 1 column 9");
}

TEST(MapForm, KeysAndRepeatsFollowTheForm)
{
    using Plain = std::map<std::uint32_t, std::string>;
    using Numbers = hv::json::MapCodec<Plain, options::json_number_keys>;
    using Refusing = hv::json::MapCodec<Plain, hv::json::strict_map_form>;
    // Each case carries the function that reads it, so codecs of different types can share one
    // table.
    struct FormCase {
        const char* name;
        std::string text;
        std::string (*read)(const std::string&); // the map written back, or the error displayed
        std::string result;
    };
    // The argument is used only for its type. The inner lambda captures nothing, so the unary plus
    // can turn it into the plain function pointer that FormCase stores.
    auto via = []<typename C>(C) {
        return +[](const std::string& text) {
            hv::json::TextReader reader(text);
            Plain map;
            try {
                C::read(reader, map);
                // Without this call text left over after the map would go unnoticed, since C::read
                // stops at the closing brace.
                reader.finish();
            } catch (hv::json::Error& error) {
                return error.display();
            }
            hv::json::Writer writer;
            // Writes with the same codec that read the map, so the key form under test covers both
            // directions.
            C::write(writer, map);
            return writer.take();
        };
    };
    auto plain = via(hv::json::Codec<Plain> {});
    auto numbers = via(Numbers {});
    auto refusing = via(Refusing {});
    // With digit keys "007" is 7 and replaces the earlier value, and 4294967296 is one more than
    // 32 bits hold. A JSON-number key follows the JSON grammar, so "01" fails and "1x" breaks off
    // after the 1. The refusing form compares parsed keys but quotes the text: "09" repeats 9 and
    // is stopped at column 13, before its value is read.
    const FormCase cases[] = {
        { "digits, later repeat kept", R"({"7":"a","007":"b","10":"c"})", plain, R"({"7":"b","10":"c"})" },
        { "digits, not a number", R"({"x":"a"})", plain, "invalid type: string \"x\", expected u32 at line 1 column 4" },
        { "digits, past the type", R"({"4294967296":"a"})", plain, "invalid type: string \"4294967296\", expected u32 at line 1 column 13" },
        { "json number", R"({"7":"a"})", numbers, R"({"7":"a"})" },
        { "json number, letters", R"({"x1":"a"})", numbers, "invalid value: expected key to be a number in quotes at line 1 column 5" },
        { "json number, tail", R"({"1x":"a"})", numbers, "EOF while parsing a string at line 1 column 5" },
        { "json number, leading zero", R"({"01":"a"})", numbers, "invalid number at line 1 column 5" },
        { "json number, fraction", R"({"1.5":"a"})", numbers, "invalid type: floating point `1.5`, expected u32 at line 1 column 6" },
        { "json number, negative", R"({"-1":"a"})", numbers, "invalid value: integer `-1`, expected u32 at line 1 column 5" },
        { "repeat refused at its key", R"({"9":"a","09":"b"})", refusing, "duplicate field `09` at line 1 column 13" },
        { "text repeat refused", R"({"9":"a","9":"b"})", refusing, "duplicate field `9` at line 1 column 12" },
        { "not a map", "[]", plain, "invalid type: sequence, expected a map at line 1 column 0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(c.text), c.result);
    }

    // From a value tree JSON-number keys are decimal digits, any other refused alike.
    auto from_value = []<typename C>(C, const char* text) {
        // The codec C is used for reading alone. The map is written through its own default codec,
        // so the expected text shows which numbers were read and not how C spells keys.
        Plain map;
        auto value = hv::json::parse(text);
        try {
            C::read(hv::json::ValueReader(*value), map);
        } catch (hv::json::Error& error) {
            return error.display();
        }
        return hv::json::to_text(hv::json::to_value(map));
    };
    EXPECT_EQ(from_value(Numbers {}, R"({"1.5":"a"})"), "invalid value: expected key to be a number in quotes");
    // The same key is refused when read from text, where the number grammar allows no leading
    // zero.
    EXPECT_EQ(from_value(Numbers {}, R"({"01":"a"})"), R"({"1":"a"})");
    // The tree keeps its keys sorted as text, so "09" is read before "9". The second one is
    // therefore the repeat that gets named, unlike in the text case above.
    EXPECT_EQ(from_value(Refusing {}, R"({"9":"a","09":"b"})"), "duplicate field `9`");
}

TEST(MapForm, DeclaredContainersReadThroughTheSameReader)
{
    // These go through the insert of Sparse rather than that of std::map: the repeated key 3 ends
    // with the later value. A sign is refused because the key type is unsigned.
    const Case cases[] = {
        { "ascending", R"({"9":"a","10":"b"})", R"({"9":"a","10":"b"})" },
        { "later repeat kept", R"({"3":"a","3":"b"})", R"({"3":"b"})" },
        { "bad key", R"({"-3":"a"})", "invalid type: string \"-3\", expected u32 at line 1 column 5" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<options::Sparse>(c.text), c.result);
    }
    // The tree yields "10" before "9", so the keys arrive in descending order. The text expected
    // below holds only if insert puts 9 in front of 10.
    auto sparse = hv::json::from_value<options::Sparse>(*hv::json::parse(R"({"9":"a","10":"b"})"));
    ASSERT_TRUE(sparse);
    EXPECT_EQ(hv::json::to_text(*sparse), R"({"9":"a","10":"b"})");
    // The value form sorts keys as text.
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(*sparse)), R"({"10":"b","9":"a"})");
}

// Byte arrays read through a fast path for plain elements; every text reads, or fails
// with the same message at the same place, as an array of single bytes read one by one.
TEST(RecordOptions, ByteArraysReadAsElementsDo)
{
    // Besides good arrays, the texts cover odd spacing, stray commas, leading zeros, fractions and
    // exponents, values past 255, missing separators, input cut short, wrong element types and
    // characters after the end. A new shortcut in the byte path should get a text here.
    const char* texts[] = { "[]", "[0]", "[0,255,7,10,99,100]", "[ 1 , 2 ]", "[1, 2]", "[1,]", "[,1]", "[01]", "[1.0]",
        "[-1]", "[1e2]", "[256]", "[1000]", "[25 5]", "[1 2]", "[1,2", "[1", "[", "[null]", "[\"1\"]", "[1,2]x", "[3]\n " };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto fast = hv::json::from_text<std::vector<std::uint8_t>>(text);
        auto plain = hv::json::from_text<std::vector<options::Octet>>(text);
        // Stops the test if only one of the two succeeds, because the lines below read the error
        // or the value of both.
        ASSERT_EQ(fast.has_value(), plain.has_value());
        if (!fast) {
            EXPECT_EQ(fast.error().display(), plain.error().display());
            continue;
        }
        std::vector<std::uint8_t> expected;
        // The two vectors have different element types, so the octets are unpacked before the
        // comparison.
        for (const options::Octet& octet : *plain)
            expected.push_back(octet.value);
        EXPECT_EQ(*fast, expected);
    }
}

} // namespace
