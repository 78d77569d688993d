// Statements and declarations, with the label stack, the loop and break depths and the
// statement-level early errors.
#include "parser.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "hv/base/try.hpp"

namespace hv::jsvm::parser {

using namespace ast;

namespace {



} // namespace

// The routines on the path of nested statements keep their frames small: statement
// and statement_list_item only dispatch, each kind of statement has a routine of its
// own.

PResult<Stmt> Parser::statement_list_item(bool top_level)
{
    if (auto* ident = cur().tok.as<Tok::Ident>()) {
        std::string_view word = ident->name.text();
        // The reserved flag is tested first so that each word is compared with one short list. A
        // match is only a candidate: declaration_item looks at what follows, and hands words such
        // as `let` or `async` used as plain names back to statement().
        if (ident->reserved ? is_word(word, "const") || is_word(word, "class") || is_word(word, "function")
                    || is_word(word, "import") || is_word(word, "export")
                            : is_word(word, "let") || is_word(word, "async"))
            return declaration_item(top_level);
    }
    return statement();
}

// Tries each kind of declaration in turn without consuming anything until one is certain, so that
// the fallback to statement() still starts at the first word.
PResult<Stmt> Parser::declaration_item(bool top_level)
{
    const Token& first = cur();

    // Lexical declarations.
    if (is_kw("let") && let_is_decl())
        return declaration(DeclKind::Let);
    if (is_kw("const"))
        return declaration(DeclKind::Const);

    // Classes and functions.
    if (is_kw("class")) {
        ClassRef cls = HV_TRY(class_def(true));
        return make_stmt(StmtKind::ClassDecl { std::move(cls) }, first.pos);
    }
    // A line break after `async` makes it an expression statement of its own, and the function
    // below it an ordinary one. That case falls through to statement().
    if (is_kw("async") && is_kw_at(1, "function") && !peek_at(1).nl_before) {
        // Steps over `async` so that function() starts at the `function` word, while the position
        // passed on remains that of `async`.
        advance();
        FuncRef func = HV_TRY(function(true, true, first.pos));
        return make_stmt(StmtKind::FuncDecl { std::move(func) }, first.pos);
    }
    if (is_kw("function"))
        return function_declaration();

    // Module declarations, only at the top of a program.
    if (is_kw("import")) {
        // `import(...)` and `import.meta` are expressions, so they go to statement() before the
        // top-level test and stay allowed in blocks and functions.
        if (is_punct_at(1, Punct::LParen) || is_punct_at(1, Punct::Dot))
            return statement();
        if (!top_level || m_in_function)
            return std::unexpected(unexpected());
        // A script containing an import is not refused here. The flag records that the source
        // needs to be a module, and the `|=` keeps an earlier request in place.
        m_needs_module |= !m_is_module;
        return import_decl();
    }
    if (is_kw("export")) {
        if (!top_level || m_in_function)
            return std::unexpected(unexpected());
        m_needs_module |= !m_is_module;
        return export_decl();
    }
    return statement();
}

// Shared by declaration_item and statement(), which both arrive with `function` as the current
// token. The asynchronous form is handled apart because it starts one word earlier.
PResult<Stmt> Parser::function_declaration()
{
    Pos at = pos();
    FuncRef func = HV_TRY(function(false, true, at));
    return make_stmt(StmtKind::FuncDecl { std::move(func) }, at);
}

// Callers have only looked at the keyword, and it is consumed here. Passing false for the for-head
// flag means that const and patterns must have their initialisers.
PResult<Stmt> Parser::declaration(DeclKind kind)
{
    Pos at = pos();
    advance();
    std::vector<Declarator> decls = HV_TRY(declarators(kind, false));
    HV_TRY(consume_semicolon());
    return make_stmt(StmtKind::VarDecl { std::move(decls), kind }, at);
}

// Decides from the single token after `let`. `let x`, `let [` and `let {` are declarations, while
// `let = 1` and `let in o` use `let` as a name. Line breaks are not considered, so a name on the
// next line counts too.
bool Parser::let_is_decl() const
{
    const Token& next = peek_at(1);
    if (is_punct_tok(next, Punct::LBracket) || is_punct_tok(next, Punct::LBrace) || next.tok.is<Tok::EscapedIdent>())
        return true;
    auto* ident = next.tok.as<Tok::Ident>();
    return ident && !is_word(ident->name.text(), "in") && !is_word(ident->name.text(), "instanceof");
}

// The routines called from here find their keyword still unread and consume it themselves. Only
// the empty and debugger statements are finished on the spot.
PResult<Stmt> Parser::statement()
{
    const Token& first = cur();
    if (is_punct(Punct::Semicolon)) {
        advance();
        return make_stmt(StmtKind::Empty {}, first.pos);
    }
    if (is_punct(Punct::LBrace))
        return block_statement();
    auto* ident = first.tok.as<Tok::Ident>();
    if (!ident)
        return expression_statement();

    std::string_view word = ident->name.text();
    // In a statement list declaration_item has already taken `let [` as a declaration, so meeting
    // it here means a position that holds a single statement.
    if (!ident->reserved) {
        // Of the words below only let is not reserved: other names skip the comparisons.
        if (is_word(word, "let") && is_punct_at(1, Punct::LBracket))
            return std::unexpected(err_here("Lexical declaration cannot appear in a single-statement context"));
    } else if (is_word(word, "if")) {
        return if_statement();
    } else if (is_word(word, "do")) {
        return do_while_statement();
    } else if (is_word(word, "var")) {
        return declaration(DeclKind::Var);
    } else if (is_word(word, "for")) {
        return for_statement();
    } else if (is_word(word, "try")) {
        return try_statement();
    } else if (is_word(word, "with")) {
        return with_statement();
    } else if (is_word(word, "while")) {
        return while_statement();
    } else if (is_word(word, "break") || is_word(word, "continue")) {
        return jump_statement(is_word(word, "break"));
    } else if (is_word(word, "throw")) {
        return throw_statement();
    } else if (is_word(word, "class") || is_word(word, "const")) {
        // In statement lists these two words are taken by declaration_item. They get here as the
        // body of an if, a loop, a label or the like, where no such declaration may stand.
        return std::unexpected(unexpected());
    } else if (is_word(word, "return")) {
        return return_statement();
    } else if (is_word(word, "switch")) {
        return switch_statement();
    } else if (is_word(word, "debugger")) {
        advance();
        HV_TRY(consume_semicolon());
        return make_stmt(StmtKind::Debugger {}, first.pos);
    } else if (is_word(word, "function")) {
        return function_declaration();
    }
    // Ordinary names and reserved words matched by no branch above arrive here. The colon must
    // come directly after the name: `a: x` is labelled, while `a ? b : c` is an expression.
    if (ident_usable(first) && is_punct_at(1, Punct::Colon))
        return labeled_statement();
    return expression_statement();
}

// Wraps block() for use as a statement. The try, catch and finally parts call block() directly
// because they store the bare list.
PResult<Stmt> Parser::block_statement()
{
    Pos at = pos();
    std::vector<Stmt> body = HV_TRY(block());
    return make_stmt(StmtKind::Block { std::move(body) }, at);
}

PResult<Stmt> Parser::do_while_statement()
{
    Pos at = pos();
    advance();
    // Covers the body alone. jump_statement reads this count to decide whether an unlabelled break
    // or continue has a loop to refer to.
    ++m_loop_depth;
    HV_PARSE_BIND(body, sub_statement());
    --m_loop_depth;
    HV_TRY(expect_kw("while"));
    HV_TRY(expect(Punct::LParen));
    HV_PARSE_BIND(test, expression(false));
    HV_TRY(expect(Punct::RParen));
    // The semicolon is optional here even without a line break, so `do x(); while (y) z()` is
    // accepted. That is why the result is ignored and consume_semicolon() is not used.
    eat(Punct::Semicolon);
    return make_stmt(StmtKind::DoWhile { box(std::move(*body)), std::move(*test) }, at);
}

PResult<Stmt> Parser::with_statement()
{
    Pos at = pos();
    // Tested before the keyword is consumed, so the error falls on `with` itself. The body leaves
    // the loop and break counts alone: a break inside it belongs to whatever surrounds the with.
    if (m_strict)
        return std::unexpected(err_here("Strict mode code may not include a with statement"));
    advance();
    HV_TRY(expect(Punct::LParen));
    HV_PARSE_BIND(object, expression(false));
    HV_TRY(expect(Punct::RParen));
    HV_PARSE_BIND(body, sub_statement());
    return make_stmt(StmtKind::With { std::move(*object), box(std::move(*body)) }, at);
}

PResult<Stmt> Parser::while_statement()
{
    Pos at = pos();
    advance();
    HV_TRY(expect(Punct::LParen));
    HV_PARSE_BIND(test, expression(false));
    HV_TRY(expect(Punct::RParen));
    ++m_loop_depth;
    HV_PARSE_BIND(body, sub_statement());
    --m_loop_depth;
    return make_stmt_in<StmtKind::While>(at, std::move(*test), box(std::move(*body)));
}

PResult<Stmt> Parser::throw_statement()
{
    Pos at = pos();
    advance();
    // An expression is required, and the language does not let it start on the next line, so a
    // line break is an error here where return would simply end.
    if (cur().nl_before)
        return std::unexpected(err_here("Illegal newline after throw"));
    HV_PARSE_BIND(arg, expression(false));
    HV_TRY(consume_semicolon());
    return make_stmt_in<StmtKind::Throw>(at, std::move(*arg));
}

PResult<Stmt> Parser::return_statement()
{
    Pos at = pos();
    // Outside a function the statement is refused in module code only. A script may return at its
    // top level.
    if (!m_in_function && m_is_module)
        return std::unexpected(err_here("Illegal return statement"));
    advance();
    std::optional<Expr> arg;
    // A line break ends the statement, so `return` with `1` on the next line returns nothing and
    // leaves `1` as a separate statement. The empty optional records the missing value.
    if (!is_punct(Punct::Semicolon) && !is_punct(Punct::RBrace) && !cur().nl_before) {
        HV_PARSE_BIND(arg_value, expression(false));
        arg.emplace(std::move(*arg_value));
    }
    HV_TRY(consume_semicolon());
    return make_stmt_in<StmtKind::Return>(at, std::move(arg));
}

PResult<Stmt> Parser::expression_statement()
{
    Pos at = pos();
    HV_PARSE_BIND(expr, expression(false));
    HV_TRY(consume_semicolon());
    return make_stmt_in<StmtKind::ExprStmt>(at, std::move(*expr));
}

// Reads the body of an if, a loop or a with. It calls statement() and not statement_list_item(),
// which keeps let, const and class declarations out of these positions. Going through enter()
// makes chains such as `if (a) if (b) ...` count as nesting although they have no braces.
PResult<Stmt> Parser::sub_statement()
{
    if (is_kw("let") && is_punct_at(1, Punct::LBracket))
        return std::unexpected(err_here("Lexical declaration cannot appear in a single-statement context"));
    HV_TRY(enter());
    Level level(*this);
    return statement();
}

PResult<std::vector<Stmt>> Parser::block()
{
    if (!is_punct(Punct::LBrace))
        return std::unexpected(unexpected());
    HV_TRY(enter());
    Level level(*this);
    advance();
    // Nested blocks and switch clauses gather their statements on the same m_stmt_scratch. The
    // list is a local, so an inner one is finished before the outer one receives its next item.
    ScratchStack<Stmt>::List body(m_stmt_scratch);
    while (!eat(Punct::RBrace)) {
        // An unclosed block stops here with an error instead of asking for another statement at
        // the end of the input.
        if (cur().tok.is<Tok::Eof>())
            return std::unexpected(unexpected());
        // Passing false makes declaration_item refuse import and export declarations inside a
        // block.
        auto item = statement_list_item(false);
        if (!item)
            return std::unexpected(std::move(item).error());
        body.push(std::move(*item));
    }
    return body.take();
}

// Reads the first target and leaves the rest to declarators_from. The split exists because
// for_statement must look for `in` or `of` between those two steps.
PResult<std::vector<Declarator>> Parser::declarators(DeclKind kind, bool in_for_head)
{
    std::size_t first = m_cursor;
    // `let let` and `const let` are refused, while `var let` gets past this test. It is made again
    // for each later declarator.
    if (kind != DeclKind::Var && is_kw("let"))
        return std::unexpected(err_here("let is disallowed as a lexically bound name"));
    HV_PARSE_BIND(target, binding_target());
    return declarators_from(kind, in_for_head, std::move(*target), first);
}

// Expects the first target to be read already, with the cursor just behind it and `first` holding
// the index of its opening token. It stops after the last declarator and leaves the semicolon to
// the caller.
PResult<std::vector<Declarator>> Parser::declarators_from(DeclKind kind, bool in_for_head, Pattern target,
                                                          std::size_t first)
{
    std::vector<Declarator> decls;
    while (true) {
        // The initialiser, required for const and for patterns outside for-in/of heads.
        std::optional<Expr> init;
        if (eat(Punct::Assign)) {
            // The flag is passed on because the grammar bars a bare `in` operator from an
            // initialiser in a for head.
            HV_PARSE_BIND(init_value, assign(in_for_head));
            init.emplace(std::move(*init_value));
        } else if (!(in_for_head && (is_kw("of") || is_kw("in")))) {
            // `const a;` fails here and `let [a];` fails at the next test, but `let a;` passes
            // with an empty initialiser. The errors point at the start of the declarator and not
            // at the token where the value was expected.
            if (kind == DeclKind::Const)
                return std::unexpected(err_at(m_tokens[first], "Missing initializer in const declaration"));
            if (!std::holds_alternative<Pattern::Ident>(target.v))
                return std::unexpected(err_at(m_tokens[first], "Missing initializer in destructuring declaration"));
        }
        // Leaves `target` moved from. It is filled again below before the loop comes back to it.
        decls.push_back(Declarator { std::move(target), std::move(init), m_tokens[first].pos });

        // The next declarator.
        if (!eat(Punct::Comma))
            return decls;
        // Must follow the comma, so that the errors and the position of the next declarator refer
        // to its own first token.
        first = m_cursor;
        if (kind != DeclKind::Var && is_kw("let"))
            return std::unexpected(err_here("let is disallowed as a lexically bound name"));
        target = HV_TRY(binding_target());
    }
}

PResult<Stmt> Parser::if_statement()
{
    Pos at = pos();
    advance();
    HV_TRY(expect(Punct::LParen));
    HV_PARSE_BIND(test, expression(false));
    HV_TRY(expect(Punct::RParen));
    HV_PARSE_BIND(cons, sub_statement());
    Box<Stmt> alt;
    // The inner sub_statement has already had its chance at this word, so in `if (a) if (b) x;
    // else y;` the else belongs to the second if. Without an else, `alt` stays null.
    if (eat_kw("else")) {
        HV_PARSE_BIND(alt_stmt, sub_statement());
        alt = box(std::move(*alt_stmt));
    }
    return make_stmt_in<StmtKind::If>(at, std::move(*test), box(std::move(*cons)), std::move(alt));
}

PResult<Stmt> Parser::try_statement()
{
    Pos at = pos();
    advance();
    StmtKind::Try stmt;
    stmt.block = HV_TRY(block());
    if (eat_kw("catch")) {
        // The parameter may be left out, as in `catch { }`, and `param` then stays null. When
        // present it can be a whole pattern.
        if (eat(Punct::LParen)) {
            stmt.param = box(HV_TRY(binding_target()));
            HV_TRY(expect(Punct::RParen));
        }
        // The handler and finalizer are optionals so that an empty block, which is valid, differs
        // from an absent one. The test at the end relies on this.
        stmt.handler.emplace(HV_TRY(block()));
    }
    if (eat_kw("finally"))
        stmt.finalizer.emplace(HV_TRY(block()));
    if (!stmt.handler && !stmt.finalizer)
        return std::unexpected(err_here("Missing catch or finally after try"));
    return make_stmt(std::move(stmt), at);
}

PResult<Stmt> Parser::switch_statement()
{
    // 1. The discriminant and the opening brace.
    Pos at = pos();
    advance();
    HV_TRY(expect(Punct::LParen));
    HV_PARSE_BIND(disc, expression(false));
    HV_TRY(expect(Punct::RParen));
    if (!is_punct(Punct::LBrace))
        return std::unexpected(unexpected());
    HV_TRY(enter());
    Level level(*this);
    advance();
    // Raises the break count and not the loop count: inside a switch with no loop around it, break
    // is accepted and continue is refused.
    ++m_break_depth;

    // 2. Clauses.
    std::vector<Case> cases;
    bool seen_default = false;
    while (!eat(Punct::RBrace)) {
        // The position is that of the `case` or `default` word. A clause whose test stays empty is
        // the default one.
        Case clause { std::nullopt, {}, pos() };
        if (eat_kw("case")) {
            HV_PARSE_BIND(test_value, expression(false));
            clause.test.emplace(std::move(*test_value));
        } else if (is_kw("default")) {
            // The default clause may stand anywhere among the cases, and only a second one is an
            // error.
            if (seen_default)
                return std::unexpected(err_here("More than one default clause in switch statement"));
            seen_default = true;
            advance();
        } else {
            return std::unexpected(unexpected());
        }
        HV_TRY(expect(Punct::Colon));
        ScratchStack<Stmt>::List body(m_stmt_scratch);
        // The words that end a clause are left unread for the outer loop. `case 1: case 2: x()`
        // therefore gives two clauses, the first with an empty body.
        while (!is_kw("case") && !is_kw("default") && !is_punct(Punct::RBrace)) {
            if (cur().tok.is<Tok::Eof>())
                return std::unexpected(unexpected());
            HV_PARSE_BIND(item, statement_list_item(false));
            body.push(std::move(*item));
        }
        clause.body = body.take();
        cases.push_back(std::move(clause));
    }

    // 3. The switch.
    --m_break_depth;
    return make_stmt(StmtKind::Switch { std::move(*disc), std::move(cases) }, at);
}

PResult<Stmt> Parser::jump_statement(bool is_break)
{
    // 1. An optional label on the same line, which must name an enclosing statement.
    const Token& word = advance();
    std::optional<JsStr> label;
    // A name on the next line is not a label: `break` followed by a line break and `foo` is a
    // plain break and then the expression `foo`.
    if (!cur().nl_before) {
        if (auto name = ident_name_here()) {
            // Searches from the innermost label outwards. labeled_statement refuses to repeat an
            // enclosing label, so at most one entry it has pushed for these nested statements can
            // match.
            auto found = std::find_if(m_labels.rbegin(), m_labels.rend(),
                                      [&](const auto& entry) { return entry.first == *name; });
            if (found == m_labels.rend())
                return std::unexpected(err_here(fmt::format("Undefined label '{}'", name->text())));
            // The second member is the loop mark set by labeled_statement. `a: { break a; }`
            // passes, while `a: { continue a; }` is refused because a block cannot be continued.
            if (!is_break && !found->second)
                return std::unexpected(err_here(fmt::format(
                    "Illegal continue statement: '{}' does not denote an iteration statement", name->text())));
            advance();
            label = std::move(*name);
        }
    }

    // 2. Without a label, a loop (or, for break, a switch or labelled block) must enclose it.
    if (!label) {
        if (is_break && m_loop_depth == 0 && m_break_depth == 0)
            return std::unexpected(err_at(word, "Illegal break statement"));
        if (!is_break && m_loop_depth == 0)
            return std::unexpected(err_at(word, "Illegal continue statement: no surrounding iteration statement"));
    }

    // 3. The statement end.
    HV_TRY(consume_semicolon());
    if (is_break)
        return make_stmt(StmtKind::Break { std::move(label) }, word.pos);
    return make_stmt(StmtKind::Continue { std::move(label) }, word.pos);
}

// The caller has already seen a usable name followed by a colon. That is why the name is
// dereferenced and both tokens are skipped without further tests.
PResult<Stmt> Parser::labeled_statement()
{
    // 1. A label may not repeat an enclosing one.
    const Token& label_token = cur();
    JsStr label = *label_token.tok.name();
    for (const auto& entry : m_labels) {
        if (entry.first == label)
            return std::unexpected(err_here(fmt::format("Label '{}' has already been declared", label.text())));
    }

    // 2. and 3. The label, and whether it labels a loop.
    advance();
    advance();
    bool is_loop = is_kw("for") || is_kw("while") || is_kw("do");
    HV_TRY(enter());
    Level level(*this);
    // The entry exists only while the body is read, which is what lets jump_statement treat it as
    // enclosing. It is removed afterwards, so `a: x; a: y;` is accepted whereas `a: a: x;` is not.
    m_labels.emplace_back(label, is_loop);

    // 4. The body: a function declaration, or a statement (a non-loop one may be left
    //    by an unlabelled break).
    PResult<Stmt> body = [&]() -> PResult<Stmt> {
        if (is_kw("function"))
            return statement_list_item(false);
        if (is_loop)
            return statement();
        ++m_break_depth;
        auto stmt = statement();
        --m_break_depth;
        return stmt;
    }();
    if (!body)
        return std::unexpected(std::move(body).error());

    // 5. The labelled statement.
    m_labels.pop_back();
    return make_stmt(StmtKind::Labeled { std::move(label), box(std::move(*body)) }, label_token.pos);
}

PResult<Stmt> Parser::for_statement()
{
    // 1. and 2. for, and await for an asynchronous iteration.
    Pos at = pos();
    advance();
    bool is_await = false;
    if (is_kw("await")) {
        // Within a function, `for await` needs an asynchronous one. Outside any function it is
        // accepted, and the source is marked as needing to be a module unless m_module_await is
        // set.
        if (!m_in_async && m_in_function)
            return std::unexpected(unexpected());
        if (!m_in_function && !m_module_await)
            m_needs_module = true;
        advance();
        is_await = true;
    }

    // 3. and 4. The head.
    HV_TRY(expect(Punct::LParen));
    // At most one of these two is filled, and `for (;;)` leaves both empty. A filled `head`
    // selects the for-in and for-of path further down.
    std::optional<ForInit> init;
    std::optional<ForHead> head;
    if (is_punct(Punct::Semicolon)) {
        // No initialiser.
    } else if (is_kw("var") || is_kw("const") || (is_kw("let") && let_is_decl())) {
        DeclKind kind = is_kw("var") ? DeclKind::Var : is_kw("const") ? DeclKind::Const : DeclKind::Let;
        advance();
        std::size_t first = m_cursor;
        HV_PARSE_BIND(target, binding_target());
        // Tested straight after the first target, before declarators_from could ask for an
        // initialiser. This is what lets `for (const x of y)` and `for (const [a] of y)` through.
        if (is_kw("in") || is_kw("of")) {
            head.emplace(ForHead { ForHead::Decl { kind, std::move(*target) } });
        } else {
            // The first declarator is read already: continue from it.
            if (kind != DeclKind::Var && is_kw_tok(m_tokens[first], "let"))
                return std::unexpected(err_at(m_tokens[first], "let is disallowed as a lexically bound name"));
            std::vector<Declarator> decls = HV_TRY(declarators_from(kind, true, std::move(*target), first));
            init.emplace(ForInit { ForInit::Decl { kind, std::move(decls) } });
        }
    } else {
        // An expression: a target when in or of follows. Shorthand initialisers are
        // checked here, after the word decides whether they are pattern defaults.
        std::size_t first = m_cursor;
        // Kept for the sequence built below, which has to start where its first item does.
        Pos start = pos();
        HV_PARSE_BIND(left, assign(true, true));
        // Without `in` or `of` the literal is an ordinary value, so `for ({a = 1};;)` is an error,
        // whereas in `for ({a = 1} of x)` the same text is a pattern with a default.
        if (!is_kw("in") && !is_kw("of")) {
            if (auto cover = check_no_cover(*left))
                return std::unexpected(err_pos(*cover, "Invalid shorthand property initializer", 1));
            if (is_punct(Punct::Comma)) {
                std::vector<Expr> items;
                items.push_back(std::move(*left));
                while (eat(Punct::Comma))
                    items.push_back(HV_TRY(assign(true)));
                left = Expr(ExprKind::Seq { std::move(items) }, start);
            }
        }
        // Tested again because a sequence may have been read since. In `for (a, b of c)` the left
        // side is now a sequence, which to_pattern refuses as a target.
        if (is_kw("in") || is_kw("of"))
            head.emplace(ForHead { ForHead::Target { HV_TRY(to_pattern(std::move(*left), first)) } });
        else
            init.emplace(ForInit { ForInit::Expr { std::move(*left) } });
    }

    // 5. for-in and for-of.
    if (head) {
        // Remembered before the word is consumed, as both the right side and the kind of node
        // depend on it.
        bool is_of = is_kw("of");
        advance();
        // for-of takes a single assignment expression and for-in a full one, so `for (x in a, b)`
        // is accepted while `for (x of a, b)` fails at the missing parenthesis.
        HV_PARSE_BIND(right, is_of ? assign(false) : expression(false));
        HV_TRY(expect(Punct::RParen));
        ++m_loop_depth;
        HV_PARSE_BIND(body, sub_statement());
        --m_loop_depth;
        if (is_of)
            return make_stmt(StmtKind::ForOf { box(std::move(*head)), std::move(*right), box(std::move(*body)), is_await }, at);
        return make_stmt(StmtKind::ForIn { box(std::move(*head)), std::move(*right), box(std::move(*body)), is_await }, at);
    }

    // 6. The three-part for.
    HV_TRY(expect(Punct::Semicolon));
    // The test and the update may each be left out, and a null box records that. In `for (;;)`
    // both stay null.
    Box<Expr> test;
    if (!is_punct(Punct::Semicolon))
        test = box(HV_TRY(expression(false)));
    HV_TRY(expect(Punct::Semicolon));
    Box<Expr> update;
    if (!is_punct(Punct::RParen))
        update = box(HV_TRY(expression(false)));
    HV_TRY(expect(Punct::RParen));
    // Raised after the head is complete, so that the count covers the body alone, as in the other
    // loops.
    ++m_loop_depth;
    HV_PARSE_BIND(body, sub_statement());
    --m_loop_depth;
    return make_stmt(StmtKind::For { init ? box(std::move(*init)) : nullptr, std::move(test), std::move(update),
                                     box(std::move(*body)) },
                     at);
}

} // namespace hv::jsvm::parser
