#include "hv/sdk/registry.hpp"

#include "hv/base/assert.hpp"

namespace hv::sdk {

protocol::Result<void> Registry::register_service(std::shared_ptr<const Service> service)
{
    HV_ASSERT(service != nullptr, "registering no service");

    // 1. The key is the service's own kind.
    std::string kind(service->kind());

    // 2. Empty and taken kinds are refused; the registry stays as it was.
    if (kind.empty() || services.contains(kind))
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::invalid, "empty or duplicate service kind " + kind));

    // 3. Otherwise the service is added.
    services.emplace(std::move(kind), std::move(service));
    return {};
}

protocol::Result<std::shared_ptr<const Service>> Registry::service(std::string_view kind) const
{
    auto found = services.find(kind);
    if (found == services.end())
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::unknown_service, "unregistered service " + std::string(kind)));
    return found->second;
}

protocol::Result<std::shared_ptr<const Application>> Registry::application(std::string_view name) const
{
    auto found = applications.find(name);
    if (found == applications.end())
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::unknown_application, "unregistered application " + std::string(name)));
    return found->second;
}

ModuleVersions Registry::module_versions() const
{
    // Services first, then applications; should two keys coincide, the later wins.
    ModuleVersions versions;
    for (const auto& [kind, service] : services)
        versions.insert_or_assign("service:" + kind, service->version());
    for (const auto& [name, application] : applications)
        versions.insert_or_assign("app:" + name, application->version());
    return versions;
}

} // namespace hv::sdk
