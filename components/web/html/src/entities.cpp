#include "hv/web/html/entities.hpp"

#include <algorithm>

#include "entities_table.hpp"

namespace hv::web::html::entities {

namespace {

// The range of the sorted table whose names begin with each byte, so a search looks
// only among names of the same first letter.
struct FirstByteIndex {
    std::size_t begin[257] = {};
    FirstByteIndex()
    {
        std::size_t at = 0;
        for (int byte = 0; byte < 256; ++byte) {
            begin[byte] = at;
            while (at < table_size && static_cast<unsigned char>(table[at].name[0]) == byte)
                ++at;
        }
        begin[256] = at;
    }
};

} // namespace

std::optional<std::string_view> lookup(std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    static const FirstByteIndex first_byte_index;
    const auto first = static_cast<unsigned char>(name[0]);
    const Entry* begin = table + first_byte_index.begin[first];
    const Entry* end = table + first_byte_index.begin[first + 1];
    const Entry* found = std::lower_bound(begin, end, name,
        [](const Entry& entry, std::string_view key) { return entry.name < key; });
    if (found == end || found->name != name)
        return std::nullopt;
    return found->text;
}

} // namespace hv::web::html::entities
