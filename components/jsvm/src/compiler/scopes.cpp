// Scopes and name resolution: declarations with their redeclaration errors, resolution of
// a name to a local slot, a captured cell or the global object, the loads and stores
// emitted for each, lookups through `with` objects, and var collection.
#include "hv/jsvm/compiler.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "hv/base/assert.hpp"
#include "hv/base/utf8.hpp"

namespace hv::jsvm {

using namespace ast;

namespace {

CompileError redeclared(const JsStr& name, Pos pos)
{
    return CompileError { fmt::format("Identifier '{}' has already been declared", name.text()), pos.line, pos.col,
                          static_cast<std::uint32_t>(utf8::count(name.text())), ErrorKind::Syntax };
}

// The optional slot field of a special name of `state`, or null for other names.
std::optional<std::uint32_t>* special_slot(FState& state, std::string_view name)
{
    if (name == "this")
        return &state.this_slot;
    if (name == "new.target")
        return &state.new_target_slot;
    if (name == "%home")
        return &state.home_slot;
    if (name == "%fn")
        return &state.fn_slot;
    if (name == "arguments" && state.kind != FnKind::Initializer)
        return &state.arguments_slot;
    return nullptr;
}

// The slot of a hidden binding, made on first use and named by `record` when the caller
// holds the name's string record.
std::uint32_t special(FState& state, std::optional<std::uint32_t>& slot, std::string_view name,
                      const JsStr* record = nullptr)
{
    if (!slot)
        slot = state.new_slot(record ? *record : JsStr(name));
    return *slot;
}

// Resolution inside one function without looking outward: scopes, special names, the
// own name, captures.
std::optional<Resolution> resolve_here(FState& state, const NameKey& key, const JsStr* record)
{
    std::string_view name = key.text();
    // 1. Scopes, innermost first; in each the most recent entry.
    for (auto scope = state.scopes.rbegin(); scope != state.scopes.rend(); ++scope) {
        if (const auto* entry = scope->find(key))
            return Resolution { Resolution::Where::Local, entry->kind, entry->slot };
    }

    // 2. Hidden bindings of a function with its own this, arguments and so on.
    if (state.kind != FnKind::Arrow) {
        if (auto* slot = special_slot(state, name))
            return Resolution { Resolution::Where::Local, BKind::Hidden, special(state, *slot, name, record) };
    }

    // 3. The own name of a named function expression is the running function.
    if (state.own_name && state.own_name->text() == name)
        return Resolution { Resolution::Where::Local, BKind::FnName, special(state, state.fn_slot, "%fn") };

    // 4. Cells captured already.
    if (state.capture_index.size() > 0) {
        if (const auto* index = state.capture_index.find(key))
            return Resolution { Resolution::Where::Captured, state.capture_names[*index].second, *index };
    }
    return std::nullopt;
}

} // namespace

std::size_t NameTable::locate(const NameKey& key) const
{
    std::string_view text = key.text();
    std::uint32_t size = stored_size(text);
    std::uint64_t hash = key.hash();
    for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
        const Slot& slot = m_slots[at];
        if (!slot.data)
            return at;
        if (slot.hash == hash && slot.size == size && size != long_size
            && (slot.data == text.data() || std::memcmp(slot.data, text.data(), size) == 0))
            return at;
    }
}

const std::uint32_t* NameTable::find(const NameKey& key) const
{
    if (m_size == 0)
        return nullptr;
    const Slot& slot = m_slots[locate(key)];
    return slot.data ? &slot.value : nullptr;
}

std::size_t NameTable::vacant(std::uint64_t hash) const
{
    std::size_t at = hash & m_mask;
    while (m_slots[at].data)
        at = (at + 1) & m_mask;
    return at;
}

void NameTable::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 16 : old.size() * 2, Slot {});
    m_mask = m_slots.size() - 1;
    m_used.clear();
    for (const Slot& slot : old) {
        if (slot.data) {
            auto at = vacant(slot.hash);
            m_slots[at] = slot;
            m_used.push_back(static_cast<std::uint32_t>(at));
        }
    }
}

NameTable::Slot& NameTable::claim(const NameKey& key, std::uint32_t value)
{
    if ((m_size + 1) * 2 > m_slots.size())
        grow();
    auto at = locate(key);
    Slot& slot = m_slots[at];
    if (!slot.data) {
        m_used.push_back(static_cast<std::uint32_t>(at));
        // An empty text may have no storage of its own; any non-null pointer serves.
        slot.data = key.text().data() ? key.text().data() : "";
        slot.size = stored_size(key.text());
        slot.hash = key.hash();
        slot.value = value;
        ++m_size;
    }
    return slot;
}

void NameTable::assign(const NameKey& key, std::uint32_t value) { claim(key, value).value = value; }

std::uint32_t NameTable::emplace(const NameKey& key, std::uint32_t value) { return claim(key, value).value; }

void NameTable::clear()
{
    if (m_size == 0)
        return;
    // The occupied slots are emptied and the array kept for reuse, unless it is large
    // (a bundle's top level): functions compiled later at this depth are mostly small.
    if (m_slots.size() <= 256) {
        for (auto at : m_used)
            m_slots[at] = Slot {};
    } else {
        m_slots = {};
        m_mask = 0;
    }
    m_used.clear();
    m_size = 0;
}

const Scope::Entry* Scope::find(const NameKey& name) const
{
    if (entries.size() <= linear_limit) {
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            if (same_name(entry->name.text(), name.text()))
                return &*entry;
        }
        return nullptr;
    }
    const auto* index = m_index.find(name);
    return index ? &entries[*index] : nullptr;
}

void Scope::add(JsStr name, std::uint32_t slot, BKind kind)
{
    entries.push_back({ std::move(name), slot, kind });
    if (entries.size() <= linear_limit)
        return;
    if (entries.size() == linear_limit + 1) {
        // Outgrown the scan: index every entry, later ones replacing earlier ones.
        for (std::size_t i = 0; i < entries.size(); ++i)
            m_index.assign(NameKey(entries[i].name.text()), static_cast<std::uint32_t>(i));
        return;
    }
    m_index.assign(NameKey(entries.back().name.text()), static_cast<std::uint32_t>(entries.size() - 1));
}

void Scope::clear()
{
    entries.clear();
    with_var.reset();
    m_index.clear();
}

Scope& ScopeStack::emplace_back()
{
    if (m_size == m_items.size())
        m_items.emplace_back();
    return m_items[m_size++];
}

void ScopeStack::pop_back()
{
    HV_ASSERT(m_size > 0, "pop of an empty scope stack");
    m_items[--m_size].clear();
}

void ScopeStack::truncate(std::size_t count)
{
    while (m_size > count)
        pop_back();
}

std::uint32_t FState::new_slot(JsStr name)
{
    local_names.push_back(std::move(name));
    cell_slots.push_back(false);
    return static_cast<std::uint32_t>(local_names.size() - 1);
}

void FState::reset(FnKind kind_, bool strict_)
{
    ops.clear();
    positions.clear();
    consts.clear();
    children.clear();
    local_names.clear();
    cell_slots.clear();
    captures.clear();
    capture_names.clear();
    capture_index.clear();
    scopes.truncate(1);
    if (scopes.empty())
        scopes.emplace_back();
    else
        scopes.front().clear();
    with_slots.clear();
    templates.clear();
    string_consts.clear();
    blocks.clear();
    opt_chain.clear();
    cur_pos = Pos { 0, 0 };
    pending_pos.reset();
    labels.clear();
    fixups.clear();
    this_slot.reset();
    new_target_slot.reset();
    home_slot.reset();
    fn_slot.reset();
    arguments_slot.reset();
    own_name.reset();
    kind = kind_;
    strict = strict_;
    is_async = false;
    is_generator = false;
    is_program = false;
    has_fields = false;
}

void Compiler::push_scope() { state().scopes.emplace_back(); }

void Compiler::pop_scope()
{
    auto& scopes = state().scopes;
    if (scopes.size() > 1)
        scopes.pop_back();
}

CompileResult<std::uint32_t> Compiler::declare(const JsStr& name, BKind kind, Pos pos)
{
    auto& s = state();
    auto& scope = s.scopes.back();
    if (const auto* entry = scope.find(name.text())) {
        switch (entry->kind) {
        case BKind::Var:
            if (kind == BKind::Let || kind == BKind::Const || kind == BKind::FnName)
                return std::unexpected(redeclared(name, pos));
            return entry->slot;
        case BKind::Let:
        case BKind::Const:
            if (kind != BKind::Hidden)
                return std::unexpected(redeclared(name, pos));
            return entry->slot;
        case BKind::FnName:
        case BKind::Hidden:
            return entry->slot;
        }
    }
    auto slot = s.new_slot(name);
    scope.add(name, slot, kind);
    return slot;
}

CompileResult<std::uint32_t> Compiler::declare_var(const JsStr& name, Pos pos)
{
    auto& s = state();
    auto& scope = s.scopes.front();
    if (const auto* entry = scope.find(name.text())) {
        if (entry->kind == BKind::Let || entry->kind == BKind::Const)
            return std::unexpected(redeclared(name, pos));
        return entry->slot;
    }
    auto slot = s.new_slot(name);
    scope.add(name, slot, BKind::Var);
    return slot;
}

Resolution Compiler::resolve_in(std::size_t function_index, std::string_view name)
{
    return resolve_named(function_index, name, nullptr);
}

Resolution Compiler::resolve_in(std::size_t function_index, const JsStr& name)
{
    return resolve_named(function_index, name.text(), &name);
}

Resolution Compiler::resolve_named(std::size_t function_index, std::string_view name, const JsStr* record)
{
    HV_ASSERT(function_index < m_depth, "resolution in a function not being compiled");

    // Walk outward to the first function that holds the name (5: none at all is global)...
    NameKey key(name);
    std::size_t level = function_index;
    std::optional<Resolution> found;
    while (true) {
        found = resolve_here(m_states[level], key, record);
        if (found || level == 0)
            break;
        --level;
    }
    if (!found)
        return Resolution {};

    // 6. ...then capture it in every function from there inward: a local becomes a cell
    //    and is captured by slot, a capture is captured again by index.
    Resolution result = *found;
    std::optional<JsStr> shared;
    for (std::size_t inner = level + 1; inner <= function_index; ++inner) {
        if (result.where == Resolution::Where::Local)
            m_states[inner - 1].cell_slots[result.index] = true;
        auto& s = m_states[inner];
        auto from = result.where == Resolution::Where::Local ? Capture::From::Local : Capture::From::Outer;
        auto index = static_cast<std::uint32_t>(s.captures.size());
        s.captures.push_back({ from, result.index });
        if (!shared)
            shared = record ? *record : JsStr(name);
        s.capture_names.emplace_back(*shared, result.kind);
        s.capture_index.emplace(NameKey(s.capture_names.back().first.text()), index);
        result = Resolution { Resolution::Where::Captured, result.kind, index };
    }
    return result;
}

void Compiler::load_name_static(const JsStr& name, Pos pos)
{
    auto r = resolve_in(m_depth - 1, name);
    set_pos(pos);
    switch (r.where) {
    case Resolution::Where::Local:
        emit(Op::make(OpCode::Load, r.index));
        return;
    case Resolution::Where::Captured:
        emit(Op::make(OpCode::LoadFree, r.index));
        return;
    case Resolution::Where::Global:
        if (name == "NaN")
            emit(Op::num(std::numeric_limits<double>::quiet_NaN()));
        else if (name == "Infinity")
            emit(Op::num(std::numeric_limits<double>::infinity()));
        else if (name == "undefined")
            emit(Op::make(OpCode::Undef));
        else
            emit(Op::make(OpCode::LoadGlobal, str_const(name)));
        return;
    }
}

void Compiler::store_name_static(const JsStr& name, Pos pos, bool init)
{
    auto r = resolve_in(m_depth - 1, name);
    set_pos(pos);
    if (r.where == Resolution::Where::Global) {
        emit(Op::make(OpCode::StoreGlobal, str_const(name)));
        return;
    }
    bool local = r.where == Resolution::Where::Local;
    if (init) {
        emit(Op::make(local ? OpCode::Init : OpCode::InitFree, r.index));
        return;
    }
    // Constants throw; the own name of a function expression throws in strict code and
    // drops the value elsewhere.
    if (r.kind == BKind::Const) {
        emit(Op::make(OpCode::ConstAssign));
        return;
    }
    if (r.kind == BKind::FnName) {
        emit(Op::make(state().strict ? OpCode::ConstAssign : OpCode::Pop));
        return;
    }
    emit(Op::make(local ? OpCode::Store : OpCode::StoreFree, r.index));
}

std::vector<JsStr> Compiler::with_chain(std::string_view name)
{
    std::vector<JsStr> holders;
    if (!has_with || name == "this" || name == "new.target" || name.starts_with('#') || name.starts_with('%'))
        return holders;
    NameKey key(name);
    for (std::size_t level = m_depth; level-- > 0;) {
        const auto& s = m_states[level];
        for (auto scope = s.scopes.rbegin(); scope != s.scopes.rend(); ++scope) {
            // 1. A declaration of the name ends the walk.
            if (scope->find(key))
                return holders;
            // 2. The body of a with statement tries its object.
            if (scope->with_var)
                holders.push_back(*scope->with_var);
        }
        // 3. A function's own arguments or own name end it too.
        if (name == "arguments" && s.kind != FnKind::Arrow && s.kind != FnKind::Initializer)
            return holders;
        if (s.own_name && s.own_name->text() == name)
            return holders;
    }
    return holders;
}

void Compiler::emit_with_lookup(const std::vector<JsStr>& holders, const JsStr& name, Pos pos,
                                const WithAction& found, const WithAction& fallback)
{
    auto name_const = str_const(name);
    auto end = new_label();

    // 1. Each holder, innermost first: when its object supplies the name, the found-action
    //    runs on that object.
    auto load_holder = [&](const JsStr& holder) {
        // A holder of this function is a plain local (its name is unique); others are
        // resolved like any name.
        if (const auto* slot = state().with_slots.find(NameKey(holder.text())))
            emit_at(Op::make(OpCode::Load, *slot), pos.line, pos.col);
        else
            load_name_static(holder, pos);
    };
    for (const auto& holder : holders) {
        auto next = new_label();
        load_holder(holder);
        emit_at(Op::make(OpCode::WithHas, name_const), pos.line, pos.col);
        emit_jump(Op::make(OpCode::JumpIfFalse, next));
        load_holder(holder);
        found(name_const);
        emit_jump(Op::make(OpCode::Jump, end));
        bind(next);
    }

    // 2. No object supplies it: the binding itself.
    fallback(name_const);
    bind(end);
}

void Compiler::load_name(const JsStr& name, Pos pos)
{
    // Without a with statement anywhere in the compilation no holder can apply.
    if (!has_with) {
        load_name_static(name, pos);
        return;
    }
    auto holders = with_chain(name.text());
    if (holders.empty()) {
        load_name_static(name, pos);
        return;
    }
    emit_with_lookup(
        holders, name, pos, [&](std::uint32_t c) { emit_at(Op::make(OpCode::GetProp, c), pos.line, pos.col); },
        [&](std::uint32_t) { load_name_static(name, pos); });
}

void Compiler::store_name(const JsStr& name, Pos pos, bool init)
{
    if (!has_with) {
        store_name_static(name, pos, init);
        return;
    }
    auto holders = init ? std::vector<JsStr> {} : with_chain(name.text());
    if (holders.empty()) {
        store_name_static(name, pos, init);
        return;
    }
    emit_with_lookup(
        holders, name, pos,
        [&](std::uint32_t c) {
            // The value lies below the holder.
            emit(Op::make(OpCode::Swap));
            emit_at(Op::make(OpCode::SetProp, c), pos.line, pos.col);
            emit(Op::make(OpCode::Pop));
        },
        [&](std::uint32_t) { store_name_static(name, pos, false); });
}

void Compiler::hoist_global(const JsStr& name)
{
    auto skip = new_label();
    auto name_const = str_const(name);
    emit(Op::make(OpCode::TypeofGlobal, name_const));
    emit(Op::make(OpCode::Const, str_const("undefined")));
    emit(Op::make(OpCode::StrictEq));
    emit_jump(Op::make(OpCode::JumpIfFalse, skip));
    emit(Op::make(OpCode::LoadGlobal, str_const("globalThis")));
    emit(Op::make(OpCode::Undef));
    emit(Op::make(OpCode::SetProp, name_const));
    emit(Op::make(OpCode::Pop));
    bind(skip);
}

namespace {

using VarItem = Compiler::VarWalkItem;

// Collects from the statements on `stack` (the next one last) until it is empty.
void collect_vars_from(std::vector<VarItem>& stack, std::vector<std::pair<JsStr, Pos>>& out, bool strict);

} // namespace

void Compiler::collect_vars_stmt(const Stmt& stmt, std::vector<std::pair<JsStr, Pos>>& out, bool strict, bool top)
{
    std::vector<VarItem> stack { { &stmt, top } };
    collect_vars_from(stack, out, strict);
}

void Compiler::collect_vars(const std::vector<Stmt>& stmts, std::vector<std::pair<JsStr, Pos>>& out, bool strict,
                            bool top)
{
    // One walk over the list: the statements are pushed last first. The walk calls
    // nothing that walks again, so one stack serves every body.
    m_var_walk.clear();
    for (auto it = stmts.rbegin(); it != stmts.rend(); ++it)
        m_var_walk.push_back({ &*it, top });
    collect_vars_from(m_var_walk, out, strict);
}

namespace {

void collect_vars_from(std::vector<VarItem>& stack, std::vector<std::pair<JsStr, Pos>>& out, bool strict)
{
    // Depth-first in source order with an explicit stack: children are pushed last first.
    auto push_list = [&](const std::vector<Stmt>& list) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            stack.push_back({ &*it, false });
    };
    auto push_one = [&](const Box<Stmt>& child) {
        if (child)
            stack.push_back({ child.get(), false });
    };
    while (!stack.empty()) {
        auto [s, is_top] = stack.back();
        stack.pop_back();
        std::visit(
            [&](const auto& k) {
                using K = std::decay_t<decltype(k)>;
                if constexpr (std::is_same_v<K, StmtKind::VarDecl>) {
                    if (k.kind == DeclKind::Var) {
                        for (const auto& decl : k.decls)
                            pattern_names(decl.target, out);
                    }
                } else if constexpr (std::is_same_v<K, StmtKind::FuncDecl>) {
                    if (!is_top && !strict && k.func->name)
                        out.emplace_back(*k.func->name, k.func->pos);
                } else if constexpr (std::is_same_v<K, StmtKind::If>) {
                    push_one(k.alt);
                    push_one(k.cons);
                } else if constexpr (std::is_same_v<K, StmtKind::For>) {
                    if (k.init) {
                        if (const auto* decl = std::get_if<ForInit::Decl>(&k.init->v); decl && decl->kind == DeclKind::Var) {
                            for (const auto& d : decl->decls)
                                pattern_names(d.target, out);
                        }
                    }
                    push_one(k.body);
                } else if constexpr (std::is_same_v<K, StmtKind::ForIn> || std::is_same_v<K, StmtKind::ForOf>) {
                    if (const auto* decl = std::get_if<ForHead::Decl>(&k.left->v); decl && decl->kind == DeclKind::Var)
                        pattern_names(decl->target, out);
                    push_one(k.body);
                } else if constexpr (std::is_same_v<K, StmtKind::While> || std::is_same_v<K, StmtKind::DoWhile>
                                     || std::is_same_v<K, StmtKind::With> || std::is_same_v<K, StmtKind::Labeled>) {
                    push_one(k.body);
                } else if constexpr (std::is_same_v<K, StmtKind::Try>) {
                    if (k.finalizer)
                        push_list(*k.finalizer);
                    if (k.handler)
                        push_list(*k.handler);
                    push_list(k.block);
                } else if constexpr (std::is_same_v<K, StmtKind::Switch>) {
                    for (auto it = k.cases.rbegin(); it != k.cases.rend(); ++it)
                        push_list(it->body);
                } else if constexpr (std::is_same_v<K, StmtKind::Block>) {
                    push_list(k.body);
                } else if constexpr (std::is_same_v<K, StmtKind::Export>) {
                    // An exported declaration counts as the declaration, at the same level.
                    if (const auto* decl = std::get_if<ExportKind::Decl>(&k.kind.v))
                        stack.push_back({ decl->stmt.get(), is_top });
                    else if (const auto* def = std::get_if<ExportKind::DefaultDecl>(&k.kind.v))
                        stack.push_back({ def->stmt.get(), is_top });
                }
            },
            s->kind);
    }
}

} // namespace

} // namespace hv::jsvm
