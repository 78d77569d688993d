#include "hv/web/html/serializer.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace hv::web::html {

using dom::Document;
using dom::NodeId;
using dom::NodeKind;

namespace {

constexpr std::array<std::string_view, 18> void_elements = {
    "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr",
    "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr",
};

constexpr std::array<std::string_view, 8> raw_text_parents = {
    "style", "script", "xmp", "iframe", "noembed", "noframes", "noscript", "plaintext",
};

const NodeKind::Element* html_element(const Document& document, NodeId id)
{
    const auto* element = document.node(id).kind.if_element();
    return element && element->ns == dom::Namespace::Html ? element : nullptr;
}

// Whether a Text node's data is written unescaped: its parent is an HTML raw-text element.
bool raw_text(const Document& document, NodeId text)
{
    auto parent = document.node(text).parent;
    const auto* element = parent ? html_element(document, *parent) : nullptr;
    return element && std::ranges::find(raw_text_parents, element->tag) != raw_text_parents.end();
}

// The node whose children stand for the node's children in the output, or nothing
// when it has none to write (a void HTML element).
std::optional<NodeId> children_source(const Document& document, NodeId id)
{
    if (const auto* element = html_element(document, id)) {
        if (serializes_as_void(element->tag))
            return std::nullopt;
        if (element->tag == "template") {
            if (auto contents = document.template_contents(id))
                return contents;
        }
    }
    return id;
}

// Writes what a node writes before its children; returns the node whose children
// follow, when any do.
std::optional<NodeId> open(const Document& document, NodeId id, std::string& out)
{
    return std::visit(
        [&](const auto& kind) -> std::optional<NodeId> {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, NodeKind::Element>) {
                out += '<';
                out += kind.tag;
                for (const auto& attribute : kind.attrs) {
                    out += ' ';
                    out += attribute.name;
                    out += "=\"";
                    escape_into(out, attribute.value, EscapeMode::Attribute);
                    out += '"';
                }
                out += '>';
                if (kind.ns == dom::Namespace::Html && serializes_as_void(kind.tag))
                    return std::nullopt;
                return children_source(document, id);
            } else if constexpr (std::is_same_v<Kind, NodeKind::Text>) {
                if (raw_text(document, id))
                    out += kind.data;
                else
                    escape_into(out, kind.data, EscapeMode::Text);
                return std::nullopt;
            } else if constexpr (std::is_same_v<Kind, NodeKind::Comment>) {
                out += "<!--";
                out += kind.data;
                out += "-->";
                return std::nullopt;
            } else if constexpr (std::is_same_v<Kind, NodeKind::DocType>) {
                out += "<!DOCTYPE ";
                out += kind.name;
                out += '>';
                return std::nullopt;
            } else {
                return id; // Document and DocumentFragment: their children only
            }
        },
        document.node(id).kind.value);
}

// Writes what a node writes after its children.
void close(const Document& document, NodeId id, std::string& out)
{
    if (const auto* element = document.node(id).kind.if_element()) {
        out += "</";
        out += element->tag;
        out += '>';
    }
}

// Writes the children of `source`, and after them the end of `owner` when given.
void write_children(const Document& document, NodeId source, std::optional<NodeId> owner, std::string& out)
{
    struct Frame {
        std::optional<NodeId> owner; // whose end is written when the children are done
        std::optional<NodeId> next;  // the next child to write
    };
    std::vector<Frame> stack { Frame { owner, document.node(source).first_child } };
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (!frame.next) {
            if (frame.owner)
                close(document, *frame.owner, out);
            stack.pop_back();
            continue;
        }
        NodeId child = *frame.next;
        frame.next = document.node(child).next_sibling;
        if (auto inner = open(document, child, out))
            stack.push_back(Frame { child, document.node(*inner).first_child }); // invalidates `frame`
    }
}

} // namespace

bool serializes_as_void(std::string_view tag)
{
    return std::ranges::find(void_elements, tag) != void_elements.end();
}

void escape_into(std::string& out, std::string_view text, EscapeMode mode)
{
    // U+00A0 is the byte pair C2 A0; C2 never continues another sequence, so a byte
    // scan finds exactly the no-break spaces.
    std::size_t copied = 0;
    auto replace = [&](std::size_t at, std::size_t length, std::string_view with) {
        out.append(text, copied, at - copied);
        out += with;
        copied = at + length;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '&': replace(i, 1, "&amp;"); break;
        case '"':
            if (mode == EscapeMode::Attribute)
                replace(i, 1, "&quot;");
            break;
        case '<':
            if (mode == EscapeMode::Text)
                replace(i, 1, "&lt;");
            break;
        case '>':
            if (mode == EscapeMode::Text)
                replace(i, 1, "&gt;");
            break;
        case '\xC2':
            if (i + 1 < text.size() && text[i + 1] == '\xA0') {
                replace(i, 2, "&nbsp;");
                ++i;
            }
            break;
        default: break;
        }
    }
    out.append(text, copied);
}

void serialize_one(const Document& document, NodeId node, std::string& out)
{
    if (auto inner = open(document, node, out))
        write_children(document, *inner, node, out);
}

void serialize_children(const Document& document, NodeId node, std::string& out)
{
    if (auto source = children_source(document, node))
        write_children(document, *source, std::nullopt, out);
}

} // namespace hv::web::html
