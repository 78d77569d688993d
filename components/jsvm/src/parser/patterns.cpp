// Binding patterns read from tokens, assignment patterns converted from expressions
// (the cover grammar), and the search for shorthand initialisers left in literals.
#include "parser.hpp"

#include "hv/base/try.hpp"

namespace hv::jsvm::parser {

using namespace ast;

namespace {

// Shared by the patterns read from tokens and those converted from expressions, so both paths
// report a misplaced rest element in the same words.
constexpr const char* rest_not_last = "Rest element must be last element";
constexpr const char* invalid_target = "Invalid destructuring assignment target";


// Does not look at strictness itself: binding_ident and to_pattern both test m_strict before
// calling it.
bool is_eval_or_arguments(std::string_view name) { return is_word(name, "eval") || is_word(name, "arguments"); }

} // namespace

// Reads the flag kept on the literal and walks nothing. Any other kind of expression answers
// false, even when a literal with a shorthand initialiser sits somewhere inside it.
bool holds_cover(const Expr& expr)
{
    if (auto* object = expr.as<ExprKind::Object>())
        return object->has_cover;
    if (auto* array = expr.as<ExprKind::Array>())
        return array->has_cover;
    return false;
}

std::optional<Pos> check_no_cover(const Expr& expr)
{
    // Literals remember whether a shorthand initialiser lies inside them, so the search
    // walks straight down to the first one.
    const Expr* node = &expr;
    // Each turn goes one literal deeper, so no recursion is needed. For `[{a = 1}]` the first turn
    // picks the object out of the array, and the second finds the initialiser among its properties
    // and returns its position.
    while (holds_cover(*node)) {
        const Expr* next = nullptr;
        if (auto* object = node->as<ExprKind::Object>()) {
            for (const Prop& prop : object->props) {
                if (auto* key_value = std::get_if<Prop::KeyValue>(&prop.v)) {
                    // A shorthand initialiser is stored as the value of a key-value entry.
                    // holds_cover answers false for it, so it needs this test of its own or the
                    // walk would pass it by.
                    if (key_value->value.is<ExprKind::CoverInit>())
                        return key_value->value.pos;
                    if (holds_cover(key_value->value)) {
                        next = &key_value->value;
                        break;
                    }
                } else if (auto* spread = std::get_if<Prop::Spread>(&prop.v); spread && holds_cover(spread->expr)) {
                    next = &spread->expr;
                    break;
                }
            }
        } else {
            for (const ArrElem& elem : node->as<ExprKind::Array>()->elems) {
                const Expr* value = nullptr;
                if (auto* item = std::get_if<ArrElem::Item>(&elem.v))
                    value = &item->expr;
                else if (auto* spread = std::get_if<ArrElem::Spread>(&elem.v))
                    value = &spread->expr;
                if (value && holds_cover(*value)) {
                    next = value;
                    break;
                }
            }
        }
        // The flag was set, but no direct entry leads further down. Without this exit the loop
        // would dereference a null pointer.
        if (!next)
            break;
        node = next;
    }
    return std::nullopt;
}

// Looks at the name first and consumes it only after the strict-mode test, so both errors are
// raised while the offending token is still the current one.
PResult<JsStr> Parser::binding_ident()
{
    // 1. A name usable here.
    auto name = ident_name_here();
    if (!name)
        return std::unexpected(unexpected());

    // 2. Strict code binds neither eval nor arguments.
    if (m_strict && is_eval_or_arguments(name->text()))
        return std::unexpected(err_here("Unexpected eval or arguments in strict mode"));

    // 3. The name.
    advance();
    return std::move(*name);
}

// Chooses by the current token without consuming it. binding_array and binding_object call back
// into this routine, which is how patterns nest to any shape.
PResult<Pattern> Parser::binding_target()
{
    if (is_punct(Punct::LBracket))
        return binding_array();
    if (is_punct(Punct::LBrace))
        return binding_object();
    // Taken before binding_ident moves past the name, so that the pattern carries the position of
    // the name and not of the token after it.
    Pos at = pos();
    JsStr name = HV_TRY(binding_ident());
    return Pattern { Pattern::Ident { std::move(name), at } };
}

PResult<Pattern> Parser::binding_array()
{
    // Patterns nest by recursion, so each level has to be admitted by enter(). A refusal is
    // returned before the bracket is consumed.
    HV_TRY(enter());
    Level level(*this);
    advance();
    Pattern::Array array;
    // Testing for the bracket at the head of the loop accepts both `[]` and a trailing comma. In
    // `[a, , b]` the first comma is eaten together with `a`, the second becomes a hole and `b`
    // follows, giving three elements, while `[a,]` gives one.
    while (!eat(Punct::RBracket)) {
        // A hole.
        if (eat(Punct::Comma)) {
            array.elems.emplace_back(std::nullopt);
            continue;
        }

        // A rest element closes the pattern.
        if (eat(Punct::Ellipsis)) {
            // The rest target may be a nested pattern, as in `[...[a, b]]`, but the closing
            // bracket must follow at once. Hence `[...a, b]`, `[...a,]` and `[...a = 1]` all fail
            // with the same message.
            array.rest = box(HV_TRY(binding_target()));
            if (!eat(Punct::RBracket))
                return std::unexpected(err_here(rest_not_last));
            break;
        }

        // An element with an optional default.
        Pattern target = HV_TRY(binding_target());
        std::optional<Expr> default_value;
        if (eat(Punct::Assign)) {
            HV_PARSE_BIND(value, assign(false));
            default_value.emplace(std::move(*value));
        }
        array.elems.emplace_back(PatElem { std::move(target), std::move(default_value) });
        // The bracket is only looked at here and left for the loop head to eat. Anything else must
        // be a comma, so `[a b]` is rejected.
        if (!is_punct(Punct::RBracket) && !eat(Punct::Comma))
            return std::unexpected(unexpected());
    }
    return Pattern { std::move(array) };
}

PResult<Pattern> Parser::binding_object()
{
    HV_TRY(enter());
    Level level(*this);
    advance();
    Pattern::Object object;
    while (!eat(Punct::RBrace)) {
        // A rest name closes the pattern.
        if (eat(Punct::Ellipsis)) {
            // Calls binding_ident and not binding_target: in a declaration the rest of an object
            // must be a plain name, so `{...{a}}` fails where the array form would allow nesting.
            Pos at = pos();
            JsStr name = HV_TRY(binding_ident());
            object.rest = box(Pattern { Pattern::Ident { std::move(name), at } });
            if (!eat(Punct::RBrace))
                return std::unexpected(err_here(rest_not_last));
            break;
        }

        // key: target, or a shorthand name; each with an optional default.
        Pos at = pos();
        // Has to be read before prop_key() consumes the token. A word such as `if` is a valid key
        // but not a valid binding, so the empty result matters only when no colon follows: `{if:
        // a}` passes and `{if}` fails.
        std::optional<JsStr> usable = ident_name_here();
        PropKey key = HV_TRY(prop_key());
        PResult<Pattern> target = [&]() -> PResult<Pattern> {
            if (eat(Punct::Colon))
                return binding_target();
            if (!usable)
                return std::unexpected(unexpected());
            return Pattern { Pattern::Ident { std::move(*usable), at } };
        }();
        if (!target)
            return std::unexpected(std::move(target).error());
        std::optional<Expr> default_value;
        if (eat(Punct::Assign)) {
            HV_PARSE_BIND(value, assign(false));
            default_value.emplace(std::move(*value));
        }
        object.props.push_back(PatProp { std::move(key), std::move(*target), std::move(default_value) });
        if (!is_punct(Punct::RBrace) && !eat(Punct::Comma))
            return std::unexpected(unexpected());
    }
    return Pattern { std::move(object) };
}

// Takes the expression apart and moves its pieces into the pattern, so the caller must not use it
// afterwards. `first` is the index of the token that opens the whole target and is handed down
// unchanged. Errors placed by it therefore point at the outermost start: strict `[eval] = x` is
// reported at the bracket.
PResult<Pattern> Parser::to_pattern(Expr&& expr, std::size_t first)
{
    const Token& first_token = m_tokens[first];

    // 1. A name.
    if (auto* ident = expr.as<ExprKind::Ident>()) {
        if (m_strict && is_eval_or_arguments(ident->name.text()))
            return std::unexpected(err_at(first_token, "Unexpected eval or arguments in strict mode"));
        return Pattern { Pattern::Ident { std::move(ident->name), expr.pos } };
    }

    // 2. An array literal.
    if (auto* array = expr.as<ExprKind::Array>()) {
        // The conversion recurses once per nested literal, so it passes through enter() just as
        // reading a pattern from tokens does.
        HV_TRY(enter());
        Level level(*this);
        Pattern::Array pattern;
        std::size_t count = array->elems.size();
        for (std::size_t i = 0; i < count; ++i) {
            ArrElem& elem = array->elems[i];
            if (auto* item = std::get_if<ArrElem::Item>(&elem.v)) {
                pattern.elems.emplace_back(HV_TRY(to_pat_elem(std::move(item->expr), first)));
            } else if (auto* spread = std::get_if<ArrElem::Spread>(&elem.v)) {
                // In `[...a, b]` the spread has i = 0 and count = 2, so 1 != 2 and the target is
                // rejected at the position of `a`.
                if (i + 1 != count)
                    return std::unexpected(err_pos(spread->expr.pos, rest_not_last, 1));
                // Goes to to_pattern and not to_pat_elem because a rest element takes no default.
                // In `[...a = 1]` the operand is an assignment, which to_pattern turns down in its
                // last step.
                pattern.rest = box(HV_TRY(to_pattern(std::move(spread->expr), first)));
            } else {
                pattern.elems.emplace_back(std::nullopt);
            }
        }
        return Pattern { std::move(pattern) };
    }

    // 3. An object literal.
    if (auto* object = expr.as<ExprKind::Object>()) {
        HV_TRY(enter());
        Level level(*this);
        Pattern::Object pattern;
        std::size_t count = object->props.size();
        for (std::size_t i = 0; i < count; ++i) {
            Prop& prop = object->props[i];
            if (auto* key_value = std::get_if<Prop::KeyValue>(&prop.v)) {
                // Serves both `{a: b = 1}` and `{a = 1}`, since each is stored as a key with a
                // value. to_pat_elem separates the target from its default.
                PatElem elem = HV_TRY(to_pat_elem(std::move(key_value->value), first));
                pattern.props.push_back(
                    PatProp { std::move(key_value->key), std::move(elem.target), std::move(elem.default_value) });
            } else if (auto* shorthand = std::get_if<Prop::Shorthand>(&prop.v)) {
                // The one name becomes both the property key and the bound target, so it is copied
                // here and not moved.
                pattern.props.push_back(PatProp { PropKey { PropKey::Named { shorthand->name } },
                                                  Pattern { Pattern::Ident { shorthand->name, shorthand->pos } },
                                                  std::nullopt });
            } else if (std::holds_alternative<Prop::Method>(prop.v)) {
                return std::unexpected(err_pos(expr.pos, invalid_target, 1));
            } else {
                auto& spread = std::get<Prop::Spread>(prop.v);
                if (i + 1 != count)
                    return std::unexpected(err_pos(spread.expr.pos, rest_not_last, 1));
                // Wider than the declaration form: a member such as `a.b` can receive the
                // remaining properties here, whereas binding_object takes a name only.
                pattern.rest = box(HV_TRY(to_pattern(std::move(spread.expr), first)));
            }
        }
        return Pattern { std::move(pattern) };
    }

    // 4. A member access (super properties included) as it stands.
    if (auto* member = expr.as<ExprKind::Member>()) {
        // An optional access such as `a?.b` cannot be assigned to. It drops through to the error
        // in step 6.
        if (!member->optional)
            return Pattern { Pattern::Expr { std::move(expr) } };
    } else if (expr.is<ExprKind::SuperMember>()) {
        return Pattern { Pattern::Expr { std::move(expr) } };
    }

    // 5. A shorthand initialiser on its own.
    if (expr.is<ExprKind::CoverInit>())
        return std::unexpected(err_pos(expr.pos, invalid_target, 1));

    // 6. Anything else.
    return std::unexpected(span_err(first_token.pos, "Invalid left-hand side in assignment"));
}

PResult<PatElem> Parser::to_pat_elem(Expr&& expr, std::size_t first)
{
    // 1. Targets without a default.
    if (expr.is<ExprKind::Ident>() || expr.is<ExprKind::Array>() || expr.is<ExprKind::Object>()
        || expr.is<ExprKind::Member>() || expr.is<ExprKind::SuperMember>())
        return PatElem { HV_TRY(to_pattern(std::move(expr), first)), std::nullopt };

    // 2. target = default, already converted by the assignment.
    if (auto* assignment = expr.as<ExprKind::Assign>()) {
        // A compound assignment such as `a += 1` is not a default and falls through to the error
        // in step 4.
        if (assignment->op.kind == AssignOp::Kind::Plain)
            return PatElem { std::move(*assignment->target), std::move(*assignment->value) };
    }

    // 3. name = default from a shorthand entry.
    if (auto* cover = expr.as<ExprKind::CoverInit>())
        return PatElem { Pattern { Pattern::Ident { std::move(cover->name), expr.pos } },
                         std::move(*cover->default_value) };

    // 4. Anything else.
    return std::unexpected(err_pos(expr.pos, invalid_target, 1));
}

} // namespace hv::jsvm::parser
