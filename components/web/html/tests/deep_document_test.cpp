// Documents of any depth: scripts can build one element inside another without end,
// so copying, writing, reading and serializing must not use the native stack per level.
#include <string>

#include <gtest/gtest.h>

#include "hv/web/dom/json_form.hpp"
#include "hv/web/html/serializer.hpp"

namespace {

using namespace hv::web::dom;

TEST(DeepDocument, TwoHundredThousandLevels)
{
    constexpr NodeId depth = 200000;
    Document doc;
    NodeId parent = 0;
    for (NodeId level = 0; level < depth; ++level) {
        NodeId child = doc.create(NodeKind::html("div"));
        doc.insert_before(parent, child);
        parent = child;
    }
    doc.insert_before(parent, doc.create(NodeKind::text("x")));

    // Serializing.
    std::string html;
    hv::web::html::serialize_one(doc, 0, html);
    std::string expected;
    for (NodeId level = 0; level < depth; ++level)
        expected += "<div>";
    expected += 'x';
    for (NodeId level = 0; level < depth; ++level)
        expected += "</div>";
    EXPECT_EQ(html, expected);

    // Walking and copying.
    EXPECT_EQ(doc.text_content(0), "x");
    NodeId copy = doc.clone_subtree(1);
    EXPECT_EQ(doc.size(), 2 * (depth + 1) + 1);
    std::string copied;
    hv::web::html::serialize_one(doc, copy, copied);
    EXPECT_EQ(copied, html);
    NodeId deepest = static_cast<NodeId>(doc.size() - 1);
    std::size_t ancestors = 0;
    for ([[maybe_unused]] NodeId id : doc.ancestors(deepest))
        ++ancestors;
    EXPECT_EQ(ancestors, depth);

    // The JSON form, and the check of the arena on reading.
    const std::string text = to_json(doc);
    auto read = parse_document(text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(to_json(*read), text);
}

} // namespace
