// The compiler: the syntax tree to instruction programs. Program 0 is the main one;
// each lookaround and atomic group gets a program of its own, in the order met.
#pragma once

#include <expected>
#include <vector>

#include "hv/base/try.hpp"
#include "program.hpp"
#include "tree.hpp"

namespace hv::regex {

class Compiler {
public:
    Compiler(const Tree& tree, std::vector<GroupName> names, bool ascii_classes, Syntax syntax);

    // Compiles `id` into `program`; fails with "pattern too large" or an unknown name.
    std::expected<void, RegexError> node(std::size_t program, NodeId id);

    // Appends one instruction, counted against MAX_INSTRUCTIONS.
    std::expected<std::size_t, RegexError> emit(std::size_t program, Inst inst);

    // All programs in one list, jump targets and program references made absolute.
    std::vector<Inst> flatten() const;

    std::vector<std::vector<Inst>> programs;
    std::vector<CharClass> classes;
    std::size_t counters = 0;

private:
    std::expected<void, RegexError> repeat(std::size_t program, const Node& node, bool greedy);
    // A new program holding the node's child, or with `greedy_repeat` the repetition
    // itself, and Match; its index.
    std::expected<std::uint32_t, RegexError> sub_program(const Node& n, bool greedy_repeat);

    const Tree& m_tree;
    std::vector<GroupName> m_names;
    bool m_ascii_classes;
    Syntax m_syntax;
    std::size_t m_emitted = 0;
};

} // namespace hv::regex
