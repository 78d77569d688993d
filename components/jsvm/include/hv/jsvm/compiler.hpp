// The JavaScript compiler: syntax trees to bytecode units (`Code`, bytecode.hpp).
//
// A `Compiler` serves one compilation. It keeps a stack of per-function compile states
// (`FState`), the innermost function being compiled last; every emitting operation acts
// on the innermost one. Jumps are emitted against labels and patched to instruction
// indices when the function's state is finished into its `Code`.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hv/jsvm/ast.hpp"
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

// A string-keyed hash map that answers lookups by string_view without a copy; used only
// for lookups, never iterated into output.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
};
template<typename V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// One lexical scope of a function: its bindings in declaration order, and the name of the
// hidden local holding a `with` object when the scope is the body of a `with` statement.
struct Scope {
    struct Entry {
        JsStr name;
        std::uint32_t slot;
        BKind kind;
    };
    std::vector<Entry> entries;
    std::optional<JsStr> with_var;

    // The most recent entry of a name, if any.
    const Entry* find(std::string_view name) const;
    void add(JsStr name, std::uint32_t slot, BKind kind);

private:
    // Name -> index of its most recent entry: lookups stay constant-time in scopes of
    // thousands of names (a bundle's top level).
    TextMap<std::uint32_t> m_index;
};

// Where a name lives: a local slot of the running frame, a captured cell of the running
// closure, or the global object.
struct Resolution {
    enum class Where : std::uint8_t { Local, Captured, Global };
    Where where = Where::Global;
    BKind kind = BKind::Var;
    // The slot or the capture index.
    std::uint32_t index = 0;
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
    // Name -> its first capture index.
    TextMap<std::uint32_t> capture_index;
    // The scope stack; the first is the function scope, open while the function compiles.
    std::vector<Scope> scopes;
    std::vector<TemplateSite> templates;
    // Interned string constants: text -> index in `consts`.
    TextMap<std::uint32_t> string_consts;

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

    FState(FnKind kind_, bool strict_) : scopes(1), kind(kind_), strict(strict_) { }

    // A new local slot (not a cell).
    std::uint32_t new_slot(JsStr name);
};

// A compile error: the syntax error record (message, line, column, length).
using CompileError = ParseError;
template<typename T>
using CompileResult = std::expected<T, CompileError>;

// What an access through `with` objects emits once a holder supplies the name (given
// the name's constant index), and what it emits when none does.
using WithAction = std::function<void(std::uint32_t name_const)>;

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

    // Scopes of the innermost function.
    void push_scope();
    // Removes the innermost scope; the function scope stays.
    void pop_scope();
    // Declares a name of a kind in the innermost scope and returns its slot; a clash with
    // a lexical binding is "Identifier 'x' has already been declared" at the position,
    // as long as the name.
    CompileResult<std::uint32_t> declare(const JsStr& name, BKind kind, Pos pos);
    // Declares a `var` in the function scope.
    CompileResult<std::uint32_t> declare_var(const JsStr& name, Pos pos);
    // Resolves a name in the function at `function_index` of the state stack, making
    // hidden slots, cell flags and captures along the way.
    Resolution resolve_in(std::size_t function_index, std::string_view name);

    // Emits a read or a store (the value on top of the stack, consumed) of a name,
    // through the `with` objects in scope; initializing stores never go through them.
    void load_name(const JsStr& name, Pos pos);
    void store_name(const JsStr& name, Pos pos, bool init);
    void load_name_static(const JsStr& name, Pos pos);
    void store_name_static(const JsStr& name, Pos pos, bool init);
    // The names of the with-object holders a lookup of `name` must try, innermost first.
    std::vector<JsStr> with_chain(std::string_view name);
    void emit_with_lookup(const std::vector<JsStr>& holders, const JsStr& name, Pos pos, const WithAction& found,
                          const WithAction& fallback);

    // Makes a global property `name` holding undefined unless `typeof name` is other
    // than "undefined" at that moment.
    void hoist_global(const JsStr& name);
    // Appends the function-scoped names a statement declares, with their positions.
    static void collect_vars_stmt(const ast::Stmt& stmt, std::vector<std::pair<JsStr, Pos>>& out, bool strict,
                                  bool top);

    // Compilation-wide settings and counters.
    bool has_with = false;
    std::uint32_t hidden_count = 0;
    bool global_vars = false;
    bool record_completion = false;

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
