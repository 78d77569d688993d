/*
 * Groups CSS tokens into component values, with functions and blocks holding their contents, and
 * reads rules and declarations from them. group_from does the grouping, both for raw text and for
 * values that are partly grouped already, and a Stream then walks the result by position.
 * Consuming moves values out of the list behind the Stream, so going back works only while nothing
 * has been moved; that is how a failed declaration can be read again as a rule. In the item lists
 * a failed rule or declaration leaves an Invalid item, and parsing goes on after it. Rule blocks
 * come out as unparsed values.
 */
#include "hv/web/css/parser.hpp"

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "hv/web/css/tokenizer.hpp"

namespace hv::web::css {

namespace {

// The closing token of an opening one, or none when the kind opens nothing.
std::optional<TokenKind> closer_of(TokenKind kind)
{
    switch (kind) {
    // A function token includes its opening parenthesis, so it ends the same way as a "(" block.
    case TokenKind::Function:
    case TokenKind::OpenParen: return TokenKind::CloseParen;
    case TokenKind::OpenSquare: return TokenKind::CloseSquare;
    case TokenKind::OpenCurly: return TokenKind::CloseCurly;
    default: return std::nullopt;
    }
}

ComponentValue opened_by(Token token)
{
    // The token's text becomes the function's name, while a block needs only its opening kind. The
    // contents start empty and are filled when group_from closes the value.
    if (token.kind == TokenKind::Function)
        return ComponentValue::Function { std::move(token.text), {} };
    return ComponentValue::Block { token.kind, {} };
}

std::vector<ComponentValue>& contents_of(ComponentValue& value)
{
    // The value must be a function or a block, since if_block() is dereferenced unchecked. Its
    // caller passes only values made by opened_by, which are one or the other.
    if (auto* f = value.if_function())
        return f->value;
    return value.if_block()->value;
}

void mark_too_deep(ComponentValue& value)
{
    if (auto* f = value.if_function())
        f->too_deep = true;
    else
        value.if_block()->too_deep = true;
}

// The two overloads let the templates below run on tokens and on component values alike. For a
// value that is already a function or block the result is null.
Token* token_in(Token& token) { return &token; }
Token* token_in(ComponentValue& value) { return std::get_if<Token>(&value.value); }

// Skips the values after an opening token up to its matching closing token, counting
// brackets on a heap stack instead of recursing.
template <typename Next>
void skip_matching(Next& next, TokenKind close)
{
    // Only the innermost expected closer counts. After "(", the run "[ ) ] )" pushes "]", ignores
    // the first ")", pops at "]" and ends at the last ")". Running out of values ends the skip
    // too.
    std::vector<TokenKind> closers { close };
    while (auto value = next()) {
        const Token* t = token_in(*value);
        if (!t)
            continue;
        if (t->kind == closers.back()) {
            closers.pop_back();
            if (closers.empty())
                return;
        } else if (auto c = closer_of(t->kind)) {
            closers.push_back(*c);
        }
    }
}

// Groups the values that `next` hands out, one at a time, into functions and blocks.
// Values wait on one scratch list; a closing bracket moves its run into a list of the
// exact size, so each value is moved a fixed number of times.
template <typename Next>
std::vector<ComponentValue> group_from(Next next, std::size_t expected_values)
{
    struct Open {
        // An open function or block waits here and not in `scratch`, where it is placed only once
        // its contents have been taken out.
        ComponentValue value;
        TokenKind close;
        std::size_t start; // where its contents begin in `scratch`
    };
    std::vector<ComponentValue> scratch;
    scratch.reserve(expected_values);
    std::vector<Open> open;
    auto close_innermost = [&] {
        Open& innermost = open.back();
        // For "f(a b)" the function opens with start 0 and three values gather in `scratch`,
        // whitespace included. Closing moves the three into the function, cuts `scratch` back to 0
        // and appends the function as one value.
        std::vector<ComponentValue>& contents = contents_of(innermost.value);
        contents.reserve(scratch.size() - innermost.start);
        for (std::size_t i = innermost.start; i < scratch.size(); ++i)
            contents.push_back(std::move(scratch[i]));
        scratch.resize(innermost.start);
        // `innermost` refers into `open`, so its value has to be moved out before pop_back
        // destroys it.
        scratch.push_back(std::move(innermost.value));
        open.pop_back();
    };

    while (auto value = next()) {
        Token* t = token_in(*value);
        if (!t) {
            scratch.emplace_back(std::move(*value));
            continue;
        }

        // 1. The closing token of the innermost open function or block closes it.
        if (!open.empty() && t->kind == open.back().close) {
            // A closing token that does not fit the innermost opening, such as the ")" in "[a)]",
            // falls through to step 3 and stays as a plain token.
            close_innermost();
            continue;
        }

        // 2. An opening token opens a function or block; past the nesting limit its
        //    contents are skipped without recursion and it stays empty.
        if (auto close = closer_of(t->kind)) {
            ComponentValue opened = opened_by(std::move(*t));
            if (open.size() >= max_nesting) {
                // This also takes the closing token, so the loop goes on right after the skipped
                // value. The value was never put on `open` and goes straight to `scratch`.
                skip_matching(next, *close);
                mark_too_deep(opened);
                scratch.push_back(std::move(opened));
            } else {
                open.push_back({ std::move(opened), *close, scratch.size() });
            }
            continue;
        }

        // 3. Any other value is itself.
        scratch.emplace_back(std::move(*value));
    }

    // 4. The end closes whatever is still open.
    while (!open.empty())
        close_innermost();
    return scratch;
}

// The two dashes alone are enough; nothing has to follow them.
bool is_custom_property_name(std::string_view name) { return name.size() >= 2 && name[0] == '-' && name[1] == '-'; }

} // namespace

// Brackets stay plain tokens here, so the result is flat until group is run on it.
std::vector<ComponentValue> to_values(std::string_view text)
{
    std::vector<Token> tokens = tokenize(text);
    std::vector<ComponentValue> values;
    values.reserve(tokens.size());
    for (Token& t : tokens)
        values.emplace_back(std::move(t));
    return values;
}

namespace {

bool needs_grouping(const std::vector<ComponentValue>& values)
{
    // Only the top level is looked at. A function or block that already holds its contents is not
    // a token and needs no work.
    for (const ComponentValue& v : values) {
        const Token* t = v.if_token();
        if (t && closer_of(t->kind))
            return true;
    }
    return false;
}

} // namespace

std::vector<ComponentValue> group(std::vector<ComponentValue> values)
{
    // A list without opening tokens is handed back as it came, which makes it cheap to call this
    // on values that are grouped already.
    if (!needs_grouping(values))
        return values;
    std::size_t i = 0;
    return group_from([&]() -> std::optional<ComponentValue> {
        if (i >= values.size())
            return std::nullopt;
        // Grouping never adds values, so the size passed as the expected count is enough for the
        // scratch list to be filled without growing.
        return std::move(values[i++]);
    }, values.size());
}

void Stream::skip_whitespace()
{
    while (!at_end() && peek().is(TokenKind::Whitespace))
        ++m_pos;
}

ComponentValue Stream::consume_component_value()
{
    HV_ASSERT(!at_end(), "component value read past the end");
    // The slot stays in the list in a moved-from state, so a position before m_pos must not be
    // read again after this.
    return std::move(m_values[m_pos++]);
}

AtRule Stream::consume_at_rule()
{
    const Token* keyword = at_end() ? nullptr : peek().if_token();
    HV_ASSERT(keyword && keyword->kind == TokenKind::AtKeyword, "caller checked for an at-keyword");
    AtRule rule;
    rule.name = keyword->text;
    ++m_pos;
    // The rule ends after a semicolon, after a {} block or at the end of the values, and the block
    // is set only in the second case. Whitespace stays in the prelude, also right after the
    // keyword.
    while (!at_end()) {
        if (peek().is(TokenKind::Semicolon)) {
            ++m_pos;
            break;
        }
        if (peek().is_block(TokenKind::OpenCurly)) {
            ComponentValue block = consume_component_value();
            auto* b = block.if_block();
            HV_ASSERT(b, "caller checked for a curly block");
            rule.too_deep = b->too_deep;
            rule.block = std::move(b->value);
            break;
        }
        rule.prelude.push_back(consume_component_value());
    }
    return rule;
}

std::optional<QualifiedRule> Stream::consume_qualified_rule(bool nested, bool stop_at_semicolon)
{
    QualifiedRule rule;
    // The prelude's length, found where the loop below will stop (a scan that ran past
    // those stops would make a list of failed rules quadratic).
    std::size_t end = m_pos;
    while (end < m_values.size()) {
        const ComponentValue& v = m_values[end];
        // These stops repeat those of the loop below and have to change together with them, or the
        // reserved size no longer fits the prelude.
        if (v.is_block(TokenKind::OpenCurly) || (stop_at_semicolon && v.is(TokenKind::Semicolon)) || (nested && v.is(TokenKind::CloseCurly)))
            break;
        ++end;
    }
    rule.prelude.reserve(end - m_pos);
    while (!at_end()) {
        const ComponentValue& next = peek();
        // The semicolon is left for the caller. The values before it are already moved into the
        // dropped prelude, so the caller cannot read them again.
        if (stop_at_semicolon && next.is(TokenKind::Semicolon))
            return std::nullopt;
        if (nested && next.is(TokenKind::CloseCurly))
            return std::nullopt;
        if (next.is_block(TokenKind::OpenCurly)) {
            // A custom property that failed as a declaration ("--x: {...}") is no rule.
            std::size_t seen = 0;
            bool custom = false;
            // Looks at the first two values that are not whitespace: a name starting with two
            // dashes and then a colon. Any other first value ends the search with custom still
            // false.
            for (const ComponentValue& v : rule.prelude) {
                if (v.is(TokenKind::Whitespace))
                    continue;
                if (seen == 0) {
                    const Token* t = v.if_token();
                    if (!t || t->kind != TokenKind::Ident || !is_custom_property_name(t->text))
                        break;
                } else {
                    custom = v.is(TokenKind::Colon);
                    break;
                }
                ++seen;
            }
            if (custom) {
                // Inside a block everything up to the next semicolon belongs to the failed
                // declaration. Otherwise only the {} block is passed over, and the next rule
                // starts after it.
                if (nested)
                    consume_bad_declaration_remnants(true);
                else
                    ++m_pos;
                return std::nullopt;
            }
            ComponentValue block = consume_component_value();
            auto* b = block.if_block();
            HV_ASSERT(b, "caller checked for a curly block");
            rule.too_deep = b->too_deep;
            rule.block = std::move(b->value);
            return rule;
        }
        rule.prelude.push_back(consume_component_value());
    }
    // The values ran out before a {} block, so the prelude is dropped.
    return std::nullopt;
}

std::vector<Item> Stream::consume_rule_list(bool top_level)
{
    std::vector<Item> items;
    while (!at_end()) {
        const ComponentValue& next = peek();
        if (next.is(TokenKind::Whitespace)) {
            ++m_pos;
            continue;
        }
        // Only at the top level are these tokens dropped; elsewhere they become part of a rule's
        // prelude.
        if (top_level && (next.is(TokenKind::Cdo) || next.is(TokenKind::Cdc))) {
            ++m_pos;
            continue;
        }
        if (next.is(TokenKind::AtKeyword)) {
            items.push_back(Item { consume_at_rule() });
            continue;
        }
        // Whether it succeeds or fails, the call passes at least one value, so the loop always
        // ends.
        if (auto rule = consume_qualified_rule(false, false))
            items.push_back(Item { std::move(*rule) });
        else
            items.push_back(Item { Item::Invalid {} });
    }
    return items;
}

std::optional<Declaration> Stream::consume_declaration(bool nested, bool stop_at_semicolon)
{
    std::size_t start = m_pos;
    // A failed attempt has moved no values but may have left the position anywhere, so it is put
    // back before the remnants are skipped.
    if (auto declaration = try_declaration(nested, stop_at_semicolon))
        return declaration;
    m_pos = start;
    consume_bad_declaration_remnants(nested);
    return std::nullopt;
}

std::optional<Declaration> Stream::try_declaration(bool nested, bool stop_at_semicolon)
{
    // 1. The name.
    skip_whitespace();
    const Token* name = at_end() ? nullptr : peek().if_token();
    if (!name || name->kind != TokenKind::Ident)
        return std::nullopt;
    // `name` stays valid to the end of the function, because only values after the colon are moved
    // out.
    ++m_pos;
    bool custom = is_custom_property_name(name->text);

    // 2. The colon.
    skip_whitespace();
    if (at_end() || !peek().is(TokenKind::Colon))
        return std::nullopt;
    ++m_pos;

    // 3. The value's extent. Nothing is moved until the declaration is known to be good,
    //    so a caller can go back and read the same values as a rule. A value that holds
    //    a {} block beside other values cannot make a declaration (unless custom), so the
    //    scan stops there instead of running over the rules that follow.
    skip_whitespace();
    std::size_t begin = m_pos;
    bool has_curly = false;
    std::size_t non_space = 0;
    while (!at_end()) {
        const ComponentValue& v = peek();
        if (stop_at_semicolon && v.is(TokenKind::Semicolon))
            break;
        if (nested && v.is(TokenKind::CloseCurly))
            break;
        has_curly = has_curly || v.is_block(TokenKind::OpenCurly);
        non_space += v.is(TokenKind::Whitespace) ? 0 : 1;
        // Three values are a block, "!" and "important". "a:hover {}" stays under this limit with
        // two and is refused in step 7, while longer input stops here at the fourth value.
        if (!custom && has_curly && non_space > 3) // room for "!important"
            return std::nullopt;
        ++m_pos;
    }
    std::size_t end = m_pos;
    // The semicolon is passed even if a later step fails, so callers have to restore the position
    // themselves after a failure.
    if (stop_at_semicolon && !at_end() && peek().is(TokenKind::Semicolon))
        ++m_pos;

    // 4. "!important": the last two values that are not whitespace.
    auto previous_non_space = [&](std::size_t from) -> std::optional<std::size_t> {
        while (from > begin) {
            --from;
            if (!m_values[from].is(TokenKind::Whitespace))
                return from;
        }
        return std::nullopt;
    };
    Declaration declaration;
    if (auto last = previous_non_space(end)) {
        // Whitespace may stand between the two: "red ! important" counts as well. For "red
        // !important" the last value is at 3 and "!" at 2, so end becomes 2 and step 5 trims it to
        // 1, leaving "red".
        if (auto bang = previous_non_space(*last); bang && m_values[*bang].is_delim('!')) {
            const Token* word = m_values[*last].if_token();
            if (word && word->kind == TokenKind::Ident && ascii::equal_ignoring_case(word->text, "important")) {
                end = *bang;
                declaration.important = true;
            }
        }
    }

    // 5. Whitespace off both ends.
    while (end > begin && m_values[end - 1].is(TokenKind::Whitespace))
        --end;
    while (begin < end && m_values[begin].is(TokenKind::Whitespace))
        ++begin;
    std::span<ComponentValue> value = m_values.subspan(begin, end - begin);

    // 6. A value nested past the limit takes the declaration with it.
    if (holds_too_deep(value))
        return std::nullopt;

    // 7. A custom property keeps its name and any value; any other declaration may hold
    //    a {} block only as its whole value.
    if (custom) {
        declaration.name = name->text;
    } else {
        // Counted afresh because "!important" is gone by now: "{} !important" had three values in
        // the first scan and has one here, so it passes. "hover {}" has two and fails.
        has_curly = false;
        non_space = 0;
        for (const ComponentValue& v : value) {
            has_curly = has_curly || v.is_block(TokenKind::OpenCurly);
            non_space += v.is(TokenKind::Whitespace) ? 0 : 1;
        }
        if (has_curly && non_space > 1)
            return std::nullopt;
        declaration.name = ascii::to_lower(name->text);
    }
    // Values are moved only now, after the last check that can fail. An empty value is no failure:
    // "color:;" gives a declaration without values.
    declaration.value.reserve(value.size());
    for (ComponentValue& v : value)
        declaration.value.push_back(std::move(v));
    return declaration;
}

void Stream::consume_bad_declaration_remnants(bool nested)
{
    while (!at_end()) {
        // A semicolon belongs to the bad declaration and is passed, but a "}" is left for whoever
        // reads the enclosing block.
        if (peek().is(TokenKind::Semicolon)) {
            ++m_pos;
            return;
        }
        if (nested && peek().is(TokenKind::CloseCurly))
            return;
        ++m_pos;
    }
}

std::vector<ComponentValue> parse_component_value_list(std::string_view text)
{
    Tokenizer tokenizer(text);
    // The second argument only sizes the first allocation; a wrong estimate does not change the
    // result.
    return group_from([&] { return tokenizer.next(); }, text.size() / 8);
}

std::vector<Item> parse_stylesheet_rules(std::string_view text)
{
    std::vector<ComponentValue> values = parse_component_value_list(text);
    // The Stream only views the local list, but the returned items own the values moved out of it,
    // so they outlive it.
    return Stream(values).consume_rule_list(true);
}

std::vector<Item> parse_declaration_list(std::string_view text) { return parse_declaration_list_values(parse_component_value_list(text)); }

std::vector<Item> parse_declaration_list_values(std::vector<ComponentValue> input)
{
    std::vector<ComponentValue> values = group(std::move(input));
    Stream stream(values);
    std::vector<Item> items;
    auto skip_to_semicolon = [&] {
        // Stops on the semicolon without passing it; the main loop does that. Semicolons inside
        // brackets lie within a block and are not seen.
        while (!stream.at_end() && !stream.peek().is(TokenKind::Semicolon))
            stream.set_pos(stream.pos() + 1);
    };
    while (!stream.at_end()) {
        const ComponentValue& next = stream.peek();
        if (next.is(TokenKind::Whitespace) || next.is(TokenKind::Semicolon)) {
            stream.set_pos(stream.pos() + 1);
        } else if (next.is(TokenKind::AtKeyword)) {
            items.push_back(Item { stream.consume_at_rule() });
        } else if (next.is(TokenKind::Ident)) {
            std::size_t begin = stream.pos();
            skip_to_semicolon();
            // The declaration gets a Stream of its own that ends before the semicolon. It needs no
            // stop there, and a bad declaration cannot run into the next one.
            Stream declaration(std::span<ComponentValue>(values).subspan(begin, stream.pos() - begin));
            if (auto d = declaration.consume_declaration(false, false))
                items.push_back(Item { std::move(*d) });
            else
                items.push_back(Item { Item::Invalid {} });
        } else {
            // Anything else costs one Invalid item up to the next semicolon: "color: red; 5px;
            // top: 0" gives a declaration, an Invalid and a declaration.
            items.push_back(Item { Item::Invalid {} });
            skip_to_semicolon();
        }
    }
    return items;
}

namespace {

std::vector<Declaration> keep_declarations(std::vector<Item> items)
{
    std::vector<Declaration> out;
    // At-rules and Invalid items are dropped. The order is kept and so are repeated names.
    for (Item& item : items) {
        if (auto* d = std::get_if<Declaration>(&item.value))
            out.push_back(std::move(*d));
    }
    return out;
}

} // namespace

std::vector<Declaration> parse_declaration_block(std::string_view text) { return keep_declarations(parse_declaration_list(text)); }

std::vector<Declaration> declarations_only(std::vector<ComponentValue> values)
{
    return keep_declarations(parse_declaration_list_values(std::move(values)));
}

std::vector<Item> parse_block_contents_values(std::vector<ComponentValue> input)
{
    std::vector<ComponentValue> values = group(std::move(input));
    Stream stream(values);
    std::vector<Item> items;
    while (!stream.at_end()) {
        const ComponentValue& next = stream.peek();
        // A stray "}" is passed here. The declaration and rule readers stop in front of it, so
        // without this the loop would not move on.
        if (next.is(TokenKind::Whitespace) || next.is(TokenKind::Semicolon) || next.is(TokenKind::CloseCurly)) {
            stream.set_pos(stream.pos() + 1);
            continue;
        }
        if (next.is(TokenKind::AtKeyword)) {
            items.push_back(Item { stream.consume_at_rule() });
            continue;
        }
        std::size_t start = stream.pos();
        // The declaration is tried first, because "a:hover {}" also begins with a name and a
        // colon. When it fails, nothing has been moved, so the same values can be read as a rule
        // from start.
        if (auto d = stream.try_declaration(true, true)) {
            items.push_back(Item { std::move(*d) });
            continue;
        }
        stream.set_pos(start);
        if (auto rule = stream.consume_qualified_rule(true, true)) {
            items.push_back(Item { std::move(*rule) });
            continue;
        }
        items.push_back(Item { Item::Invalid {} });
        // A failed rule leaves its semicolon unread, so it is passed here together with the
        // Invalid item.
        if (!stream.at_end() && stream.peek().is(TokenKind::Semicolon))
            stream.set_pos(stream.pos() + 1);
    }
    return items;
}

void serialize_component_value(const ComponentValue& value, std::string& out)
{
    if (const Token* t = value.if_token()) {
        serialize_token(*t, out);
    } else if (const auto* f = value.if_function()) {
        serialize_identifier(f->name, out);
        out += '(';
        // Whitespace is a value like the others, so the spacing comes back without adding
        // separators. A function or block skipped for its depth has no contents and is written as
        // an empty pair.
        for (const ComponentValue& v : f->value)
            serialize_component_value(v, out);
        out += ')';
    } else if (const auto* b = value.if_block()) {
        out += b->open == TokenKind::OpenSquare ? '[' : b->open == TokenKind::OpenCurly ? '{' : '(';
        for (const ComponentValue& v : b->value)
            serialize_component_value(v, out);
        out += b->open == TokenKind::OpenSquare ? ']' : b->open == TokenKind::OpenCurly ? '}' : ')';
    }
}

std::string component_values_to_string(std::span<const ComponentValue> values)
{
    std::string out;
    for (const ComponentValue& v : values)
        serialize_component_value(v, out);
    return out;
}

} // namespace hv::web::css
