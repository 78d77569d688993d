/*
 * Compiles a pattern into a program and passes searches on to the matcher. Creation parses the
 * pattern to a tree, compiles that tree, and derives two search hints from it: a fixed first
 * character and a start anchor. The first error in parsing or compiling ends creation, and the
 * accessors just read back what creation stored.
 */
#include "hv/regex/regex.hpp"

#include "compiler.hpp"
#include "hv/base/utf8.hpp"
#include "matcher.hpp"
#include "parser.hpp"

namespace hv::regex {

namespace {

// The code point every match starts with, when the tree fixes one.
std::optional<char32_t> first_char_of(const Tree& tree, NodeId id)
{
    // Walks down the leading edge of the tree: `a+b` goes Concat, Repeat, Char and yields `a`.
    // Kinds without a case, such as an alternation, give no answer, which is correct for any
    // pattern and merely skips less.
    while (true) {
        const Node& node = tree[id];
        switch (node.kind) {
        case NodeKind::Char:
            if (node.ignore_case)
                return std::nullopt;
            return node.code_point;
        case NodeKind::Concat:
            id = node.children.front();
            break;
        case NodeKind::Repeat:
            // A repeat that may run zero times doesn't fix the start: `a*b` can begin with `b`.
            if (node.min == 0)
                return std::nullopt;
            id = node.child;
            break;
        case NodeKind::Group:
            id = node.child;
            break;
        default:
            return std::nullopt;
        }
    }
}

// Whether every match must begin at the text start.
bool anchored_at_start(const Tree& tree, NodeId id)
{
    // Follows first children only, so the answer is conservative: an alternation gives false even
    // if each branch starts with the assertion.
    while (true) {
        const Node& node = tree[id];
        if (node.kind == NodeKind::Group)
            id = node.child;
        else if (node.kind == NodeKind::Concat)
            id = node.children.front();
        else
            return node.kind == NodeKind::Assert && node.assert_kind == AssertKind::TextStart;
    }
}

} // namespace

std::expected<Regex, RegexError> Regex::create(std::string_view pattern, Syntax syntax, Flags flags)
{
    // 1. The pattern's code points and a parser over them.
    Parser parser(utf8::to_u32(pattern), pattern, syntax, flags);

    // 2. One alternation.
    NodeId root = HV_TRY(parser.alternation());

    // 3. Stopping early means a `)` that closes nothing.
    if (!parser.at_end())
        return std::unexpected(parser.err(syntax == Syntax::JavaScript ? "Unmatched ')'" : "unbalanced parenthesis", parser.pos()));

    // 4. Program 0 and the programs of lookarounds and atomic groups.
    auto program = std::make_shared<Program>();
    // Taken from the parser, not the argument, so the program records the flags as parsing left
    // them.
    program->flags = parser.flags;
    program->ascii_classes = parser.flags.ascii || syntax == Syntax::JavaScript;
    if (parser.group_count > MAX_GROUPS)
        return std::unexpected(RegexError { "pattern too large", 0 });
    Compiler compiler(parser.tree, parser.names, program->ascii_classes, syntax);
    HV_TRY(compiler.node(0, root));

    // 5. The final Match.
    HV_TRY(compiler.emit(0, { .op = Op::Match }));

    // 6, 7. What the search loop may skip.
    program->first_char = first_char_of(parser.tree, root);
    program->anchored = anchored_at_start(parser.tree, root);

    // 8. The compiled pattern.
    program->code = compiler.flatten();
    program->classes = std::move(compiler.classes);
    program->counter_slots = compiler.counters;
    // Moved only once the compiler, which was built with these names, has done its work.
    program->names = std::move(parser.names);
    program->group_count = parser.group_count;
    program->syntax = syntax;
    return Regex(std::move(program));
}

ExecResult Regex::exec_opts(std::u32string_view input, const ExecOptions& options) const
{
    return execute(*m_program, input, options);
}

std::size_t Regex::group_count() const { return m_program->group_count; }
const std::vector<GroupName>& Regex::names() const { return m_program->names; }
Flags Regex::flags() const { return m_program->flags; }
Syntax Regex::syntax() const { return m_program->syntax; }
bool Regex::anchored() const { return m_program->anchored; }
std::optional<char32_t> Regex::first_char() const { return m_program->first_char; }
std::size_t Regex::counter_slots() const { return m_program->counter_slots; }

} // namespace hv::regex
