/*
 * Carries formulas through JSON as text, parsing on each read and printing the expression on each
 * write, and answers operator text and precedence from one table.
 */
#include "hv/sheet/expr.hpp"

#include <array>

#include "hv/json/record.hpp"
#include "hv/sheet/parser.hpp"

namespace hv::sheet {

namespace {

struct BinOpInfo {
    std::string_view text;
    int precedence;
};

// Indexed by the numeric value of BinOp, so the rows must keep the enum's order: value 2 yields
// "*" with precedence 4.
constexpr std::array<BinOpInfo, 12> binops = { {
    { "+", 3 }, { "-", 3 }, { "*", 4 }, { "/", 4 }, { "^", 5 }, { "&", 2 },
    { "=", 1 }, { "<>", 1 }, { "<", 1 }, { "<=", 1 }, { ">", 1 }, { ">=", 1 },
} };

Formula formula_of(const std::string& text)
{
    auto parsed = parser::parse(text);
    if (!parsed)
        json::fail(std::move(parsed.error()));
    // Reached only with a parsed formula, which relies on json::fail not returning.
    return std::move(*parsed);
}

} // namespace

std::string_view binop_text(BinOp op)
{
    return binops[static_cast<std::size_t>(op)].text;
}

int binop_precedence(BinOp op)
{
    return binops[static_cast<std::size_t>(op)].precedence;
}

bool operator==(const Formula& a, const Formula& b)
{
    return a.expr == b.expr;
}

void json_write(json::Writer& w, const Formula& v)
{
    std::string text;
    text.reserve(64);
    parser::print(v.expr, text);
    w.string(text);
}

void json_read_value(json::ValueReader j, Formula& v)
{
    std::string text;
    json::Codec<std::string>::read(j, text);
    v = formula_of(text);
}

void json_read(json::TextReader& r, Formula& v)
{
    std::string text;
    json::Codec<std::string>::read(r, text);
    // Parsed here instead of through formula_of so that a failure is raised by the reader itself;
    // fail_here must not return either, as v is assigned from the result.
    auto parsed = parser::parse(text);
    if (!parsed)
        r.fail_here(std::move(parsed.error()));
    v = std::move(*parsed);
}

json::Value json_value(const Formula& v)
{
    return json::Value(parser::print(v.expr));
}

} // namespace hv::sheet
