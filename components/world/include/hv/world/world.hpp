// World: the record one Python World stands for. It owns the agent environment (and
// through it the kernel, the sessions and the journal) and the two caches frames are
// painted with: the renderer kept from one frame to the next and the scene the last
// frame painted, against which the next one finds what changed.
//
// A world is built from a definition and a seed with every simulated web service
// registered; operations that replace the world's state wholesale drop the caches
// (clear_caches) so the next frame is painted from nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "hv/environment/environment.hpp"
#include "hv/protocol/sim_error.hpp"
#include "hv/protocol/world_definition.hpp"
#include "hv/render/renderer.hpp"
#include "hv/scene/scene.hpp"
#include "hv/sdk/registry.hpp"

namespace hv::world {

using protocol::Result;

// A frame's viewport holds at least one and at most this many pixels.
inline constexpr std::uint64_t max_viewport_pixels = 16'777'216;

// The pixels of one frame: rows top to bottom, 4 bytes a pixel (red, green, blue,
// alpha), exactly width x height x 4 bytes.
struct Frame {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct World {
    std::optional<render::Renderer> renderer; // absent until the first frame, and after clear_caches
    std::optional<scene::Scene> last_scene;   // the scene `renderer` last painted
    environment::Environment environment;

    // Registers the 22 simulated services in their fixed order, then builds the world
    // as with_registry does. The first registration failure, or the kernel's refusal
    // of the definition, is returned unchanged.
    [[nodiscard]] static Result<World> create(protocol::WorldDefinition definition, std::uint64_t seed);
    // Builds the kernel from the definition and the seed with a copy of the registry,
    // and the environment around it with the registry itself, as `around` sets it up.
    // Fails only with the kernel's refusal (Runtime::create), unchanged.
    [[nodiscard]] static Result<World> with_registry(protocol::WorldDefinition definition, std::uint64_t seed,
        sdk::Registry registry);
    // A world around an environment already built (a fork's): its own image services,
    // both caches absent.
    static World around(environment::Environment environment);

    // Drops the renderer, then the last scene.
    void clear_caches();

    // The screen of the session's machine at width x height, composed afresh. Refuses
    // a viewport with a zero side or more than 16,777,216 pixels ("invalid"), else
    // gives the environment's refusal unchanged. Leaves both caches alone.
    [[nodiscard]] Result<scene::Scene> scene(std::string_view session, std::uint32_t width, std::uint32_t height) const;
    // The pixels of that screen, painted by the kept renderer: only the painted bounds
    // of the nodes that changed since the last frame, or the whole frame when anything
    // else it paints from changed; the result always equals a full render. A scene
    // the renderer may not paint is refused ("render", the check's text) and changes
    // nothing; a frame replaces the last scene.
    [[nodiscard]] Result<Frame> render(std::string_view session, std::uint32_t width, std::uint32_t height);
};

} // namespace hv::world
