// Class declarations and expressions: name, heritage and the body's methods,
// accessors, fields, static blocks and constructor.
#include "parser.hpp"

#include <fmt/format.h>

#include "hv/base/try.hpp"

namespace hv::jsvm::parser {

using namespace ast;

namespace {


// A modifier (static, async, get, set) is the member's name when one of these follows.
bool names_member(const Token& token)
{
    // With `static() {}`, `get = 1`, `async;` or a final `set }` the word itself is the key. In
    // `get x() {}` an identifier follows, so it stays a modifier. "{" is left out on purpose of
    // this list's users: `static {` has to reach the static block branch.
    auto punct = token.tok.punct();
    return punct
        && (*punct == Punct::LParen || *punct == Punct::Assign || *punct == Punct::Semicolon
            || *punct == Punct::RBrace);
}

// The result points into the key, so it must be read or copied before the key is moved. Private
// and computed keys give null, which the callers treat as having no name to check.
const JsStr* named_key(const PropKey& key)
{
    auto* named = std::get_if<PropKey::Named>(&key.v);
    return named ? &named->name : nullptr;
}

} // namespace

PResult<ClassRef> Parser::class_def(bool is_declaration)
{
    // 1. The class token.
    const Token& class_token = cur();
    HV_TRY(expect_kw("class"));

    // 2. The whole class is strict code.
    Context saved = save_context();
    // Set before the name and the heritage are read, so both are already parsed as strict code,
    // like the members.
    m_strict = true;

    // HV_TRY and the plain error returns leave only this lambda, so restore_context below runs on
    // failure as well as on success. Parsing the class directly in class_def would let an early
    // return keep the strict flag set.
    auto body = [&]() -> PResult<ClassRef> {
        auto cls = make_shared_node<Class>();
        cls->pos = class_token.pos;
        cls->start = class_token.start;

        // 3. The name.
        if (ident_name_here() && !is_kw("extends"))
            cls->name = HV_TRY(binding_ident());
        else if (is_declaration)
            return std::unexpected(unexpected());

        // 4. The heritage.
        bool derived = false;
        // Only a left-hand-side expression is read, so the next "{" opens the body. The flag later
        // picks DerivedConstructor instead of ClassConstructor.
        if (eat_kw("extends")) {
            cls->heritage = box(HV_TRY(lhs_expression()));
            derived = true;
        }

        // 5. The body.
        if (!is_punct(Punct::LBrace))
            return std::unexpected(unexpected());
        HV_TRY(enter());
        Level level(*this);
        advance();

        // Static blocks and field initialisers run as methods of the class.
        auto initializer_context = [&] {
            // Hands back the context it replaces, and the caller must restore it. Inside, await
            // and yield no longer belong to a surrounding function, super.x is allowed and super()
            // is not.
            Context outer = save_context();
            m_in_function = true;
            m_in_async = false;
            m_in_generator = false;
            m_super_call = false;
            m_super_prop = true;
            m_in_class_init = true;
            return outer;
        };

        // 6. Members.
        while (!eat(Punct::RBrace)) {
            // 6.1 Stray semicolons.
            if (eat(Punct::Semicolon))
                continue;

            // 6.2 and 6.3 static, and static blocks.
            std::uint64_t start = cur().start;
            // Both are taken before any modifier is consumed. A method's source range therefore
            // starts at `static` or `async`, while its position is that of its key; only the
            // constructor uses member_pos.
            Pos member_pos = pos();
            bool is_static = false;
            if (is_kw("static") && !names_member(peek_at(1))) {
                advance();
                is_static = true;
                if (is_punct(Punct::LBrace)) {
                    Context outer = initializer_context();
                    // The result is kept without HV_TRY so that the outer context is back before
                    // an error is returned.
                    auto stmts = block();
                    restore_context(outer);
                    if (!stmts)
                        return std::unexpected(std::move(stmts).error());
                    cls->members.push_back(ClassMember { ClassMember::StaticBlock { std::move(*stmts) } });
                    continue;
                }
            }

            // 6.4 to 6.6 async, *, get and set.
            bool is_async = false;
            bool is_generator = false;
            MethodKind kind = MethodKind::Method;
            // A line break after `async` makes it a member of its own: `async`, newline, `x() {}`
            // is a field followed by a plain method.
            if (is_kw("async") && !peek_at(1).nl_before && !names_member(peek_at(1))) {
                advance();
                is_async = true;
            }
            if (eat(Punct::Star))
                is_generator = true;
            // After async or "*" the words get and set are keys, so `async *get() {}` is a
            // generator named get.
            if (!is_async && !is_generator && (is_kw("get") || is_kw("set")) && !names_member(peek_at(1))) {
                kind = is_kw("get") ? MethodKind::Get : MethodKind::Set;
                advance();
            }

            // 6.7 The key.
            const Token& key_token = cur();
            PropKey key = HV_TRY(prop_key());
            const JsStr* key_name = named_key(key);

            if (is_punct(Punct::LParen)) {
                // 6.8 The constructor, or a method.
                bool constructor = !is_static && key_name && is_word(key_name->text(), "constructor")
                    && (key_token.tok.is<Tok::Ident>() || key_token.tok.is<Tok::Str>());
                // A quoted 'constructor' counts too; a static or computed one is an ordinary
                // method. The checks below run before function_rest, so the error points at the
                // key and the body is not parsed.
                if (constructor) {
                    if (is_async)
                        return std::unexpected(err_at(key_token, "Class constructor may not be an async method"));
                    if (is_generator)
                        return std::unexpected(err_at(key_token, "Class constructor may not be a generator"));
                    if (kind != MethodKind::Method)
                        return std::unexpected(err_at(key_token, "Class constructor may not be an accessor"));
                    if (cls->constructor)
                        return std::unexpected(err_at(key_token, "A class may only have one constructor"));
                    cls->constructor = HV_TRY(function_rest(
                        cls->name, derived ? FuncKind::DerivedConstructor : FuncKind::ClassConstructor, false, false,
                        member_pos, start));
                    continue;
                }
                if (is_static && key_name && is_word(key_name->text(), "prototype"))
                    return std::unexpected(
                        err_at(key_token, "Classes may not have a static property named 'prototype'"));
                // Copied before the key is moved into the member. A private key gets its "#" back,
                // and a computed key leaves the name unset.
                std::optional<JsStr> name;
                if (key_name)
                    name = *key_name;
                else if (auto* priv = std::get_if<PropKey::Private>(&key.v))
                    name = JsStr(fmt::format("#{}", priv->name.text()));
                // Relies on the order of both enums: Method, Get and Set are 0, 1 and 2 and land
                // on the method, getter and setter kinds at 2, 3 and 4. Reordering either enum
                // breaks this cast without a compile error.
                auto func_kind = static_cast<FuncKind>(static_cast<std::uint8_t>(kind) + 2);
                FuncRef func = HV_TRY(function_rest(std::move(name), func_kind, is_async, is_generator, key_token.pos, start));
                cls->members.push_back(ClassMember { ClassMember::Method { std::move(key), std::move(func), is_static, kind } });
                continue;
            }

            // 6.9 A field. A key after async, "*", get or set must begin a method: such a
            // member is refused rather than read as a field of that name.
            if (is_async || is_generator || kind != MethodKind::Method)
                return std::unexpected(unexpected());
            if (key_name && is_word(key_name->text(), "constructor"))
                return std::unexpected(err_at(key_token, "Classes may not have a field named 'constructor'"));
            std::optional<Expr> value;
            if (eat(Punct::Assign)) {
                // Only the value is parsed in this context; a computed key was already read in the
                // context of the class.
                Context outer = initializer_context();
                auto init = assign(false);
                restore_context(outer);
                if (!init)
                    return std::unexpected(std::move(init).error());
                value.emplace(std::move(*init));
            }
            // A "}" is only looked at, so the member loop can consume it. `a = 1` may end at a
            // line break, but `a = 1 b` on one line is refused.
            if (!eat(Punct::Semicolon) && !is_punct(Punct::RBrace) && !cur().nl_before)
                return std::unexpected(unexpected());
            cls->members.push_back(ClassMember { ClassMember::Field { std::move(key), std::move(value), key_token.pos, is_static } });
        }

        // 8. The closing brace ends the class's source.
        cls->end = previous().end;
        return ClassRef(std::move(cls));
    };
    auto result = body();
    restore_context(saved);
    return result;
}

} // namespace hv::jsvm::parser
