/*
 * Builds the syntax tree of an awk program from its tokens by recursive descent, with pos as the
 * one shared cursor. Rules and functions hand their bodies to block() and statement(), which hand
 * expressions to expr(). From there each level calls the next tighter-binding one, from ternary()
 * down to primary(), which returns to expr() inside parentheses. The first failure is passed
 * straight up to the caller. Two limits apply: descend() bounds recursion during parsing, and
 * build() bounds the height of the finished expression.
 */
#include "hv/commands/awk/parser.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "hv/awk/value.hpp"
#include "hv/base/try.hpp"

namespace hv::commands::awk {

namespace {

Fail failure(std::string message) { return Fail::usage(std::move(message)); }

template<typename T>
Box<T> box(T value) { return Box<T>(std::move(value)); }

// `**=` needs no entry because the lexer delivers it as `^=`.
bool is_assignment_op(std::string_view text)
{
    return text == "=" || text == "+=" || text == "-=" || text == "*=" || text == "/=" || text == "%=" || text == "^=";
}

} // namespace

// One level of nesting held while a nested construct is parsed.
class Parser::Nesting {
public:
    // Does not count the level itself: descend() has already raised the depth, and the destructor
    // lowers it again.
    explicit Nesting(std::size_t& depth) : m_depth(&depth) { }
    // The source is emptied so that a guard moved out of its std::expected lowers the depth once
    // and not twice.
    Nesting(Nesting&& other) noexcept : m_depth(std::exchange(other.m_depth, nullptr)) { }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    Nesting& operator=(Nesting&&) = delete;
    ~Nesting()
    {
        if (m_depth)
            --*m_depth;
    }

private:
    std::size_t* m_depth;
};

// The level lasts as long as the returned guard, so a caller must keep it in a named local until
// its nested parsing is done. The check comes before the increment, so m_depth never passes
// max_nesting.
std::expected<Parser::Nesting, Fail> Parser::descend()
{
    if (m_depth >= max_nesting)
        return std::unexpected(
            failure(fmt::format("awk: syntax error: the program nests more than {} levels deep", max_nesting)));
    ++m_depth;
    return Nesting(m_depth);
}

// Wraps a node and sets its height to one more than its tallest child. This catches what descend()
// cannot: `a + b + c` is parsed by a loop at constant recursion depth, yet each turn puts the tree
// so far under a new node, so with leaves of height 1 the sum reaches height 3. Nodes with
// children should be made here and not directly, or the limit misses them.
std::expected<Expr, Fail> Parser::build(Expr::Node node)
{
    Expr expr { std::move(node), 1 };
    std::uint32_t below = 0;
    for_each_child(expr, [&](const Expr& child) { below = std::max(below, child.height); });
    expr.height = below + 1;
    if (expr.height > max_expression_height)
        return std::unexpected(failure(fmt::format(
            "awk: syntax error: an expression is more than {} levels deep", max_expression_height)));
    return expr;
}

// False at the end of the program, where current() is null, so callers need no separate end check
// before testing for an operator.
bool Parser::at_op(std::string_view text) const
{
    const Tok* token = current();
    return token && token->kind == Tok::Kind::Op && token->text == text;
}

bool Parser::at_keyword(std::string_view text) const
{
    const Tok* token = current();
    return token && token->kind == Tok::Kind::Keyword && token->text == text;
}

bool Parser::at_kind(Tok::Kind kind) const
{
    const Tok* token = current();
    return token && token->kind == kind;
}

// Also skips semicolons, so it suits places between rules or statements, where empty ones mean
// nothing. Where a semicolon has a meaning, use skip_line_ends().
void Parser::skip_newlines()
{
    while (at_kind(Tok::Kind::Newline) || at_op(";"))
        ++pos;
}

void Parser::skip_line_ends()
{
    while (at_kind(Tok::Kind::Newline))
        ++pos;
}

// Only looks, so the terminator is left for whoever called statement() to consume or check.
bool Parser::ends_statement() const
{
    return at_end() || at_kind(Tok::Kind::Newline) || at_op(")") || at_op(";") || at_op("}");
}

bool Parser::eat_word(std::string_view text)
{
    if (!at_keyword(text))
        return false;
    ++pos;
    return true;
}

// Leaves pos alone when the token does not match, so alternatives can be tried one after another.
bool Parser::eat_op(std::string_view text)
{
    if (!at_op(text))
        return false;
    ++pos;
    return true;
}

// Takes a single character, so two-character operators cannot be required through it.
std::expected<void, Fail> Parser::expect_op(char op)
{
    if (eat_op(std::string_view(&op, 1)))
        return {};
    return std::unexpected(failure(fmt::format("awk: syntax error: expected `{}`, found {}", op, describe())));
}

// Names the current token for an error message, so it has to be called before pos moves on. A
// number is shown from its value and not as it was spelled, and a newline or the end of the
// program is put into words.
std::string Parser::describe() const
{
    const Tok* token = current();
    if (!token)
        return "end of program";
    switch (token->kind) {
    case Tok::Kind::Num:
        return fmt::format("`{}`", hv::awk::shortest_plain(token->number));
    case Tok::Kind::Str:
        return fmt::format("string `{}`", token->text);
    case Tok::Kind::Regex:
        return fmt::format("/{}/", token->text);
    case Tok::Kind::Newline:
        return "end of line";
    default:
        return fmt::format("`{}`", token->text);
    }
}

Fail Parser::syntax_error() const { return failure(fmt::format("awk: syntax error at {}", describe())); }

// ---- program ------------------------------------------------------------------------

std::expected<Program, Fail> Parser::program()
{
    Program program;
    skip_newlines();
    while (!at_end()) {
        if (at_keyword("function")) {
            HV_TRY(function_definition(program));
        } else if (at_keyword("BEGIN") || at_keyword("END")) {
            // Read before pos advances, because current() then refers to the next token.
            bool begin = current()->text == "BEGIN";
            ++pos;
            // The lexer emits a Newline after BEGIN or END, so this is what lets the brace stand
            // on the following line.
            skip_line_ends();
            auto action = HV_TRY(block());
            Pattern pattern = begin ? Pattern { Pattern::Begin {} } : Pattern { Pattern::End {} };
            program.rules.push_back(Rule { std::move(pattern), std::move(action) });
        } else if (at_op("{")) {
            auto action = HV_TRY(block());
            program.rules.push_back(Rule { Pattern { Pattern::Always {} }, std::move(action) });
        } else {
            Expr start = HV_TRY(expr(false));
            Pattern pattern;
            if (eat_op(",")) {
                skip_line_ends();
                Expr end = HV_TRY(expr(false));
                pattern.value = Pattern::Range { std::move(start), std::move(end) };
            } else {
                pattern.value = Pattern::Expr { std::move(start) };
            }
            // A pattern with no block keeps an empty action, which stays distinct from an empty
            // `{}`.
            Rule rule { std::move(pattern), std::nullopt };
            // No line ends are skipped before this test, so the brace must be on the pattern's
            // line. With `x == 1`, a line break and then `{ print }`, the result is two rules: a
            // pattern without an action and an action that always applies.
            if (at_op("{"))
                rule.action = HV_TRY(block());
            program.rules.push_back(std::move(rule));
        }
        skip_newlines();
    }
    // Runs after the loop so that every function is present, including those defined below the
    // rules that call them.
    mark_array_params(program);
    return program;
}

std::expected<void, Fail> Parser::function_definition(Program& program)
{
    ++pos; // "function"
    const Tok* name = current();
    // Both kinds occur: `function f(a)` gives a FuncName because the parenthesis touches the word,
    // and `function f (a)` gives a Name.
    if (!name || (name->kind != Tok::Kind::FuncName && name->kind != Tok::Kind::Name))
        return std::unexpected(failure("awk: `function` needs a name"));
    std::string function_name = name->text;
    ++pos;
    HV_TRY(expect_op('('));
    Func func;
    // Built once because three places below return it.
    const Fail bad_list = failure("awk: bad parameter list");
    if (at_end())
        return std::unexpected(bad_list);
    while (!at_op(")")) {
        if (!at_kind(Tok::Kind::Name))
            return std::unexpected(bad_list);
        func.params.push_back(current()->text);
        ++pos;
        // Without a comma the list must be over, so `f(a b)` stops here and fails at the missing
        // `)`.
        if (!eat_op(","))
            break;
        skip_line_ends();
        if (at_end())
            return std::unexpected(bad_list);
    }
    HV_TRY(expect_op(')'));
    skip_line_ends();
    func.body = HV_TRY(block());
    // Kept the same length as params, with each flag starting out false.
    func.array_params.assign(func.params.size(), false);
    // A later definition with the same name replaces the earlier one.
    program.functions.insert_or_assign(std::move(function_name), std::move(func));
    return {};
}

// Consumes both braces. Nested blocks come back here through statement(), which is where their
// depth is counted.
std::expected<std::vector<Stmt>, Fail> Parser::block()
{
    HV_TRY(expect_op('{'));
    std::vector<Stmt> body;
    skip_newlines();
    while (true) {
        // Tested on each turn, so an unclosed block is reported as a missing brace and not as a
        // syntax error in a statement.
        if (at_end())
            return std::unexpected(failure("awk: unexpected end of program, missing `}`"));
        if (eat_op("}"))
            return body;
        body.push_back(HV_TRY(statement()));
        skip_newlines();
    }
}

// ---- statements ---------------------------------------------------------------------

std::expected<Stmt, Fail> Parser::statement()
{
    // Held until the statement is complete, so nested blocks, branches and loop bodies all add to
    // the depth.
    auto nesting = HV_TRY(descend());
    if (at_op("{"))
        return Stmt { Stmt::Block { HV_TRY(block()) } };
    if (eat_word("if")) {
        HV_TRY(expect_op('('));
        Expr condition = HV_TRY(expr(false));
        HV_TRY(expect_op(')'));
        skip_newlines();
        Stmt then = HV_TRY(statement());
        Stmt::If node { std::move(condition), box(std::move(then)), std::nullopt };
        // An `else` may follow line breaks or a semicolon, as in `if (a) b; else c`, so they are
        // skipped to look for it. If there is none, pos goes back and the separators are left for
        // the caller. In `if (a) if (b) x; else y` the inner call looks first, so the `else`
        // belongs to the inner `if`.
        std::size_t remembered = pos;
        skip_newlines();
        if (eat_word("else")) {
            skip_newlines();
            node.otherwise = box(HV_TRY(statement()));
        } else {
            pos = remembered;
        }
        return Stmt { std::move(node) };
    }
    if (eat_word("while")) {
        HV_TRY(expect_op('('));
        Expr condition = HV_TRY(expr(false));
        HV_TRY(expect_op(')'));
        // Only line ends are skipped, because a semicolon here is the loop's empty body, as in
        // `while (i++ < 5);`. Skipping it would make the next statement the body.
        skip_line_ends();
        if (eat_op(";"))
            return Stmt { Stmt::While { std::move(condition), box(Stmt { Stmt::Empty {} }) } };
        Stmt body = HV_TRY(statement());
        return Stmt { Stmt::While { std::move(condition), box(std::move(body)) } };
    }
    if (eat_word("do")) {
        skip_newlines();
        Stmt body = HV_TRY(statement());
        // Takes the separator in `do x++; while (x < 5)`. The `while` that follows then belongs to
        // this loop and does not start a new one.
        skip_newlines();
        if (!eat_word("while"))
            return std::unexpected(failure("awk: `do` body must be followed by `while`"));
        HV_TRY(expect_op('('));
        Expr condition = HV_TRY(expr(false));
        HV_TRY(expect_op(')'));
        return Stmt { Stmt::Do { box(std::move(body)), std::move(condition) } };
    }
    if (eat_word("for"))
        return for_statement();
    if (eat_word("break"))
        return Stmt { Stmt::Break {} };
    if (eat_word("continue"))
        return Stmt { Stmt::Continue {} };
    if (eat_word("next"))
        return Stmt { Stmt::Next {} };
    if (eat_word("nextfile"))
        return Stmt { Stmt::NextFile {} };
    if (at_keyword("exit") || at_keyword("return")) {
        bool exit = current()->text == "exit";
        ++pos;
        std::optional<Expr> value;
        // The value is optional, so `exit` before `}`, `;` or a line end stands alone and expr()
        // is not asked to parse a terminator.
        if (!ends_statement())
            value = HV_TRY(expr(true));
        if (exit)
            return Stmt { Stmt::Exit { std::move(value) } };
        return Stmt { Stmt::Return { std::move(value) } };
    }
    return simple_statement();
}

std::expected<Stmt, Fail> Parser::for_statement()
{
    HV_TRY(expect_op('('));
    // Looks three tokens ahead without moving, because `for (k in a)` and `for (k in a; ...)`
    // begin alike. Only a name, `in`, a name and `)` in exactly that order make the array form.
    // Each pointer is tested for null, as the program may end early.
    const Tok* in = peek(1);
    const Tok* array = peek(2);
    const Tok* close = peek(3);
    if (at_kind(Tok::Kind::Name) && in && in->kind == Tok::Kind::Keyword && in->text == "in" && array
        && array->kind == Tok::Kind::Name && close && close->kind == Tok::Kind::Op && close->text == ")") {
        std::string variable = current()->text;
        std::string array_name = array->text;
        // Steps over the variable, `in`, the array name and `)`.
        pos += 4;
        skip_newlines();
        Stmt body = HV_TRY(statement());
        return Stmt { Stmt::ForIn { std::move(variable), std::move(array_name), box(std::move(body)) } };
    }
    // Each of the three header parts may be left out, as in `for (;;)`. The empty body is a
    // placeholder until the real one is parsed below.
    Stmt::For node { std::nullopt, std::nullopt, std::nullopt, box(Stmt { Stmt::Empty {} }) };
    if (!at_op(";"))
        node.init = box(HV_TRY(simple_statement()));
    HV_TRY(expect_op(';'));
    skip_line_ends();
    if (!at_op(";"))
        node.condition = HV_TRY(expr(false));
    HV_TRY(expect_op(';'));
    skip_line_ends();
    if (!at_op(")"))
        node.update = box(HV_TRY(simple_statement()));
    HV_TRY(expect_op(')'));
    skip_newlines();
    node.body = box(HV_TRY(statement()));
    return Stmt { std::move(node) };
}

std::expected<Stmt, Fail> Parser::simple_statement()
{
    if (at_keyword("print") || at_keyword("printf")) {
        bool formatted = current()->text == "printf";
        ++pos;
        std::vector<Expr> items;
        // Unlike ends_statement(), this list includes the redirections, so `print > "out"` is a
        // print without items and not a syntax error.
        bool empty = at_end() || at_kind(Tok::Kind::Newline) || at_op(")") || at_op(";") || at_op(">")
            || at_op("|") || at_op("}") || at_op(">>");
        if (!empty) {
            // Print context leaves an unparenthesised `>` unread, so in `print a > "f"` it becomes
            // the redirection below and not a comparison.
            items.push_back(HV_TRY(expr(true)));
            while (eat_op(",")) {
                skip_line_ends();
                items.push_back(HV_TRY(expr(true)));
            }
            if (items.size() == 1) {
                // `print (a, b) > "f"` first parses as one group of two items, which is unpacked
                // to print both. A group of one, as in `print (a)`, stays an ordinary expression.
                if (auto* group = std::get_if<Expr::Group>(&items[0].node); group && group->items.size() >= 2) {
                    // group points into items, so its contents are moved out first. Assigning them
                    // to items directly would destroy the source during the assignment.
                    std::vector<Expr> unpacked = std::move(group->items);
                    items = std::move(unpacked);
                }
            }
        }
        std::optional<Redirect> redirect;
        std::optional<OutputKind> kind;
        if (at_op(">"))
            kind = OutputKind::Truncate;
        else if (at_op(">>"))
            kind = OutputKind::Append;
        else if (at_op("|"))
            kind = OutputKind::Pipe;
        if (kind) {
            ++pos;
            // A whole expression is taken, so adjacent strings join: `print x > "a" "b"` names the
            // target `ab`.
            redirect = Redirect { *kind, HV_TRY(expr(true)) };
        }
        if (formatted) {
            if (items.empty())
                return std::unexpected(failure("awk: printf needs a format string"));
            return Stmt { Stmt::Printf { std::move(items), std::move(redirect) } };
        }
        return Stmt { Stmt::Print { std::move(items), std::move(redirect) } };
    }
    if (eat_word("delete")) {
        // The lexer marks a word touching `(` as a FuncName, so that kind has to be accepted for
        // `delete a(1)`.
        if (!at_kind(Tok::Kind::Name) && !at_kind(Tok::Kind::FuncName))
            return std::unexpected(failure("awk: `delete` needs an array name"));
        std::string array = current()->text;
        ++pos;
        // Stays empty for a plain `delete a`, which is how the whole-array form differs from one
        // with subscripts.
        std::vector<Expr> list;
        if (eat_op("["))
            list = HV_TRY(subscripts("]"));
        else if (eat_op("("))
            list = HV_TRY(subscripts(")"));
        return Stmt { Stmt::Delete { std::move(array), std::move(list) } };
    }
    return Stmt { Stmt::Expr { HV_TRY(expr(false)) } };
}

// Subscripts after "[" (or "(" for delete) up to `close`; no line ends skipped.
std::expected<std::vector<Expr>, Fail> Parser::subscripts(std::string_view close)
{
    std::vector<Expr> list;
    // At least one subscript is required: with `a[]`, expr() meets the `]` and reports a syntax
    // error.
    list.push_back(HV_TRY(expr(false)));
    while (eat_op(","))
        list.push_back(HV_TRY(expr(false)));
    HV_TRY(expect_op(close[0]));
    return list;
}

// Call arguments after "(": line ends skipped after "(" and after each ",".
std::expected<std::vector<Expr>, Fail> Parser::arguments()
{
    skip_line_ends();
    std::vector<Expr> args;
    // Unlike subscripts, arguments may be absent, so `f()` gives an empty list.
    if (!at_op(")")) {
        args.push_back(HV_TRY(expr(false)));
        while (eat_op(",")) {
            skip_line_ends();
            args.push_back(HV_TRY(expr(false)));
        }
    }
    HV_TRY(expect_op(')'));
    return args;
}

// ---- expressions --------------------------------------------------------------------

std::expected<Expr, Fail> Parser::expr(bool print_context)
{
    // Parentheses, subscripts, arguments and chained assignments all come back through here, so
    // this one guard counts them.
    auto nesting = HV_TRY(descend());
    Expr left = HV_TRY(ternary(print_context));
    const Tok* token = current();
    // The left side is parsed in full before the operator is looked at. If it cannot be assigned
    // to, as in `a + b = 3`, it is returned with the `=` unread, and the caller fails on that
    // token.
    if (!token || token->kind != Tok::Kind::Op || !is_assignment_op(token->text) || !left.assignable())
        return left;
    std::string op = token->text;
    ++pos;
    skip_line_ends();
    // Recursing on the right makes assignment group from the right: `a = b = 3` becomes `a = (b =
    // 3)`.
    Expr right = HV_TRY(expr(print_context));
    if (op == "=")
        return build(Expr::Assign { box(std::move(left)), box(std::move(right)) });
    return build(Expr::AssignOp { std::move(op), box(std::move(left)), box(std::move(right)) });
}

std::expected<Expr, Fail> Parser::ternary(bool print_context)
{
    Expr left = HV_TRY(and_(print_context));
    // Looping and wrapping the result so far makes `a || b || c` group as `(a || b) || c`.
    while (eat_op("||")) {
        skip_line_ends();
        Expr right = HV_TRY(and_(print_context));
        left = HV_TRY(build(Expr::Or { box(std::move(left)), box(std::move(right)) }));
    }
    if (!eat_op("?"))
        return left;
    skip_line_ends();
    Expr then = HV_TRY(expr(print_context));
    skip_line_ends();
    HV_TRY(expect_op(':'));
    skip_line_ends();
    // Going back to expr() lets another conditional or an assignment stand here, so `a ? b : c ? d
    // : e` groups as `a ? b : (c ? d : e)`.
    Expr otherwise = HV_TRY(expr(print_context));
    return build(Expr::Cond { box(std::move(left)), box(std::move(then)), box(std::move(otherwise)) });
}

std::expected<Expr, Fail> Parser::and_(bool print_context)
{
    Expr left = HV_TRY(in_expr(print_context));
    while (eat_op("&&")) {
        skip_line_ends();
        Expr right = HV_TRY(in_expr(print_context));
        left = HV_TRY(build(Expr::And { box(std::move(left)), box(std::move(right)) }));
    }
    return left;
}

std::expected<Expr, Fail> Parser::in_expr(bool print_context)
{
    Expr left = HV_TRY(relational(print_context));
    // Matches are gathered before `in` is tried, so `x ~ y in a` tests whether the result of `x ~
    // y` is a key of a.
    while (at_op("~") || at_op("!~")) {
        bool negated = current()->text == "!~";
        ++pos;
        Expr right = HV_TRY(relational(print_context));
        left = HV_TRY(build(Expr::Match { negated, box(std::move(left)), box(std::move(right)) }));
    }
    while (eat_word("in")) {
        if (!at_kind(Tok::Kind::Name))
            return std::unexpected(failure("awk: `in` needs an array name"));
        std::string array = current()->text;
        ++pos;
        std::vector<Expr> list;
        // `(i, j) in a` arrives as a group, whose items become the subscript list. Another left
        // side becomes a list of one.
        if (auto* group = std::get_if<Expr::Group>(&left.node))
            list = std::move(group->items);
        else
            list.push_back(std::move(left));
        left = HV_TRY(build(Expr::In { std::move(list), std::move(array) }));
    }
    return left;
}

// Accepts at most one comparison: in `a < b < c` the second `<` is left unread. Both sides come
// from pipe_getline(), below which concatenation sits, so `a b == c` compares the joined text of a
// and b with c.
std::expected<Expr, Fail> Parser::relational(bool print_context)
{
    Expr left = HV_TRY(pipe_getline());
    const Tok* token = current();
    if (!token || token->kind != Tok::Kind::Op)
        return left;
    const std::string& op = token->text;
    // `>` is refused in print context so that it can redirect. Parentheses parse their contents
    // with the context off, so `print (a > b)` does compare.
    bool comparison = op == "<=" || op == "==" || op == "!=" || op == ">=" || op == "<" || (op == ">" && !print_context);
    if (!comparison)
        return left;
    std::string text = op;
    ++pos;
    Expr right = HV_TRY(pipe_getline());
    return build(Expr::Compare { std::move(text), box(std::move(left)), box(std::move(right)) });
}

std::expected<Expr, Fail> Parser::pipe_getline()
{
    Expr left = HV_TRY(concat());
    while (at_op("|")) {
        const Tok* next = peek(1);
        // A `|` without getline after it is left in place, where simple_statement() takes it as
        // the redirection of a print.
        if (!next || next->kind != Tok::Kind::Keyword || next->text != "getline")
            break;
        pos += 2;
        auto target = HV_TRY(optional_lvalue());
        // The command is everything concat() has gathered, so `"echo " x | getline` runs the
        // joined string. The loop lets the result be the left side of a further `| getline`.
        Expr::Getline node { GetSource { GetSource::Command { box(std::move(left)) } }, std::nullopt };
        if (target)
            node.target = box(std::move(*target));
        left = HV_TRY(build(std::move(node)));
    }
    return left;
}

std::expected<Expr, Fail> Parser::concat()
{
    // Concatenation has no operator, so it is recognised by a token that can begin an operand. `+`
    // and `-` are left out because additive() takes them first: `a -1` is a subtraction. `in` is
    // not accepted either, which leaves it for in_expr().
    auto operand_start = [&] {
        const Tok* token = current();
        if (!token)
            return false;
        switch (token->kind) {
        case Tok::Kind::Num:
        case Tok::Kind::Str:
        case Tok::Kind::Regex:
        case Tok::Kind::FuncName:
        case Tok::Kind::Name:
        case Tok::Kind::Builtin:
            return true;
        case Tok::Kind::Keyword:
            return token->text == "getline";
        case Tok::Kind::Op:
            return token->text == "!" || token->text == "$" || token->text == "(" || token->text == "++"
                || token->text == "--";
        default:
            return false;
        }
    };
    Expr left = HV_TRY(additive());
    while (operand_start()) {
        Expr right = HV_TRY(additive());
        left = HV_TRY(build(Expr::Concat { box(std::move(left)), box(std::move(right)) }));
    }
    return left;
}

std::expected<Expr, Fail> Parser::additive()
{
    Expr left = HV_TRY(multiplicative());
    // Looping and not recursing makes `a - b - c` group as `(a - b) - c`. multiplicative() works
    // the same way.
    while (at_op("+") || at_op("-")) {
        char op = current()->text[0];
        ++pos;
        Expr right = HV_TRY(multiplicative());
        left = HV_TRY(build(Expr::Binary { op, box(std::move(left)), box(std::move(right)) }));
    }
    return left;
}

std::expected<Expr, Fail> Parser::multiplicative()
{
    Expr left = HV_TRY(unary());
    while (at_op("*") || at_op("/") || at_op("%")) {
        char op = current()->text[0];
        ++pos;
        Expr right = HV_TRY(unary());
        left = HV_TRY(build(Expr::Binary { op, box(std::move(left)), box(std::move(right)) }));
    }
    return left;
}

std::expected<Expr, Fail> Parser::unary()
{
    if (at_op("-") || at_op("+") || at_op("!")) {
        char op = current()->text[0];
        ++pos;
        // unary() calls itself without passing through expr(), so a run such as `!!!x` needs a
        // level counted here.
        auto nesting = HV_TRY(descend());
        // The operand takes in a following power, so `-2^2` is the negation of `2^2`, which is -4.
        Expr operand = HV_TRY(unary());
        if (op == '-')
            return build(Expr::Neg { box(std::move(operand)) });
        if (op == '+')
            return build(Expr::Plus { box(std::move(operand)) });
        return build(Expr::Not { box(std::move(operand)) });
    }
    Expr base = HV_TRY(postfix());
    if (!eat_op("^"))
        return base;
    auto nesting = HV_TRY(descend());
    // Parsing the exponent with unary() allows a sign, as in `2^-1`, and groups from the right:
    // `2^3^2` is `2^(3^2)`, which is 512.
    Expr exponent = HV_TRY(unary());
    return build(Expr::Binary { '^', box(std::move(base)), box(std::move(exponent)) });
}

std::expected<Expr, Fail> Parser::postfix()
{
    Expr operand = HV_TRY(primary());
    // The operator is taken only after something assignable. In `5 ++x` the 5 is returned alone
    // and concat() joins it with the prefix form `++x`.
    if (operand.assignable() && (at_op("++") || at_op("--"))) {
        bool increment = current()->text == "++";
        ++pos;
        return build(Expr::IncDec { false, increment, box(std::move(operand)) });
    }
    return operand;
}

std::expected<Expr, Fail> Parser::primary()
{
    const Tok* token = current();
    if (!token)
        return std::unexpected(syntax_error());
    switch (token->kind) {
    case Tok::Kind::Num:
        ++pos;
        // Leaves are made without build(), as they have no children to measure.
        return Expr { Expr::Num { token->number } };
    case Tok::Kind::Str:
        ++pos;
        return Expr { Expr::Str { token->text } };
    case Tok::Kind::Regex:
        ++pos;
        return Expr { Expr::Regex { token->text } };
    case Tok::Kind::Name: {
        std::string name = token->text;
        ++pos;
        if (eat_op("["))
            return build(Expr::Index { std::move(name), HV_TRY(subscripts("]")) });
        return Expr { Expr::Var { std::move(name) } };
    }
    case Tok::Kind::FuncName: {
        std::string name = token->text;
        ++pos;
        HV_TRY(expect_op('('));
        return build(Expr::Call { std::move(name), HV_TRY(arguments()) });
    }
    case Tok::Kind::Builtin: {
        std::string name = token->text;
        ++pos;
        if (eat_op("("))
            return build(Expr::Builtin { std::move(name), HV_TRY(arguments()) });
        // `length` is the one builtin that may stand without parentheses; it then has an empty
        // argument list.
        if (name == "length")
            return Expr { Expr::Builtin { std::move(name), {} } };
        return std::unexpected(failure(fmt::format("awk: `{}` needs an argument list", name)));
    }
    case Tok::Kind::Keyword:
        if (token->text != "getline")
            break;
        {
            ++pos;
            auto target = HV_TRY(optional_lvalue());
            Expr::Getline node { GetSource { GetSource::Main {} }, std::nullopt };
            if (target)
                node.target = box(std::move(*target));
            // The `<` is taken here, before relational() could read it as a comparison. The file
            // comes from concat(), so a later comparison still applies to the result: `getline x <
            // "f" > 0` tests what getline returned.
            if (eat_op("<"))
                node.source.value = GetSource::File { box(HV_TRY(concat())) };
            return build(std::move(node));
        }
    case Tok::Kind::Op:
        if (token->text == "$") {
            ++pos;
            auto nesting = HV_TRY(descend());
            // The operand stops before binary operators, so `$NF-1` subtracts 1 from the field
            // numbered NF and `$(NF-1)` is needed for the one before it.
            return build(Expr::Field { box(HV_TRY(postfix())) });
        }
        if (token->text == "(") {
            ++pos;
            skip_line_ends();
            std::vector<Expr> items;
            items.push_back(HV_TRY(expr(false)));
            while (eat_op(",")) {
                skip_line_ends();
                items.push_back(HV_TRY(expr(false)));
            }
            HV_TRY(expect_op(')'));
            // The group is kept even around a single item. print and `in` look for this node to
            // tell `(a, b)` from a plain expression.
            return build(Expr::Group { std::move(items) });
        }
        if (token->text == "++" || token->text == "--") {
            std::string op = token->text;
            ++pos;
            auto nesting = HV_TRY(descend());
            // primary() leaves a following power unread, so `++x^2` raises the incremented x.
            Expr target = HV_TRY(primary());
            if (!target.assignable())
                return std::unexpected(failure(fmt::format("awk: `{}` needs a variable", op)));
            return build(Expr::IncDec { true, op == "++", box(std::move(target)) });
        }
        break;
    default:
        break;
    }
    // Reached by operators and keywords that cannot begin an operand, and by a Newline where one
    // was needed.
    return std::unexpected(syntax_error());
}

// Reads only a field, a name or an array element, so in `getline < "f"` the `<` stays for the
// caller. An empty result with pos unmoved means that no target was written, which is not an
// error.
std::expected<std::optional<Expr>, Fail> Parser::optional_lvalue()
{
    if (eat_op("$")) {
        auto nesting = HV_TRY(descend());
        return build(Expr::Field { box(HV_TRY(primary())) });
    }
    if (at_kind(Tok::Kind::Name)) {
        std::string name = current()->text;
        ++pos;
        if (eat_op("["))
            return build(Expr::Index { std::move(name), HV_TRY(subscripts("]")) });
        return Expr { Expr::Var { std::move(name) } };
    }
    return std::nullopt;
}

} // namespace hv::commands::awk
