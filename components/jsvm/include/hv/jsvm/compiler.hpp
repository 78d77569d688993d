// The JavaScript compiler: syntax trees to bytecode units (`Code`, bytecode.hpp).
//
// A `Compiler` serves one compilation. It keeps a stack of per-function compile states
// (`FState`), the innermost function being compiled last; every emitting operation acts
// on the innermost one. Jumps are emitted against labels and patched to instruction
// indices when the function's state is finished into its `Code`.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hv/jsvm/bytecode.hpp"
#include "hv/jsvm/token.hpp"
#include "hv/jsvm/value.hpp"

namespace hv::jsvm {

// The kind of a declared binding.
enum class BKind : std::uint8_t {
    Var = 0,
    Let = 1,
    Const = 2,
    // The own name of a named function expression (read-only).
    FnName = 3,
    // Compiler-made bindings: "this", "arguments", "new.target", "%home", "%fn",
    // with-object holders, holders of computed class field keys.
    Hidden = 4,
};

// The compile state of one function (or class initializer, or program).
struct FState {
    // The unit under construction.
    std::vector<Op> ops;
    std::vector<Pos> positions;
    std::vector<Value> consts;
    std::vector<CodeRef> children;
    std::vector<JsStr> local_names;
    std::vector<bool> cell_slots;
    std::vector<Capture> captures;
    // Per capture: the captured binding's name and kind.
    std::vector<std::pair<JsStr, BKind>> capture_names;
    std::vector<TemplateSite> templates;
    // Interned string constants: text -> index in `consts`.
    std::unordered_map<std::string, std::uint32_t> string_consts;

    // Emission state: the position given to emitted instructions, a one-shot override
    // of it, the label table (bound instruction index per label) and the indices of
    // emitted jump-carrying instructions.
    Pos cur_pos { 0, 0 };
    std::optional<Pos> pending_pos;
    std::vector<std::optional<std::uint32_t>> labels;
    std::vector<std::uint32_t> fixups;

    std::optional<std::uint32_t> this_slot;
    std::optional<std::uint32_t> new_target_slot;
    std::optional<std::uint32_t> home_slot;
    std::optional<std::uint32_t> fn_slot;
    std::optional<std::uint32_t> arguments_slot;
    std::optional<JsStr> own_name;

    FnKind kind = FnKind::Normal;
    bool strict = false;
    bool is_async = false;
    bool is_generator = false;
    bool is_program = false;
    bool has_fields = false;

    FState(FnKind kind_, bool strict_) : kind(kind_), strict(strict_) { }
};

// A compile error: the syntax error record (message, line, column, length).
using CompileError = ParseError;

class Compiler {
public:
    // `file` names every unit of the compilation.
    explicit Compiler(std::string file);

    // The function states, innermost last.
    void push_state(FState state);
    FState& state();
    std::size_t depth() const { return m_states.size(); }

    // A new unbound label of the innermost function.
    std::uint32_t new_label();
    // Binds a label to the index of the next instruction (again: rebinds it).
    void bind(std::uint32_t label);
    // Appends an instruction with the pending position if one is set (clearing it), else
    // the current position.
    void emit(Op op);
    // Sets the current position, then emits.
    void emit_at(Op op, std::uint32_t line, std::uint32_t col);
    // Emits a jump-carrying instruction whose target operand is a label index.
    void emit_jump(Op op);
    // Overrides the position of the next emitted instruction only.
    void set_pending_pos(Pos pos) { state().pending_pos = pos; }
    void set_pos(Pos pos) { state().cur_pos = pos; }

    // The constant index of a string, one per distinct text in a unit.
    std::uint32_t str_const(std::string_view text);
    // Appends any constant (BigInts) and returns its index.
    std::uint32_t add_const(Value value);

    // Pops the innermost state and builds its `Code`: jump targets patched from labels,
    // the own cost from the source and the children's sources. An unbound label or a
    // fix-up on an instruction that carries no target is a compiler defect and panics.
    CodeRef finish(std::string_view name, bool simple_params, std::uint32_t param_count, std::uint32_t length,
                   std::shared_ptr<const std::string> source);

private:
    std::vector<FState> m_states;
    std::shared_ptr<const std::string> m_file;
};

} // namespace hv::jsvm
