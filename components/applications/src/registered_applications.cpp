#include "hv/applications/registered_applications.hpp"

#include <memory>
#include <utility>

#include "hv/base/try.hpp"
#include "hv/json/record.hpp"
#include "hv/sdk/registry.hpp"

namespace hv::applications {

namespace {

using protocol::ErrorCode;
using protocol::Result;
using protocol::SimError;

// The page of a state, checked; the page itself.
Result<protocol::Page> checked_page(const sdk::Application& application, const json::Value& state, const sdk::AppContext& context)
{
    auto page = HV_TRY(application.page(state, context));
    HV_TRY(page.validate());
    return page;
}

SimError no_instance() { return SimError::make(ErrorCode::not_found, "app instance"); }

// The application an instance runs, of the version the instance was launched with.
Result<std::shared_ptr<const sdk::Application>> application_of(const sdk::Registry& registry, const AppInstance& instance)
{
    auto application = HV_TRY(registry.application(instance.kind));
    if (application->version() != instance.version)
        return std::unexpected(SimError::make(ErrorCode::invalid, "app module version mismatch"));
    return application;
}

} // namespace

Result<void> RegisteredApplications::launch(const sdk::Registry& registry, std::string_view name, std::string key,
    json::Value initial, const sdk::AppContext& context)
{
    // 1. A free, non-empty key, before anything else is asked.
    if (key.empty() || instances.contains(key))
        return std::unexpected(SimError::make(ErrorCode::invalid, "empty or duplicate app instance"));

    // 2. The application.
    auto application = HV_TRY(registry.application(name));

    // 3. Its first state, which must give a page that validates.
    auto state = HV_TRY(application->launch(std::move(initial), context));
    HV_TRY(checked_page(*application, state, context));

    // 4. Only then the instance.
    instances.emplace(std::move(key), AppInstance { std::string(name), application->version(), std::move(state) });
    return {};
}

Result<std::vector<sdk::AppEffect>> RegisteredApplications::event(const sdk::Registry& registry, std::string_view key,
    const sdk::AppContext& context, const sdk::AppEvent& event)
{
    // 1. The instance and its application.
    auto at = instances.find(std::string(key));
    if (at == instances.end())
        return std::unexpected(no_instance());
    auto application = HV_TRY(application_of(registry, at->second));

    // 2. The handler works on a copy of the state.
    json::Value state = at->second.state;
    auto effects = HV_TRY(application->event(state, context, event));

    // 3. The changed state must give a page that validates, else nothing is kept.
    HV_TRY(checked_page(*application, state, context));

    // 4. Then the copy replaces the state.
    at->second.state = std::move(state);
    return effects;
}

Result<protocol::Page> RegisteredApplications::page(const sdk::Registry& registry, std::string_view key,
    const sdk::AppContext& context) const
{
    auto at = instances.find(std::string(key));
    if (at == instances.end())
        return std::unexpected(no_instance());
    auto application = HV_TRY(application_of(registry, at->second));
    return checked_page(*application, at->second.state, context);
}

HV_JSON_RECORD(AppInstance, "AppInstance", HV_FIELD(kind), HV_FIELD(version), HV_FIELD(state))

HV_JSON_RECORD(RegisteredApplications, "RegisteredApplications", HV_FIELD(instances).strict_keys())

} // namespace hv::applications
