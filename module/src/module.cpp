// The Python module `halvane`: the module object and its version attributes.
// The classes World, Environment and Snapshot are registered here as they are built.
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

namespace {

constexpr std::string_view engine_version = "0.2.0";

// Python spells pre-releases without the separator: 0.3.0-alpha.2 becomes 0.3.0a2.
std::string python_version(std::string_view version)
{
    static constexpr std::string_view alpha = "-alpha.";
    std::string out;
    while (true) {
        auto at = version.find(alpha);
        out.append(version.substr(0, at));
        if (at == std::string_view::npos)
            return out;
        out.push_back('a');
        version.remove_prefix(at + alpha.size());
    }
}

} // namespace

PYBIND11_MODULE(halvane, module)
{
    module.doc() = "";
    module.attr("__version__") = python_version(engine_version);
    module.attr("engine_version") = std::string(engine_version);
}
