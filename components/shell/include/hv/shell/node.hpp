// The shell's syntax tree. It stays shallow: a run of plain commands joined by "|",
// "&&" and "||" is one Command node of raw tokens that the list executor splits;
// structure is built only for compound commands, for the operators that join a
// compound command to something else, and for redirections after one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hv/shell/token.hpp"

namespace hv::shell {

struct Node;
using NodeList = std::vector<Node>;
using SharedNodes = std::shared_ptr<const NodeList>;

// One redirection written after a compound command: the operator as lexed and its
// target word, none for the duplicating forms ending in "&1" or "&2".
struct Redirect {
    std::string op;
    std::optional<Token> target;
};

struct CommandNode {
    Tokens tokens;
};
struct IfNode {
    struct Branch {
        NodeList condition;
        NodeList body;
    };
    std::vector<Branch> branches;
    NodeList otherwise; // empty without an else part
};
struct ForNode {
    std::string name;
    std::optional<Tokens> items; // none without "in"
    NodeList body;
};
struct LoopNode {
    NodeList condition;
    NodeList body;
    bool until = false;
};
struct CaseNode {
    struct Arm {
        Tokens patterns;
        NodeList body;
    };
    Token subject;
    std::vector<Arm> arms;
};
struct FunctionNode {
    std::string name;
    SharedNodes body; // shared with the context's function table once defined
};
struct SubshellNode {
    NodeList body;
};
struct GroupNode {
    NodeList body;
};
struct BinaryNode {
    std::shared_ptr<const Node> left;
    std::string op; // "|", "&&" or "||"
    std::shared_ptr<const Node> right;
};
struct RedirectedNode {
    std::shared_ptr<const Node> node;
    std::vector<Redirect> redirections;
};
struct CondNode {
    Tokens tokens; // between "[[" and "]]"
};

struct Node {
    std::variant<CommandNode, IfNode, ForNode, LoopNode, CaseNode, FunctionNode, SubshellNode, GroupNode, BinaryNode,
        RedirectedNode, CondNode>
        value;
};

} // namespace hv::shell
