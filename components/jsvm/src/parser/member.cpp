// Left-hand-side expressions: member, call, optional-chain and tagged-template
// suffixes, new, super and import forms, argument lists, primary expressions, the
// identifier readers, and arrow functions.
#include "parser.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/jsvm/lexer.hpp"
#include "hv/jsvm/regexp.hpp"

namespace hv::jsvm::parser {

using namespace ast;

namespace {


// One text for every refusal in super_head, so a bare super, a call and a property access outside
// their contexts all report the same message.
constexpr const char* super_unexpected = "'super' keyword unexpected here";

// A call takes the position of its callee's property when the callee is a member.
Pos call_pos(const Expr& callee)
{
    // In `a.b.c()` the call sits at `c`, in `a[x]()` at the start of `x`, and in `f()` at `f`
    // itself. The callee is read here, so callers must ask for the position before they move it
    // into the call node.
    if (auto* member = callee.as<ExprKind::Member>()) {
        if (auto* named = std::get_if<MemberProp::Named>(&member->prop.v))
            return named->pos;
        if (auto* priv = std::get_if<MemberProp::Private>(&member->prop.v))
            return priv->pos;
        return std::get<MemberProp::Computed>(member->prop.v).expr->pos;
    }
    return callee.pos;
}

// Whether an arrow's parameter list fails at once on this token, whatever the context,
// with the error `unexpected` gives: a reserved word, a literal, or a punctuator other
// than ")", "[", "{" and "...".
bool cannot_begin_params(const Token& token)
{
    // Only tokens that fail in every context give true. A plain name gives false even when the
    // context may refuse it, and so do the kinds left to the default. `(1 + 2)` therefore answers
    // true, while `(a, b)`, `()` and `({ a })` answer false and need the bracket scan.
    switch (token.tok.kind()) {
    case TokKind::Ident: return token.tok.as<Tok::Ident>()->reserved;
    case TokKind::Num:
    case TokKind::BigNum:
    case TokKind::Str:
    case TokKind::Template:
    case TokKind::TemplateHead:
    case TokKind::Regex: return true;
    case TokKind::Punct:
        switch (token.tok.as<Tok::Punct>()->id) {
        case Punct::RParen:
        case Punct::LBracket:
        case Punct::LBrace:
        case Punct::Ellipsis: return false;
        default: return true;
        }
    default: return false;
    }
}

} // namespace

bool Parser::ident_usable(const Token& token) const
{
    // A name written with escapes is accepted at once: neither the reserved flag nor the context
    // rules of name_usable are consulted for it.
    if (token.tok.is<Tok::EscapedIdent>())
        return true;
    auto* ident = token.tok.as<Tok::Ident>();
    return ident && !ident->reserved && name_usable(*ident);
}

// Covers only the words whose standing depends on context. It does not look at `reserved`, so a
// caller has to test that flag as well, as ident_usable and primary_token do.
bool Parser::name_usable(const Tok::Ident& ident) const
{
    std::string_view name = ident.name.text();
    // `await` is refused anywhere inside an async function, but the module rule holds only outside
    // functions: with m_module_await set, a non-async function may still use it as a name.
    if (is_word(name, "await") && (m_in_async || (m_module_await && !m_in_function)))
        return false;
    if (is_word(name, "yield") && m_in_generator)
        return false;
    return !(m_strict && ident.strict_reserved);
}

// Peeks without consuming: on a value the caller still has to advance past the name, and on
// nullopt the cursor has not moved, so another form can be tried.
std::optional<JsStr> Parser::ident_name_here() const
{
    if (!ident_usable(cur()))
        return std::nullopt;
    return *cur().tok.name();
}

// Reserved words pass here, because property and export names may be any word, as in `a.class` or
// `export { x as default }`. Names that create a binding go through binding_ident instead.
PResult<JsStr> Parser::ident_name_any()
{
    if (!cur().tok.is<Tok::Ident>() && !cur().tok.is<Tok::EscapedIdent>())
        return std::unexpected(unexpected());
    return *advance().tok.name();
}

PResult<MemberProp> Parser::member_name()
{
    // The caller has already consumed the "." or "?.". `name` keeps pointing into the token after
    // advance, which works because tokens stay in m_tokens while the cursor moves.
    if (auto* name = cur().tok.as<Tok::PrivateName>()) {
        const Token& token = advance();
        return MemberProp { MemberProp::Private { token.pos, name->name } };
    }
    Pos at = pos();
    JsStr name = HV_TRY(ident_name_any());
    return MemberProp { MemberProp::Named { at, std::move(name) } };
}

PResult<MemberProp> Parser::computed_member()
{
    // The level is taken before the "[" is skipped, so deeply nested indexes such as
    // `a[b[c[...]]]` meet the nesting limit. A failed enter returns before the Level guard exists,
    // which keeps takes and releases paired.
    HV_TRY(enter());
    Level level(*this);
    advance();
    HV_PARSE_BIND(expr, expression(false));
    if (!eat(Punct::RBracket))
        return std::unexpected(unexpected());
    return MemberProp { MemberProp::Computed { box(std::move(*expr)) } };
}

PResult<Expr> Parser::lhs_expression()
{
    // 1. The chain's first token, 2. the head, 3. suffixes.
    Pos first = pos();
    PResult<Expr> result = lhs_head();
    // suffixes dereferences the result straight away, so it may run only on a head that was read
    // successfully.
    if (result)
        suffixes(result, first);
    return result;
}

// Grows the expression in place: each turn boxes the whole chain so far as the object or callee of
// a new node. Members take the position of the chain's first token and calls take that of
// call_pos, so in `a.b(1)[0]` both members sit at `a` and the call at `b`.
void Parser::suffixes(PResult<Expr>& result, Pos first)
{
    auto fail = [&](ParseError error) { result = std::unexpected(std::move(error)); };
    bool in_chain = false;
    while (true) {
        // Bound afresh on each turn because emplace replaces the value it refers to. The new
        // node's parts, including the box that takes over `expr`, are built as arguments before
        // emplace destroys the old value.
        Expr& expr = *result;
        if (is_punct(Punct::LParen)) {
            auto args = arguments();
            if (!args)
                return fail(std::move(args).error());
            Pos at = call_pos(expr);
            result.emplace(ExprKind::Call { std::move(*args), box(std::move(expr)), false }, at);
        } else if (is_punct(Punct::LBracket) || is_punct(Punct::Dot)) {
            // computed_member expects the cursor on "[" and skips it itself, while member_name
            // starts after the dot, so only the dot is consumed here.
            bool computed = is_punct(Punct::LBracket);
            if (!computed)
                advance();
            auto prop = computed ? computed_member() : member_name();
            if (!prop)
                return fail(std::move(prop).error());
            result.emplace(std::in_place_type<ExprKind::Member>, first, std::move(*prop), box(std::move(expr)), false);
        } else if (is_punct(Punct::OptChain)) {
            advance();
            // Stays set for the rest of the chain, since a short circuit skips the later links
            // too. In `a?.b.c` only the `b` member is marked optional, yet `c` belongs to the same
            // chain.
            in_chain = true;
            if (is_punct(Punct::LParen)) {
                auto args = arguments();
                if (!args)
                    return fail(std::move(args).error());
                Pos at = call_pos(expr);
                result.emplace(ExprKind::Call { std::move(*args), box(std::move(expr)), true }, at);
            } else {
                auto prop = is_punct(Punct::LBracket) ? computed_member() : member_name();
                if (!prop)
                    return fail(std::move(prop).error());
                result.emplace(std::in_place_type<ExprKind::Member>, first, std::move(*prop), box(std::move(expr)), true);
            }
        } else if (cur().tok.is<Tok::Template>() || cur().tok.is<Tok::TemplateHead>()) {
            // The refusal covers the whole chain and not just the link after "?.": a template
            // after `a?.b.c` fails as well.
            if (in_chain)
                return fail(err_here("Invalid tagged template on optional chain"));
            auto tagged = tagged_template(std::move(expr));
            if (!tagged)
                return fail(std::move(tagged).error());
            result.emplace(std::move(*tagged));
        } else {
            break;
        }
    }
    // One wrapper encloses the complete chain however many "?." it holds: `a?.b?.c` becomes two
    // optional members inside a single OptChain.
    if (in_chain)
        result.emplace(ExprKind::OptChain { box(std::move(*result)) }, first);
}

PResult<Expr> Parser::tagged_template(Expr tag)
{
    // Taken before the pieces are read, so the node sits at the template and not at its tag.
    // new_expr builds its tagged templates itself and gives them the callee's position.
    Pos at = pos();
    TemplateParts parts = HV_TRY(template_parts(true));
    return make_expr(ExprKind::TaggedTemplate { box(TaggedPieces { std::move(parts.cooked), std::move(parts.raw),
                                                                    std::move(parts.exprs) }),
                                                box(std::move(tag)) },
                     at);
}

// Reads one head without suffixes. lhs_expression adds those afterwards, so `super.a.b` is a
// SuperMember from here with `b` attached by suffixes.
PResult<Expr> Parser::lhs_head()
{
    if (is_kw("import"))
        return import_head();
    if (is_kw("new"))
        return new_expr();
    if (is_kw("super"))
        return super_head();
    return primary();
}

PResult<Expr> Parser::import_head()
{
    // import.meta and import(specifier).
    const Token& first = advance();
    if (eat(Punct::Dot)) {
        JsStr name = HV_TRY(ident_name_any());
        // A wrong name and a non-module source share this error, which is placed at `import` and
        // not at the name. The name has to be consumed first to be compared.
        if (!is_word(name.text(), "meta") || !m_is_module)
            return std::unexpected(err_at(first, "Cannot use 'import.meta' outside a module"));
        return make_expr(ExprKind::ImportMeta {}, first.pos);
    }
    if (is_punct(Punct::LParen)) {
        HV_TRY(enter());
        Level level(*this);
        advance();
        HV_PARSE_BIND(specifier, assign(false));
        // One trailing comma is optional, so the result of eat is ignored. After `import(a,` only
        // ")" is accepted.
        eat(Punct::Comma);
        HV_TRY(expect(Punct::RParen));
        return make_expr(ExprKind::ImportCall { box(std::move(*specifier)) }, first.pos);
    }
    return std::unexpected(err_at(first, "Cannot use import statement outside a module"));
}

PResult<Expr> Parser::super_head()
{
    // super(...), super.name and super[expression].
    const Token& first = advance();
    if (is_punct(Punct::LParen)) {
        // Calls and property accesses have separate permissions, m_super_call and m_super_prop.
        // Each is tested before the arguments or the property are read, so a misplaced super is
        // reported at its own token ahead of any error further on.
        if (!m_super_call)
            return std::unexpected(err_at(first, super_unexpected));
        std::vector<ArrElem> args = HV_TRY(arguments());
        return make_expr(ExprKind::SuperCall { std::move(args) }, first.pos);
    }
    if (eat(Punct::Dot)) {
        if (!m_super_prop)
            return std::unexpected(err_at(first, super_unexpected));
        Pos at = pos();
        JsStr name = HV_TRY(ident_name_any());
        return make_expr(ExprKind::SuperMember { MemberProp { MemberProp::Named { at, std::move(name) } } }, first.pos);
    }
    if (is_punct(Punct::LBracket)) {
        if (!m_super_prop)
            return std::unexpected(err_at(first, super_unexpected));
        MemberProp prop = HV_TRY(computed_member());
        return make_expr(ExprKind::SuperMember { std::move(prop) }, first.pos);
    }
    return std::unexpected(err_at(first, super_unexpected));
}

PResult<Expr> Parser::new_expr()
{
    // 1. The new token.
    const Token& new_token = advance();
    // new_expr calls itself for `new new X`, so each `new` takes a nesting level and a long run of
    // them ends in an error instead of exhausting the native stack.
    HV_TRY(enter());
    Level level(*this);

    // 2. new.target.
    if (eat(Punct::Dot)) {
        JsStr name = HV_TRY(ident_name_any());
        // In a module new.target needs an enclosing function; in other sources it is accepted at
        // the top level too. Any other name after `new.` gets the same error.
        if (is_word(name.text(), "target") && (m_in_function || !m_is_module))
            return make_expr(ExprKind::NewTarget {}, new_token.pos);
        return std::unexpected(err_at(new_token, "new.target expression is not allowed here"));
    }

    // 3. The callee.
    Expr callee = HV_TRY(is_kw("new") ? new_expr() : primary());
    Pos callee_pos = callee.pos;

    // 4. Members and tagged templates of the callee, then the arguments.
    while (true) {
        // The callee cannot be read by lhs_expression, because a call suffix there would swallow
        // the arguments meant for `new`. This loop stops at the first "(": `new a.b(1).c` builds
        // New with callee `a.b`, and suffixes adds `.c` afterwards.
        if (eat(Punct::Dot)) {
            MemberProp prop = HV_TRY(member_name());
            callee = Expr(ExprKind::Member { std::move(prop), box(std::move(callee)), false }, callee_pos);
        } else if (is_punct(Punct::LBracket)) {
            MemberProp prop = HV_TRY(computed_member());
            callee = Expr(ExprKind::Member { std::move(prop), box(std::move(callee)), false }, callee_pos);
        } else if (cur().tok.is<Tok::Template>() || cur().tok.is<Tok::TemplateHead>()) {
            TemplateParts parts = HV_TRY(template_parts(true));
            callee = Expr(ExprKind::TaggedTemplate { box(TaggedPieces { std::move(parts.cooked), std::move(parts.raw),
                                                                        std::move(parts.exprs) }),
                                                     box(std::move(callee)) },
                          callee_pos);
        } else if (is_punct(Punct::OptChain)) {
            return std::unexpected(err_here("Invalid optional chain from new expression"));
        } else if (is_punct(Punct::LParen)) {
            std::vector<ArrElem> args = HV_TRY(arguments());
            return make_expr(ExprKind::New { std::move(args), box(std::move(callee)) }, new_token.pos);
        } else {
            // Without parentheses the argument list is empty, so `new X` and `new X()` give equal
            // nodes. The token that ended the callee is left unread.
            return make_expr(ExprKind::New { {}, box(std::move(callee)) }, new_token.pos);
        }
    }
}

PResult<std::vector<ArrElem>> Parser::arguments()
{
    // 1. The opening parenthesis.
    if (!is_punct(Punct::LParen))
        return std::unexpected(unexpected());
    HV_TRY(enter());
    Level level(*this);
    advance();

    // 2. Arguments up to ")", a trailing comma allowed.
    ScratchStack<ArrElem>::List args(m_elem_scratch);
    while (!eat(Punct::RParen)) {
        if (eat(Punct::Ellipsis)) {
            // A spread counts as a nesting level of its own on top of the list's, held by a guard
            // until this branch ends.
            HV_TRY(enter());
            Level spread(*this);
            HV_PARSE_BIND(expr, assign(false));
            push_elem<ArrElem::Spread>(args, std::move(*expr));
        } else {
            HV_PARSE_BIND(expr, assign(false));
            push_elem<ArrElem::Item>(args, std::move(*expr));
        }
        // The closer is consumed here, so the loop must be left at once: going round again would
        // look for a second ")". After a comma the loop condition finds the closer, which is what
        // lets `f(a,)` through, while `f(,)` fails in assign.
        if (eat(Punct::RParen))
            break;
        if (!eat(Punct::Comma))
            return std::unexpected(err_at(previous(), "missing ) after argument list"));
    }
    return args.take();
}

PResult<void> Parser::strict_number_check(const Token& token) const
{
    if (!m_strict)
        return {};
    // A number's text is ASCII: its characters are read in place.
    if (token.start > token.end || token.end > m_source.size())
        return {};
    std::u32string_view text = m_source.substr(token.start, token.end - token.start);
    // A leading zero counts only when a digit follows, so `0`, `0.5` and `0x1F` pass. `010` has
    // digits up to 7 throughout and is called octal; the 8 in `089` makes it a decimal with a
    // leading zero.
    if (text.size() > 1 && text[0] == U'0' && text[1] >= U'0' && text[1] <= U'9') {
        bool octal = std::all_of(text.begin(), text.end(), [](char32_t c) { return c >= U'0' && c <= U'7'; });
        return std::unexpected(err_at(token, octal ? "Octal literals are not allowed in strict mode."
                                                   : "Decimals with leading zeros are not allowed in strict mode."));
    }
    return {};
}

PResult<Expr> Parser::primary()
{
    // Brackets first: they are the path of nested expressions.
    if (auto punct = cur().tok.punct()) {
        if (*punct == Punct::LParen)
            return paren_expression();
        if (*punct == Punct::LBracket)
            return array_literal();
        if (*punct == Punct::LBrace)
            return object_literal();
        return std::unexpected(unexpected());
    }
    return primary_token();
}

PResult<Expr> Parser::primary_token()
{
    // This reference is used after advance in several cases below, so the token must stay in place
    // while the cursor moves on.
    const Token& token = cur();
    Pos at = token.pos;
    switch (token.tok.kind()) {
    case TokKind::Ident: {
        const Tok::Ident& ident = *token.tok.as<Tok::Ident>();
        std::string_view word = ident.name.text();
        if (ident.reserved) {
            // this, null, true, false, function and class are reserved words: other
            // names skip their comparisons.
            if (is_word(word, "this")) {
                advance();
                return make_expr(ExprKind::This {}, at);
            }
            if (is_word(word, "null")) {
                advance();
                return make_expr(ExprKind::Null {}, at);
            }
            if (is_word(word, "true") || is_word(word, "false")) {
                advance();
                return make_expr(ExprKind::Bool { is_word(word, "true") }, at);
            }
            if (is_word(word, "function")) {
                // function expects the cursor on the `function` keyword, so nothing is consumed
                // here; the async form below skips `async` first. The position passed on is that
                // of the whole expression's first token.
                FuncRef func = HV_TRY(function(false, false, at));
                return make_expr(ExprKind::Function { std::move(func) }, at);
            }
            if (is_word(word, "class")) {
                ClassRef cls = HV_TRY(class_def(false));
                return make_expr(ExprKind::Class { std::move(cls) }, at);
            }
        } else {
            // The line break test matters: with `async` on one line and `function` on the next,
            // `async` is an ordinary identifier and falls through to the code below.
            if (is_word(word, "async") && is_kw_at(1, "function") && !peek_at(1).nl_before) {
                advance();
                FuncRef func = HV_TRY(function(true, false, at));
                return make_expr(ExprKind::Function { std::move(func) }, at);
            }
            if (is_word(word, "arguments") && m_in_class_init)
                return std::unexpected(
                    err_here("'arguments' is not allowed in class field initializer or static initialization block"));
        }
        // Reserved words not handled above, such as `typeof` or `if`, end here as errors, along
        // with names the current context forbids.
        if (ident.reserved || !name_usable(ident))
            return std::unexpected(unexpected());
        advance();
        return make_expr(ExprKind::Ident { ident.name }, at);
    }
    case TokKind::EscapedIdent:
        advance();
        return make_expr(ExprKind::Ident { token.tok.as<Tok::EscapedIdent>()->name }, at);
    case TokKind::Num:
        HV_TRY(strict_number_check(token));
        advance();
        return make_expr(ExprKind::Num { token.tok.as<Tok::Num>()->value }, at);
    case TokKind::BigNum:
        advance();
        return make_expr(ExprKind::BigInt { token.tok.as<Tok::BigNum>()->digits }, at);
    case TokKind::Str:
        advance();
        return make_expr(ExprKind::Str { token.tok.as<Tok::Str>()->value }, at);
    case TokKind::Template:
    case TokKind::TemplateHead: {
        // Unlike the tagged form, every cooked piece is dereferenced below, so
        // template_parts(false) has to fail rather than return a piece without a cooked value.
        TemplateParts parts = HV_TRY(template_parts(false));
        std::vector<JsStr> quasis;
        quasis.reserve(parts.cooked.size());
        for (auto& cooked : parts.cooked)
            quasis.push_back(std::move(*cooked));
        return make_expr(ExprKind::Template { box(TemplatePieces { std::move(quasis), std::move(parts.exprs) }) }, at);
    }
    case TokKind::Regex: {
        advance();
        auto* regex = token.tok.as<Tok::Regex>();
        // Pattern and flags are checked while parsing, so a malformed literal stops the parse even
        // in code that would never run. The error points at the literal although the cursor has
        // already passed it.
        if (auto message = regexp::validate(regex->pattern.text(), regex->flags.text()))
            return std::unexpected(err_at(token, std::move(*message)));
        return make_expr(ExprKind::Regex { regex->pattern, regex->flags }, at);
    }
    default:
        break;
    }
    return std::unexpected(unexpected());
}

PResult<Expr> Parser::paren_expression()
{
    // All three values are saved before anything is read: a nested "(" may overwrite
    // m_open_arrow_head, the cursor is about to move, and settle_arrow_head needs the depth from
    // before this expression's own level.
    bool open_arrow_head = m_cursor == m_open_arrow_head;
    std::size_t open = m_cursor;
    std::uint32_t depth = m_depth;
    if (auto entered = enter(); !entered)
        return std::unexpected(std::move(entered).error());
    Level level(*this);
    advance();
    // The outcome is kept and not returned at once, because settle_arrow_head may have to replace
    // a failure, or even a success, with the error of an arrow head.
    PResult<Expr> result = expression(false);
    if (result && !eat(Punct::RParen))
        result = std::unexpected(unexpected());
    if (open_arrow_head) [[unlikely]]
        settle_arrow_head(result, open, depth);
    return result;
}

void Parser::settle_arrow_head(PResult<Expr>& result, std::size_t open, std::uint32_t depth)
{
    // The "(" at `open` began an assignment expression, and the token after it cannot
    // begin a parameter list (see arrow_ahead). Were it an arrow head (its closer
    // followed by "=>"), the arrow's parameters would have failed: on the two nesting
    // levels the arrow and its list take at the "(", or at the token after it. That
    // error replaces the expression's result. A read expression ends at the closer, so
    // only a failed one needs the brackets matched.
    bool arrow = result ? is_punct(Punct::Arrow) && !cur().nl_before : bracket_scan(open);
    if (!arrow)
        return;
    // With depth at MAX_NESTING - 1 the sum is MAX_NESTING + 1 and the limit error is given; at
    // MAX_NESTING - 2 both levels just fit and the token after "(" is blamed. So `(1) => x` fails
    // at `1` and not at `=>`.
    if (depth + 2 > MAX_NESTING) {
        ParseError error = err_at(m_tokens[open], "Maximum call stack size exceeded");
        error.kind = ErrorKind::Range;
        result = std::unexpected(std::move(error));
        return;
    }
    result = std::unexpected(unexpected_at(m_tokens[open + 1]));
}

PResult<Expr> Parser::array_literal()
{
    Pos at = pos();
    HV_TRY(enter());
    Level level(*this);
    advance();
    ScratchStack<ArrElem>::List elems(m_elem_scratch);
    bool has_cover = false;
    while (!eat(Punct::RBracket)) {
        // A comma where an element should start is a hole; the comma after an element is consumed
        // at the bottom of the loop. `[,a,,b]` thus gives hole, a, hole, b, and `[a,]` has one
        // element and no hole.
        if (eat(Punct::Comma)) {
            elems.push(ArrElem { ArrElem::Hole {} });
            continue;
        }
        bool spread = false;
        if (eat(Punct::Ellipsis)) {
            spread = true;
            HV_TRY(enter());
        }
        // The spread's extra level is released by hand because it exists only for some items. That
        // must happen before the error return below, or a failed item would leave the depth one
        // too high.
        auto item = assign(false, true);
        if (spread)
            leave();
        if (!item)
            return std::unexpected(std::move(item).error());
        // Must come before the item is moved into the list. One such item marks the whole array,
        // and the flag is never cleared again.
        has_cover |= holds_cover(*item);
        if (spread)
            push_elem<ArrElem::Spread>(elems, std::move(*item));
        else
            push_elem<ArrElem::Item>(elems, std::move(*item));
        if (!is_punct(Punct::RBracket) && !eat(Punct::Comma))
            return std::unexpected(unexpected());
    }
    return make_expr(ExprKind::Array { elems.take(), has_cover }, at);
}

// Only looks ahead and leaves the cursor where it is. Plain and Async tell the caller which form
// of arrow to read, and None means an ordinary expression.
Parser::ArrowHead Parser::arrow_ahead()
{
    // Decided by the first token's kind: most expressions begin with a name or a
    // punctuator that rules an arrow out at once.
    const Token& token = cur();
    auto arrow_at = [&](std::size_t n) {
        const Token& t = peek_at(n);
        return is_punct_tok(t, Punct::Arrow) && !t.nl_before;
    };
    switch (token.tok.kind()) {
    case TokKind::EscapedIdent:
        // 1. name =>
        return arrow_at(1) ? ArrowHead::Plain : ArrowHead::None;
    case TokKind::Ident: {
        const Tok::Ident& ident = *token.tok.as<Tok::Ident>();
        if (ident.reserved)
            return ArrowHead::None;
        // 1. name =>
        const Token& next = peek_at(1);
        // A line break before "=>" rules the arrow out. `async => 1` is caught here as a plain
        // arrow whose parameter is named async, before the async forms are tried.
        if (is_punct_tok(next, Punct::Arrow) && !next.nl_before)
            return ArrowHead::Plain;
        // 2. async name => and async (...) =>
        if (is_word(ident.name.text(), "async") && !next.nl_before) {
            auto* name = next.tok.as<Tok::Ident>();
            if (name && !name->reserved && arrow_at(2))
                return ArrowHead::Async;
            // `async(x)` may be a plain call, and only the token after the matching ")" tells the
            // two apart.
            if (is_punct_tok(next, Punct::LParen) && bracket_scan(m_cursor + 1))
                return ArrowHead::Async;
        }
        return ArrowHead::None;
    }
    case TokKind::Punct:
        // 3. (...) =>. When the token after "(" cannot begin a parameter list, the
        //    arrow's own parameters would fail on it: the parenthesised expression is
        //    read instead, and settles the question only if it matters
        //    (settle_arrow_head), which spares matching the brackets of a long wrapped
        //    body, (function () { ... }).
        if (token.tok.as<Tok::Punct>()->id != Punct::LParen)
            return ArrowHead::None;
        if (cannot_begin_params(peek_at(1))) {
            // Leaves the index of this "(" for paren_expression, which compares it with its own
            // cursor to know that the arrow question is still open.
            m_open_arrow_head = m_cursor;
            return ArrowHead::None;
        }
        return bracket_scan(m_cursor) ? ArrowHead::Plain : ArrowHead::None;
    default: return ArrowHead::None;
    }
}

bool Parser::bracket_scan(std::size_t open)
{
    // `open` must be the index of an opening token: entries for other tokens are never written.
    // Inside the range of the last walk the stored closer is used without walking again.
    if (open < m_matched_from || open > m_matched_to)
        match_brackets(open);
    std::size_t close = m_closers[open];
    // Covers an opener that is never closed, whose stored closer is the token count, as well as a
    // closer that is the last token.
    if (close + 1 >= m_tokens.size())
        return false;
    const Token& after = m_tokens[close + 1];
    return is_punct_tok(after, Punct::Arrow) && !after.nl_before;
}

void Parser::match_brackets(std::size_t open)
{
    // The closer of an opener is the first later token where the count of openers minus
    // closers falls back below its level. The walk starts at the opener asked for and
    // ends at its closer, noting the closers of the openers between: the parser asks in
    // source order, so a later question inside the walk is answered from it and one
    // beyond starts a walk of its own, and every token is walked at most once.
    std::size_t count = m_tokens.size();
    if (!m_closers)
        m_closers = std::make_unique_for_overwrite<std::size_t[]>(count);
    std::vector<std::size_t>& open_tokens = m_open_brackets;
    // A walk that ran off the end leaves its unclosed openers behind; clearing drops them while
    // the vector keeps its storage for reuse.
    open_tokens.clear();
    std::size_t k = open;
    for (; k < count; ++k) {
        const Tok& tok = m_tokens[k].tok;
        bool opener = false;
        bool closer = false;
        switch (tok.kind()) {
        case TokKind::TemplateHead: opener = true; break;
        case TokKind::TemplateTail: closer = true; break;
        case TokKind::Punct:
            switch (tok.as<Tok::Punct>()->id) {
            case Punct::LParen:
            case Punct::LBracket:
            case Punct::LBrace: opener = true; break;
            case Punct::RParen:
            case Punct::RBracket:
            case Punct::RBrace: closer = true; break;
            default: break;
            }
            break;
        default: break;
        }
        if (opener) {
            // The token count stands for "no closer" until one is found. For `( a , ( b ) ) =>`,
            // tokens 0 to 7, opener 3 gets closer 5 and opener 0 gets 6. The walk stops at 6, and
            // token 7 makes opener 0 an arrow head.
            m_closers[k] = count;
            open_tokens.push_back(k);
        } else if (closer && !open_tokens.empty()) {
            m_closers[open_tokens.back()] = k;
            open_tokens.pop_back();
            if (open_tokens.empty())
                break;
        }
    }
    m_matched_from = open;
    // If the tokens run out, the range ends at the last one, so later questions about openers
    // inside it get the "no closer" answer without another walk.
    m_matched_to = k < count ? k : count - 1;
}

PResult<Expr> Parser::arrow(bool is_async, bool no_in)
{
    // 1. The head's first token.
    const Token& first = cur();
    // The level is taken before enter_function, so a failure here can return directly with no
    // context to restore.
    HV_TRY(enter());
    Level level(*this);
    if (is_async)
        advance();

    // 2. The arrow's own context; it is restored on every exit.
    Saved saved = enter_function(is_async, false);

    // The steps run in a lambda because each HV_TRY returns on failure. Those returns leave only
    // the lambda, so leave_function below is reached after errors as well as after success.
    auto body = [&]() -> PResult<Expr> {
        // 3. Parameters: a list in parentheses or one name.
        Params list;
        if (is_punct(Punct::LParen)) {
            list = HV_TRY(params());
        } else {
            Pos name_pos = pos();
            JsStr name = HV_TRY(binding_ident());
            list.params.push_back(PatElem { Pattern { Pattern::Ident { std::move(name), name_pos } }, std::nullopt });
        }

        // 4. The arrow.
        if (!eat(Punct::Arrow))
            return std::unexpected(unexpected());

        // 5. and 6. The body, braced (with its own prologue) or one expression.
        m_in_function = true;
        FuncBody func_body;
        if (is_punct(Punct::LBrace)) {
            // directive_strict has to start at the token after "{", while block needs the brace
            // itself, so the cursor steps in and back. Strictness is only ever switched on here:
            // an arrow in strict code stays strict without a directive.
            ++m_cursor;
            if (directive_strict())
                m_strict = true;
            --m_cursor;
            func_body.v = FuncBody::Block { HV_TRY(block()) };
        } else {
            func_body.v = FuncBody::Expr { box(HV_TRY(assign(no_in))) };
        }

        // 7. The function record.
        auto func = make_shared_node<Func>();
        func->params = std::move(list.params);
        func->rest = std::move(list.rest);
        func->body = std::move(func_body);
        func->pos = first.pos;
        // The source range runs from the first token, `async` included, to the end of the last
        // token read, so a braced body ends with its "}".
        func->start = first.start;
        func->end = m_cursor == 0 ? 0 : previous().end;
        func->is_async = is_async;
        // Must be read before leave_function, which brings back the enclosing context.
        func->strict = m_strict;
        func->kind = FuncKind::Arrow;
        return make_expr(ExprKind::Function { std::move(func) }, first.pos);
    };
    auto result = body();

    // 8. The enclosing context comes back.
    leave_function(saved);
    return result;
}

} // namespace hv::jsvm::parser
