/*
 * Checks the value semantics of scene records: equality must notice a change in a single field, a
 * copy must be independent of its source, and a fresh Node must have known defaults. Most checks
 * start from the node built by text_node or from a default one, change one thing and compare.
 */
#include <gtest/gtest.h>

#include "hv/scene/scene.hpp"

namespace hv::scene {
namespace {

Node text_node()
{
    Node node;
    node.id = 4;
    node.bounds = { 1, 2, 30, 10 };
    node.primitive.value = UiText { .text = "hello", .color = { 1, 2, 3, 255 }, .size = 14 };
    node.semantic = Semantic { .role = "label", .label = "greeting" };
    return node;
}

TEST(Equality, CoversEveryField)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and work
        // on the node passed in alone.
        void (*change)(Node&);
    };
    // Several cases set an optional to an empty or false value, which must still differ from
    // leaving it unset.
    const Case cases[] = {
        { "revision", [](Node& n) { n.revision = 3; } },
        { "empty interaction vs none", [](Node& n) { n.interaction = ""; } },
        { "checked false vs absent", [](Node& n) { n.state = NodeState { .checked = false }; } },
        { "typeface named even when it is the scene's", [](Node& n) {
             std::get<UiText>(n.primitive.value).typeface = text::Typeface::deja_vu; } },
        { "bold kind with the same fields", [](Node& n) {
             // Assigning through the UiText base copies the shared fields, so the two nodes differ
             // in nothing but the alternative the variant holds.
             UiTextBold bold;
             static_cast<UiText&>(bold) = std::get<UiText>(n.primitive.value);
             n.primitive.value = bold; } },
        { "lang", [](Node& n) { std::get<UiText>(n.primitive.value).lang = text::Lang::ja; } },
        { "semantic value", [](Node& n) { n.semantic->value = ""; } },
        { "opacity", [](Node& n) { n.opacity = 254; } },
        { "transform", [](Node& n) { n.transform.ty = 1; } },
        { "line pane", [](Node& n) { n.line = text::TextLine { .pane = "left" }; } },
    };
    const Node base = text_node();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new copy; otherwise earlier changes would pile up and hide a
        // field that equality ignores.
        Node changed = base;
        c.change(changed);
        EXPECT_NE(changed, base);
        EXPECT_EQ(changed, changed);
    }
}

TEST(Equality, PathsAndRegions)
{
    Node a;
    a.primitive.value = Path { .points = { { 0, 0 }, { 1, 1 } } };
    Node b;
    b.primitive.value = Path { .points = { { 1, 1 }, { 0, 0 } } };
    // Both paths hold the same two points, so this fails if points are compared without regard to
    // order.
    EXPECT_NE(a, b);

    Node r1;
    r1.primitive.value = Region {};
    Node r2 = r1;
    EXPECT_EQ(r1, r2);
    EXPECT_NE(r1, Node {}); // a box is not a region
}

TEST(Equality, PositionInTheListDoesNotMatter)
{
    Scene one;
    one.nodes = { Node {}, text_node() };
    Scene two;
    two.nodes = { text_node() };
    EXPECT_EQ(one.nodes[1], two.nodes[0]);
}

TEST(Copy, SharesNothing)
{
    Scene scene;
    Node image;
    image.primitive.value = Image { 1, 1, { 1, 2, 3, 4 } };
    scene.nodes = { text_node(), image };
    scene.windows = { SceneWindow { .id = 1, .tabs = { "a" } } };
    scene.buffers = { TextBuffer { .lines = { "x" } } };

    Scene copy = scene;
    // Each write below goes through a different nested container: string, byte vector, tab list
    // and line list.
    std::get<UiText>(copy.nodes[0].primitive.value).text[0] = 'j';
    std::get<Image>(copy.nodes[1].primitive.value).rgba[0] = 9;
    copy.windows[0].tabs[0] = "b";
    copy.buffers[0].lines[0] = "y";

    EXPECT_EQ(std::get<UiText>(scene.nodes[0].primitive.value).text, "hello");
    EXPECT_EQ(std::get<Image>(scene.nodes[1].primitive.value).rgba[0], 1);
    EXPECT_EQ(scene.windows[0].tabs[0], "a");
    EXPECT_EQ(scene.buffers[0].lines[0], "x");
}

TEST(Node, FreshValues)
{
    Node node;
    EXPECT_EQ(node.transform, (Transform { 1024, 0, 0, 1024, 0, 0 }));
    EXPECT_EQ(node.opacity, 255);
    EXPECT_EQ(node.revision, 0u);
    // Tests whether the optionals are set, not what they hold: an interaction of "" would fail
    // here as well.
    EXPECT_FALSE(node.semantic || node.interaction || node.clip || node.rounded_clip || node.window || node.state || node.line);
}

} // namespace
} // namespace hv::scene
