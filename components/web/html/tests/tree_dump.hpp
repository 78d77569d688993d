// The tree dump of the tree-construction suite: one line per node, "| " and two
// spaces per level, attributes sorted under their element, template contents under
// "content", adjusted foreign attributes printed with a space ("xlink href").
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "hv/web/dom/document.hpp"

namespace hv::web::html::testing {

// Only foreign elements get the spaced form: "xlink:href" prints as "xlink href" on an SVG element
// and unchanged on an HTML one. A prefixed name that isn't in the table also stays as it is.
inline std::string dump_attribute_name(const dom::NodeKind::Element& element, const std::string& name)
{
    if (element.ns == dom::Namespace::Html)
        return name;
    static const std::pair<std::string_view, std::string_view> adjusted[] = {
        { "xlink:actuate", "xlink actuate" }, { "xlink:arcrole", "xlink arcrole" }, { "xlink:href", "xlink href" },
        { "xlink:role", "xlink role" }, { "xlink:show", "xlink show" }, { "xlink:title", "xlink title" },
        { "xlink:type", "xlink type" }, { "xml:lang", "xml lang" }, { "xml:space", "xml space" },
        { "xmlns", "xmlns" }, { "xmlns:xlink", "xmlns xlink" },
    };
    for (const auto& [from, to] : adjusted) {
        if (name == from)
            return std::string(to);
    }
    return name;
}

// Appends the dump of `node` and its subtree at `depth`, without recursion.
inline void dump_tree(const dom::Document& document, dom::NodeId top, int depth, std::string& out)
{
    // Each entry carries its own level, since nodes of different depths wait on the stack
    // together. Keeping them here rather than in nested calls lets a very deep tree be dumped
    // without using up the call stack.
    std::vector<std::pair<dom::NodeId, int>> stack { { top, depth } };
    while (!stack.empty()) {
        auto [id, level] = stack.back();
        stack.pop_back();
        const dom::Node& node = document.node(id);
        // Level 2, for example, gives "| " and four spaces.
        std::string prefix = "| " + std::string(static_cast<std::size_t>(level) * 2, ' ');
        // Children go one level deeper unless the branch for a kind that prints nothing changes
        // this.
        int children_level = level + 1;
        std::visit(
            [&](const auto& kind) {
                using K = std::decay_t<decltype(kind)>;
                if constexpr (std::is_same_v<K, dom::NodeKind::DocType>) {
                    out += prefix + "<!DOCTYPE " + kind.name;
                    // Either identifier being set prints both, so a lone public identifier is
                    // followed by an empty pair of quotation marks.
                    if (!kind.public_id.empty() || !kind.system_id.empty())
                        out += " \"" + kind.public_id + "\" \"" + kind.system_id + "\"";
                    out += ">\n";
                } else if constexpr (std::is_same_v<K, dom::NodeKind::Element>) {
                    std::string ns = kind.ns == dom::Namespace::Svg ? "svg " : kind.ns == dom::Namespace::MathMl ? "math " : "";
                    out += prefix + "<" + ns + kind.tag + ">\n";
                    std::vector<std::pair<std::string, std::string>> attrs;
                    for (const auto& a : kind.attrs)
                        attrs.emplace_back(dump_attribute_name(kind, a.name), a.value);
                    // Sorting comes after the renaming, so the order is that of the printed names,
                    // where a space sorts before a colon.
                    std::sort(attrs.begin(), attrs.end());
                    // Attribute lines are indented two more spaces than their element, which puts
                    // them level with its children and ahead of them.
                    for (const auto& [name, value] : attrs)
                        out += prefix + "  " + name + "=\"" + value + "\"\n";
                } else if constexpr (std::is_same_v<K, dom::NodeKind::Text>) {
                    out += prefix + "\"" + kind.data + "\"\n";
                } else if constexpr (std::is_same_v<K, dom::NodeKind::Comment>) {
                    out += prefix + "<!-- " + kind.data + " -->\n";
                } else if constexpr (std::is_same_v<K, dom::NodeKind::DocumentFragment>) {
                    // The line stands for the fragment itself; its nodes then follow one level
                    // deeper.
                    out += prefix + "content\n";
                } else {
                    // Other kinds write no line, so their children take over this level instead of
                    // leaving a gap in the indentation.
                    children_level = level;
                }
            },
            node.kind.value);
        // The children are gathered first so that they can be pushed last to first; the first
        // child is then popped next and its whole subtree is written before its sibling, giving
        // document order.
        std::vector<dom::NodeId> children;
        for (dom::NodeId child : document.children(id))
            children.push_back(child);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.emplace_back(*it, children_level);
    }
}

// The dump of a Document's children (depth 0).
inline std::string dump_document(const dom::Document& document)
{
    std::string out;
    // Node 0 is the document itself, which has no line of its own.
    for (dom::NodeId child : document.children(0))
        dump_tree(document, child, 0, out);
    return out;
}

} // namespace hv::web::html::testing
