// The compiler's entry points: programs in their settings (scripts, CommonJS bodies,
// modules with imports and exports, eval code), function units with their parameters,
// and the hoisting of a statement list's declarations.
#include "hv/jsvm/compiler.hpp"

#include <algorithm>
#include <cstring>

#include "hv/base/assert.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"

namespace hv::jsvm {

using namespace ast;

namespace {

FnKind unit_kind(FuncKind kind)
{
    // There is no default case, so a compiler can warn when a new `FuncKind` is not handled. A
    // plain class constructor becomes `BaseConstructor`, the kind that `compile_function_code`
    // checks before it emits the field initializers.
    switch (kind) {
    case FuncKind::Normal:
        return FnKind::Normal;
    case FuncKind::Arrow:
        return FnKind::Arrow;
    case FuncKind::Method:
        return FnKind::Method;
    case FuncKind::Getter:
        return FnKind::Getter;
    case FuncKind::Setter:
        return FnKind::Setter;
    case FuncKind::ClassConstructor:
        return FnKind::BaseConstructor;
    case FuncKind::DerivedConstructor:
        return FnKind::DerivedConstructor;
    }
    HV_UNREACHABLE("unknown function kind");
}

// The declaration a statement makes, looking through export.
const Stmt& declared(const Stmt& stmt)
{
    // `export default` with an expression declares nothing by itself, so the export statement is
    // returned and matches none of the declaration kinds. `hoist_block` gives that form its own
    // binding.
    if (const auto* exp = stmt.as<StmtKind::Export>()) {
        if (const auto* decl = std::get_if<ExportKind::Decl>(&exp->kind.v))
            return *decl->stmt;
        if (const auto* decl = std::get_if<ExportKind::DefaultDecl>(&exp->kind.v))
            return *decl->stmt;
    }
    return stmt;
}

} // namespace

Compiler::Compiler(std::string file, std::string_view text)
    : m_file(std::make_shared<const std::string>(std::move(file)))
{
    // The characters as read (ill-formed bytes become U+FFFD); each character past ASCII
    // is recorded with the bytes its UTF-8 form adds up to and including it.
    std::size_t index = 0;
    // `extra` is the running sum of bytes beyond one per character. For "aéb€" the entries are (1,
    // 1) and (3, 3): é adds one byte and € two more.
    std::uint64_t extra = 0;
    bool well_formed = true;
    for (std::size_t offset = 0; offset < text.size(); ++index) {
        // Thirty-two, then eight ASCII bytes at a time.
        if (offset + 32 <= text.size()) {
            std::uint64_t words[4];
            std::memcpy(words, text.data() + offset, 32);
            // The mask picks the top bit of each byte, which is clear only in ASCII. Byte order
            // does not matter for this test, and memcpy allows any alignment.
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) == 0) {
                offset += 32;
                // The loop header adds the last one, making 32 characters. The eight-byte step
                // below adds 7 for the same reason.
                index += 31;
                continue;
            }
        }
        std::uint64_t word = 0;
        if (offset + 8 <= text.size()) {
            std::memcpy(&word, text.data() + offset, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                offset += 8;
                index += 7;
                continue;
            }
        }
        // Reached when the next eight bytes are not all ASCII or fewer than eight remain. One
        // character is taken, then the faster steps are tried again.
        if (static_cast<unsigned char>(text[offset]) < 0x80) {
            ++offset;
            continue;
        }
        utf8::Decoded d = utf8::decode(text, offset);
        // The width in the stored text, which may differ from the bytes read: a single ill-formed
        // byte becomes U+FFFD and takes 3. Counting `d.length` instead would shift every later
        // offset.
        std::size_t width = d.code_point < 0x800 ? 2 : d.code_point < 0x10000 ? 3 : 4;
        // A genuine U+FFFD in the input also clears the flag. That only costs the slower path
        // below, which writes the same character back.
        well_formed = well_formed && width == d.length && d.code_point != utf8::replacement_character;
        extra += width - 1;
        m_wide.push_back({ index, extra });
        offset += d.length;
    }
    m_char_count = index;
    if (well_formed) {
        m_text = std::make_shared<const std::string>(text);
        return;
    }
    std::string converted;
    // Replacing one bad byte with a three-byte character adds two bytes, the most any entry can
    // grow, so this size is enough.
    converted.reserve(text.size() + 2 * m_wide.size());
    // The offsets in `m_wide` fit this text only as long as `for_each` splits ill-formed input
    // exactly as `decode` does above.
    utf8::for_each(text, [&](char32_t c, std::size_t) { utf8::append(converted, c); });
    m_text = std::make_shared<const std::string>(std::move(converted));
}

std::uint64_t Compiler::byte_offset(std::uint64_t index) const
{
    // The last character past ASCII before `index` tells how many bytes precede it.
    auto after = std::partition_point(m_wide.begin(), m_wide.end(), [&](const auto& wide) { return wide.first < index; });
    return after == m_wide.begin() ? index : index + std::prev(after)->second;
}

SourceText Compiler::source_text(std::uint64_t start, std::uint64_t end) const
{
    // Both ends are character indices, the end exclusive. They are clamped to the text, and the
    // start to the end, so a reversed range gives an empty text and the subtraction cannot wrap.
    // In "aéb€", 1 to 3 gives byte 1 and length 3.
    auto stop = std::min<std::uint64_t>(end, m_char_count);
    auto from = std::min<std::uint64_t>(start, stop);
    auto first = byte_offset(from);
    return SourceText(m_text, first, byte_offset(stop) - first);
}

std::shared_ptr<const std::string> Compiler::source_of(std::u32string_view chars, std::uint64_t start,
                                                       std::uint64_t end)
{
    // Clamped as in `source_text`, which also keeps `substr` from throwing on a start past the
    // end. Here the characters are encoded into a new string, so no offset table is needed.
    auto stop = std::min<std::uint64_t>(end, chars.size());
    auto from = std::min<std::uint64_t>(start, stop);
    return std::make_shared<const std::string>(utf8::from_u32(chars.substr(from, stop - from)));
}

CompileResult<void> Compiler::hoist_block(const std::vector<Stmt>& stmts, bool top)
{
    // 1. Lexical names and function declarations in source order.
    ScratchPool<HoistedName>::Lease lexical_list(m_hoisted_lists);
    ScratchPool<const Func*>::Lease function_list(m_func_lists);
    ScratchPool<std::pair<JsStr, Pos>>::Lease names(m_name_lists);
    auto& lexicals = *lexical_list;
    auto& functions = *function_list;
    for (const auto& outer : stmts) {
        // The value of `export default <expression>` needs a binding for its getter to read. The
        // asterisks keep the name from matching any identifier in the source, and
        // `compile_module_exports` looks it up by the same spelling.
        if (const auto* exp = outer.as<StmtKind::Export>(); exp && std::holds_alternative<ExportKind::Default>(exp->kind.v))
            lexicals.push_back({ JsStr("*default*"), outer.pos, BKind::Let });
        const Stmt& stmt = declared(outer);
        // `var` is left out here, since `compile_body` has already collected those names for the
        // whole body.
        if (const auto* decl = stmt.as<StmtKind::VarDecl>(); decl && decl->kind != DeclKind::Var) {
            // One list serves all declarations in the loop, and its names are moved out below, so
            // it must be emptied each time.
            names->clear();
            for (const auto& d : decl->decls)
                pattern_names(d.target, *names);
            for (auto& [name, pos] : *names)
                lexicals.push_back({ std::move(name), pos, decl->kind == DeclKind::Const ? BKind::Const : BKind::Let });
        } else if (const auto* cls = stmt.as<StmtKind::ClassDecl>(); cls && cls->cls->name) {
            lexicals.push_back({ *cls->cls->name, cls->cls->pos, BKind::Let });
        } else if (const auto* fn = stmt.as<StmtKind::FuncDecl>()) {
            functions.push_back(fn->func.get());
        }
    }

    // 2. Global mode: everything becomes a property of the global object.
    bool global = top && global_vars && m_depth == 1 && state().scopes.size() == 1;
    if (global) {
        for (const auto& lexical : lexicals)
            hoist_global(lexical.name);
        for (const Func* fn : functions) {
            hoist_global(*fn->name);
            auto child = HV_TRY(compile_function_decl(*fn, std::nullopt));
            emit(Op::make(OpCode::Closure, child));
            // Functions are stored in source order, so when two share a name the later one wins.
            emit(Op::make(OpCode::StoreGlobal, str_const(fn->name->text())));
        }
        return {};
    }

    // 3. Lexical bindings start uninitialized; functions are created at once.
    for (const auto& lexical : lexicals) {
        if (top) {
            // `compile_body` has declared the vars by now, and simple parameters are entered as
            // `Var` as well. Both `var x; let x;` and `function f(a) { let a; }` are therefore
            // refused here.
            if (const auto* entry = state().scopes.back().find(lexical.name.text()); entry && entry->kind == BKind::Var)
                return std::unexpected(CompileError { "Identifier '" + std::string(lexical.name.text()) + "' has already been declared",
                                                      lexical.pos.line, lexical.pos.col,
                                                      static_cast<std::uint32_t>(utf8::count(lexical.name.text())),
                                                      ErrorKind::Syntax });
        }
        auto slot = HV_TRY(declare(lexical.name, lexical.kind, lexical.pos));
        emit(Op::make(OpCode::DeclLet, slot));
    }
    ScratchPool<std::uint32_t>::Lease slot_list(m_slot_lists);
    auto& slots = *slot_list;
    // All functions get their slots before any body is compiled. Two functions that call each
    // other would otherwise fail to find the one declared later.
    for (const Func* fn : functions) {
        // At the top of a body a function behaves like a `var`, so it goes through `declare_var`.
        if (top) {
            slots.push_back(HV_TRY(declare_var(*fn->name, fn->pos)));
        } else if (const auto* entry = state().scopes.back().find(fn->name->text())) {
            // Two functions of one name in a block share a slot: both closures are stored into it
            // in order, and the later one remains.
            slots.push_back(entry->slot);
        } else {
            slots.push_back(HV_TRY(declare(*fn->name, BKind::Let, fn->pos)));
        }
    }
    for (std::size_t i = 0; i < functions.size(); ++i) {
        const Func& fn = *functions[i];
        auto child = HV_TRY(compile_function_decl(fn, std::nullopt));
        emit(Op::make(OpCode::Closure, child));
        // A block function of sloppy code also sets the function-level var of its name.
        if (!top && !state().strict) {
            // The outer name is set only if the function's first scope holds a `var` of that name;
            // a `let` or `const` there is left alone.
            if (const auto* entry = state().scopes.front().find(fn.name->text()); entry && entry->kind == BKind::Var) {
                // Each store uses up a closure, so a copy is made for the outer name and the
                // original remains for the block's own slot.
                emit(Op::make(OpCode::Dup));
                emit(Op::make(OpCode::Init, entry->slot));
            }
        }
        emit(Op::make(OpCode::Init, slots[i]));
    }
    return {};
}

CompileResult<void> Compiler::compile_body(const std::vector<Stmt>& stmts)
{
    // 1. The var names of the whole body.
    ScratchPool<std::pair<JsStr, Pos>>::Lease vars(m_name_lists);
    // This must come before hoisting: `hoist_block` finds clashes between `var` and `let` by
    // looking for `Var` entries already in the scope.
    collect_vars(stmts, *vars, state().strict, true);

    // 2. Declared as locals, or made global at a global program's top level.
    bool global = global_vars && m_depth == 1 && state().scopes.size() == 1;
    for (const auto& [name, pos] : *vars) {
        if (global)
            hoist_global(name);
        else
            HV_TRY(declare_var(name, pos));
    }

    // 3. and 4. Hoisting, then the statements.
    HV_TRY(hoist_block(stmts, true));
    // Hoisting has already emitted the closures, so a statement can call a function that is
    // declared further down.
    for (const auto& stmt : stmts)
        HV_TRY(compile_stmt(stmt));
    return {};
}

CompileResult<CodeRef> Compiler::compile_function_code(const Func& func, std::optional<JsStr> fallback_name,
                                                       bool has_fields, bool is_expression)
{
    // 1. The unit's state.
    open_state(unit_kind(func.kind), func.strict);
    {
        // The reference is kept to this short block because compiling parameters and body opens
        // further states; later code asks for `state()` again.
        FState& unit = state();
        unit.is_async = func.is_async;
        unit.is_generator = func.is_generator;
        unit.has_fields = has_fields;
        // Only a function expression sees its own name this way. A declaration's name is bound by
        // hoisting in the enclosing scope.
        if (is_expression && func.kind == FuncKind::Normal && func.name)
            unit.own_name = *func.name;
    }
    // The state is dropped on an error, so an error leaves the stack as it was.
    std::size_t depth = m_depth;
    auto fail = [&](CompileError error) -> CompileResult<CodeRef> {
        drop_states(depth - 1);
        return std::unexpected(std::move(error));
    };

    // 2. The name.
    JsStr name = func.name ? *func.name : fallback_name ? std::move(*fallback_name) : m_empty;

    // 3. and 4. Parameters: simple lists go straight into slots; others are bound from
    //    the arguments one by one.
    bool simple = !func.rest;
    for (const auto& param : func.params)
        simple = simple && !param.default_value && std::holds_alternative<Pattern::Ident>(param.target.v);
    std::uint32_t length = 0;
    bool seen_default = false;
    for (const auto& param : func.params) {
        seen_default = seen_default || param.default_value.has_value();
        // Counts the parameters before the first default, as JavaScript defines a function's
        // `length`. `(a, b = 1, c)` gives 1, `({ x }, y)` gives 2, and a rest parameter is not
        // counted.
        if (!seen_default)
            ++length;
    }
    if (simple) {
        for (const auto& param : func.params) {
            const auto& ident = std::get<Pattern::Ident>(param.target.v);
            auto& s = state();
            // Slots are taken in parameter order without going through `declare_var`, so a
            // repeated name as in `function f(a, a)` still takes a slot of its own and the later
            // arguments stay in line.
            auto slot = s.new_slot(ident.name);
            s.scopes.front().add(ident.name, slot, BKind::Var);
        }
    } else {
        std::vector<std::pair<JsStr, Pos>> names;
        for (const auto& param : func.params)
            pattern_names(param.target, names);
        if (func.rest)
            pattern_names(*func.rest, names);
        // Every name is declared before the first default is compiled, so that defaults can refer
        // to the other parameters.
        for (const auto& [param_name, pos] : names) {
            if (auto slot = declare_var(param_name, pos); !slot)
                return fail(slot.error());
        }
        for (std::size_t i = 0; i < func.params.size(); ++i) {
            const auto& param = func.params[i];
            set_pos(func.pos);
            set_pending_pos(func.pos);
            emit(Op::make(OpCode::Arg, static_cast<std::uint32_t>(i)));
            // Works like `bind_elem`, but `m_source` has to be set between the default and the
            // binding.
            if (param.default_value) {
                auto skip = new_label();
                emit_jump(Op::make(OpCode::JumpIfNotUndefKeep, skip));
                std::optional<JsStr> param_name;
                if (const auto* ident = std::get_if<Pattern::Ident>(&param.target.v))
                    param_name = ident->name;
                if (auto done = compile_expr_named(*param.default_value, param_name); !done)
                    return fail(done.error());
                bind(skip);
            }
            std::vector<std::pair<JsStr, Pos>> bound;
            pattern_names(param.target, bound);
            // Set only after the default is compiled, because a default may contain destructuring
            // of its own and overwrite `m_source`. A refused argument is reported at the first
            // name the pattern binds, or at the function if it binds none.
            m_source = DestructureSource { DestructureSource::State::None, bound.empty() ? func.pos : bound.front().second, {} };
            if (auto done = bind_pattern(param.target, true); !done)
                return fail(done.error());
        }
        if (func.rest) {
            // The operand is the index of the first argument to collect: for `(a, ...r)` it is 1.
            emit(Op::make(OpCode::RestParam, static_cast<std::uint32_t>(func.params.size())));
            if (auto done = bind_pattern(*func.rest, true); !done)
                return fail(done.error());
        }
    }

    // 6. A base constructor with instance members initializes them first.
    if (state().kind == FnKind::BaseConstructor && has_fields)
        emit_run_fields();

    // 7. The body.
    if (const auto* expr = std::get_if<FuncBody::Expr>(&func.body.v)) {
        // An arrow function with an expression body returns the value that the expression leaves
        // on the stack.
        set_pos(expr->expr->pos);
        set_pending_pos(expr->expr->pos);
        if (auto done = compile_expr(*expr->expr); !done)
            return fail(done.error());
        emit(Op::make(OpCode::Return));
    } else {
        if (auto done = compile_body(std::get<FuncBody::Block>(func.body.v).stmts); !done)
            return fail(done.error());
        // Covers a body that runs off its end, and is emitted even if the last statement already
        // returns.
        emit(Op::make(OpCode::Undef));
        emit(Op::make(OpCode::Return));
    }

    // 8. The unit.
    std::uint32_t param_count = simple ? static_cast<std::uint32_t>(func.params.size()) : 0;
    return finish(std::move(name), simple, param_count, length, source_text(func.start, func.end));
}

CompileResult<std::uint32_t> Compiler::compile_function(const Func& func, std::optional<JsStr> name)
{
    // The last argument marks an expression, which makes the function's own name visible inside
    // it. `compile_function_decl` passes false and is otherwise the same.
    auto code = HV_TRY(compile_function_code(func, std::move(name), false, true));
    // Read once the function's own state is closed, when `state()` is the enclosing unit again.
    // The returned index is the operand for `Closure` in that unit and has no meaning in another.
    auto& children = state().children;
    children.push_back(std::move(code));
    return static_cast<std::uint32_t>(children.size() - 1);
}

CompileResult<std::uint32_t> Compiler::compile_function_decl(const Func& func, std::optional<JsStr> name)
{
    auto code = HV_TRY(compile_function_code(func, std::move(name), false, false));
    auto& children = state().children;
    children.push_back(std::move(code));
    return static_cast<std::uint32_t>(children.size() - 1);
}

CompileResult<void> Compiler::compile_module_imports(const std::vector<Stmt>& body)
{
    // Runs before the body is compiled, so imported names resolve there, and all imports are
    // evaluated before the first statement wherever they stand.
    for (const auto& stmt : body) {
        const auto* import = stmt.as<StmtKind::Import>();
        if (!import)
            continue;
        // The namespace is read once per import statement.
        set_pos(stmt.pos);
        load_name(JsStr("%import"), stmt.pos);
        emit(Op::make(OpCode::Const, str_const(import->source)));
        emit(Op::make(OpCode::Call, 1, str_const("import")));
        // `import "m"` binds nothing. The module is still requested for its effects, and the
        // unused result is dropped.
        if (import->names.empty()) {
            emit(Op::make(OpCode::Pop));
            continue;
        }
        for (std::size_t i = 0; i < import->names.size(); ++i) {
            // Every name but the last works on a copy, and the last uses up the namespace itself,
            // so the stack ends level. `import d, { x as y } from "m"` copies once, for `d`.
            if (i + 1 < import->names.size())
                emit(Op::make(OpCode::Dup));
            const JsStr* local = nullptr;
            std::visit(
                [&](const auto& n) {
                    using N = std::decay_t<decltype(n)>;
                    // A namespace import matches neither branch and emits nothing, so the whole
                    // namespace is what gets stored.
                    if constexpr (std::is_same_v<N, ImportName::Default>)
                        emit(Op::make(OpCode::GetProp, str_const("default")));
                    else if constexpr (std::is_same_v<N, ImportName::Named>)
                        emit(Op::make(OpCode::GetProp, str_const(n.imported)));
                    // The pointer stays valid after the visit because the name belongs to the
                    // syntax tree, not to the lambda.
                    local = &n.local;
                },
                import->names[i].v);
            // Imported names are constants within the module, whatever kind of binding they have
            // where they are exported.
            auto slot = HV_TRY(declare(*local, BKind::Const, stmt.pos));
            emit(Op::make(OpCode::Init, slot));
        }
    }
    return {};
}

CompileResult<void> Compiler::compile_module_exports(const std::vector<Stmt>& body)
{
    // Re-exports are copied once, where they stand; local exports are gathered.
    auto load_imported = [&](const JsStr& source) {
        load_name(JsStr("%ns"), state().cur_pos);
        load_name(JsStr("%import"), state().cur_pos);
        emit(Op::make(OpCode::Const, str_const(source)));
        emit(Op::make(OpCode::Call, 1, str_const("import")));
    };
    std::vector<std::pair<JsStr, JsStr>> pairs; // (local, exported)
    for (const auto& stmt : body) {
        const auto* exp = stmt.as<StmtKind::Export>();
        if (!exp)
            continue;
        set_pos(stmt.pos);
        if (const auto* decl = std::get_if<ExportKind::Decl>(&exp->kind.v)) {
            const Stmt& inner = *decl->stmt;
            if (const auto* vars = inner.as<StmtKind::VarDecl>()) {
                std::vector<std::pair<JsStr, Pos>> names;
                // A destructuring declaration exports each name it binds: `export const { a, b: c
                // } = o` yields `a` and `c`, not `b`.
                for (const auto& d : vars->decls)
                    pattern_names(d.target, names);
                for (const auto& [name, pos] : names)
                    pairs.emplace_back(name, name);
            } else if (const auto* fn = inner.as<StmtKind::FuncDecl>()) {
                pairs.emplace_back(*fn->func->name, *fn->func->name);
            } else if (const auto* cls = inner.as<StmtKind::ClassDecl>(); cls && cls->cls->name) {
                pairs.emplace_back(*cls->cls->name, *cls->cls->name);
            }
        } else if (const auto* def = std::get_if<ExportKind::DefaultDecl>(&exp->kind.v)) {
            if (const auto* fn = def->stmt->as<StmtKind::FuncDecl>())
                pairs.emplace_back(*fn->func->name, JsStr("default"));
            else if (const auto* cls = def->stmt->as<StmtKind::ClassDecl>(); cls && cls->cls->name)
                pairs.emplace_back(*cls->cls->name, JsStr("default"));
        } else if (std::holds_alternative<ExportKind::Default>(exp->kind.v)) {
            // Refers to the binding that `hoist_block` made for the default expression.
            pairs.emplace_back(JsStr("*default*"), JsStr("default"));
        } else if (const auto* named = std::get_if<ExportKind::Named>(&exp->kind.v)) {
            // `export { x as y }` only records a pair, while the form with a source emits its copy
            // here and requests the module once per name.
            for (const auto& [local, exported] : named->specs) {
                if (!named->source) {
                    pairs.emplace_back(local, exported);
                    continue;
                }
                load_imported(*named->source);
                emit(Op::make(OpCode::GetProp, str_const(local)));
                emit(Op::make(OpCode::DefineField, str_const(exported)));
                emit(Op::make(OpCode::Pop));
            }
        } else {
            const auto& all = std::get<ExportKind::All>(exp->kind.v);
            load_imported(all.source);
            // With an alias the other module's namespace becomes a single field; without one its
            // properties are copied over.
            if (all.alias)
                emit(Op::make(OpCode::DefineField, str_const(all.alias->text())));
            else
                emit(Op::make(OpCode::CopyData));
            emit(Op::make(OpCode::Pop));
        }
    }

    // Getters on the namespace, in byte order of the exported names.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.second.text() < b.second.text(); });
    for (const auto& [local, exported] : pairs) {
        // Emitted before the getter's state is opened, so it belongs to the module's code. One
        // line later it would end up inside the getter.
        load_name(JsStr("%ns"), state().cur_pos);
        open_state(FnKind::Arrow, true);
        // The getter loads the variable each time it is read, so importers see later changes:
        // after `export let n = 0; n++` a read gives 1. The name is looked up from inside the
        // module's scope, which is why the body must be compiled first.
        load_name(local, Pos { 0, 0 });
        emit(Op::make(OpCode::Return));
        auto code = finish(exported.text(), true, 0, 0, SourceText());
        auto& children = state().children;
        children.push_back(std::move(code));
        // `finish` has closed the getter, so the child list and this instruction belong to the
        // module again.
        emit(Op::make(OpCode::Closure, static_cast<std::uint32_t>(children.size() - 1)));
        emit(Op::make(OpCode::ExportGetter, str_const(exported)));
        emit(Op::make(OpCode::Pop));
    }
    return {};
}

CompileResult<CodeRef> Compiler::compile_program(const parser::Program& program, const std::vector<std::string>& params,
                                                 bool module)
{
    // 1. The program's state.
    open_state(FnKind::Normal, program.strict || module);
    state().is_program = true;
    // Marking a module async lets its top level use `await`.
    state().is_async = module;
    auto fail = [&](CompileError error) -> CompileResult<CodeRef> {
        // This is the outermost unit, so every open state is dropped, including those of nested
        // functions.
        drop_states(0);
        return std::unexpected(std::move(error));
    };

    // 2. The parameters take the first slots.
    for (const auto& param : params) {
        // They have no place in the source, hence the zero position. As `Var` entries they may be
        // declared again with `var`, but outside global mode `hoist_block` refuses a top-level
        // `let` of the same name.
        if (auto slot = declare(JsStr(param), BKind::Var, Pos { 0, 0 }); !slot)
            return fail(slot.error());
    }

    // 3. Imports, 4. the body, 5. exports.
    if (module) {
        if (auto done = compile_module_imports(program.body); !done)
            return fail(done.error());
    }
    // Must come after the imports and before the exports: the body uses the imported names, and
    // the export getters use the names the body declares.
    if (auto done = compile_body(program.body); !done)
        return fail(done.error());
    if (module) {
        if (auto done = compile_module_exports(program.body); !done)
            return fail(done.error());
    }

    // 6. The completion value, or undefined.
    emit(Op::make(record_completion ? OpCode::TakeCompletion : OpCode::Undef));
    emit(Op::make(OpCode::Return));

    // 7. The unit.
    return finish(m_empty, true, static_cast<std::uint32_t>(params.size()), 0,
                  source_text(0, m_char_count));
}

} // namespace hv::jsvm
