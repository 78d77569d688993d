// Destructuring: binding the value on top of the stack to a name, an assignment target,
// or an object or array pattern with defaults and rest elements.
#include "hv/jsvm/compiler.hpp"

#include "hv/base/try.hpp"

namespace hv::jsvm {

using namespace ast;

namespace {

// The position of a pattern's first name (or target expression), if any.
std::optional<Pos> anchor(const Pattern& pattern)
{
    // Follows the first entry at each level, so `{ a: { b } }` gives the position of `b`. It never
    // turns back: `[[], x]` ends in the empty inner array and gives nothing, even though `x`
    // follows. Rest targets are not looked at, so `[...r]` gives nothing either, and callers need
    // a fallback position.
    const Pattern* cur = &pattern;
    while (true) {
        if (const auto* ident = std::get_if<Pattern::Ident>(&cur->v))
            return ident->pos;
        if (const auto* expr = std::get_if<Pattern::Expr>(&cur->v))
            return expr->expr.pos;
        if (const auto* object = std::get_if<Pattern::Object>(&cur->v)) {
            if (object->props.empty())
                return std::nullopt;
            cur = &object->props.front().target;
            continue;
        }
        const auto& array = std::get<Pattern::Array>(cur->v);
        const Pattern* next = nullptr;
        for (const auto& elem : array.elems) {
            // A hole is an empty optional, so `[, y]` is anchored at `y`.
            if (elem) {
                next = &elem->target;
                break;
            }
        }
        if (!next)
            return std::nullopt;
        cur = next;
    }
}

} // namespace

CompileResult<void> Compiler::bind_top(const Pattern& pattern, Pos pos, std::optional<std::string> source)
{
    // `m_source` describes the outermost value only. The first pattern to use it marks it
    // Consumed, so nested patterns do not report the whole source expression as their own.
    m_source = source ? DestructureSource { DestructureSource::State::Text, pos, std::move(*source) }
                      : DestructureSource { DestructureSource::State::None, pos, {} };
    return bind_pattern(pattern, true);
}

CompileResult<void> Compiler::bind_elem(const Pattern& target, const std::optional<Expr>& default_value, bool declaring)
{
    // A value that is not undefined jumps over the default and stays on the stack. Otherwise the
    // default's result takes its place, so one value is on top at `skip` on either path. Null does
    // not trigger the default.
    if (default_value) {
        std::optional<JsStr> name;
        // Only a plain name is passed on, so in `{ f = () => {} }` the function can be named `f`.
        // A nested pattern or member target gives no name.
        if (const auto* ident = std::get_if<Pattern::Ident>(&target.v))
            name = ident->name;
        auto skip = new_label();
        emit_jump(Op::make(OpCode::JumpIfNotUndefKeep, skip));
        HV_TRY(compile_expr_named(*default_value, name));
        bind(skip);
    }
    return bind_pattern(target, declaring);
}

CompileResult<void> Compiler::bind_member_target(const Expr& target)
{
    // The value is on top; the target's object (and key) are evaluated after it and the
    // value rotated back to the top.
    if (const auto* member = target.as<ExprKind::Member>()) {
        // Each successful path takes the value off the stack, as `store_name` does for a plain
        // name, so callers can treat all targets alike.
        HV_TRY(compile_expr(*member->object));
        if (const auto* named = std::get_if<MemberProp::Named>(&member->prop.v)) {
            emit(Op::make(OpCode::Swap));
            emit_at(Op::make(OpCode::SetProp, str_const(named->name)), named->pos.line, named->pos.col);
        } else if (const auto* priv = std::get_if<MemberProp::Private>(&member->prop.v)) {
            load_name(JsStr("#" + std::string(priv->name.text())), priv->pos);
            // Two rotations turn value, object, private name into object, private name, value, the
            // order the store needs. The computed key below is handled the same way.
            emit(Op::make(OpCode::Rot3));
            emit(Op::make(OpCode::Rot3));
            emit_at(Op::make(OpCode::SetPrivate), priv->pos.line, priv->pos.col);
        } else {
            const auto& key = *std::get<MemberProp::Computed>(member->prop.v).expr;
            HV_TRY(compile_expr(key));
            emit(Op::make(OpCode::Rot3));
            emit(Op::make(OpCode::Rot3));
            emit_at(Op::make(OpCode::SetElem), key.pos.line, key.pos.col);
        }
        // The store leaves its result on the stack, as an assignment expression would. Binding has
        // no use for it.
        emit(Op::make(OpCode::Pop));
        return {};
    }
    if (const auto* super = target.as<ExprKind::SuperMember>()) {
        load_name(m_this, target.pos);
        load_name(m_home, target.pos);
        if (const auto* named = std::get_if<MemberProp::Named>(&super->prop.v)) {
            // The stack holds value, this, home object. Two rotations bring the value back to the
            // top.
            emit(Op::make(OpCode::Rot3));
            emit(Op::make(OpCode::Rot3));
            emit(Op::make(OpCode::SuperSet, str_const(named->name)));
        } else {
            HV_TRY(compile_expr(*std::get<MemberProp::Computed>(super->prop.v).expr));
            // With a key there are four entries, so it takes three rotations to go from value,
            // this, home, key to this, home, key, value.
            emit(Op::make(OpCode::Rot4));
            emit(Op::make(OpCode::Rot4));
            emit(Op::make(OpCode::Rot4));
            emit(Op::make(OpCode::SuperSetElem));
        }
        emit(Op::make(OpCode::Pop));
        return {};
    }
    return std::unexpected(error_at(target.pos, "Invalid left-hand side in assignment"));
}

CompileResult<void> Compiler::bind_pattern(const Pattern& pattern, bool declaring)
{
    if (const auto* ident = std::get_if<Pattern::Ident>(&pattern.v)) {
        // A plain name accepts any value, null and undefined included, so no check is emitted.
        m_source.state = DestructureSource::State::Consumed;
        store_name(ident->name, ident->pos, declaring);
        return {};
    }
    if (const auto* expr = std::get_if<Pattern::Expr>(&pattern.v))
        return bind_member_target(expr->expr);

    if (const auto* object = std::get_if<Pattern::Object>(&pattern.v)) {
        // 1. Undefined and null are refused before any property is read.
        if (m_source.state != DestructureSource::State::Consumed) {
            // The first property's name goes along with the check, so for `const { a } = null` the
            // operand is the constant for `a`. An empty pattern or a computed first key has no
            // such name and passes `NO_TEXT`.
            std::uint32_t key = NO_TEXT;
            if (!object->props.empty()) {
                if (const auto* named = std::get_if<PropKey::Named>(&object->props.front().key.v))
                    key = str_const(named->name);
            }
            // Must be read before the state changes to Consumed. An empty pattern has no anchor
            // and falls back to the position given with the source.
            Pos at = anchor(pattern).value_or(m_source.pos);
            m_source.state = DestructureSource::State::Consumed;
            emit_at(Op::make(OpCode::RequireCoercible, key), at.line, at.col);
        }

        // 2. Each property read from the source, which stays below.
        struct Excluded {
            bool is_slot;
            std::uint32_t index;
        };
        std::vector<Excluded> excluded;
        for (const auto& prop : object->props) {
            Pos at = anchor(prop.target).value_or(state().cur_pos);
            // Reading a property uses up the object, so a copy is read and the original stays for
            // the next property or the rest.
            emit(Op::make(OpCode::Dup));
            if (const auto* named = std::get_if<PropKey::Named>(&prop.key.v)) {
                auto name = str_const(named->name);
                emit_at(Op::make(OpCode::GetProp, name), at.line, at.col);
                excluded.push_back({ false, name });
            } else if (const auto* computed = std::get_if<PropKey::Computed>(&prop.key.v)) {
                HV_TRY(compile_expr(*computed->expr));
                emit(Op::make(OpCode::ToPropertyKey));
                // The converted key is kept in a slot because the rest needs it again, and
                // evaluating the expression twice would repeat its side effects. Without a rest no
                // slot is spent.
                if (object->rest) {
                    auto slot = state().new_slot(JsStr("%key"));
                    emit(Op::make(OpCode::Dup));
                    emit(Op::make(OpCode::Init, slot));
                    excluded.push_back({ true, slot });
                }
                emit_at(Op::make(OpCode::GetElem), at.line, at.col);
            } else {
                return std::unexpected(error_at(at, "Unexpected identifier"));
            }
            HV_TRY(bind_elem(prop.target, prop.default_value, declaring));
        }

        // 3. and 4. The rest copies everything else; without one the source is dropped.
        if (!object->rest) {
            emit(Op::make(OpCode::Pop));
            return {};
        }
        // For `{ a, [k]: b, ...r }` the stack becomes new object, source, "a", saved key, and the
        // copy is told to skip 2 keys. It leaves the new object on top, which is then bound like
        // any other value.
        emit(Op::make(OpCode::NewObject));
        emit(Op::make(OpCode::Swap));
        for (const auto& key : excluded)
            emit(Op::make(key.is_slot ? OpCode::Load : OpCode::Const, key.index));
        emit(Op::make(OpCode::CopyDataExcluding, static_cast<std::uint32_t>(excluded.size())));
        return bind_pattern(*object->rest, declaring);
    }

    const auto& array = std::get<Pattern::Array>(pattern.v);
    // 1. and 2. The iterator, reporting the source text when there is one.
    std::uint32_t text = m_source.state == DestructureSource::State::Text ? str_const(m_source.text) : NO_TEXT_MIN;
    m_source.state = DestructureSource::State::Consumed;
    emit(Op::make(OpCode::GetIter, text));

    // 3. Each element (holes drop their value).
    for (const auto& elem : array.elems) {
        // Holes must step too, or later elements would receive the wrong values: `[, b]` steps
        // twice and binds the second value. The iterator stays below each value.
        emit(Op::make(OpCode::IterStep));
        if (!elem)
            emit(Op::make(OpCode::Pop));
        else
            HV_TRY(bind_elem(elem->target, elem->default_value, declaring));
    }

    // 4. The rest, 5. then the iterator closed.
    if (array.rest) {
        emit(Op::make(OpCode::IterRest));
        // A rest element has no default, so `bind_elem` is not needed. Its target may itself be a
        // pattern, as in `[...[a, b]]`.
        HV_TRY(bind_pattern(*array.rest, declaring));
    }
    emit(Op::make(OpCode::IterClose));
    return {};
}

} // namespace hv::jsvm
