// Classes: the constructor and prototype made by one instruction, methods and accessors
// defined in member order, private names and computed field keys held in hidden
// bindings of the class scope, and the two compiler-made initializers (instance members,
// run for every new instance; static members, run once at definition).
#include "hv/jsvm/compiler.hpp"

#include "hv/base/try.hpp"

namespace hv::jsvm {

using namespace ast;

namespace {

bool is_private(const PropKey& key) { return std::holds_alternative<PropKey::Private>(key.v); }

JsStr private_binding(const PropKey& key) { return JsStr("#" + std::string(std::get<PropKey::Private>(key.v).name.text())); }

// The class has instance members: a non-static field or a non-static private method.
bool has_instance_members(const Class& cls)
{
    for (const auto& member : cls.members) {
        if (const auto* field = std::get_if<ClassMember::Field>(&member.v); field && !field->is_static)
            return true;
        if (const auto* method = std::get_if<ClassMember::Method>(&member.v);
            method && !method->is_static && is_private(method->key))
            return true;
    }
    return false;
}

bool has_static_members(const Class& cls)
{
    for (const auto& member : cls.members) {
        if (std::holds_alternative<ClassMember::StaticBlock>(member.v))
            return true;
        if (const auto* field = std::get_if<ClassMember::Field>(&member.v); field && field->is_static)
            return true;
    }
    return false;
}

// The constructor of a class that writes none: an empty base constructor, or a derived
// one that passes all its arguments to the parent.
std::shared_ptr<Func> made_constructor(const Class& cls)
{
    auto func = std::make_shared<Func>();
    func->name = cls.name;
    func->pos = cls.pos;
    func->start = cls.start;
    func->end = cls.end;
    func->strict = true;
    func->body.v = FuncBody::Block {};
    if (!cls.heritage) {
        func->kind = FuncKind::ClassConstructor;
        return func;
    }
    func->kind = FuncKind::DerivedConstructor;
    func->rest = Pattern { Pattern::Ident { JsStr("args"), cls.pos } };
    std::vector<ArrElem> args;
    args.push_back(ArrElem { ArrElem::Spread { Expr(ExprKind::Ident { JsStr("args") }, cls.pos) } });
    std::vector<Stmt> body;
    body.push_back(Stmt { StmtKind::ExprStmt { Expr(ExprKind::SuperCall { std::move(args) }, cls.pos) }, cls.pos });
    func->body.v = FuncBody::Block { std::move(body) };
    return func;
}

} // namespace

void Compiler::emit_run_fields()
{
    Pos at = state().cur_pos;
    load_name(JsStr("%fn"), at);
    load_name(m_this, at);
    emit(Op::make(OpCode::RunFields));
}

CompileResult<void> Compiler::compile_class(const Class& cls, const std::optional<JsStr>& hint)
{
    // 1. The class scope.
    push_scope();
    auto done = compile_class_body(cls, hint);
    pop_scope();
    return done;
}

CompileResult<void> Compiler::compile_class_body(const Class& cls, const std::optional<JsStr>& hint)
{
    Pos at = cls.pos;
    JsStr name = cls.name ? *cls.name : hint ? *hint : m_empty;

    // 2. The inner name, uninitialized while the heritage is evaluated.
    std::optional<std::uint32_t> inner;
    if (cls.name) {
        inner = HV_TRY(declare(*cls.name, BKind::Const, at));
        emit_at(Op::make(OpCode::DeclLet, *inner), at.line, at.col);
    }

    // 3. One private-name binding per distinct private name.
    for (const auto& member : cls.members) {
        const PropKey* key = nullptr;
        if (const auto* field = std::get_if<ClassMember::Field>(&member.v))
            key = &field->key;
        else if (const auto* method = std::get_if<ClassMember::Method>(&member.v))
            key = &method->key;
        if (!key || !is_private(*key))
            continue;
        auto binding = private_binding(*key);
        if (state().scopes.back().find(binding.text()))
            continue;
        auto slot = HV_TRY(declare(binding, BKind::Const, at));
        emit(Op::make(OpCode::NewPrivateName, str_const(binding)));
        emit(Op::make(OpCode::Init, slot));
    }

    // 4. The heritage.
    if (cls.heritage)
        HV_TRY(compile_expr(*cls.heritage));

    // 5. The constructor unit, named after the class and holding the whole class text.
    bool instance_members = has_instance_members(cls);
    std::shared_ptr<const Func> made;
    const Func* ctor = cls.constructor.get();
    if (!ctor) {
        made = made_constructor(cls);
        ctor = made.get();
    }
    auto compiled = HV_TRY(compile_function_code(*ctor, name, instance_members, true));
    // The unit was made by this compilation and is not shared yet.
    auto unit = std::const_pointer_cast<Code>(compiled);
    unit->name = name;
    unit->source = source_text(cls.start, cls.end);
    auto& children = state().children;
    children.push_back(std::move(unit));
    auto child = static_cast<std::uint32_t>(children.size() - 1);

    // 6. Constructor and prototype.
    emit_at(Op::make(OpCode::Class, child, cls.heritage ? 1 : 0), at.line, at.col);

    // 7. The inner name holds the class from here on.
    if (inner) {
        emit(Op::make(OpCode::Swap));
        emit(Op::make(OpCode::Dup));
        emit(Op::make(OpCode::Init, *inner));
        emit(Op::make(OpCode::Swap));
    }

    // 8. Members in source order.
    for (const auto& member : cls.members) {
        if (const auto* method = std::get_if<ClassMember::Method>(&member.v)) {
            auto kind = static_cast<std::uint8_t>(method->kind);
            if (const auto* named = std::get_if<PropKey::Named>(&method->key.v)) {
                auto fn = HV_TRY(compile_function(*method->func, named->name));
                emit(Op::make(OpCode::Closure, fn));
                emit(Op::make(OpCode::ClassMethod, str_const(named->name), kind, method->is_static));
            } else if (const auto* computed = std::get_if<PropKey::Computed>(&method->key.v)) {
                HV_TRY(compile_expr(*computed->expr));
                emit(Op::make(OpCode::ToPropertyKey));
                auto fn = HV_TRY(compile_function(*method->func, std::nullopt));
                emit(Op::make(OpCode::Closure, fn));
                emit(Op::make(OpCode::ClassMethodElem, kind, method->is_static));
            } else if (method->is_static) {
                // Private static methods live on the constructor.
                auto binding = private_binding(method->key);
                emit(Op::make(OpCode::Swap));
                load_name(binding, at);
                auto fn = HV_TRY(compile_function(*method->func, binding));
                emit(Op::make(OpCode::Closure, fn));
                emit(Op::make(OpCode::DefineMethodElem, kind, 0));
                emit(Op::make(OpCode::Swap));
            }
        } else if (const auto* field = std::get_if<ClassMember::Field>(&member.v)) {
            if (const auto* computed = std::get_if<PropKey::Computed>(&field->key.v)) {
                // Computed field keys are evaluated once, here, into holders.
                HV_TRY(compile_expr(*computed->expr));
                emit(Op::make(OpCode::ToPropertyKey));
                auto& s = state();
                auto slot = s.new_slot(JsStr("%fieldkey"));
                s.scopes.back().add(JsStr("%fieldkey" + std::to_string(slot)), slot, BKind::Hidden);
                emit(Op::make(OpCode::Init, slot));
            }
        }
    }

    // 9. The instance-members initializer stays with the constructor.
    if (instance_members) {
        auto init = HV_TRY(compile_class_init(cls, false));
        auto& kids = state().children;
        kids.push_back(std::move(init));
        emit(Op::make(OpCode::Closure, static_cast<std::uint32_t>(kids.size() - 1)));
        emit(Op::make(OpCode::SetFieldInit));
    }

    // 10. The static initializer runs at once with the constructor as this.
    if (has_static_members(cls)) {
        auto init = HV_TRY(compile_class_init(cls, true));
        auto& kids = state().children;
        kids.push_back(std::move(init));
        emit(Op::make(OpCode::Swap));
        emit(Op::make(OpCode::Dup));
        emit(Op::make(OpCode::Closure, static_cast<std::uint32_t>(kids.size() - 1)));
        emit(Op::make(OpCode::CallMethod, 0, str_const("static initializer")));
        emit(Op::make(OpCode::Pop));
        emit(Op::make(OpCode::Swap));
    }

    // 11. The constructor remains.
    emit(Op::make(OpCode::Pop));
    return {};
}

CompileResult<CodeRef> Compiler::compile_class_init(const Class& cls, bool is_static)
{
    // 2. The computed-key holders of the class scope, in order.
    std::vector<JsStr> holders;
    for (const auto& entry : state().scopes.back().entries) {
        if (entry.name.text().starts_with("%fieldkey"))
            holders.push_back(entry.name);
    }

    // 1. The initializer's own state; dropped again on an error.
    open_state(FnKind::Initializer, true);
    std::size_t depth = m_depth;
    auto body = [&]() -> CompileResult<void> {
        // 3. Private methods and accessors of every instance, before any field.
        if (!is_static) {
            for (const auto& member : cls.members) {
                const auto* method = std::get_if<ClassMember::Method>(&member.v);
                if (!method || method->is_static || !is_private(method->key))
                    continue;
                auto binding = private_binding(method->key);
                set_pos(method->func->pos);
                load_name(m_this, method->func->pos);
                load_name(binding, method->func->pos);
                auto fn = HV_TRY(compile_function(*method->func, binding));
                emit(Op::make(OpCode::Closure, fn));
                emit(Op::make(OpCode::DefineMethodElem, static_cast<std::uint8_t>(method->kind), 0));
                emit(Op::make(OpCode::Pop));
            }
        }

        // 4. Fields (and, statically, static blocks) in source order.
        std::size_t next_holder = 0;
        for (const auto& member : cls.members) {
            if (const auto* block = std::get_if<ClassMember::StaticBlock>(&member.v)) {
                if (!is_static)
                    continue;
                push_scope();
                std::vector<std::pair<JsStr, Pos>> vars;
                collect_vars(block->body, vars, true, true);
                for (const auto& [var, pos] : vars)
                    HV_TRY(declare(var, BKind::Var, pos));
                HV_TRY(hoist_block(block->body, false));
                for (const auto& stmt : block->body)
                    HV_TRY(compile_stmt(stmt));
                pop_scope();
                continue;
            }
            const auto* field = std::get_if<ClassMember::Field>(&member.v);
            if (!field)
                continue;
            std::optional<JsStr> holder;
            if (std::holds_alternative<PropKey::Computed>(field->key.v) && next_holder < holders.size())
                holder = holders[next_holder++];
            if (field->is_static != is_static)
                continue;
            set_pos(field->pos);
            set_pending_pos(field->pos);
            load_name(m_this, field->pos);
            auto value = [&](const std::optional<JsStr>& fn_name) -> CompileResult<void> {
                if (field->value)
                    return compile_expr_named(*field->value, fn_name);
                emit(Op::make(OpCode::Undef));
                return {};
            };
            if (is_private(field->key)) {
                auto binding = private_binding(field->key);
                load_name(binding, field->pos);
                HV_TRY(value(binding));
                emit(Op::make(OpCode::DefinePrivate));
            } else if (holder) {
                load_name(*holder, field->pos);
                HV_TRY(value(std::nullopt));
                emit(Op::make(OpCode::DefineElem));
            } else {
                const auto& key = std::get<PropKey::Named>(field->key.v).name;
                HV_TRY(value(key));
                emit(Op::make(OpCode::DefineField, str_const(key)));
            }
            emit(Op::make(OpCode::Pop));
        }

        // 5. The end.
        emit(Op::make(OpCode::Undef));
        emit(Op::make(OpCode::Return));
        return {};
    }();
    if (!body) {
        drop_states(depth - 1);
        return std::unexpected(body.error());
    }

    // 6. The unit, holding the whole class text.
    return finish(is_static ? "<static_initializer>" : "<instance_members_initializer>", true, 0, 0,
                  source_text(cls.start, cls.end));
}

} // namespace hv::jsvm
