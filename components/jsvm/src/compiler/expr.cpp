// Expressions: each compiles to instructions that push exactly one value. Chains of
// left-associative operators and of member accesses, calls and tagged templates are
// walked along their left spine in loops, so their length costs no native stack; every
// other kind of nesting is bounded by the parser's nesting limit.
#include "hv/jsvm/compiler.hpp"

#include <array>
#include <limits>

#include "hv/base/try.hpp"
#include "hv/jsvm/bigint.hpp"
#include "hv/jsvm/numconv.hpp"

namespace hv::jsvm {

using namespace ast;

namespace {

// Indexed by the numeric value of a BinOp, so the order here must match that enum exactly. The
// first twelve entries, Add to BitXor at 0 to 11, also serve compound_op, which turns larger
// values into Nop; an entry inserted among them would change compound assignments too.
constexpr std::array<OpCode, 22> binary_ops = {
    OpCode::Add, OpCode::Sub, OpCode::Mul, OpCode::Div, OpCode::Mod, OpCode::Exp, OpCode::Shl, OpCode::Shr,
    OpCode::UShr, OpCode::BitAnd, OpCode::BitOr, OpCode::BitXor, OpCode::Eq, OpCode::Ne, OpCode::StrictEq,
    OpCode::StrictNe, OpCode::Lt, OpCode::Gt, OpCode::Le, OpCode::Ge, OpCode::In, OpCode::InstanceOf,
};

// There is no range check: the operator's value has to be below 22, the size of the table.
OpCode binary_op(BinOp op) { return binary_ops[static_cast<std::size_t>(op)]; }

// The instruction of a compound assignment's operator (Nop past the arithmetic ones).
OpCode compound_op(std::uint8_t op) { return op <= 11 ? binary_ops[op] : OpCode::Nop; }

// Picks the jump that skips the right operand. The Keep forms leave the tested value on the stack
// when they jump and drop it when they fall through; callers depend on this, since they compile
// the right operand next without a Pop and still need one value at the end. For `a && b` a falsy a
// stays as the result, and a truthy a is dropped and b takes its place.
OpCode logical_jump(LogicalOp op)
{
    switch (op) {
    case LogicalOp::And:
        return OpCode::JumpIfFalseKeep;
    case LogicalOp::Or:
        return OpCode::JumpIfTrueKeep;
    case LogicalOp::Nullish:
        return OpCode::JumpIfNotNullishKeep;
    }
    HV_UNREACHABLE("unknown logical operator");
}

// The position of a member's property: the name's own, or the key expression's.
Pos prop_pos(const MemberProp& prop)
{
    if (const auto* named = std::get_if<MemberProp::Named>(&prop.v))
        return named->pos;
    if (const auto* priv = std::get_if<MemberProp::Private>(&prop.v))
        return priv->pos;
    return std::get<MemberProp::Computed>(prop.v).expr->pos;
}

// Cuts a scratch vector or string back to its size on entry when the scope ends.
template<typename C>
struct Truncate {
    // Held by reference, so the scope restores the caller's own container, also when HV_TRY
    // returns early with an error. Code inside the scope may append but must not leave the
    // container shorter than it was on entry, or resize would fill it with empty elements.
    C& items;
    std::size_t size;
    ~Truncate() { items.resize(size); }
};

// The computed read points at the opening bracket: one column before the key.
Pos bracket_pos(Pos key) { return Pos { key.line, key.col > 1 ? key.col - 1 : 1 }; }

// Looks at the expression itself only, so a function inside a comma expression does not count.
// compile_object uses it for computed keys, whose names are not known until run time; for known
// names compile_expr_named makes the same test while compiling.
bool is_anonymous_fn(const Expr& expr)
{
    if (const auto* fn = expr.as<ExprKind::Function>())
        return !fn->func->name;
    if (const auto* cls = expr.as<ExprKind::Class>())
        return !cls->cls->name;
    return false;
}

// The node one step down a chain's left spine, or null when `expr` does not continue one.
const Expr* chain_next(const Expr& expr)
{
    // An OptChain node is not followed, so it ends the spine and becomes the base of the chain
    // around it. That keeps its short-circuit label confined to its own compile_expr branch.
    if (const auto* member = expr.as<ExprKind::Member>())
        return member->object.get();
    if (const auto* call = expr.as<ExprKind::Call>())
        return call->callee.get();
    if (const auto* tagged = expr.as<ExprKind::TaggedTemplate>())
        return tagged->tag.get();
    return nullptr;
}

// Appends the nodes of a chain from the outermost down to (not including) its base;
// returns the base.
const Expr* chain_spine(const Expr& expr, std::vector<const Expr*>& spine)
{
    // For `a.b(c).d` the spine receives `.d`, the call and `.b` in that order, and `a` is
    // returned. Callers therefore walk it backwards to emit code in evaluation order. Nothing is
    // appended when the expression is no chain at all.
    const Expr* cur = &expr;
    while (const Expr* next = chain_next(*cur)) {
        spine.push_back(cur);
        cur = next;
    }
    return cur;
}

} // namespace

CompileError Compiler::error_at(Pos pos, std::string message) const
{
    return CompileError { std::move(message), pos.line, pos.col, 1, ErrorKind::Syntax };
}

namespace {

// Expression texts are cut at this many bytes (and marked with "..."), so a chain of
// calls whose every callee text is its whole prefix stays linear in the source.
constexpr std::size_t expr_text_limit = 1000;

// A text built at the end of a string from `start` on: builders of nested chains share
// one buffer, each working past the ones still open and cutting it back when done.
struct TextBuilder {
    // The start is kept as an offset and not as a pointer, because the shared string may
    // reallocate while a nested builder appends to it.
    std::string& buffer;
    std::size_t start;
    // Once set, add ignores further parts until restart, so nothing follows the "..." mark.
    bool cut = false;

    explicit TextBuilder(std::string& buffer_) : buffer(buffer_), start(buffer_.size()) { }

    // The view points into the shared buffer and is valid only until the buffer next changes; use
    // it before adding to this builder or to a nested one.
    std::string_view text() const { return std::string_view(buffer).substr(start); }
    void add(std::string_view part)
    {
        if (cut)
            return;
        // Counts this builder's bytes alone, leaving out the texts of enclosing builders below
        // `start`. It cannot exceed the limit here, because a builder that reached past it is
        // marked as cut, so the subtraction further down does not wrap.
        std::size_t size = buffer.size() - start;
        if (size + part.size() <= expr_text_limit) {
            buffer += part;
            return;
        }
        // With 990 bytes held and a part of 20, the sum 1010 is over 1000: ten bytes are taken,
        // then the mark, giving 1003 bytes in total.
        buffer += part.substr(0, expr_text_limit - size);
        buffer += "...";
        cut = true;
    }
    // Back to empty.
    void restart()
    {
        // Cuts back to `start` and not to zero, since the bytes before it belong to enclosing
        // builders that are still in use.
        buffer.resize(start);
        cut = false;
    }
};

// Adds the text of an expression that does not continue a member or call chain.
void add_base_text(TextBuilder& out, const Expr& expr)
{
    // Resolved per node kind at compile time. Kinds without a branch of their own share the last
    // one, so a newly added kind prints as an intermediate value until it gets a branch here.
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, ExprKind::Num>) {
                out.add(numconv::number_to_string(k.value));
            } else if constexpr (std::is_same_v<K, ExprKind::Str>) {
                out.add("\"");
                out.add(k.value.text());
                out.add("\"");
            } else if constexpr (std::is_same_v<K, ExprKind::Bool>) {
                out.add(k.value ? "true" : "false");
            } else if constexpr (std::is_same_v<K, ExprKind::Null>) {
                out.add("null");
            } else if constexpr (std::is_same_v<K, ExprKind::Ident>) {
                out.add(k.name.text());
            } else if constexpr (std::is_same_v<K, ExprKind::This>) {
                out.add("this");
            } else if constexpr (std::is_same_v<K, ExprKind::Array>) {
                out.add("[]");
            } else if constexpr (std::is_same_v<K, ExprKind::Object>) {
                out.add("{}");
            } else if constexpr (std::is_same_v<K, ExprKind::SuperMember>) {
                // Any super key that is not a plain name gets the same fixed text; its expression
                // is not rendered.
                if (const auto* named = std::get_if<MemberProp::Named>(&k.prop.v)) {
                    out.add("super.");
                    out.add(named->name.text());
                } else {
                    out.add("super[...]");
                }
            } else {
                out.add("(intermediate value)");
            }
        },
        expr.kind);
}

// Appends what a member access or call adds to its object's or callee's text.
void append_suffix(TextBuilder& out, const Expr& node)
{
    // Arguments are left out, so the text does not grow with them. The node must be a call or a
    // member: a tagged template has no suffix, and compile_chain restarts the text for it without
    // coming here.
    if (node.is<ExprKind::Call>()) {
        out.add("(...)");
        return;
    }
    const auto& prop = node.as<ExprKind::Member>()->prop;
    if (const auto* named = std::get_if<MemberProp::Named>(&prop.v)) {
        out.add(".");
        out.add(named->name.text());
    } else if (const auto* priv = std::get_if<MemberProp::Private>(&prop.v)) {
        out.add(".#");
        out.add(priv->name.text());
    } else {
        const auto& key = *std::get<MemberProp::Computed>(prop.v).expr;
        // A string literal key reads like a plain name, so `a["b"]` gives `a.b`.
        if (const auto* str = key.as<ExprKind::Str>()) {
            out.add(".");
            out.add(str->value.text());
        } else {
            out.add("[");
            // The key is rendered by a separate expr_text call with its own string and its own
            // limit; the result is then subject to the limit of `out` as well.
            out.add(Compiler::expr_text(key));
            out.add("]");
        }
    }
}

} // namespace

// Renders an expression for use in messages. `a?.b.c(1)` puts the call, `.c` and `.b` on the spine
// with `a` as the base, and the backward walk gives `a.b.c(...)`. A tagged template stops the walk
// and is printed as an intermediate value, which matches what compile_chain restarts its text
// with.
std::string Compiler::expr_text(const Expr& expr)
{
    // Optional-chain nodes are transparent; the chain is walked from its base outward.
    std::vector<const Expr*> spine;
    const Expr* cur = &expr;
    while (true) {
        if (const auto* chain = cur->as<ExprKind::OptChain>()) {
            cur = chain->chain.get();
        } else if (cur->is<ExprKind::Member>() || cur->is<ExprKind::Call>()) {
            spine.push_back(cur);
            cur = chain_next(*cur);
        } else {
            break;
        }
    }
    std::string text;
    TextBuilder out(text);
    add_base_text(out, *cur);
    for (auto it = spine.rbegin(); it != spine.rend(); ++it)
        append_suffix(out, **it);
    return text;
}

// Gives a nameless function or class the name of the binding or property it is assigned to. Only
// the expression itself is considered: in `x = function () {}` the function is named x, while one
// that has its own name, or sits inside a larger expression, goes through compile_expr unchanged.
// Without a name the call is the same as compile_expr.
CompileResult<void> Compiler::compile_expr_named(const Expr& expr, const std::optional<JsStr>& name)
{
    if (name) {
        if (const auto* fn = expr.as<ExprKind::Function>(); fn && !fn->func->name) {
            // compile_function returns the child's index, which becomes the operand of Closure in
            // the enclosing function.
            auto child = HV_TRY(compile_function(*fn->func, name));
            emit_at(Op::make(OpCode::Closure, child), expr.pos.line, expr.pos.col);
            return {};
        }
        if (const auto* cls = expr.as<ExprKind::Class>(); cls && !cls->cls->name)
            return compile_class(*cls->cls, name);
    }
    return compile_expr(expr);
}

// Emits the leftmost operand, then walks back outwards adding one right operand and one operator
// at a time. For `a + b && c` the spine is `&&`, `+` with base a, and the code is a, b, Add,
// JumpIfFalseKeep to the end, c. Only right operands and the base recurse.
CompileResult<void> Compiler::compile_operators(const Expr& expr)
{
    // The left spine of binary and logical operators, outermost first, in the scratch
    // stack of spines.
    std::size_t first = m_spine.size();
    Truncate spine_scope { m_spine, first };
    const Expr* cur = &expr;
    while (true) {
        if (const auto* bin = cur->as<ExprKind::Binary>()) {
            m_spine.push_back(cur);
            cur = bin->left.get();
        } else if (const auto* logical = cur->as<ExprKind::Logical>()) {
            m_spine.push_back(cur);
            cur = logical->left.get();
        } else {
            break;
        }
    }
    HV_TRY(compile_expr(*cur));
    // The walk goes by index, as compiling a right operand can push onto the same vector and
    // reallocate it. Nested users cut it back to the size they found, so the entries from `first`
    // up to i stay in place.
    for (std::size_t i = m_spine.size(); i-- > first;) {
        const Expr& node = *m_spine[i];
        if (const auto* bin = node.as<ExprKind::Binary>()) {
            HV_TRY(compile_expr(*bin->right));
            emit_at(Op::make(binary_op(bin->op)), node.pos.line, node.pos.col);
        } else {
            const auto* logical = node.as<ExprKind::Logical>();
            // One label per logical node. The jump lands after the right operand, where either
            // path has left exactly one value.
            auto end = new_label();
            emit_jump(Op::make(logical_jump(logical->op), end));
            HV_TRY(compile_expr(*logical->right));
            bind(end);
        }
    }
    return {};
}

// Pushes a callee and reports whether a receiver lies directly below it. The caller has to pick
// the method form of the call instruction when the result is true, since one more value is then on
// the stack.
CompileResult<bool> Compiler::compile_callee(const Expr& callee)
{
    if (const auto* ident = callee.as<ExprKind::Ident>()) {
        // Objects of enclosing `with` statements that may hold the name. With none, the name is an
        // ordinary variable and the call has no receiver.
        auto holders = with_chain(ident->name.text());
        if (holders.empty()) {
            load_name(ident->name, callee.pos);
            return false;
        }
        emit_with_lookup(
            holders, ident->name, callee.pos,
            [&](std::uint32_t c) { emit_at(Op::make(OpCode::GetPropKeep, c), callee.pos.line, callee.pos.col); },
            [&](std::uint32_t) {
                // The branch for a name found in no `with` object pushes undefined as the receiver
                // first. Both branches must leave two values, because the single call instruction
                // after them is the method form for either outcome.
                emit(Op::make(OpCode::Undef));
                load_name_static(ident->name, callee.pos);
            });
        return true;
    }
    if (const auto* super = callee.as<ExprKind::SuperMember>()) {
        // A method found through super is looked up from the home object but called on the current
        // this, so the Keep reads leave this as the receiver.
        load_name(m_this, callee.pos);
        load_name(m_home, callee.pos);
        if (const auto* named = std::get_if<MemberProp::Named>(&super->prop.v)) {
            emit_at(Op::make(OpCode::SuperGetKeep, str_const(named->name)), named->pos.line, named->pos.col);
        } else {
            const auto& key = *std::get<MemberProp::Computed>(super->prop.v).expr;
            HV_TRY(compile_expr(key));
            emit_at(Op::make(OpCode::SuperGetElemKeep), key.pos.line, key.pos.col);
        }
        return true;
    }
    if (callee.is<ExprKind::Member>()) {
        bool has_receiver = false;
        // A chain in callee position: asking for the receiver makes the outermost member read keep
        // its object. The flag stays false if the chain ends in a call, whose result has no
        // receiver.
        HV_TRY(compile_chain(callee, true, &has_receiver));
        return has_receiver;
    }
    HV_TRY(compile_expr(callee));
    return false;
}

// Collects the arguments into one array left on top of the stack, for calls whose argument count
// is not known while compiling. Each instruction after NewArray adds to that array and leaves it
// there, so the stack depth stays the same from one argument to the next.
CompileResult<void> Compiler::compile_spread_args(const std::vector<ArrElem>& args, Pos pos)
{
    emit(Op::make(OpCode::NewArray, 0));
    for (const auto& arg : args) {
        if (const auto* item = std::get_if<ArrElem::Item>(&arg.v)) {
            HV_TRY(compile_expr(item->expr));
            emit(Op::make(OpCode::ArrayPush));
        } else if (const auto* spread = std::get_if<ArrElem::Spread>(&arg.v)) {
            HV_TRY(compile_expr(spread->expr));
            // No text of the spread expression is recorded here, and the position is that of the
            // whole call; array literals record both for the spread element itself.
            emit_at(Op::make(OpCode::ArraySpread, NO_TEXT), pos.line, pos.col);
        } else {
            emit(Op::make(OpCode::ArrayHole));
        }
    }
    return {};
}

// Emits the arguments and the call instruction for a callee, and possibly a receiver, already on
// the stack. The caller passes the four instructions to choose from, which lets New share the code
// by giving the same instruction for both receiver cases. The plain forms carry the argument count
// and the text; the spread forms carry the text alone, as their arguments are one array.
CompileResult<void> Compiler::compile_call_args(const std::vector<ArrElem>& args, bool has_receiver, Pos pos,
                                                std::uint32_t text, OpCode plain, OpCode method, OpCode spread,
                                                OpCode method_spread)
{
    // A single spread switches the whole list to the array form; the arguments before it are not
    // passed separately.
    bool any_spread = false;
    for (const auto& arg : args)
        any_spread = any_spread || std::holds_alternative<ArrElem::Spread>(arg.v);
    if (!any_spread) {
        // Arguments are pushed left to right. Without a spread each must be an Item, since
        // std::get throws for another alternative.
        for (const auto& arg : args)
            HV_TRY(compile_expr(std::get<ArrElem::Item>(arg.v).expr));
        emit_at(Op::make(has_receiver ? method : plain, static_cast<std::uint32_t>(args.size()), text), pos.line,
                pos.col);
        return {};
    }
    HV_TRY(compile_spread_args(args, pos));
    emit_at(Op::make(has_receiver ? method_spread : spread, text), pos.line, pos.col);
    return {};
}

// Compiles members, calls and tagged templates from the base outwards. `o.f(x).g` becomes o,
// GetPropKeep f (leaving o and the function), x, CallMethod with 1 argument, GetProp g. The
// expression must be one of these three kinds, as the code takes the innermost node of a spine
// that is assumed not empty. With want_receiver an outermost member also leaves its object below
// the value; has_receiver may be null when the caller does not need to know.
CompileResult<void> Compiler::compile_chain(const Expr& expr, bool want_receiver, bool* has_receiver)
{
    // The spine lives in the compiler's scratch stack above the spines of the chains
    // being compiled around this one.
    std::size_t first = m_spine.size();
    Truncate spine_scope { m_spine, first };
    const Expr* base = chain_spine(expr, m_spine);
    std::size_t count = m_spine.size() - first;
    // Node 0 is the outermost and node count - 1 the innermost. Each access goes through m_spine
    // again, because nested chains in arguments or keys may have moved its storage.
    auto spine = [&](std::size_t i) { return m_spine[first + i]; };

    // The base: the callee of the innermost call is compiled as a callee (a receiver for
    // with objects and super), anything else as an expression.
    const Expr* innermost = spine(count - 1);
    // Tracks whether a receiver lies below the current value. It is set by the base or a member
    // read, consumed by the next call, and cleared after it.
    bool receiver = false;
    if (chain_next(*innermost) == base && !innermost->is<ExprKind::Member>())
        receiver = HV_TRY(compile_callee(*base));
    else
        HV_TRY(compile_expr(*base));

    // The suffixes, innermost first; a member read that a call uses as its callee keeps
    // its object as the receiver. The text of the chain so far grows alongside, for the
    // messages of calls, up to the outermost call or tag that uses it.
    std::size_t text_users = 0;
    // The loop runs towards the outermost node, so the last assignment leaves the smallest index.
    // In `a.b(c).d.e` the nodes 0 to 3 are `.e`, `.d`, the call and `.b`; last_user ends as 2, and
    // `.b` alone is appended to the text.
    std::size_t last_user = 0;
    for (std::size_t i = count; i-- > 0;) {
        if (!spine(i)->is<ExprKind::Member>()) {
            ++text_users;
            last_user = i;
        }
    }
    // Arguments and computed keys may contain chains that build their texts in the same string;
    // each removes its part on leaving, so this chain's text is again at the end when the loop
    // continues.
    Truncate text_scope { m_chain_text, m_chain_text.size() };
    TextBuilder running(m_chain_text);
    if (text_users > 0) {
        // add_base_text would print an optional chain as an intermediate value, so its text is
        // produced by expr_text, which sees through such nodes.
        if (base->is<ExprKind::OptChain>())
            running.add(expr_text(*base));
        else
            add_base_text(running, *base);
    }
    for (std::size_t i = count; i-- > 0;) {
        const Expr& node = *spine(i);
        // Node i - 1 is the next one outwards. If it is a call or a tag, this node's value is its
        // callee; for the outermost node the caller's wish decides.
        bool callee_of_next = i > 0 ? !spine(i - 1)->is<ExprKind::Member>() : want_receiver;
        // The outermost user reads the text but does not extend it, hence the strict comparison.
        bool text_used = text_users > 0 && i > last_user;
        if (const auto* member = node.as<ExprKind::Member>()) {
            // An optional access jumps to the label of the innermost optional chain, which must
            // have been pushed by the enclosing OptChain or delete code. The second operand is the
            // number of values the check must clear when it jumps: here the object alone, as the
            // code at the label pushes the result afresh.
            if (member->optional)
                emit_jump(Op::make(OpCode::OptCheck, state().opt_chain.back(), 1));
            Pos at = prop_pos(member->prop);
            if (const auto* named = std::get_if<MemberProp::Named>(&member->prop.v)) {
                emit_at(Op::make(callee_of_next ? OpCode::GetPropKeep : OpCode::GetProp, str_const(named->name)),
                        at.line, at.col);
            } else if (const auto* priv = std::get_if<MemberProp::Private>(&member->prop.v)) {
                // A private name is an ordinary binding spelled with its leading `#`, so scope
                // lookup finds the right class's key. It is loaded above the object, the operand
                // order of the private reads.
                load_name(JsStr("#" + std::string(priv->name.text())), at);
                emit_at(Op::make(callee_of_next ? OpCode::GetPrivateKeep : OpCode::GetPrivate), at.line, at.col);
            } else {
                HV_TRY(compile_expr(*std::get<MemberProp::Computed>(member->prop.v).expr));
                // A method read reports the position of the key itself; the plain read alone is
                // moved to the bracket.
                if (callee_of_next) {
                    emit_at(Op::make(OpCode::GetElemKeep), at.line, at.col);
                } else {
                    Pos bracket = bracket_pos(at);
                    emit_at(Op::make(OpCode::GetElem), bracket.line, bracket.col);
                }
            }
            receiver = callee_of_next;
            if (text_used)
                append_suffix(running, node);
        } else if (const auto* call = node.as<ExprKind::Call>()) {
            // Taken before the call adds its own suffix, so the text names the callee. In
            // `a.b(1)(2)` the first call records `a.b` and the second `a.b(...)`. str_const makes
            // its own record, so the view may go stale afterwards.
            auto text = str_const(running.text());
            if (text_used)
                append_suffix(running, node);
            // Either the callee alone or the callee and its receiver are on the stack here, so the
            // count is 1 or 2.
            if (call->optional)
                emit_jump(Op::make(OpCode::OptCheck, state().opt_chain.back(), 1 + (receiver ? 1 : 0)));
            HV_TRY(compile_call_args(call->args, receiver, node.pos, text, OpCode::Call, OpCode::CallMethod,
                                     OpCode::CallSpread, OpCode::CallMethodSpread));
            receiver = false;
        } else {
            const auto* tagged = node.as<ExprKind::TaggedTemplate>();
            auto text = str_const(running.text());
            // What a tag returns has no useful source text, so the parts after it start from a
            // fixed one. The tag's own text has already been stored as a constant.
            running.restart();
            running.add("(intermediate value)");
            auto& s = state();
            // Every tagged template in the source gets its own entry, and the instruction refers
            // to it by index. finish sizes the run-time template cache from this list, one empty
            // place per entry.
            s.templates.push_back(TemplateSite { tagged->pieces->cooked, tagged->pieces->raw });
            emit(Op::make(OpCode::TemplateObj, static_cast<std::uint32_t>(s.templates.size() - 1)));
            for (const auto& sub : tagged->pieces->exprs)
                HV_TRY(compile_expr(sub));
            // The template object is the first argument, hence the extra one: a tag with two
            // substitutions is called with three arguments.
            emit_at(Op::make(receiver ? OpCode::CallMethod : OpCode::Call,
                             static_cast<std::uint32_t>(tagged->pieces->exprs.size() + 1), text),
                    node.pos.line, node.pos.col);
            receiver = false;
        }
    }
    if (has_receiver)
        *has_receiver = receiver;
    return {};
}

// Pushes the pieces as separate strings and joins them with one Concat. With a string on either
// side of one substitution that is Concat 3; a lone substitution with empty strings around it
// leaves one part, already a string through ToStr, and needs no Concat.
CompileResult<void> Compiler::compile_template(const ExprKind::Template& tpl, const Expr& expr)
{
    // Must equal the number of values pushed, since Concat takes that many from the stack.
    std::uint32_t parts = 0;
    // 1. The first string, unless empty with substitutions following.
    if (!tpl.pieces->quasis.empty() && (!tpl.pieces->quasis[0].text().empty() || tpl.pieces->exprs.empty())) {
        emit_at(Op::make(OpCode::Const, str_const(tpl.pieces->quasis[0])), expr.pos.line, expr.pos.col);
        ++parts;
    }
    // 2. Each substitution converted to a string, then the non-empty string after it.
    for (std::size_t i = 0; i < tpl.pieces->exprs.size(); ++i) {
        const Expr& sub = tpl.pieces->exprs[i];
        HV_TRY(compile_expr(sub));
        // Converted before the next substitution is evaluated, so conversions that run script code
        // happen in source order.
        emit_at(Op::make(OpCode::ToStr), sub.pos.line, sub.pos.col);
        ++parts;
        // Empty strings after a substitution are left out because they would not change the
        // result.
        if (i + 1 < tpl.pieces->quasis.size() && !tpl.pieces->quasis[i + 1].text().empty()) {
            emit(Op::make(OpCode::Const, str_const(tpl.pieces->quasis[i + 1].text())));
            ++parts;
        }
    }
    // 3. One part is the result itself.
    if (parts != 1)
        emit(Op::make(OpCode::Concat, parts));
    return {};
}

// The new object stays on the stack throughout; each property pushes its key or value and ends
// with an instruction that consumes them, so properties are defined in source order and the object
// is the one value left.
CompileResult<void> Compiler::compile_object(const ExprKind::Object& object, const Expr& expr)
{
    emit_at(Op::make(OpCode::NewObject), expr.pos.line, expr.pos.col);
    for (const auto& prop : object.props) {
        if (const auto* kv = std::get_if<Prop::KeyValue>(&prop.v)) {
            if (const auto* named = std::get_if<PropKey::Named>(&kv->key.v)) {
                // Only the `key: value` form with this name sets the prototype. Shorthand, methods
                // and computed keys of the same name define ordinary properties through the
                // branches below.
                if (named->name == "__proto__") {
                    HV_TRY(compile_expr(kv->value));
                    emit(Op::make(OpCode::SetProtoLit));
                } else {
                    // The key is known here, so a nameless function or class takes it as its name
                    // while compiling.
                    HV_TRY(compile_expr_named(kv->value, named->name));
                    emit(Op::make(OpCode::DefineField, str_const(named->name)));
                }
            } else if (const auto* computed = std::get_if<PropKey::Computed>(&kv->key.v)) {
                HV_TRY(compile_expr(*computed->expr));
                // The key is converted before the value is compiled, so script code run by the
                // conversion comes before the value's own effects. It also gives SetFnNameElem a
                // finished key to name the function after.
                emit(Op::make(OpCode::ToPropertyKey));
                HV_TRY(compile_expr(kv->value));
                if (is_anonymous_fn(kv->value))
                    emit(Op::make(OpCode::SetFnNameElem, 0));
                emit(Op::make(OpCode::DefineElem));
            }
        } else if (const auto* shorthand = std::get_if<Prop::Shorthand>(&prop.v)) {
            load_name(shorthand->name, shorthand->pos);
            emit(Op::make(OpCode::DefineField, str_const(shorthand->name)));
        } else if (const auto* method = std::get_if<Prop::Method>(&prop.v)) {
            auto kind = static_cast<std::uint8_t>(method->kind);
            if (const auto* named = std::get_if<PropKey::Named>(&method->key.v)) {
                auto child = HV_TRY(compile_function(*method->func, named->name));
                emit(Op::make(OpCode::Closure, child));
                emit(Op::make(OpCode::DefineMethod, str_const(named->name), kind, 1));
            } else if (const auto* computed = std::get_if<PropKey::Computed>(&method->key.v)) {
                HV_TRY(compile_expr(*computed->expr));
                emit(Op::make(OpCode::ToPropertyKey));
                // Compiled without a name, since a computed key has no value yet; the key waits on
                // the stack below the closure for DefineMethodElem.
                auto child = HV_TRY(compile_function(*method->func, std::nullopt));
                emit(Op::make(OpCode::Closure, child));
                emit(Op::make(OpCode::DefineMethodElem, kind, 1));
            }
        } else {
            HV_TRY(compile_expr(std::get<Prop::Spread>(prop.v).expr));
            emit(Op::make(OpCode::CopyData));
        }
    }
    return {};
}

CompileResult<void> Compiler::compile_unary(const ExprKind::Unary& unary, const Expr& expr)
{
    Pos at = expr.pos;
    switch (unary.op) {
    case UnaryOp::Neg:
    case UnaryOp::Plus:
    case UnaryOp::Not:
    case UnaryOp::BitNot: {
        // Indexed by the operator's own value, so Neg, Plus, Not and BitNot must remain 0 to 3 of
        // UnaryOp in this order.
        static constexpr OpCode ops[] = { OpCode::Neg, OpCode::Plus, OpCode::Not, OpCode::BitNot };
        HV_TRY(compile_expr(*unary.arg));
        emit_at(Op::make(ops[static_cast<std::size_t>(unary.op)]), at.line, at.col);
        return {};
    }
    case UnaryOp::Void:
        // The operand is still evaluated for its effects; its value is dropped and replaced by
        // undefined.
        HV_TRY(compile_expr(*unary.arg));
        emit(Op::make(OpCode::Pop));
        emit_at(Op::make(OpCode::Undef), at.line, at.col);
        return {};
    case UnaryOp::Typeof:
        // typeof on a name that was never declared must give "undefined" and not throw, so a name
        // that resolves to no local or captured binding gets a dedicated instruction in place of
        // an ordinary load. Other operands are simply evaluated.
        if (const auto* ident = unary.arg->as<ExprKind::Ident>();
            ident && resolve_in(m_depth - 1, ident->name).where == Resolution::Where::Global) {
            auto holders = with_chain(ident->name.text());
            if (holders.empty()) {
                emit_at(Op::make(OpCode::TypeofGlobal, str_const(ident->name)), at.line, at.col);
                return {};
            }
            // The name may still be a property of a `with` object at run time, so both outcomes
            // are emitted; each leaves just the type string.
            emit_with_lookup(
                holders, ident->name, at,
                [&](std::uint32_t c) {
                    emit(Op::make(OpCode::GetProp, c));
                    emit(Op::make(OpCode::Typeof));
                },
                [&](std::uint32_t c) { emit_at(Op::make(OpCode::TypeofGlobal, c), at.line, at.col); });
            return {};
        }
        HV_TRY(compile_expr(*unary.arg));
        emit_at(Op::make(OpCode::Typeof), at.line, at.col);
        return {};
    case UnaryOp::Delete:
        break;
    }

    // delete
    const Expr& target = *unary.arg;
    if (const auto* ident = target.as<ExprKind::Ident>()) {
        // A name bound in a function scope cannot be deleted, so the answer is a constant false
        // and nothing is evaluated. An unresolved name is treated as a property of the global
        // object.
        if (resolve_in(m_depth - 1, ident->name).where != Resolution::Where::Global) {
            emit_at(Op::make(OpCode::False), at.line, at.col);
        } else {
            emit_at(Op::make(OpCode::LoadGlobal, str_const("globalThis")), at.line, at.col);
            emit(Op::make(OpCode::DeleteProp, str_const(ident->name)));
        }
        return {};
    }
    // Shared by plain members and members ending an optional chain. The object is compiled as a
    // value, and the last property is deleted instead of read. Private members are rejected before
    // any code is emitted.
    auto delete_member = [&](const ExprKind::Member& member) -> CompileResult<void> {
        if (std::holds_alternative<MemberProp::Private>(member.prop.v))
            return std::unexpected(error_at(at, "Private fields can not be deleted"));
        HV_TRY(compile_expr(*member.object));
        // An optional last access leaves through the label pushed by the OptChain case below, with
        // the object as the one value to clear.
        if (member.optional)
            emit_jump(Op::make(OpCode::OptCheck, state().opt_chain.back(), 1));
        if (const auto* named = std::get_if<MemberProp::Named>(&member.prop.v)) {
            emit_at(Op::make(OpCode::DeleteProp, str_const(named->name)), at.line, at.col);
        } else {
            HV_TRY(compile_expr(*std::get<MemberProp::Computed>(member.prop.v).expr));
            emit_at(Op::make(OpCode::DeleteElem), at.line, at.col);
        }
        return {};
    };
    if (const auto* member = target.as<ExprKind::Member>())
        return delete_member(*member);
    if (const auto* chain = target.as<ExprKind::OptChain>()) {
        if (const auto* member = chain->chain->as<ExprKind::Member>()) {
            // Handled here and not through compile_expr, because a short-circuited `delete a?.b`
            // must give true, while the ordinary optional chain gives undefined. Optional accesses
            // deeper in the object part, as in `delete a?.b.c`, use the same label.
            auto shorted = new_label();
            auto end = new_label();
            state().opt_chain.push_back(shorted);
            auto done = delete_member(*member);
            // Popped before the error check, so the stack of labels is balanced even when the
            // member failed to compile.
            state().opt_chain.pop_back();
            HV_TRY(std::move(done));
            emit_jump(Op::make(OpCode::Jump, end));
            bind(shorted);
            emit(Op::make(OpCode::True));
            bind(end);
            return {};
        }
    }
    // Anything that is not a reference is evaluated for its effects, and the result is true.
    HV_TRY(compile_expr(target));
    emit(Op::make(OpCode::Pop));
    emit(Op::make(OpCode::True));
    return {};
}

CompileResult<void> Compiler::super_elem_read(const Expr& key, Pos pos)
{
    // The key converted once into a hidden local, then super[key] read.
    HV_TRY(compile_expr(key));
    emit(Op::make(OpCode::ToPropertyKey));
    m_super_key = state().new_slot(JsStr("%key"));
    emit(Op::make(OpCode::Init, m_super_key));
    // this, the home object and the key are pushed in the order SuperGetElem expects its operands,
    // which is also the order used for named super access.
    load_name(m_this, pos);
    load_name(m_home, pos);
    emit(Op::make(OpCode::Load, m_super_key));
    emit_at(Op::make(OpCode::SuperGetElem), key.pos.line, key.pos.col);
    return {};
}

void Compiler::super_elem_store(Pos target, Pos at)
{
    // The value on top goes to a hidden local while this, the home object and the key
    // are pushed again; the store leaves the value.
    auto value = state().new_slot(JsStr("%val"));
    emit(Op::make(OpCode::Init, value));
    load_name(m_this, target);
    load_name(m_home, target);
    emit(Op::make(OpCode::Load, m_super_key));
    emit(Op::make(OpCode::Load, value));
    emit_at(Op::make(OpCode::SuperSetElem), at.line, at.col);
}

// Compiles `++` and `--`, leaving the new value for prefix and the old one, converted to a number
// or BigInt, for postfix.
CompileResult<void> Compiler::compile_update(const ExprKind::Update& update, const Expr& expr)
{
    OpCode step = update.increment ? OpCode::Inc : OpCode::Dec;
    const Expr& target = *update.arg;
    if (const auto* ident = target.as<ExprKind::Ident>()) {
        load_name(ident->name, target.pos);
        // The store consumes one copy and leaves the other as the result. With x at 5, prefix
        // steps to 6 and copies that; postfix copies the 5 first and steps the upper copy, so 6 is
        // stored and 5 remains.
        if (update.prefix) {
            emit(Op::make(step));
            emit(Op::make(OpCode::Dup));
        } else {
            emit(Op::make(OpCode::ToNumeric));
            emit(Op::make(OpCode::Dup));
            emit(Op::make(step));
        }
        store_name(ident->name, target.pos, false);
        return {};
    }

    // Members: the object (and key) stay below while the old value is read and the new
    // one stored; postfix keeps the converted old value underneath.
    auto finish_update = [&](OpCode set, OpCode rot, Pos at, std::uint32_t name) {
        // Expects the target's operands with the old value on top; the set instructions leave the
        // stored value. Postfix on `o.x`, bottom to top: o old; ToNumeric and Dup give o old old;
        // Rot3 gives old o old; the step gives old o new; SetProp gives old new; Pop leaves old.
        // With a key on the stack there is one more value to pass, hence Rot4.
        if (update.prefix) {
            emit(Op::make(step));
            emit_at(Op::make(set, name), at.line, at.col);
            return;
        }
        emit(Op::make(OpCode::ToNumeric));
        emit(Op::make(OpCode::Dup));
        emit(Op::make(rot));
        emit(Op::make(step));
        emit_at(Op::make(set, name), at.line, at.col);
        emit(Op::make(OpCode::Pop));
    };
    if (const auto* member = target.as<ExprKind::Member>()) {
        HV_TRY(compile_expr(*member->object));
        Pos at = prop_pos(member->prop);
        if (const auto* named = std::get_if<MemberProp::Named>(&member->prop.v)) {
            auto name = str_const(named->name);
            emit(Op::make(OpCode::Dup));
            emit_at(Op::make(OpCode::GetProp, name), at.line, at.col);
            finish_update(OpCode::SetProp, OpCode::Rot3, at, name);
        } else if (const auto* priv = std::get_if<MemberProp::Private>(&member->prop.v)) {
            load_name(JsStr("#" + std::string(priv->name.text())), at);
            emit(Op::make(OpCode::Dup2));
            emit_at(Op::make(OpCode::GetPrivate), at.line, at.col);
            finish_update(OpCode::SetPrivate, OpCode::Rot4, at, 0);
        } else {
            HV_TRY(compile_expr(*std::get<MemberProp::Computed>(member->prop.v).expr));
            // The key is converted before it is duplicated, so the read and the store use the same
            // result and a conversion with side effects runs once.
            emit(Op::make(OpCode::ToPropertyKey));
            emit(Op::make(OpCode::Dup2));
            emit_at(Op::make(OpCode::GetElem), at.line, at.col);
            finish_update(OpCode::SetElem, OpCode::Rot4, at, 0);
        }
        return {};
    }
    if (const auto* super = target.as<ExprKind::SuperMember>()) {
        // Like members: this and the home object stay below; the old value is read
        // before the store.
        Pos at = prop_pos(super->prop);
        if (const auto* named = std::get_if<MemberProp::Named>(&super->prop.v)) {
            load_name(m_this, target.pos);
            load_name(m_home, target.pos);
            auto name = str_const(named->name);
            emit(Op::make(OpCode::Dup2));
            emit_at(Op::make(OpCode::SuperGet, name), at.line, at.col);
            finish_update(OpCode::SuperSet, OpCode::Rot4, at, name);
            return {};
        }
        // super[k]: with no instruction that copies three values, the converted key and
        // the new value wait in hidden locals; the old value is read before the store.
        HV_TRY(super_elem_read(*std::get<MemberProp::Computed>(super->prop.v).expr, target.pos));
        // The converted old value stays underneath the stepped copy. The store leaves the new
        // value above it, and the Pop at the end uncovers the old one.
        if (!update.prefix) {
            emit(Op::make(OpCode::ToNumeric));
            emit(Op::make(OpCode::Dup));
        }
        emit(Op::make(step));
        super_elem_store(target.pos, at);
        if (!update.prefix)
            emit(Op::make(OpCode::Pop));
        return {};
    }
    return std::unexpected(error_at(target.pos, "Invalid left-hand side expression in postfix operation"));
}

// Assigns to a member or super member and leaves the assigned value, or the old one if a logical
// form short-circuits. The target must be one of these two kinds, which compile_assign checks
// first. The target's operands are compiled once, before the right side, and are copied when the
// old value has to be read.
CompileResult<void> Compiler::compile_member_target(const Expr& target, const AssignOp& op, const Expr& value, Pos pos)
{
    // The object (and key) below; `read` pushes the old value keeping them: a copy of
    // what is below (`copy`), then the read at `at` (or at the current position); `store`
    // writes the value on top; what is below is dropped when a logical form
    // short-circuits (`Swap Pop` for one value, `Rot3 Pop Pop` for two).
    struct Shape {
        // Two values lie below in every form but the named member, which has just the object and
        // switches to Dup. The clean-up of the logical forms tests this field too, so it must
        // reflect the real number of values below.
        OpCode copy = OpCode::Dup2;
        OpCode get = OpCode::Nop;
        // Set for ordinary members only; super reads take whatever position was emitted last.
        std::optional<Pos> at;
        OpCode store = OpCode::Nop;
        std::uint32_t name = 0;
    };
    Shape shape;
    if (const auto* member = target.as<ExprKind::Member>()) {
        HV_TRY(compile_expr(*member->object));
        shape.at = prop_pos(member->prop);
        Pos at = *shape.at;
        if (const auto* named = std::get_if<MemberProp::Named>(&member->prop.v)) {
            shape.name = str_const(named->name);
            shape.store = OpCode::SetProp;
            shape.copy = OpCode::Dup;
            shape.get = OpCode::GetProp;
        } else if (const auto* priv = std::get_if<MemberProp::Private>(&member->prop.v)) {
            load_name(JsStr("#" + std::string(priv->name.text())), at);
            shape.store = OpCode::SetPrivate;
            shape.get = OpCode::GetPrivate;
        } else {
            HV_TRY(compile_expr(*std::get<MemberProp::Computed>(member->prop.v).expr));
            shape.store = OpCode::SetElem;
            // Conversion is needed when the key serves both a read and a store. A plain assignment
            // uses it once and passes it to SetElem as it is.
            if (op.kind != AssignOp::Kind::Plain)
                emit(Op::make(OpCode::ToPropertyKey));
            shape.get = OpCode::GetElem;
        }
    } else {
        const auto* super = target.as<ExprKind::SuperMember>();
        // In this case super_elem_read pushes this and the home object itself; pushing them here
        // as well would leave two stray values under the result.
        bool computed_update = std::holds_alternative<MemberProp::Computed>(super->prop.v) && op.kind != AssignOp::Kind::Plain;
        if (!computed_update) {
            load_name(m_this, target.pos);
            load_name(m_home, target.pos);
        }
        if (const auto* named = std::get_if<MemberProp::Named>(&super->prop.v)) {
            shape.name = str_const(named->name);
            shape.store = OpCode::SuperSet;
            shape.get = OpCode::SuperGet;
        } else {
            const auto& key = *std::get<MemberProp::Computed>(super->prop.v).expr;
            if (op.kind != AssignOp::Kind::Plain) {
                // Read, operate, then store through hidden locals (see compile_update).
                HV_TRY(super_elem_read(key, target.pos));
                if (op.kind == AssignOp::Kind::Compound) {
                    HV_TRY(compile_expr(value));
                    emit_at(Op::make(compound_op(op.op)), pos.line, pos.col);
                    super_elem_store(target.pos, pos);
                    return {};
                }
                // One label is enough: the target's operands wait in locals, so a short-circuit
                // has the old value alone on the stack and nothing to clear away.
                auto end = new_label();
                emit_jump(Op::make(logical_jump(op.logical_op()), end));
                HV_TRY(compile_expr(value));
                super_elem_store(target.pos, pos);
                bind(end);
                return {};
            }
            HV_TRY(compile_expr(key));
            shape.store = OpCode::SuperSetElem;
        }
    }

    auto read = [&] {
        // Without the copy the read would consume the operands that the store still needs.
        emit(Op::make(shape.copy));
        // Named reads carry the name; the others take their operands from the stack.
        std::uint32_t operand = shape.get == OpCode::GetProp || shape.get == OpCode::SuperGet ? shape.name : 0;
        if (shape.at)
            emit_at(Op::make(shape.get, operand), shape.at->line, shape.at->col);
        else
            emit(Op::make(shape.get, operand));
    };
    switch (op.kind) {
    case AssignOp::Kind::Plain:
        HV_TRY(compile_expr(value));
        emit_at(Op::make(shape.store, shape.name), pos.line, pos.col);
        return {};
    case AssignOp::Kind::Compound:
        // For `o.x += 2` with o.x at 3 the stack goes o, then o 3, then o 3 2, then o 5, and the
        // store leaves 5. The old value is read before the right side runs, so changes made there
        // do not affect it.
        read();
        HV_TRY(compile_expr(value));
        emit_at(Op::make(compound_op(op.op)), pos.line, pos.col);
        emit_at(Op::make(shape.store, shape.name), pos.line, pos.col);
        return {};
    case AssignOp::Kind::LogicalCompound: {
        // Two labels, because the paths differ in what is on the stack. After a store just the
        // result is left, and the Jump skips the clean-up; after a short-circuit the operands
        // still lie below the old value.
        auto shorted = new_label();
        auto end = new_label();
        read();
        emit_jump(Op::make(logical_jump(op.logical_op()), shorted));
        HV_TRY(compile_expr(value));
        emit_at(Op::make(shape.store, shape.name), pos.line, pos.col);
        emit_jump(Op::make(OpCode::Jump, end));
        bind(shorted);
        if (shape.copy == OpCode::Dup) {
            // The stack is o old here; Swap brings the object to the top and Pop removes it.
            emit(Op::make(OpCode::Swap));
            emit(Op::make(OpCode::Pop));
        } else {
            // The stack is o k old here; Rot3 moves the old value to the bottom, and the two Pops
            // remove the key and the object.
            emit(Op::make(OpCode::Rot3));
            emit(Op::make(OpCode::Pop));
            emit(Op::make(OpCode::Pop));
        }
        bind(end);
        return {};
    }
    }
    HV_UNREACHABLE("unknown assignment kind");
}

// Compiles an assignment as an expression, so the assigned value is left on the stack besides
// being stored. Names are handled here, members by compile_member_target, and patterns by
// bind_pattern.
CompileResult<void> Compiler::compile_assign(const AssignOp& op, const Pattern& target, const Expr& value, Pos pos)
{
    if (const auto* ident = std::get_if<Pattern::Ident>(&target.v)) {
        switch (op.kind) {
        case AssignOp::Kind::Plain:
            HV_TRY(compile_expr_named(value, ident->name));
            // store_name consumes a value, so a copy is made to remain as the result.
            emit(Op::make(OpCode::Dup));
            store_name(ident->name, pos, false);
            return {};
        case AssignOp::Kind::Compound:
            // Loaded before the right side is compiled: in `x += f()` the value of x from before
            // the call is used, even if f changes x.
            load_name(ident->name, ident->pos);
            HV_TRY(compile_expr(value));
            emit_at(Op::make(compound_op(op.op)), pos.line, pos.col);
            emit(Op::make(OpCode::Dup));
            store_name(ident->name, pos, false);
            return {};
        case AssignOp::Kind::LogicalCompound: {
            auto end = new_label();
            load_name(ident->name, ident->pos);
            // On a short-circuit the old value is the result and the store is skipped altogether.
            // Nothing lies below it, so no clean-up is needed.
            emit_jump(Op::make(logical_jump(op.logical_op()), end));
            HV_TRY(compile_expr_named(value, ident->name));
            emit(Op::make(OpCode::Dup));
            store_name(ident->name, pos, false);
            bind(end);
            return {};
        }
        }
    }
    if (const auto* expr = std::get_if<Pattern::Expr>(&target.v)) {
        const Expr& t = expr->expr;
        if (t.is<ExprKind::Member>() || t.is<ExprKind::SuperMember>())
            return compile_member_target(t, op, value, pos);
        return std::unexpected(error_at(t.pos, "Invalid left-hand side in assignment"));
    }
    // Object and array patterns (plain assignment only).
    HV_TRY(compile_expr(value));
    // One copy is taken apart by the pattern; the other is the value of the whole assignment.
    emit(Op::make(OpCode::Dup));
    // Set after the value is compiled, since a destructuring assignment inside the value would
    // overwrite this shared field, and directly before bind_pattern, which compiles the pattern.
    m_source = DestructureSource { DestructureSource::State::Text, pos, expr_text(value) };
    return bind_pattern(target, false);
}

CompileResult<void> Compiler::compile_super_call(const ExprKind::SuperCall& call, const Expr& expr)
{
    // 1. The parent constructor and new.target.
    load_name(JsStr("%fn"), expr.pos);
    // Both are looked up as bindings under reserved names, which lets an arrow function inside the
    // constructor reach them through its captures.
    load_name(JsStr("new.target"), expr.pos);

    // 2. The arguments and the call.
    bool any_spread = false;
    // The same choice as in compile_call_args, repeated because super calls carry neither a
    // receiver nor an expression text.
    for (const auto& arg : call.args)
        any_spread = any_spread || std::holds_alternative<ArrElem::Spread>(arg.v);
    if (!any_spread) {
        for (const auto& arg : call.args)
            HV_TRY(compile_expr(std::get<ArrElem::Item>(arg.v).expr));
        emit_at(Op::make(OpCode::SuperCall, static_cast<std::uint32_t>(call.args.size())), expr.pos.line,
                expr.pos.col);
    } else {
        HV_TRY(compile_spread_args(call.args, expr.pos));
        emit_at(Op::make(OpCode::SuperCallSpread), expr.pos.line, expr.pos.col);
    }

    // 3. The new this binding.
    auto r = resolve_in(m_depth - 1, "this");
    if (r.where == Resolution::Where::Local)
        emit_at(Op::make(OpCode::BindThis, r.index, 0), expr.pos.line, expr.pos.col);
    else if (r.where == Resolution::Where::Captured)
        emit_at(Op::make(OpCode::BindThis, r.index, 1), expr.pos.line, expr.pos.col);
    else
        emit_at(Op::make(OpCode::Nop), expr.pos.line, expr.pos.col);

    // 4. A constructor with instance members initializes them as soon as the parent
    //    constructor has returned (also from an arrow inside it).
    for (std::size_t level = m_depth; level-- > 0;) {
        // Arrow functions are passed over to reach the function whose this they share. With a
        // program at 0, a constructor at 1 and an arrow at 2, the search starts at 2, skips it and
        // tests 1. It stops at the first function that is not an arrow, so members of an outer
        // class are not initialized by mistake.
        if (m_states[level].kind == FnKind::Arrow)
            continue;
        if (m_states[level].has_fields)
            emit_run_fields();
        break;
    }
    return {};
}

// Dispatches on the node kind. Branches that succeed must leave one value more than they found,
// which the other methods count on when they emit instructions with fixed operand counts. After an
// error the instructions emitted so far stay in the state, and the error is passed up to the
// caller.
CompileResult<void> Compiler::compile_expr(const Expr& expr)
{
    Pos at = expr.pos;
    return std::visit(
        [&](const auto& k) -> CompileResult<void> {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, ExprKind::Num>) {
                emit_at(Op::num(k.value), at.line, at.col);
            } else if constexpr (std::is_same_v<K, ExprKind::Str>) {
                emit_at(Op::make(OpCode::Const, str_const(k.value)), at.line, at.col);
            } else if constexpr (std::is_same_v<K, ExprKind::BigInt>) {
                // The digits are read in base 10; if they do not parse, a default BigInt is
                // stored. add_const does not search for an equal constant, so repeated literals
                // get separate entries, unlike strings.
                auto value = BigInt::parse_digits(k.digits.text(), 10);
                emit_at(Op::make(OpCode::Const, add_const(Value::bigint(value ? std::move(*value) : BigInt {}))),
                        at.line, at.col);
            } else if constexpr (std::is_same_v<K, ExprKind::Bool>) {
                emit_at(Op::make(k.value ? OpCode::True : OpCode::False), at.line, at.col);
            } else if constexpr (std::is_same_v<K, ExprKind::Null>) {
                emit_at(Op::make(OpCode::Null), at.line, at.col);
            } else if constexpr (std::is_same_v<K, ExprKind::Regex>) {
                emit_at(Op::make(OpCode::RegExp, str_const(k.pattern), str_const(k.flags)), at.line,
                        at.col);
            } else if constexpr (std::is_same_v<K, ExprKind::Ident>) {
                load_name(k.name, at);
            } else if constexpr (std::is_same_v<K, ExprKind::This>) {
                load_name(m_this, at);
            } else if constexpr (std::is_same_v<K, ExprKind::NewTarget>) {
                load_name(JsStr("new.target"), at);
            } else if constexpr (std::is_same_v<K, ExprKind::ImportMeta>) {
                emit_at(Op::make(OpCode::ImportMeta), at.line, at.col);
            } else if constexpr (std::is_same_v<K, ExprKind::ImportCall>) {
                HV_TRY(compile_expr(*k.specifier));
                emit_at(Op::make(OpCode::DynImport), at.line, at.col);
            } else if constexpr (std::is_same_v<K, ExprKind::Function>) {
                auto child = HV_TRY(compile_function(*k.func, std::nullopt));
                emit_at(Op::make(OpCode::Closure, child), at.line, at.col);
            } else if constexpr (std::is_same_v<K, ExprKind::Class>) {
                return compile_class(*k.cls, std::nullopt);
            } else if constexpr (std::is_same_v<K, ExprKind::Await>) {
                HV_TRY(compile_expr(*k.arg));
                emit_at(Op::make(OpCode::Await), at.line, at.col);
            } else if constexpr (std::is_same_v<K, ExprKind::PrivateIn>) {
                // Here the key is pushed first and the object above it, following the source order
                // of `#x in obj`; the private reads have them the other way round.
                load_name(JsStr("#" + std::string(k.name.text())), at);
                HV_TRY(compile_expr(*k.right));
                emit_at(Op::make(OpCode::HasPrivate), at.line, at.col);
            } else if constexpr (std::is_same_v<K, ExprKind::Seq>) {
                for (std::size_t i = 0; i < k.items.size(); ++i) {
                    HV_TRY(compile_expr(k.items[i]));
                    // Every value but the last is dropped, so `(a, b, c)` emits two Pops and
                    // leaves c.
                    if (i + 1 < k.items.size())
                        emit(Op::make(OpCode::Pop));
                }
            } else if constexpr (std::is_same_v<K, ExprKind::CoverInit>) {
                // `{ a = 1 }` has a meaning only as a destructuring pattern; a node of this kind
                // that gets here stands in an ordinary expression and is a syntax error.
                return std::unexpected(error_at(at, "Invalid shorthand property initializer"));
            } else if constexpr (std::is_same_v<K, ExprKind::Template>) {
                return compile_template(k, expr);
            } else if constexpr (std::is_same_v<K, ExprKind::Array>) {
                // When all elements are simple values they are pushed together and gathered by one
                // instruction, so `[1, 2, 3]` ends with NewArray 3. A hole or a spread makes that
                // count unusable, and the array is then grown element by element.
                bool plain = true;
                for (const auto& elem : k.elems)
                    plain = plain && std::holds_alternative<ArrElem::Item>(elem.v);
                if (plain) {
                    for (const auto& elem : k.elems)
                        HV_TRY(compile_expr(std::get<ArrElem::Item>(elem.v).expr));
                    emit_at(Op::make(OpCode::NewArray, static_cast<std::uint32_t>(k.elems.size())), at.line, at.col);
                    return {};
                }
                emit_at(Op::make(OpCode::NewArray, 0), at.line, at.col);
                for (const auto& elem : k.elems) {
                    if (const auto* item = std::get_if<ArrElem::Item>(&elem.v)) {
                        HV_TRY(compile_expr(item->expr));
                        emit(Op::make(OpCode::ArrayPush));
                    } else if (const auto* spread = std::get_if<ArrElem::Spread>(&elem.v)) {
                        HV_TRY(compile_expr(spread->expr));
                        // The text of the spread expression is stored with the instruction, at
                        // that expression's own position.
                        emit_at(Op::make(OpCode::ArraySpread, str_const(expr_text(spread->expr))),
                                spread->expr.pos.line, spread->expr.pos.col);
                    } else {
                        emit(Op::make(OpCode::ArrayHole));
                    }
                }
            } else if constexpr (std::is_same_v<K, ExprKind::Object>) {
                return compile_object(k, expr);
            } else if constexpr (std::is_same_v<K, ExprKind::Unary>) {
                return compile_unary(k, expr);
            } else if constexpr (std::is_same_v<K, ExprKind::Update>) {
                return compile_update(k, expr);
            } else if constexpr (std::is_same_v<K, ExprKind::Binary> || std::is_same_v<K, ExprKind::Logical>) {
                return compile_operators(expr);
            } else if constexpr (std::is_same_v<K, ExprKind::Assign>) {
                return compile_assign(k.op, *k.target, *k.value, at);
            } else if constexpr (std::is_same_v<K, ExprKind::Conditional>) {
                auto otherwise = new_label();
                auto end = new_label();
                HV_TRY(compile_expr(*k.test));
                // This jump drops the tested value on both paths, unlike the Keep forms, so each
                // arm starts with the same stack and adds its single value.
                emit_jump(Op::make(OpCode::JumpIfFalse, otherwise));
                HV_TRY(compile_expr(*k.cons));
                emit_jump(Op::make(OpCode::Jump, end));
                bind(otherwise);
                HV_TRY(compile_expr(*k.alt));
                bind(end);
            } else if constexpr (std::is_same_v<K, ExprKind::Call> || std::is_same_v<K, ExprKind::Member>
                                 || std::is_same_v<K, ExprKind::TaggedTemplate>) {
                return compile_chain(expr, false, nullptr);
            } else if constexpr (std::is_same_v<K, ExprKind::New>) {
                auto text = str_const(expr_text(*k.callee));
                HV_TRY(compile_expr(*k.callee));
                // `new` has no receiver, so the flag is false and the method forms are filled with
                // the same instructions.
                return compile_call_args(k.args, false, at, text, OpCode::New, OpCode::New, OpCode::NewSpread,
                                         OpCode::NewSpread);
            } else if constexpr (std::is_same_v<K, ExprKind::OptChain>) {
                // Optional accesses inside the chain jump to this label after clearing their
                // operands, so it is reached with nothing of the chain on the stack and Undef
                // supplies the one value. The normal path already holds its value and must jump
                // over that Undef. Nested chains push labels of their own, which is why accesses
                // use the innermost.
                auto shorted = new_label();
                state().opt_chain.push_back(shorted);
                auto done = compile_expr(*k.chain);
                // Popped before the error check, so a failed chain leaves no label behind for
                // later accesses.
                state().opt_chain.pop_back();
                HV_TRY(std::move(done));
                auto end = new_label();
                emit_jump(Op::make(OpCode::Jump, end));
                bind(shorted);
                emit(Op::make(OpCode::Undef));
                bind(end);
            } else if constexpr (std::is_same_v<K, ExprKind::Yield>) {
                if (!k.delegate) {
                    // A bare `yield` still needs an operand, so undefined is pushed for it.
                    if (k.arg)
                        HV_TRY(compile_expr(*k.arg));
                    else
                        emit(Op::make(OpCode::Undef));
                    emit_at(Op::make(OpCode::Yield), at.line, at.col);
                    return {};
                }
                HV_TRY(compile_expr(*k.arg));
                auto text = str_const(expr_text(*k.arg));
                // Delegation in an async generator asks for an async iterator, elsewhere for an
                // ordinary one; the choice depends on the function being compiled and not on the
                // operand.
                emit_at(Op::make(state().is_async ? OpCode::GetAsyncIter : OpCode::GetIter, text), at.line, at.col);
                emit_at(Op::make(OpCode::Undef), at.line, at.col);
                emit_at(Op::make(OpCode::YieldStar, 0), at.line, at.col);
            } else if constexpr (std::is_same_v<K, ExprKind::SuperMember>) {
                load_name(m_this, at);
                load_name(m_home, at);
                if (const auto* named = std::get_if<MemberProp::Named>(&k.prop.v)) {
                    emit_at(Op::make(OpCode::SuperGet, str_const(named->name)), named->pos.line,
                            named->pos.col);
                } else {
                    const auto& key = *std::get<MemberProp::Computed>(k.prop.v).expr;
                    // Compiled after this and the home object are loaded, so the key ends on top,
                    // where SuperGetElem expects it.
                    HV_TRY(compile_expr(key));
                    emit_at(Op::make(OpCode::SuperGetElem), key.pos.line, key.pos.col);
                }
            } else if constexpr (std::is_same_v<K, ExprKind::SuperCall>) {
                return compile_super_call(k, expr);
            } else {
                // The condition depends on K, so it fails only when a node kind reaches this
                // branch. Adding an expression kind without handling it above thus stops the
                // build.
                static_assert(sizeof(K) == 0, "unhandled expression kind");
            }
            return {};
        },
        expr.kind);
}

} // namespace hv::jsvm
