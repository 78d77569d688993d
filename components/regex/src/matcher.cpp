// The matcher runs one program by depth-first backtracking over an explicit stack of
// 8-byte entries. A lookaround or atomic group runs its own program as a nested
// sub-run inside the same loop: three frame entries remember the run outside it, and a
// sub-run that succeeds leaves its entries behind a cut, so its choices are never
// resumed while the capture changes it made can still be undone. Nothing recurses, and
// nothing is allocated per step: the stack, the slots and the counters are reused by
// every start position, every change being undone by its entry.
#include "matcher.hpp"

#include "case_rule.hpp"
#include "hv/base/assert.hpp"

namespace hv::regex {

namespace {

// An entry: a 3-bit tag, a 24-bit index and a 37-bit value.
constexpr unsigned value_bits = 37;
constexpr std::uint64_t value_mask = (std::uint64_t { 1 } << value_bits) - 1;
constexpr std::uint64_t index_mask = (std::uint64_t { 1 } << 24) - 1;
// An absent slot, an unset counter.
constexpr std::uint64_t none = value_mask;
constexpr std::uint64_t no_frame = index_mask;

enum Tag : std::uint64_t {
    Resume,         // index: instruction, value: position
    RestoreSlot,    // index: slot, value: its previous value
    RestoreCounter, // index: counter, value: its previous value
    Cut,            // value: the base of a finished sub-run's entries
    FrameOuter,     // index: `full` of the run outside, value: its length
    FrameLink,      // index: the frame outside, value: the current lookbehind start
    Frame,          // index: the Look or Atomic instruction, value: the position there
};

constexpr std::uint64_t make_entry(Tag tag, std::uint64_t index, std::uint64_t value)
{
    return (std::uint64_t { tag } << 61) | (index << value_bits) | value;
}
constexpr Tag tag_of(std::uint64_t e) { return static_cast<Tag>(e >> 61); }
constexpr std::uint64_t index_of(std::uint64_t e) { return (e >> value_bits) & index_mask; }
constexpr std::uint64_t value_of(std::uint64_t e) { return e & value_mask; }

enum class Outcome {
    NoMatch,
    Match,
    BudgetExceeded,
};

class Matcher {
public:
    Matcher(const Program& program, std::u32string_view input, const ExecOptions& options)
        : m_program(program)
        , m_input(input)
        , m_full(options.full)
        , m_forbid(options.forbid_empty_at)
        , m_slot_count(2 * program.group_count + 2)
        , m_state(m_slot_count + program.counter_slots, none)
    {
        m_stack.reserve(64);
    }

    // Runs program 0 from `start`; a match sets `end`.
    Outcome attempt(std::size_t start, std::size_t& end);

    std::optional<Span> span(std::size_t group) const
    {
        std::uint64_t s = m_state[2 * group], e = m_state[2 * group + 1];
        if (s == none || e == none || s > e)
            return std::nullopt;
        return Span { s, e };
    }

private:
    bool assert_holds(AssertKind kind, std::size_t p, std::size_t len) const;
    bool is_line_terminator(char32_t c) const
    {
        return c == '\n' || (m_program.syntax == Syntax::JavaScript && (c == '\r' || c == 0x2028 || c == 0x2029));
    }

    // Pops the entries of a finished sub-run down to `base`, undoing their changes.
    void drop_to(std::size_t base)
    {
        while (m_stack.size() > base) {
            std::uint64_t e = m_stack.back();
            m_stack.pop_back();
            Tag tag = tag_of(e);
            if (tag == RestoreSlot || tag == RestoreCounter)
                m_state[index_of(e) + (tag == RestoreCounter ? m_slot_count : 0)] = value_of(e);
        }
    }

    const Program& m_program;
    std::u32string_view m_input;
    bool m_full;
    std::optional<std::size_t> m_forbid;
    std::size_t m_slot_count;
    std::size_t m_steps = 0;
    // The capture slots, then the loop counters.
    std::vector<std::uint64_t> m_state;
    std::vector<std::uint64_t> m_stack;
};

bool Matcher::assert_holds(AssertKind kind, std::size_t p, std::size_t len) const
{
    const char32_t* in = m_input.data();
    switch (kind) {
    case AssertKind::LineStart:
        return p == 0 || in[p - 1] == '\n';
    case AssertKind::TextStart:
        return p == 0;
    case AssertKind::LineEnd:
        return p == len || in[p] == '\n';
    case AssertKind::EndOrFinalNewline:
        return p == len || (p + 1 == len && in[p] == '\n');
    case AssertKind::TextEnd:
        return p == len;
    case AssertKind::WordBoundary:
    case AssertKind::NotWordBoundary: {
        bool ascii = m_program.ascii_classes;
        bool before = p > 0 && is_word_char(in[p - 1], ascii);
        bool after = p < len && is_word_char(in[p], ascii);
        return (before != after) == (kind == AssertKind::WordBoundary);
    }
    }
    return false;
}

Outcome Matcher::attempt(std::size_t start, std::size_t& match_end)
{
    const Inst* code = m_program.code.data();
    const CharClass* classes = m_program.classes.data();
    const char32_t* in = m_input.data();
    std::uint64_t* slots = m_state.data();
    std::uint64_t* counters = slots + m_slot_count;
    std::vector<std::uint64_t>& stack = m_stack;
    std::size_t steps = m_steps;

    // The registers of the run in progress: program 0, or a nested sub-run.
    std::size_t pc = 0, p = start, len = m_input.size();
    bool full = m_full;
    std::uint64_t frame = no_frame;

#define HV_PUSH(entry)                                       \
    do {                                                     \
        if (stack.size() >= MAX_BACKTRACK_ENTRIES)           \
            goto budget;                                     \
        stack.push_back(entry);                              \
    } while (false)

    while (true) {
        if (++steps > STEP_BUDGET)
            goto budget;
        {
            const Inst& inst = code[pc];
            switch (inst.op) {
            case Op::Char:
                if (p < len && (in[p] == inst.a || (inst.flag && simple_lower(in[p]) == inst.b))) {
                    ++p, ++pc;
                    continue;
                }
                goto fail;
            case Op::Any:
                if (p < len && (inst.flag || !is_line_terminator(in[p]))) {
                    ++p, ++pc;
                    continue;
                }
                goto fail;
            case Op::Class:
                if (p < len && classes[inst.a].matches(in[p])) {
                    ++p, ++pc;
                    continue;
                }
                goto fail;
            case Op::Split:
                HV_PUSH(make_entry(Resume, inst.b, p));
                pc = inst.a;
                continue;
            case Op::Jmp:
                pc = inst.a;
                continue;
            case Op::Save:
                HV_PUSH(make_entry(RestoreSlot, inst.a, slots[inst.a]));
                slots[inst.a] = p;
                ++pc;
                continue;
            case Op::Assert:
                if (assert_holds(inst.assert_kind, p, len)) {
                    ++pc;
                    continue;
                }
                goto fail;
            case Op::Backref: {
                // A group that is not set matches empty in JavaScript and fails in Python.
                std::size_t group = inst.a;
                std::uint64_t s = none, e = none;
                if (group != no_group && 2 * group + 1 < m_slot_count)
                    s = slots[2 * group], e = slots[2 * group + 1];
                if (s == none || e == none || s > e) {
                    if (m_program.syntax == Syntax::JavaScript) {
                        ++pc;
                        continue;
                    }
                    goto fail;
                }
                std::size_t length = e - s;
                if (p + length > len)
                    goto fail;
                // Each code point compared is a step.
                std::size_t i = 0;
                for (; i < length; ++i) {
                    char32_t a = in[s + i], b = in[p + i];
                    if (a != b && !(inst.flag && simple_lower(a) == simple_lower(b)))
                        break;
                }
                steps += i == length ? length : i + 1;
                if (steps > STEP_BUDGET)
                    goto budget;
                if (i < length)
                    goto fail;
                p += length;
                ++pc;
                continue;
            }
            case Op::RepeatStart:
                HV_PUSH(make_entry(RestoreCounter, inst.a, counters[inst.a]));
                counters[inst.a] = p;
                ++pc;
                continue;
            case Op::RepeatCheck:
                if (counters[inst.a] == p)
                    goto fail;
                ++pc;
                continue;
            case Op::Look:
            case Op::Atomic: {
                // Enter the sub-run: a lookbehind runs on the input cut here, from the
                // start its width gives, or else from every start nearest first.
                bool behind = inst.op == Op::Look && !inst.flag;
                std::size_t from = p;
                if (behind && inst.b != no_width) {
                    if (p < inst.b) {
                        if (inst.negate) {
                            ++pc;
                            continue;
                        }
                        goto fail;
                    }
                    from = p - inst.b;
                }
                if (stack.size() + 3 > MAX_BACKTRACK_ENTRIES)
                    goto budget;
                stack.push_back(make_entry(FrameOuter, full ? 1 : 0, len));
                stack.push_back(make_entry(FrameLink, frame, from));
                stack.push_back(make_entry(Frame, pc, p));
                frame = stack.size() - 1;
                if (behind)
                    len = p, full = true;
                else
                    full = false;
                p = from;
                pc = inst.a;
                continue;
            }
            case Op::Match: {
                if (full && p != len)
                    goto fail;
                if (frame == no_frame) {
                    if (m_forbid && *m_forbid == start && p == start)
                        goto fail;
                    match_end = p;
                    m_steps = steps;
                    return Outcome::Match;
                }

                // A sub-run matched: back to the run outside it.
                std::uint64_t top = stack[frame], link = stack[frame - 1], outer = stack[frame - 2];
                std::size_t base = frame - 2;
                const Inst& look = code[index_of(top)];
                len = value_of(outer);
                full = index_of(outer) != 0;
                frame = index_of(link);
                if (look.op == Op::Look && look.negate) {
                    drop_to(base);
                    goto fail;
                }
                // Its captures stay, its choices are forgotten.
                if (stack.size() == base + 3)
                    stack.resize(base);
                else
                    HV_PUSH(make_entry(Cut, 0, base));
                if (look.op == Op::Look)
                    p = value_of(top);
                pc = index_of(top) + 1;
                continue;
            }
            }
        }

    fail:
        while (true) {
            if (stack.empty()) {
                m_steps = steps;
                return Outcome::NoMatch;
            }
            std::uint64_t e = stack.back();
            stack.pop_back();
            switch (tag_of(e)) {
            case Resume:
                pc = index_of(e);
                p = value_of(e);
                goto resume;
            case RestoreSlot:
                slots[index_of(e)] = value_of(e);
                break;
            case RestoreCounter:
                counters[index_of(e)] = value_of(e);
                break;
            case Cut:
                drop_to(value_of(e));
                break;
            case Frame: {
                // The sub-run found nothing from its start.
                std::size_t f = stack.size();
                const Inst& look = code[index_of(e)];
                std::uint64_t link = stack[f - 1], outer = stack[f - 2];
                std::size_t from = value_of(link);
                if (look.op == Op::Look && !look.flag && look.b == no_width && from > 0) {
                    stack[f - 1] = make_entry(FrameLink, index_of(link), from - 1);
                    stack.push_back(e);
                    frame = f;
                    len = value_of(e);
                    full = true;
                    p = from - 1;
                    pc = look.a;
                    goto resume;
                }
                stack.resize(f - 2);
                len = value_of(outer);
                full = index_of(outer) != 0;
                frame = index_of(link);
                if (look.op == Op::Look && look.negate) {
                    p = value_of(e);
                    pc = index_of(e) + 1;
                    goto resume;
                }
                break;
            }
            default:
                HV_UNREACHABLE("frame entry reached while unwinding");
            }
        }
    resume:;
    }
#undef HV_PUSH

budget:
    m_steps = steps;
    return Outcome::BudgetExceeded;
}

} // namespace

ExecResult execute(const Program& program, std::u32string_view input, const ExecOptions& options)
{
    HV_ASSERT(input.size() < none, "regular-expression input too long");
    ExecResult result;

    // 1. A start past the end matches nothing.
    if (options.start > input.size())
        return result;

    // 2. One attempt when sticky or anchored; the first-character skip otherwise.
    bool once = options.sticky || (program.anchored && !program.flags.multiline);
    bool skip = !options.sticky && program.first_char;
    Matcher matcher(program, input, options);

    // 3. Each candidate start in turn.
    for (std::size_t p = options.start;; ++p) {
        if (skip) {
            std::size_t found = input.find(*program.first_char, p);
            if (found == std::u32string_view::npos)
                return result;
            p = found;
        }
        std::size_t end = 0;
        switch (matcher.attempt(p, end)) {
        case Outcome::BudgetExceeded:
            result.kind = ExecResult::Kind::BudgetExceeded;
            return result;
        case Outcome::Match:
            result.kind = ExecResult::Kind::Match;
            result.spans.reserve(program.group_count + 1);
            result.spans.push_back(Span { p, end });
            for (std::size_t n = 1; n <= program.group_count; ++n)
                result.spans.push_back(matcher.span(n));
            return result;
        case Outcome::NoMatch:
            break;
        }
        if (once || p >= input.size())
            return result;
    }
}

} // namespace hv::regex
