// The JavaScript compiler: syntax trees to bytecode units (`Code`, bytecode.hpp).
//
// A `Compiler` serves one compilation. It keeps a stack of per-function compile states
// (`FState`), the innermost function being compiled last; every emitting operation acts
// on the innermost one. Jumps are emitted against labels and patched to instruction
// indices when the function's state is finished into its `Code`.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <expected>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/base/assert.hpp"
#include "hv/jsvm/ast.hpp"
#include "hv/jsvm/bytecode.hpp"
#include "hv/jsvm/parser.hpp"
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

// A cheap hash of a name's bytes (a few multiply-mix rounds over 8-byte words) for the
// compiler's lookup tables; the tables are never iterated, so the hash reaches no output.
inline std::uint64_t name_hash(std::string_view text)
{
    constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ULL;
    constexpr std::uint64_t k2 = 0xBF58476D1CE4E5B9ULL;
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = (n + 1) * k1;
    auto word8 = [](const char* at) {
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            h = std::rotl((h ^ word8(p + i)) * k2, 31);
        h ^= word8(p + n - 8);
    } else if (n >= 4) {
        std::uint32_t lo;
        std::uint32_t hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + n - 4, 4);
        h ^= static_cast<std::uint64_t>(hi) << 32 | lo;
    } else if (n > 0) {
        h ^= static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) << 16
            | static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8
            | static_cast<unsigned char>(p[n - 1]);
    }
    h *= k2;
    h ^= h >> 32;
    h *= k1;
    return h ^ (h >> 29);
}

// Equal name texts, the identity of interned texts first.
inline bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && (a.data() == b.data() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// A name to look up, its hash taken once on first need and shared by every table the
// lookup tries.
class NameKey {
public:
    explicit NameKey(std::string_view text) : m_text(text) { }
    // The same text at another place (a copy that stays put), its hash kept.
    NameKey moved_to(std::string_view copy) const
    {
        NameKey key(copy);
        key.m_hash = hash();
        key.m_hashed = true;
        return key;
    }
    std::string_view text() const { return m_text; }
    std::uint64_t hash() const
    {
        if (!m_hashed) {
            m_hash = name_hash(m_text);
            m_hashed = true;
        }
        return m_hash;
    }

private:
    std::string_view m_text;
    mutable std::uint64_t m_hash = 0;
    mutable bool m_hashed = false;
};

// An open-addressing table from names to u32 values. Keys view text held elsewhere that
// stays put while the table holds them (shared string records); looked up only, never
// iterated. Clearing keeps slot arrays up to a few hundred slots for reuse and drops
// larger ones.
class NameTable {
public:
    const std::uint32_t* find(const NameKey& key) const;
    // Sets a name's value, adding the name when new.
    void assign(const NameKey& key, std::uint32_t value);
    // Adds a name with a value unless present; returns the value held.
    std::uint32_t emplace(const NameKey& key, std::uint32_t value);
    std::size_t size() const { return m_size; }
    void clear();

private:
    // A slot keeps the name's hash: probes past other names and growth never read the
    // texts. A text of 2^32 - 1 bytes or more keeps that size and never matches, so it is
    // added again rather than confused.
    static constexpr std::uint32_t long_size = 0xFFFFFFFFU;
    struct Slot {
        const char* data = nullptr; // null: empty
        std::uint32_t size = 0;
        std::uint32_t value = 0;
        std::uint64_t hash = 0;
    };
    static std::uint32_t stored_size(std::string_view text)
    {
        return text.size() < long_size ? static_cast<std::uint32_t>(text.size()) : long_size;
    }
    // The slot holding the name, or the empty slot where it would go.
    std::size_t locate(const NameKey& key) const;
    // The first empty slot from a hash on.
    std::size_t vacant(std::uint64_t hash) const;
    // The slot of a name, added with `value` when new.
    Slot& claim(const NameKey& key, std::uint32_t value);
    void grow();

    std::vector<Slot> m_slots; // a power of two in size, at most half full
    std::size_t m_mask = 0;    // its size less one
    std::size_t m_size = 0;
    // The occupied slots, so clearing costs the names held rather than the array.
    std::vector<std::uint32_t> m_used;
};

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
    const Entry* find(std::string_view name) const { return find(NameKey(name)); }
    const Entry* find(const NameKey& name) const;
    void add(JsStr name, std::uint32_t slot, BKind kind);
    // Back to empty, keeping storage for reuse.
    void clear();

private:
    // Scopes up to this many entries are searched from the newest entry back; larger ones
    // keep an index (a bundle's top level holds thousands of names).
    static constexpr std::size_t linear_limit = 8;
    // Name (viewing the entry's own shared text) -> index of its most recent entry.
    NameTable m_index;
};

// The scope stack of a function. Popped scopes keep their storage for the next push, so
// blocks compiled one after another reuse it.
class ScopeStack {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Scope& operator[](std::size_t index) { return m_items[index]; }
    const Scope& operator[](std::size_t index) const { return m_items[index]; }
    Scope& front() { return m_items[0]; }
    const Scope& front() const { return m_items[0]; }
    Scope& back() { return m_items[m_size - 1]; }
    const Scope& back() const { return m_items[m_size - 1]; }
    Scope* begin() { return m_items.data(); }
    Scope* end() { return m_items.data() + m_size; }
    const Scope* begin() const { return m_items.data(); }
    const Scope* end() const { return m_items.data() + m_size; }
    std::reverse_iterator<const Scope*> rbegin() const { return std::reverse_iterator<const Scope*>(end()); }
    std::reverse_iterator<const Scope*> rend() const { return std::reverse_iterator<const Scope*>(begin()); }
    // Opens an empty scope.
    Scope& emplace_back();
    // Closes the innermost scope.
    void pop_back();
    // Keeps the first `count` scopes.
    void truncate(std::size_t count);

private:
    std::vector<Scope> m_items; // [0, m_size) open; the rest empty, kept for reuse
    std::size_t m_size = 0;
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

// An enclosing construct that break, continue and return must leave properly.
struct FBlock {
    enum class Kind : std::uint8_t { Loop, Switch, Label, Try, Finally };
    // What leaving a loop early must clean up.
    enum class LoopKind : std::uint8_t { Plain, Iterator, Enumerator };
    Kind kind = Kind::Loop;
    LoopKind loop = LoopKind::Plain;
    std::vector<JsStr> labels;
    std::uint32_t break_label = 0;
    std::uint32_t continue_label = 0;
    // The entry of the finally code (Finally only).
    std::uint32_t finally_label = 0;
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
    // Name (viewing the text held in `capture_names`) -> its first capture index.
    NameTable capture_index;
    // The scope stack; the first is the function scope, open while the function compiles.
    ScopeStack scopes;
    // The slots of this function's with-object holders by name (viewing the holder's
    // text, which `local_names` keeps): lookups through nested with bodies load them
    // without a scope walk each.
    NameTable with_slots;
    std::vector<TemplateSite> templates;
    // Interned string constants: text (viewing the constant's own shared text, which
    // stays put however `consts` grows) -> index in `consts`.
    NameTable string_consts;

    std::vector<FBlock> blocks;
    // End labels of the optional chains being compiled, innermost last.
    std::vector<std::uint32_t> opt_chain;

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

    FState(FnKind kind_, bool strict_) : kind(kind_), strict(strict_) { scopes.emplace_back(); }

    // A new local slot (not a cell).
    std::uint32_t new_slot(JsStr name);
    // Back to a fresh state of a kind, keeping the storage of its containers so the
    // compiler can reuse it for the next function at this depth.
    void reset(FnKind kind_, bool strict_);
};

// A compile error: the syntax error record (message, line, column, length).
using CompileError = ParseError;
template<typename T>
using CompileResult = std::expected<T, CompileError>;

// Vectors lent out for the length of a call and taken back with their storage, so nested
// calls each get their own and, once warm, none allocates.
template<typename T>
class ScratchPool {
public:
    class Lease {
    public:
        explicit Lease(ScratchPool& pool) : m_pool(pool)
        {
            if (!pool.m_free.empty()) {
                m_items = std::move(pool.m_free.back());
                pool.m_free.pop_back();
            }
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease()
        {
            m_items.clear();
            m_pool.m_free.push_back(std::move(m_items));
        }
        std::vector<T>& operator*() { return m_items; }
        std::vector<T>* operator->() { return &m_items; }

    private:
        ScratchPool& m_pool;
        std::vector<T> m_items;
    };

private:
    std::vector<std::vector<T>> m_free;
};

// What an access through `with` objects emits once a holder supplies the name (given
// the name's constant index), and what it emits when none does.
using WithAction = std::function<void(std::uint32_t name_const)>;

class Compiler {
public:
    // `file` names every unit of the compilation; `text` is the whole program text, from
    // which function sources are cut.
    explicit Compiler(std::string file, std::string_view text = {});
    // The compiler points into its own state stack, so it stays where it was made.
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // Compiles a parsed program into its top-level unit: the parameter names take the
    // first local slots; `module` compiles imports and exports. The first compile error
    // ends the compilation.
    CompileResult<CodeRef> compile_program(const parser::Program& program, const std::vector<std::string>& params,
                                           bool module);
    // Compiles a function or program body into the innermost state: var names declared
    // (or made global), declarations hoisted, then the statements.
    CompileResult<void> compile_body(const std::vector<ast::Stmt>& stmts);
    // Compiles one function node into its own unit.
    CompileResult<CodeRef> compile_function_code(const ast::Func& func, std::optional<JsStr> fallback_name,
                                                 bool has_fields, bool is_expression);
    // The same, appended to the innermost unit's children; returns the child index.
    CompileResult<std::uint32_t> compile_function(const ast::Func& func, std::optional<JsStr> name);
    CompileResult<std::uint32_t> compile_function_decl(const ast::Func& func, std::optional<JsStr> name);
    // The program text's characters [start, end), clamped to the text.
    static std::shared_ptr<const std::string> source_of(std::u32string_view chars, std::uint64_t start,
                                                        std::uint64_t end);
    // Declares a statement list's lexical names and functions (functions are created at
    // once); at a program's top level in global mode they become global properties.
    CompileResult<void> hoist_block(const std::vector<ast::Stmt>& stmts, bool top);

    // Expressions: each pushes exactly one value.
    CompileResult<void> compile_expr(const ast::Expr& expr);
    // Names an anonymous function or class after `name`.
    CompileResult<void> compile_expr_named(const ast::Expr& expr, const std::optional<JsStr>& name);
    // Pushes the function, or the receiver and then the function; returns which.
    CompileResult<bool> compile_callee(const ast::Expr& callee);
    // Pushes one array of all arguments, spreads expanded.
    CompileResult<void> compile_spread_args(const std::vector<ast::ArrElem>& args, Pos pos);
    CompileResult<void> compile_assign(const ast::AssignOp& op, const ast::Pattern& target, const ast::Expr& value,
                                       Pos pos);
    // The source-like text of an expression for run-time messages ("a.b(...)").
    static std::string expr_text(const ast::Expr& expr);

    // Classes: leaves the constructor on the stack; the unit is named after the class,
    // else the hint.
    CompileResult<void> compile_class(const ast::Class& cls, const std::optional<JsStr>& hint);
    // The instance-members initializer (static false) or the static initializer.
    CompileResult<CodeRef> compile_class_init(const ast::Class& cls, bool is_static);
    // Runs the running constructor's instance-members initializer on this.
    void emit_run_fields();

    // Statements.
    CompileResult<void> compile_stmt(const ast::Stmt& stmt);
    CompileResult<void> compile_block(const std::vector<ast::Stmt>& stmts);
    CompileResult<void> compile_expr_stmt(const ast::Expr& expr);

    // Destructuring: binds the value on top of the stack (consumed) to a pattern.
    CompileResult<void> bind_pattern(const ast::Pattern& pattern, bool declaring);
    CompileResult<void> bind_elem(const ast::Pattern& target, const std::optional<ast::Expr>& default_value,
                                  bool declaring);
    // Sets the destructuring source, then binds with initialization.
    CompileResult<void> bind_top(const ast::Pattern& pattern, Pos pos, std::optional<std::string> source);

    // The function states, innermost last.
    void push_state(FState state);
    // Opens a fresh state of a kind as the innermost, reusing the storage of one finished
    // earlier at the same depth.
    void open_state(FnKind kind, bool strict);
    FState& state()
    {
        HV_ASSERT(m_current, "no function is being compiled");
        return *m_current;
    }
    std::size_t depth() const { return m_depth; }

    // A new unbound label of the innermost function.
    std::uint32_t new_label();
    // Binds a label to the index of the next instruction (again: rebinds it).
    void bind(std::uint32_t label);
    // Appends an instruction with the pending position if one is set (clearing it), else
    // the current position.
    void emit(Op op)
    {
        auto& s = state();
        s.ops.push_back(op);
        s.positions.push_back(s.pending_pos.value_or(s.cur_pos));
        s.pending_pos.reset();
    }
    // Sets the current position, then emits.
    void emit_at(Op op, std::uint32_t line, std::uint32_t col);
    // Emits a jump-carrying instruction whose target operand is a label index.
    void emit_jump(Op op);
    // Overrides the position of the next emitted instruction only.
    void set_pending_pos(Pos pos) { state().pending_pos = pos; }
    void set_pos(Pos pos) { state().cur_pos = pos; }

    // The constant index of a string, one per distinct text in a unit.
    std::uint32_t str_const(std::string_view text);
    // The same for a shared text, which the constant then shares.
    std::uint32_t str_const(const JsStr& text);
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
    // The same for a name whose string record the bindings it makes then share.
    Resolution resolve_in(std::size_t function_index, const JsStr& name);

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
    // The same for each statement of a list in turn.
    void collect_vars(const std::vector<ast::Stmt>& stmts, std::vector<std::pair<JsStr, Pos>>& out, bool strict,
                      bool top);
    // A statement the var walk has still to visit, and whether it stands at the top level
    // of its body.
    struct VarWalkItem {
        const ast::Stmt* stmt;
        bool top;
    };

    // Compilation-wide settings and counters.
    bool has_with = false;
    std::uint32_t hidden_count = 0;
    bool global_vars = false;
    bool record_completion = false;

    // Pops the innermost state and builds its `Code`: jump targets patched from labels,
    // the own cost from the source and the children's sources. An unbound label or a
    // fix-up on an instruction that carries no target is a compiler defect and panics.
    CodeRef finish(std::string_view name, bool simple_params, std::uint32_t param_count, std::uint32_t length,
                   SourceText source);
    CodeRef finish(JsStr name, bool simple_params, std::uint32_t param_count, std::uint32_t length,
                   SourceText source);

private:
    // The description of the value being destructured, read by the first pattern.
    struct DestructureSource {
        enum class State : std::uint8_t { Text, None, Consumed };
        State state = State::Consumed;
        Pos pos { 0, 0 };
        std::string text;
    };

    CompileResult<void> super_elem_read(const ast::Expr& key, Pos pos);
    void super_elem_store(Pos target, Pos at);
    CompileResult<void> compile_class_body(const ast::Class& cls, const std::optional<JsStr>& hint);
    CompileResult<void> compile_chain(const ast::Expr& expr, bool want_receiver, bool* has_receiver);
    CompileResult<void> compile_operators(const ast::Expr& expr);
    CompileResult<void> compile_call_args(const std::vector<ast::ArrElem>& args, bool has_receiver, Pos pos,
                                          std::uint32_t text, OpCode plain, OpCode method, OpCode spread,
                                          OpCode method_spread);
    CompileResult<void> compile_unary(const ast::ExprKind::Unary& unary, const ast::Expr& expr);
    CompileResult<void> compile_update(const ast::ExprKind::Update& update, const ast::Expr& expr);
    CompileResult<void> compile_object(const ast::ExprKind::Object& object, const ast::Expr& expr);
    CompileResult<void> compile_template(const ast::ExprKind::Template& tpl, const ast::Expr& expr);
    CompileResult<void> compile_super_call(const ast::ExprKind::SuperCall& call, const ast::Expr& expr);
    CompileResult<void> compile_member_target(const ast::Expr& target, const ast::AssignOp& op,
                                              const ast::Expr& value, Pos pos);
    CompileResult<void> compile_var_decl(ast::DeclKind kind, const std::vector<ast::Declarator>& decls, bool set_source);
    CompileResult<void> compile_loop_body(const ast::Stmt& body, FBlock block, const ast::ForHead* left = nullptr);
    CompileResult<void> compile_for(const ast::StmtKind::For& loop, std::vector<JsStr> labels);
    CompileResult<void> compile_for_in(const ast::StmtKind::ForIn& loop, std::vector<JsStr> labels);
    CompileResult<void> compile_for_of(const ast::StmtKind::ForOf& loop, std::vector<JsStr> labels);
    CompileResult<bool> bind_for_left(const ast::ForHead& left);
    CompileResult<void> compile_labeled_or_loop(const ast::Stmt& stmt, std::vector<JsStr> labels);
    CompileResult<void> compile_break(const std::optional<JsStr>& label, bool is_continue, Pos pos);
    CompileResult<void> compile_try(const ast::StmtKind::Try& stmt);
    CompileResult<void> compile_catch(const ast::StmtKind::Try& stmt);
    CompileResult<void> compile_switch(const ast::StmtKind::Switch& stmt);
    CompileResult<void> declare_lexical(const ast::Pattern& target, ast::DeclKind kind, std::vector<std::uint32_t>* slots);
    CompileResult<void> bind_member_target(const ast::Expr& target);
    CompileResult<void> compile_module_imports(const std::vector<ast::Stmt>& body);
    CompileResult<void> compile_module_exports(const std::vector<ast::Stmt>& body);
    CompileError error_at(Pos pos, std::string message) const;
    Resolution resolve_named(std::size_t function_index, std::string_view name, const JsStr* record);

    // Closes the states from `depth` inward (the innermost `depth()` - `depth` ones).
    void drop_states(std::size_t depth);

    // The function states: [0, m_depth) open, innermost last; the ones past them are
    // finished states kept for their storage.
    std::vector<FState> m_states;
    std::size_t m_depth = 0;
    // The innermost open state (null when none is), kept as the stack changes.
    FState* m_current = nullptr;
    // Names the compiler itself uses often, made once per compilation.
    JsStr m_this { "this" };
    JsStr m_home { "%home" };
    JsStr m_empty { "" };
    // A name a statement list declares lexically, with its position and kind.
    struct HoistedName {
        JsStr name;
        Pos pos;
        BKind kind;
    };
    // Scratch lists of the hoisting and declaration walks.
    ScratchPool<std::pair<JsStr, Pos>> m_name_lists;
    ScratchPool<HoistedName> m_hoisted_lists;
    ScratchPool<const ast::Func*> m_func_lists;
    ScratchPool<std::uint32_t> m_slot_lists;
    std::vector<VarWalkItem> m_var_walk;
    // String constants made from text here (not shared with the syntax tree), one record
    // per text for the whole compilation, and their index by text.
    std::vector<JsStr> m_made_texts;
    NameTable m_made_index;
    // Scratch of the chain and operator walks: the spines of the ones being compiled,
    // innermost last, and the texts of chains for call messages, likewise.
    std::vector<const ast::Expr*> m_spine;
    std::string m_chain_text;
    std::shared_ptr<const std::string> m_file;
    // The program text in UTF-8, shared by the sources of all units, and its length in
    // characters. Function sources are cut by character offsets: every character past
    // ASCII is listed with its index and the bytes the UTF-8 forms of it and the ones
    // before it add, so an ASCII text lists nothing and each cut costs a binary search.
    std::shared_ptr<const std::string> m_text;
    std::uint64_t m_char_count = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_wide;
    std::uint64_t byte_offset(std::uint64_t index) const;

    // The span of the program text between two character offsets, clamped to the text.
    SourceText source_text(std::uint64_t start, std::uint64_t end) const;
    DestructureSource m_source;
    // The hidden local holding the converted key of the super[k] being updated.
    std::uint32_t m_super_key = 0;
};

} // namespace hv::jsvm
