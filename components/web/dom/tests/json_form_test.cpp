/*
 * Checks the JSON form of documents in both directions: the exact bytes written, the trip back,
 * the digest, and the messages for input that is refused. Reading is tried on two paths, straight
 * from text and through a value parsed beforehand. They differ in their messages, since only the
 * text path adds a line and column. Messages are compared word for word, so a change of wording
 * fails here just as a change of format does. The last test starts from a sound document and
 * breaks its links, log or index.
 */
#include "hv/web/dom/json_form.hpp"

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <unistd.h>

#include "hv/json/codec.hpp"

namespace {

using namespace hv::web::dom;

// The reader's outcome as one text: the document written back, or the message.
std::string read_back(const std::string& text)
{
    // Takes the text path, so a message ends in a position. A written document starts with a brace
    // and the messages do not, which is how ReaderRules tells the two outcomes apart.
    auto document = parse_document(text);
    return document ? to_json(*document) : document.error();
}

// A record read through a parsed value and written back, or the message.
template <typename T>
std::string value_round_trip(const std::string& text)
{
    // Parsing and reading are separate steps here, so a fault found by the second one comes
    // without a position. A type can also be read alone, without a document around it.
    auto value = hv::json::parse(text);
    if (!value)
        return value.error().display();
    auto read = hv::json::from_value<T>(*value);
    return read ? hv::json::to_text(*read) : read.error().display();
}

std::uint64_t digest_of(std::string_view bytes)
{
    // Takes the finished text in one write, as the yardstick for the digest that write_digest
    // makes from the document.
    hv::Digest digest;
    digest.write_all(bytes);
    return digest.finish();
}

std::uint64_t streamed_digest(const Document& doc)
{
    hv::Digest digest;
    write_digest(digest, doc);
    return digest.finish();
}

// A document with every kind of node and log entry, and texts that need escapes.
Document sample()
{
    Document doc;
    doc.url = "https://example.test/a?b=\"c\"";
    doc.quirks = QuirksMode::LimitedQuirks;
    // The nodes get the ids 1 to 7 in the order of these calls, and other tests name some of them:
    // html is 2, the text is 5 and the comment is 6.
    NodeId doctype = doc.create(NodeKind::doctype("html", "-//W3C//DTD", "about:legacy"));
    NodeId html = doc.create(NodeKind::html("html", { { "lang", "en" } }));
    NodeId svg = doc.create(NodeKind::element(Namespace::Svg, "foreignObject", { { "xlink:href", "#b" } }));
    NodeId math = doc.create(NodeKind::element(Namespace::MathMl, "mi"));
    NodeId text = doc.create(NodeKind::text("q\" b\\ n\n t\t \x01 \x7f / \u00e9 \u2028 \b\f\r"));
    NodeId comment = doc.create(NodeKind::comment("--><!--"));
    NodeId fragment = doc.create(NodeKind::fragment());
    for (NodeId top : { doctype, html })
        doc.insert_before(0, top);
    for (NodeId child : { svg, math, text, comment, fragment })
        doc.insert_before(html, child);
    // Setting the id twice gives one log entry with a null old value and one with "b". It also
    // leaves "b" in the index with an empty list, next to "a" for node 2 and "B" for node 3.
    doc.set_attr(html, "id", "b");
    doc.set_attr(html, "id", "a");
    doc.set_attr(svg, "id", "B");
    doc.set_text(text, "t");
    // Adds the Removed entry for node 6 with old parent 2. The comment itself stays in the node
    // array.
    doc.detach(comment);
    return doc;
}

TEST(DomJson, NewDocumentWritesEveryMember)
{
    // Absent links are written as null and empty containers as [] or {}, so no member is ever left
    // out here. Members come in the order of the field tables.
    EXPECT_EQ(to_json(Document {}),
        R"({"nodes":[{"kind":"Document","parent":null,"first_child":null,"last_child":null,"prev_sibling":null,"next_sibling":null,"detached":false}],"quirks":"NoQuirks","url":"","mutations":[],"ids":{}})");
}

TEST(DomJson, WritesEscapesTagsAndSortedIds)
{
    Document doc;
    NodeId p = doc.create(NodeKind::html("p"));
    NodeId t = doc.create(NodeKind::text("\"\\\n\t\x01\u00e9"));
    NodeId b = doc.create(NodeKind::html("b"));
    doc.insert_before(0, p);
    doc.insert_before(p, t);
    doc.insert_before(p, b);
    doc.set_attr(p, "title", "x");
    // Three values in a row leave two emptied lists behind, "b" and "B", and node 1 under "a".
    // Keys are sorted by byte value, where capitals precede small letters, so the expected order
    // is B, a, b.
    doc.set_attr(p, "id", "b");
    doc.set_attr(p, "id", "B");
    doc.set_attr(p, "id", "a");
    const std::string text = to_json(doc);
    EXPECT_NE(text.find(R"({"kind":{"Element":{"ns":"Html","tag":"b","attrs":[]}},"parent":1,"first_child":null,"last_child":null,"prev_sibling":2,"next_sibling":null,"detached":false})"), std::string::npos);
    EXPECT_NE(text.find(R"({"kind":{"Text":"\"\\\n\t\u0001)" "\u00e9" R"("},"parent":1,"first_child":null)"), std::string::npos);
    // An attribute that was new has a null old value in the log, not a missing member.
    EXPECT_NE(text.find(R"("mutations":[{"Inserted":1},{"Inserted":2},{"Inserted":3},{"AttributeChanged":{"node":1,"name":"title","old":null}},)"),
        std::string::npos);
    EXPECT_NE(text.find(R"({"AttributeChanged":{"node":1,"name":"id","old":"b"}})"), std::string::npos);
    EXPECT_TRUE(text.ends_with(R"("ids":{"B":[],"a":[1],"b":[]}})")) << text;

    Document removed = sample();
    EXPECT_NE(to_json(removed).find(R"({"Removed":{"node":6,"old_parent":2}})"), std::string::npos);
    EXPECT_NE(to_json(removed).find(R"({"TextChanged":5})"), std::string::npos);
    EXPECT_NE(to_json(removed).find(R"({"DocType":{"name":"html","public_id":"-//W3C//DTD","system_id":"about:legacy"}})"),
        std::string::npos);
}

TEST(DomJson, RoundTripGivesTheSameBytesAndDigest)
{
    Document doc = sample();
    const std::string text = to_json(doc);
    auto read = parse_document(text);
    ASSERT_TRUE(read) << read.error();
    // Equality of the documents and equality of the bytes are separate checks: the first shows
    // that nothing was lost in reading, the second that the form is stable.
    EXPECT_EQ(*read, doc);
    EXPECT_EQ(to_json(*read), text);

    // The same text now goes through a parsed value, and both paths must give the same document.
    auto parsed = hv::json::parse(text);
    ASSERT_TRUE(parsed);
    auto from_value = read_document(*parsed);
    ASSERT_TRUE(from_value) << from_value.error();
    EXPECT_EQ(to_json(*from_value), text);

    // The digest made from the document must match that of the full text, so either one can be
    // used to compare documents.
    EXPECT_EQ(streamed_digest(doc), digest_of(text));
    Document other = doc;
    // Dropping just the last log entry has to show in both text and digest, which proves that the
    // log is part of them.
    other.mutations.pop_back();
    EXPECT_NE(to_json(other), text);
    EXPECT_NE(streamed_digest(other), streamed_digest(doc));
}

TEST(DomJson, PythonReadsTheWrittenText)
{
    // Python's json module, given our text, writes it back byte for byte in its own
    // compact form: the text is plain JSON with the same escapes.
    const std::string text = to_json(sample());
    // One file per process: test binaries of several build trees may run at once.
    const std::string path = testing::TempDir() + "dom_json_for_python_" + std::to_string(getpid()) + ".json";
    // The stream is a temporary, so it is closed and its data flushed at the end of this
    // statement, before Python opens the file.
    std::ofstream(path, std::ios::binary) << text;
    // Both options are needed for equal bytes: by default Python escapes characters outside ASCII
    // and puts a space after commas and colons.
    const std::string command = "/usr/bin/python3 -c 'import json,sys; sys.stdout.write(json.dumps("
                                "json.load(open(sys.argv[1], encoding=\"utf-8\")), ensure_ascii=False, "
                                "separators=(\",\", \":\")))' "
        + path;
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string echoed;
    char buffer[4096];
    // The pipe is drained to its end before it is closed, as Python could otherwise be cut off in
    // the middle of its output. The count n keeps a short last block from adding old buffer bytes.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        echoed.append(buffer, n);
    // A nonzero status means that Python failed, for example because it could not parse the text,
    // and tells this apart from mere differences in the output.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(echoed, text);
}

TEST(DomJson, ReaderRules)
{
    const std::string node_rest = R"("first_child":null,"last_child":null,"prev_sibling":null,"next_sibling":null,"detached":false)";
    const std::string bare_node = R"({"kind":"Document",)" + node_rest.substr(0, 0) + R"("parent":null,)" + node_rest + "}";
    // Cases that spell a new document in another way expect exactly this text back, and others are
    // cut from it.
    const std::string written = to_json(Document {});
    // Wraps the given nodes in an otherwise valid document, so a case can vary the nodes alone or
    // replace the remaining members through the second argument.
    auto document = [&](std::string nodes, std::string rest = R"("quirks":"NoQuirks","url":"","mutations":[],"ids":{})") {
        return R"({"nodes":[)" + nodes + "]," + rest + "}";
    };
    struct Case {
        const char* name;
        std::string text;
        std::string expected; // the document written back, or the message
    };
    // Records may be objects or arrays in field order. An object may omit the links, but the node
    // array of six lacks its last field and is refused. When several members are missing, the
    // first in field order is named, so a node with only a parent reports `kind`. A repeated
    // record member is an error, while a repeated key in ids keeps the later list. For that last
    // case, cutting three characters from the written text removes the closing {}} and leaves room
    // for a filled ids object.
    const Case cases[] = {
        { "links may be left out", document(R"({"kind":"Document","detached":false})"), written },
        { "unknown members are skipped", R"({"extra":{"deep":[1,{"x":null}]},"nodes":[{"kind":"Document","detached":false,"z":1}],"quirks":"NoQuirks","url":"","mutations":[],"ids":{}})", written },
        { "the array form", R"([[["Document",null,null,null,null,null,false]],"NoQuirks","",[],{}])", written },
        { "array of four", R"([[],"NoQuirks","",[]])", "invalid length 4, expected struct Document with 5 elements" },
        { "array of six", R"([[],"NoQuirks","",[],{},1])", "invalid length 6, expected fewer elements in array" },
        { "node array of six", document(R"(["Document",null,null,null,null,null])"), "invalid length 6, expected struct Node with 7 elements" },
        { "not a record", R"("nodes")", "invalid type: string \"nodes\", expected struct Document" },
        { "missing detached", document(R"({"kind":"Document"})"), "missing field `detached`" },
        { "missing kind before detached", document(R"({"parent":null})"), "missing field `kind`" },
        { "kind twice", document(R"({"kind":"Document","kind":"Document","detached":false})"), "duplicate field `kind`" },
        { "missing ids", R"({"nodes":[],"quirks":"NoQuirks","url":"","mutations":[]})", "missing field `ids`" },
        { "Document with null", document(R"({"kind":{"Document":null},"detached":false})"), written },
        { "Document with an empty object", document(R"({"kind":{"Document":{}},"detached":false})"), written },
        { "quirks with an empty object", document(bare_node, R"("quirks":{"Quirks":{}},"url":"","mutations":[],"ids":{})"),
            written.substr(0, written.find("NoQuirks")) + "Quirks" + written.substr(written.find("NoQuirks") + 8) },
        { "bare Element", document(R"({"kind":"Element","detached":false})"), "invalid type: unit variant, expected struct variant" },
        { "bare Text", document(R"({"kind":"Text","detached":false})"), "invalid type: unit variant, expected newtype variant" },
        { "unknown kind", document(R"({"kind":"Attr","detached":false})"),
            "unknown variant `Attr`, expected one of `Document`, `DocumentFragment`, `DocType`, `Element`, `Text`, `Comment`" },
        { "kind of another type", document(R"({"kind":5,"detached":false})"), "invalid type: integer `5`, expected string or map" },
        { "Element lacking members", document(R"({"kind":{"Element":["Html","p"]},"detached":false})"),
            "invalid length 2, expected struct variant NodeKind::Element with 3 elements" },
        { "two-member mutation", document(bare_node, R"("quirks":"NoQuirks","url":"","mutations":[{"Inserted":0,"TextChanged":0}],"ids":{})"),
            "invalid value: map, expected map with a single key" },
        { "empty mutation", document(bare_node, R"("quirks":"NoQuirks","url":"","mutations":[{}],"ids":{})"),
            "invalid value: map, expected map with a single key" },
        { "unknown namespace", document(R"({"kind":{"Element":{"ns":"Xml","tag":"p","attrs":[]}},"detached":false})"),
            "unknown variant `Xml`, expected one of `Html`, `Svg`, `MathMl`" },
        { "null url", document(bare_node, R"("quirks":"NoQuirks","url":null,"mutations":[],"ids":{})"),
            "invalid type: null, expected a string" },
        { "null detached", document(R"({"kind":"Document","detached":null})"), "invalid type: null, expected a boolean" },
        { "a later id member wins", document(bare_node, R"("quirks":"NoQuirks","url":"","mutations":[],"ids":{"x":[0,0],"x":[0]})"),
            written.substr(0, written.size() - 3) + R"({"x":[0]}})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failure is placed at the end of the document's value.
        bool fails = !c.expected.starts_with('{');
        EXPECT_EQ(read_back(c.text), fails ? c.expected + " at line 1 column " + std::to_string(c.text.size()) : c.expected);
    }
}

TEST(DomJson, NodeIdsAreUnsigned32BitIntegers)
{
    const std::string rest = R"(,"first_child":null,"last_child":null,"prev_sibling":null,"next_sibling":null,"detached":true})";
    struct Case {
        const char* id;
        const char* expected;
    };
    // The largest 32-bit id is 4294967295, and one more is refused. It is accepted here although
    // no such node exists, because links are checked when a Document is read and not for a single
    // Node. A number with an exponent counts as floating point even when it is whole, so 1e0 is
    // refused and shown as 1.0.
    const Case cases[] = {
        { "4294967295", R"({"kind":"Document","parent":4294967295,"first_child":null,"last_child":null,"prev_sibling":null,"next_sibling":null,"detached":true})" },
        { "4294967296", "invalid value: integer `4294967296`, expected u32" },
        { "-1", "invalid value: integer `-1`, expected u32" },
        { "1.5", "invalid type: floating point `1.5`, expected u32" },
        { "1e0", "invalid type: floating point `1.0`, expected u32" },
        { "\"1\"", "invalid type: string \"1\", expected u32" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(value_round_trip<Node>(std::string(R"({"kind":"Document","parent":)") + c.id + rest), c.expected);
    }
    // An object may omit the old value, which then reads as null and is written out as null.
    EXPECT_EQ(value_round_trip<Mutation>(R"({"AttributeChanged":{"node":3,"name":"id"}})"),
        R"({"AttributeChanged":{"node":3,"name":"id","old":null}})");
    // In the array form the old value has to be present, since a field is known there by its place
    // alone: two items fail where three are expected.
    EXPECT_EQ(value_round_trip<Mutation>(R"({"AttributeChanged":[3,"id"]})"),
        "invalid length 2, expected struct variant Mutation::AttributeChanged with 3 elements");
    EXPECT_EQ(value_round_trip<Mutation>(R"({"Removed":[3]})"), "invalid length 1, expected struct variant Mutation::Removed with 2 elements");
    // Null is accepted as a payload only for variants without data. Here it reaches the id itself,
    // which must be a number.
    EXPECT_EQ(value_round_trip<Mutation>(R"({"Inserted":null})"), "invalid type: null, expected u32");
    EXPECT_EQ(value_round_trip<NodeKind>(R"({"DocType":["html",""]})"), "invalid length 2, expected struct variant NodeKind::DocType with 3 elements");
    EXPECT_EQ(value_round_trip<Attribute>(R"(["a"])"), "invalid length 1, expected struct Attribute with 2 elements");
    EXPECT_EQ(value_round_trip<Attribute>("7"), "invalid type: integer `7`, expected struct Attribute");
}

TEST(DomJson, BrokenArenasAreRefused)
{
    // A sound document to break: 0 > 1 > [2, 3].
    auto nodes = [](std::string n1, std::string n2, std::string n3, std::string n0 = R"({"kind":"Document","first_child":1,"last_child":1,"detached":false})") {
        return R"({"nodes":[)" + n0 + "," + n1 + "," + n2 + "," + n3 + R"(],"quirks":"NoQuirks","url":"","mutations":[],"ids":{}})";
    };
    // These stand for nodes 1, 2 and 3, because an id is the place of a node in the array. The
    // links they leave out read as null.
    const std::string p = R"({"kind":{"Element":{"ns":"Html","tag":"p","attrs":[]}},"parent":0,"first_child":2,"last_child":3,"detached":false})";
    const std::string a = R"({"kind":{"Text":"a"},"parent":1,"next_sibling":3,"detached":false})";
    const std::string b = R"({"kind":{"Text":"b"},"parent":1,"prev_sibling":2,"detached":false})";
    // The unbroken document must be accepted first, otherwise the failures below could have a
    // cause other than the edits.
    ASSERT_TRUE(parse_document(nodes(p, a, b))) << parse_document(nodes(p, a, b)).error();

    // Changes the first match in a copy of the text. The searched part must be there: a failed
    // find gives npos, and replace would then throw.
    auto with = [](std::string node, std::string_view from, std::string_view to) {
        node.replace(node.find(from), from.size(), to);
        return node;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    // Links are checked in both directions, and bad input must not make a walk run forever: a node
    // that is its own next sibling is reported as listed twice. In the parent cycle nodes 1 and 2
    // are parent and child of each other, so their links agree and only following the ancestors
    // reveals the fault. The document has nodes 0 to 3, so 4 is the smallest id that the log and
    // the index must not name.
    const Case cases[] = {
        { "next_sibling names its own node", nodes(p, with(a, "\"next_sibling\":3", "\"next_sibling\":2"), b),
            "broken document: node 2: listed twice among children" },
        { "a link out of range", nodes(p, a, with(b, "\"prev_sibling\":2", "\"prev_sibling\":9")),
            "broken document: node 3: prev_sibling 9 names no node" },
        { "a parent cycle", nodes(with(p, "\"parent\":0", "\"parent\":2"), with(a, "\"detached\":false", "\"first_child\":1,\"last_child\":1,\"detached\":false"), b,
                                R"({"kind":"Document","detached":false})"),
            "broken document: node 1: is its own ancestor" },
        { "last_child mismatch", nodes(with(p, "\"last_child\":3", "\"last_child\":2"), a, b),
            "broken document: node 1: last_child is 2, but the child list ends at 3" },
        { "first_child without last_child", nodes(with(p, ",\"last_child\":3", ""), a, b),
            "broken document: node 1: last_child is null, but the child list ends at 3" },
        { "a child its parent does not list", nodes(p, a, with(b, "\"parent\":1", "\"parent\":0")),
            "broken document: node 3: in the child list of node 1, but its parent is 0" },
        { "a parent without the child", nodes(with(p, "\"last_child\":3", "\"last_child\":2"), with(a, ",\"next_sibling\":3", ""), b),
            "broken document: node 3: not in the child list of its parent 1" },
        { "siblings without a parent", nodes(with(p, "\"last_child\":3", "\"last_child\":2"), with(a, ",\"next_sibling\":3", ""),
                                             with(b, "\"parent\":1,", "")),
            "broken document: node 3: has siblings but no parent" },
        { "node 0 is not the Document", nodes(p, a, b, R"({"kind":"DocumentFragment","first_child":1,"last_child":1,"detached":false})"),
            "broken document: node 0: not the Document node" },
        { "no nodes", R"({"nodes":[],"quirks":"NoQuirks","url":"","mutations":[],"ids":{}})",
            "broken document: node 0: missing: the document has no nodes" },
        { "a log entry out of range", with(nodes(p, a, b), "\"mutations\":[]", "\"mutations\":[{\"Removed\":{\"node\":1,\"old_parent\":4}}]"),
            "broken document: node 4: named by mutation 0 but not in the document" },
        { "an index entry out of range", with(nodes(p, a, b), "\"ids\":{}", "\"ids\":{\"x\":[1,4]}"),
            "broken document: node 4: listed under the id \"x\" but not in the document" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsing has to succeed, which shows that the text is valid JSON and that the refusal
        // comes from reading the document.
        auto parsed = hv::json::parse(c.text);
        ASSERT_TRUE(parsed) << parsed.error().display();
        auto read = read_document(*parsed);
        ASSERT_FALSE(read);
        // The message names the node and the fault, and has no position because the value path is
        // used.
        EXPECT_EQ(read.error(), c.expected);
    }
}

} // namespace
