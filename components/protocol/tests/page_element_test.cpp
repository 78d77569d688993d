/*
 * Checks how page elements travel between JSON and memory, through text, generic values and
 * positional arrays, and which message each bad input gives. A table of good inputs drives the
 * round-trip test, which reads one form first and measures the others against that element. Tables
 * of bad inputs and of whole lists pin exact messages, so a change in wording, member order or
 * defaults shows up here. Smaller tests cover kind order, equality, writing a list into an open
 * object and copying. The tests share no mutable state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/json/codec.hpp"
#include "hv/protocol/page_element.hpp"

namespace {

using hv::protocol::Elements;
using hv::protocol::PageElement;

// One row per kind: an object form to read (members in another order, defaults left
// out, foreign members), its compact text, its value form, and an array form that
// reads to the same element.
struct KindCase {
    const char* kind;
    const char* object;
    // Expected output in writing order, kind first. A plain member is written even at its default,
    // as with `"gap":0` for the row kind, while an unset optional one is left out, as with a
    // link's style.
    const char* text;
    // Same members as in `text` but sorted by name at every level, so `action` comes before `kind`
    // and, inside it, `fields` before `method`.
    const char* value;
    // Positions follow the member order of `text`, kind first. A null holds the place of an unset
    // optional member, and trailing members with defaults may be dropped: `["spacer","s"]` reads
    // with height 0. A style given as an array works the same way: `lang` is the last of eighteen
    // fields, so setting `size` and `lang` takes 12, sixteen nulls and "en".
    const char* array;
};

// Foreign members are ignored whatever their type: a text element drops `level` and `style`, and
// an image drops `"url":5`. Null counts as absent for an optional member such as a link's style or
// a card's action. Integer kinds appear only inside children, where 1 reads as text and 14 as
// divider; at the top level they are refused. The image width 4294967295 is the largest u32, and
// the text row checks that quotes, backslashes and control characters stay escaped while é and the
// slash are written bare.
const KindCase kind_cases[] = {
    { "heading", R"({"level":2,"text":"Hi","kind":"heading","id":"h"})",
        R"({"kind":"heading","id":"h","text":"Hi","level":2})",
        R"({"id":"h","kind":"heading","level":2,"text":"Hi"})",
        R"(["heading","h","Hi",2])" },
    { "text", R"({"id":"t","text":"a\"b\\c\nd\u0001é/","kind":"text","level":3,"style":7})",
        R"({"kind":"text","id":"t","text":"a\"b\\c\nd\u0001é/"})",
        R"({"id":"t","kind":"text","text":"a\"b\\c\nd\u0001é/"})",
        R"(["text","t","a\"b\\c\nd\u0001é/"])" },
    { "link with style", R"({"kind":"link","url":"/","id":"l","text":"Home","style":{"lang":"en","size":12}})",
        R"({"kind":"link","id":"l","text":"Home","url":"/","style":{"size":12,"lang":"en"}})",
        R"({"id":"l","kind":"link","style":{"lang":"en","size":12},"text":"Home","url":"/"})",
        R"(["link","l","Home","/",[12,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,"en"]])" },
    { "link without style", R"({"kind":"link","id":"a","text":"Home","url":"/","style":null})",
        R"({"kind":"link","id":"a","text":"Home","url":"/"})",
        R"({"id":"a","kind":"link","text":"Home","url":"/"})",
        R"(["link","a","Home","/"])" },
    { "button", R"({"kind":"button","id":"go","text":"Go","action":{"url":"/next","method":"GET"}})",
        R"({"kind":"button","id":"go","text":"Go","action":{"method":"GET","url":"/next","fields":{}}})",
        R"({"action":{"fields":{},"method":"GET","url":"/next"},"id":"go","kind":"button","text":"Go"})",
        R"(["button","go","Go",["GET","/next"],null])" },
    { "input", R"({"kind":"input","id":"q","label":"Search","value":""})",
        R"({"kind":"input","id":"q","label":"Search","value":"","placeholder":""})",
        R"({"id":"q","kind":"input","label":"Search","placeholder":"","value":""})",
        R"(["input","q","Search",""])" },
    { "form", R"({"kind":"form","id":"f","action":{"method":"POST","url":"/send","fields":{"b":"2","A":"1"}},"children":[{"kind":1,"id":"t","text":"x"}]})",
        R"({"kind":"form","id":"f","action":{"method":"POST","url":"/send","fields":{"A":"1","b":"2"}},"children":[{"kind":"text","id":"t","text":"x"}]})",
        R"({"action":{"fields":{"A":"1","b":"2"},"method":"POST","url":"/send"},"children":[{"id":"t","kind":"text","text":"x"}],"id":"f","kind":"form"})",
        R"(["form","f",["POST","/send",{"A":"1","b":"2"}],[[1,"t","x"]]])" },
    { "group", R"({"kind":"group","id":"g","children":[],"gap":4,"style":5,"note":{"x":[1]}})",
        R"({"kind":"group","id":"g","children":[]})",
        R"({"children":[],"id":"g","kind":"group"})",
        R"(["group","g",[]])" },
    { "image plain", R"({"kind":"image","id":"i","source":"logo.png","alt":"Photos","width":64,"height":48,"style":null,"action":null})",
        R"({"kind":"image","id":"i","source":"logo.png","alt":"Photos","width":64,"height":48})",
        R"({"alt":"Photos","height":48,"id":"i","kind":"image","source":"logo.png","width":64})",
        R"(["image","i","logo.png","Photos",64,48])" },
    { "image with action", R"({"kind":"image","id":"i","source":"a.png","alt":"","width":4294967295,"height":0,"action":{"method":"GET","url":"/cat"},"url":5})",
        R"({"kind":"image","id":"i","source":"a.png","alt":"","width":4294967295,"height":0,"action":{"method":"GET","url":"/cat","fields":{}}})",
        R"({"action":{"fields":{},"method":"GET","url":"/cat"},"alt":"","height":0,"id":"i","kind":"image","source":"a.png","width":4294967295})",
        R"(["image","i","a.png","",4294967295,0,null,{"method":"GET","url":"/cat"}])" },
    { "row", R"({"kind":"row","id":"r","children":[]})",
        R"({"kind":"row","id":"r","children":[],"gap":0,"align":"","style":{}})",
        R"({"align":"","children":[],"gap":0,"id":"r","kind":"row","style":{}})",
        R"(["row","r",[]])" },
    { "grid", R"({"children":[{"kind":"spacer","id":"s"}],"columns":3,"kind":"grid","id":"g"})",
        R"({"kind":"grid","id":"g","columns":3,"children":[{"kind":"spacer","id":"s","height":0}],"gap":0,"style":{}})",
        R"({"children":[{"height":0,"id":"s","kind":"spacer"}],"columns":3,"gap":0,"id":"g","kind":"grid","style":{}})",
        R"(["grid","g",3,[["spacer","s"]]])" },
    { "card", R"({"kind":"card","id":"c","children":[],"action":null})",
        R"({"kind":"card","id":"c","children":[],"style":{}})",
        R"({"children":[],"id":"c","kind":"card","style":{}})",
        R"(["card","c",[],{},null])" },
    { "card with action", R"({"kind":"card","action":["GET","/c"],"style":{"radius":8},"id":"c","children":[{"id":"d","kind":14}]})",
        R"({"kind":"card","id":"c","children":[{"kind":"divider","id":"d","style":{}}],"style":{"radius":8},"action":{"method":"GET","url":"/c","fields":{}}})",
        R"({"action":{"fields":{},"method":"GET","url":"/c"},"children":[{"id":"d","kind":"divider","style":{}}],"id":"c","kind":"card","style":{"radius":8}})",
        R"(["card","c",[["divider","d",{}]],[null,null,null,null,null,8],{"method":"GET","url":"/c"}])" },
    { "styled", R"({"kind":"styled","id":"s","text":"","style":{"italic":true,"weight":"bold"}})",
        R"({"kind":"styled","id":"s","text":"","style":{"weight":"bold","italic":true}})",
        R"({"id":"s","kind":"styled","style":{"italic":true,"weight":"bold"},"text":""})",
        R"(["styled","s","",[null,"bold",null,null,null,null,null,null,null,null,null,null,null,null,null,null,true]])" },
    { "thumbnail", R"({"kind":"thumbnail","id":"t","label":"Home","text":"x"})",
        R"({"kind":"thumbnail","id":"t","label":"Home","style":{}})",
        R"({"id":"t","kind":"thumbnail","label":"Home","style":{}})",
        R"(["thumbnail","t","Home",{},null])" },
    { "badge", R"({"kind":"badge","id":"b","text":"New","style":{}})",
        R"({"kind":"badge","id":"b","text":"New","style":{}})",
        R"({"id":"b","kind":"badge","style":{},"text":"New"})",
        R"(["badge","b","New"])" },
    { "divider", R"({"kind":"divider","id":"d"})",
        R"({"kind":"divider","id":"d","style":{}})",
        R"({"id":"d","kind":"divider","style":{}})",
        R"(["divider","d"])" },
    { "icon", R"({"kind":"icon","id":"c","name":"home","label":"Home","action":{"method":"GET","url":"/"}})",
        R"({"kind":"icon","id":"c","name":"home","label":"Home","style":{},"action":{"method":"GET","url":"/","fields":{}}})",
        R"({"action":{"fields":{},"method":"GET","url":"/"},"id":"c","kind":"icon","label":"Home","name":"home","style":{}})",
        R"(["icon","c","home","Home",{},["GET","/"]])" },
    { "spacer", R"({"kind":"spacer","id":"s","height":8193,"style":{"x":1}})",
        R"({"kind":"spacer","id":"s","height":8193})",
        R"({"height":8193,"id":"s","kind":"spacer"})",
        R"(["spacer","s",8193])" },
};

// The element read from `object` is the reference; the written text, the generic value and the
// array must each lead back to it. Comparing elements as well as texts catches a reader that
// accepts another form but fills a member differently.
TEST(PageElement, EveryKindRoundTrips)
{
    for (const auto& c : kind_cases) {
        SCOPED_TRACE(c.kind);
        auto element = hv::json::from_text<PageElement>(c.object);
        // ASSERT leaves the whole test at the first unreadable row, since the lines below
        // dereference the result; later rows then do not run. The streamed `error()` is evaluated
        // only when the assertion fails, so it is not asked of a successful read.
        ASSERT_TRUE(element) << element.error().display();
        EXPECT_EQ(hv::json::to_text(*element), c.text);

        // The value form lists members by name and reads back to the same element.
        auto value = hv::json::to_value(*element);
        EXPECT_EQ(hv::json::to_text(value), c.value);
        auto from_value = hv::json::from_value<PageElement>(value);
        ASSERT_TRUE(from_value) << from_value.error().display();
        // Optional members must come back as absent too: an image without style that returned with
        // an empty one would compare unequal.
        EXPECT_EQ(*from_value, *element);

        // The written text and the array form read to the same element.
        auto from_text = hv::json::from_text<PageElement>(c.text);
        ASSERT_TRUE(from_text);
        EXPECT_EQ(*from_text, *element);
        auto from_array = hv::json::from_text<PageElement>(c.array);
        ASSERT_TRUE(from_array) << from_array.error().display();
        // The array leaves defaults to the reader, so equality here shows that a missing trailing
        // entry gets the same value as in the object form: `["badge","b","New"]` matches the badge
        // whose style is `{}`.
        EXPECT_EQ(*from_array, *element);
    }
}

TEST(PageElement, TheKindsAreDeclaredInOrderAndEqualityTellsThemApart)
{
    // The kind's index is its position: icon 15, spacer 16.
    EXPECT_EQ((PageElement { PageElement::Icon {} }).value.index(), 15u);
    // Spacer is the last of seventeen kinds counted from 0, which agrees with `variant index 0 <=
    // i < 17` in the read errors. A kind inserted earlier would shift both numbers, and integer
    // kinds in children are positions of this sort.
    EXPECT_EQ((PageElement { PageElement::Spacer {} }).value.index(), 16u);
    // A style that is absent differs from one with nothing set.
    PageElement plain { PageElement::Image { .id = "i" } };
    PageElement styled { PageElement::Image { .id = "i", .style = hv::protocol::Style {} } };
    EXPECT_FALSE(plain == styled);
    // An empty style is still written as `{}`, so the difference survives a trip through text; the
    // unset strings and sizes appear as "" and 0.
    EXPECT_EQ(hv::json::to_text(styled), R"({"kind":"image","id":"i","source":"","alt":"","width":0,"height":0,"style":{}})");
}

// One list that must be refused. Numbers are held to type and range: `level` is a u8, so 256 and
// -1 are invalid values, while 2.0 is an invalid type although it is whole.
struct ErrorCase {
    const char* name;
    const char* list; // an element list as JSON text
    const char* message;
};

// Errors met while the text is read carry their own position; errors found in an
// element's buffered content, its children's included, carry the position just past
// the top-level element that holds them.
TEST(PageElement, ReadErrors)
{
    // Columns show which route found the fault. A repeated kind at the top is caught at the second
    // key, column 22, but a repeated `id` is found in buffered content and reported at the closing
    // brace, column 45. When several members are missing, the first in member order is named: a
    // heading without `id` and `level` reports `id`. Array lengths leave out the kind, so
    // `["text","t"]` has length 1. The grandchild row reports column 123, the end of the first
    // element, though the list is never closed: reading stops before the text after it.
    static const ErrorCase cases[] = {
        { "list not an array", "null", "invalid type: null, expected a sequence at line 1 column 4" },
        { "entry not an element", "[null]", "invalid type: null, expected internally tagged enum PageElement at line 1 column 5" },
        { "entry a string", R"(["x"])", R"(invalid type: string "x", expected internally tagged enum PageElement at line 1 column 4)" },
        { "entry a number", "[5]", "invalid type: integer `5`, expected internally tagged enum PageElement at line 1 column 2" },
        { "no kind", R"([{"id":"h","text":"x"}])", "missing field `kind` at line 1 column 22" },
        { "kind misspelt", R"([{"Kind":"text","id":"h","text":"x"}])", "missing field `kind` at line 1 column 36" },
        { "empty array", "[[]]", "missing field `kind` at line 1 column 3" },
        { "repeated kind", R"([{"kind":"text","kind":"text","id":"a","text":"b"}])", "duplicate field `kind` at line 1 column 22" },
        { "unknown kind", R"([{"kind":"Heading"}])",
            "unknown variant `Heading`, expected one of `heading`, `text`, `link`, `button`, `input`, `form`, `group`, `image`, "
            "`row`, `grid`, `card`, `styled`, `thumbnail`, `badge`, `divider`, `icon`, `spacer` at line 1 column 18" },
        { "integer kind at the top", R"([{"kind":1,"id":"t","text":"x"}])", "invalid type: integer `1`, expected variant identifier at line 1 column 10" },
        { "integer kind in an array at the top", R"([[1,"t","x"]])", "invalid type: integer `1`, expected variant identifier at line 1 column 3" },
        { "child kind repeated", R"([{"kind":"group","id":"g","children":[{"kind":"text","kind":"text","id":"t","text":"x"}]}])", "duplicate field `kind` at line 1 column 89" },
        { "child kind unknown, then repeated", R"([{"kind":"group","id":"g","children":[{"kind":"Text","kind":"text"}]}])",
            "unknown variant `Text`, expected one of `heading`, `text`, `link`, `button`, `input`, `form`, `group`, `image`, "
            "`row`, `grid`, `card`, `styled`, `thumbnail`, `badge`, `divider`, `icon`, `spacer` at line 1 column 69" },
        { "child kind 17", R"([{"kind":"group","id":"g","children":[{"kind":17}]}])", "invalid value: integer `17`, expected variant index 0 <= i < 17 at line 1 column 51" },
        { "child kind negative", R"([{"kind":"group","id":"g","children":[{"kind":-1}]}])", "invalid type: integer `-1`, expected variant identifier at line 1 column 51" },
        { "child kind fractional", R"([{"kind":"group","id":"g","children":[[1.0,"t","x"]]}])", "invalid type: floating point `1.0`, expected variant identifier at line 1 column 53" },
        { "missing in order", R"([{"kind":"heading","text":"x"}])", "missing field `id` at line 1 column 30" },
        { "missing columns before children", R"([{"kind":"grid","id":"g"}])", "missing field `columns` at line 1 column 25" },
        { "missing action", R"([{"kind":"button","id":"b","text":"t"}])", "missing field `action` at line 1 column 38" },
        { "repeated field", R"([{"kind":"text","id":"a","id":"a","text":"b"}])", "duplicate field `id` at line 1 column 45" },
        { "level too large", R"([{"kind":"heading","id":"h","text":"x","level":256}])", "invalid value: integer `256`, expected u8 at line 1 column 51" },
        { "level negative", R"([{"kind":"heading","id":"h","text":"x","level":-1}])", "invalid value: integer `-1`, expected u8 at line 1 column 50" },
        { "level whole float", R"([{"kind":"heading","id":"h","text":"x","level":2.0}])", "invalid type: floating point `2.0`, expected u8 at line 1 column 51" },
        { "width too large", R"([{"kind":"image","id":"i","source":"s","alt":"","width":4294967296,"height":1}])", "invalid value: integer `4294967296`, expected u32 at line 1 column 78" },
        { "width with exponent", R"([{"kind":"image","id":"i","source":"s","alt":"","width":6.4e1,"height":1}])", "invalid type: floating point `64.0`, expected u32 at line 1 column 73" },
        { "height null", R"([{"kind":"spacer","id":"s","height":null}])", "invalid type: null, expected u32 at line 1 column 41" },
        { "text not a string", R"([{"kind":"text","id":"t","text":null}])", "invalid type: null, expected a string at line 1 column 37" },
        { "placeholder null", R"([{"kind":"input","id":"q","label":"","value":"","placeholder":null}])", "invalid type: null, expected a string at line 1 column 67" },
        { "plain style null", R"([{"kind":"badge","id":"b","text":"t","style":null}])", "invalid type: null, expected struct Style at line 1 column 50" },
        { "action a string", R"([{"kind":"button","id":"b","text":"t","action":"go"}])", R"(invalid type: string "go", expected struct PageAction at line 1 column 52)" },
        { "action without method", R"([{"kind":"form","id":"f","action":{"url":"/"},"children":[]}])", "missing field `method` at line 1 column 60" },
        { "children null", R"([{"kind":"group","id":"g","children":null}])", "invalid type: null, expected a sequence at line 1 column 42" },
        { "children a map", R"([{"kind":"form","id":"f","action":["GET","/"],"children":{}}])", "invalid type: map, expected a sequence at line 1 column 60" },
        { "array too short", R"([["text","t"]])", "invalid length 1, expected struct variant PageElement::Text with 2 elements at line 1 column 13" },
        { "array too short at a required field", R"([["form","f",["GET","/"]]])", "invalid length 2, expected struct variant PageElement::Form with 3 elements at line 1 column 25" },
        { "array kind only", R"([["spacer"]])", "invalid length 0, expected struct variant PageElement::Spacer with 2 elements at line 1 column 11" },
        { "array too long", R"([["text","t","a","b"]])", "invalid length 3, expected 2 elements in sequence at line 1 column 21" },
        { "array too long after defaults", R"([["badge","b","New",{},1]])", "invalid length 4, expected 3 elements in sequence at line 1 column 25" },
        { "array null plain style", R"([["icon","c","home","Home",null]])", "invalid type: null, expected struct Style at line 1 column 32" },
        { "grandchild", R"([{"kind":"form","id":"f","action":["GET","/"],"children":[{"kind":"group","id":"g","children":[{"kind":"text","id":"t"}]}]}, {"kind":"text"})",
            "missing field `text` at line 1 column 123" },
        { "syntax inside", "[{\"kind\":\"text\",\n\"id\":\"t\",\"text\":tru}]", "expected ident at line 2 column 20" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = hv::json::from_text<Elements>(c.list);
        // A row that unexpectedly reads prints what was read; `*read` is evaluated only when the
        // assertion fails, which means `read` holds a list.
        ASSERT_FALSE(read) << hv::json::to_text(*read);
        EXPECT_EQ(read.error().display(), c.message);
    }

    // An element list read on its own keeps the document limit of 127 levels.
    auto nest = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The list and the element's object take two levels, so 125 arrays reach exactly 127. The
    // nesting sits in the foreign member `extra`, which shows that ignored content counts toward
    // the limit as well.
    EXPECT_TRUE(hv::json::from_text<Elements>(R"([{"kind":"text","id":"t","text":"x","extra":)" + nest(125) + "}]"));
    // One more array makes 128. The text before the brackets is 44 characters long, so the 126th
    // bracket, where reading stops, is at column 170.
    auto deep = hv::json::from_text<Elements>(R"([{"kind":"text","id":"t","text":"x","extra":)" + nest(126) + "}]");
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().display(), "recursion limit exceeded at line 1 column 170");
}

// Here the list comes from a parsed value, so there is no text position left to report and
// messages end without line and column. Integer kinds keep the same split: refused at the top,
// read inside children, where 0 is heading.
TEST(PageElement, ListsFromGenericValues)
{
    struct Case {
        const char* name;
        const char* value; // parsed into a generic value first
        const char* result;
    };
    // In the repeated-key row, `parse` keeps only `"id":"b"`, so the element reader sees no
    // duplicate; the same repetition read straight from text is an error.
    static const Case cases[] = {
        { "elements", R"([{"kind":"text","id":"t","text":"a"},{"children":[{"kind":0,"id":"h","text":"b","level":1}],"kind":"group","id":"g"}])",
            R"([{"kind":"text","id":"t","text":"a"},{"kind":"group","id":"g","children":[{"kind":"heading","id":"h","text":"b","level":1}]}])" },
        { "a repeated key keeps its last value", R"([{"kind":"text","id":"a","id":"b","text":"x"}])", R"([{"kind":"text","id":"b","text":"x"}])" },
        { "empty", "[]", "[]" },
        { "not a list", R"({"kind":"text"})", "invalid type: map, expected a sequence" },
        { "integer kind at the top", R"([{"kind":1,"id":"t","text":"x"}])", "invalid type: integer `1`, expected variant identifier" },
        { "failing child", R"([{"kind":"row","id":"r","children":[{"kind":"icon","id":"i"}]}])", "missing field `name`" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = hv::json::parse(c.value);
        ASSERT_TRUE(value);
        auto elements = hv::protocol::elements_from_value(*value);
        // No separate flag says which rows should fail. An unexpected outcome still fails the
        // test, because JSON output is then compared with a message or a message with JSON.
        if (elements) {
            EXPECT_EQ(hv::json::to_text(*elements), c.result);
            // Compared as values, not texts: a generic value writes its members by name, so its
            // text would put `id` before `kind` and differ from `result` although the content is
            // equal.
            EXPECT_EQ(hv::protocol::elements_to_value(*elements), *hv::json::parse(c.result));
        } else {
            EXPECT_EQ(elements.error().code, "serialization");
            EXPECT_EQ(elements.error().message, c.result);
        }
    }
}

// `write_elements_member` writes a name and a list into an object the caller has opened and will
// close. Calling it twice shows that the first member gets no comma before it and the second does.
TEST(PageElement, ListMemberFollowsTheMembersBeforeIt)
{
    Elements elements { { PageElement::Text { .id = "t", .text = "x" } } };
    hv::json::Writer writer;
    writer.begin_object();
    // An empty list is written as `[]`, not left out.
    hv::protocol::write_elements_member(writer, "elements", {});
    hv::protocol::write_elements_member(writer, "children", elements);
    writer.end_object();
    EXPECT_EQ(writer.take(), R"({"elements":[],"children":[{"kind":"text","id":"t","text":"x"}]})");
}

// The form holds an action with a map, a child list and a link with an optional style; the copy is
// changed in each of these places, so storage shared at one of them would show in the original's
// text.
TEST(PageElement, CopiesAreDeep)
{
    auto original = hv::json::from_text<PageElement>(
        R"({"kind":"form","id":"f","action":{"method":"POST","url":"/","fields":{"a":"1"}},"children":[{"kind":"link","id":"l","text":"x","url":"/","style":{"size":12}}]})");
    ASSERT_TRUE(original);
    const std::string before = hv::json::to_text(*original);
    PageElement copy = *original;
    // `std::get` gives a reference into `copy` and throws if the element is of another kind, so
    // the JSON above and the types named here must agree.
    auto& form = std::get<PageElement::Form>(copy.value);
    form.action.fields["b"] = "2";
    auto& link = std::get<PageElement::Link>(form.children[0].value);
    link.text = "changed";
    // The style can be dereferenced because the JSON above sets it, with size 12.
    link.style->size = 20;
    // Growing the list may move its elements, so this comes after the last use of `link`, which
    // refers into `form.children`.
    form.children.push_back(PageElement { PageElement::Spacer { .id = "s" } });
    EXPECT_EQ(hv::json::to_text(*original), before);
    EXPECT_FALSE(copy == *original);
}

} // namespace
