// A damaged repaint must always equal a fresh whole-frame render of the same scene.
// Random scenes are edited step by step and painted both ways.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "hv/render/renderer.hpp"

namespace hv::render {
namespace {

class SceneMaker {
public:
    explicit SceneMaker(std::uint64_t seed) : m_random(seed) { }

    int range(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int percent) { return range(0, 99) < percent; }

    scene::Color colour()
    {
        const int alphas[] = { 0, 1, 127, 128, 200, 254, 255, 255, 255 };
        return { std::uint8_t(range(0, 255)), std::uint8_t(range(0, 255)), std::uint8_t(range(0, 255)),
            std::uint8_t(alphas[range(0, 8)]) };
    }

    Rect rect(int limit)
    {
        return { range(-6, limit), range(-6, limit), std::uint32_t(range(0, 24)), std::uint32_t(range(0, 24)) };
    }

    scene::Primitive primitive()
    {
        scene::Primitive p;
        switch (range(0, 11)) {
        case 0:
        case 1: {
            std::optional<scene::Color> border;
            if (chance(40))
                border = colour();
            p.value = scene::Box { colour(), border, std::uint32_t(range(0, 4)) };
            break;
        }
        case 2: {
            std::optional<scene::Color> border;
            if (chance(50))
                border = colour();
            p.value = scene::RoundedBox { colour(), border, std::uint32_t(range(0, 4)), std::uint32_t(range(0, 12)) };
            break;
        }
        case 3:
            p.value = scene::Shadow { colour(), std::uint32_t(range(0, 8)), std::uint32_t(range(0, 9)) };
            break;
        case 4: {
            scene::Image image { std::uint32_t(range(0, 3)), std::uint32_t(range(0, 3)), {} };
            const int bytes = int(image.width * image.height * 4) - (chance(20) ? 4 : 0);
            for (int i = 0; i < bytes; ++i)
                image.rgba.push_back(std::uint8_t(range(0, 255)));
            p.value = image;
            break;
        }
        case 5: {
            scene::Path path;
            const int count = range(0, 5);
            for (int i = 0; i < count; ++i)
                path.points.emplace_back(range(-2, 20), range(-2, 20));
            if (chance(60))
                path.fill = colour();
            if (chance(70))
                path.stroke = colour();
            path.stroke_width = std::uint16_t(range(0, 4));
            path.closed = chance(50);
            p.value = path;
            break;
        }
        case 6:
            p.value = scene::Backdrop { std::uint32_t(range(0, 6)), std::uint32_t(range(0, 4)) };
            break;
        case 7:
            p.value = scene::AssetImage { asset() };
            break;
        case 8:
            p.value = scene::Symbol { asset(), colour() };
            break;
        case 9:
            p.value = text();
            break;
        case 10:
            p.value = text();
            break;
        default:
            p.value = scene::Region {};
            break;
        }
        return p;
    }

    // Text of every kind: terminal text, proportional text regular and bold, upright and
    // italic, in a language and a typeface of its own or the scene's, with other scripts
    // and colour emoji.
    decltype(scene::Primitive::value) text()
    {
        const char* texts[] = { "Hello", "a.b", "Wy", "\u00e9t\u00e9 1", "ok \U0001F642", "\U0001F44D\U0001F3FD!",
            "\u4e2d\u6587 \u65e5\u672c", "\u05e9\u05dc\u05d5\u05dd ab", "fi \u2192 \u2713", "line\nnext" };
        const std::string words = texts[range(0, 9)];
        const auto size = std::uint16_t(range(6, 14));
        if (chance(30))
            return scene::Text { words, colour(), size };
        scene::UiText ui { words, colour(), size };
        ui.italic = chance(40);
        if (chance(30))
            ui.lang = text::Lang(range(0, 4));
        if (chance(50))
            ui.typeface = typeface();
        if (chance(40))
            return scene::UiTextBold { ui };
        return ui;
    }

    text::Typeface typeface() { return text::Typeface(range(0, int(text::typeface_count) - 1)); }

    // Icons and symbols (resampled to the node), a wallpaper (cover-sampled) and a name
    // that is no asset.
    std::string asset()
    {
        const char* names[] = { "icon/files", "icon/ubuntu/terminal", "symbol/star", "symbol/wifi", "wallpaper/ubuntu",
            "wallpaper/ios", "symbol/none" };
        return names[range(0, 6)];
    }

    scene::Transform transform()
    {
        scene::Transform t;
        switch (range(0, 5)) {
        case 0:
            t.tx = range(-8, 8);
            t.ty = range(-8, 8);
            break;
        case 1:
            t = { range(512, 2048), range(-300, 300), range(-300, 300), range(512, 2048), range(-4, 12), range(-4, 12) };
            break;
        case 2:
            t = { -1024, 0, 0, 1024, range(10, 40), 0 };
            break;
        default:
            break;
        }
        return t;
    }

    void reshape(scene::Node& node, int limit)
    {
        switch (range(0, 7)) {
        case 0:
            node.bounds = rect(limit);
            break;
        case 1:
            node.primitive = primitive();
            break;
        case 2:
            node.transform = transform();
            break;
        case 3:
            node.clip = chance(50) ? std::optional(rect(limit)) : std::nullopt;
            break;
        case 4:
            node.rounded_clip = chance(50) ? std::optional(scene::RoundedClip { rect(limit), std::uint32_t(range(0, 8)) })
                                           : std::nullopt;
            break;
        case 5:
            node.opacity = std::uint8_t(chance(30) ? 0 : range(0, 255));
            break;
        case 6:
            node.z = range(-2, 2);
            break;
        default:
            node.bounds.x += range(-3, 3);
            node.bounds.y += range(-3, 3);
            break;
        }
    }

    // An empty 40 x 32 scene on a random background.
    scene::Scene empty_scene()
    {
        scene::Scene s;
        s.width = 40;
        s.height = 32;
        s.background = colour();
        return s;
    }

    scene::Node node(std::uint64_t id, int limit)
    {
        scene::Node n;
        n.id = id;
        n.bounds = rect(limit);
        n.primitive = primitive();
        for (int i = 0; i < 3; ++i)
            if (chance(40))
                reshape(n, limit);
        return n;
    }

private:
    std::mt19937_64 m_random;
};

TEST(RepaintProperty, DamagedRepaintEqualsFullRender)
{
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        SceneMaker maker(seed);
        scene::Scene current = maker.empty_scene();
        std::uint64_t next_id = 1;
        for (int i = 0; i < 8; ++i)
            current.nodes.push_back(maker.node(next_id++, 36));
        Renderer renderer;
        renderer.render_frame(nullptr, current);
        for (int step = 0; step < 30; ++step) {
            SCOPED_TRACE(step);
            scene::Scene next = current;
            next.revision = std::uint64_t(step) + 1;
            const int edits = maker.range(1, 3);
            for (int e = 0; e < edits; ++e) {
                const int what = maker.range(0, 99);
                if (what < 3)
                    next.background = maker.colour();
                else if (what < 5)
                    next.typeface = maker.typeface();
                else if (what < 6 && !next.nodes.empty())
                    next.nodes.erase(next.nodes.begin() + maker.range(0, int(next.nodes.size()) - 1));
                else if (what < 10)
                    next.nodes.push_back(maker.node(next_id++, 36));
                else if (!next.nodes.empty())
                    maker.reshape(next.nodes[std::size_t(maker.range(0, int(next.nodes.size()) - 1))], 36);
            }
            renderer.render_frame(&current, next);
            Renderer fresh;
            fresh.render_full(next);
            ASSERT_EQ(renderer.frame(), fresh.frame());
            EXPECT_EQ(renderer.last_revision(), next.revision);
            current = std::move(next);
        }
    }
}

// A node placed under the identity transform and the same node moved to the same place
// by a translation must leave the same bytes: the translated one is painted from the
// bounds its offset gives, with its rounded clip, text spans and masks where they lie.
TEST(RepaintProperty, TranslatedNodesPaintLikePlacedOnes)
{
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        SceneMaker maker(seed + 1000);
        scene::Scene placed = maker.empty_scene();
        for (std::uint64_t id = 1; id <= 10; ++id) {
            scene::Node node = maker.node(id, 36);
            node.transform = {};
            // Rounded clips that cut into the node, so corner rows and clipped edges occur.
            if (maker.chance(40)) {
                const Rect& b = node.bounds;
                node.rounded_clip = scene::RoundedClip { { b.x + maker.range(-2, 4), b.y + maker.range(-2, 4),
                                                             b.width + std::uint32_t(maker.range(0, 4)),
                                                             b.height + std::uint32_t(maker.range(0, 4)) },
                    std::uint32_t(maker.range(0, 9)) };
            }
            placed.nodes.push_back(node);
        }
        scene::Scene moved = placed;
        for (scene::Node& node : moved.nodes) {
            // A backdrop has nothing to draw under a transform.
            if (std::holds_alternative<scene::Backdrop>(node.primitive.value))
                continue;
            const int dx = maker.range(1, 5) * (maker.chance(50) ? 1 : -1);
            const int dy = maker.range(0, 5);
            node.bounds.x -= dx;
            node.bounds.y -= dy;
            node.transform.tx = dx;
            node.transform.ty = dy;
        }
        Renderer a, b;
        a.render_full(placed);
        b.render_full(moved);
        ASSERT_EQ(a.frame(), b.frame());
    }
}

// The painter skips the parts of a node that opaque nodes above it paint over. A
// backdrop that neither blurs nor rounds copies an opaque frame onto itself, and nothing
// under a backdrop is skipped for what lies above it: slipping one between every two
// nodes paints every node in full, which must leave the same bytes.
TEST(RepaintProperty, SkippingCoveredPartsChangesNothing)
{
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        SceneMaker maker(seed + 5000);
        scene::Scene layered = maker.empty_scene();
        layered.background.alpha = 255;
        for (std::uint64_t id = 1; id <= 14; ++id) {
            scene::Node node = maker.node(id, 36);
            node.z = std::int32_t(2 * id);
            // Many opaque boxes, the nodes that hide what lies below them.
            if (maker.chance(50)) {
                node.transform = {};
                node.opacity = 255;
                if (auto* box = std::get_if<scene::Box>(&node.primitive.value))
                    box->fill.alpha = 255;
                if (auto* rounded = std::get_if<scene::RoundedBox>(&node.primitive.value))
                    rounded->fill.alpha = 255;
            }
            layered.nodes.push_back(node);
        }
        scene::Scene separated = layered;
        for (std::uint64_t id = 1; id <= 14; ++id) {
            scene::Node copy;
            copy.id = 100 + id;
            copy.bounds = { 0, 0, 40, 32 };
            copy.z = std::int32_t(2 * id + 1);
            copy.primitive.value = scene::Backdrop { 0, 0 };
            separated.nodes.push_back(copy);
        }
        Renderer a, b;
        a.render_full(layered);
        b.render_full(separated);
        ASSERT_EQ(a.frame(), b.frame());
    }
}

} // namespace
} // namespace hv::render
