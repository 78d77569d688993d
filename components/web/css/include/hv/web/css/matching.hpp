// Selector matching: whether an element of a document matches a complex selector, given
// a MatchContext that carries what the document does not (hover, focus, target, scope,
// visited links, the default language, live form state).
//
//   MatchContext context;
//   context.hover = inclusive_ancestors(doc, hovered);
//   for (const ComplexSelector& s : list.selectors)
//       if (match_from(doc, node, s, s.compounds.size() - 1, context)) ...
//
// Matching is right to left and never changes the document. Its work is polynomial in
// the size of the document and the selector: a combinator walk stops as soon as no
// higher start can succeed, and :has() results are cached in the context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "hv/web/css/element_state.hpp"
#include "hv/web/css/selector.hpp"
#include "hv/web/dom/document.hpp"

namespace hv::web::css {

// What matching needs besides the document. A context serves one styling run or one
// query: it remembers :has() results by the selector's address and the anchor, and the
// default buttons and checked radio groups of forms, so neither the document, the form
// state nor the selectors may change while it is in use.
struct MatchContext {
    VisitedPolicy visited;
    // The language assumed where no element says; empty: unknown.
    std::string lang;
    // The id :target selects; none: no target.
    std::optional<std::string> target;
    std::optional<dom::NodeId> focus;
    bool focus_visible = false;
    // The element of :scope and "&"; none: the root element.
    std::optional<dom::NodeId> scope;
    // The hovered and active nodes with their element ancestors.
    std::set<dom::NodeId> hover;
    std::set<dom::NodeId> active;
    // Live form-control state; absent: the attributes answer.
    std::shared_ptr<const FormState> form_state;

    // What one run has found out and may ask again, so work on a large page stays
    // near linear. Only looked up, never listed, so no order reaches any output.
    struct Cache {
        struct KeyHash {
            std::size_t operator()(const std::pair<const void*, dom::NodeId>& key) const
            {
                return std::hash<const void*>()(key.first) ^ (std::size_t(key.second) * 0x9e3779b97f4a7c15ull);
            }
        };
        // (the :has() pseudo-class, anchor) -> matched.
        std::unordered_map<std::pair<const void*, dom::NodeId>, bool, KeyHash> has; // lookup only, never iterated
        // form -> its default button.
        std::unordered_map<dom::NodeId, std::optional<dom::NodeId>> default_buttons; // lookup only, never iterated
        // (form owner, radio group name) -> whether a member is checked.
        std::map<std::pair<std::optional<dom::NodeId>, std::string>, bool> radio_groups;
        // (parent, nth kind, "of" list) -> the nth position of each element child.
        std::map<std::tuple<dom::NodeId, NthKind, const void*>, std::unordered_map<dom::NodeId, std::uint64_t>> nth_positions; // lookup only, never iterated
        struct ReachHash {
            std::size_t operator()(const std::pair<const void*, std::uint64_t>& key) const
            {
                return std::hash<const void*>()(key.first) ^ (std::size_t(key.second) * 0x9e3779b97f4a7c15ull);
            }
        };
        // (complex selector, compound index << 33 | upwards << 32 | element) -> whether the
        // element, or one reached from it by parent steps (upwards) or previous-sibling
        // steps, matches the selector from that compound leftwards. Bounded by
        // `reach_limit`; past it matching walks without remembering.
        std::unordered_map<std::pair<const void*, std::uint64_t>, bool, ReachHash> reach; // lookup only, never iterated
        static constexpr std::size_t reach_limit = std::size_t(1) << 20;
    };
    mutable Cache cache;
};

// Whether `node` matches `selector` from the compound at `index` leftwards. With
// `relative` set (matching inside :has()), the node reached by the leftmost compound must
// also stand in that relation to `anchor`. `index` must name a compound and the node an
// element of the document; anything else panics.
bool match_from(const dom::Document& document, dom::NodeId node, const ComplexSelector& selector, std::size_t index,
    const MatchContext& context, dom::NodeId anchor = 0, std::optional<Combinator> relative = std::nullopt);

// The node's position, from 1, among its element siblings for an nth pseudo-class: from
// the start or the end, counting all siblings, those of its type, or those matching `of`.
// The positions of all children of a parent are counted in one pass and kept in the
// context's cache for the run.
std::uint64_t nth_index(const dom::Document& document, dom::NodeId node, NthKind kind, const SelectorList* of,
    const MatchContext& context);

// The node itself and every element among its ancestors; empty for none.
std::set<dom::NodeId> inclusive_ancestors(const dom::Document& document, std::optional<dom::NodeId> node);

} // namespace hv::web::css
