// Content stamps: each node's revision is the fingerprint of its JSON text, and the
// scene's digest covers the scene-level records and the (id, stamp) pairs of its
// nodes, so a change anywhere is found by comparing 64-bit values.
#include "hv/scene/digest.hpp"
#include "hv/scene/scene.hpp"

namespace hv::scene {

namespace {

// The stamp of one node, whose revision is already 0. An image's pixels go into the
// stream raw, after a text whose "rgba" is the empty array: eight bytes per word
// instead of a decimal number per byte.
std::uint64_t node_stamp(Node& node)
{
    Digest d;
    auto* image = std::get_if<Image>(&node.primitive.value);
    if (!image) {
        write_json(d, node);
        return d.finish();
    }
    std::vector<std::uint8_t> pixels = std::move(image->rgba);
    image->rgba.clear();
    write_json(d, node);
    d.write_all(pixels);
    image->rgba = std::move(pixels);
    return d.finish();
}

} // namespace

void Scene::stamp()
{
    // 1. No earlier stamp enters any stream.
    for (Node& node : nodes)
        node.revision = 0;

    // 2. Each node's stamp, stored at once.
    for (Node& node : nodes)
        node.revision = node_stamp(node);

    // 3.-4. The scene stream: size, background, typeface, windows, focus, buffers and
    //       the (id, stamp) pairs, as one array.
    digest = 0;
    Digest scene_stream;
    {
        protocol::DigestSink sink(scene_stream);
        json::Writer w(sink);
        w.begin_array();
        w.number(std::uint64_t(width));
        w.number(std::uint64_t(height));
        json::Codec<Color>::write(w, background);
        json::Codec<text::Typeface>::write(w, typeface);
        json::Codec<std::vector<SceneWindow>>::write(w, windows);
        json::Codec<std::optional<Focus>>::write(w, focus);
        json::Codec<std::vector<TextBuffer>>::write(w, buffers);
        w.begin_array();
        for (const Node& node : nodes) {
            w.begin_array();
            w.number(node.id);
            w.number(node.revision);
            w.end_array();
        }
        w.end_array();
        w.end_array();
        w.flush();
    }
    digest = scene_stream.finish();

    // 5. The scroll areas, only when there are some, over the first stamp.
    if (scrolls.empty())
        return;
    Digest scroll_stream;
    {
        protocol::DigestSink sink(scroll_stream);
        json::Writer w(sink);
        w.begin_array();
        w.number(digest);
        json::Codec<std::vector<ScrollArea>>::write(w, scrolls);
        w.end_array();
        w.flush();
    }
    digest = scroll_stream.finish();
}

} // namespace hv::scene
