/*
 * Answers questions about the state of document nodes, such as being a link, disabled, editable or
 * a form's default button, by reading attributes and walking the tree on each call. Checkedness in
 * a radio group goes through a FormState, with the attribute-based one standing in when the caller
 * gives none. The predicates build on each other: editability asks about disabledness, and both
 * the default button and radio grouping rest on the form owner. Tags and attribute names are
 * compared exactly, against lower-case literals.
 */
#include "hv/web/css/element_state.hpp"

#include <string_view>

#include "dom_read.hpp"
#include "hv/base/ascii.hpp"

namespace hv::web::css {

using detail::attribute;
using detail::element_of;
using detail::Element;
using detail::is_element_named;

bool FormState::indeterminate(const dom::Document&, dom::NodeId) const { return false; }

bool AttributeFormState::checked(const dom::Document& document, dom::NodeId node) const
{
    const Element* element = element_of(document, node);
    if (!element)
        return false;
    // Presence alone counts, so checked="false" is still checked.
    return attribute(*element, element->tag == "option" ? "selected" : "checked") != nullptr;
}

// A textarea keeps its value in its text content, not in an attribute. Elsewhere a missing value
// attribute and an empty one both give an empty string.
std::string AttributeFormState::value(const dom::Document& document, dom::NodeId node) const
{
    const Element* element = element_of(document, node);
    if (!element)
        return {};
    if (element->tag == "textarea")
        return document.text_content(node);
    const std::string* value = attribute(*element, "value");
    return value ? *value : std::string();
}

// The tag is not looked at, so callers here test for "input" first. Lower-casing lets them compare
// with plain literals: type="RADIO" gives "radio", and no attribute gives "text".
std::string input_type(const dom::Document& document, dom::NodeId node)
{
    const Element* element = element_of(document, node);
    const std::string* type = element ? attribute(*element, "type") : nullptr;
    return type ? ascii::to_lower(*type) : std::string("text");
}

bool is_any_link(const dom::Document& document, dom::NodeId node)
{
    const Element* element = element_of(document, node);
    if (!element || (element->tag != "a" && element->tag != "area" && element->tag != "link"))
        return false;
    // An empty href counts too, as only its presence is tested.
    return attribute(*element, "href") != nullptr;
}

// The first two policies answer without looking at the node, so whether it is a link at all is a
// separate question for is_any_link(). With a URL set, the href is looked up as written, so the
// set must hold the same spelling.
bool is_visited(const dom::Document& document, dom::NodeId node, const VisitedPolicy& visited)
{
    if (std::holds_alternative<VisitedPolicy::NoneVisited>(visited.value))
        return false;
    if (std::holds_alternative<VisitedPolicy::AllVisited>(visited.value))
        return true;
    const Element* element = element_of(document, node);
    const std::string* href = element ? attribute(*element, "href") : nullptr;
    return href && std::get<VisitedPolicy::Urls>(visited.value).urls.contains(*href);
}

bool is_form_control(const dom::Document& document, dom::NodeId node)
{
    const Element* element = element_of(document, node);
    if (!element)
        return false;
    const std::string& t = element->tag;
    return t == "button" || t == "select" || t == "option" || t == "textarea" || t == "optgroup" || t == "fieldset" || t == "input";
}

bool is_disabled(const dom::Document& document, dom::NodeId node)
{
    // 1. Only form controls are ever disabled.
    if (!is_form_control(document, node))
        return false;
    const Element& element = *element_of(document, node);

    // 2. Its own attribute.
    if (attribute(element, "disabled"))
        return true;

    // 3. An option inside a disabled optgroup.
    const std::optional<dom::NodeId> parent = document.node(node).parent;
    if (element.tag == "option") {
        const Element* group = parent ? element_of(document, *parent) : nullptr;
        // The answer for an option ends here: only its direct parent is consulted, not ancestors
        // further up.
        return group && group->tag == "optgroup" && attribute(*group, "disabled");
    }

    // 4. A button, select, textarea or input inside a disabled fieldset, unless it is
    // reached through that fieldset's first legend.
    if (element.tag != "button" && element.tag != "select" && element.tag != "textarea" && element.tag != "input")
        return false;
    // entered_through trails one step behind `at`, so it is the child of `at` on the path down to
    // the node. The "continue" below still runs the loop's step, which keeps the two in line.
    dom::NodeId entered_through = node;
    for (std::optional<dom::NodeId> at = parent; at; entered_through = *at, at = document.node(*at).parent) {
        const Element* ancestor = element_of(document, *at);
        if (!ancestor || ancestor->tag != "fieldset" || !attribute(*ancestor, "disabled"))
            continue;
        std::optional<dom::NodeId> first_legend;
        for (dom::NodeId child : document.element_children(*at)) {
            if (is_element_named(document, child, "legend")) {
                first_legend = child;
                break;
            }
        }
        // For an input in the first legend, both sides are that legend and this fieldset does not
        // disable it; in a second legend they differ and it does. A fieldset without a legend
        // leaves first_legend empty, which is unequal to any node. After a match the walk goes on,
        // because an outer fieldset may still disable the node.
        if (first_legend != entered_through)
            return true;
    }

    // 5. Nothing disables it.
    return false;
}

// Inputs and text areas are settled by their own rules and never reach the contenteditable walk,
// so a checkbox inside an editable region is not read-write.
bool is_read_write(const dom::Document& document, dom::NodeId node)
{
    const Element* element = element_of(document, node);

    // 1. Text-like inputs.
    if (element && element->tag == "input") {
        static constexpr std::string_view editable[] = { "text", "search", "url", "tel", "email", "password", "date",
            "month", "week", "time", "datetime-local", "number" };
        const std::string type = input_type(document, node);
        for (std::string_view e : editable) {
            if (type == e)
                return !attribute(*element, "readonly") && !is_disabled(document, node);
        }
        return false;
    }

    // 2. Text areas.
    if (element && element->tag == "textarea")
        return !attribute(*element, "readonly") && !is_disabled(document, node);

    // 3. The nearest element with contenteditable decides.
    for (std::optional<dom::NodeId> at = node; at; at = document.node(*at).parent) {
        const Element* e = element_of(document, *at);
        if (!e)
            break;
        // The walk starts at the node itself and the first attribute met wins, so
        // contenteditable="false" inside an editable region turns editing off again. An empty
        // value counts as editable.
        if (const std::string* editable = attribute(*e, "contenteditable"))
            return !ascii::equal_ignoring_case(*editable, "false");
    }
    return false;
}

std::optional<dom::NodeId> form_owner(const dom::Document& document, dom::NodeId node)
{
    // 1. An explicit form attribute names the owner by id, whatever element that is.
    const Element* element = element_of(document, node);
    if (const std::string* form = element ? attribute(*element, "form") : nullptr) {
        auto found = document.ids.find(*form);
        // An id that is not found leaves the node without an owner even inside a form; the
        // ancestors are not tried. The emptiness test has to come before front().
        if (found == document.ids.end() || found->second.empty())
            return std::nullopt;
        return found->second.front();
    }

    // 2. Otherwise the nearest form ancestor.
    for (dom::NodeId ancestor : document.ancestors(node)) {
        if (is_element_named(document, ancestor, "form"))
            return ancestor;
    }
    return std::nullopt;
}

namespace {

bool is_submit_button(const dom::Document& document, dom::NodeId node)
{
    const Element* element = element_of(document, node);
    if (!element)
        return false;
    if (element->tag == "input") {
        const std::string type = input_type(document, node);
        return type == "submit" || type == "image";
    }
    if (element->tag == "button") {
        const std::string* type = attribute(*element, "type");
        if (!type)
            return true;
        const std::string lower = ascii::to_lower(*type);
        // Whatever is neither "reset" nor "button" submits, including an unknown type.
        return lower != "reset" && lower != "button";
    }
    return false;
}

} // namespace

bool is_default_submit(const dom::Document& document, dom::NodeId node)
{
    // 1. The form owner.
    const std::optional<dom::NodeId> form = form_owner(document, node);
    if (!form)
        return false;

    // 2-3. Whether its default button is the node.
    return default_button(document, *form) == node;
}

std::optional<dom::NodeId> default_button(const dom::Document& document, dom::NodeId form)
{
    // The first submit button in tree order that the form owns.
    for (dom::NodeId d : document.descendants(form)) {
        // The owner test passes over a button inside this form whose form attribute names another
        // element.
        if (d != form && is_submit_button(document, d) && form_owner(document, d) == form)
            return d;
    }
    return std::nullopt;
}

// A group is the radio inputs that share a non-empty name, compared with case, and the same form
// owner. A null form_state falls back to the attributes in the markup.
bool radio_group_has_checked(const dom::Document& document, dom::NodeId node, const std::shared_ptr<const FormState>& form_state)
{
    static const AttributeFormState attributes;
    const FormState& state = form_state ? *form_state : attributes;

    // 1. A node without a name is a group of its own.
    const Element* element = element_of(document, node);
    const std::string* name = element ? attribute(*element, "name") : nullptr;
    if (!name || name->empty())
        return state.checked(document, node);

    // 2. The search root: the form owner, or the whole document.
    const std::optional<dom::NodeId> owner = form_owner(document, node);
    // Without an owner the search starts at node 0 and covers the whole document.
    const dom::NodeId root = owner ? *owner : 0;

    // 3-4. Any checked member of the group.
    for (dom::NodeId d : document.descendants(root)) {
        const Element* e = element_of(document, d);
        if (d == root || !e || e->tag != "input" || input_type(document, d) != "radio")
            continue;
        const std::string* n = attribute(*e, "name");
        // Comparing optionals also serves the group without an owner: two empty ones are equal, so
        // a radio that some form owns stays out of it.
        if (!n || *n != *name || form_owner(document, d) != owner)
            continue;
        if (state.checked(document, d))
            return true;
    }
    return false;
}

} // namespace hv::web::css
