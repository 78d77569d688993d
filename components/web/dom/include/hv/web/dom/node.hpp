// The records of the document arena: node ids, the kinds of node with their data,
// attributes, namespaces, quirks modes and the entries of the mutation log. A node is
// addressed by its NodeId, its position in its document's node list, which stays valid
// for the document's whole life. Their JSON form (dom/json_form.hpp) tags enumerations
// by their CamelCase names ("Element", "MathMl", "LimitedQuirks").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "hv/json/forward.hpp"

namespace hv::web::dom {

// A node's position in its document's node list.
using NodeId = std::uint32_t;

enum class Namespace : std::uint8_t {
    Html,
    Svg,
    MathMl,
};
HV_JSON_DECLARE_ENUM(Namespace);

enum class QuirksMode : std::uint8_t {
    NoQuirks,
    LimitedQuirks,
    Quirks,
};
HV_JSON_DECLARE_ENUM(QuirksMode);

// Two attributes are equal when name and value are equal byte for byte.
struct Attribute {
    std::string name;
    std::string value;
};
HV_JSON_DECLARE(Attribute);

// What a node is, with its data.
struct NodeKind {
    struct Document {
        friend bool operator==(const Document&, const Document&) = default;
    };
    // A template's contents, the node a fragment parse fills, a script's fragment.
    struct DocumentFragment {
        friend bool operator==(const DocumentFragment&, const DocumentFragment&) = default;
    };
    struct DocType {
        std::string name;
        std::string public_id;
        std::string system_id;
    };
    // `tag` as stored: lower case for HTML elements, SVG names in their adjusted case.
    // `attrs` keeps its order; names are unique in practice.
    struct Element {
        Namespace ns = Namespace::Html;
        std::string tag;
        std::vector<Attribute> attrs;
    };
    struct Text {
        std::string data;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Comment {
        std::string data;
        friend bool operator==(const Comment&, const Comment&) = default;
    };

    std::variant<Document, DocumentFragment, DocType, Element, Text, Comment> value;

    static NodeKind element(Namespace ns, std::string tag, std::vector<Attribute> attrs = {})
    {
        return { Element { ns, std::move(tag), std::move(attrs) } };
    }
    static NodeKind html(std::string tag, std::vector<Attribute> attrs = {})
    {
        return element(Namespace::Html, std::move(tag), std::move(attrs));
    }
    static NodeKind text(std::string data) { return { Text { std::move(data) } }; }
    static NodeKind comment(std::string data) { return { Comment { std::move(data) } }; }
    static NodeKind fragment() { return { DocumentFragment {} }; }
    static NodeKind doctype(std::string name, std::string public_id = {}, std::string system_id = {})
    {
        return { DocType { std::move(name), std::move(public_id), std::move(system_id) } };
    }

    template <typename T>
    bool is() const { return std::holds_alternative<T>(value); }
    const Element* if_element() const { return std::get_if<Element>(&value); }
    Element* if_element() { return std::get_if<Element>(&value); }
    const Text* if_text() const { return std::get_if<Text>(&value); }
    Text* if_text() { return std::get_if<Text>(&value); }
};
HV_JSON_DECLARE_VARIANT(NodeKind::DocType);
HV_JSON_DECLARE_VARIANT(NodeKind::Element);
HV_JSON_DECLARE(NodeKind);

// One entry of the arena. Absent links are empty; `detached` marks the top of a piece
// outside the tree (made by create and not inserted yet, or taken out by detach).
struct Node {
    NodeKind kind;
    std::optional<NodeId> parent;
    std::optional<NodeId> first_child;
    std::optional<NodeId> last_child;
    std::optional<NodeId> prev_sibling;
    std::optional<NodeId> next_sibling;
    bool detached = false;
};
HV_JSON_DECLARE(Node);

// One change recorded in a document's mutation log.
struct Mutation {
    // No default member values here: the variant must see the alternatives complete.
    struct Inserted {
        NodeId node;
        friend bool operator==(const Inserted&, const Inserted&) = default;
    };
    struct Removed {
        NodeId node;
        NodeId old_parent;
    };
    // `name` lower-cased as stored; `old` absent when the attribute did not exist.
    struct AttributeChanged {
        NodeId node;
        std::string name;
        std::optional<std::string> old;
    };
    struct TextChanged {
        NodeId node;
        friend bool operator==(const TextChanged&, const TextChanged&) = default;
    };

    std::variant<Inserted, Removed, AttributeChanged, TextChanged> value;
};
HV_JSON_DECLARE_VARIANT(Mutation::Removed);
HV_JSON_DECLARE_VARIANT(Mutation::AttributeChanged);
HV_JSON_DECLARE(Mutation);

} // namespace hv::web::dom
