// Module declarations: import and export.
#include "parser.hpp"

#include "hv/base/try.hpp"

namespace hv::jsvm::parser {

using namespace ast;

// Expects the cursor on `import`. Bindings are gathered in source order, the default one first,
// and import_from finishes each form that has a `from` clause. The statement takes the position of
// `import`.
PResult<Stmt> Parser::import_decl()
{
    // 1. import.
    Pos at = pos();
    advance();

    // 2. A side-effect import.
    if (auto* source = cur().tok.as<Tok::Str>()) {
        // Copied out before the token is passed. The name list stays empty, so this node has the
        // same shape as that of `import {} from "x"`.
        JsStr text = source->value;
        advance();
        HV_TRY(consume_semicolon());
        return Stmt { StmtKind::Import { {}, std::move(text) }, at };
    }

    // 3. A default binding.
    std::vector<ImportName> names;
    // `from` itself is a possible default name: in `import from from "x"` the first one is taken
    // here and the second is matched by import_from.
    if (auto name = ident_name_here()) {
        advance();
        names.push_back(ImportName { ImportName::Default { std::move(*name) } });
        if (!eat(Punct::Comma))
            return import_from(std::move(names), at);
    }

    // 4. A namespace, or 5. a list of named bindings.
    if (eat(Punct::Star)) {
        HV_TRY(expect_kw("as"));
        JsStr local = HV_TRY(binding_ident());
        names.push_back(ImportName { ImportName::Namespace { std::move(local) } });
    } else if (eat(Punct::LBrace)) {
        while (!eat(Punct::RBrace)) {
            JsStr imported;
            if (auto* str = cur().tok.as<Tok::Str>()) {
                imported = str->value;
                advance();
            } else {
                // The imported name may be a reserved word, as in `{ default as x }`, while the
                // name after `as` creates a binding and is held to binding_ident.
                imported = HV_TRY(ident_name_any());
            }
            // Without `as` both names are equal: `{ a }` gives (a, a) and `{ a as b }` gives (a,
            // b).
            JsStr local = imported;
            if (eat_kw("as"))
                local = HV_TRY(binding_ident());
            names.push_back(ImportName { ImportName::Named { std::move(imported), std::move(local) } });
            if (!is_punct(Punct::RBrace) && !eat(Punct::Comma))
                return std::unexpected(unexpected());
        }
    }

    // 6. The source.
    return import_from(std::move(names), at);
}

PResult<Stmt> Parser::import_from(std::vector<ImportName> names, Pos at)
{
    // 1. and 2. from and the module specifier.
    HV_TRY(expect_kw("from"));
    JsStr text = HV_TRY(module_specifier());

    // 3. Import attributes are read over and dropped.
    if (eat_kw("assert") || eat_kw("with")) {
        HV_TRY(expect(Punct::LBrace));
        while (!eat(Punct::RBrace)) {
            // Everything up to the first "}" is skipped unread, so the end of input must be tested
            // on each turn: without this check a missing brace would leave the loop with nothing
            // to stop it.
            if (cur().tok.is<Tok::Eof>())
                return std::unexpected(unexpected());
            advance();
        }
    }

    // 4. The statement end.
    HV_TRY(consume_semicolon());
    return Stmt { StmtKind::Import { std::move(names), std::move(text) }, at };
}

// Accepts a string literal only and fails without moving the cursor. The value is read through
// `source` after advance, which relies on the token staying in place.
PResult<JsStr> Parser::module_specifier()
{
    auto* source = cur().tok.as<Tok::Str>();
    if (!source)
        return std::unexpected(unexpected());
    advance();
    return source->value;
}

PResult<Stmt> Parser::export_decl()
{
    // 1. export.
    Pos at = pos();
    advance();
    auto exported = [&](ExportKind kind) { return Stmt { StmtKind::Export { std::move(kind) }, at }; };

    // 2. export default.
    if (eat_kw("default")) {
        // Kept because declarations and expressions after `default` take the position of their own
        // first token, `async` included, while the statement takes that of `export`.
        const Token& first = cur();
        bool is_async = is_kw("async") && is_kw_at(1, "function");
        if (is_async || is_kw("function")) {
            if (is_async)
                advance();
            FuncRef func = HV_TRY(function(is_async, false, first.pos));
            // A named function becomes a declaration, since its name is also bound in the module;
            // an unnamed one is kept as a plain expression value. Classes below follow the same
            // split. Neither form reads a semicolon, unlike the expression case.
            if (func->name)
                return exported(ExportKind { ExportKind::DefaultDecl { box(Stmt { StmtKind::FuncDecl { std::move(func) }, first.pos }) } });
            return exported(ExportKind { ExportKind::Default { Expr(ExprKind::Function { std::move(func) }, first.pos) } });
        }
        if (is_kw("class")) {
            ClassRef cls = HV_TRY(class_def(false));
            if (cls->name)
                return exported(ExportKind { ExportKind::DefaultDecl { box(Stmt { StmtKind::ClassDecl { std::move(cls) }, first.pos }) } });
            return exported(ExportKind { ExportKind::Default { Expr(ExprKind::Class { std::move(cls) }, first.pos) } });
        }
        Expr expr = HV_TRY(assign(false));
        HV_TRY(consume_semicolon());
        return exported(ExportKind { ExportKind::Default { std::move(expr) } });
    }

    // 3. export * and export * as name.
    if (eat(Punct::Star)) {
        std::optional<JsStr> alias;
        if (eat_kw("as"))
            alias = HV_TRY(ident_name_any());
        HV_TRY(expect_kw("from"));
        JsStr text = HV_TRY(module_specifier());
        HV_TRY(consume_semicolon());
        return exported(ExportKind { ExportKind::All { std::move(alias), std::move(text) } });
    }

    // 4. export { names } with an optional source.
    if (eat(Punct::LBrace)) {
        ExportKind::Named named;
        while (!eat(Punct::RBrace)) {
            // Read as any word because a `from` clause may still follow, as in `export { default }
            // from "x"`. Whether there is one is known only after the closing brace.
            JsStr local = HV_TRY(ident_name_any());
            JsStr exported_name = local;
            if (eat_kw("as"))
                exported_name = HV_TRY(ident_name_any());
            named.specs.emplace_back(std::move(local), std::move(exported_name));
            if (!is_punct(Punct::RBrace) && !eat(Punct::Comma))
                return std::unexpected(unexpected());
        }
        // The source is set only when `from` follows, which is how a re-export is told apart from
        // an export of local names.
        if (eat_kw("from"))
            named.source = HV_TRY(module_specifier());
        HV_TRY(consume_semicolon());
        return exported(ExportKind { std::move(named) });
    }

    // 5. An exported declaration.
    Stmt stmt = HV_TRY(statement_list_item(false));
    if (!stmt.is<StmtKind::VarDecl>() && !stmt.is<StmtKind::FuncDecl>() && !stmt.is<StmtKind::ClassDecl>())
        return std::unexpected(err_pos(stmt.pos, "Unexpected token 'export'", 1));
    return exported(ExportKind { ExportKind::Decl { box(std::move(stmt)) } });
}

} // namespace hv::jsvm::parser
