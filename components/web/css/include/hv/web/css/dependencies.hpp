// Two summaries that make styling cheap. SelectorDeps says what selectors read (ids,
// classes, attributes, element names, pseudo-classes, siblings, :has(), interaction and
// form state), so a restyle knows whether a change can alter any match. AncestorKeys
// and the ancestor requirement of a selector form a 64-bit filter: a rule that needs a
// bit the element's ancestors lack cannot match and is dropped before match_from.
//
//   SelectorDeps deps;
//   for (const ComplexSelector& s : selectors) deps.merge(s.dependencies());
//   if ((ancestor_requirements(s) & ~keys.mask) == 0) ... match_from(...)
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hv/web/css/selector.hpp"
#include "hv/web/dom/document.hpp"

namespace hv::web::css {

// What a selector depends on. The empty value is the identity of merge.
struct SelectorDeps {
    std::set<std::string> ids;
    std::set<std::string> classes;
    // Attribute names whose change can change a match (lower-cased from selectors).
    std::set<std::string> attributes;
    // Element names, lower-cased.
    std::set<std::string> tags;
    // Pseudo-class names without colon and arguments ("hover", "nth-child").
    std::set<std::string> pseudo_classes;
    // Sibling combinators or position-dependent pseudo-classes.
    bool sibling = false;
    bool has = false;
    // Interaction or context state (hover, focus, target, scope, links, "&").
    bool state = false;
    // Form-control state.
    bool form = false;

    // Adds the other's sets and flags into this one.
    void merge(SelectorDeps other);

    friend bool operator==(const SelectorDeps&, const SelectorDeps&) = default;
};

// The summary of the element ancestors of a node. Siblings share one; a child's shares
// its parent's class list when the parent adds no class.
struct AncestorKeys {
    // Every class token of an element ancestor, sorted by bytes, without duplicates.
    std::shared_ptr<const std::vector<std::string>> classes;
    // The or of element_bits over the element ancestors.
    std::uint64_t mask = 0;

    // The keys for matching `node`, from all its ancestors.
    static AncestorKeys of(const dom::Document& document, dom::NodeId node);
    // The keys for the children of `node`, given the keys of `node` itself.
    AncestorKeys under(const dom::Document& document, dom::NodeId node) const;
};

// The filter bits of an element: its local name, its id and each class token (each name
// hashed to one of 64 bits); 0 for any other node.
std::uint64_t element_bits(const dom::Document& document, dom::NodeId node);

// The bits every element that must be an ancestor of the selector's subject is sure to
// carry (names, ids and classes of the compounds reached over descendant and child
// combinators); 0 when nothing is required.
std::uint64_t ancestor_requirements(const ComplexSelector& selector);

} // namespace hv::web::css
