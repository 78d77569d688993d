// Statements: blocks and their scopes, conditionals, the loop forms with per-iteration
// bindings, labels, break and continue through finally blocks and open iterators,
// return, throw, try, switch, with, and completion values.
#include "hv/jsvm/compiler.hpp"

#include <algorithm>

#include "hv/base/try.hpp"

namespace hv::jsvm {

using namespace ast;

namespace {

// Lowers statement nodes to bytecode for a stack machine. compile_stmt dispatches on the node kind
// and the helpers recurse back into it for nested bodies. Control flow rests on state().blocks, a
// stack of the constructs open at the current point: each construct pushes an entry before
// compiling its body and pops it afterwards, and break, continue and return read those entries to
// decide which cleanup to emit. Entries therefore have to mirror what the running code holds on
// its value and handler stacks. Scopes nest alongside, and m_source passes a destructured value's
// description to the pattern binding.
bool declares_lexically(const Stmt& stmt)
{
    if (const auto* decl = stmt.as<StmtKind::VarDecl>())
        return decl->kind != DeclKind::Var;
    return stmt.is<StmtKind::FuncDecl>() || stmt.is<StmtKind::ClassDecl>();
}

BKind lexical_kind(DeclKind kind) { return kind == DeclKind::Const ? BKind::Const : BKind::Let; }

} // namespace

CompileResult<void> Compiler::compile_block(const std::vector<Stmt>& stmts)
{
    // Only the block's direct statements count, since nested blocks test their own. A block such
    // as { var a; f(); } gets no scope at all.
    bool scoped = std::any_of(stmts.begin(), stmts.end(), declares_lexically);
    if (scoped) {
        push_scope();
        // Hoisting has to precede the statements: compile_stmt emits nothing for a function
        // declaration, so a function has to exist before the first statement that might call it.
        HV_TRY(hoist_block(stmts, false));
    }
    for (const auto& stmt : stmts)
        HV_TRY(compile_stmt(stmt));
    if (scoped)
        pop_scope();
    return {};
}

// Leaves the value stack as it found it. The two shortcuts consume their value in the store
// itself; everything else, such as a.b++ or a compound assignment, leaves one value that the final
// Pop removes.
CompileResult<void> Compiler::compile_expr_stmt(const Expr& expr)
{
    // Updates and plain assignments of a name need no value left behind.
    if (const auto* update = expr.as<ExprKind::Update>()) {
        // Prefix and postfix forms compile alike here, because the old value that would tell them
        // apart is discarded.
        if (const auto* ident = update->arg->as<ExprKind::Ident>()) {
            load_name(ident->name, update->arg->pos);
            emit(Op::make(update->increment ? OpCode::Inc : OpCode::Dec));
            store_name(ident->name, update->arg->pos, false);
            return {};
        }
    }
    if (const auto* assign = expr.as<ExprKind::Assign>(); assign && assign->op.kind == AssignOp::Kind::Plain) {
        if (const auto* ident = std::get_if<Pattern::Ident>(&assign->target->v)) {
            // Passing the target's name lets an anonymous function take it, so f = function () {}
            // produces a function named "f". Destructuring targets have no single name and use the
            // general path.
            HV_TRY(compile_expr_named(*assign->value, ident->name));
            store_name(ident->name, expr.pos, false);
            return {};
        }
    }
    HV_TRY(compile_expr(expr));
    emit(Op::make(OpCode::Pop));
    return {};
}

// Each initializer's value goes on the stack and bind_pattern consumes it. set_source is true for
// a declaration statement and false for a for-loop head, which leaves m_source untouched.
CompileResult<void> Compiler::compile_var_decl(DeclKind kind, const std::vector<Declarator>& decls, bool set_source)
{
    for (const auto& decl : decls) {
        if (decl.init) {
            std::optional<JsStr> name;
            if (const auto* ident = std::get_if<Pattern::Ident>(&decl.target.v))
                name = ident->name;
            HV_TRY(compile_expr_named(*decl.init, name));
            // Only a destructuring target reads the text of the value.
            if (set_source)
                m_source = DestructureSource { DestructureSource::State::Text, decl.pos,
                                               name ? std::string() : expr_text(*decl.init) };
        } else {
            // A var without initializer must not write anything: after var x = 1; var x; the
            // variable still holds 1.
            if (kind == DeclKind::Var)
                continue;
            // Unlike var, let x; is a real store of undefined, so inside a loop body x starts as
            // undefined on each pass rather than keeping the previous value.
            emit(Op::make(OpCode::Undef));
            if (set_source)
                m_source = DestructureSource { DestructureSource::State::None, decl.pos, {} };
        }
        HV_TRY(bind_pattern(decl.target, true));
    }
    return {};
}

// Declares every name a pattern binds, so { a, b: [c] } yields a and c, without giving them
// values; the caller emits the binding afterwards. When slots is given, the new slots are appended
// to it, which is how compile_for learns what to copy between iterations.
CompileResult<void> Compiler::declare_lexical(const Pattern& target, DeclKind kind, std::vector<std::uint32_t>* slots)
{
    ScratchPool<std::pair<JsStr, Pos>>::Lease names(m_name_lists);
    pattern_names(target, *names);
    for (const auto& [name, pos] : *names) {
        auto slot = HV_TRY(declare(name, lexical_kind(kind), pos));
        emit(Op::make(OpCode::DeclLet, slot));
        if (slots)
            slots->push_back(slot);
    }
    return {};
}

CompileResult<void> Compiler::compile_loop_body(const Stmt& body, FBlock block, const ForHead* left)
{
    // The block is open while the iteration value is bound (for-in and for-of) and the
    // body runs; a scope pushed for the binding closes with it.
    state().blocks.push_back(std::move(block));
    bool scoped = false;
    // Starts out as success, so a loop without a left side goes straight to its body. An error
    // from the binding or the body is held here until the scope and block entry have been popped,
    // and only then returned.
    CompileResult<void> done;
    if (left) {
        auto bound = bind_for_left(*left);
        if (bound)
            scoped = *bound;
        else
            done = std::unexpected(bound.error());
    }
    if (done)
        done = compile_stmt(body);
    if (scoped)
        pop_scope();
    state().blocks.pop_back();
    return done;
}

// The emitted order is init, top: test, body, next: cell copies and update, jump to top, end. A
// continue lands on next rather than top, otherwise it would skip the update.
CompileResult<void> Compiler::compile_for(const StmtKind::For& loop, std::vector<JsStr> labels)
{
    // 1. The head's declarations; let and const get a scope and per-iteration copies.
    bool scoped = false;
    ScratchPool<std::uint32_t>::Lease slot_list(m_slot_lists);
    auto& slots = *slot_list;
    if (loop.init) {
        if (const auto* decl = std::get_if<ForInit::Decl>(&loop.init->v)) {
            if (decl->kind != DeclKind::Var) {
                push_scope();
                scoped = true;
                // All declarators are declared before any initializer is compiled, so in for (let
                // a = b, b = 1;;) the first b already means the loop's own b and not an outer one.
                for (const auto& d : decl->decls)
                    HV_TRY(declare_lexical(d.target, decl->kind, &slots));
            }
            HV_TRY(compile_var_decl(decl->kind, decl->decls, false));
        } else {
            HV_TRY(compile_expr_stmt(std::get<ForInit::Expr>(loop.init->v).expr));
        }
    }

    // 2. and 3. The test.
    auto top = new_label();
    auto next = new_label();
    auto end = new_label();
    bind(top);
    // Without a test no exit jump is emitted, and the loop ends only through a break, a return or
    // an exception.
    if (loop.test) {
        set_pending_pos(loop.test->pos);
        HV_TRY(compile_expr(*loop.test));
        emit_jump(Op::make(OpCode::JumpIfFalse, end));
    }

    // 4. The body.
    HV_TRY(compile_loop_body(*loop.body, FBlock { FBlock::Kind::Loop, FBlock::LoopKind::Plain, std::move(labels), end, next, 0 }));

    // 5. Fresh cells for the next iteration, then 6. the update.
    bind(next);
    // The copy has to come before the update. With for (let i = 0; i < 3; i++) fs.push(() => i),
    // the closures keep 0, 1 and 2; updating first would change the cell the closure had just
    // captured, giving 1, 2 and 3. For var heads the list is empty and all iterations share one
    // variable.
    for (auto slot : slots)
        emit(Op::make(OpCode::CopyCell, slot));
    if (loop.update) {
        set_pending_pos(loop.update->pos);
        HV_TRY(compile_expr_stmt(*loop.update));
    }

    // 7. Back to the test.
    emit_jump(Op::make(OpCode::Jump, top));
    bind(end);
    if (scoped)
        pop_scope();
    return {};
}

// Binds the iteration value on top of the stack to the loop's left side. The result tells
// compile_loop_body whether a scope was pushed here that it must pop after the body.
CompileResult<bool> Compiler::bind_for_left(const ForHead& left)
{
    m_source = DestructureSource { DestructureSource::State::None, state().cur_pos, {} };
    if (const auto* target = std::get_if<ForHead::Target>(&left.v)) {
        HV_TRY(bind_pattern(target->target, false));
        return false;
    }
    const auto& decl = std::get<ForHead::Decl>(left.v);
    if (decl.kind == DeclKind::Var) {
        HV_TRY(bind_pattern(decl.target, true));
        return false;
    }
    // This code sits inside the loop, so the declarations run again on each pass. That is why no
    // slots are collected and no CopyCell is needed, unlike in compile_for.
    push_scope();
    HV_TRY(declare_lexical(decl.target, decl.kind, nullptr));
    m_source = DestructureSource { DestructureSource::State::None, state().cur_pos, {} };
    HV_TRY(bind_pattern(decl.target, true));
    return true;
}

CompileResult<void> Compiler::compile_for_in(const StmtKind::ForIn& loop, std::vector<JsStr> labels)
{
    // 1. The enumerator replaces the object.
    HV_TRY(compile_expr(loop.right));
    emit(Op::make(OpCode::ForInPrep));

    // 2. to 4. Each key bound, then the body.
    auto top = new_label();
    auto exit = new_label();
    auto done = new_label();
    bind(top);
    emit_jump(Op::make(OpCode::ForInNext, done));
    HV_TRY(compile_loop_body(*loop.body, FBlock { FBlock::Kind::Loop, FBlock::LoopKind::Enumerator, std::move(labels), exit, top, 0 }, loop.left.get()));

    // 5. Exhausted or left: drop the enumerator.
    emit_jump(Op::make(OpCode::Jump, top));
    // Both ways out arrive with just the enumerator left on the stack, so exhaustion and break
    // share one Pop. The block's continue label is top, where the next key is fetched.
    bind(exit);
    bind(done);
    emit(Op::make(OpCode::Pop));
    return {};
}

CompileResult<void> Compiler::compile_for_of(const StmtKind::ForOf& loop, std::vector<JsStr> labels)
{
    // 1. The iterator (two stack entries).
    HV_TRY(compile_expr(loop.right));
    emit_at(Op::make(loop.is_await ? OpCode::GetAsyncIter : OpCode::GetIter, str_const(expr_text(loop.right))),
            loop.right.pos.line, loop.right.pos.col);

    // 2. and 3. A handler closes the iterator when the loop is left abruptly.
    auto handler = new_label();
    auto top = new_label();
    auto next = new_label();
    auto exit = new_label();
    auto done = new_label();
    auto end = new_label();
    // Entered only after the iterator exists, so a failure to obtain one does not reach a handler
    // that would try to close it. The operand 1 is also used for finally handlers, while catch
    // handlers get 0; loops over iterators and finally blocks are likewise the two constructs that
    // make a return emit ReturnUnwind.
    emit_jump(Op::make(OpCode::EnterTry, handler, 1));

    // 4. The next value.
    bind(top);
    if (loop.is_await) {
        emit(Op::make(OpCode::AsyncIterNext));
        emit(Op::make(OpCode::Await));
        emit_jump(Op::make(OpCode::IterResult, done));
        emit(Op::make(OpCode::Await));
    } else {
        emit_jump(Op::make(OpCode::IterNext, done));
    }

    // 5. and 6. Bound, then the body.
    HV_TRY(compile_loop_body(*loop.body, FBlock { FBlock::Kind::Loop, FBlock::LoopKind::Iterator, std::move(labels), exit, next, 0 }, loop.left.get()));

    // 7. to 11. Continue, break (closes the iterator), done (drops it), the handler.
    bind(next);
    emit_jump(Op::make(OpCode::Jump, top));
    bind(exit);
    // The handler is removed before the iterator is closed, so an error raised by closing goes to
    // the surrounding handler instead of back into this loop's own.
    emit(Op::make(OpCode::ExitTry));
    emit(Op::make(OpCode::IterClose));
    emit_jump(Op::make(OpCode::Jump, end));
    bind(done);
    // An exhausted iterator is not closed: its two stack entries are simply dropped.
    emit(Op::make(OpCode::ExitTry));
    emit(Op::make(OpCode::Pop));
    emit(Op::make(OpCode::Pop));
    emit_jump(Op::make(OpCode::Jump, end));
    bind(handler);
    emit(Op::make(OpCode::IterCloseCompletion));
    bind(end);
    return {};
}

CompileResult<void> Compiler::compile_labeled_or_loop(const Stmt& stmt, std::vector<JsStr> labels)
{
    // Consecutive labels gather into one list, walked without recursion.
    const Stmt* body = &stmt;
    // For a: b: for (...) the list becomes [a, b] and goes onto the loop's own block entry, so
    // continue a and continue b both find a loop. Wrapping the loop in separate label entries
    // would leave continue without a target, since compile_break accepts only loops for it.
    while (const auto* labeled = body->as<StmtKind::Labeled>()) {
        labels.push_back(labeled->label);
        body = labeled->body.get();
    }
    set_pos(body->pos);
    set_pending_pos(body->pos);
    if (const auto* loop = body->as<StmtKind::For>())
        return compile_for(*loop, std::move(labels));
    if (const auto* loop = body->as<StmtKind::ForIn>())
        return compile_for_in(*loop, std::move(labels));
    if (const auto* loop = body->as<StmtKind::ForOf>())
        return compile_for_of(*loop, std::move(labels));
    if (const auto* loop = body->as<StmtKind::While>()) {
        auto top = new_label();
        auto end = new_label();
        bind(top);
        HV_TRY(compile_expr(loop->test));
        emit_jump(Op::make(OpCode::JumpIfFalse, end));
        // The continue label is top, because repeating the test is all that a while loop does
        // between passes.
        HV_TRY(compile_loop_body(*loop->body, FBlock { FBlock::Kind::Loop, FBlock::LoopKind::Plain, std::move(labels), end, top, 0 }));
        emit_jump(Op::make(OpCode::Jump, top));
        bind(end);
        return {};
    }
    if (const auto* loop = body->as<StmtKind::DoWhile>()) {
        auto top = new_label();
        // A continue in a do-while must still evaluate the test, so it needs a label of its own
        // after the body; jumping to top would repeat the body unconditionally.
        auto next = new_label();
        auto end = new_label();
        bind(top);
        HV_TRY(compile_loop_body(*loop->body, FBlock { FBlock::Kind::Loop, FBlock::LoopKind::Plain, std::move(labels), end, next, 0 }));
        bind(next);
        set_pending_pos(loop->test.pos);
        HV_TRY(compile_expr(loop->test));
        emit_jump(Op::make(OpCode::JumpIfTrue, top));
        bind(end);
        return {};
    }
    auto end = new_label();
    // The zero continue label is never read, because compile_break does not match a Label entry
    // for continue. The body is neither a loop nor labelled at this point, so compile_stmt will
    // not come back here with the same statement.
    state().blocks.push_back(FBlock { FBlock::Kind::Label, FBlock::LoopKind::Plain, std::move(labels), end, 0, 0 });
    auto done = compile_stmt(*body);
    state().blocks.pop_back();
    HV_TRY(std::move(done));
    bind(end);
    return {};
}

// Works in two passes over the open blocks: find the target first, so that an illegal statement
// emits no code, then emit the cleanup of everything inside the target, and finally jump. The
// target itself is not cleaned up here, because the code at its break label does that, and a
// continue still needs its iterator or enumerator.
CompileResult<void> Compiler::compile_break(const std::optional<JsStr>& label, bool is_continue, Pos pos)
{
    // 1. The target, innermost first.
    auto& blocks = state().blocks;
    std::optional<std::size_t> target;
    for (std::size_t i = blocks.size(); i-- > 0;) {
        const auto& block = blocks[i];
        bool named = label && std::find(block.labels.begin(), block.labels.end(), *label) != block.labels.end();
        bool hit = false;
        switch (block.kind) {
        case FBlock::Kind::Loop:
            hit = !label || named;
            break;
        case FBlock::Kind::Switch:
            // A switch is matched only by an unlabelled break. For a: switch (...) the label lives
            // on a separate Label entry around the switch, so break a crosses the switch and pops
            // its discriminant on the way.
            hit = !label && !is_continue;
            break;
        case FBlock::Kind::Label:
            hit = named && !is_continue;
            break;
        case FBlock::Kind::Try:
        case FBlock::Kind::Finally:
            break;
        }
        if (hit) {
            target = i;
            break;
        }
    }
    if (!target)
        return std::unexpected(error_at(pos, is_continue ? "Illegal continue statement" : "Illegal break statement"));

    // 2. The exit code of every block crossed, innermost first.
    for (std::size_t i = blocks.size(); i-- > *target + 1;) {
        const auto block = state().blocks[i];
        switch (block.kind) {
        case FBlock::Kind::Loop:
            if (block.loop == FBlock::LoopKind::Iterator) {
                emit(Op::make(OpCode::ExitTry));
                emit(Op::make(OpCode::IterClose));
            } else if (block.loop == FBlock::LoopKind::Enumerator) {
                emit(Op::make(OpCode::Pop));
            }
            break;
        case FBlock::Kind::Switch:
            emit(Op::make(OpCode::Pop));
            break;
        case FBlock::Kind::Label:
            break;
        case FBlock::Kind::Try:
            emit(Op::make(OpCode::ExitTry));
            break;
        case FBlock::Kind::Finally: {
            // The finally code runs as a jump completion (3) returning to R.
            emit(Op::make(OpCode::ExitTry));
            auto back = new_label();
            // Entry to finally code expects a value with a kind above it, so the return address
            // takes the value's place and 3 the kind's. In for (x of xs) { try { break; } finally
            // { f(); } } the break removes the handler, runs f(), resumes at back, and then jumps
            // to the loop's exit, which closes the iterator.
            emit_jump(Op::make(OpCode::PushPc, back));
            emit(Op::num(3));
            emit_jump(Op::make(OpCode::Jump, block.finally_label));
            bind(back);
            break;
        }
        }
    }

    // 3. The jump.
    const auto& hit = state().blocks[*target];
    emit_jump(Op::make(OpCode::Jump, is_continue ? hit.continue_label : hit.break_label));
    return {};
}

// Entered with the thrown value on top of the stack, which has to be consumed either way: by Pop
// when the clause has no parameter, or by the binding. The parameter's scope encloses the one the
// handler block may open for itself.
CompileResult<void> Compiler::compile_catch(const StmtKind::Try& stmt)
{
    push_scope();
    if (!stmt.param) {
        emit(Op::make(OpCode::Pop));
    } else {
        HV_TRY(declare_lexical(*stmt.param, DeclKind::Let, nullptr));
        HV_TRY(bind_top(*stmt.param, state().cur_pos, std::nullopt));
    }
    HV_TRY(compile_block(*stmt.handler));
    pop_scope();
    return {};
}

CompileResult<void> Compiler::compile_try(const StmtKind::Try& stmt)
{
    auto protect = [&](FBlock block, const std::vector<Stmt>& body) -> CompileResult<void> {
        state().blocks.push_back(std::move(block));
        auto done = compile_block(body);
        state().blocks.pop_back();
        return done;
    };
    // try { B } catch (p) { H }: the block under a handler, the clause after it.
    auto try_catch = [&]() -> CompileResult<void> {
        auto handler = new_label();
        auto end = new_label();
        emit_jump(Op::make(OpCode::EnterTry, handler, 0));
        // The Try entry covers the protected block only. It is gone before the catch clause is
        // compiled, so a break inside the clause does not emit an ExitTry for a handler that is no
        // longer active.
        HV_TRY(protect(FBlock { FBlock::Kind::Try }, stmt.block));
        emit(Op::make(OpCode::ExitTry));
        emit_jump(Op::make(OpCode::Jump, end));
        bind(handler);
        HV_TRY(compile_catch(stmt));
        bind(end);
        return {};
    };
    if (!stmt.finalizer)
        return try_catch();

    // With finally: the completion's kind and value are kept in two hidden locals while
    // the finally code runs; normal completion enters it with (undefined, 0).
    auto kind_slot = state().new_slot(JsStr("%kind"));
    auto value_slot = state().new_slot(JsStr("%val"));
    auto finally = new_label();
    emit_jump(Op::make(OpCode::EnterTry, finally, 1));
    FBlock block { FBlock::Kind::Finally };
    block.finally_label = finally;
    state().blocks.push_back(block);
    // The whole try/catch is compiled under the finally handler, so an exception thrown by the
    // catch clause also runs the finally code.
    auto done = stmt.handler ? try_catch() : compile_block(stmt.block);
    state().blocks.pop_back();
    HV_TRY(std::move(done));
    emit(Op::make(OpCode::ExitTry));
    emit(Op::make(OpCode::Undef));
    emit(Op::num(0));
    bind(finally);
    // All paths meet here with the value below and the kind on top, so the kind is stored first.
    // Swapping these two lines would exchange them for each way in.
    emit(Op::make(OpCode::Init, kind_slot));
    emit(Op::make(OpCode::Init, value_slot));
    // The Finally entry is already popped, so a break or return written in the finalizer does not
    // run it again. As the pending completion sits in locals and not on the stack, such a jump can
    // abandon it with nothing to pop.
    HV_TRY(compile_block(*stmt.finalizer));
    emit(Op::make(OpCode::EndFinally, kind_slot, value_slot));
    return {};
}

CompileResult<void> Compiler::compile_switch(const StmtKind::Switch& stmt)
{
    // 1. and 2. The discriminant stays on the stack; the case block has one scope.
    HV_TRY(compile_expr(stmt.disc));
    auto end = new_label();
    // Pushed after the discriminant is compiled, so in switch (x) { case 0: let x; } the tested x
    // is the outer one.
    push_scope();

    // 3. Lexical declarations of all cases, then the functions, created at once.
    for (const auto& c : stmt.cases) {
        for (const auto& s : c.body) {
            if (const auto* decl = s.as<StmtKind::VarDecl>(); decl && decl->kind != DeclKind::Var) {
                for (const auto& d : decl->decls)
                    HV_TRY(declare_lexical(d.target, decl->kind, nullptr));
            } else if (const auto* cls = s.as<StmtKind::ClassDecl>(); cls && cls->cls->name) {
                auto slot = HV_TRY(declare(*cls->cls->name, BKind::Let, cls->cls->pos));
                emit(Op::make(OpCode::DeclLet, slot));
            }
        }
    }
    // Functions come in a second pass so that the let, const and class names of every case are
    // already declared when a function body mentions them. Creating them before the tests also
    // makes a function from one case callable in another, whichever case is entered.
    for (const auto& c : stmt.cases) {
        for (const auto& s : c.body) {
            if (const auto* fn = s.as<StmtKind::FuncDecl>()) {
                auto slot = HV_TRY(declare(*fn->func->name, BKind::Let, fn->func->pos));
                auto child = HV_TRY(compile_function_decl(*fn->func, std::nullopt));
                emit(Op::make(OpCode::Closure, child));
                emit(Op::make(OpCode::Init, slot));
            }
        }
    }

    // 4. and 5. The tests in source order, then the default case or the end.
    std::vector<std::uint32_t> labels;
    std::optional<std::uint32_t> default_label;
    for (const auto& c : stmt.cases) {
        // Each case gets a label, the default included, so that labels[i] stays in step with
        // cases[i] when the bodies are emitted.
        labels.push_back(new_label());
        if (!c.test) {
            default_label = labels.back();
            continue;
        }
        // The comparison uses up its operands, so each test works on a copy and leaves the
        // discriminant for the next one.
        emit(Op::make(OpCode::Dup));
        set_pending_pos(c.test->pos);
        HV_TRY(compile_expr(*c.test));
        emit(Op::make(OpCode::StrictEq));
        emit_jump(Op::make(OpCode::JumpIfTrue, labels.back()));
    }
    // Reached only when no test matched. A default written between two cases is therefore still
    // chosen last: for case 1, default, case 2 the tests are 1, then 2, then this jump.
    emit_jump(Op::make(OpCode::Jump, default_label.value_or(end)));

    // 6. The bodies fall through into each other.
    state().blocks.push_back(FBlock { FBlock::Kind::Switch, FBlock::LoopKind::Plain, {}, end, 0, 0 });
    for (std::size_t i = 0; i < stmt.cases.size(); ++i) {
        bind(labels[i]);
        for (const auto& s : stmt.cases[i].body) {
            auto done = compile_stmt(s);
            if (!done) {
                state().blocks.pop_back();
                return done;
            }
        }
    }
    state().blocks.pop_back();

    // 7. Drop the discriminant.
    bind(end);
    emit(Op::make(OpCode::Pop));
    pop_scope();
    return {};
}

CompileResult<void> Compiler::compile_stmt(const Stmt& stmt)
{
    set_pos(stmt.pos);
    set_pending_pos(stmt.pos);
    return std::visit(
        [&](const auto& k) -> CompileResult<void> {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, StmtKind::ExprStmt>) {
                // The value has to survive to be recorded, so the shortcuts of compile_expr_stmt
                // are bypassed and SetCompletion stands in place of Pop.
                if (record_completion && m_depth == 1) {
                    HV_TRY(compile_expr(k.expr));
                    emit(Op::make(OpCode::SetCompletion));
                    return {};
                }
                return compile_expr_stmt(k.expr);
            } else if constexpr (std::is_same_v<K, StmtKind::VarDecl>) {
                return compile_var_decl(k.kind, k.decls, true);
            } else if constexpr (std::is_same_v<K, StmtKind::FuncDecl> || std::is_same_v<K, StmtKind::Import>
                                 || std::is_same_v<K, StmtKind::Empty> || std::is_same_v<K, StmtKind::Debugger>) {
                return {};
            } else if constexpr (std::is_same_v<K, StmtKind::ClassDecl>) {
                HV_TRY(compile_class(*k.cls, std::nullopt));
                if (k.cls->name)
                    store_name(*k.cls->name, k.cls->pos, true);
                else
                    emit(Op::make(OpCode::Pop));
                return {};
            } else if constexpr (std::is_same_v<K, StmtKind::Return>) {
                if (k.arg)
                    HV_TRY(compile_expr(*k.arg));
                else
                    emit(Op::make(OpCode::Undef));
                // A plain Return is enough when only catch handlers, enumerators or discriminants
                // are open, as they need no code run on the way out. Finally blocks and open
                // iterators do, so one of them at any depth within the function selects
                // ReturnUnwind.
                bool unwind = std::any_of(state().blocks.begin(), state().blocks.end(), [](const FBlock& b) {
                    return b.kind == FBlock::Kind::Finally
                        || (b.kind == FBlock::Kind::Loop && b.loop == FBlock::LoopKind::Iterator);
                });
                emit(Op::make(unwind ? OpCode::ReturnUnwind : OpCode::Return));
                return {};
            } else if constexpr (std::is_same_v<K, StmtKind::If>) {
                auto otherwise = new_label();
                HV_TRY(compile_expr(k.test));
                emit_jump(Op::make(OpCode::JumpIfFalse, otherwise));
                HV_TRY(compile_stmt(*k.cons));
                if (!k.alt) {
                    bind(otherwise);
                    return {};
                }
                auto end = new_label();
                emit_jump(Op::make(OpCode::Jump, end));
                bind(otherwise);
                HV_TRY(compile_stmt(*k.alt));
                bind(end);
                return {};
            } else if constexpr (std::is_same_v<K, StmtKind::Throw>) {
                HV_TRY(compile_expr(k.arg));
                // Compiling the argument can move the current position, so the throw is tied
                // explicitly to the start of its statement.
                emit_at(Op::make(OpCode::Throw), stmt.pos.line, stmt.pos.col);
                return {};
            } else if constexpr (std::is_same_v<K, StmtKind::Block>) {
                return compile_block(k.body);
            } else if constexpr (std::is_same_v<K, StmtKind::With>) {
                HV_TRY(compile_expr(k.object));
                emit_at(Op::make(OpCode::ToObject), k.object.pos.line, k.object.pos.col);
                has_with = true;
                ++hidden_count;
                // The running number keeps nested with statements apart, for example "%with1" and
                // "%with2". It matters because emplace keeps an existing entry: a repeated name
                // would leave the map pointing at the older slot.
                JsStr holder("%with" + std::to_string(hidden_count));
                push_scope();
                auto slot = HV_TRY(declare(holder, BKind::Hidden, stmt.pos));
                state().with_slots.emplace(NameKey(holder.text()), slot);
                emit(Op::make(OpCode::Init, slot));
                // Two scopes are used: the outer one owns the hidden slot holding the object, and
                // the inner one is marked as looking names up in it. The object expression was
                // compiled before both, so it does not see itself.
                push_scope();
                state().scopes.back().with_var = holder;
                auto done = compile_stmt(*k.body);
                pop_scope();
                pop_scope();
                return done;
            } else if constexpr (std::is_same_v<K, StmtKind::Export>) {
                if (const auto* decl = std::get_if<ExportKind::Decl>(&k.kind.v))
                    return compile_stmt(*decl->stmt);
                if (const auto* decl = std::get_if<ExportKind::DefaultDecl>(&k.kind.v))
                    return compile_stmt(*decl->stmt);
                if (const auto* def = std::get_if<ExportKind::Default>(&k.kind.v)) {
                    // An anonymous function exported as default takes the name "default", while
                    // its value is stored under "*default*", which is not an identifier. Export
                    // forms other than these three emit no code.
                    HV_TRY(compile_expr_named(def->expr, JsStr("default")));
                    store_name(JsStr("*default*"), stmt.pos, true);
                }
                return {};
            } else if constexpr (std::is_same_v<K, StmtKind::Break>) {
                return compile_break(k.label, false, stmt.pos);
            } else if constexpr (std::is_same_v<K, StmtKind::Continue>) {
                return compile_break(k.label, true, stmt.pos);
            } else if constexpr (std::is_same_v<K, StmtKind::Try>) {
                return compile_try(k);
            } else if constexpr (std::is_same_v<K, StmtKind::Switch>) {
                return compile_switch(k);
            } else {
                // Loops and labelled statements.
                return compile_labeled_or_loop(stmt, {});
            }
        },
        stmt.kind);
}

} // namespace hv::jsvm
