/*
 * Pins down how record digests and scene stamps are computed, by comparing them with fixed numbers
 * and with digests of streams written out by hand. digest_of_text is the yardstick: it hashes a
 * literal string, and the Stamp tests expect Scene::stamp to reach the same value. stamp fills in
 * a revision for each node first, because the scene's own digest is taken over a stream that lists
 * those revisions. The later tests build fresh copies of one sample scene, change them, stamp them
 * and compare, so they rely on sample() giving equal scenes on each call.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/json/record.hpp"
#include "hv/scene/digest.hpp"
#include "hv/scene/scene.hpp"

namespace fixture {

// Window contents shaped as the desktop writes them, to check the record digest
// end to end against known values.
struct Editor {
    // Keeps its default in the tests below, whose designated initializers leave it out.
    std::string type = "editor";
    std::string path;
    std::string text;
    std::uint64_t cursor = 0;
    bool dirty = false;
};
HV_JSON_DECLARE(Editor);
HV_JSON_RECORD(Editor, "Editor",
    field("type", &Editor::type),
    field("path", &Editor::path),
    field("text", &Editor::text),
    field("cursor", &Editor::cursor),
    field("dirty", &Editor::dirty))

struct Browser {
    std::string type = "browser";
    std::string address;
};
HV_JSON_DECLARE(Browser);
HV_JSON_RECORD(Browser, "Browser",
    field("type", &Browser::type),
    field("address", &Browser::address))

} // namespace fixture

namespace hv::scene {
namespace {

// Hashes the bytes as given, without adding quotes or brackets, so an expected string must spell
// out the whole stream, punctuation included.
std::uint64_t digest_of_text(std::string_view text)
{
    Digest d;
    d.write_all(text);
    return d.finish();
}

TEST(RecordDigest, CheckValues)
{
    // Empty input still has a fixed, non-zero digest.
    EXPECT_EQ(digest_of_text(""), 0x6376e05df878d6fdu);
    EXPECT_EQ(digest_of_text("abc"), 0x3614e091ae9144d7u);
    EXPECT_EQ(digest(fixture::Editor { .path = "/tmp/a.txt", .text = "hi", .cursor = 2 }), 0x2f16908f8a411ed1u);
    // Differs from the line above only in dirty, which shows that a single flag reaches the
    // digest.
    EXPECT_EQ(digest(fixture::Editor { .path = "/tmp/a.txt", .text = "hi", .cursor = 2, .dirty = true }), 0x7e103b736db2a7edu);
    EXPECT_EQ(digest(fixture::Browser {}), 0xe86bace516a19d25u);
}

// Boxes differ only in id and red, so two calls with the same arguments give nodes with equal
// stamps.
Node box(std::uint64_t id, std::uint8_t red)
{
    Node node;
    node.id = id;
    node.bounds = { 0, 0, 4, 4 };
    node.primitive.value = Box { .fill = { red, 0, 0, 255 } };
    return node;
}

Node image(std::uint64_t id)
{
    Node node;
    node.id = id;
    node.bounds = { 0, 0, 2, 1 };
    // 2 x 1 pixels at 4 bytes each make 8 bytes. None is zero, which lets StreamsSpelledOut append
    // them as an ordinary string literal.
    node.primitive.value = Image { 2, 1, { 1, 2, 3, 4, 5, 6, 7, 8 } };
    return node;
}

// The change table below depends on this layout: the image must stay at position 1, and the focus,
// one window and one buffer must exist, since the cases write to them directly.
Scene sample()
{
    Scene scene;
    scene.width = 64;
    scene.height = 48;
    scene.background = { 10, 20, 30, 255 };
    scene.nodes = { box(1, 200), image(2), box(3, 100) };
    scene.windows = { SceneWindow { .id = 1, .title = "Files", .app = "files" } };
    scene.focus = Focus { .window = 1, .keyboard = { .route = "none" } };
    scene.buffers = { TextBuffer { .handle = "t", .kind = "terminal", .lines = { "$ ls" } } };
    return scene;
}

// Copies the stamps in node order, so a saved list is unaffected by a later stamp().
std::vector<std::uint64_t> revisions(const Scene& scene)
{
    std::vector<std::uint64_t> out;
    for (const Node& node : scene.nodes)
        out.push_back(node.revision);
    return out;
}

// With no scroll areas the digest is that of the scene stream alone; an absent focus is written as
// null and empty lists as [].
TEST(Stamp, EmptySceneStream)
{
    Scene scene;
    scene.width = 2;
    scene.height = 1;
    scene.background = { 0, 0, 0, 255 };
    scene.stamp();
    EXPECT_EQ(scene.digest, digest_of_text(R"([2,1,[0,0,0,255],"deja_vu",[],null,[],[]])"));
}

TEST(Stamp, StreamsSpelledOut)
{
    Scene scene = sample();
    scene.scrolls = { ScrollArea { .target = "list", .bounds = { 0, 0, 8, 8 }, .extent = 30 } };
    scene.stamp();

    // A node that is not an image: the stamp of its text with revision 0.
    std::string box_text = R"({"id":1,"bounds":{"x":0,"y":0,"width":4,"height":4},"primitive":{"kind":"box","fill":[200,0,0,255],)"
                           R"("border":null,"border_width":0},"semantic":null,"interaction":null,"clip":null,)"
                           R"("transform":{"a":1024,"b":0,"c":0,"d":1024,"tx":0,"ty":0},"z":0,"opacity":255})";
    EXPECT_EQ(scene.nodes[0].revision, digest_of_text(box_text));

    // An image: its text with an empty "rgba", then the pixel bytes raw.
    std::string image_text = R"({"id":2,"bounds":{"x":0,"y":0,"width":2,"height":1},"primitive":{"kind":"image","width":2,"height":1,)"
                             R"("rgba":[]},"semantic":null,"interaction":null,"clip":null,)"
                             R"("transform":{"a":1024,"b":0,"c":0,"d":1024,"tx":0,"ty":0},"z":0,"opacity":255})";
    // The pixels follow the closing brace as raw bytes, outside the JSON text.
    EXPECT_EQ(scene.nodes[1].revision, digest_of_text(image_text + "\x01\x02\x03\x04\x05\x06\x07\x08"));
    // Stamping leaves the pixels in the scene, although the hashed text shows an empty list.
    EXPECT_EQ(std::get<Image>(scene.nodes[1].primitive.value).rgba.size(), 8u);

    // The scene stream, then the scroll stream over its value.
    auto r = revisions(scene);
    // Nodes enter only as [id, revision] pairs, so a change inside a node reaches the digest
    // through its revision. The scroll area is missing here because it belongs to the second
    // stream.
    std::string scene_text = std::string(R"([64,48,[10,20,30,255],"deja_vu",)"
                             R"([{"id":1,"title":"Files","app":"files","bounds":{"x":0,"y":0,"width":0,"height":0},)"
                             R"("content":{"x":0,"y":0,"width":0,"height":0},"z":0,"focused":false,"minimized":false,)"
                             R"("maximized":false,"active_tab":0}],{"window":1,"keyboard":{"route":"none","text_entry":false}},)"
                             R"([{"handle":"t","kind":"terminal","lines":["$ ls"],"first_visible":0,"visible":0,"truncated":false}],)")
        + "[[1," + std::to_string(r[0]) + "],[2," + std::to_string(r[1]) + "],[3," + std::to_string(r[2]) + "]]]";
    std::uint64_t first = digest_of_text(scene_text);
    // The first digest goes in as a decimal number, followed by the scroll list, so the final
    // value covers both streams.
    EXPECT_EQ(scene.digest,
        digest_of_text("[" + std::to_string(first) + R"(,[{"target":"list","bounds":{"x":0,"y":0,"width":8,"height":8},"offset":0,"extent":30}]])"));
}

TEST(Stamp, IdempotentOddAndIndependentOfOldValues)
{
    Scene scene = sample();
    EXPECT_EQ(scene.digest, 0u);
    scene.stamp();
    auto first = revisions(scene);
    auto digest = scene.digest;
    for (auto r : first) {
        EXPECT_NE(r, 0u);
        // An odd stamp can't be 0, the value that stands for a node without a stamp.
        EXPECT_EQ(r & 1, 1u);
    }
    EXPECT_EQ(digest & 1, 1u);

    // The nodes now carry revisions from the first pass; if those entered the text, the second
    // pass would give other values.
    scene.stamp();
    EXPECT_EQ(revisions(scene), first);
    EXPECT_EQ(scene.digest, digest);

    // Old stamps and the producer's revision never enter a stream.
    Scene stale = sample();
    for (Node& node : stale.nodes)
        node.revision = 12345;
    stale.digest = 99;
    stale.revision = 7;
    stale.stamp();
    EXPECT_EQ(revisions(stale), first);
    EXPECT_EQ(stale.digest, digest);
}

TEST(Stamp, WhatEachChangeReaches)
{
    Scene base = sample();
    base.stamp();
    const auto base_revisions = revisions(base);

    struct Case {
        const char* name;
        void (*change)(Scene&);
        // Needs one entry per node, as the loop below indexes it without a bounds check.
        std::vector<bool> node_changed; // per node position after the change
        bool digest_changed;
    };
    const Case cases[] = {
        { "one pixel byte", [](Scene& s) { std::get<Image>(s.nodes[1].primitive.value).rgba[5] ^= 1; },
            { false, true, false }, true },
        { "image size with the same bytes", [](Scene& s) {
             // 1 x 2 needs the same 8 bytes as 2 x 1, so only the width and height in the text
             // differ.
             auto& img = std::get<Image>(s.nodes[1].primitive.value);
             img.width = 1;
             img.height = 2; },
            { false, true, false }, true },
        { "caret in the focus", [](Scene& s) { s.focus->caret = Caret {}; }, { false, false, false }, true },
        { "a scroll area added", [](Scene& s) { s.scrolls.push_back(ScrollArea { .target = "x" }); },
            { false, false, false }, true },
        { "a window title", [](Scene& s) { s.windows[0].title = "Other"; }, { false, false, false }, true },
        { "a buffer line", [](Scene& s) { s.buffers[0].lines.push_back("a"); }, { false, false, false }, true },
        { "the typeface", [](Scene& s) { s.typeface = text::Typeface::mono; }, { false, false, false }, true },
        { "a node's z", [](Scene& s) { s.nodes[2].z = 1; }, { false, false, true }, true },
        { "the producer's revision", [](Scene& s) { s.revision = 41; }, { false, false, false }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a new scene each time, so changes don't build up from case to case.
        Scene changed = sample();
        c.change(changed);
        changed.stamp();
        for (std::size_t i = 0; i < changed.nodes.size(); ++i)
            EXPECT_EQ(changed.nodes[i].revision != base_revisions[i], c.node_changed[i]) << "node " << i;
        EXPECT_EQ(changed.digest != base.digest, c.digest_changed);
    }
}

TEST(Stamp, SwappedNodesKeepTheirStamps)
{
    Scene scene = sample();
    scene.stamp();
    Scene swapped = sample();
    // Node stamps follow content, not position, but the pair list now runs 3, 2, 1 instead of 1,
    // 2, 3, which changes the digest.
    std::swap(swapped.nodes[0], swapped.nodes[2]);
    swapped.stamp();
    EXPECT_EQ(swapped.nodes[0].revision, scene.nodes[2].revision);
    EXPECT_EQ(swapped.nodes[2].revision, scene.nodes[0].revision);
    EXPECT_NE(swapped.digest, scene.digest);
}

TEST(Stamp, EqualNodesEqualStamps)
{
    Scene scene = sample();
    // The copy keeps id 1 as well; the id is part of the hashed text, so equal stamps need equal
    // ids. Duplicate ids are stamped like others.
    scene.nodes.push_back(scene.nodes[0]);
    scene.stamp();
    EXPECT_EQ(scene.nodes[3].revision, scene.nodes[0].revision);
    // A stamped node is written with its revision last.
    EXPECT_TRUE(json::to_text(scene.nodes[0]).ends_with(",\"revision\":" + std::to_string(scene.nodes[0].revision) + "}"));
}

} // namespace
} // namespace hv::scene
