// Registry: where the kernel finds services by kind and the environment finds
// applications by name. Filled while a world is built and only read afterwards;
// copies share the (data-less) service and application objects.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "hv/protocol/sim_error.hpp"
#include "hv/sdk/application.hpp"
#include "hv/sdk/service.hpp"

namespace hv::sdk {

// Module versions by key: "service:{kind}" and "app:{name}", in byte order.
using ModuleVersions = std::map<std::string, std::uint32_t>;

struct Registry {
    // Keys compared as byte strings. Add services through register_service.
    std::map<std::string, std::shared_ptr<const Service>, std::less<>> services;
    std::map<std::string, std::shared_ptr<const Application>, std::less<>> applications;

    // Adds a service under its kind; an empty kind or one already registered fails
    // with code "invalid" ("empty or duplicate service kind {kind}") and changes nothing.
    [[nodiscard]] protocol::Result<void> register_service(std::shared_ptr<const Service> service);

    // The service registered under exactly this kind; else code "unknown_service".
    [[nodiscard]] protocol::Result<std::shared_ptr<const Service>> service(std::string_view kind) const;

    // The application registered under exactly this name; else code "unknown_application".
    [[nodiscard]] protocol::Result<std::shared_ptr<const Application>> application(std::string_view name) const;

    // The version of every service and application under its module key.
    ModuleVersions module_versions() const;
};

} // namespace hv::sdk
