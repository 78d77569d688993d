/*
 * Looks up OS profiles by id and gives WorldDefinition its JSON form, in which only the id is
 * required.
 */
#include "hv/protocol/world_definition.hpp"

#include "hv/json/record.hpp"

namespace hv::protocol {

// The pointer refers into profiles, so it must not outlive the world or a change to that list.
Result<const OsProfile*> WorldDefinition::profile(std::string_view profile_id) const
{
    for (const auto& candidate : profiles) {
        // The first match wins; validate refuses duplicate profile ids, so a validated world has
        // at most one.
        if (candidate.id == profile_id)
            return &candidate;
    }
    return std::unexpected(SimError::make(ErrorCode::not_found, "profile " + std::string(profile_id)));
}

HV_JSON_RECORD(WorldDefinition, "WorldDefinition",
    field("schema_version", &WorldDefinition::schema_version).or_default(),
    field("id", &WorldDefinition::id),
    field("profiles", &WorldDefinition::profiles).or_default(),
    field("computers", &WorldDefinition::computers).or_default(),
    field("network", &WorldDefinition::network).or_default(),
    field("services", &WorldDefinition::services).or_default(),
    field("metadata", &WorldDefinition::metadata).or_default())

} // namespace hv::protocol
