/*
 * Checks that a frame repainted piecemeal by the world's kept renderer matches, byte for byte, the
 * same scene painted whole on a fresh one. Each test builds its own fixture, acts on the machine
 * through environment steps, then renders, so the renderer and the last scene carry over from
 * frame to frame within a test. The reference picture comes from a separate renderer and leaves
 * those caches untouched. Other checks cover viewport limits, refused renders, forks, dropped
 * caches and the PNG screenshot path.
 */
#include "hv/world/world.hpp"

#include <gtest/gtest.h>

#include <png.h>

#include "hv/json/codec.hpp"
#include "hv/json/value.hpp"
#include "hv/protocol/agent.hpp"

namespace hv::world {
namespace {

// A workstation with the desktop look and its applications.
constexpr std::string_view desktop_world = R"({"id": "w",
    "profiles": [{"id": "linux", "name": "Linux", "family": "linux"}],
    "computers": [{"id": "ws", "profile": "linux", "address": "10.0.0.1", "user": "ana",
        "installed_apps": ["editor", "files", "terminal"]}],
    "metadata": {"desktop_themes": {"ws": "ubuntu"}}})";

struct Desktop {
    World world;
    std::string session;

    // World creation and session opening are dereferenced unchecked, so both must succeed before a
    // test body can mean anything. The seed is fixed at 3.
    Desktop()
        : world(*World::create(*json::from_text<protocol::WorldDefinition>(desktop_world), 3))
    {
        session = *world.environment.environment(protocol::EnvironmentConfig { "agent", { "ws" },
            { "terminal.v1", "application.v1", "keyboard.v1", "pointer.v1" }, { "pixels.v1" }, 1024 });
    }

    // The payload must be valid JSON, since the parse is dereferenced at once. A failed ASSERT
    // here leaves only this helper: the calling test records the failure and carries on.
    void act(std::string_view family, std::string_view op, std::string_view payload)
    {
        auto value = *json::from_text<json::Value>(payload);
        auto result = world.environment.step(session,
            { protocol::ActionEnvelope::make(std::string(family), std::string(op), "ws", std::move(value)) });
        ASSERT_TRUE(result.has_value()) << result.error().message;
        ASSERT_TRUE(result->outcomes.at(0).success) << op << " " << payload;
    }

    Frame frame(std::uint32_t width = 1024, std::uint32_t height = 768)
    {
        auto frame = world.render(session, width, height);
        EXPECT_TRUE(frame.has_value()) << frame.error().message;
        // After a refusal an empty frame is returned, so the caller's comparisons can still run
        // without reading a missing value.
        return frame ? std::move(*frame) : Frame {};
    }

    // The scene as it is now, painted whole on a renderer of its own.
    std::vector<std::uint8_t> full_render(std::uint32_t width = 1024, std::uint32_t height = 768) const
    {
        // Composing a scene is const and leaves the cached one alone, so calling this between two
        // frames does not affect what the next frame repaints.
        auto scene = world.scene(session, width, height);
        EXPECT_TRUE(scene.has_value());
        render::Renderer renderer;
        renderer.render_full(*scene);
        return renderer.frame();
    }
};

TEST(Frames, ViewportsHoldOneTo16777216Pixels)
{
    Desktop desktop;
    struct Case {
        std::uint32_t width, height;
    };
    // 4097 x 4096 is 16,781,312 pixels, one row of 4096 too many; 16,777,217 x 1 is over by a
    // single pixel. 65,536 squared is 2^32, which would wrap to 0 in 32 bits and so needs the
    // 64-bit product.
    static const Case refused[] = { { 0, 768 }, { 1024, 0 }, { 4097, 4096 }, { 16'777'217, 1 }, { 65'536, 65'536 } };
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        for (auto result : { desktop.world.scene(desktop.session, c.width, c.height).error(),
                 desktop.world.render(desktop.session, c.width, c.height).error() }) {
            EXPECT_EQ(result.code, "invalid");
            EXPECT_EQ(result.message, "viewport must contain 1..16777216 pixels");
            EXPECT_FALSE(result.reason.has_value());
        }
    }
    // The size is checked before the renderer is made, so a refused first frame creates neither
    // cache.
    EXPECT_FALSE(desktop.world.renderer.has_value());
    EXPECT_FALSE(desktop.world.last_scene.has_value());

    // Exactly the limit: 4096 x 4096 = 16,777,216 pixels, at 4 bytes each 67,108,864 bytes.
    auto largest = desktop.frame(4096, 4096);
    EXPECT_EQ(largest.width, 4096u);
    EXPECT_EQ(largest.height, 4096u);
    EXPECT_EQ(largest.rgba.size(), 67'108'864u);
}

TEST(Frames, EveryFrameEqualsAFullRenderOfItsScene)
{
    Desktop desktop;
    auto first = desktop.frame();
    EXPECT_EQ(first.rgba.size(), 3'145'728u);
    EXPECT_EQ(first.rgba, desktop.full_render());
    EXPECT_EQ(desktop.world.last_scene, desktop.world.scene(desktop.session, 1024, 768));

    // Nothing changed: the same bytes again, and a scene in between changes nothing.
    (void)desktop.world.scene(desktop.session, 1024, 768);
    EXPECT_EQ(desktop.frame().rgba, first.rgba);

    // Windows open, text is typed and clicked, and a frame follows every step.
    struct Step {
        std::string_view family, op, payload;
    };
    // Order matters: each step acts on the windows and focus left by those before it.
    static const Step steps[] = {
        { "application.v1", "launch", R"({"kind": "terminal"})" },
        { "application.v1", "launch", R"({"kind": "editor"})" },
        { "keyboard.v1", "type", R"({"text": "hello world"})" },
        { "keyboard.v1", "key", R"({"key": "Enter"})" },
        { "pointer.v1", "click", R"({"x": 500, "y": 300})" },
        { "application.v1", "launch", R"({"kind": "files"})" },
        { "application.v1", "focus", R"({"window": 0})" },
        { "keyboard.v1", "type", R"({"text": "ls -l"})" },
    };
    std::vector<std::uint8_t> previous = first.rgba;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.payload);
        desktop.act(step.family, step.op, step.payload);
        auto frame = desktop.frame();
        // Without this, a step that changed nothing visible would pass the next comparison without
        // testing a partial repaint.
        EXPECT_NE(frame.rgba, previous);
        EXPECT_EQ(frame.rgba, desktop.full_render());
        previous = std::move(frame.rgba);
    }

    // Another size paints the whole frame at that size.
    auto smaller = desktop.frame(800, 600);
    EXPECT_EQ(smaller.width, 800u);
    EXPECT_EQ(smaller.rgba, desktop.full_render(800, 600));
    // Going back to 1024 x 768 is another change of size, and must bring back the earlier picture
    // with nothing left of the smaller one.
    EXPECT_EQ(desktop.frame().rgba, previous);

    // A fork has no caches: its first frame is painted whole, and equal.
    auto forked = desktop.world.environment.fork(desktop.world.environment.snapshot());
    ASSERT_TRUE(forked.has_value());
    auto fork = World::around(std::move(*forked));
    EXPECT_FALSE(fork.renderer.has_value());
    auto fork_frame = fork.render(desktop.session, 1024, 768);
    ASSERT_TRUE(fork_frame.has_value());
    EXPECT_EQ(fork_frame->rgba, previous);
}

TEST(Frames, RefusalsLeaveTheCachesAlone)
{
    Desktop desktop;
    desktop.frame();
    // A copy, taken before the launch changes the machine: if a refused render stored a newer
    // scene, the comparisons below would differ.
    auto scene = desktop.world.last_scene;
    desktop.act("application.v1", "launch", R"({"kind": "terminal"})");

    auto unknown = desktop.world.render("session-9", 1024, 768);
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error().code, "denied");
    EXPECT_EQ(unknown.error().message, "unknown actor session");
    EXPECT_EQ(desktop.world.last_scene, scene);
    EXPECT_FALSE(desktop.world.render(desktop.session, 0, 0).has_value());
    EXPECT_EQ(desktop.world.last_scene, scene);

    // Dropped caches paint the next frame from nothing.
    desktop.world.clear_caches();
    EXPECT_EQ(desktop.frame().rgba, desktop.full_render());
}

TEST(Frames, TheWorldsScreenshotsDecodeToItsFrame)
{
    Desktop desktop;
    desktop.act("application.v1", "launch", R"({"kind": "editor"})");
    auto frame = desktop.frame(1280, 800);
    const auto& raster = desktop.world.environment.raster();
    ASSERT_TRUE(raster);
    // The capture paints on its own renderer, so this compares two independent paintings as well
    // as the encoding.
    auto file = raster->png(*desktop.world.scene(desktop.session, 1280, 800));
    ASSERT_TRUE(file.has_value()) << file.error();

    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, file->data(), file->size())) << image.message;
    // The format must be set between the two read calls: the buffer size is computed from it, here
    // 1280 x 800 x 4 = 4,096,000 bytes. The zero stride passed later means tightly packed rows, as
    // in the frame.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(image.width, 1280u);
    EXPECT_EQ(image.height, 800u);
    EXPECT_EQ(decoded, frame.rgba);
}

} // namespace
} // namespace hv::world
