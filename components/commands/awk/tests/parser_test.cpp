/*
 * Turns the parser's trees into short prefix text and compares that, and looks into the node
 * variants directly where a detail such as an absent `else` matters. parse() runs tokenize() and
 * then Parser, and gives errors of both stages the same type. expression_of() wraps one expression
 * in a BEGIN rule and prints it with shape(), which shares the recursion with list(). Further
 * tests cover error messages, rules and statements, the marks on array parameters, the refusal of
 * very deep input and the copying of trees.
 */
#include "hv/commands/awk/parser.hpp"

#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

namespace hv::commands::awk {
namespace {

// A compact prefix form of a tree, enough to tell shapes apart.
std::string shape(const Expr& expr);

// Joins the shapes with single spaces, so the subscripts of `a[1,2]` become `1 2`. It and shape()
// call each other, which is why shape() is declared ahead of it.
std::string list(const std::vector<Expr>& items)
{
    std::string out;
    for (const Expr& item : items)
        out += (out.empty() ? "" : " ") + shape(item);
    return out;
}

// Each operator is written before its operands in parentheses, so grouping is visible: `-2^2`
// gives `(neg (^ 2 2))`. Parentheses from the source stay visible as `(group ...)`, because `f
// (1)` and `print (a, b)` depend on them.
std::string shape(const Expr& expr)
{
    // The branches are chosen at compile time, so each one may use members that other node types
    // lack. A node type without a branch of its own falls into the last `else` and builds only if
    // it has the members used there.
    return std::visit(
        [](const auto& node) -> std::string {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, Expr::Num>) return fmt::format("{}", node.number);
            else if constexpr (std::is_same_v<T, Expr::Str>) return fmt::format("\"{}\"", node.text);
            else if constexpr (std::is_same_v<T, Expr::Regex>) return fmt::format("/{}/", node.source);
            else if constexpr (std::is_same_v<T, Expr::Var>) return node.name;
            else if constexpr (std::is_same_v<T, Expr::Field>) return "($ " + shape(*node.index) + ")";
            else if constexpr (std::is_same_v<T, Expr::Index>) return fmt::format("{}[{}]", node.array, list(node.subscripts));
            else if constexpr (std::is_same_v<T, Expr::Group>) return "(group " + list(node.items) + ")";
            else if constexpr (std::is_same_v<T, Expr::Assign>) return "(= " + shape(*node.target) + " " + shape(*node.value) + ")";
            else if constexpr (std::is_same_v<T, Expr::AssignOp>) return "(" + node.op + " " + shape(*node.target) + " " + shape(*node.value) + ")";
            else if constexpr (std::is_same_v<T, Expr::Cond>) return "(? " + shape(*node.condition) + " " + shape(*node.then) + " " + shape(*node.otherwise) + ")";
            else if constexpr (std::is_same_v<T, Expr::Or>) return "(|| " + shape(*node.left) + " " + shape(*node.right) + ")";
            else if constexpr (std::is_same_v<T, Expr::And>) return "(&& " + shape(*node.left) + " " + shape(*node.right) + ")";
            else if constexpr (std::is_same_v<T, Expr::In>) return "(in " + list(node.subscripts) + " " + node.array + ")";
            else if constexpr (std::is_same_v<T, Expr::Match>) return std::string(node.negated ? "(!~ " : "(~ ") + shape(*node.left) + " " + shape(*node.right) + ")";
            else if constexpr (std::is_same_v<T, Expr::Compare>) return "(" + node.op + " " + shape(*node.left) + " " + shape(*node.right) + ")";
            else if constexpr (std::is_same_v<T, Expr::Concat>) return "(cat " + shape(*node.left) + " " + shape(*node.right) + ")";
            else if constexpr (std::is_same_v<T, Expr::Binary>) return fmt::format("({} {} {})", node.op, shape(*node.left), shape(*node.right));
            else if constexpr (std::is_same_v<T, Expr::Neg>) return "(neg " + shape(*node.operand) + ")";
            else if constexpr (std::is_same_v<T, Expr::Plus>) return "(plus " + shape(*node.operand) + ")";
            else if constexpr (std::is_same_v<T, Expr::Not>) return "(! " + shape(*node.operand) + ")";
            else if constexpr (std::is_same_v<T, Expr::IncDec>) {
                std::string op = node.increment ? "++" : "--";
                // The words `pre` and `post` tell the two forms apart: `++x` gives `(++pre x)` and
                // `x++` gives `(post++ x)`.
                return node.prefix ? "(" + op + "pre " + shape(*node.target) + ")" : "(post" + op + " " + shape(*node.target) + ")";
            } else if constexpr (std::is_same_v<T, Expr::Call>) return "(call " + node.name + (node.args.empty() ? "" : " ") + list(node.args) + ")";
            else if constexpr (std::is_same_v<T, Expr::Builtin>) return "(" + node.name + (node.args.empty() ? "" : " ") + list(node.args) + ")";
            else {
                // The source is a variant of its own: the main input, a file or a command. In the
                // expected text `(getline cmd cmd)` the first `cmd` is the tag written here and
                // the second is the variable from the test program.
                std::string source = std::visit(
                    [](const auto& s) -> std::string {
                        using S = std::decay_t<decltype(s)>;
                        if constexpr (std::is_same_v<S, GetSource::Main>) return "main";
                        else if constexpr (std::is_same_v<S, GetSource::File>) return "< " + shape(*s.name);
                        else return "cmd " + shape(*s.command);
                    },
                    node.source.value);
                // The target may be absent, as in a bare `getline`. The first star opens the
                // optional part just tested, the second reaches the expression itself.
                return "(getline " + source + (node.target ? " -> " + shape(**node.target) : "") + ")";
            }
        },
        expr.node);
}

// A tokenizer error is plain text and is wrapped as a Fail, so callers read `error().message`
// whichever stage refused the program.
std::expected<Program, Fail> parse(std::string_view text)
{
    auto tokens = tokenize(text);
    if (!tokens)
        return std::unexpected(Fail::usage(tokens.error()));
    return Parser(std::move(*tokens)).program();
}

// The shape of the expression statement (or pattern) a one-line program holds.
std::string expression_of(std::string_view text)
{
    // Doubled braces are literal ones to fmt, so `x = 1` becomes `BEGIN { x = 1 }`.
    auto program = parse(fmt::format("BEGIN {{ {} }}", text));
    if (!program)
        return "error: " + program.error().message;
    // The wrapper gives the program a BEGIN rule with an action, so both the rule and the action
    // exist once parsing has succeeded. Text with a `}` of its own could end that action early.
    const auto& action = *program->rules.at(0).action;
    // Text that falls apart into several statements reports their number, which then shows up in
    // the failed comparison instead of a half-right shape.
    if (action.size() != 1)
        return fmt::format("{} statements", action.size());
    if (auto* statement = std::get_if<Stmt::Expr>(&action[0].node))
        return shape(statement->expr);
    return "not an expression";
}

// The rows fix how operators bind. Assignment, `?:` and `^` group to the right, so `2^3^2` is `(^
// 2 (^ 3 2))`, while `~` and `in` group to the left. Power binds tighter than a sign before it,
// but a sign binds tighter than `*`. Subtraction binds tighter than concatenation, so `x y -1`
// joins x with `y - 1`.
TEST(AwkParser, ExpressionShapes)
{
    struct Case {
        const char* text;
        const char* shape;
    };
    // `$` takes `i++` whole but a number alone: `$i++` increments i, while `$3++` increments the
    // field. After `getline` the first `<` names a file and takes a concatenation with it; a
    // following `>` compares the result, as in `getline line < f > 0`. To the left of `| getline`
    // the whole concatenation `c1 c2` is the command.
    const Case cases[] = {
        { "x = y = 3", "(= x (= y 3))" },
        { "x += y -= 1", "(+= x (-= y 1))" },
        { "x **= 2", "(^= x 2)" },
        { "a || b && c", "(|| a (&& b c))" },
        { "a && b || c", "(|| (&& a b) c)" },
        { "a || b ? c : d", "(? (|| a b) c d)" },
        { "a ? b : c ? d : e", "(? a b (? c d e))" },
        { "c ? x = 1 : y = 2", "(? c (= x 1) (= y 2))" },
        { "(1, 2) in a", "(in 1 2 a)" },
        { "1 in a in b", "(in (in 1 a) b)" },
        { "a ~ b in c", "(in (~ a b) c)" },
        { "$0 ~ p q", "(~ ($ 0) (cat p q))" },
        { "x ~ y ~ z", "(~ (~ x y) z)" },
        { "x !~ /re/", "(!~ x /re/)" },
        { "x = 1 > 2", "(= x (> 1 2))" },
        { "a = 1 2", "(= a (cat 1 2))" },
        { "x y -1", "(cat x (- y 1))" },
        { "a -1", "(- a 1)" },
        { "-2^2", "(neg (^ 2 2))" },
        { "2^3^2", "(^ 2 (^ 3 2))" },
        { "2^-1", "(^ 2 (neg 1))" },
        { "!x^2", "(! (^ x 2))" },
        { "-x * y", "(* (neg x) y)" },
        { "$i++", "($ (post++ i))" },
        { "$3++", "(post++ ($ 3))" },
        { "$NF-1", "(- ($ NF) 1)" },
        { "$x^2", "(^ ($ x) 2)" },
        { "++x", "(++pre x)" },
        { "--a[i]", "(--pre a[i])" },
        { "x++ ++y", "(cat (post++ x) (++pre y))" },
        { "a[1,2]", "a[1 2]" },
        { "(x)", "(group x)" },
        { "length", "(length)" },
        { "length()", "(length)" },
        { "length($0)", "(length ($ 0))" },
        { "substr (s, 1)", "(substr s 1)" },
        { "f(1)(2)", "(cat (call f 1) (group 2))" },
        { "f (1)", "(cat f (group 1))" },
        { "f(\n1,\n2)", "(call f 1 2)" },
        { "getline", "(getline main)" },
        { "getline line", "(getline main -> line)" },
        { "getline < file", "(getline < file)" },
        { "getline line < file", "(getline < file -> line)" },
        { "getline x < d f", "(getline < (cat d f) -> x)" },
        { "getline line < f > 0", "(> (getline < f -> line) 0)" },
        { "cmd | getline", "(getline cmd cmd)" },
        { "cmd | getline line", "(getline cmd cmd -> line)" },
        { "cmd | getline $2", "(getline cmd cmd -> ($ 2))" },
        { "c1 c2 | getline line", "(getline cmd (cat c1 c2) -> line)" },
        { "cmd | getline > 0", "(> (getline cmd cmd) 0)" },
        { "getline a[k]", "(getline main -> a[k])" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(expression_of(c.text), c.shape) << c.text;
}

// Both the full message and the status are compared, so rewording an error in the parser means
// changing its row here.
TEST(AwkParser, Errors)
{
    struct Case {
        const char* program;
        const char* message;
    };
    // The message names the first token that has no place. In `x = 1 y = 2` the part `1 y` is a
    // concatenation, so the second `=` is the one reported. Comparisons do not chain, hence the
    // complaint at the second `<` of `a < b < c`. End of line and end of program are told apart:
    // `(1` followed by a newline reports the line, `(1` at the very end reports the program.
    const Case cases[] = {
        { "{ x = 1 y = 2 }", "awk: syntax error at `=`" },
        { "{ do x++; print }", "awk: `do` body must be followed by `while`" },
        { "{ substr }", "awk: `substr` needs an argument list" },
        { "{ ++1 }", "awk: `++` needs a variable" },
        { "{ --(x) }", "awk: `--` needs a variable" },
        { "{ if (x print }", "awk: syntax error: expected `)`, found `print`" },
        { "{ if (a < b < c) print }", "awk: syntax error: expected `)`, found `<`" },
        { "{ x = (1", "awk: syntax error: expected `)`, found end of program" },
        { "{ x = (1\n}", "awk: syntax error: expected `)`, found end of line" },
        { "{ a[1 }", "awk: syntax error: expected `]`, found `}`" },
        { "{ x = c ? 1 }", "awk: syntax error: expected `:`, found `}`" },
        { "}", "awk: syntax error at `}`" },
        { "if (x) print", "awk: syntax error at `if`" },
        { "{ x = }", "awk: syntax error at `}`" },
        { "{ x = \"s\" + }", "awk: syntax error at `}`" },
        { "{ print 1,\n", "awk: syntax error at end of program" },
        { "{ x = \"a\" \"b\" = 3 }", "awk: syntax error at `=`" },
        { "{ $-1 }", "awk: syntax error at `-`" },
        { "{ x = 1.50 2e3 + }", "awk: syntax error at `}`" },
        { "{ (x) = 1 }", "awk: syntax error at `=`" },
        { "{ 1 = 2 }", "awk: syntax error at `=`" },
        { "{ x++ = 1 }", "awk: syntax error at `=`" },
        { "{ return a > b }", "awk: syntax error at `>`" },
        { "{ x = 1 in }", "awk: `in` needs an array name" },
        { "{ x = 1 in\nb }", "awk: `in` needs an array name" },
        { "{ x = 1 in f(1) }", "awk: `in` needs an array name" },
        { "{ k in a ~ b }", "awk: syntax error at `~`" },
        { "BEGIN { print", "awk: unexpected end of program, missing `}`" },
        { "BEGIN x", "awk: syntax error: expected `{`, found `x`" },
        { "function length() { }", "awk: `function` needs a name" },
        { "function", "awk: `function` needs a name" },
        { "function f(a, 1) { }", "awk: bad parameter list" },
        { "function f(", "awk: bad parameter list" },
        { "function f(a,", "awk: bad parameter list" },
        { "{ printf }", "awk: printf needs a format string" },
        { "{ printf > f }", "awk: printf needs a format string" },
        { "{ delete 1 }", "awk: `delete` needs an array name" },
        { "{ for ((i,j) in a) x }", "awk: syntax error: expected `;`, found `)`" },
        { "{ for (i = 0; i < 3; i++) ; }", "awk: syntax error at `}`" },
        { "{ x = /re/ + }", "awk: syntax error at `}`" },
        { "{ x = (\"s\" }", "awk: syntax error: expected `)`, found `}`" },
        { "{ x = y z ) }", "awk: syntax error at `)`" },
        { "{ x = 1 (\"lit\" }", "awk: syntax error: expected `)`, found `}`" },
        { "{ ) }", "awk: syntax error at `)`" },
        { "{ x = 5 6 \"q\" ; z = \"w\" \"v\" 7 -- }", "awk: syntax error at `}`" },
    };
    for (const Case& c : cases) {
        auto program = parse(c.program);
        // This has to stop the test on failure, because reading `error()` from a result that holds
        // a program is undefined.
        ASSERT_FALSE(program) << c.program;
        EXPECT_EQ(program.error().message, c.message) << c.program;
        // Syntax errors carry status 2, which is also the status the shell sees in the run tests.
        EXPECT_EQ(program.error().code, 2);
    }
}

TEST(AwkParser, ProgramStructure)
{
    // Returns a copy of the rules, since the parsed program ends with the lambda.
    auto rules = [](std::string_view text) {
        auto program = parse(text);
        // The message is streamed only if the check fails, so `error()` is not read from a
        // successful result.
        EXPECT_TRUE(program) << text << ": " << program.error().message;
        // After a failed parse the list is empty, and the checks that use `at(0)` throw instead of
        // reading past the end.
        return program ? program->rules : std::vector<Rule> {};
    };
    EXPECT_TRUE(rules("").empty());
    // Comments, blank lines and a lone `;` between rules make no rule.
    EXPECT_TRUE(rules(" # comment\n\n;").empty());
    // BEGIN cannot stand without an action, so a newline before its `{` is skipped and the two
    // lines are one rule.
    auto begin = rules("BEGIN\n{ print 1 }");
    ASSERT_EQ(begin.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Pattern::Begin>(begin[0].pattern.value));
    // After an ordinary pattern the newline ends the rule. The same layout therefore gives two
    // rules: a pattern without an action, and an action that runs for all records.
    auto two = rules("$1 > 0\n{ print }");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_FALSE(two[0].action);
    EXPECT_TRUE(std::holds_alternative<Pattern::Always>(two[1].pattern.value));
    // A closing brace is enough to end a rule; no newline or `;` is needed before END.
    auto joined = rules("BEGIN{x=1}END{print x}");
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<Pattern::End>(joined[1].pattern.value));
    // A missing action and an empty one must stay distinct: awk prints the record for `/x/`, but
    // does nothing for `/x/ {}`.
    auto no_action = rules("/x/");
    EXPECT_FALSE(no_action.at(0).action);
    auto empty_action = rules("/x/ {}");
    ASSERT_TRUE(empty_action.at(0).action);
    EXPECT_TRUE(empty_action.at(0).action->empty());
    // A newline is allowed after the comma of a range pattern, and the end expression is then read
    // from the next line.
    auto range = rules("NR == 1,\nNR == 3 { print }");
    auto* pair = std::get_if<Pattern::Range>(&range.at(0).pattern.value);
    ASSERT_TRUE(pair);
    EXPECT_EQ(shape(pair->end), "(== NR 3)");
}

TEST(AwkParser, Statements)
{
    // Like expression_of(), but it hands back a copy of the statement list, so a case can hold
    // several statements of any kind.
    auto body = [](std::string_view text) -> std::vector<Stmt> {
        auto program = parse(fmt::format("BEGIN {{ {} }}", text));
        EXPECT_TRUE(program) << text << ": " << program.error().message;
        return program ? *program->rules.at(0).action : std::vector<Stmt> {};
    };
    // Two statements may stand side by side with nothing between them, because `print` cannot
    // continue the expression before it.
    auto two = body("print 1 print 2");
    EXPECT_EQ(two.size(), 2u);
    // Both a `;` and a run of newlines may come before `else`, which must still join the `if` and
    // not begin a second statement.
    for (std::string_view text : { "if (x) print 1; else print 2", "if (x) print 1\n\nelse\nprint 2" }) {
        auto statements = body(text);
        ASSERT_EQ(statements.size(), 1u) << text;
        EXPECT_TRUE(std::get<Stmt::If>(statements[0].node).otherwise) << text;
    }
    // Looking past newlines for an `else` must not swallow what is found there: without one,
    // `print 2` stays a statement of its own.
    auto without_else = body("if (x) print 1\n\nprint 2");
    ASSERT_EQ(without_else.size(), 2u);
    EXPECT_FALSE(std::get<Stmt::If>(without_else[0].node).otherwise);
    // A lone `;` is an empty body, on the next line too. The count of one shows that it did not
    // become a separate statement.
    for (std::string_view text : { "while (x) ;", "while (x)\n;" }) {
        auto statements = body(text);
        ASSERT_EQ(statements.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<Stmt::Empty>(std::get<Stmt::While>(statements[0].node).body->node));
    }
    EXPECT_TRUE(std::holds_alternative<Stmt::Print>(std::get<Stmt::While>(body("while (x) print")[0].node).body->node));
    EXPECT_TRUE(std::holds_alternative<Stmt::Do>(body("do x++; while (x < 3)")[0].node));
    // The node is copied out with `auto`; a reference would dangle, since the list returned by
    // body() lives just to the end of this line.
    auto for_in = std::get<Stmt::ForIn>(body("for (k in a) print k")[0].node);
    EXPECT_EQ(for_in.variable, "k");
    EXPECT_EQ(for_in.array, "a");
    auto loop = std::get<Stmt::For>(body("for (;;) break")[0].node);
    // All three parts of `for (;;)` are absent, not filled with a default expression.
    EXPECT_FALSE(loop.init || loop.condition || loop.update);

    // Gives a copy of the first statement, which has to be a `print`; std::get throws for another
    // kind.
    auto print = [&](std::string_view text) { return std::get<Stmt::Print>(body(text).at(0).node); };
    // Directly after `print` a `>` starts a redirection, and the empty item list means that the
    // record itself is printed.
    auto to_out = print("print > out");
    EXPECT_TRUE(to_out.items.empty());
    ASSERT_TRUE(to_out.redirect);
    EXPECT_EQ(to_out.redirect->kind, OutputKind::Truncate);
    EXPECT_EQ(shape(to_out.redirect->target), "out");
    auto appended = print("print a, b >> logfile");
    EXPECT_EQ(appended.items.size(), 2u);
    EXPECT_EQ(appended.redirect->kind, OutputKind::Append);
    // `>=` is a token of its own and still compares, unlike the bare `>` two lines below.
    EXPECT_EQ(shape(print("print a >= b").items.at(0)), "(>= a b)");
    auto to_file = print("print a > b");
    EXPECT_EQ(shape(to_file.items.at(0)), "a");
    EXPECT_EQ(shape(to_file.redirect->target), "b");
    auto piped = print("print a | \"sort\"");
    EXPECT_EQ(piped.redirect->kind, OutputKind::Pipe);
    // Parentheses around the whole list are taken off, so this is two items and not one group.
    EXPECT_EQ(print("print (a, b)").items.size(), 2u);
    // More follows the first parenthesis here, so it belongs to an expression: one item that joins
    // two groups.
    EXPECT_EQ(shape(print("print (1)(2)").items.at(0)), "(cat (group 1) (group 2))");
    // The parentheses close before the list does. They stay as a group, which makes two items and
    // not three.
    auto kept_group = print("print (1, 2), 3");
    EXPECT_EQ(kept_group.items.size(), 2u);
    EXPECT_EQ(shape(kept_group.items[0]), "(group 1 2)");
    // Inside parentheses `>` compares again.
    EXPECT_EQ(shape(print("print (1 > 2)").items.at(0)), "(group (> 1 2))");
    EXPECT_EQ(std::get<Stmt::Printf>(body("printf(\"%d\", x)").at(0).node).items.size(), 2u);

    // The subscript may also be written in round brackets: `delete a(1)` parses with one
    // subscript, like `delete a[1]`.
    for (std::string_view text : { "delete a", "delete a[1]", "delete a[1, 2]", "delete a(1)" })
        EXPECT_EQ(body(text).size(), 1u) << text;
    // No subscripts means that the whole array is deleted.
    EXPECT_TRUE(std::get<Stmt::Delete>(body("delete a").at(0).node).subscripts.empty());
    EXPECT_EQ(std::get<Stmt::Delete>(body("delete a(1)").at(0).node).subscripts.size(), 1u);
    EXPECT_FALSE(std::get<Stmt::Exit>(body("exit").at(0).node).value);
    // The newline ends `exit`, so `x` is the next statement and not the exit status.
    EXPECT_FALSE(std::get<Stmt::Exit>(body("exit\nx").at(0).node).value);
    EXPECT_TRUE(std::get<Stmt::Exit>(body("exit 2").at(0).node).value);
    // Needs the parentheses: `return a > b` is among the errors above, refused at `>`.
    auto returned = std::get<Stmt::Return>(body("return (a > b)").at(0).node);
    EXPECT_EQ(shape(*returned.value), "(group (> a b))");
}

TEST(AwkParser, Functions)
{
    auto program = parse("function f(a,) { }\nfunction f(a, b) { return a }\nfunction g() { }");
    ASSERT_TRUE(program);
    // The first definition of f has one parameter and the second has two, so a size of 2 shows
    // which one was kept.
    EXPECT_EQ(program->functions.at("f").params.size(), 2u); // the later definition replaces
    EXPECT_TRUE(program->functions.at("g").params.empty());
    // A trailing comma is accepted and adds no unnamed parameter. This needs a function of its
    // own, since the first f above is replaced and cannot show it.
    auto one = parse("function h(a,) { }");
    EXPECT_EQ(one->functions.at("h").params, std::vector<std::string> { "a" });
}

TEST(AwkParser, ArrayParameters)
{
    // Marks travel along calls whatever the order of definition.
    for (std::string_view text : {
             "function g(x) { return split(s, x) }\nfunction f(y) { g(y) }",
             "function f(y) { g(y) }\nfunction g(x) { return split(s, x) }",
             "function a0(p) { a1(p) } function a1(p) { a2(p) } function a2(p) { a3(p) } function a3(p) { p[1] = 1 }",
         }) {
        // In the third program only a3 uses its parameter as an array, so the mark has to go back
        // over three calls to reach a0.
        auto program = parse(text);
        ASSERT_TRUE(program) << program.error().message;
        // Each of these functions has exactly one parameter, so one expected list fits them all.
        for (const auto& [name, func] : program->functions)
            EXPECT_EQ(func.array_params, std::vector<bool> { true }) << text << " " << name;
    }
    struct Case {
        const char* program;
        std::vector<bool> flags;
    };
    // A subscript, `in`, `delete` and `for (k in b)` mark a parameter as an array; returning or
    // printing it does not. With a repeated name, as in `q(a, a)`, the first of the two gets the
    // mark. Passing a parameter to a function that is not defined marks nothing and is no parse
    // error.
    const Case cases[] = {
        { "function h(z) { z[1] = 1 }", { true } },
        { "function k(v) { return v }", { false } },
        { "function m(a, b) { if (1 in b) delete a }", { true, true } },
        { "function n(a, b) { for (k in b) print a }", { false, true } },
        { "function q(a, a) { a[1] }", { true, false } },
        { "function r(a) { undefined_function(a) }", { false } },
        { "function s(a) { print > a[1] }", { false } },
    };
    for (const Case& c : cases) {
        auto program = parse(c.program);
        ASSERT_TRUE(program) << program.error().message;
        // Each program defines one function, so the first entry of the map is the one meant.
        EXPECT_EQ(program->functions.begin()->second.array_params, c.flags) << c.program;
    }
}

TEST(AwkParser, DeepNestingFailsCleanly)
{
    // The start of the message matters for `{`: a block that is merely left open reports `awk:
    // unexpected end of program`, so that answer would not pass for a refusal.
    auto refused = [](const std::string& text) {
        auto program = parse(text);
        return !program && program.error().code == 2 && program.error().message.starts_with("awk: syntax error");
    };
    // Each opener can nest without limit in the grammar. Without a bound, a parser that calls
    // itself for every level would run out of stack at 100,000 of them.
    for (std::string_view opener : { "(", "!", "-", "$", "++", "{", "if (1) " }) {
        std::string deep = "BEGIN { x = ";
        // These two open statements, which cannot stand after `x = `, so they go straight into the
        // action.
        if (opener == "{" || opener == "if (1) ")
            deep = "BEGIN { ";
        for (int i = 0; i < 100'000; ++i)
            deep += opener;
        EXPECT_TRUE(refused(deep)) << opener;
    }
    // Power groups to the right, so every `^2` opens a level below the one before, though no
    // bracket does.
    std::string powers = "BEGIN { x = 2";
    for (int i = 0; i < 100'000; ++i)
        powers += "^2";
    EXPECT_TRUE(refused(powers + " }"));
    // Assignment groups to the right as well: `x=x=1` already nests one assignment in another.
    std::string assignments = "BEGIN { ";
    for (int i = 0; i < 100'000; ++i)
        assignments += "x=";
    EXPECT_TRUE(refused(assignments + "1 }"));
    // Plain concatenation has no opening token at all, yet a chain this long must be refused like
    // the rest.
    std::string chain = "BEGIN { x = 1";
    for (int i = 0; i < 100'000; ++i)
        chain += " 1";
    EXPECT_TRUE(refused(chain + " }"));

    // Within the bounds: 200 parentheses and a 4,000-term sum parse.
    std::string nested = "BEGIN { x = " + std::string(200, '(') + "1" + std::string(200, ')') + " }";
    EXPECT_TRUE(parse(nested));
    // Long chains are bounded too, but far above ordinary use; the run tests rely on this with a
    // sum of nearly 4,000 terms.
    std::string sum = "BEGIN { x = 1";
    for (int i = 0; i < 4000; ++i)
        sum += " + 1";
    EXPECT_TRUE(parse(sum + " }"));
}

TEST(AwkParser, TreesCopyDeeply)
{
    // One expression with many kinds of child: subscripts, a field, a match, a conditional, a call
    // and a string.
    auto program = parse("BEGIN { a[i, j] = $1 ~ /x/ ? f(1) : \"s\" }");
    ASSERT_TRUE(program);
    Program copy = *program;
    EXPECT_EQ(copy, *program);
    // A reference into the copy, so that the assignment below changes the copied tree and not
    // another temporary.
    auto& statement = std::get<Stmt::Expr>((*copy.rules[0].action)[0].node);
    std::get<Expr::Assign>(statement.expr.node).value = Box<Expr>(Expr { Expr::Num { 1 } });
    // If the copy shared its nodes with the original, the change would appear in both and they
    // would still be equal.
    EXPECT_NE(copy, *program);
}

} // namespace
} // namespace hv::commands::awk
