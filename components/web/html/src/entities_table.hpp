// The generated table behind entities::lookup (entities_table.cpp).
#pragma once

#include <cstddef>
#include <string_view>

namespace hv::web::html::entities {

struct Entry {
    std::string_view name;
    std::string_view text;
};

inline constexpr std::size_t table_size = 2231;
// Sorted by name in byte order.
extern const Entry table[table_size];

} // namespace hv::web::html::entities
