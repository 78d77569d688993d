/*
 * Translates a syntax tree into instruction lists for the matcher. `node` walks the tree
 * recursively and appends through `emit`, which keeps one count over all programs; repetitions go
 * to `repeat`, while lookarounds, atomic groups and possessive repetitions get a separate list
 * from `sub_program`. Jump targets are first written relative to their own program and filled in
 * once the code they skip has been emitted. `flatten` therefore has to run last, when it joins the
 * lists and makes the targets absolute.
 */
#include "compiler.hpp"

#include <algorithm>

#include "case_rule.hpp"

namespace hv::regex {

namespace {

RegexError too_large() { return { "pattern too large", 0 }; }

} // namespace

Compiler::Compiler(const Tree& tree, std::vector<GroupName> names, bool ascii_classes, Syntax syntax)
    : programs(1)
    , m_tree(tree)
    , m_names(std::move(names))
    , m_ascii_classes(ascii_classes)
    , m_syntax(syntax)
{
}

// Returns the index of the new instruction within its program, which callers keep to patch jump
// targets later. The limit itself is still allowed; the instruction after it fails.
std::expected<std::size_t, RegexError> Compiler::emit(std::size_t program, Inst inst)
{
    if (++m_emitted > MAX_INSTRUCTIONS)
        return std::unexpected(too_large());
    programs[program].push_back(inst);
    return programs[program].size() - 1;
}

std::expected<std::uint32_t, RegexError> Compiler::sub_program(const Node& n, bool greedy_repeat)
{
    // A new program: the child (or the repetition itself), then Match.
    programs.emplace_back();
    // Kept as an index, not a reference, because compiling the child may append further programs
    // and move the list's storage. Taking it before the child is compiled also gives an outer
    // program a lower index than those nested in it.
    std::size_t inner = programs.size() - 1;
    // Calls `repeat` directly, since going through `node` would see the possessive flag again and
    // recurse without end.
    if (greedy_repeat)
        HV_TRY(repeat(inner, n, true));
    else
        HV_TRY(node(inner, n.child));
    HV_TRY(emit(inner, { .op = Op::Match }));
    return static_cast<std::uint32_t>(inner);
}

std::expected<void, RegexError> Compiler::node(std::size_t program, NodeId id)
{
    const Node& n = m_tree[id];
    Inst inst;
    switch (n.kind) {
    case NodeKind::Empty:
        return {};
    case NodeKind::Char:
        inst.op = Op::Char;
        inst.flag = n.ignore_case;
        inst.a = n.code_point;
        inst.b = simple_lower(n.code_point);
        HV_TRY(emit(program, inst));
        return {};
    case NodeKind::Any:
        inst.op = Op::Any;
        inst.flag = n.dot_all;
        HV_TRY(emit(program, inst));
        return {};
    case NodeKind::Assert:
        inst.op = Op::Assert;
        inst.assert_kind = n.assert_kind;
        HV_TRY(emit(program, inst));
        return {};
    case NodeKind::Backref:
        inst.op = Op::Backref;
        inst.flag = n.ignore_case;
        // A number above MAX_GROUPS becomes `no_group` instead of being cut down to 32 bits, where
        // it could name a real group.
        inst.a = n.group <= MAX_GROUPS ? static_cast<std::uint32_t>(n.group) : no_group;
        HV_TRY(emit(program, inst));
        return {};
    case NodeKind::Class:
        inst.op = Op::Class;
        inst.flag = n.ignore_case;
        // The index of the class appended two lines below; nothing may add to `classes` in
        // between.
        inst.a = static_cast<std::uint32_t>(classes.size());
        HV_TRY(emit(program, inst));
        classes.push_back(CharClass::make(n.items, n.negated, n.ignore_case, m_ascii_classes, m_syntax));
        return {};
    case NodeKind::Group:
        if (!n.capture)
            return node(program, n.child);
        inst.op = Op::Save;
        // Each group owns two slots, 2n for its start and 2n + 1 for its end, so group 3 saves to
        // 6 and 7.
        inst.a = static_cast<std::uint32_t>(2 * n.group);
        HV_TRY(emit(program, inst));
        HV_TRY(node(program, n.child));
        inst.a += 1;
        HV_TRY(emit(program, inst));
        return {};
    case NodeKind::Concat:
        for (NodeId child : n.children)
            HV_TRY(node(program, child));
        return {};
    // For a|b|c the layout is Split(1,3), a, Jmp 7, Split(4,6), b, Jmp 7, c. A split's second
    // target is known only after its alternative and jump are emitted, and the jumps only after
    // the last alternative. The node needs at least one child.
    case NodeKind::Alternation: {
        // Split to each alternative but the last, every one jumping to the common end.
        std::vector<std::size_t> jumps;
        for (std::size_t i = 0; i + 1 < n.children.size(); ++i) {
            std::size_t split = HV_TRY(emit(program, { .op = Op::Split }));
            HV_TRY(node(program, n.children[i]));
            jumps.push_back(HV_TRY(emit(program, { .op = Op::Jmp })));
            programs[program][split].a = static_cast<std::uint32_t>(split + 1);
            programs[program][split].b = static_cast<std::uint32_t>(programs[program].size());
        }
        HV_TRY(node(program, n.children.back()));
        for (std::size_t jump : jumps)
            programs[program][jump].a = static_cast<std::uint32_t>(programs[program].size());
        return {};
    }
    case NodeKind::Repeat:
        if (n.possessive) {
            // An atomic group around the same repetition, greedy.
            HV_TRY(emit(program, { .op = Op::Atomic, .a = HV_TRY(sub_program(n, true)) }));
            return {};
        }
        return repeat(program, n, n.greedy);
    case NodeKind::NamedBackref: {
        // Should a name occur twice in the list, the first entry is used.
        auto found = std::ranges::find(m_names, n.name, &GroupName::name);
        if (found == m_names.end())
            return std::unexpected(RegexError { "Invalid named capture referenced", n.position });
        inst.op = Op::Backref;
        inst.flag = n.ignore_case;
        inst.a = static_cast<std::uint32_t>(found->group);
        HV_TRY(emit(program, inst));
        return {};
    }
    case NodeKind::Look: {
        inst.a = HV_TRY(sub_program(n, false));
        inst.op = Op::Look;
        inst.flag = n.ahead;
        inst.negate = n.negate;
        const std::optional<std::uint64_t>& width = m_tree[n.child].width;
        // A known width is capped one below `no_width`, so a huge one cannot be mistaken for the
        // marker for no width.
        inst.b = n.ahead || !width ? no_width : static_cast<std::uint32_t>(std::min<std::uint64_t>(*width, no_width - 1));
        HV_TRY(emit(program, inst));
        return {};
    }
    case NodeKind::Atomic:
        HV_TRY(emit(program, { .op = Op::Atomic, .a = HV_TRY(sub_program(n, false)) }));
        return {};
    }
    return {};
}

std::expected<void, RegexError> Compiler::repeat(std::size_t program, const Node& n, bool greedy)
{
    // Reports whether the child emitted anything, measured by the shared count, which also covers
    // instructions placed in sub-programs.
    auto emit_child = [&]() -> std::expected<bool, RegexError> {
        std::size_t before = m_emitted;
        HV_TRY(node(program, n.child));
        return m_emitted != before;
    };

    // 1. The child `min` times (a child that emits nothing needs no copies).
    for (std::uint32_t i = 0; i < n.min; ++i) {
        // Stopping here keeps a huge `min` over an empty child from looping for nothing. A child
        // that does emit is bounded by the instruction limit instead.
        if (!HV_TRY(emit_child()))
            break;
    }

    // 2. Up to max - min optional copies, each able to skip to the common end.
    if (n.max) {
        // A maximum below the minimum gives zero copies rather than wrapping around. Every copy
        // emits at least its Split, so this loop too ends at the instruction limit.
        std::uint32_t optional_copies = *n.max >= n.min ? *n.max - n.min : 0;
        std::vector<std::size_t> splits;
        for (std::uint32_t i = 0; i < optional_copies; ++i) {
            splits.push_back(HV_TRY(emit(program, { .op = Op::Split })));
            HV_TRY(emit_child());
        }
        auto end = static_cast<std::uint32_t>(programs[program].size());
        // Greedy and lazy differ only in the order of the two targets. Greedy a{2,4} becomes a, a,
        // Split(3,6), a, Split(5,6), a; the lazy form has Split(6,3) and Split(6,5).
        for (std::size_t split : splits) {
            auto next = static_cast<std::uint32_t>(split + 1);
            programs[program][split].a = greedy ? next : end;
            programs[program][split].b = greedy ? end : next;
        }
        return {};
    }

    // 3. An unbounded loop; a body that can match empty checks its progress.
    bool empty = m_tree[n.child].can_be_empty;
    // The slot is reserved before the child is compiled, so a loop nested in the body takes a
    // different one.
    auto counter = static_cast<std::uint32_t>(counters);
    if (empty)
        ++counters;
    std::size_t loop = HV_TRY(emit(program, { .op = Op::Split }));
    if (empty)
        HV_TRY(emit(program, { .op = Op::RepeatStart, .a = counter }));
    HV_TRY(emit_child());
    if (empty)
        HV_TRY(emit(program, { .op = Op::RepeatCheck, .a = counter }));
    // Jumps back to the Split, which decides on each round whether to go on. Greedy a* becomes
    // Split(1,3), a, Jmp 0, with 3 as the exit.
    HV_TRY(emit(program, { .op = Op::Jmp, .a = static_cast<std::uint32_t>(loop) }));
    auto next = static_cast<std::uint32_t>(loop + 1);
    auto end = static_cast<std::uint32_t>(programs[program].size());
    programs[program][loop].a = greedy ? next : end;
    programs[program][loop].b = greedy ? end : next;
    return {};
}

std::vector<Inst> Compiler::flatten() const
{
    // All starts are computed before any instruction is copied, because a Look or Atomic refers to
    // a program that comes later in the list.
    std::vector<std::uint32_t> starts;
    std::size_t total = 0;
    for (const auto& p : programs) {
        starts.push_back(static_cast<std::uint32_t>(total));
        total += p.size();
    }
    std::vector<Inst> out;
    out.reserve(total);
    for (std::size_t i = 0; i < programs.size(); ++i) {
        for (Inst inst : programs[i]) {
            switch (inst.op) {
            case Op::Split:
                // With a main program of 5 instructions, program 1 starts at 5 and a target of 2
                // inside it becomes 7. Split falls through so that both its targets are shifted.
                inst.b += starts[i];
                [[fallthrough]];
            case Op::Jmp:
                inst.a += starts[i];
                break;
            case Op::Look:
            case Op::Atomic:
                // Here `a` is a program index, so it is replaced by that program's start instead
                // of being shifted. A Look's `b` holds a width and stays as it is.
                inst.a = starts[inst.a];
                break;
            default:
                break;
            }
            out.push_back(inst);
        }
    }
    return out;
}

} // namespace hv::regex
