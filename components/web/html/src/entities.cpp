#include "hv/web/html/entities.hpp"

#include <algorithm>

#include "entities_table.hpp"

namespace hv::web::html::entities {

std::optional<std::string_view> lookup(std::string_view name)
{
    const Entry* end = table + table_size;
    const Entry* found = std::lower_bound(table, end, name,
        [](const Entry& entry, std::string_view key) { return entry.name < key; });
    if (found == end || found->name != name)
        return std::nullopt;
    return found->text;
}

} // namespace hv::web::html::entities
