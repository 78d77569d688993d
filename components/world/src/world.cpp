#include "hv/world/world.hpp"

#include <memory>
#include <utility>

#include "hv/base/try.hpp"
#include "hv/kernel/runtime.hpp"
#include "hv/services/services.hpp"
#include "hv/world/png_capture.hpp"

namespace hv::world {

Result<World> World::create(protocol::WorldDefinition definition, std::uint64_t seed)
{
    sdk::Registry registry;
    HV_TRY(services::register_all(registry));
    return with_registry(std::move(definition), seed, std::move(registry));
}

Result<World> World::with_registry(protocol::WorldDefinition definition, std::uint64_t seed, sdk::Registry registry)
{
    // 1. The kernel, from the definition, the seed and a copy of the registry: it
    //    validates the definition and builds the network, computers and services.
    auto kernel = HV_TRY(kernel::Runtime::create(std::move(definition), seed, registry));

    // 2. The agent environment around it, holding the registry itself.
    auto environment = environment::Environment::with_registry(std::move(kernel), std::move(registry));

    // 3. Its image services, and no frame painted yet.
    return around(std::move(environment));
}

World World::around(environment::Environment environment)
{
    // A new PNG capture becomes the environment's image services, replacing the one a
    // fork copied.
    environment.set_raster(std::make_shared<PngCapture>());
    return World { std::nullopt, std::nullopt, std::move(environment) };
}

void World::clear_caches()
{
    renderer.reset();
    last_scene.reset();
}

} // namespace hv::world
