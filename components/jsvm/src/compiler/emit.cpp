// Emission into the innermost function's compile state, and finishing a state into its
// bytecode unit.
#include "hv/jsvm/compiler.hpp"

#include <utility>

#include "hv/base/assert.hpp"

namespace hv::jsvm {

void Compiler::push_state(FState state) { m_states.push_back(std::move(state)); }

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
    if (auto it = s.string_consts.find(text); it != s.string_consts.end())
        return it->second;
    return str_const(JsStr(text));
}

std::uint32_t Compiler::str_const(const JsStr& text)
{
    auto& s = state();
    auto index = static_cast<std::uint32_t>(s.consts.size());
    auto [it, added] = s.string_consts.try_emplace(text.text(), index);
    if (!added)
        return it->second;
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
    HV_ASSERT(!m_states.empty(), "finish without a function being compiled");
    FState s = std::move(m_states.back());
    m_states.pop_back();
    auto code = std::make_shared<Code>();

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

    // 5. Everything else is moved over or copied from the arguments.
    code->ops = std::move(s.ops);
    code->positions = std::move(s.positions);
    code->consts = std::move(s.consts);
    code->children = std::move(s.children);
    code->local_names = std::move(s.local_names);
    code->cell_slots = std::move(s.cell_slots);
    code->local_count = static_cast<std::uint32_t>(code->local_names.size());
    code->captures = std::move(s.captures);
    code->templates = std::move(s.templates);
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
    code->name = JsStr(name);
    code->file = m_file;
    code->source = std::move(source);
    code->simple_params = simple_params;
    code->param_count = param_count;
    code->length = length;
    return code;
}

} // namespace hv::jsvm
