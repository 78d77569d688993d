#include "hv/computer/package_manager.hpp"

#include <algorithm>
#include <limits>

#include "hv/json/record.hpp"

namespace hv::computer {

namespace {

std::uint64_t version_component(std::string_view piece)
{
    // The part before the first "-", one optional "+", then decimal digits only.
    piece = piece.substr(0, piece.find('-'));
    if (piece.starts_with('+'))
        piece.remove_prefix(1);
    if (piece.empty())
        return 0;
    std::uint64_t value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9')
            return 0;
        auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::vector<std::uint64_t> version_value(std::string_view text)
{
    while (text.starts_with('v'))
        text.remove_prefix(1);
    std::vector<std::uint64_t> value;
    while (true) {
        auto dot = text.find('.');
        value.push_back(version_component(text.substr(0, dot)));
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    return value;
}

void PackageManager::register_package(Package package)
{
    // 1.-2. The list of the name, without an entry of the same version text.
    auto& list = catalog[package.name];
    std::erase_if(list, [&](const Package& entry) { return entry.version == package.version; });

    // 3.-4. Appended, then ordered by version value, largest first; ties keep their order.
    list.push_back(std::move(package));
    std::ranges::stable_sort(list, [](const Package& a, const Package& b) {
        return version_value(b.version) < version_value(a.version);
    });
}

HV_JSON_RECORD(Package, "Package",
    field("name", &Package::name),
    field("version", &Package::version),
    field("dependencies", &Package::dependencies).or_default(),
    field("files", &Package::files).or_default(),
    field("executables", &Package::executables).or_default())

HV_JSON_RECORD(PackageReceipt, "PackageReceipt",
    field("version", &PackageReceipt::version),
    field("files", &PackageReceipt::files),
    field("dependencies", &PackageReceipt::dependencies))

HV_JSON_RECORD(PackageManager, "PackageManager",
    field("installed", &PackageManager::installed),
    field("catalog", &PackageManager::catalog),
    field("receipts", &PackageManager::receipts))

} // namespace hv::computer
