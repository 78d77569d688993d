// The frames of a world: the screen an actor session's machine shows, as a scene and
// as pixels. The pixels are painted by the renderer the world keeps, which repaints
// only what changed since the scene it painted last.
#include "hv/world/world.hpp"

#include <utility>

#include "hv/base/try.hpp"

namespace hv::world {

Result<scene::Scene> World::scene(std::string_view session, std::uint32_t width, std::uint32_t height) const
{
    // 1. The viewport holds 1 to 16,777,216 pixels.
    if (width == 0 || height == 0 || std::uint64_t(width) * height > max_viewport_pixels)
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::invalid, "viewport must contain 1..16777216 pixels"));

    // 2. The session's machine screen, composed afresh.
    return environment.scene(session, width, height);
}

Result<Frame> World::render(std::string_view session, std::uint32_t width, std::uint32_t height)
{
    // 1. The scene; a refusal changes nothing.
    auto next = HV_TRY(scene(session, width, height));

    // 2. A scene the renderer may not paint is refused, and both caches stay as they were.
    if (auto valid = next.validate(); !valid)
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::render, valid.error().display()));

    // 3. The renderer is made by the first frame and kept.
    if (!renderer)
        renderer.emplace();

    // 4.-6. The whole frame is painted the first time, after a change of fonts or of size,
    //    and when the background, the typeface or the list of node ids changed (the
    //    renderer paints from these besides the nodes); otherwise only the old and new
    //    painted bounds of each changed node. Either way the frame equals a full render.
    renderer->render_frame(last_scene ? &*last_scene : nullptr, next);

    // 7. A copy of the frame for the caller.
    Frame frame { renderer->frame(), renderer->width(), renderer->height() };

    // 8. The painted scene, for the next frame to compare with.
    last_scene = std::move(next);
    return frame;
}

} // namespace hv::world
