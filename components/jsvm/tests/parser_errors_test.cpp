// Syntax errors of the parser with their exact message and marked span, and programs it
// accepts. Every row of the main tables is also given to node, which must give the same
// message (or accept the program); the rows where our rules depart from node's are
// listed apart, each with node's answer, and node must still disagree with them.
#include "hv/jsvm/parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "node_peer.hpp"
#include "syntax_support.hpp"

namespace hv::jsvm::parser {
namespace {

using testing::node_available;
using testing::node_parse;
using testing::Snippet;

// Short aliases that keep each table row to one line. They are passed to parse() as they stand,
// and NodeAgrees hands them on to node with the source.
constexpr Goal S = Goal::Script;
constexpr Goal M = Goal::Module;

// One refused program, used in two ways. check_errors holds our parser to every field, while
// NodeAgrees sends node only the source and goal and looks at msg in the answer, so the position
// in a row is tested against our parser alone.
struct ErrorRow {
    const char* source;
    // The goal is part of the case, since the same text can change meaning with it: "import.meta"
    // is an error row under S and an accepted row under M. "010" under M gets the strict mode
    // message without any directive, because module code is strict from the start.
    Goal goal;
    // The whole message, compared by equality, so quotes, final full stops and embedded names all
    // count. In errors_apart this is our own wording; node's wording stands only in the comment
    // after the row, which no test reads.
    const char* msg;
    std::uint32_t line, col, len;
};

// Errors where node gives the same message.
const ErrorRow errors[] = {
    // The wording of unexpected tokens.
    { "a b", S, "Unexpected identifier 'b'", 1, 3, 1 },
    { "x = if", S, "Unexpected token 'if'", 1, 5, 2 },
    { "a if", S, "Unexpected token 'if'", 1, 3, 2 },
    { "'use strict'; var yield;", S, "Unexpected strict mode reserved word", 1, 19, 5 },
    { "'use strict'; var let;", S, "Unexpected strict mode reserved word", 1, 19, 3 },
    { "'use strict'; a static", S, "Unexpected strict mode reserved word", 1, 17, 6 },
    { "function* g() { a yield }", S, "Unexpected identifier 'yield'", 1, 19, 5 },
    { "\\u0061 \\u0062", S, "Unexpected identifier 'b'", 1, 8, 6 },
    { "class A { m() { a #b } }", S, "Unexpected identifier '#b'", 1, 19, 2 },
    { "1 2", S, "Unexpected number", 1, 3, 1 },
    { "x = 1n 2n", S, "Unexpected number", 1, 8, 2 },
    { "1 'a'", S, "Unexpected string", 1, 3, 3 },
    { "x = {`a`: 1}", S, "Unexpected template string", 1, 6, 3 },
    { "x => x => `a` 1", S, "Unexpected number", 1, 15, 1 },
    { "())", S, "Unexpected token ')'", 1, 2, 1 },
    { "1 +", S, "Unexpected end of input", 1, 4, 0 },
    { "a +\n  ", S, "Unexpected end of input", 2, 3, 0 },
    { "a ? b ; c", S, "Unexpected token ';'", 1, 7, 1 },
    { "a ? b : c ? d : e ?", S, "Unexpected end of input", 1, 20, 0 },
    { "a\n  .b c", S, "Unexpected identifier 'c'", 2, 6, 1 },
    // Operators.
    { "-2 ** 2", S,
      "Unary operator used immediately before exponentiation expression. Parenthesis must be used to disambiguate "
      "operator precedence",
      1, 4, 2 },
    { "typeof a ** 2", S,
      "Unary operator used immediately before exponentiation expression. Parenthesis must be used to disambiguate "
      "operator precedence",
      1, 10, 2 },
    { "'use strict'; delete x", S, "Delete of an unqualified identifier in strict mode.", 1, 15, 6 },
    { "'use strict'; delete (x)", S, "Delete of an unqualified identifier in strict mode.", 1, 15, 6 },
    { "++(a, b)", S, "Invalid left-hand side expression in prefix operation", 1, 3, 1 },
    { "++a?.b", S, "Invalid left-hand side expression in prefix operation", 1, 3, 1 },
    { "a?.b++", S, "Invalid left-hand side expression in postfix operation", 1, 1, 1 },
    { "(a, b)++", S, "Invalid left-hand side expression in postfix operation", 1, 1, 1 },
    { "x + 1++", S, "Invalid left-hand side expression in postfix operation", 1, 5, 1 },
    { "a + b = 1", S, "Invalid left-hand side in assignment", 1, 1, 5 },
    { "1 += 1", S, "Invalid left-hand side in assignment", 1, 1, 1 },
    { "a?.b = 1", S, "Invalid left-hand side in assignment", 1, 1, 4 },
    { "(a?.b) &&= 1", S, "Invalid left-hand side in assignment", 1, 1, 6 },
    { "'use strict'; arguments -= 1", S, "Unexpected eval or arguments in strict mode", 1, 15, 9 },
    { "'use strict'; eval = 1", S, "Unexpected eval or arguments in strict mode", 1, 15, 4 },
    { "({ a = 1 })", S, "Invalid shorthand property initializer", 1, 4, 1 },
    { "[{ a = 1 }]", S, "Invalid shorthand property initializer", 1, 4, 1 },
    { "f({ a = 1 })", S, "Invalid shorthand property initializer", 1, 5, 1 },
    { "({a = 1, b})", S, "Invalid shorthand property initializer", 1, 3, 1 },
    { "x = [1, {b: {cde = 1}}]", S, "Invalid shorthand property initializer", 1, 14, 1 },
    { "for ({a = 1}; ;);", S, "Invalid shorthand property initializer", 1, 7, 1 },
    { "class A { #x; m() { #x < y } }", S, "Unexpected identifier '#x'", 1, 21, 2 },
    { "class A { #x; m() { #x } }", S, "Unexpected identifier '#x'", 1, 21, 2 },
    { "class A { #x; m() { for (#x in y;;); } }", S, "Unexpected identifier '#x'", 1, 26, 2 },
    // Member, call and primary expressions.
    { "import.meta", S, "Cannot use 'import.meta' outside a module", 1, 1, 6 },
    { "import.meta.x = 1", S, "Cannot use 'import.meta' outside a module", 1, 1, 6 },
    { "x = import", S, "Cannot use import statement outside a module", 1, 5, 6 },
    { "super(1)", S, "'super' keyword unexpected here", 1, 1, 5 },
    { "function f() { super.x }", S, "'super' keyword unexpected here", 1, 16, 5 },
    { "({ m() { super(); } })", S, "'super' keyword unexpected here", 1, 10, 5 },
    { "super", S, "'super' keyword unexpected here", 1, 1, 5 },
    { "a?.b`c`", S, "Invalid tagged template on optional chain", 1, 5, 3 },
    { "new a?.b", S, "Invalid optional chain from new expression", 1, 6, 2 },
    { "new.target", M, "new.target expression is not allowed here", 1, 1, 3 },
    { "f(a b)", S, "missing ) after argument list", 1, 3, 1 },
    { "f(a, b.c d)", S, "missing ) after argument list", 1, 8, 1 },
    { "class C { x = arguments }", S,
      "'arguments' is not allowed in class field initializer or static initialization block", 1, 15, 9 },
    { "class C { x = () => arguments }", S,
      "'arguments' is not allowed in class field initializer or static initialization block", 1, 21, 9 },
    { "class C { static { arguments } }", S,
      "'arguments' is not allowed in class field initializer or static initialization block", 1, 20, 9 },
    { "'use strict'; 010", S, "Octal literals are not allowed in strict mode.", 1, 15, 3 },
    { "'use strict'; 00", S, "Octal literals are not allowed in strict mode.", 1, 15, 2 },
    { "'use strict'; 08", S, "Decimals with leading zeros are not allowed in strict mode.", 1, 15, 2 },
    { "010", M, "Octal literals are not allowed in strict mode.", 1, 1, 3 },
    { "/x/gg", S, "Invalid regular expression flags", 1, 1, 1 },
    { "/(/", S, "Invalid regular expression: /(/: Unterminated group", 1, 1, 3 },
    { "x = /a)/gi", S, "Invalid regular expression: /a)/gi: Unmatched ')'", 1, 5, 6 },
    { "a.1", S, "Unexpected number", 1, 2, 2 },
    { "new", S, "Unexpected end of input", 1, 4, 0 },
    { "f(...)", S, "Unexpected token ')'", 1, 6, 1 },
    { "[..., a]", S, "Unexpected token ','", 1, 5, 1 },
    { "(a)\n=> a", S, "Unexpected token '=>'", 2, 1, 2 },
    { "(1 + )", S, "Unexpected token ')'", 1, 6, 1 },
    { "async function f() { (await) }", S, "Unexpected token ')'", 1, 28, 1 },
    // Patterns.
    { "'use strict'; let eval = 1", S, "Unexpected eval or arguments in strict mode", 1, 19, 4 },
    { "'use strict'; (arguments) => 1", S, "Unexpected eval or arguments in strict mode", 1, 16, 9 },
    { "let [...r, a] = x", S, "Rest element must be last element", 1, 10, 1 },
    { "let {...r, a} = x", S, "Rest element must be last element", 1, 10, 1 },
    { "[...a, b] = x", S, "Rest element must be last element", 1, 5, 1 },
    { "({...a, b} = x)", S, "Rest element must be last element", 1, 6, 1 },
    { "[a += 1] = x", S, "Invalid destructuring assignment target", 1, 4, 1 },
    { "[a + b] = x", S, "Invalid destructuring assignment target", 1, 4, 1 },
    { "[a()] = x", S, "Invalid destructuring assignment target", 1, 2, 1 },
    { "({ m() {} } = x)", S, "Invalid destructuring assignment target", 1, 2, 1 },
    { "({ a: 1 } = x)", S, "Invalid destructuring assignment target", 1, 7, 1 },
    // Object and template literals.
    { "({ if })", S, "Unexpected token 'if'", 1, 4, 2 },
    { "({ get x: 1 })", S, "Unexpected token ':'", 1, 9, 1 },
    { "({ async *[x]: 1 })", S, "Unexpected token ':'", 1, 14, 1 },
    { "({ async x })", S, "Unexpected token '}'", 1, 12, 1 },
    { "({ async\n x() {} })", S, "Unexpected identifier 'x'", 2, 2, 1 },
    { "({ , })", S, "Unexpected token ','", 1, 4, 1 },
    { "({ a b })", S, "Unexpected identifier 'b'", 1, 6, 1 },
    // Statements.
    { "if (a) let [b] = c", S, "Lexical declaration cannot appear in a single-statement context", 1, 8, 3 },
    { "try {}", S, "Missing catch or finally after try", 1, 7, 0 },
    { "try {} x", S, "Missing catch or finally after try", 1, 8, 1 },
    { "'use strict'; with (a) {}", S, "Strict mode code may not include a with statement", 1, 15, 4 },
    { "throw\n1", S, "Illegal newline after throw", 2, 1, 1 },
    { "return", M, "Illegal return statement", 1, 1, 6 },
    { "if (a) { return }", M, "Illegal return statement", 1, 10, 6 },
    { "switch (a) { default: default: }", S, "More than one default clause in switch statement", 1, 23, 7 },
    { "while (1) break foo", S, "Undefined label 'foo'", 1, 17, 3 },
    { "a: { continue a; }", S, "Illegal continue statement: 'a' does not denote an iteration statement", 1, 15, 1 },
    { "break", S, "Illegal break statement", 1, 1, 5 },
    { "continue", S, "Illegal continue statement: no surrounding iteration statement", 1, 1, 8 },
    { "while (1) { function f() { break; } }", S, "Illegal break statement", 1, 28, 5 },
    { "a: { function f() { break a; } }", S, "Undefined label 'a'", 1, 27, 1 },
    { "switch (a) { case 1: continue; }", S, "Illegal continue statement: no surrounding iteration statement", 1, 22, 8 },
    { "a: a: ;", S, "Label 'a' has already been declared", 1, 4, 1 },
    { "let let = 1", S, "let is disallowed as a lexically bound name", 1, 5, 3 },
    { "const x;", S, "Missing initializer in const declaration", 1, 7, 1 },
    { "var [a];", S, "Missing initializer in destructuring declaration", 1, 5, 1 },
    { "for (const x; ;);", S, "Missing initializer in const declaration", 1, 12, 1 },
    { "if (a) const b = 1", S, "Unexpected token 'const'", 1, 8, 5 },
    { "switch (a) { x }", S, "Unexpected identifier 'x'", 1, 14, 1 },
    { "{", S, "Unexpected end of input", 1, 2, 0 },
    // Functions.
    { "function f(a, a) { 'use strict' }", S, "Duplicate parameter name not allowed in this context", 1, 15, 1 },
    { "function f(a, [a]) {}", S, "Duplicate parameter name not allowed in this context", 1, 16, 1 },
    { "function f(a, b, b, a) { 'use strict' }", S, "Duplicate parameter name not allowed in this context", 1, 18, 1 },
    { "function f(abc = 1, abc) {}", S, "Duplicate parameter name not allowed in this context", 1, 21, 3 },
    { "function f(a, ...a) {}", S, "Duplicate parameter name not allowed in this context", 1, 18, 1 },
    { "({ m(a, a) {} })", S, "Duplicate parameter name not allowed in this context", 1, 9, 1 },
    { "function f(...a,) {}", S, "Rest parameter must be last formal parameter", 1, 16, 1 },
    { "({ get x(a) {} })", S, "Getter must not have any formal parameters.", 1, 13, 1 },
    { "({ set x() {} })", S, "Setter must have exactly one formal parameter.", 1, 12, 1 },
    { "({ set x(a, b) {} })", S, "Setter must have exactly one formal parameter.", 1, 16, 1 },
    { "(function* yield() {})", S, "Unexpected identifier 'yield'", 1, 12, 5 },
    { "function* g() { yield\n* g }", S, "Unexpected token '*'", 2, 1, 1 },
    // Classes.
    { "class A { constructor() {} constructor() {} }", S, "A class may only have one constructor", 1, 28, 11 },
    { "class A { get constructor() {} }", S, "Class constructor may not be an accessor", 1, 15, 11 },
    { "class A { *constructor() {} }", S, "Class constructor may not be a generator", 1, 12, 11 },
    { "class A { async constructor() {} }", S, "Class constructor may not be an async method", 1, 17, 11 },
    { "class A { static prototype() {} }", S, "Classes may not have a static property named 'prototype'", 1, 18, 9 },
    { "class A { constructor = 1 }", S, "Classes may not have a field named 'constructor'", 1, 11, 11 },
    { "class A { static constructor; }", S, "Classes may not have a field named 'constructor'", 1, 18, 11 },
    { "class A { x = 1 y = 2 }", S, "Unexpected identifier 'y'", 1, 17, 1 },
    { "class A { get x; }", S, "Unexpected token ';'", 1, 16, 1 },
    { "class A { async x = 1 }", S, "Unexpected token '='", 1, 19, 1 },
    { "class A { *x }", S, "Unexpected token '}'", 1, 14, 1 },
    { "class extends B {}", S, "Unexpected token 'extends'", 1, 7, 7 },
    { "class A { m() { with (o) {} } }", S, "Strict mode code may not include a with statement", 1, 17, 4 },
    // Modules.
    { "export if (x) {}", M, "Unexpected token 'export'", 1, 8, 1 },
    { "export x = 1;", M, "Unexpected token 'export'", 1, 8, 1 },
    { "import x from 'm' with {", M, "Unexpected end of input", 1, 25, 0 },
    { "import x from 'm' y", M, "Unexpected identifier 'y'", 1, 19, 1 },
    { "{ export var a }", M, "Unexpected token 'export'", 1, 3, 6 },
};

// Errors where our rules depart from node's; node's answer follows each row.
const ErrorRow errors_apart[] = {
    { "async function f() { var await; }", S, "Unexpected token 'await'", 1, 26, 5 }, // Unexpected reserved word
    { "a enum", S, "Unexpected token 'enum'", 1, 3, 4 },                        // Unexpected reserved word
    { "(async function await() {})", S, "Unexpected token 'await'", 1, 17, 5 }, // Unexpected reserved word
    { "#x", S, "Unexpected identifier '#x'", 1, 1, 2 },          // Private field '#x' must be declared ...
    { "({/a/: 1})", S, "Unexpected regular expression", 1, 3, 3 }, // Unexpected token '/'
    { "++a()", S, "Invalid left-hand side expression in prefix operation", 1, 3, 1 },  // accepted
    { "a()++", S, "Invalid left-hand side expression in postfix operation", 1, 1, 1 }, // accepted
    { "a() += 1", S, "Invalid left-hand side in assignment", 1, 1, 3 },                // accepted
    { "import.foo", M, "Cannot use 'import.meta' outside a module", 1, 1, 6 },       // Unexpected identifier 'foo'
    { "import", S, "Unexpected end of input", 1, 7, 0 }, // Cannot use import statement outside a module
    { "{ import x from 'm' }", S, "Unexpected token 'import'", 1, 3, 6 }, // Cannot use import statement ...
    { "import(x, y)", S, "Unexpected identifier 'y'", 1, 11, 1 },          // accepted (import attributes)
    { "function f() { new.foo }", S, "new.target expression is not allowed here", 1, 16, 3 }, // Unexpected identifier 'foo'
    { "'use strict'; [arguments] = x", S, "Unexpected eval or arguments in strict mode", 1, 15, 1 }, // Invalid destructuring ...
    { "let {...[a]} = x", S, "Unexpected token '['", 1, 9, 1 }, // `...` must be followed by an identifier ...
    { "let {'a'} = x", S, "Unexpected token '}'", 1, 9, 1 },    // Unexpected string
    { "({ #x: 1 })", S, "Unexpected identifier", 1, 4, 2 },     // Unexpected identifier '#x'
    { "({ \"a\" = 1 })", S, "Unexpected token '='", 1, 8, 1 }, // Unexpected string
    { "({ 1 = 2 })", S, "Unexpected token '='", 1, 6, 1 },     // Unexpected number
    { "({ if = 1 })", S, "Unexpected token", 1, 4, 2 },         // Unexpected token 'if'
    { "'use strict'; ({ let })", S, "Unexpected token 'let'", 1, 18, 3 }, // Unexpected strict mode reserved word
    { "`\\unicode`", S, "Invalid escape sequence in template", 1, 1, 10 }, // Invalid Unicode escape sequence
    { "x = `a${b}c\\xz${d}`", S, "Invalid escape sequence in template", 1, 5, 4 }, // Invalid hexadecimal escape ...
    { "`${a b}`", S, "Unexpected identifier 'b'", 1, 6, 1 },   // Missing } in template expression
    { "function f(...a = 1) {}", S, "Rest parameter must be last formal parameter", 1, 17, 1 }, // ... may not have a default
    { "function () {}", S, "Unexpected token '('", 1, 10, 1 }, // Function statements require a function name
    { "'use strict'; 07.5", S, "Decimals with leading zeros are not allowed in strict mode.", 1, 15, 4 }, // Unexpected number
    { "async\n(a) => a", S, "Unexpected token '=>'", 2, 5, 2 }, // Malformed arrow function parameter list
    // An arrow head whose parameters fail on the token after "(" (read as an expression
    // first): the error is the parameters' whether the inside reads or not.
    { "(function () {}) => 1", S, "Unexpected token 'function'", 1, 2, 8 }, // Invalid destructuring assignment target
    { "f((-x) => x)", S, "Unexpected token '-'", 1, 4, 1 },                 // Invalid destructuring assignment target
    { "(1 + ) => 2", S, "Unexpected number", 1, 2, 1 },                     // Unexpected token ')'
    { "x = (this)\n=> 1", S, "Unexpected token '=>'", 2, 1, 2 },            // Invalid destructuring assignment target
    { "({ set x(...a) {} })", S, "Setter must have exactly one formal parameter.", 1, 16, 1 }, // ... must not be a rest parameter
    { "import 'm' with { type: 'json' };", M, "Unexpected token 'with'", 1, 12, 4 }, // accepted
    { "export * as 'x' from 'm'", M, "Unexpected string", 1, 13, 3 },                // accepted
};

// Builds the complete error a row stands for, so that one comparison covers message and span
// together. The kind is fixed to Syntax for both tables, which means a row cannot describe an
// error of another kind.
ParseError expected_error(const ErrorRow& row) { return ParseError { row.msg, row.line, row.col, row.len, ErrorKind::Syntax }; }

// Takes a pointer and a count so that one function serves both error tables, whose array types
// differ in length. It has to return void, because the fatal ASSERT below leaves the function with
// a plain return.
void check_errors(const ErrorRow* rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const ErrorRow& row = rows[i];
        // All rows fail at the same place in this file, so the trace is what tells the reader
        // which program was at fault. It lasts for one turn of the loop and does not carry over to
        // the next row.
        SCOPED_TRACE(row.source);
        auto program = parse(row.source, row.goal);
        // error() may only be read when there is no value, so an accepted program must stop here.
        // The stop is a return from this function: the later rows of the same table go unchecked,
        // but the caller still goes on to its next table.
        ASSERT_FALSE(program.has_value());
        // Not fatal, so a wrong message or span in one row still lets the rest of the table be
        // checked in the same run.
        EXPECT_EQ(program.error(), expected_error(row));
    }
}

// Needs no node: both tables describe what our parser answers, whether or not node shares the
// view. The split between them matters only to NodeAgrees.
TEST(ParserErrors, MessagesAndSpans)
{
    // std::size has to be taken here, where the table is still an array; inside check_errors it is
    // only a pointer.
    check_errors(errors, std::size(errors));
    check_errors(errors_apart, std::size(errors_apart));
}

// A program that must parse under the given goal. There is no field for the tree or for flags such
// as needs_module, so these rows settle acceptance and nothing else.
struct AcceptRow {
    const char* source;
    Goal goal;
};

// Programs node accepts as well.
const AcceptRow accepted[] = {
    { "x = /a/g; a / b / c", S },
    { "[{a = 1}] = x", S },
    { "({b: {a = 1}} = x)", S },
    { "[a, {b = 2, c: [d = 3]}] = x", S },
    { "for ({a = 1} of x);", S },
    { "for ([{a = 1}] of x);", S },
    { "for (const k in o); for (let i = 0; i < n; i++); for (a.b of c); for (x in y in z);", S },
    { "x => x; async x => x; (a, b) => a; async (a) => a; ([a], {b}) => a; (a, b,) => a; ({a = 1}) => a", S },
    { "a?.[0]?.(1); new new A()(); new A.b(1); f(a, ...b,); import(x,)", S },
    { "import.meta", M },
    { "import x, * as ns from 'm'; import d, { a as b, c, 'x y' as z } from 'm'; import 'n'", M },
    { "import x from 'm' assert { type: 'json' }\nx", M },
    { "export default function () {}; export * as ns from 'm'; export * from 'n'", M },
    { "let a, b; export { a as default, b }; export { c } from 'm'", M },
    { "export let x = 1; export async function f() {} export class C {}", M },
    { "export default (1 + 2);", M },
    { "await foo()", M },
    { "for await (x of y);", M },
    { "class A extends B { constructor() { super(); } m() { return super.m(); } }", S },
    { "class A { static { var x = super.y; } }", S },
    { "class A { static() {} static = 1; get() {} async() {} }", S },
    { "class A { 'constructor'() {} ['constructor']() {} static constructor() {} prototype() {} }", S },
    { "class A { async\n m() {} }", S },
    { "class A { x = 1\n y = 2; #p; m() { return #p in this && this.#p; } }", S },
    { "({ get: 1, set() {}, async: 2, async() {}, get })", S },
    { "({ get\n x() {} })", S },
    { "({ if: 1, class() {} })", S },
    { "({ 0x10: 1, 'a b': 2, 1e3: 3, 1n: 4, [k]: 5, ...o, e() {}, *g() {}, async *h() {}, set s(v) {} })", S },
    { "`a${b}c`; tag`\\unicode`; `${`${a}`}`", S },
    { "a.if; a.class; a.new", S },
    { "var let = 1", S },
    { "if (a) function f() {}", S },
    { "do x; while (y) z", S },
    { "label: { break label; } a: for (;;) { b: for (;;) { continue a; } } c: ; c: ;", S },
    { "a: while (1) { break\na; continue\na }", S },
    { "try {} catch {} try {} finally {} try {} catch ({a}) {} finally {}", S },
    { "switch (x) { case 1: case 2: break; default: }", S },
    { "function f(a, b,) {} function f(a, a) {} function* yield() {}", S },
    { "function f() { return\n1 }", S },
    { "function* g() { yield; yield* g; yield\n}", S },
    { "a++ ** 2; (-2) ** 2; 2 ** -2", S },
    { "await; await = 1; await.x", S },
    { "function f() { await(1) }", S },
    { "a\n++b", S },
    { "#!/usr/bin/env node\n1", S },
    { "'\\08'; \"\\u{1F600}\"; 0b101n + 0x1Fn + 0o17", S },
    { "'use strict'; x = { eval: 1 }; ({ eval: y } = x)", S },
    { "function f() { 'use strict'; } with (a) {}", S },
    { "x = function f() { return new.target }", S },
    { "for (var i = 0, j = 1; ;) break", S },
    { "a = b ? c : d => e", S },
    { "x = y ? (a) : b", S },
};

// Programs our rules accept and node refuses; node's message follows each row.
const AcceptRow accepted_apart[] = {
    { "a ?? b || c; a && b ?? c", S },                // Unexpected token '||'
    { "(a, a) => 1", S },                             // Duplicate parameter name not allowed in this context
    { "async function f() { await x ** 2 }", S },     // Unary operator used immediately before exponentiation...
    { "new.target", S },                              // new.target expression is not allowed here
    { "import { if } from 'm'", M },                  // Unexpected reserved word
    { "x = { __proto__: 1, __proto__: 2 }", S },      // Duplicate __proto__ fields are not allowed in object literals
    { "a: { break; }", S },                           // Illegal break statement
    { "return; if (a) { return 1 }", S },            // Illegal return statement
};

// The counterpart of check_errors for programs that must parse. No assertion in it is fatal, so
// every row is tried even after some have failed.
void check_accepted(const AcceptRow* rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].source);
        auto program = parse(rows[i].source, rows[i].goal);
        // The streamed part runs only when the expectation fails, and that is exactly when the
        // result holds an error. Reading program.error() outside such a message would not be valid
        // for a program that parsed.
        EXPECT_TRUE(program.has_value()) << program.error().msg << " at " << program.error().line << ":"
                                         << program.error().col;
    }
}

// Covers the rows node refuses as well, since they are still programs our rules accept. For
// example "(a, a) => 1" must parse here, while NodeAgrees requires node to turn it down.
TEST(ParserErrors, AcceptedPrograms)
{
    check_accepted(accepted, std::size(accepted));
    check_accepted(accepted_apart, std::size(accepted_apart));
}

// Holds the four tables to their claims about node. All programs go out in one list and the
// answers are read back by position, so the four loops that fill the list and the four that check
// it must visit the tables in the same order. A new table needs a loop in both halves, at the same
// place.
TEST(ParserErrors, NodeAgrees)
{
    // Skipping ends only this test. The tests that check our own parser do not ask for node and
    // still run.
    if (!node_available())
        GTEST_SKIP() << "node is not installed";
    // Each entry pairs source and goal, because node has to read the text under the same goal as
    // our parser for the answers to be comparable.
    std::vector<Snippet> snippets;
    for (const ErrorRow& row : errors)
        snippets.push_back({ row.source, row.goal });
    for (const ErrorRow& row : errors_apart)
        snippets.push_back({ row.source, row.goal });
    for (const AcceptRow& row : accepted)
        snippets.push_back({ row.source, row.goal });
    for (const AcceptRow& row : accepted_apart)
        snippets.push_back({ row.source, row.goal });
    auto answers = node_parse(snippets);
    // Fatal, because everything below indexes answers by the position of its snippet. With a
    // shorter list the index would run past the end, and with any other mismatch a row could be
    // judged by another row's answer.
    ASSERT_EQ(answers.size(), snippets.size());

    // Runs on through all four tables and is never reset. The first row of errors_apart is
    // therefore at std::size(errors), and the first row of accepted at that plus
    // std::size(errors_apart). Each loop must advance it exactly once per row, which is why the
    // checks between are all non-fatal and none skips ahead.
    std::size_t i = 0;
    for (const ErrorRow& row : errors) {
        SCOPED_TRACE(row.source);
        // Checked apart from the message, so that an error of another type does not count as
        // agreement.
        EXPECT_EQ(answers[i].name, "SyntaxError");
        // Only the text is compared. Where the two parsers place the error is left out, so a
        // change to line, col or len in a row cannot make this test fail.
        EXPECT_EQ(answers[i].message, row.msg);
        ++i;
    }
    for (const ErrorRow& row : errors_apart) {
        SCOPED_TRACE(row.source);
        // Two kinds of departure pass: node accepts the program, as with "++a()", or refuses it in
        // other words, as with "a enum", where we say "Unexpected token 'enum'" and node says
        // "Unexpected reserved word". The check fails only when node refuses with exactly our
        // message; the row then belongs in errors, where equality is required. Which other message
        // node gives is not checked.
        EXPECT_TRUE(answers[i].ok || answers[i].message != row.msg) << "node now agrees: list the row with the others";
        ++i;
    }
    for (const AcceptRow& row : accepted) {
        SCOPED_TRACE(row.source);
        // On failure the output carries node's reason for refusing, next to the source from the
        // trace.
        EXPECT_TRUE(answers[i].ok) << answers[i].message;
        ++i;
    }
    for (const AcceptRow& row : accepted_apart) {
        SCOPED_TRACE(row.source);
        // Any refusal will do: node's message is not compared with the comment after the row. Once
        // node accepts a program, moving its row to accepted turns the expectation round.
        EXPECT_FALSE(answers[i].ok) << "node now accepts: list the row with the others";
        ++i;
    }
}

// Checks the signal a caller relies on to choose the goal. A script parse that meets module syntax
// still succeeds but sets needs_module, and the caller then parses the same text again as a
// module. The cases also fix where await is an ordinary name in a script and must not raise the
// flag.
TEST(ParserErrors, ScriptsAskForTheModuleGoal)
{
    struct Case {
        const char* source;
        // The flag expected after parsing as a script. With false, the parse may also be refused,
        // provided its message contains "import".
        bool needs_module;
    };
    // The await rows differ in small ways. "await foo()" cannot be read with await as a name, so
    // it asks for a module. "await (x)" could be a call of a function named await, yet at the top
    // level it asks for one too. In "await\nfoo()" the line break lets await stand as a statement
    // of its own, so the flag stays off.
    const Case cases[] = {
        { "await foo()", true },
        { "for await (x of y);", true },
        { "import x from 'm'", true },
        { "export const a = 1", true },
        { "await (x)", true },
        { "await; await = 1; await.x; await?.x; (await); [await]", false },
        { "await\nfoo()", false },
        { "import('m'); import.meta", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Every case starts as a script, including those that turn out to be modules, since the
        // flag is a result of the script parse.
        auto script = parse(c.source, S);
        if (c.needs_module) {
            // The script parse must give a program and not an error: the request for the module
            // goal travels in the result, and the next line reads it from there.
            ASSERT_TRUE(script.has_value()) << script.error().msg;
            EXPECT_TRUE(script->needs_module);
            // The second half of the caller's procedure: the same text, unchanged, must parse
            // under the goal that was asked for.
            auto module = parse(c.source, M);
            ASSERT_TRUE(module.has_value()) << module.error().msg;
            EXPECT_TRUE(module->is_module);
            // None of the sources holds a "use strict" directive, so the strictness can only come
            // from the module goal.
            EXPECT_TRUE(module->strict);
            // The flag is a request made by a script parse, so it has to be clear once the goal is
            // Module. A caller that tests the flag without looking at the goal would otherwise
            // take a good module for one that still needs another parse.
            EXPECT_FALSE(module->needs_module);
        } else if (script) {
            EXPECT_FALSE(script->needs_module);
        } else {
            // import.meta in a script names the module goal in its message.
            EXPECT_NE(script.error().msg.find("import"), std::string::npos);
        }
    }
}

// Checks which leading strings switch strict mode on, and then how far the strictness of a
// function body reaches.
TEST(ParserErrors, DirectivePrologue)
{
    struct Case {
        const char* source;
        // Expected value of the program's own strict flag; strictness inside a nested function
        // does not show here.
        bool strict;
    };
    // The directive is recognised by its spelling and not by its string value. The escape \x20 is
    // a space and a backslash before a line break adds nothing, so both of those strings have the
    // value "use strict", yet they leave the program sloppy. Other strings may come before the
    // directive, but after a statement such as "x;" it is a plain expression. Empty text and text
    // with only comments parse to a program that is not strict.
    const Case cases[] = {
        { "'use strict'", true },
        { "\"use strict\"; x", true },
        { "'a'; 'use strict'", true },
        { "'a'\n'use strict'", true },
        { "'use strict'.length", true },
        { "'use\\x20strict'", false },
        { "'use \\\nstrict'", false },
        { "x; 'use strict'", false },
        { "", false },
        { "// only a comment\n/* and another */", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        auto program = parse(c.source, S);
        // Every case must parse, strict or not, because the flag is read from the program on the
        // next line.
        ASSERT_TRUE(program.has_value()) << program.error().msg;
        EXPECT_EQ(program->strict, c.strict);
    }
    // A function's "use strict" stays inside it.
    auto outside = parse("function f() { 'use strict'; } with (a) {}", S);
    // The with statement is the probe here: strict code may not contain one, so if the strictness
    // of f leaked past its closing brace, the parse itself would fail.
    ASSERT_TRUE(outside.has_value());
    // The flag is checked too, since the function's directive must not mark the program that
    // encloses it.
    EXPECT_FALSE(outside->strict);
    // The same probe after an arrow function with a block body, whose directive must end with that
    // body just as it does for a function declaration.
    auto arrow = parse("(() => { 'use strict'; }); with (a) {}", S);
    EXPECT_TRUE(arrow.has_value());
    // The opposite case, which shows that the directive does take effect: the with statement now
    // stands inside the strict body and must be refused. Without it, a parser that ignored
    // directives in functions would pass the two checks above.
    auto inside = parse("function f() { 'use strict'; with (a) {} }", S);
    EXPECT_FALSE(inside.has_value());
}

} // namespace
} // namespace hv::jsvm::parser
