// The HTML tree every service builds its pages from: a node is an element, a text, a
// raw text or a fragment, built by chained calls that take the node and give it back,
// and written by one writer that adds nothing of its own (no white space, no line
// breaks), so the same tree always gives the same bytes. Text is escaped when it is
// written, never when it is stored.
//
//   html::el("p").attr("id", "greeting").class_("lead").text("Fish & chips")
//
// Tag and attribute names must be plain (ASCII letters, digits, "-", "_", ":"): they
// come from the service's code, never from its users, and any other name is a bug that
// panics. Constant markup that is already valid in its place goes in a Raw node.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace hv::service_common::html {

class Html;

struct Attribute {
    std::string name;
    std::string value; // an empty value is written as the bare name

    friend bool operator==(const Attribute&, const Attribute&) = default;
};

struct Element {
    std::string tag;
    std::vector<Attribute> attributes; // each name once, in the order it was first set
    std::vector<Html> children;
};

// Written through escape_text.
struct Text {
    std::string text;
};

// Written byte for byte.
struct Raw {
    std::string text;
};

// Its nodes one after another, with nothing around them; an empty fragment writes nothing.
struct Fragment {
    std::vector<Html> nodes;
};

// One node of a tree. A tree is a plain value: each node owns its children, children
// are moved in, and only clone() copies. Builders are called on a node that is given
// up (a temporary, or std::move of a variable) and return it.
class Html {
public:
    using Node = std::variant<Element, Text, Raw, Fragment>;

    Html(Element element);
    Html(Text text);
    Html(Raw raw);
    Html(Fragment fragment);

    Html(Html&&) noexcept = default;
    Html& operator=(Html&& other) noexcept;
    Html(const Html&) = delete;
    Html& operator=(const Html&) = delete;
    // Trees of any depth are taken apart without recursion.
    ~Html();

    // Sets an attribute of an element: a name already there gets the new value in its
    // place, else the pair goes at the end. Other kinds come back unchanged.
    Html attr(std::string_view name, std::string value) &&;
    // Adds a class to an element: appended after one space to an existing class
    // attribute, else a new class attribute at the end. An empty class, or a node that
    // is not an element, comes back unchanged.
    Html class_(std::string_view name) &&;
    // Appends a node to an element's children or a fragment's nodes. Text and raw nodes
    // take no children: asking them to is a bug and panics.
    Html child(Html node) &&;
    // child() for each node in order; no nodes leave the node as it was, whatever its kind.
    Html children(std::vector<Html> nodes) &&;
    template <typename... Nodes>
        requires(std::is_convertible_v<Nodes, Html> && ...)
    Html children(Nodes&&... nodes) &&
    {
        (append(Html(std::forward<Nodes>(nodes))), ...);
        return std::move(*this);
    }
    // child() with a text node holding the text.
    Html text(std::string_view text) &&;

    // An independent deep copy.
    Html clone() const;

    // Appends the written tree to `out`. Elements: the start tag with each attribute,
    // then, except for the void elements, the children and the end tag; the direct text
    // and raw children of script and style are written unescaped with each "</" as "<\/".
    void write(std::string& out) const;

    const Node& node() const { return m_node; }

private:
    void append(Html node);
    std::vector<Html>* child_list();
    const std::vector<Html>* child_list() const;

    Node m_node;
};

// "&", "<" and ">" as "&amp;", "&lt;" and "&gt;"; every other byte unchanged.
void escape_text(std::string_view text, std::string& out);
// escape_text's three, and the double quote as "&quot;"; the apostrophe stays.
void escape_attr(std::string_view text, std::string& out);

// Whether a tag or attribute name is one the writer accepts: not empty, and only ASCII
// letters, digits, "-", "_" and ":".
bool is_plain_name(std::string_view name);

} // namespace hv::service_common::html
