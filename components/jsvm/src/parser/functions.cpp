// Functions: the function keyword forms, parameter lists and bodies with their
// function-level early errors.
#include "parser.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"

namespace hv::jsvm::parser {

using namespace ast;

PResult<FuncRef> Parser::function(bool is_async, bool is_declaration, Pos pos)
{
    // 1. The source starts at async or function.
    std::uint64_t start = is_async ? previous().start : cur().start;

    // 2. and 3. function, and * for a generator.
    HV_TRY(expect_kw("function"));
    bool is_generator = eat(Punct::Star);

    // 4. and 5. The name: required for declarations; an expression's name is judged by
    //    the function's own async and generator context.
    std::optional<JsStr> name;
    if (is_punct(Punct::LParen)) {
        if (is_declaration)
            return std::unexpected(unexpected());
    } else {
        Context saved = save_context();
        if (!is_declaration) {
            m_in_async = is_async;
            m_in_generator = is_generator;
        }
        auto ident = binding_ident();
        restore_context(saved);
        if (!ident)
            return std::unexpected(std::move(ident).error());
        name = std::move(*ident);
    }

    // 6. Parameters and body.
    return function_rest(std::move(name), FuncKind::Normal, is_async, is_generator, pos, start);
}

PResult<FuncRef> Parser::function_rest(std::optional<JsStr> name, FuncKind kind, bool is_async, bool is_generator,
                                       Pos pos, std::uint64_t start)
{
    // 1. The function's own context, restored on every exit.
    Saved saved = enter_function(is_async, is_generator);
    m_in_function = true;
    m_in_class_init = false;
    m_super_call = kind == FuncKind::DerivedConstructor;
    m_super_prop = kind != FuncKind::Normal;

    auto body = [&]() -> PResult<FuncRef> {
        // 2. Parameters.
        Params list = HV_TRY(params());

        // 3. Accessor arity.
        if (kind == FuncKind::Setter && (list.params.size() != 1 || list.rest))
            return std::unexpected(err_here("Setter must have exactly one formal parameter."));
        if (kind == FuncKind::Getter && (!list.params.empty() || list.rest))
            return std::unexpected(err_here("Getter must not have any formal parameters."));

        // 4. and 5. The body's directive prologue.
        if (!is_punct(Punct::LBrace))
            return std::unexpected(unexpected());
        ++m_cursor;
        bool strict = m_strict || directive_strict();
        --m_cursor;
        m_strict = strict;

        // 6. Duplicate parameter names, unless the list is simple in sloppy plain code.
        bool simple = !list.rest && std::all_of(list.params.begin(), list.params.end(), [](const PatElem& param) {
            return !param.default_value && std::holds_alternative<Pattern::Ident>(param.target.v);
        });
        if (!(simple && !strict && kind == FuncKind::Normal)) {
            std::vector<std::pair<JsStr, Pos>>& names = m_param_names;
            names.clear();
            for (const PatElem& param : list.params)
                pattern_names(param.target, names);
            if (list.rest)
                pattern_names(*list.rest, names);
            // The first name seen before, in source order: short lists compare each name
            // with the ones before it, long ones keep a set (linear).
            auto duplicate = [&](const std::pair<JsStr, Pos>& entry) {
                auto len = static_cast<std::uint32_t>(utf8::count(entry.first.text()));
                return std::unexpected(err_pos(entry.second, "Duplicate parameter name not allowed in this context", len));
            };
            constexpr std::size_t short_list = 16;
            if (names.size() <= short_list) {
                for (std::size_t i = 1; i < names.size(); ++i) {
                    for (std::size_t j = 0; j < i; ++j) {
                        if (names[j].first.text() == names[i].first.text())
                            return duplicate(names[i]);
                    }
                }
            } else {
                std::unordered_set<std::string_view> seen; // membership tests only
                for (const auto& entry : names) {
                    if (!seen.insert(entry.first.text()).second)
                        return duplicate(entry);
                }
            }
        }

        // 7. The body.
        std::vector<Stmt> stmts = HV_TRY(block());

        // 8. The record.
        auto func = make_shared_node<Func>();
        func->params = std::move(list.params);
        func->rest = std::move(list.rest);
        func->body.v = FuncBody::Block { std::move(stmts) };
        func->name = std::move(name);
        func->pos = pos;
        func->start = start;
        func->end = m_cursor == 0 ? 0 : previous().end;
        func->is_async = is_async;
        func->is_generator = is_generator;
        func->strict = strict;
        func->kind = kind;
        return FuncRef(std::move(func));
    };
    auto result = body();

    // 9. The enclosing context comes back.
    leave_function(saved);
    return result;
}

PResult<Parser::Params> Parser::params()
{
    // 1. The opening parenthesis.
    if (!is_punct(Punct::LParen))
        return std::unexpected(unexpected());
    HV_TRY(enter());
    Level level(*this);
    advance();

    // 2. Parameters, a rest parameter only last.
    Params list;
    ScratchStack<PatElem>::List params(m_param_scratch);
    while (!eat(Punct::RParen)) {
        if (eat(Punct::Ellipsis)) {
            list.rest = HV_TRY(binding_target());
            if (!eat(Punct::RParen))
                return std::unexpected(err_here("Rest parameter must be last formal parameter"));
            break;
        }
        Pattern target = HV_TRY(binding_target());
        std::optional<Expr> default_value;
        if (eat(Punct::Assign)) {
            HV_PARSE_BIND(value, assign(false));
            default_value.emplace(std::move(*value));
        }
        params.push(PatElem { std::move(target), std::move(default_value) });
        if (!is_punct(Punct::RParen) && !eat(Punct::Comma))
            return std::unexpected(unexpected());
    }
    list.params = params.take();
    return list;
}

} // namespace hv::jsvm::parser
