// The selector grammar over component values.
#include "hv/web/css/selector.hpp"

#include <array>
#include <limits>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/web/css/parser.hpp"

namespace hv::web::css {

namespace {

std::unexpected<SelectorError> fail(SelectorErrorKind kind, std::string message)
{
    return std::unexpected(SelectorError { kind, std::move(message) });
}

std::unexpected<SelectorError> syntax(std::string message) { return fail(SelectorErrorKind::Syntax, std::move(message)); }

// The kind is plain Syntax, so the message text is what tells this error from others:
// parse_forgiving_in compares it with too_deep_message and lets it through where other errors are
// swallowed.
std::unexpected<SelectorError> too_deep() { return syntax(std::string(too_deep_message)); }

bool is_too_deep(const ComponentValue& value)
{
    if (const auto* f = value.if_function())
        return f->too_deep;
    if (const auto* b = value.if_block())
        return b->too_deep;
    return false;
}

// Gives the token at i when it has the wanted kind, and null for an index past the end, a
// function, a block or another kind. Callers can therefore look ahead at i + 1 or i + 2 without a
// bounds check.
const Token* token_of(std::span<const ComponentValue> values, std::size_t i, TokenKind kind)
{
    if (i >= values.size())
        return nullptr;
    const Token* t = values[i].if_token();
    return t && t->kind == kind ? t : nullptr;
}

bool delim_at(std::span<const ComponentValue> values, std::size_t i, char32_t c) { return i < values.size() && values[i].is_delim(c); }

void skip_whitespace(std::span<const ComponentValue> values, std::size_t& i)
{
    while (i < values.size() && values[i].is(TokenKind::Whitespace))
        ++i;
}

std::string delim_text(char32_t c)
{
    std::string out;
    utf8::append(out, c);
    return out;
}

std::optional<PseudoClass::Kind> keyword_pseudo_class(std::string_view lower)
{
    struct Row {
        std::string_view name;
        PseudoClass::Kind kind;
    };
    static constexpr Row rows[] = {
#define HV_CSS_PSEUDO_CLASS(kind, name, text) { name, PseudoClass::Kind::kind },
#include "hv/web/css/pseudo_classes.def"
    };
    for (const Row& row : rows) {
        if (!row.name.empty() && row.name == lower)
            return row.kind;
    }
    return std::nullopt;
}

// The index in the table is cast to the enum, so the names must stay in the order of the
// enumerators: "marker" at index 2 becomes the PseudoElement with value 2.
std::optional<PseudoElement> pseudo_element_named(std::string_view lower)
{
    static constexpr std::array<std::string_view, 7> names = { "before", "after", "marker", "placeholder", "selection", "first-line", "first-letter" };
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == lower)
            return static_cast<PseudoElement>(i);
    }
    return std::nullopt;
}

// A number that is an integer in the signed 32-bit range.
std::optional<std::int32_t> integer_in_range(const Token& t)
{
    // The value is held in millionths: 5000000 passes and gives 5, while 2500000 leaves a
    // remainder and is refused. The token's is_integer flag must agree as well.
    if (!t.number.is_integer || t.number.value % 1000000 != 0)
        return std::nullopt;
    std::int64_t v = t.number.value / 1000000;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

using AnB = std::pair<std::int32_t, std::int32_t>;

// After "n": an optional signed number or "+"/"-" and an unsigned number.
std::optional<AnB> after_n(std::span<const ComponentValue> values, std::size_t& pos, std::int32_t a)
{
    // Works on a copy of the position and writes it back only when a second number was read. In
    // "2n of .a" nothing after the "n" is consumed, so the caller still finds "of" there.
    std::size_t q = pos;
    skip_whitespace(values, q);
    // "2n +3" arrives with "+3" as one number token, and its written form shows the sign. An
    // unsigned number, as in "2n 3", is not taken here: it falls through to b = 0 and is left
    // unread for the caller.
    if (const Token* number = token_of(values, q, TokenKind::Number); number && !number->repr().empty() && (number->repr()[0] == '+' || number->repr()[0] == '-')) {
        auto b = integer_in_range(*number);
        if (!b)
            return std::nullopt;
        pos = q + 1;
        return AnB { a, *b };
    }
    // With a space after the sign, as in "2n + 3", the sign is a delimiter of its own. The number
    // must then start with a digit, so "2n + -3" fails.
    if (delim_at(values, q, '+') || delim_at(values, q, '-')) {
        bool negative = values[q].is_delim('-');
        ++q;
        skip_whitespace(values, q);
        const Token* number = token_of(values, q, TokenKind::Number);
        if (!number || number->repr().empty() || !ascii::is_digit(number->repr()[0]))
            return std::nullopt;
        auto b = integer_in_range(*number);
        if (!b)
            return std::nullopt;
        pos = q + 1;
        return AnB { a, negative ? -*b : *b };
    }
    return AnB { a, 0 };
}

// After "n-": an unsigned number, negated.
std::optional<AnB> after_n_dash(std::span<const ComponentValue> values, std::size_t& pos, std::int32_t a)
{
    // The tokenizer has already taken the minus into "n-", as in "2n- 3", which gives b = -3. The
    // number is required this time: "2n-" alone fails instead of meaning b = 0.
    std::size_t q = pos;
    skip_whitespace(values, q);
    const Token* number = token_of(values, q, TokenKind::Number);
    if (!number || number->repr().empty() || !ascii::is_digit(number->repr()[0]))
        return std::nullopt;
    auto b = integer_in_range(*number);
    if (!b)
        return std::nullopt;
    pos = q + 1;
    return AnB { a, -*b };
}

// rest is the lower-case text after the coefficient. "n" and "n-" may go on into later values,
// while "n-3" holds its whole offset in one token, so that case leaves pos alone.
std::optional<AnB> after_a(std::span<const ComponentValue> values, std::size_t& pos, std::int32_t a, std::string_view rest)
{
    if (rest == "n")
        return after_n(values, pos, a);
    if (rest == "n-")
        return after_n_dash(values, pos, a);
    if (auto b = ndash_digits(rest))
        return AnB { a, *b };
    return std::nullopt;
}

// The identifier form, lowercased: "n", "-n", "n-3", "-n-", ...
std::optional<AnB> identifier_form(std::span<const ComponentValue> values, std::size_t& pos, std::string_view text)
{
    // A leading minus stands for a coefficient of -1 and is cut off: "-n-3" becomes a = -1 with
    // rest "n-3", giving the pair -1, -3.
    if (!text.empty() && text[0] == '-')
        return after_a(values, pos, -1, text.substr(1));
    return after_a(values, pos, 1, text);
}

// Reads the contents of one square-bracket block from left to right with the index i. Each step
// either moves i past what it accepted or returns an error, and everything in the block must be
// used up.
SelectorResult<SimpleSelector::Attribute> parse_attribute(std::span<const ComponentValue> values)
{
    SimpleSelector::Attribute attribute;
    std::size_t i = 0;

    // 1-3. The name, after an optional namespace prefix.
    skip_whitespace(values, i);
    if (i >= values.size())
        return syntax("expected an attribute name");
    // The look at i + 2 keeps the operator "|=" apart from a namespace bar. "[svg|href]" skips two
    // values and names href, while "[lang|=en]" skips none and names lang.
    if ((token_of(values, i, TokenKind::Ident) || delim_at(values, i, '*')) && delim_at(values, i + 1, '|') && !delim_at(values, i + 2, '='))
        i += 2;
    else if (delim_at(values, i, '|'))
        i += 1;
    const Token* name = token_of(values, i, TokenKind::Ident);
    if (!name)
        return syntax("expected an attribute name");
    attribute.name = name->text;
    ++i;

    // 4. Nothing more: the attribute exists.
    skip_whitespace(values, i);
    if (i >= values.size())
        return attribute;

    // 5. The operator.
    const Token* op = values[i].if_token();
    if (op && op->is_delim('=')) {
        attribute.op = AttributeOperator::Equals;
        i += 1;
    } else if (op && op->kind == TokenKind::Delim && delim_at(values, i + 1, '=')) {
        switch (op->delim) {
        case '~': attribute.op = AttributeOperator::Includes; break;
        case '|': attribute.op = AttributeOperator::DashMatch; break;
        case '^': attribute.op = AttributeOperator::Prefix; break;
        case '$': attribute.op = AttributeOperator::Suffix; break;
        case '*': attribute.op = AttributeOperator::Substring; break;
        default: return syntax("unknown attribute operator " + delim_text(op->delim) + "=");
        }
        i += 2;
    } else {
        return syntax("unexpected " + describe(values[i]) + " in attribute selector");
    }

    // 6. The value.
    skip_whitespace(values, i);
    const Token* value = i < values.size() ? values[i].if_token() : nullptr;
    if (!value || (value->kind != TokenKind::Ident && value->kind != TokenKind::String))
        return syntax("expected an attribute value");
    attribute.value = value->text;
    ++i;

    // 7. The case flag.
    skip_whitespace(values, i);
    if (i < values.size()) {
        const Token* flag = token_of(values, i, TokenKind::Ident);
        // Setting bit 0x20 folds an ASCII capital to lower case: "I" is 0x49 and becomes 0x69,
        // which is "i". With no flag, case_ keeps its default.
        if (flag && flag->text.size() == 1 && (flag->text[0] | 0x20) == 'i')
            attribute.case_ = AttributeCase::Insensitive;
        else if (flag && flag->text.size() == 1 && (flag->text[0] | 0x20) == 's')
            attribute.case_ = AttributeCase::Sensitive;
        else
            return syntax("unexpected " + describe(values[i]) + " after attribute value");
        ++i;
    }

    // 8. Nothing else.
    skip_whitespace(values, i);
    if (i < values.size())
        return syntax("trailing content in attribute selector");
    return attribute;
}

// Reads a comma-separated list in which each selector may begin with a combinator. "> a, b" gives
// a with Child and b with Descendant, the value used when none is written.
SelectorResult<std::vector<RelativeSelector>> parse_relative(std::span<const ComponentValue> values, bool inside_has)
{
    Parser parser { values, 0, inside_has };
    std::vector<RelativeSelector> out;
    while (true) {
        skip_whitespace(values, parser.pos);
        Combinator combinator = Combinator::Descendant;
        if (delim_at(values, parser.pos, '>'))
            combinator = Combinator::Child;
        else if (delim_at(values, parser.pos, '+'))
            combinator = Combinator::NextSibling;
        else if (delim_at(values, parser.pos, '~'))
            combinator = Combinator::SubsequentSibling;
        if (combinator != Combinator::Descendant)
            ++parser.pos;
        skip_whitespace(values, parser.pos);
        ComplexSelector complex = HV_TRY(parser.parse_complex());
        out.push_back(RelativeSelector { std::move(complex), combinator });
        skip_whitespace(values, parser.pos);
        if (parser.pos >= values.size())
            return out;
        if (!values[parser.pos].is(TokenKind::Comma))
            return syntax("unexpected " + describe(values[parser.pos]));
        ++parser.pos;
    }
}

} // namespace

const char* name_of(SelectorErrorKind kind)
{
    switch (kind) {
    case SelectorErrorKind::Empty: return "Empty";
    case SelectorErrorKind::Syntax: return "Syntax";
    case SelectorErrorKind::UnsupportedPseudoClass: return "UnsupportedPseudoClass";
    case SelectorErrorKind::UnsupportedPseudoElement: return "UnsupportedPseudoElement";
    case SelectorErrorKind::ColumnCombinator: return "ColumnCombinator";
    case SelectorErrorKind::NestedHas: return "NestedHas";
    }
    return "Syntax";
}

std::string describe(const ComponentValue& value)
{
    std::string out;
    serialize_component_value(value, out);
    return out;
}

// Commas inside functions and blocks are part of those values and do not split. The result has at
// least one piece: empty input gives one empty piece and "a,,b" gives three, the middle one empty.
// The pieces are views and last only as long as the values do.
std::vector<std::span<const ComponentValue>> split_commas(std::span<const ComponentValue> values)
{
    std::vector<std::span<const ComponentValue>> pieces;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].is(TokenKind::Comma)) {
            pieces.push_back(values.subspan(begin, i - begin));
            begin = i + 1;
        }
    }
    pieces.push_back(values.subspan(begin));
    return pieces;
}

// Reads the offset out of a single token: "n-12" goes through 1 and 12 and returns -12. At least
// one digit is required, so "n-" gives nothing here; after_a deals with it beforehand.
std::optional<std::int32_t> ndash_digits(std::string_view text)
{
    if (text.size() < 3 || text[0] != 'n' || text[1] != '-')
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text.substr(2)) {
        if (!ascii::is_digit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, which keeps the 64-bit sum from overflowing however many
        // digits follow.
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int32_t>(-value);
}

// Reads an An+B at the front of the values and reports where it ended. pos moves only on success,
// and what follows is left to the caller, such as the "of" in "2n+1 of .a".
std::optional<std::pair<std::int32_t, std::int32_t>> parse_anb_prefix(std::span<const ComponentValue> values, std::size_t& pos)
{
    std::size_t p = pos;
    skip_whitespace(values, p);
    if (p >= values.size())
        return std::nullopt;
    const Token* t = values[p].if_token();
    if (!t)
        return std::nullopt;
    std::optional<AnB> result;
    if (t->kind == TokenKind::Ident) {
        std::string lower = ascii::to_lower(t->text);
        ++p;
        if (lower == "odd")
            result = AnB { 2, 1 };
        else if (lower == "even")
            result = AnB { 2, 0 };
        else
            result = identifier_form(values, p, lower);
    } else if (t->is_delim('+')) {
        // "+n" comes as a delimiter and an identifier, which must touch, since no whitespace is
        // skipped. A second sign, as in "+-n", is refused.
        const Token* ident = token_of(values, p + 1, TokenKind::Ident);
        if (!ident || (!ident->text.empty() && ident->text[0] == '-'))
            return std::nullopt;
        p += 2;
        result = identifier_form(values, p, ascii::to_lower(ident->text));
    } else if (t->kind == TokenKind::Number) {
        if (auto b = integer_in_range(*t)) {
            ++p;
            result = AnB { 0, *b };
        }
    } else if (t->kind == TokenKind::Dimension) {
        // The coefficient is the dimension's number and the rest starts in its unit. "2n+1" is the
        // dimension 2 with unit "n" and then the number "+1"; "2n-1" is one dimension with unit
        // "n-1".
        if (auto a = integer_in_range(*t)) {
            ++p;
            result = after_a(values, p, *a, ascii::to_lower(t->unit()));
        }
    }
    if (result)
        pos = p;
    return result;
}

void Parser::skip_whitespace() { css::skip_whitespace(input, pos); }

// Strict reading: the first selector that fails fails the list, and empty input or a trailing
// comma is an error too. parse_forgiving_in gets its tolerance by calling this on one piece at a
// time.
SelectorResult<SelectorList> Parser::parse_list()
{
    SelectorList list;
    while (true) {
        skip_whitespace();
        list.selectors.push_back(HV_TRY(parse_complex()));
        skip_whitespace();
        if (at_end())
            return list;
        if (!peek().is(TokenKind::Comma))
            return syntax("unexpected " + describe(peek()));
        ++pos;
    }
}

// Each turn of the loop reads one compound and then the combinator after it. A successful result
// has one combinator fewer than compounds, combinators[i] standing between compounds[i] and
// compounds[i + 1], which bucket_key relies on. It may stop before the end of input; the caller
// judges what follows.
SelectorResult<ComplexSelector> Parser::parse_complex()
{
    ComplexSelector complex;
    while (true) {
        CompoundSelector compound;
        bool pseudo_element_read = false;

        // 1. A namespace prefix, dropped.
        bool prefix = false;
        // A bar is a namespace prefix only when no second bar follows. "svg|a" and "|a" drop the
        // prefix, but in "a||b" the a is read as a type and the bars reach the column combinator
        // check below.
        if (has(0) && peek().is_delim('|') && !(has(1) && peek(1).is_delim('|'))) {
            pos += 1;
            prefix = true;
        } else if (has(1) && (peek().is(TokenKind::Ident) || peek().is_delim('*')) && peek(1).is_delim('|')
            && !(has(2) && (peek(2).is_delim('=') || peek(2).is_delim('|')))) {
            pos += 2;
            prefix = true;
        }

        // 2. Type or universal.
        if (!at_end() && peek().is(TokenKind::Ident)) {
            compound.simples.push_back({ SimpleSelector::Type { peek().if_token()->text } });
            ++pos;
        } else if (!at_end() && peek().is_delim('*')) {
            compound.simples.push_back({ SimpleSelector::Universal {} });
            ++pos;
        } else if (prefix) {
            return syntax("expected a type after the namespace prefix");
        }

        // 3. The simple selectors that follow.
        while (!at_end() && !pseudo_element_read) {
            const ComponentValue& v = peek();
            if (is_too_deep(v))
                return too_deep();
            if (const auto* block = v.if_block(); block && block->open == TokenKind::OpenSquare) {
                compound.simples.push_back({ HV_TRY(parse_attribute(block->value)) });
                ++pos;
                continue;
            }
            const Token* t = v.if_token();
            if (!t)
                break;
            if (t->kind == TokenKind::Hash) {
                if (!t->is_id)
                    return syntax("invalid id selector #" + t->text);
                compound.simples.push_back({ SimpleSelector::Id { t->text } });
                ++pos;
            } else if (t->is_delim('&')) {
                // "&" stays in the selector as a Nesting entry and is resolved later, in
                // convert_style_rule. It can follow a type, as in "div&", but "&div" stops at div
                // because a type is read only in step 2.
                compound.simples.push_back({ SimpleSelector::Nesting {} });
                ++pos;
            } else if (t->is_delim('.')) {
                const Token* name = has(1) ? peek(1).if_token() : nullptr;
                if (!name || name->kind != TokenKind::Ident)
                    return syntax("expected a class name after `.`");
                compound.simples.push_back({ SimpleSelector::Class { name->text } });
                pos += 2;
            } else if (t->kind == TokenKind::Colon) {
                ++pos;
                bool element_syntax = has(0) && peek().is(TokenKind::Colon);
                if (element_syntax)
                    ++pos;
                if (at_end() || is_too_deep(peek()))
                    return at_end() ? syntax("expected a pseudo-class name after `:`") : too_deep();
                const ComponentValue& name = peek();
                if (const Token* ident = name.if_token(); ident && ident->kind == TokenKind::Ident) {
                    std::string lower = ascii::to_lower(ident->text);
                    ++pos;
                    // These four names are pseudo-elements with one colon or two. The others, such
                    // as "marker", need both colons; with one they go to the keyword lookup.
                    if (element_syntax || lower == "before" || lower == "after" || lower == "first-line" || lower == "first-letter") {
                        auto element = pseudo_element_named(lower);
                        if (!element)
                            return fail(SelectorErrorKind::UnsupportedPseudoElement, "::" + ident->text);
                        // Kept on the complex selector and not among the simples, so "::before"
                        // alone leaves an empty compound, which step 4 allows for this case.
                        complex.pseudo_element = *element;
                        pseudo_element_read = true;
                    } else if (auto kind = keyword_pseudo_class(lower)) {
                        PseudoClass pseudo;
                        pseudo.kind = *kind;
                        compound.simples.push_back({ std::move(pseudo) });
                    } else {
                        return fail(SelectorErrorKind::UnsupportedPseudoClass, ":" + ident->text);
                    }
                } else if (const auto* function = name.if_function()) {
                    if (element_syntax)
                        return fail(SelectorErrorKind::UnsupportedPseudoElement, "::" + function->name + "()");
                    compound.simples.push_back(HV_TRY(parse_pseudo_class_function(*function)));
                    ++pos;
                } else {
                    return syntax("expected a pseudo-class name after `:`");
                }
            } else {
                break;
            }
        }

        // 4. The compound must hold something.
        if (compound.simples.empty() && !pseudo_element_read)
            return fail(SelectorErrorKind::Empty, "expected a compound selector");
        complex.compounds.push_back(std::move(compound));

        // 5. A pseudo-element ends the selector.
        if (pseudo_element_read) {
            // Nothing else may follow, so ":before:hover" and "::before a" both fail here.
            skip_whitespace();
            if (at_end() || peek().is(TokenKind::Comma))
                return complex;
            return syntax("a pseudo-element must end the selector");
        }

        // 6. The combinator.
        if (at_end())
            return complex;
        // Remembered before it is skipped, because whitespace may turn out to be the descendant
        // combinator. In "a > b" the ">" wins, and in "a , b" or at the end of input the
        // whitespace means nothing.
        bool whitespace = peek().is(TokenKind::Whitespace);
        skip_whitespace();
        if (at_end())
            return complex;
        const ComponentValue& next = peek();
        if (next.is_delim('>') || next.is_delim('+') || next.is_delim('~')) {
            complex.combinators.push_back(next.is_delim('>') ? Combinator::Child : next.is_delim('+') ? Combinator::NextSibling : Combinator::SubsequentSibling);
            ++pos;
            skip_whitespace();
            continue;
        }
        // Without this test "a||b" would be returned to the caller and reported merely as an
        // unexpected bar.
        if (next.is_delim('|') && has(1) && peek(1).is_delim('|'))
            return fail(SelectorErrorKind::ColumnCombinator, "the column combinator `||` is not supported");
        if (whitespace && !next.is(TokenKind::Comma)) {
            complex.combinators.push_back(Combinator::Descendant);
            continue;
        }
        return complex;
    }
}

// Parses the arguments of :not() and the list after "of" strictly, with a new parser. Handing on
// inside_has means ":has(:not(:has(a)))" is still refused.
SelectorResult<SelectorList> Parser::parse_selector_argument(std::span<const ComponentValue> values, std::string_view function)
{
    Parser inner { values, 0, inside_has };
    SelectorList list = HV_TRY(inner.parse_list());
    for (const ComplexSelector& c : list.selectors) {
        if (c.pseudo_element)
            return syntax(":" + std::string(function) + "() cannot contain a pseudo-element");
    }
    return list;
}

// Matches the name without regard to case and fills the fields that belong to that kind, leaving
// the others at their defaults. The first bad argument fails the whole selector, except in the
// forgiving list of :is() and :where().
SelectorResult<SimpleSelector> Parser::parse_pseudo_class_function(const ComponentValue::Function& function)
{
    std::string lower = ascii::to_lower(function.name);
    std::span<const ComponentValue> args = function.value;
    PseudoClass pseudo;

    if (lower == "not") {
        pseudo.kind = PseudoClass::Kind::Not;
        pseudo.list = HV_TRY(parse_selector_argument(args, lower));
    } else if (lower == "is" || lower == "matches" || lower == "-moz-any" || lower == "-webkit-any" || lower == "where") {
        pseudo.kind = lower == "where" ? PseudoClass::Kind::Where : PseudoClass::Kind::Is;
        SelectorList list = HV_TRY(SelectorList::parse_forgiving_in(args, inside_has));
        // A pseudo-element here drops its selector instead of failing the list: ":is(.a,
        // ::before)" keeps .a. The list may end up empty.
        std::erase_if(list.selectors, [](const ComplexSelector& c) { return c.pseudo_element.has_value(); });
        pseudo.list = std::move(list);
    } else if (lower == "has") {
        // Tested before the arguments are read. Inside a forgiving list the resulting error
        // removes just that piece, so ":has(:is(:has(a)))" yields an empty :is() and no error.
        if (inside_has)
            return fail(SelectorErrorKind::NestedHas, ":has() cannot be nested inside :has()");
        pseudo.kind = PseudoClass::Kind::Has;
        pseudo.relative = HV_TRY(parse_relative(args, true));
        for (const RelativeSelector& r : pseudo.relative) {
            if (r.selector.pseudo_element)
                return syntax(":has() cannot contain a pseudo-element");
        }
    } else if (lower == "lang") {
        pseudo.kind = PseudoClass::Kind::Lang;
        for (std::span<const ComponentValue> piece : split_commas(args)) {
            const ComponentValue* only = nullptr;
            std::size_t count = 0;
            for (const ComponentValue& v : piece) {
                // Counts the values that are not whitespace. Exactly one is allowed in each piece,
                // so ":lang(en fr)" and an empty piece between commas are both refused.
                if (!v.is(TokenKind::Whitespace)) {
                    only = &v;
                    ++count;
                }
            }
            const Token* t = only ? only->if_token() : nullptr;
            if (count != 1 || !t || !(t->kind == TokenKind::Ident || t->kind == TokenKind::String || t->is_delim('*')))
                return syntax("invalid :lang() argument");
            pseudo.ranges.push_back(t->is_delim('*') ? std::string("*") : t->text);
        }
    } else if (lower == "dir") {
        pseudo.kind = PseudoClass::Kind::Dir;
        const Token* only = nullptr;
        std::size_t count = 0;
        for (const ComponentValue& v : args) {
            if (!v.is(TokenKind::Whitespace)) {
                only = v.if_token();
                ++count;
            }
        }
        if (count != 1 || !only || only->kind != TokenKind::Ident
            || !(ascii::equal_ignoring_case(only->text, "ltr") || ascii::equal_ignoring_case(only->text, "rtl")))
            return syntax("invalid :dir() argument");
        pseudo.rtl = ascii::equal_ignoring_case(only->text, "rtl");
    } else if (lower == "nth-child" || lower == "nth-last-child" || lower == "nth-of-type" || lower == "nth-last-of-type") {
        pseudo.kind = PseudoClass::Kind::Nth;
        pseudo.nth = lower == "nth-child" ? NthKind::NthChild
            : lower == "nth-last-child"   ? NthKind::NthLastChild
            : lower == "nth-of-type"      ? NthKind::NthOfType
                                          : NthKind::NthLastOfType;
        // For ":nth-child(2n+1 of .a)" parse_anb_prefix gives a = 2 and b = 1 and leaves p before
        // the "of"; the values after that word go to the strict argument parser.
        std::size_t p = 0;
        auto anb = parse_anb_prefix(args, p);
        if (!anb)
            return syntax("invalid An+B in :" + function.name + "()");
        pseudo.a = anb->first;
        pseudo.b = anb->second;
        css::skip_whitespace(args, p);
        if (p < args.size()) {
            bool child = pseudo.nth == NthKind::NthChild || pseudo.nth == NthKind::NthLastChild;
            const Token* of = token_of(args, p, TokenKind::Ident);
            if (!child || !of || !ascii::equal_ignoring_case(of->text, "of"))
                return syntax("unexpected " + describe(args[p]) + " in :" + function.name + "()");
            pseudo.of = HV_TRY(parse_selector_argument(args.subspan(p + 1), lower));
        }
    } else {
        return fail(SelectorErrorKind::UnsupportedPseudoClass, ":" + function.name + "()");
    }
    return SimpleSelector { std::move(pseudo) };
}

// Each comma-separated piece gets its own parser, so a failure loses that piece alone: ":is(.a, %,
// .b)" keeps .a and .b. No arguments at all give an empty list, not an error.
SelectorResult<SelectorList> SelectorList::parse_forgiving_in(std::span<const ComponentValue> values, bool inside_has)
{
    SelectorList out;
    for (std::span<const ComponentValue> piece : split_commas(values)) {
        Parser parser { piece, 0, inside_has };
        auto list = parser.parse_list();
        if (list) {
            for (ComplexSelector& c : list->selectors)
                out.selectors.push_back(std::move(c));
        } else if (list.error().message == too_deep_message) {
            // Nesting past the limit is not forgiven. It must reach the caller as a failure of the
            // whole selector.
            return std::unexpected(std::move(list.error()));
        }
    }
    return out;
}

SelectorResult<SelectorList> parse_selector_list(std::span<const ComponentValue> values)
{
    if (holds_too_deep(values))
        return too_deep();
    return Parser { values, 0, false }.parse_list();
}

SelectorResult<SelectorList> parse_selector_list(std::string_view text)
{
    std::vector<ComponentValue> values = parse_component_value_list(text);
    return parse_selector_list(std::span<const ComponentValue>(values));
}

// convert_style_rule uses this for rules nested in another, where "> .b" may open a selector. The
// :has() branch calls parse_relative itself with the flag set.
SelectorResult<std::vector<RelativeSelector>> parse_relative_list(std::span<const ComponentValue> values, bool inside_has)
{
    if (holds_too_deep(values))
        return too_deep();
    return parse_relative(values, inside_has);
}

} // namespace hv::web::css
