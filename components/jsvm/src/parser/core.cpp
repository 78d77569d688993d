// The parser's cursor, its error wording, automatic semicolons, directive prologues
// and whole programs.
#include "parser.hpp"

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/jsvm/lexer.hpp"

namespace hv::jsvm::parser {

using namespace ast;

// Turns a token list into a program and keeps the state that grammar functions consult. parse
// decodes the text, runs the lexer and hands both results to a Parser; parse_program looks for a
// strict directive and then reads statements until the Eof token. Context flags are saved and
// restored around functions and classes, and failures travel back as PResult values built from
// token positions. The source is held as a view, so its characters must outlive the parser.
Parser::Parser(std::vector<Token> tokens, std::u32string_view source, bool module_goal)
    : m_tokens(std::move(tokens))
    , m_source(source)
    , m_strict(module_goal)
    , m_is_module(module_goal)
    , m_module_await(module_goal)
{
}

Parser::Context Parser::save_context() const
{
    // The values must stand in the order of Context's members. A new context flag has to be added
    // here and in restore_context, or it leaks out of nested code. Labels are not part of it;
    // enter_function saves them.
    return { m_loop_depth, m_break_depth, m_in_function, m_in_async, m_in_generator,
             m_strict, m_super_call, m_super_prop, m_in_class_init };
}

void Parser::restore_context(const Context& context)
{
    m_loop_depth = context.loop_depth;
    m_break_depth = context.break_depth;
    m_in_function = context.in_function;
    m_in_async = context.in_async;
    m_in_generator = context.in_generator;
    m_strict = context.strict;
    m_super_call = context.super_call;
    m_super_prop = context.super_prop;
    m_in_class_init = context.in_class_init;
}

// Resets what must not reach into a nested function: labels, loop and break depth, async and
// generator state. The strict, super and class flags stay as they are, but the saved copy holds
// them, so leave_function also undoes changes made to them in between.
Parser::Saved Parser::enter_function(bool is_async, bool is_generator)
{
    Saved saved { save_context(), std::move(m_labels) };
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    m_labels.clear();
    m_loop_depth = 0;
    m_break_depth = 0;
    m_in_async = is_async;
    m_in_generator = is_generator;
    return saved;
}

// Moves the labels out of the saved record, so each record can be used for one return only.
void Parser::leave_function(Saved& saved)
{
    restore_context(saved.context);
    m_labels = std::move(saved.labels);
}

PResult<void> Parser::expect(Punct p)
{
    if (!eat(p))
        return std::unexpected(unexpected());
    return {};
}

PResult<void> Parser::expect_kw(std::string_view word)
{
    if (!eat_kw(word))
        return std::unexpected(unexpected());
    return {};
}

// Width in columns, with the end column exclusive: a token from column 5 to 8 is 3 wide. A token
// that spans lines counts as 1, and the end of input as 0.
std::uint32_t Parser::width(const Token& token)
{
    if (token.tok.is<Tok::Eof>())
        return 0;
    if (token.pos.line == token.end_pos.line)
        return token.end_pos.col > token.pos.col ? token.end_pos.col - token.pos.col : 1;
    return 1;
}

ParseError Parser::err_at(const Token& token, std::string message) const
{
    return ParseError { std::move(message), token.pos.line, token.pos.col, width(token), ErrorKind::Syntax };
}

ParseError Parser::err_pos(Pos pos, std::string message, std::uint32_t len) const
{
    return ParseError { std::move(message), pos.line, pos.col, len, ErrorKind::Syntax };
}

// Covers the text from start to the end of the last consumed token, so it must be called before
// the cursor moves on. A span over several lines shrinks to width 1.
ParseError Parser::span_err(Pos start, std::string message) const
{
    const Token& last = previous();
    std::uint32_t len = 1;
    if (last.end_pos.line == start.line && last.end_pos.col > start.col)
        len = last.end_pos.col - start.col;
    return err_pos(start, std::move(message), len);
}

// The order of the checks decides the wording. Reserved words come first, then words reserved only
// in strict code, then plain identifiers: `let` is a "strict mode reserved word" in strict code
// and an "Unexpected identifier" elsewhere.
ParseError Parser::unexpected_at(const Token& token) const
{
    switch (token.tok.kind()) {
    case TokKind::Ident: {
        std::string_view name = token.tok.as<Tok::Ident>()->name.text();
        if (lexer::is_reserved_word(name) || (is_word(name, "await") && m_in_async))
            return err_at(token, fmt::format("Unexpected token '{}'", name));
        if (m_strict
            && (is_word(name, "yield") || is_word(name, "let") || is_word(name, "static") || is_word(name, "public")
                || is_word(name, "package") || is_word(name, "private") || is_word(name, "interface")
                || is_word(name, "protected") || is_word(name, "implements")))
            return err_at(token, "Unexpected strict mode reserved word");
        return err_at(token, fmt::format("Unexpected identifier '{}'", name));
    }
    case TokKind::EscapedIdent:
        return err_at(token, fmt::format("Unexpected identifier '{}'", token.tok.as<Tok::EscapedIdent>()->name.text()));
    case TokKind::PrivateName:
        return err_at(token, fmt::format("Unexpected identifier '#{}'", token.tok.as<Tok::PrivateName>()->name.text()));
    case TokKind::Num:
    case TokKind::BigNum:
        return err_at(token, "Unexpected number");
    case TokKind::Str:
        return err_at(token, "Unexpected string");
    case TokKind::Template:
    case TokKind::TemplateHead:
    case TokKind::TemplateMiddle:
    case TokKind::TemplateTail:
        return err_at(token, "Unexpected template string");
    case TokKind::Regex:
        return err_at(token, "Unexpected regular expression");
    case TokKind::Punct:
        return err_at(token, fmt::format("Unexpected token '{}'", punct_text(token.tok.as<Tok::Punct>()->id)));
    case TokKind::Eof:
        break;
    }
    return err_at(token, "Unexpected end of input");
}

ParseError Parser::too_deep() const
{
    ParseError error = err_here("Maximum call stack size exceeded");
    // err_here yields a syntax error; the kind is changed so that excessive nesting is reported as
    // a range error.
    error.kind = ErrorKind::Range;
    return error;
}

PResult<void> Parser::consume_semicolon()
{
    // 1. An explicit semicolon.
    if (eat(Punct::Semicolon))
        return {};

    // 2. Inserted before "}", at the end of input and after a line break.
    if (is_punct(Punct::RBrace) || cur().nl_before)
        return {};

    // 3. Anything else is out of place.
    return std::unexpected(unexpected());
}

bool Parser::directive_strict() const
{
    // Scans with an index of its own and leaves m_cursor alone, so the directives are still parsed
    // as statements afterwards. In `"a"; "use strict"` the first string and its semicolon are
    // skipped and the second one matches.
    std::size_t index = m_cursor;
    while (index < m_tokens.size()) {
        const Token& token = m_tokens[index];
        auto* str = token.tok.as<Tok::Str>();
        if (!str)
            return false;
        // Only the ten characters between plain quotes count: no escape, no continuation.
        if (is_word(str->value.text(), "use strict") && token.end - token.start == 12)
            return true;
        ++index;
        if (index < m_tokens.size() && is_punct_tok(m_tokens[index], Punct::Semicolon))
            ++index;
    }
    return false;
}

PResult<Program> Parser::parse_program()
{
    // 1. The directive prologue.
    if (directive_strict())
        m_strict = true;

    // 2. Statements up to the end.
    Program program;
    while (!cur().tok.is<Tok::Eof>())
        program.body.push_back(HV_TRY(statement_list_item(true)));

    // 3. The program record.
    program.is_module = m_is_module;
    // Read after the statements, which works because class_def and leave_function put the outer
    // flag back.
    program.strict = m_strict;
    program.needs_module = m_needs_module;
    return program;
}

std::expected<Program, ParseError> parse(std::string_view source, Goal goal)
{
    // Must stay alive until parse_program returns, since the parser only views it.
    std::u32string chars = lexer::characters(source);
    auto tokens = lexer::Lexer(chars).tokenize();
    if (!tokens)
        return std::unexpected(std::move(tokens).error());
    Parser parser(std::move(*tokens), chars, goal == Goal::Module);
    return parser.parse_program();
}

} // namespace hv::jsvm::parser
