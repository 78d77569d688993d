// The syntax tree of a pattern: nodes in one arena, children referred to by index, so
// no tree walk needs recursion to free it. Each node carries its two measures, computed
// from its children when it is added.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "class_item.hpp"

namespace hv::regex {

using NodeId = std::uint32_t;

enum class AssertKind : std::uint8_t {
    LineStart,
    TextStart,
    LineEnd,
    EndOrFinalNewline,
    TextEnd,
    WordBoundary,
    NotWordBoundary,
};

enum class NodeKind : std::uint8_t {
    Empty,
    Char,
    Any,
    Class,
    Assert,
    Group,
    Concat,
    Alternation,
    Repeat,
    Backref,
    NamedBackref,
    Look,
    Atomic,
};

struct Node {
    NodeKind kind = NodeKind::Empty;
    bool ignore_case = false; // Char, Class, Backref, NamedBackref
    bool dot_all = false;     // Any
    bool negated = false;     // Class
    bool capture = false;     // Group
    bool greedy = true;       // Repeat
    bool possessive = false;  // Repeat
    bool ahead = true;        // Look
    bool negate = false;      // Look
    AssertKind assert_kind = AssertKind::TextStart;
    char32_t code_point = 0;             // Char
    std::size_t group = 0;               // Group (capturing), Backref
    std::uint32_t min = 0;               // Repeat
    std::optional<std::uint32_t> max;    // Repeat; absent = unbounded
    std::size_t position = 0;            // NamedBackref: its backslash
    NodeId child = 0;                    // Group, Repeat, Look, Atomic
    std::vector<NodeId> children;        // Concat, Alternation
    std::vector<ClassItem> items;        // Class
    std::string name;                    // NamedBackref

    // Measures: the width every match has, when fixed (saturating), and whether the
    // node can match the empty text.
    std::optional<std::uint64_t> width;
    bool can_be_empty = true;
};

class Tree {
public:
    // Adds a node whose children are already in the tree, computing its measures.
    NodeId add(Node node);

    const Node& operator[](NodeId id) const { return m_nodes[id]; }
    std::size_t size() const { return m_nodes.size(); }

private:
    std::vector<Node> m_nodes;
};

} // namespace hv::regex
