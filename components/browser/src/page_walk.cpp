/*
 * Decides which kinds of element count as containers, by handing out a pointer to their child
 * list.
 */
#include "hv/browser/page_walk.hpp"

namespace hv::browser {

const protocol::Elements* walked_children(const protocol::PageElement& element)
{
    using E = protocol::PageElement;
    return std::visit(
        [](const auto& kind) -> const protocol::Elements* {
            using K = std::decay_t<decltype(kind)>;
            // A container kind not named here still compiles but yields null; a named one without
            // children yields an empty list.
            if constexpr (std::is_same_v<K, E::Form> || std::is_same_v<K, E::Group> || std::is_same_v<K, E::Row>
                || std::is_same_v<K, E::Grid> || std::is_same_v<K, E::Card>)
                return &kind.children;
            else
                return nullptr;
        },
        element.value);
}

} // namespace hv::browser
