// Element state for selector matching: links and their visited state, and the state of
// form controls (disabled, editable, checked, default button, radio groups, values).
// Live control state comes from a FormState the page's host implements; without one,
// AttributeFormState answers from the attributes alone.
//
//   if (is_any_link(doc, node) && !is_visited(doc, node, context.visited)) ...
//
// Every function only reads the document; a node id outside it panics.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "hv/web/dom/document.hpp"

namespace hv::web::css {

// The live state of form controls, owned by the page's host.
class FormState {
public:
    virtual ~FormState() = default;
    // The control's checkedness (an option's selectedness).
    virtual bool checked(const dom::Document& document, dom::NodeId node) const = 0;
    // A checkbox's indeterminate flag; false unless the host tracks it.
    virtual bool indeterminate(const dom::Document& document, dom::NodeId node) const;
    // The control's current value.
    virtual std::string value(const dom::Document& document, dom::NodeId node) const = 0;
};

// The FormState of a page nobody has touched: everything read from the attributes.
class AttributeFormState final : public FormState {
public:
    // An option's "selected", any other element's "checked" attribute.
    bool checked(const dom::Document& document, dom::NodeId node) const override;
    // A textarea's text content, any other element's "value" attribute (empty without).
    std::string value(const dom::Document& document, dom::NodeId node) const override;
};

// Which links count as visited.
struct VisitedPolicy {
    struct NoneVisited {
        friend bool operator==(const NoneVisited&, const NoneVisited&) = default;
    };
    struct AllVisited {
        friend bool operator==(const AllVisited&, const AllVisited&) = default;
    };
    // The raw href values of the visited links, compared byte for byte.
    struct Urls {
        std::set<std::string> urls;
        friend bool operator==(const Urls&, const Urls&) = default;
    };

    std::variant<NoneVisited, AllVisited, Urls> value;

    friend bool operator==(const VisitedPolicy&, const VisitedPolicy&) = default;
};

// The element's "type" attribute lower-cased (ASCII), "text" when it has none.
std::string input_type(const dom::Document& document, dom::NodeId node);
// An a, area or link element with an href (the empty one included).
bool is_any_link(const dom::Document& document, dom::NodeId node);
// Whether the policy counts the node's link as visited.
bool is_visited(const dom::Document& document, dom::NodeId node, const VisitedPolicy& visited);
// A button, select, option, textarea, optgroup, fieldset or input element.
bool is_form_control(const dom::Document& document, dom::NodeId node);
// Disabled by its own attribute, its optgroup, or an enclosing disabled fieldset (unless
// it sits in that fieldset's first legend).
bool is_disabled(const dom::Document& document, dom::NodeId node);
// An editable text input or textarea, or a node inside an editing host.
bool is_read_write(const dom::Document& document, dom::NodeId node);
// The form a control belongs to: the element its "form" attribute names, else the
// nearest form ancestor.
std::optional<dom::NodeId> form_owner(const dom::Document& document, dom::NodeId node);
// Whether the node is the first submit button, in tree order, owned by its form owner.
bool is_default_submit(const dom::Document& document, dom::NodeId node);
// The default button of a form: its first descendant submit button that it owns.
std::optional<dom::NodeId> default_button(const dom::Document& document, dom::NodeId form);
// Whether a radio button of the node's group (same name, same form owner) is checked; a
// node without a name is a group of its own. `form_state` absent reads the attributes.
bool radio_group_has_checked(const dom::Document& document, dom::NodeId node, const std::shared_ptr<const FormState>& form_state);

} // namespace hv::web::css
