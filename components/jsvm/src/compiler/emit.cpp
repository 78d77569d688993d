// Emission into the innermost function's compile state, and finishing a state into its
// bytecode unit.
#include "hv/jsvm/compiler.hpp"

#include <iterator>
#include <type_traits>
#include <utility>

#include "hv/base/assert.hpp"

namespace hv::jsvm {

void Compiler::push_state(FState state)
{
    if (m_depth < m_states.size())
        m_states[m_depth] = std::move(state);
    else
        m_states.push_back(std::move(state));
    ++m_depth;
    m_current = &m_states[m_depth - 1];
}

void Compiler::open_state(FnKind kind, bool strict)
{
    if (m_depth < m_states.size()) {
        // Finished states were reset when they closed; only the kind is new.
        m_states[m_depth].kind = kind;
        m_states[m_depth].strict = strict;
    } else {
        m_states.emplace_back(kind, strict);
    }
    ++m_depth;
    m_current = &m_states[m_depth - 1];
}

void Compiler::drop_states(std::size_t depth)
{
    while (m_depth > depth)
        m_states[--m_depth].reset(FnKind::Normal, false);
    m_current = m_depth > 0 ? &m_states[m_depth - 1] : nullptr;
}

std::uint32_t Compiler::new_label()
{
    auto& labels = state().labels;
    labels.emplace_back();
    return static_cast<std::uint32_t>(labels.size() - 1);
}

void Compiler::bind(std::uint32_t label)
{
    auto& s = state();
    HV_ASSERT(label < s.labels.size(), "bind of an unknown label");
    s.labels[label] = static_cast<std::uint32_t>(s.ops.size());
}

void Compiler::emit_at(Op op, std::uint32_t line, std::uint32_t col)
{
    state().cur_pos = Pos { line, col };
    emit(op);
}

void Compiler::emit_jump(Op op)
{
    emit(op);
    auto& s = state();
    s.fixups.push_back(static_cast<std::uint32_t>(s.ops.size() - 1));
}

std::uint32_t Compiler::str_const(std::string_view text)
{
    auto& s = state();
    NameKey key(text);
    if (const auto* index = s.string_consts.find(key))
        return *index;
    // One record per text serves every unit of the compilation.
    const JsStr* record;
    if (const auto* made = m_made_index.find(key)) {
        record = &m_made_texts[*made];
    } else {
        m_made_texts.push_back(JsStr(text));
        record = &m_made_texts.back();
        m_made_index.assign(key.moved_to(record->text()), static_cast<std::uint32_t>(m_made_texts.size() - 1));
    }
    auto index = static_cast<std::uint32_t>(s.consts.size());
    s.consts.push_back(Value::string(*record));
    // The key views the record's text, which stays put.
    s.string_consts.assign(key.moved_to(record->text()), index);
    return index;
}

std::uint32_t Compiler::str_const(const JsStr& text)
{
    auto& s = state();
    auto index = static_cast<std::uint32_t>(s.consts.size());
    auto held = s.string_consts.emplace(NameKey(text.text()), index);
    if (held != index)
        return held;
    s.consts.push_back(Value::string(text));
    return index;
}

std::uint32_t Compiler::add_const(Value value)
{
    auto& s = state();
    s.consts.push_back(std::move(value));
    return static_cast<std::uint32_t>(s.consts.size() - 1);
}

CodeRef Compiler::finish(std::string_view name, bool simple_params, std::uint32_t param_count, std::uint32_t length,
                         SourceText source)
{
    return finish(JsStr(name), simple_params, param_count, length, std::move(source));
}

namespace {

// The elements moved into a vector of exactly their number.
template<typename T>
void move_exact(std::vector<T>& to, std::vector<T>& from)
{
    if constexpr (std::is_trivially_copyable_v<T>)
        to.assign(from.begin(), from.end());
    else
        to.assign(std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

} // namespace

CodeRef Compiler::finish(JsStr name, bool simple_params, std::uint32_t param_count, std::uint32_t length,
                         SourceText source)
{
    HV_ASSERT(m_depth > 0, "finish without a function being compiled");
    FState& s = m_states[m_depth - 1];
    // The state closes however this ends (a defect found below panics).
    struct Close {
        Compiler& compiler;
        ~Close() { compiler.drop_states(compiler.m_depth - 1); }
    } close { *this };
    auto code = std::make_shared<Code>(std::move(name));

    // 1. Jump targets: each fix-up names a jump-carrying instruction whose target
    //    operand is a label index; the label's bound instruction index replaces it.
    for (auto index : s.fixups) {
        HV_ASSERT(index < s.ops.size(), "fix-up past the instructions");
        Op& op = s.ops[index];
        if (!is_jump(op.code))
            HV_UNREACHABLE("fix-up on an instruction without a target");
        HV_ASSERT(op.a < s.labels.size() && s.labels[op.a].has_value(), "unbound label");
        op.a = *s.labels[op.a];
    }

    // 2. Own cost: the source bytes not inside a child's source, floored at 0.
    std::uint64_t own = source.size();
    std::uint64_t children = 0;
    for (const auto& child : s.children)
        children += child->source.size();
    code->own_cost = own > children ? own - children : 0;

    // 3. Capture names without their binding kinds.
    code->capture_names.reserve(s.capture_names.size());
    for (auto& [capture_name, kind] : s.capture_names)
        code->capture_names.push_back(std::move(capture_name));

    // 4. Run-time caches start empty.
    code->template_cache.assign(s.templates.size(), std::nullopt);
    code->started = false;

    // 5. Everything else is moved over (into vectors of exact size: the state's own
    //    storage stays for the next function at this depth) or copied from the arguments.
    move_exact(code->ops, s.ops);
    move_exact(code->positions, s.positions);
    move_exact(code->consts, s.consts);
    move_exact(code->children, s.children);
    move_exact(code->local_names, s.local_names);
    code->cell_slots = s.cell_slots;
    code->local_count = static_cast<std::uint32_t>(code->local_names.size());
    move_exact(code->captures, s.captures);
    move_exact(code->templates, s.templates);
    code->this_slot = s.this_slot;
    code->new_target_slot = s.new_target_slot;
    code->home_slot = s.home_slot;
    code->fn_slot = s.fn_slot;
    code->arguments_slot = s.arguments_slot;
    code->is_async = s.is_async;
    code->is_generator = s.is_generator;
    code->strict = s.strict;
    code->is_program = s.is_program;
    code->kind = s.kind;
    code->file = m_file;
    code->source = std::move(source);
    code->simple_params = simple_params;
    code->param_count = param_count;
    code->length = length;
    return code;
}

} // namespace hv::jsvm
