#include "hv/web/css/matching.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dom_read.hpp"
#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"

namespace hv::web::css {

using detail::attribute;
using detail::element_of;
using detail::Element;

namespace {

// Attribute names whose values compare without regard to ASCII case on HTML elements.
constexpr std::array<std::string_view, 46> case_insensitive_attributes = { "accept", "accept-charset", "align",
    "alink", "axis", "bgcolor", "charset", "checked", "clear", "codetype", "color", "compact", "declare", "defer",
    "dir", "direction", "disabled", "enctype", "face", "frame", "hreflang", "http-equiv", "lang", "language", "link",
    "media", "method", "multiple", "nohref", "noresize", "noshade", "nowrap", "readonly", "rel", "rev", "rules",
    "scope", "scrolling", "selected", "shape", "target", "text", "type", "valign", "valuetype", "vlink" };

bool is_case_insensitive_attribute(std::string_view name)
{
    for (std::string_view n : case_insensitive_attributes) {
        if (n == name)
            return true;
    }
    return false;
}

bool is_html(const Element& element) { return element.ns == dom::Namespace::Html; }

std::optional<dom::NodeId> element_parent(const dom::Document& document, dom::NodeId node)
{
    std::optional<dom::NodeId> parent = document.node(node).parent;
    if (parent && !element_of(document, *parent))
        return std::nullopt;
    return parent;
}

std::optional<dom::NodeId> previous_element_sibling(const dom::Document& document, dom::NodeId node)
{
    for (std::optional<dom::NodeId> at = document.node(node).prev_sibling; at; at = document.node(*at).prev_sibling) {
        if (element_of(document, *at))
            return at;
    }
    return std::nullopt;
}

std::optional<dom::NodeId> next_element_sibling(const dom::Document& document, dom::NodeId node)
{
    for (std::optional<dom::NodeId> at = document.node(node).next_sibling; at; at = document.node(*at).next_sibling) {
        if (element_of(document, *at))
            return at;
    }
    return std::nullopt;
}

// How a step of the right-to-left walk failed, which says how far the failure reaches:
// Local: only this node; Siblings: this node and every preceding sibling of it (their
// sibling walks see no more than its own); Global: every node whose element ancestors
// are among this node's (siblings, ancestors and their siblings), since their ancestor
// walks see no more than its own. The combinator loops stop climbing on the wider
// failures, which keeps matching polynomial without changing any result.
enum class Outcome : std::uint8_t {
    Matched,
    Local,
    Siblings,
    Global,
};

bool matches_compound(const dom::Document& document, dom::NodeId node, const CompoundSelector& compound, const MatchContext& context);

// One right-to-left match of one complex selector.
struct Walk {
    const dom::Document& document;
    const ComplexSelector& selector;
    const MatchContext& context;
    dom::NodeId anchor = 0;
    std::optional<Combinator> relative;
    // Inside :has(), no node of a matching chain lies at or above this node, so the
    // ancestor walks stop below it.
    std::optional<dom::NodeId> boundary;
    // Inside :has(), shared by the candidates of one test, which meet the same
    // ancestors again and again: the (compound index, node) pairs known not to match,
    // and, under `no_ancestor_fits`, the nodes none of whose ancestors matches a
    // compound index.
    std::unordered_set<std::uint64_t>* failed = nullptr; // lookup only, never iterated

    // A choice point: compound `index` tested at `node`, reached over `combinator` from
    // `origin`, where compound index + 1 matched. Kept between the runs of one walk so
    // the candidates of a :has() test reuse one buffer.
    struct Frame {
        std::size_t index;
        dom::NodeId node;
        dom::NodeId origin;
        Combinator combinator;
    };
    mutable std::vector<Frame> frames;

    static constexpr std::uint64_t no_ancestor_fits = std::uint64_t(1) << 63;
    static std::uint64_t key(std::size_t index, dom::NodeId node) { return (std::uint64_t(index) << 32) | node; }

    bool known(std::uint64_t k) const { return failed && failed->contains(k); }

    std::optional<dom::NodeId> ancestor_step(dom::NodeId node) const
    {
        std::optional<dom::NodeId> parent = element_parent(document, node);
        if (parent && parent == boundary)
            return std::nullopt;
        return parent;
    }

    std::optional<dom::NodeId> first_candidate(Combinator combinator, dom::NodeId node) const
    {
        switch (combinator) {
        case Combinator::Child:
        case Combinator::Descendant:
            return ancestor_step(node);
        case Combinator::NextSibling:
        case Combinator::SubsequentSibling:
            return previous_element_sibling(document, node);
        }
        return std::nullopt;
    }

    // The relation of the leftmost compound's node to the :has() anchor.
    Outcome leftmost(dom::NodeId node) const
    {
        if (!relative)
            return Outcome::Matched;
        const dom::Node& n = document.node(node);
        switch (*relative) {
        case Combinator::Descendant:
            for (dom::NodeId a : document.ancestors(node)) {
                if (a == anchor)
                    return Outcome::Matched;
            }
            // No node whose ancestors are among these can be below the anchor.
            return Outcome::Global;
        case Combinator::Child:
            return n.parent && *n.parent == anchor && element_of(document, anchor) ? Outcome::Matched : Outcome::Local;
        case Combinator::NextSibling:
            return previous_element_sibling(document, node) == anchor ? Outcome::Matched : Outcome::Local;
        case Combinator::SubsequentSibling:
            for (std::optional<dom::NodeId> s = previous_element_sibling(document, node); s; s = previous_element_sibling(document, *s)) {
                if (*s == anchor)
                    return Outcome::Matched;
            }
            return Outcome::Siblings;
        }
        return Outcome::Local;
    }

    // The subject compound is only ever tried at a candidate itself, once, so only the
    // compounds to its left are worth remembering.
    void remember_failure(std::size_t index, dom::NodeId node) const
    {
        if (failed && index + 1 < selector.compounds.size())
            failed->insert(key(index, node));
    }

    Outcome run(dom::NodeId start, std::size_t start_index) const
    {
        std::vector<Frame>& stack = frames;
        stack.clear();
        std::size_t index = start_index;
        dom::NodeId node = start;
        for (;;) {
            // 1. Test the compound here; on success move left over the combinator.
            Outcome outcome = Outcome::Local;
            if (known(key(index, node))) {
                outcome = Outcome::Local;
            } else if (!matches_compound(document, node, selector.compounds[index], context)) {
                outcome = Outcome::Local;
            } else if (index == 0) {
                outcome = leftmost(node);
            } else {
                const Combinator combinator = selector.combinators[index - 1];
                if (std::optional<dom::NodeId> next = first_candidate(combinator, node)) {
                    stack.push_back({ index - 1, *next, node, combinator });
                    index -= 1;
                    node = *next;
                    continue;
                }
                outcome = combinator == Combinator::Child || combinator == Combinator::Descendant ? Outcome::Global : Outcome::Siblings;
            }
            if (outcome == Outcome::Matched)
                return outcome;
            remember_failure(index, node);

            // 2. Backtrack: the innermost descendant or sibling loop that may still
            // succeed tries its next candidate; each finished loop fails its origin.
            for (;;) {
                if (stack.empty())
                    return outcome;
                Frame& frame = stack.back();
                std::optional<dom::NodeId> next;
                switch (frame.combinator) {
                case Combinator::Descendant:
                    if (outcome != Outcome::Global && !known(no_ancestor_fits | key(frame.index, frame.node)))
                        next = ancestor_step(frame.node);
                    if (!next) {
                        outcome = Outcome::Global;
                        if (failed)
                            failed->insert(no_ancestor_fits | key(frame.index, frame.origin));
                    }
                    break;
                case Combinator::SubsequentSibling:
                    if (outcome == Outcome::Local) {
                        next = previous_element_sibling(document, frame.node);
                        if (!next)
                            outcome = Outcome::Siblings;
                    }
                    break;
                case Combinator::Child:
                    if (outcome == Outcome::Siblings)
                        outcome = Outcome::Local;
                    break;
                case Combinator::NextSibling:
                    break;
                }
                if (next) {
                    frame.node = *next;
                    index = frame.index;
                    node = *next;
                    break;
                }
                index = frame.index + 1;
                node = frame.origin;
                stack.pop_back();
                remember_failure(index, node);
            }
        }
    }
};

// A match outside :has() that remembers, per run, for each compound to the left of a
// descendant or subsequent-sibling combinator, whether an element or one of its
// ancestors (or preceding siblings) matches the selector from there. Every element then
// asks its parent's answer instead of climbing the whole chain, so a selector like
// `.c * ` over a deep chain costs the depth once rather than once per element. The
// recursion only ever moves one compound left, so its depth is the compound count.
struct Reach {
    const dom::Document& document;
    const ComplexSelector& selector;
    const MatchContext& context;

    // Selectors of more compounds than this use the walk, which keeps no recursion.
    static constexpr std::size_t max_compounds = 64;
    // Steps tried at the leftmost compound before the remembered answers are consulted.
    static constexpr std::size_t direct_steps = 32;

    bool at(dom::NodeId node, std::size_t index) const
    {
        if (!matches_compound(document, node, selector.compounds[index], context))
            return false;
        if (index == 0)
            return true;
        switch (selector.combinators[index - 1]) {
        case Combinator::Child: {
            const std::optional<dom::NodeId> parent = element_parent(document, node);
            return parent && at(*parent, index - 1);
        }
        case Combinator::NextSibling: {
            const std::optional<dom::NodeId> sibling = previous_element_sibling(document, node);
            return sibling && at(*sibling, index - 1);
        }
        case Combinator::Descendant:
            return some(element_parent(document, node), index - 1, true);
        case Combinator::SubsequentSibling:
            return some(previous_element_sibling(document, node), index - 1, false);
        }
        return false;
    }

    // Whether `from`, or an element reached from it by parent steps (`upwards`) or
    // previous-sibling steps, matches from compound `index`. The nodes passed on the way
    // all share the answer: each failed itself, so each reaches what the last one reached.
    bool some(std::optional<dom::NodeId> from, std::size_t index, bool upwards) const
    {
        auto& memo = context.cache.reach;
        auto key = [&](dom::NodeId n) {
            return std::make_pair(static_cast<const void*>(&selector), (std::uint64_t(index) << 33) | (std::uint64_t(upwards) << 32) | n);
        };
        auto step = [&](dom::NodeId n) { return upwards ? element_parent(document, n) : previous_element_sibling(document, n); };
        // At the leftmost compound a step is one compound test and starts no further
        // climb, so the first steps are tried directly: on ordinary pages the chain ends
        // or matches within them, and the lookups would cost more than they save. Further
        // right every answer is stored, so no climb from one element runs twice.
        std::optional<dom::NodeId> start = from;
        if (index == 0) {
            for (std::size_t k = 0; start && k < direct_steps; ++k, start = step(*start)) {
                if (matches_compound(document, *start, selector.compounds[0], context))
                    return true;
            }
        }
        std::vector<dom::NodeId> passed;
        bool result = false;
        for (std::optional<dom::NodeId> n = start; n; n = step(*n)) {
            if (auto found = memo.find(key(*n)); found != memo.end()) {
                result = found->second;
                break;
            }
            passed.push_back(*n);
            if (at(*n, index)) {
                result = true;
                break;
            }
        }
        // Always stored: `applies` let this selector in only with room for every answer
        // it can store, and skipping a store would let climbs repeat.
        for (dom::NodeId n : passed)
            memo.emplace(key(n), result);
        return result;
    }

    // Worth it only where a descendant or subsequent-sibling combinator lies left of
    // `index`; elsewhere the walk never climbs more than one step per compound. Taken
    // only while the memo has room for every answer the selector could store (one per
    // compound, direction and node), so it never fills part way through a match.
    static bool applies(const dom::Document& document, const ComplexSelector& selector, std::size_t index, const MatchContext& context)
    {
        if (selector.compounds.size() > max_compounds)
            return false;
        const std::size_t worst = 2 * selector.compounds.size() * document.size();
        if (worst > MatchContext::Cache::reach_limit || context.cache.reach.size() > MatchContext::Cache::reach_limit - worst)
            return false;
        for (std::size_t i = 0; i < index; ++i) {
            if (selector.combinators[i] == Combinator::Descendant || selector.combinators[i] == Combinator::SubsequentSibling)
                return true;
        }
        return false;
    }
};

bool matches_any(const dom::Document& document, dom::NodeId node, const SelectorList& list, const MatchContext& context)
{
    for (const ComplexSelector& s : list.selectors) {
        if (!s.compounds.empty() && match_from(document, node, s, s.compounds.size() - 1, context))
            return true;
    }
    return false;
}

// Whether `stored` equals `name` with its ASCII letters lower-cased.
bool equals_lowered(std::string_view stored, std::string_view name)
{
    if (stored.size() != name.size())
        return false;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] != ascii::to_lower(name[i]))
            return false;
    }
    return true;
}

template<typename Same>
bool compare_attribute_value(AttributeOperator op, std::string_view value, std::string_view s, Same same)
{
    auto equal = [&](std::string_view a, std::string_view b) { return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same); };
    auto starts = [&](std::string_view text, std::string_view prefix) {
        return text.size() >= prefix.size() && equal(text.substr(0, prefix.size()), prefix);
    };
    switch (op) {
    case AttributeOperator::Exists:
        return true;
    case AttributeOperator::Equals:
        return equal(value, s);
    case AttributeOperator::Includes:
        if (s.empty() || std::any_of(s.begin(), s.end(), ascii::is_html_space))
            return false;
        return detail::for_each_token(value, [&](std::string_view piece) { return equal(piece, s); });
    case AttributeOperator::DashMatch:
        return equal(value, s) || (value.size() > s.size() && starts(value, s) && value[s.size()] == '-');
    case AttributeOperator::Prefix:
        return !s.empty() && starts(value, s);
    case AttributeOperator::Suffix:
        return !s.empty() && value.size() >= s.size() && equal(value.substr(value.size() - s.size()), s);
    case AttributeOperator::Substring:
        return !s.empty() && std::search(value.begin(), value.end(), s.begin(), s.end(), same) != value.end();
    }
    return false;
}

bool matches_attribute(const Element& element, const SimpleSelector::Attribute& selector)
{
    // 1. Find the attribute: HTML elements compare the lower-cased name.
    const std::string* found = nullptr;
    std::string_view name;
    for (const dom::Attribute& a : element.attrs) {
        if (is_html(element) ? equals_lowered(a.name, selector.name) : a.name == selector.name) {
            found = &a.value;
            name = a.name;
            break;
        }
    }
    if (!found)
        return false;

    // 2. Presence alone.
    if (selector.op == AttributeOperator::Exists)
        return true;

    // 3. The case rule.
    bool insensitive = selector.case_ == AttributeCase::Insensitive;
    if (selector.case_ == AttributeCase::Default)
        insensitive = is_html(element) && is_case_insensitive_attribute(name);

    // 4. Compare.
    if (insensitive)
        return compare_attribute_value(selector.op, *found, selector.value, [](char a, char b) { return ascii::to_lower(a) == ascii::to_lower(b); });
    return compare_attribute_value(selector.op, *found, selector.value, std::equal_to<char>());
}

std::vector<std::string> lower_subtags(std::string_view text)
{
    std::vector<std::string> subtags;
    std::size_t at = 0;
    for (;;) {
        const std::size_t dash = text.find('-', at);
        subtags.push_back(ascii::to_lower(text.substr(at, dash == std::string_view::npos ? std::string_view::npos : dash - at)));
        if (dash == std::string_view::npos)
            return subtags;
        at = dash + 1;
    }
}

// Extended filtering of a language range against a language tag, both cut into
// lower-cased subtags.
bool range_matches(const std::vector<std::string>& tag, const std::vector<std::string>& range)
{
    if (range[0] != "*" && range[0] != tag[0])
        return false;
    std::size_t j = 1;
    for (std::size_t i = 1; i < range.size();) {
        if (range[i] == "*") {
            ++i;
            continue;
        }
        if (j >= tag.size())
            return false;
        if (tag[j] == range[i]) {
            ++i;
            ++j;
        } else if (tag[j].size() == 1) {
            return false;
        } else {
            ++j;
        }
    }
    return true;
}

bool matches_lang(const dom::Document& document, dom::NodeId node, const PseudoClass& pseudo, const MatchContext& context)
{
    // 1. The element's language: the nearest lang or xml:lang, else the context's.
    std::string_view language = context.lang;
    for (std::optional<dom::NodeId> at = node; at; at = document.node(*at).parent) {
        const Element* e = element_of(document, *at);
        if (!e)
            break;
        const std::string* found = attribute(*e, "lang");
        if (!found)
            found = attribute(*e, "xml:lang");
        if (found) {
            language = *found;
            break;
        }
    }

    // 2. An empty language matches nothing.
    if (language.empty())
        return false;

    // 3-5. Any range by extended filtering.
    const std::vector<std::string> tag = lower_subtags(language);
    for (const std::string& r : pseudo.ranges) {
        if (range_matches(tag, lower_subtags(r)))
            return true;
    }
    return false;
}

bool is_rtl(const dom::Document& document, dom::NodeId node)
{
    for (std::optional<dom::NodeId> at = node; at; at = document.node(*at).parent) {
        const Element* e = element_of(document, *at);
        if (!e)
            break;
        if (const std::string* dir = attribute(*e, "dir")) {
            if (ascii::equal_ignoring_case(*dir, "rtl"))
                return true;
            if (ascii::equal_ignoring_case(*dir, "ltr"))
                return false;
        }
    }
    return false;
}

bool matches_nth(const dom::Document& document, dom::NodeId node, const PseudoClass& pseudo, const MatchContext& context)
{
    // 1. With "of S" the node itself must match S.
    if (pseudo.of && !matches_any(document, node, *pseudo.of, context))
        return false;

    // 2. Its position.
    const std::int64_t p = static_cast<std::int64_t>(nth_index(document, node, pseudo.nth, pseudo.of ? &*pseudo.of : nullptr, context));

    // 3. The An+B test.
    const std::int64_t a = pseudo.a;
    const std::int64_t b = pseudo.b;
    if (a == 0)
        return p == b;
    return (p - b) % a == 0 && (p - b) / a >= 0;
}

bool matches_has(const dom::Document& document, dom::NodeId node, const PseudoClass& pseudo, const MatchContext& context)
{
    const auto key = std::make_pair(static_cast<const void*>(&pseudo), node);
    if (auto cached = context.cache.has.find(key); cached != context.cache.has.end())
        return cached->second;

    bool result = false;
    for (const RelativeSelector& relative : pseudo.relative) {
        if (relative.selector.compounds.empty())
            continue;
        std::unordered_set<std::uint64_t> failed; // lookup only, never iterated
        Walk walk { document, relative.selector, context, node, relative.combinator, std::nullopt, &failed };
        const bool downwards = relative.combinator == Combinator::Descendant || relative.combinator == Combinator::Child;
        walk.boundary = downwards ? std::optional<dom::NodeId>(node) : document.node(node).parent;
        const std::size_t last = relative.selector.compounds.size() - 1;
        auto search = [&](dom::NodeId root, bool include_root) {
            for (dom::NodeId candidate : document.descendants(root)) {
                if ((candidate != root || include_root) && element_of(document, candidate)
                    && walk.run(candidate, last) == Outcome::Matched)
                    return true;
            }
            return false;
        };
        if (downwards) {
            result = search(node, false);
        } else {
            for (std::optional<dom::NodeId> s = next_element_sibling(document, node); s && !result; s = next_element_sibling(document, *s))
                result = search(*s, true);
        }
        if (result)
            break;
    }
    context.cache.has.emplace(key, result);
    return result;
}

// is_default_submit, with each form's default button found once per run.
bool is_default_submit_cached(const dom::Document& document, dom::NodeId node, const MatchContext& context)
{
    const std::optional<dom::NodeId> form = form_owner(document, node);
    if (!form)
        return false;
    auto [entry, inserted] = context.cache.default_buttons.try_emplace(*form);
    if (inserted)
        entry->second = default_button(document, *form);
    return entry->second == node;
}

// radio_group_has_checked, with each named group searched once per run: every member
// of a group (same name, same form owner) shares the answer.
bool radio_group_has_checked_cached(const dom::Document& document, dom::NodeId node, const Element& element, const MatchContext& context)
{
    const std::string* name = attribute(element, "name");
    if (!name || name->empty())
        return radio_group_has_checked(document, node, context.form_state);
    auto [entry, inserted] = context.cache.radio_groups.try_emplace({ form_owner(document, node), *name });
    if (inserted)
        entry->second = radio_group_has_checked(document, node, context.form_state);
    return entry->second;
}

bool is_input_of_type(const dom::Document& document, dom::NodeId node, const Element& element, std::string_view a, std::string_view b)
{
    if (element.tag != "input")
        return false;
    const std::string type = input_type(document, node);
    return type == a || type == b;
}

bool matches_pseudo_class(const dom::Document& document, dom::NodeId node, const Element& element, const PseudoClass& pseudo,
    const MatchContext& context)
{
    using Kind = PseudoClass::Kind;
    static const AttributeFormState attributes;
    const FormState& form = context.form_state ? *context.form_state : attributes;
    const dom::Node& n = document.node(node);
    const bool structural = n.parent.has_value();
    switch (pseudo.kind) {
    case Kind::Root:
        return n.parent && document.node(*n.parent).kind.is<dom::NodeKind::Document>();
    case Kind::Empty:
        for (dom::NodeId child : document.children(node)) {
            const dom::NodeKind& kind = document.node(child).kind;
            if (kind.if_element() || (kind.if_text() && !kind.if_text()->data.empty()))
                return false;
        }
        return true;
    case Kind::FirstChild:
        return structural && !previous_element_sibling(document, node);
    case Kind::LastChild:
        return structural && !next_element_sibling(document, node);
    case Kind::OnlyChild:
        return structural && !previous_element_sibling(document, node) && !next_element_sibling(document, node);
    case Kind::FirstOfType:
        return structural && nth_index(document, node, NthKind::NthOfType, nullptr, context) == 1;
    case Kind::LastOfType:
        return structural && nth_index(document, node, NthKind::NthLastOfType, nullptr, context) == 1;
    case Kind::OnlyOfType:
        return structural && nth_index(document, node, NthKind::NthOfType, nullptr, context) == 1
            && nth_index(document, node, NthKind::NthLastOfType, nullptr, context) == 1;
    case Kind::Nth:
        return structural && matches_nth(document, node, pseudo, context);
    case Kind::Is:
    case Kind::Where:
        return matches_any(document, node, pseudo.list, context);
    case Kind::Not:
        return !matches_any(document, node, pseudo.list, context);
    case Kind::Has:
        return matches_has(document, node, pseudo, context);
    case Kind::Hover:
        return context.hover.contains(node);
    case Kind::Active:
        return context.active.contains(node);
    case Kind::Focus:
        return context.focus == node;
    case Kind::FocusVisible:
        return context.focus == node && context.focus_visible;
    case Kind::FocusWithin:
        if (!context.focus)
            return false;
        if (*context.focus == node)
            return true;
        for (dom::NodeId a : document.ancestors(*context.focus)) {
            if (a == node)
                return true;
        }
        return false;
    case Kind::Visited:
        return is_any_link(document, node) && is_visited(document, node, context.visited);
    case Kind::Link:
        return is_any_link(document, node) && !is_visited(document, node, context.visited);
    case Kind::AnyLink:
        return is_any_link(document, node);
    case Kind::Target: {
        const std::string* id = attribute(element, "id");
        return context.target && id && *id == *context.target;
    }
    case Kind::Checked:
        if (element.tag == "option")
            return form.checked(document, node);
        return is_input_of_type(document, node, element, "checkbox", "radio") && form.checked(document, node);
    case Kind::Disabled:
        return is_disabled(document, node);
    case Kind::Enabled:
        return is_form_control(document, node) && !is_disabled(document, node);
    case Kind::Required:
    case Kind::Optional: {
        if (element.tag != "input" && element.tag != "select" && element.tag != "textarea")
            return false;
        return (attribute(element, "required") != nullptr) == (pseudo.kind == Kind::Required);
    }
    case Kind::ReadOnly:
        return !is_read_write(document, node);
    case Kind::ReadWrite:
        return is_read_write(document, node);
    case Kind::PlaceholderShown: {
        if (element.tag != "input" && element.tag != "textarea")
            return false;
        const std::string* placeholder = attribute(element, "placeholder");
        return placeholder && !placeholder->empty() && form.value(document, node).empty();
    }
    case Kind::Indeterminate:
        if (element.tag == "progress")
            return !attribute(element, "value");
        if (element.tag != "input")
            return false;
        if (input_type(document, node) == "radio")
            return !radio_group_has_checked_cached(document, node, element, context);
        if (input_type(document, node) == "checkbox")
            return context.form_state && context.form_state->indeterminate(document, node);
        return false;
    case Kind::Default: {
        if (element.tag == "button") {
            const std::string* type = attribute(element, "type");
            const std::string lower = type ? ascii::to_lower(*type) : std::string();
            return (!type || (lower != "reset" && lower != "button")) && is_default_submit_cached(document, node, context);
        }
        if (element.tag == "option")
            return attribute(element, "selected") != nullptr;
        if (is_input_of_type(document, node, element, "checkbox", "radio"))
            return attribute(element, "checked") != nullptr;
        return is_input_of_type(document, node, element, "submit", "image") && is_default_submit_cached(document, node, context);
    }
    case Kind::Lang:
        return matches_lang(document, node, pseudo, context);
    case Kind::Dir:
        return is_rtl(document, node) == pseudo.rtl;
    case Kind::Scope:
        break;
    case Kind::Defined:
        return !is_html(element) || element.tag.find('-') == std::string::npos;
    case Kind::Host:
        return false;
    }
    // Scope: the context's element, or the root element.
    if (context.scope)
        return *context.scope == node;
    for (dom::NodeId child : document.children(0)) {
        if (element_of(document, child))
            return child == node;
    }
    return false;
}

bool matches_simple(const dom::Document& document, dom::NodeId node, const Element& element, const SimpleSelector& simple,
    const MatchContext& context)
{
    static const PseudoClass scope { PseudoClass::Kind::Scope };
    return std::visit(
        [&](const auto& s) -> bool {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, SimpleSelector::Type>)
                return is_html(element) ? ascii::equal_ignoring_case(element.tag, s.name) : element.tag == s.name;
            else if constexpr (std::is_same_v<T, SimpleSelector::Universal>)
                return true;
            else if constexpr (std::is_same_v<T, SimpleSelector::Id>) {
                const std::string* id = attribute(element, "id");
                return id && *id == s.name;
            } else if constexpr (std::is_same_v<T, SimpleSelector::Class>)
                return document.has_class(node, s.name);
            else if constexpr (std::is_same_v<T, SimpleSelector::Attribute>)
                return matches_attribute(element, s);
            else if constexpr (std::is_same_v<T, PseudoClass>)
                return matches_pseudo_class(document, node, element, s, context);
            else
                return matches_pseudo_class(document, node, element, scope, context);
        },
        simple.value);
}

bool matches_compound(const dom::Document& document, dom::NodeId node, const CompoundSelector& compound, const MatchContext& context)
{
    const Element* element = element_of(document, node);
    HV_ASSERT(element, "selector matched against a node that is not an element");
    for (const SimpleSelector& simple : compound.simples) {
        if (!matches_simple(document, node, *element, simple, context))
            return false;
    }
    return true;
}

} // namespace

bool match_from(const dom::Document& document, dom::NodeId node, const ComplexSelector& selector, std::size_t index,
    const MatchContext& context, dom::NodeId anchor, std::optional<Combinator> relative)
{
    HV_ASSERT(index < selector.compounds.size(), "selector match from a compound that does not exist");
    HV_ASSERT(selector.combinators.size() + 1 == selector.compounds.size(), "selector with a combinator count out of step");
    if (!relative && Reach::applies(document, selector, index, context))
        return Reach { document, selector, context }.at(node, index);
    Walk walk { document, selector, context, anchor, relative, std::nullopt, nullptr };
    return walk.run(node, index) == Outcome::Matched;
}

std::uint64_t nth_index(const dom::Document& document, dom::NodeId node, NthKind kind, const SelectorList* of, const MatchContext& context)
{
    HV_ASSERT(element_of(document, node), "nth position of a node that is not an element");
    const std::optional<dom::NodeId> parent = document.node(node).parent;
    if (!parent)
        return 1;
    auto [entry, inserted] = context.cache.nth_positions.try_emplace({ *parent, kind, of });
    std::unordered_map<dom::NodeId, std::uint64_t>& positions = entry->second; // lookup only, never iterated
    if (inserted) {
        // Every element child in counting order: forwards for the kinds counted from the
        // start, backwards for those counted from the end.
        std::vector<dom::NodeId> children;
        for (dom::NodeId child : document.element_children(*parent))
            children.push_back(child);
        if (kind == NthKind::NthLastChild || kind == NthKind::NthLastOfType)
            std::reverse(children.begin(), children.end());
        positions.reserve(children.size());
        if (kind == NthKind::NthChild || kind == NthKind::NthLastChild) {
            // The child kinds count every sibling before, or those matching `of`.
            std::uint64_t counted = 0;
            for (dom::NodeId child : children) {
                positions.emplace(child, counted + 1);
                counted += !of || matches_any(document, child, *of, context);
            }
        } else {
            // The type kinds count the siblings of the same type: names compared without
            // case between two HTML elements, byte for byte otherwise.
            std::unordered_map<std::string, std::uint64_t> exact;      // every sibling, by name; lookup only
            std::unordered_map<std::string, std::uint64_t> html_exact; // HTML siblings, by name; lookup only
            std::unordered_map<std::string, std::uint64_t> html_lower; // HTML siblings, by lower-cased name; lookup only
            for (dom::NodeId child : children) {
                const Element& e = *element_of(document, child);
                const std::string lower = is_html(e) ? ascii::to_lower(e.tag) : std::string();
                const std::uint64_t before = is_html(e) ? html_lower[lower] + exact[e.tag] - html_exact[e.tag] : exact[e.tag];
                positions.emplace(child, before + 1);
                ++exact[e.tag];
                if (is_html(e)) {
                    ++html_exact[e.tag];
                    ++html_lower[lower];
                }
            }
        }
    }
    return positions.at(node);
}

std::set<dom::NodeId> inclusive_ancestors(const dom::Document& document, std::optional<dom::NodeId> node)
{
    std::set<dom::NodeId> result;
    if (!node)
        return result;
    result.insert(*node);
    for (dom::NodeId a : document.ancestors(*node)) {
        if (element_of(document, a))
            result.insert(a);
    }
    return result;
}

} // namespace hv::web::css
