/*
 * Pins the JSON text of workbooks, books, changes and clipboard entries, both as written and as
 * read back. The table-driven tests hold a label, an input text and one expected string, which is
 * either the text written again after reading or the exact error message, so a changed message
 * fails like a changed format. The last test serialises a shared fixture, rewrites that JSON into
 * other accepted shapes through the helpers above it, and requires each shape to read back as an
 * equal workbook. It ends by handing all the collected texts to Python's JSON parser.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "hv/base/ascii.hpp"
#include "hv/json/testing.hpp"
#include "hv/json/value.hpp"
#include "hv/sheet/workbook.hpp"
#include "support.hpp"

namespace hv::sheet {
namespace {

using json::testing::Case;
using testing::expect_bytes;
using testing::round_trip;

// Text of a sheet with a name and otherwise default members, in the order the writer emits them.
// It serves as input and as expected output, so a new sheet member has to be added here too.
const std::string new_sheet = R"({"name":"Sheet1","cells":[],"col_widths":{},"freeze":[0,0],"filter":null,"charts":[],"merges":[],"conditional":[],"pivots":[]})";
// Text of Range { { 0, 1 }, { 9, 1 } }: rows 0 to 9 of column 1.
const std::string total_range = R"({"start":{"row":0,"col":1},"end":{"row":9,"col":1}})";

TEST(WorkbookRecords, NewWorkbook)
{
    const std::string text = R"({"sheets":[)" + new_sheet + R"(],"names":{},"now_us":0,"generation":0,"undo":[],"redo":[]})";
    expect_bytes(Workbook::with_sheet("Sheet1"), text);
    EXPECT_EQ(Workbook::with_sheet("Sheet1").book(), (Book { { Sheet { .name = "Sheet1" } }, {} }));

    // Just `sheets` is required; absent later members take defaults, in the object form and in the
    // array form alike. So "[[sheet]]" reads as a whole workbook while "[]" fails. Null does not
    // count as absent: `names` and `undo` refuse it. `now_us` is signed and accepts -5, whereas
    // `generation` is unsigned and refuses -1.
    const Case cases[] = {
        { "sheets only", R"({"sheets":[)" + new_sheet + "]}", text },
        { "one element", "[[" + new_sheet + "]]", text },
        { "no sheets", "{}", "missing field `sheets`" },
        { "empty sheets", R"({"sheets":[]})", R"({"sheets":[],"names":{},"now_us":0,"generation":0,"undo":[],"redo":[]})" },
        { "zoom ignored", R"({"zoom":3,"sheets":[]})", R"({"sheets":[],"names":{},"now_us":0,"generation":0,"undo":[],"redo":[]})" },
        { "names twice", R"({"sheets":[],"names":{},"names":{}})", "duplicate field `names`" },
        { "names null", R"({"sheets":[],"names":null})", "invalid type: null, expected a map" },
        { "now_us negative", R"({"sheets":[],"now_us":-5})", R"({"sheets":[],"names":{},"now_us":-5,"generation":0,"undo":[],"redo":[]})" },
        { "generation -1", R"({"sheets":[],"generation":-1})", "invalid value: integer `-1`, expected u64" },
        { "generation 1.5", R"({"sheets":[],"generation":1.5})", "invalid type: floating point `1.5`, expected u64" },
        { "undo null", R"({"sheets":[],"undo":null})", "invalid type: null, expected a sequence" },
        { "empty array", "[]", "invalid length 0, expected struct Workbook with 6 elements" },
        { "seven elements", "[[],{},0,0,[],[],1]", "invalid length 7, expected 6 elements in sequence" },
        { "not a workbook", "\"x\"", R"(invalid type: string "x", expected struct Workbook)" },
    };
    // The trace adds the case's label to a failure, which would otherwise show just the two
    // strings.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Workbook>(c.text), c.result);
    }
}

TEST(WorkbookRecords, NamesAndBooks)
{
    Workbook workbook = Workbook::with_sheet("Sheet1");
    // The two keys differ in case alone and must stay separate entries. They are inserted in the
    // reverse of the expected order, so the check below shows that the text follows byte order,
    // "T" (0x54) before "t" (0x74), and not insertion order.
    workbook.names["total"] = { "Sheet1", Range { { 0, 0 }, { 0, 0 } } };
    workbook.names["Total"] = { "Sheet1", Range { { 0, 1 }, { 9, 1 } } };
    EXPECT_EQ(json::to_text(workbook.names),
        R"({"Total":["Sheet1",)" + total_range + R"(],"total":["Sheet1",{"start":{"row":0,"col":0},"end":{"row":0,"col":0}}]})");
    NameMap one = { { "Total", { "Sheet1", Range { { 0, 1 }, { 9, 1 } } } } };
    expect_bytes(one, R"({"Total":["Sheet1",)" + total_range + "]}");

    const std::string book = R"({"sheets":[],"names":{}})";
    // Unlike Workbook, Book requires both members, so "[[]]" fails here. Repetition is treated in
    // two ways: a record member given twice is an error, but a key given twice inside the `names`
    // map keeps the last entry, here sheet "B" with cell 1,1. Ranges given as arrays are written
    // back as objects.
    const Case cases[] = {
        { "book", book, book },
        { "array", "[[],{}]", book },
        { "name twice", R"({"sheets":[],"names":{"Total":["A",[[0,0],[0,0]]],"Total":["B",[[1,1],[1,1]]]}})",
            R"({"sheets":[],"names":{"Total":["B",{"start":{"row":1,"col":1},"end":{"row":1,"col":1}}]}})" },
        { "no sheets", R"({"names":{}})", "missing field `sheets`" },
        { "no names", R"({"sheets":[]})", "missing field `names`" },
        { "sheets twice", R"({"sheets":[],"sheets":[],"names":{}})", "duplicate field `sheets`" },
        { "one element", "[[]]", "invalid length 1, expected struct Book with 2 elements" },
        { "three elements", "[[],{},1]", "invalid length 3, expected 2 elements in sequence" },
        { "not a book", "1", "invalid type: integer `1`, expected struct Book" },
        { "names not a map", R"({"sheets":[],"names":[]})", "invalid type: sequence, expected a map" },
        { "entry not an array", R"({"sheets":[],"names":{"T":"A1"}})", R"(invalid type: string "A1", expected a tuple of size 2)" },
        { "entry of one", R"({"sheets":[],"names":{"T":["S"]}})", "invalid length 1, expected a tuple of size 2" },
        { "entry of three", R"({"sheets":[],"names":{"T":["S",[[0,0],[0,0]],1]}})", "invalid length 3, expected 2 elements in sequence" },
        { "sheet name not text", R"({"sheets":[],"names":{"T":[1,[[0,0],[0,0]]]}})", "invalid type: integer `1`, expected a string" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Book>(c.text), c.result);
    }
}

TEST(WorkbookRecords, BookEquality)
{
    Workbook workbook = testing::fixture_workbook();
    EXPECT_TRUE(workbook.book().eq(workbook.book()));

    // Indexing sheets[1] below needs a fixture with at least two sheets.
    Book zero = workbook.book();
    Book negative_zero = zero;
    zero.sheets[1].cells[Cell { 5, 5 }] = CellData { Input(Value::number(0.0)), Value::number(0.0), Style {} };
    // The inputs are equal and just the computed value differs, 0.0 against -0.0. The == operator
    // on doubles treats these as equal, so `eq` has to be stricter than numeric comparison.
    negative_zero.sheets[1].cells[Cell { 5, 5 }] = CellData { Input(Value::number(0.0)), Value::number(-0.0), Style {} };
    EXPECT_FALSE(zero.eq(negative_zero));

    Book lower = workbook.book();
    // Copied before `lower` is changed, so `upper` stays equal to the fixture's book and is the
    // reference for the remaining checks.
    Book upper = lower;
    lower.names.erase("Total");
    // Same target under a key that differs in case alone, which must be enough to make the books
    // unequal.
    lower.names["tOtal"] = workbook.names.at("Total");
    EXPECT_FALSE(lower.eq(upper));

    Book more = upper;
    more.sheets.push_back(Sheet { .name = "Extra" });
    EXPECT_FALSE(more.eq(upper));
    // Neither the clock nor the histories belong to the book.
    workbook.now_us += 1;
    workbook.undo.clear();
    EXPECT_TRUE(workbook.book().eq(upper));
}

TEST(WorkbookRecords, Changes)
{
    // Cell 0,0 goes from no value to the number 1. A missing cell is std::nullopt, written as
    // null, which is distinct from a cell holding the empty value.
    Change first_entry { Change::Cells { 0, { { Cell { 0, 0 }, std::nullopt } }, { { Cell { 0, 0 }, CellData { Input(Value::number(1)), Value::number(1), Style {} } } } } };
    const std::string text = to_text(first_entry);
    // Just the prefix is spelled out: it fixes the variant wrapper, the member order and the
    // [cell, data] pairs, and stops where the cell's own form begins.
    EXPECT_TRUE(text.starts_with(R"({"Cells":{"sheet":0,"before":[[{"row":0,"col":0},null]],"after":[[{"row":0,"col":0},{"input":)")) << text;
    expect_bytes(first_entry, text);
    auto read = from_text<Change>(text);
    // A fatal assertion, because the lines after it dereference the result.
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, first_entry);
    EXPECT_FALSE(std::get<Change::Cells>(read->data).before[0].second.has_value());

    // A cell without a style member; the case that uses it expects the same text back, so a
    // default style is left out when writing.
    const std::string cell = R"({"input":{"Value":{"t":"empty"}},"value":{"t":"empty"}})";
    const std::string book = R"({"sheets":[],"names":{}})";
    // A change is an object with a single member named after its variant, and the body may be an
    // object or an array. The pairs in `before` and `after` form a list, not a map: cell 1,0
    // listed twice, around cell 0,0, comes back twice in the same order. When several members are
    // missing, the first in declared order is reported, so an empty `Cells` body names `sheet`.
    const Case cases[] = {
        { "members out of order", R"({"Cells":{"after":[],"before":[],"sheet":2}})", R"({"Cells":{"sheet":2,"before":[],"after":[]}})" },
        { "note ignored", R"({"Cells":{"sheet":1,"note":"x","before":[],"after":[]}})", R"({"Cells":{"sheet":1,"before":[],"after":[]}})" },
        { "pairs kept as listed", R"({"Cells":[0,[[[1,0],null],[[0,0],)" + cell + R"(],[[1,0],null]],[]]})",
            R"({"Cells":{"sheet":0,"before":[[{"row":1,"col":0},null],[{"row":0,"col":0},)" + cell + R"(],[{"row":1,"col":0},null]],"after":[]}})" },
        { "book as array", R"({"Book":[)" + book + "," + book + "]}", R"({"Book":{"before":)" + book + R"(,"after":)" + book + "}}" },
        { "string", R"("Cells")", "invalid type: unit variant, expected struct variant" },
        { "unknown string", R"("Cell")", "unknown variant `Cell`, expected `Cells` or `Book`" },
        { "unknown name", R"({"cells":{}})", "unknown variant `cells`, expected `Cells` or `Book`" },
        { "no member", "{}", "invalid value: map, expected map with a single key" },
        { "two members", R"({"Cells":{},"Book":{}})", "invalid value: map, expected map with a single key" },
        { "number", "3", "invalid type: integer `3`, expected string or map" },
        { "value not a record", R"({"Cells":3})", "invalid type: integer `3`, expected struct variant Change::Cells" },
        { "missing after", R"({"Cells":{"sheet":0,"before":[]}})", "missing field `after`" },
        { "missing sheet first", R"({"Cells":{}})", "missing field `sheet`" },
        { "book missing before", R"({"Book":{"after":)" + book + "}}", "missing field `before`" },
        { "sheet twice", R"({"Cells":{"sheet":0,"sheet":0,"before":[],"after":[]}})", "duplicate field `sheet`" },
        { "cells of two", R"({"Cells":[0,[]]})", "invalid length 2, expected struct variant Change::Cells with 3 elements" },
        { "book of one", R"({"Book":[)" + book + "]}", "invalid length 1, expected struct variant Change::Book with 2 elements" },
        { "cells of four", R"({"Cells":[0,[],[],1]})", "invalid length 4, expected 3 elements in sequence" },
        { "book of three", R"({"Book":[)" + book + "," + book + "," + book + "]}", "invalid length 3, expected 2 elements in sequence" },
        { "sheet negative", R"({"Cells":[-1,[],[]]})", "invalid value: integer `-1`, expected u64" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Change>(c.text), c.result);
    }
}

TEST(WorkbookRecords, Clipboard)
{
    expect_bytes(std::optional<ClipEntry>(), "null");
    // A 1 by 1 clip whose single cell is absent, hence one null in `cells`. The entry itself is
    // written as a five-element array, while the clip and range inside it are objects.
    ClipEntry one_empty { 0, Clip { Cell { 3, 4 }, 1, 1, { std::nullopt } }, false, Range { { 3, 4 }, { 3, 4 } }, "\n" };
    const std::string text = R"([0,{"origin":{"row":3,"col":4},"rows":1,"cols":1,"cells":[null]},false,{"start":{"row":3,"col":4},"end":{"row":3,"col":4}},"\n"])";
    expect_bytes(std::optional(one_empty), text);

    // One row and one column but no cells: reading does not compare the length of `cells` with
    // `rows` times `cols`.
    const std::string clip = R"({"origin":[0,0],"rows":1,"cols":1,"cells":[]})";
    const std::string range = "[[0,0],[0,0]]";
    // A clipboard entry is a tuple, so it has no object form and needs exactly five elements; the
    // cut flag must be a real boolean, not 1. Null reads as no entry.
    const Case entries[] = {
        { "cut", "[2," + clip + ",true," + range + R"(,"a\tb"])",
            R"([2,{"origin":{"row":0,"col":0},"rows":1,"cols":1,"cells":[]},true,{"start":{"row":0,"col":0},"end":{"row":0,"col":0}},"a\tb"])" },
        { "null", "null", "null" },
        { "four", "[0," + clip + ",true," + range + "]", "invalid length 4, expected a tuple of size 5" },
        { "six", "[0," + clip + ",true," + range + R"(,"",1])", "invalid length 6, expected 5 elements in sequence" },
        { "object", R"({"sheet":0})", "invalid type: map, expected a tuple of size 5" },
        { "cut flag", "[0," + clip + ",1," + range + R"(,""])", "invalid type: integer `1`, expected a boolean" },
        { "text", "[0," + clip + ",true," + range + ",1]", "invalid type: integer `1`, expected a string" },
    };
    for (const auto& c : entries) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<std::optional<ClipEntry>>(c.text), c.result);
    }

    // 4294967296 is 2^32, one past the largest u32, so it must be refused and not wrapped to 0. A
    // repeated member is reported as soon as it is met, before the missing `origin`.
    const Case clips[] = {
        { "array", R"([[0,0],0,0,[null]])", R"({"origin":{"row":0,"col":0},"rows":0,"cols":0,"cells":[null]})" },
        { "no rows", R"({"origin":[0,0],"cols":1})", "missing field `rows`" },
        { "cols twice", R"({"cols":1,"cols":1})", "duplicate field `cols`" },
        { "three", "[[0,0],1,1]", "invalid length 3, expected struct Clip with 4 elements" },
        { "five", "[[0,0],1,1,[],1]", "invalid length 5, expected 4 elements in sequence" },
        { "not a clip", "true", "invalid type: boolean `true`, expected struct Clip" },
        { "cells null", R"({"origin":[0,0],"rows":1,"cols":1,"cells":null})", "invalid type: null, expected a sequence" },
        { "rows too large", R"({"origin":[0,0],"rows":4294967296,"cols":1,"cells":[]})", "invalid value: integer `4294967296`, expected u32" },
    };
    for (const auto& c : clips) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Clip>(c.text), c.result);
    }
}

// How the fixture's text is rewritten before reading it back.
enum class Form { SortedMembers, UnknownMembers, Arrays };

// Recognises a variant wrapper such as {"Cells":{...}} by its single capitalised key. A map
// holding one entry, such as {"Total":[...]}, looks the same, so callers must tell maps apart by
// other means. The size test comes first because begin() is dereferenced after it.
bool is_union(const json::Object& object)
{
    return object.size() == 1 && !object.begin()->key.empty() && ascii::is_upper(object.begin()->key[0]);
}

// Rebuilds the tree from the leaves up in the requested form. `map` says that the keys of this
// object are data, not member names; it applies to this level alone and is decided by the parent.
json::Value rewrite(const json::Value& value, Form form, bool map = false)
{
    if (auto* array = value.if_array()) {
        json::Array out;
        for (auto& element : *array)
            out.push_back(rewrite(element, form));
        return json::Value(std::move(out));
    }
    auto* object = value.if_object();
    if (!object)
        return value;
    std::vector<json::Member> members;
    for (auto& member : *object) {
        // These members hold maps. Adding "note" to one would create an entry, and turning one
        // into an array would lose its keys.
        bool inner_map = member.key == "names" || member.key == "col_widths" || member.key == "hidden";
        members.push_back({ member.key, rewrite(member.value, form, inner_map) });
    }
    bool record = !map && !is_union(*object);
    // Sorting applies to every object, wrappers included. In the other two forms, maps and
    // wrappers keep their keys and order, though the values inside them have already been
    // rewritten.
    if (form == Form::SortedMembers || !record)
        return json::Value(form == Form::SortedMembers ? json::Object::from_members(std::move(members)) : json::Object::unsorted(std::move(members)));
    if (form == Form::UnknownMembers) {
        // One unknown member goes first and one last. The first holds an array with an object in
        // it, so a reader has to skip a whole nested value, not just one token.
        members.insert(members.begin(), { "note", json::Value(json::Array { 1, json::Value(json::Object { { "t", "x" } }) }) });
        members.push_back({ "zz", json::Value() });
        return json::Value(json::Object::unsorted(std::move(members)));
    }
    // The array form is positional, so the members must still be in the writer's order:
    // {"row":1,"col":0} becomes [1,0].
    json::Array fields;
    for (auto& member : members)
        fields.push_back(std::move(member.value));
    // For example, {"t":"empty"} becomes ["empty",null].
    if (fields.size() == 1 && object->begin()->key == "t")
        fields.push_back(json::Value()); // the empty value's array form holds its null payload
    return json::Value(std::move(fields));
}

// Whether Python's json module reads every text (each on a line of its own).
bool python_reads(const std::vector<std::string>& texts)
{
    // A writable array, because mkstemp replaces the X characters in place with the name it chose.
    char path[] = "/tmp/hv_sheet_json_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return false;
    // The descriptor is not needed further, as the stream below opens the file by name.
    close(fd);
    {
        // The enclosing block destroys the stream, which flushes and closes the file before Python
        // opens it.
        std::ofstream out(path);
        for (auto& text : texts)
            out << text << '\n';
    }
    // The line break after the import is a real one inside the shell's single quotes; Python does
    // not allow `for` after a semicolon on the same line. A text that fails to parse raises an
    // exception and gives a non-zero exit status.
    std::string command = std::string("/usr/bin/python3 -c 'import json,sys\nfor line in open(sys.argv[1], encoding=\"utf-8\"): json.loads(line)' ") + path;
    // A missing interpreter also gives a non-zero status, so the answer is then false, as for
    // unreadable text.
    int status = std::system(command.c_str());
    unlink(path);
    return status == 0;
}

TEST(WorkbookRecords, FixtureRoundTrip)
{
    Workbook workbook = testing::fixture_workbook();
    const std::string text = to_text(workbook);
    // Ties the digest of a workbook to its written text, so any change in the text form changes
    // the digest as well.
    EXPECT_EQ(digest(workbook), testing::digest_of_text(text));

    auto read = from_text<Workbook>(text);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(to_text(*read), text);
    EXPECT_TRUE(read->book().eq(workbook.book()));
    // Covers more than the book comparison before it, including the clock and the undo and redo
    // lists.
    EXPECT_EQ(*read, workbook);
    EXPECT_EQ(read->undo.size(), 80u);

    // Parsed into a generic tree, with no workbook type involved, so that `rewrite` can reshape
    // it.
    json::TextReader reader(text);
    json::Value content = reader.parse_content();
    std::vector<std::string> texts = { text };
    for (Form form : { Form::SortedMembers, Form::UnknownMembers, Form::Arrays }) {
        SCOPED_TRACE(static_cast<int>(form));
        std::string rewritten = json::to_text(rewrite(content, form));
        // Guards against a rewrite that changes nothing, which would make the checks below pass
        // without testing the form.
        EXPECT_NE(rewritten, text);
        auto again = from_text<Workbook>(rewritten);
        ASSERT_TRUE(again) << again.error().display();
        EXPECT_EQ(*again, workbook);
        // Reads the same text by the second route, from an already parsed tree instead of directly
        // from text; both must give the same workbook.
        json::TextReader buffered(rewritten);
        auto from_buffer = from_json<Workbook>(buffered.parse_content());
        ASSERT_TRUE(from_buffer) << from_buffer.error().display();
        EXPECT_EQ(*from_buffer, workbook);
        texts.push_back(rewritten);
    }

    std::optional<ClipEntry> clip = testing::fixture_clip();
    const std::string clip_text = to_text(clip);
    EXPECT_EQ(digest(clip), testing::digest_of_text(clip_text));
    EXPECT_EQ(round_trip<std::optional<ClipEntry>>(clip_text), clip_text);
    // Python therefore gets five texts: the original, its three rewritten forms and the clipboard
    // entry.
    texts.push_back(clip_text);
    EXPECT_TRUE(python_reads(texts));
}

} // namespace
} // namespace hv::sheet
