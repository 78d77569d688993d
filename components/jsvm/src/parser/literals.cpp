// Object literals, property keys and template literals.
#include "parser.hpp"

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/jsvm/numconv.hpp"

namespace hv::jsvm::parser {

using namespace ast;

namespace {


// A modifier word (async, get, set) is a modifier only when no "(", ",", ":", "=" or
// "}" follows it; otherwise it is the key.
bool ends_key(const Token& token)
{
    // A token that is no punctuator gives an empty result, so in "get x() {}" the x leaves get as
    // a modifier, while in "{ get: 1 }" the colon makes get the key. "*" is not listed, which lets
    // "async *f() {}" read async as a modifier.
    auto punct = token.tok.punct();
    return punct
        && (*punct == Punct::LParen || *punct == Punct::Comma || *punct == Punct::Colon || *punct == Punct::Assign
            || *punct == Punct::RBrace);
}

} // namespace

PResult<Expr> Parser::object_literal()
{
    // 1. The opening brace.
    Pos at = pos();
    if (!is_punct(Punct::LBrace))
        return std::unexpected(unexpected());
    // The depth check comes before Level is built, so a failed enter() returns with no Level to
    // undo.
    HV_TRY(enter());
    Level level(*this);
    advance();

    // 2. Entries.
    ScratchStack<Prop>::List props(m_prop_scratch);
    // Set once an entry holds a "name = default" form, directly or inside its value. Such a form
    // is legal only if the literal turns out to be a destructuring pattern, so the node carries
    // the flag onward.
    bool has_cover = false;
    while (!eat(Punct::RBrace)) {
        if (eat(Punct::Ellipsis)) {
            // 2.2 A spread entry.
            HV_TRY(enter());
            Level spread(*this);
            HV_PARSE_BIND(expr, assign(false, true));
            has_cover |= holds_cover(*expr);
            props.push(Prop { Prop::Spread { std::move(*expr) } });
        } else {
            // 2.3 to 2.7 Modifiers.
            std::uint64_t start = cur().start;
            bool is_async = false;
            bool is_generator = false;
            MethodKind kind = MethodKind::Method;
            // A line break after async also makes it a plain key: in "{ async", newline, "f() {}
            // }" async is taken as a whole entry and f then fails the comma check.
            if (is_kw("async") && !ends_key(peek_at(1)) && !peek_at(1).nl_before) {
                advance();
                is_async = true;
            }
            if (eat(Punct::Star))
                is_generator = true;
            // After async or "*", get and set are ordinary names, so "{ *get() {} }" is a
            // generator method called get.
            if (!is_async && !is_generator && (is_kw("get") || is_kw("set")) && !ends_key(peek_at(1))) {
                kind = is_kw("get") ? MethodKind::Get : MethodKind::Set;
                advance();
            }
            bool must_be_method = is_async || is_generator || kind != MethodKind::Method;

            // 2.8 and 2.9 The key.
            const Token& key_token = cur();
            // Asked before prop_key() moves the cursor, because it judges the current token. The
            // answer matters only for the shorthand and "name = default" forms, so "{ if: 1 }"
            // passes and "{ if }" does not.
            std::optional<JsStr> usable = ident_name_here();
            PropKey key = HV_TRY(prop_key());
            // prop_key() accepts private names, but an object literal may not have them.
            if (std::holds_alternative<PropKey::Private>(key.v))
                return std::unexpected(err_at(key_token, "Unexpected identifier"));

            if (is_punct(Punct::LParen)) {
                // 2.10 A method.
                std::optional<JsStr> name;
                // A computed key has no name until it is evaluated, so the function is left
                // unnamed.
                if (auto* named = std::get_if<PropKey::Named>(&key.v))
                    name = named->name;
                // The cast relies on FuncKind listing its method, getter and setter kinds in
                // MethodKind's order, two places later. Reordering either enum would make
                // function_rest() apply the wrong arity checks.
                auto func_kind = static_cast<FuncKind>(static_cast<std::uint8_t>(kind) + 2);
                // The source range starts at the modifiers but the position is the key's: for
                // "async f() {}" start is at async and pos at f.
                FuncRef func = HV_TRY(function_rest(std::move(name), func_kind, is_async, is_generator, key_token.pos, start));
                props.push(Prop { Prop::Method { std::move(key), std::move(func), kind } });
            } else if (must_be_method) {
                // 2.11
                return std::unexpected(unexpected());
            } else if (eat(Punct::Colon)) {
                // 2.12 key: value
                HV_PARSE_BIND(value, assign(false, true));
                has_cover |= value->is<ExprKind::CoverInit>() || holds_cover(*value);
                props.push(Prop { Prop::KeyValue { std::move(key), std::move(*value) } });
            } else {
                // 2.13 to 2.15 name = default, and shorthand names.
                if (!key_token.tok.is<Tok::Ident>() && !key_token.tok.is<Tok::EscapedIdent>())
                    return std::unexpected(unexpected());
                JsStr name = *key_token.tok.name();
                if (is_punct(Punct::Assign)) {
                    if (!usable)
                        return std::unexpected(err_at(key_token, "Unexpected token"));
                    advance();
                    HV_PARSE_BIND(value, assign(false));
                    // The name is copied here because the push below moves it into the key. "{ a =
                    // 1 }" becomes key a with a cover value holding a and 1.
                    Expr cover(ExprKind::CoverInit { name, box(std::move(*value)) }, key_token.pos);
                    has_cover = true;
                    props.push(Prop { Prop::KeyValue { PropKey { PropKey::Named { std::move(name) } },
                                                            std::move(cover) } });
                } else {
                    if (!usable)
                        return std::unexpected(err_at(key_token, fmt::format("Unexpected token '{}'", name.text())));
                    props.push(Prop { Prop::Shorthand { std::move(name), key_token.pos } });
                }
            }
        }

        // 3. A comma, or the end.
        if (eat(Punct::RBrace))
            break;
        // After a comma the loop condition tests for the brace again, which is what permits "{ a,
        // }".
        if (!eat(Punct::Comma))
            return std::unexpected(unexpected());
    }
    return make_expr(ExprKind::Object { props.take(), has_cover }, at);
}

PResult<PropKey> Parser::prop_key()
{
    // The reference is read after advance(), so tokens must stay in place when the cursor moves.
    const Token& token = cur();
    switch (token.tok.kind()) {
    case TokKind::Ident:
    case TokKind::EscapedIdent:
        advance();
        return PropKey { PropKey::Named { *token.tok.name() } };
    case TokKind::Str:
        advance();
        return PropKey { PropKey::Named { token.tok.as<Tok::Str>()->value } };
    case TokKind::Num:
        advance();
        // Numeric keys take their canonical string form, so 0x10 and 16 both name the property
        // "16".
        return PropKey { PropKey::Named { JsStr(numconv::number_to_string(token.tok.as<Tok::Num>()->value)) } };
    case TokKind::BigNum:
        advance();
        return PropKey { PropKey::Named { token.tok.as<Tok::BigNum>()->digits } };
    case TokKind::PrivateName:
        advance();
        return PropKey { PropKey::Private { token.tok.as<Tok::PrivateName>()->name } };
    default:
        break;
    }
    if (is_punct(Punct::LBracket)) {
        HV_TRY(enter());
        Level level(*this);
        advance();
        // One assignment expression only: in "[a, b]" the comma fails the bracket check that
        // follows.
        HV_PARSE_BIND(expr, assign(false));
        HV_TRY(expect(Punct::RBracket));
        return PropKey { PropKey::Computed { box(std::move(*expr)) } };
    }
    return std::unexpected(unexpected());
}

// On success cooked and raw have equal length, one more than exprs. For `a${x}b${y}c` the head,
// middle and tail give three texts around two expressions.
PResult<Parser::TemplateParts> Parser::template_parts(bool tagged)
{
    // 1. The first piece.
    const Token& first = cur();
    if (!first.tok.is<Tok::Template>() && !first.tok.is<Tok::TemplateHead>())
        return std::unexpected(err_at(first, "Unexpected token"));
    advance();

    // 2. Each piece's texts; an untagged template needs every cooked text.
    TemplateParts parts;
    auto take = [&](const Token& piece) -> PResult<void> {
        const TemplateText* text = piece.tok.template_text();
        // A tagged template keeps the empty cooked entry beside its raw text, so indexes stay
        // aligned. The error points at the first piece, even when a later one holds the bad
        // escape.
        if (!text->cooked && !tagged)
            return std::unexpected(err_at(first, "Invalid escape sequence in template"));
        parts.cooked.push_back(text->cooked);
        parts.raw.push_back(text->raw);
        return {};
    };
    HV_TRY(take(first));

    // 3. A template without substitutions is complete.
    if (first.tok.is<Tok::Template>())
        return parts;

    // 4. Substitutions and the pieces after them.
    while (true) {
        {
            // The inner block ends the Level after each substitution, so substitutions in a row do
            // not count as nested in one another.
            HV_TRY(enter());
            Level level(*this);
            parts.exprs.push_back(HV_TRY(expression(false)));
        }
        // Checked before advancing, so take() only ever sees a template piece and can dereference
        // its text.
        if (!cur().tok.is<Tok::TemplateMiddle>() && !cur().tok.is<Tok::TemplateTail>())
            return std::unexpected(unexpected());
        const Token& piece = advance();
        HV_TRY(take(piece));
        if (piece.tok.is<Tok::TemplateTail>())
            return parts;
    }
}

} // namespace hv::jsvm::parser
