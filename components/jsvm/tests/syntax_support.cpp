#include "syntax_support.hpp"

#include <fmt/format.h>

#include "hv/jsvm/ast.hpp"
#include "hv/jsvm/numconv.hpp"
#include "node_peer.hpp"

namespace hv::jsvm {

void PrintTo(const ParseError& error, std::ostream* out)
{
    *out << fmt::format("{} at {}:{} len {}{}", error.msg, error.line, error.col, error.len,
                        error.kind == ErrorKind::Range ? " (range)" : "");
}

} // namespace hv::jsvm

namespace hv::jsvm::testing {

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
    constexpr const char* names[] = { "Template", "TemplateHead", "TemplateMiddle", "TemplateTail" };
    const TemplateText* text = tok.template_text();
    std::string out = names[static_cast<int>(tok.kind()) - static_cast<int>(TokKind::Template)];
    out += " " + (text->cooked ? ast::quote(text->cooked->text()) : std::string("absent"));
    if (!text->cooked || text->cooked->text() != text->raw.text())
        out += " raw " + ast::quote(text->raw.text());
    return out;
}

} // namespace

std::string describe_tokens(const std::vector<Token>& tokens)
{
    std::string out;
    for (const Token& token : tokens) {
        if (token.tok.kind() == TokKind::Eof)
            break;
        if (!out.empty())
            out += " | ";
        out += describe(token.tok);
    }
    return out;
}

std::vector<NodeAnswer> node_parse(const std::vector<Snippet>& snippets)
{
    std::vector<std::string> lines;
    lines.reserve(snippets.size());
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
            answer.name = line.substr(0, tab);
            answer.message = tab == std::string::npos ? "" : line.substr(tab + 1);
        }
        answers.push_back(std::move(answer));
    }
    return answers;
}

} // namespace hv::jsvm::testing
