/*
 * Works out what a selector's result depends on, and turns names into 64-bit masks that rule out
 * selectors by their ancestors. Dependencies are gathered recursively: a complex selector merges
 * those of its simple selectors, and a pseudo-class with selector arguments merges theirs in turn,
 * so names nested in :is() or :has() surface in the outer result. For the filter, required names
 * and names found on elements must go through the same hash. A required bit missing from the
 * ancestors' mask proves that a name is absent; a present bit proves nothing, because names share
 * bits.
 */
#include "hv/web/css/dependencies.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "dom_read.hpp"
#include "hv/base/ascii.hpp"

namespace hv::web::css {

using detail::attribute;
using detail::element_of;

namespace {

// FNV-1a over the lower-cased bytes, from an offset basis that tells the kind of name
// apart; the low six bits pick the filter bit.
constexpr std::uint64_t element_basis = 0xcbf29ce484222325ull;
constexpr std::uint64_t id_basis = 0xcbf29ce484222324ull;
constexpr std::uint64_t class_basis = 0xcbf29ce484222327ull;

// The low six bits of each product depend only on the low six bits before it, so "a" can be traced
// with those alone. As an element, 37 ^ 33 = 4 and 4 * 51 = 204, which is 12 modulo 64; as an id
// it lands on bit 63 and as a class on bit 50. Lower-casing gives "Foo" and "foo" the same bit, so
// the filter holds whether or not names are compared by case.
std::uint64_t filter_bit(std::string_view name, std::uint64_t basis)
{
    std::uint64_t hash = basis;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(ascii::to_lower(c));
        hash *= 0x100000001b3ull;
    }
    return std::uint64_t(1) << (hash & 63);
}

// Calls `visit` with each class token of the element.
template<typename Visit>
void for_each_class(const detail::Element& element, Visit visit)
{
    if (const std::string* value = attribute(element, "class"))
        detail::for_each_token(*value, visit);
}

// The pseudo-class's name as its canonical text spells it, without colon or arguments.
std::string pseudo_class_name(const PseudoClass& pseudo)
{
    using Kind = PseudoClass::Kind;
    // The kinds named here carry arguments that their written text would include; the rest are
    // written out and lose the leading colon.
    switch (pseudo.kind) {
    case Kind::Nth: return name_of(pseudo.nth);
    case Kind::Not: return "not";
    case Kind::Is: return "is";
    case Kind::Where: return "where";
    case Kind::Has: return "has";
    case Kind::Lang: return "lang";
    case Kind::Dir: return "dir";
    default: break;
    }
    std::string text;
    pseudo.write(text);
    return text.substr(text.find_first_not_of(':'));
}

void list_dependencies(const SelectorList& list, SelectorDeps& deps)
{
    for (const ComplexSelector& s : list.selectors)
        deps.merge(s.dependencies());
}

// The name is recorded for every kind, then the switch adds whatever else can change the answer. A
// kind that takes selectors has to merge their dependencies here, or the names inside them go
// unseen.
SelectorDeps pseudo_class_dependencies(const PseudoClass& pseudo)
{
    using Kind = PseudoClass::Kind;
    SelectorDeps deps;
    deps.pseudo_classes.insert(pseudo_class_name(pseudo));
    auto attributes = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            deps.attributes.insert(n);
    };
    switch (pseudo.kind) {
    case Kind::Root:
    case Kind::Empty:
    case Kind::FirstChild:
    case Kind::LastChild:
    case Kind::OnlyChild:
    case Kind::FirstOfType:
    case Kind::LastOfType:
    case Kind::OnlyOfType:
        deps.sibling = true;
        break;
    case Kind::Nth:
        deps.sibling = true;
        // In ":nth-child(2 of .a)" the class matters too: giving it to an earlier sibling shifts
        // the count.
        if (pseudo.of)
            list_dependencies(*pseudo.of, deps);
        break;
    case Kind::Not:
    case Kind::Is:
    case Kind::Where:
        list_dependencies(pseudo.list, deps);
        break;
    case Kind::Has:
        deps.has = true;
        for (const RelativeSelector& r : pseudo.relative) {
            // The leading combinator is held by the relative selector, so
            // r.selector.dependencies() would not report the "+" of ":has(+ .a)".
            if (r.combinator == Combinator::NextSibling || r.combinator == Combinator::SubsequentSibling)
                deps.sibling = true;
            deps.merge(r.selector.dependencies());
        }
        break;
    case Kind::Hover:
    case Kind::Active:
    case Kind::Focus:
    case Kind::FocusVisible:
    case Kind::FocusWithin:
    case Kind::Target:
    case Kind::Scope:
        deps.state = true;
        break;
    case Kind::Visited:
    case Kind::Link:
    case Kind::AnyLink:
        deps.state = true;
        attributes({ "href" });
        break;
    case Kind::Checked:
    case Kind::PlaceholderShown:
    case Kind::Indeterminate:
    case Kind::Default:
        deps.form = true;
        // One list serves all four kinds and is wider than a single one needs; ":checked" records
        // "placeholder" as well.
        attributes({ "checked", "selected", "value", "type", "placeholder", "name" });
        break;
    case Kind::Disabled:
    case Kind::Enabled:
        deps.form = true;
        attributes({ "disabled" });
        break;
    case Kind::Required:
    case Kind::Optional:
        attributes({ "required" });
        break;
    case Kind::ReadOnly:
    case Kind::ReadWrite:
        deps.form = true;
        attributes({ "readonly", "disabled", "contenteditable", "type" });
        break;
    case Kind::Lang:
        attributes({ "lang" });
        break;
    case Kind::Dir:
        attributes({ "dir" });
        break;
    case Kind::Defined:
    case Kind::Host:
        break;
    }
    return deps;
}

// Tag and attribute names are lower-cased while ids and classes keep their case, so a lookup in
// these sets must prepare its key the same way. An alternative without a branch gives an empty
// result.
SelectorDeps simple_dependencies(const SimpleSelector& simple)
{
    SelectorDeps deps;
    std::visit(
        [&](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, SimpleSelector::Type>) {
                deps.tags.insert(ascii::to_lower(s.name));
            } else if constexpr (std::is_same_v<T, SimpleSelector::Id>) {
                deps.ids.insert(s.name);
                deps.attributes.insert("id");
            } else if constexpr (std::is_same_v<T, SimpleSelector::Class>) {
                deps.classes.insert(s.name);
                deps.attributes.insert("class");
            } else if constexpr (std::is_same_v<T, SimpleSelector::Attribute>) {
                deps.attributes.insert(ascii::to_lower(s.name));
            } else if constexpr (std::is_same_v<T, SimpleSelector::Nesting>) {
                deps.state = true;
            } else if constexpr (std::is_same_v<T, PseudoClass>) {
                deps = pseudo_class_dependencies(s);
            }
        },
        simple.value);
    return deps;
}

// The filter bits one compound on the ancestor chain contributes.
std::uint64_t compound_requirement(const CompoundSelector& compound)
{
    // Attribute selectors and pseudo-classes add no bits, so ".a:is(.b)" asks only for .a. Leaving
    // a bit out merely makes the filter reject less, whereas a bit the ancestor need not have
    // would reject real matches.
    std::uint64_t bits = 0;
    bool type_seen = false;
    bool id_seen = false;
    for (const SimpleSelector& simple : compound.simples) {
        if (const auto* type = std::get_if<SimpleSelector::Type>(&simple.value)) {
            if (!type_seen && type->name != "*")
                bits |= filter_bit(type->name, element_basis);
            type_seen = true;
        } else if (const auto* id = std::get_if<SimpleSelector::Id>(&simple.value)) {
            if (!id_seen)
                bits |= filter_bit(id->name, id_basis);
            id_seen = true;
        } else if (const auto* c = std::get_if<SimpleSelector::Class>(&simple.value)) {
            bits |= filter_bit(c->name, class_basis);
        }
    }
    return bits;
}

} // namespace

// Takes its argument by value because merging the sets moves entries out of it; duplicates stay
// behind and go with the copy. Flags are raised and never cleared.
void SelectorDeps::merge(SelectorDeps other)
{
    ids.merge(other.ids);
    classes.merge(other.classes);
    attributes.merge(other.attributes);
    tags.merge(other.tags);
    pseudo_classes.merge(other.pseudo_classes);
    sibling = sibling || other.sibling;
    has = has || other.has;
    state = state || other.state;
    form = form || other.form;
}

SelectorDeps ComplexSelector::dependencies() const
{
    // 1. Sibling combinators.
    SelectorDeps deps;
    for (Combinator c : combinators) {
        if (c == Combinator::NextSibling || c == Combinator::SubsequentSibling)
            deps.sibling = true;
    }

    // 2-3. Every simple selector of every compound, merged.
    for (const CompoundSelector& compound : compounds) {
        for (const SimpleSelector& simple : compound.simples)
            deps.merge(simple_dependencies(simple));
    }
    return deps;
}

// Must cover every sort of name that compound_requirement() asks for, or selectors that do match
// would be filtered out.
std::uint64_t element_bits(const dom::Document& document, dom::NodeId node)
{
    const detail::Element* element = element_of(document, node);
    if (!element)
        return 0;
    std::uint64_t bits = filter_bit(element->tag, element_basis);
    if (const std::string* id = attribute(*element, "id"))
        bits |= filter_bit(*id, id_basis);
    for_each_class(*element, [&](std::string_view c) { bits |= filter_bit(c, class_basis); });
    return bits;
}

std::uint64_t ancestor_requirements(const ComplexSelector& selector)
{
    // 1-4. Collect the compounds reached over descendant and child combinators, skipping
    // the run of sibling compounds next to the subject and stopping at the next one.
    std::uint64_t bits = 0;
    bool collected = false;
    // combinators[i] joins compounds[i] to the compound on its right, so the walk runs leftwards
    // from the subject. In "main .a > b + c" the "+" is skipped because b is only a sibling of c;
    // then ">" collects .a and the descendant combinator collects main.
    for (std::size_t i = selector.combinators.size(); i-- > 0;) {
        const Combinator c = selector.combinators[i];
        if (c == Combinator::Descendant || c == Combinator::Child) {
            // 5-6. Names, ids and classes of the collected compound.
            bits |= compound_requirement(selector.compounds[i]);
            collected = true;
        } else if (collected) {
            // In "x + .a > b", x is a sibling of an ancestor and must not be required. Compounds
            // further left may be ancestors again, but dropping them only weakens the filter.
            break;
        }
    }
    return bits;
}

AncestorKeys AncestorKeys::of(const dom::Document& document, dom::NodeId node)
{
    AncestorKeys keys;
    std::vector<std::string> classes;
    for (dom::NodeId a : document.ancestors(node)) {
        const detail::Element* element = element_of(document, a);
        if (!element)
            continue;
        keys.mask |= element_bits(document, a);
        for_each_class(*element, [&](std::string_view c) { classes.emplace_back(c); });
    }
    // under() searches this list by bisection, so it has to stay sorted and free of duplicates.
    std::sort(classes.begin(), classes.end());
    classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
    keys.classes = std::make_shared<const std::vector<std::string>>(std::move(classes));
    return keys;
}

// Given the keys of `node`, makes the keys for its children, so a walk down the tree reads one
// element per step instead of the whole ancestor chain.
AncestorKeys AncestorKeys::under(const dom::Document& document, dom::NodeId node) const
{
    AncestorKeys keys { classes, mask | element_bits(document, node) };
    const detail::Element* element = element_of(document, node);
    if (!element)
        return keys;
    static const std::vector<std::string> none;
    const std::vector<std::string>& known = classes ? *classes : none;
    std::vector<std::string> added;
    for_each_class(*element, [&](std::string_view c) {
        if (!std::binary_search(known.begin(), known.end(), c))
            added.emplace_back(c);
    });
    // Without a new class the result shares the existing vector. A null pointer goes on, so that
    // the keys made for an element hold a vector even when it is empty.
    if (added.empty() && classes)
        return keys;
    std::vector<std::string> merged = known;
    merged.insert(merged.end(), added.begin(), added.end());
    std::sort(merged.begin(), merged.end());
    // A class attribute such as "x x" puts x into `added` twice, since only `known` was searched.
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    keys.classes = std::make_shared<const std::vector<std::string>>(std::move(merged));
    return keys;
}

} // namespace hv::web::css
