/*
 * Turns tokens, parse errors and Node's verdicts into plain text and values that syntax tests can
 * compare. Token lists are rendered one token at a time by a private helper, and errors are
 * checked against line starts recomputed from the source. Snippets go to the Node script as one
 * JSON line each, and each line that comes back becomes one answer. Nothing is kept between calls.
 */
#include "syntax_support.hpp"

#include <fstream>
#include <pthread.h>
#include <sstream>

#include <fmt/format.h>

#include "hv/jsvm/ast.hpp"
#include "hv/jsvm/numconv.hpp"
#include "node_peer.hpp"

namespace hv::jsvm {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// ParseError and not move to the testing one below.
void PrintTo(const ParseError& error, std::ostream* out)
{
    *out << fmt::format("{} at {}:{} len {}{}", error.msg, error.line, error.col, error.len,
                        error.kind == ErrorKind::Range ? " (range)" : "");
}

} // namespace hv::jsvm

namespace hv::jsvm::testing {

// Runs body on a new thread with a stack of the given size and waits for it, so the reference to
// body stays valid throughout. The ASSERT macros return early, which is why the function returns
// void.
void run_with_stack(std::size_t bytes, const std::function<void()>& body)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // pthread refuses a size below the system minimum; the assertion then fails and body is not
    // run.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    // It captures nothing, so it converts to the plain function pointer pthread_create takes; body
    // travels as the void pointer argument.
    auto start = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, start, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

namespace {

std::string describe(const Tok& tok)
{
    switch (tok.kind()) {
    case TokKind::Ident: return fmt::format("Ident {}", tok.as<Tok::Ident>()->name.text());
    case TokKind::EscapedIdent: return fmt::format("EscapedIdent {}", tok.as<Tok::EscapedIdent>()->name.text());
    case TokKind::PrivateName: return fmt::format("PrivateName {}", tok.as<Tok::PrivateName>()->name.text());
    case TokKind::Num: return "Num " + numconv::number_to_string(tok.as<Tok::Num>()->value);
    case TokKind::BigNum: return fmt::format("BigNum {}", tok.as<Tok::BigNum>()->digits.text());
    case TokKind::Str: return "Str " + ast::quote(tok.as<Tok::Str>()->value.text());
    case TokKind::Regex: {
        auto* regex = tok.as<Tok::Regex>();
        return fmt::format("Regex /{}/{}", regex->pattern.text(), regex->flags.text());
    }
    case TokKind::Punct: return fmt::format("Punct {}", punct_text(tok.as<Tok::Punct>()->id));
    case TokKind::Eof: return "Eof";
    default: break;
    }
    // Indexed by distance from TokKind::Template, so the four template kinds must be consecutive
    // and in this order. Any new kind of token needs its own case above, or it would index outside
    // this table.
    constexpr const char* names[] = { "Template", "TemplateHead", "TemplateMiddle", "TemplateTail" };
    const TemplateText* text = tok.template_text();
    std::string out = names[static_cast<int>(tok.kind()) - static_cast<int>(TokKind::Template)];
    // A template part with an invalid escape has no cooked text in JavaScript. The bare word
    // absent stands for that, distinct from the quoted form of real text.
    out += " " + (text->cooked ? ast::quote(text->cooked->text()) : std::string("absent"));
    // The raw text is added just where it tells more: when there is no cooked text, or when an
    // escape makes the two differ, as with a backslash and n against a real newline.
    if (!text->cooked || text->cooked->text() != text->raw.text())
        out += " raw " + ast::quote(text->raw.text());
    return out;
}

} // namespace

std::string describe_tokens(const std::vector<Token>& tokens)
{
    std::string out;
    for (const Token& token : tokens) {
        // The end token is left out, so the source "a 1" gives "Ident a | Num 1" and an empty
        // source gives an empty string.
        if (token.tok.kind() == TokKind::Eof)
            break;
        if (!out.empty())
            out += " | ";
        out += describe(token.tok);
    }
    return out;
}

std::string read_file(const std::string& path)
{
    // Binary mode keeps the bytes as they are, line endings included. A file that cannot be opened
    // gives an empty string, not an error.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::map<std::string, std::string> read_expected_failures(const std::string& path)
{
    std::map<std::string, std::string> out;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        auto tab = line.find('\t');
        // The text before the first tab is the key and the rest is the value. Without a tab,
        // substr(0, npos) takes the whole line as the key and the value is empty. A repeated key
        // keeps its last value.
        out[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
    }
    return out;
}

::testing::AssertionResult error_inside(const std::u32string& chars, const ParseError& error)
{
    // Where each line starts; U+2028 and U+2029 end lines except inside strings.
    std::vector<std::size_t> line_starts { 0 };
    bool separators = false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        separators |= c == 0x2028 || c == 0x2029;
        // A \r\n pair counts once, at the \n: "a\r\nb" gives line starts 0 and 3.
        if (c == U'\n' || c == 0x2028 || c == 0x2029 || (c == U'\r' && (i + 1 >= chars.size() || chars[i + 1] != U'\n')))
            line_starts.push_back(i + 1);
    }
    auto lines = static_cast<std::uint32_t>(line_starts.size());
    auto where = [&] { return fmt::format("{} at {}:{} width {}", error.msg, error.line, error.col, error.len); };
    if (error.msg.empty())
        return ::testing::AssertionFailure() << "an error without a message";
    // One past the end is allowed, since an error may point at the end of the text.
    if (error.line < 1 || error.line > lines || error.col < 1 || error.col > chars.size() + 1 ||
        error.len > chars.size() + 1)
        return ::testing::AssertionFailure() << "outside the text: " << where();
    // With U+2028 or U+2029 present, a line start recorded above may lie inside a string, so lines
    // cannot be matched exactly and the range check above has to do.
    if (!separators) {
        // The marked span starts on its line and ends inside the text.
        std::size_t start = line_starts[error.line - 1];
        // The last line reaches one past the text, so an error at the very end still lies on it.
        std::size_t line_end = error.line < lines ? line_starts[error.line] : chars.size() + 1;
        std::size_t index = start + error.col - 1;
        // For "a(" an error at 1:3 has index 2: length 1 ends at 3 and passes, length 2 ends at 4
        // and fails.
        if (index >= line_end || index + error.len > chars.size() + 1)
            return ::testing::AssertionFailure() << "span outside its line or the text: " << where();
    }
    return ::testing::AssertionSuccess();
}

std::vector<NodeAnswer> node_parse(const std::vector<Snippet>& snippets)
{
    std::vector<std::string> lines;
    lines.reserve(snippets.size());
    // Doubled braces are how fmt writes literal ones.
    for (const Snippet& snippet : snippets)
        lines.push_back(fmt::format("{{\"source\":{},\"module\":{}}}", json_quote(snippet.source),
                                    snippet.goal == parser::Goal::Module ? "true" : "false"));
    std::vector<NodeAnswer> answers;
    for (const std::string& line : run_node("syntax_peer.js", lines)) {
        NodeAnswer answer;
        if (line == "ok") {
            answer.ok = true;
        } else {
            auto tab = line.find('\t');
            // A rejection is a name and a message split by a tab; without a tab the whole line is
            // the name.
            answer.name = line.substr(0, tab);
            answer.message = tab == std::string::npos ? "" : line.substr(tab + 1);
        }
        answers.push_back(std::move(answer));
    }
    return answers;
}

} // namespace hv::jsvm::testing
