// Declarations and their redeclaration errors, resolution to slots, cells and globals,
// the loads and stores emitted, lookups through with objects, and var collection.
#include "hv/jsvm/compiler.hpp"

#include <gtest/gtest.h>

#include "hv/jsvm/parser.hpp"

namespace hv::jsvm {
namespace {

// A compiler with a program state open.
struct Fixture {
    // The constructor pushes one function state, so a test can declare names and emit code
    // straight away without parsing any source. By default that state is a sloppy Normal function.
    Compiler compiler { "t.js" };
    Fixture(FnKind kind = FnKind::Normal, bool strict = false) { compiler.push_state(FState(kind, strict)); }

    // The listing of the innermost unit's instructions as finished now.
    std::string listing()
    {
        // finish closes the innermost state and returns its unit, so the listing has to be taken
        // after the test's last emission.
        auto code = compiler.finish("", true, 0, 0, SourceText());
        auto text = disassemble(*code);
        // The first line is the unit header, which is dropped so that expectations hold just
        // locals, constants and instructions. Were there no newline, npos + 1 wraps to 0 and the
        // whole text is kept.
        return text.substr(text.find('\n') + 1);
    }
};

TEST(Scopes, Redeclarations)
{
    // Steps: declarations in order; (scope depth change before each) and the expected
    // outcome of the last one.
    // The binding kinds by their numbers; Var declares through declare_var.
    enum class Decl { Var, Let, Const, FnName, Hidden, Push };
    struct Step {
        Decl op;
        const char* name;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool fails;
        bool same_slot; // the last declaration returns the slot of the first
    };
    // The order of a pair matters. A name bound by Var refuses a later FnName, while one bound by
    // FnName gives way to a later Let, which takes over its slot. Hidden clashes with neither Let
    // nor Const and shares the slot too.
    const Case cases[] = {
        { "var twice", { { Decl::Var, "x" }, { Decl::Var, "x" } }, false, true },
        { "let then var", { { Decl::Let, "x" }, { Decl::Var, "x" } }, true, false },
        { "var then let", { { Decl::Var, "x" }, { Decl::Let, "x" } }, true, false },
        { "var then const", { { Decl::Var, "x" }, { Decl::Const, "x" } }, true, false },
        { "const then let", { { Decl::Const, "x" }, { Decl::Let, "x" } }, true, false },
        { "var then own name", { { Decl::Var, "x" }, { Decl::FnName, "x" } }, true, false },
        { "let then hidden", { { Decl::Let, "x" }, { Decl::Hidden, "x" } }, false, true },
        { "own name then let", { { Decl::FnName, "x" }, { Decl::Let, "x" } }, false, true },
        { "hidden then const", { { Decl::Hidden, "x" }, { Decl::Const, "x" } }, false, true },
        { "var outside, let in a block", { { Decl::Var, "x" }, { Decl::Push, "" }, { Decl::Let, "x" } }, false, false },
        { "let in a block, then var", { { Decl::Push, "" }, { Decl::Let, "x" }, { Decl::Var, "x" } }, false, false },
        { "let in a block, let outside", { { Decl::Let, "x" }, { Decl::Push, "" }, { Decl::Let, "x" } }, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Holds the slot of the first declaration that succeeds. It stays empty until then, so
        // slot 0 is not mistaken for "none yet".
        std::optional<std::uint32_t> first;
        CompileResult<std::uint32_t> last = 0U;
        Pos at { 1, 1 };
        for (const auto& step : c.steps) {
            // Each step gets its own column, Push included, so the position in an error shows
            // which step raised it. In "var then let" the Var is at column 5 and the Let at 9, and
            // the error must say 9.
            at.col += 4;
            JsStr name(step.name);
            // Opening a scope declares nothing, so last and first keep their values.
            if (step.op == Decl::Push) {
                f.compiler.push_scope();
                continue;
            }
            // The enum number is cast directly, so Let, Const, FnName and Hidden must have the
            // same numbers in Decl and BKind. Reordering one enum alone would make the rows test
            // other kinds than they name.
            last = step.op == Decl::Var ? f.compiler.declare_var(name, at)
                                        : f.compiler.declare(name, static_cast<BKind>(step.op), at);
            if (!first && last)
                first = *last;
        }
        ASSERT_EQ(!last, c.fails);
        if (c.fails) {
            EXPECT_EQ(last.error().msg, "Identifier 'x' has already been declared");
            EXPECT_EQ(last.error().line, at.line);
            EXPECT_EQ(last.error().col, at.col);
            EXPECT_EQ(last.error().len, 1U);
        } else {
            // A new scope gives a new slot for the same name, while an accepted repeat within one
            // scope returns the slot it already had.
            EXPECT_EQ(*last == *first, c.same_slot);
        }
    }
}

TEST(Scopes, RedeclarationSpansTheNameInCharacters)
{
    Fixture f;
    // The name is three characters in five UTF-8 bytes, so a length counted in bytes would give 5
    // and fail below.
    ASSERT_TRUE(f.compiler.declare(JsStr("\xc4\x89u\xc5\xad"), BKind::Let, { 2, 3 }));
    auto again = f.compiler.declare_var(JsStr("\xc4\x89u\xc5\xad"), { 4, 7 });
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().msg, "Identifier '\xc4\x89u\xc5\xad' has already been declared");
    EXPECT_EQ(again.error().len, 3U);
    // The error points at the repeated declaration (4:7), not at the one it clashes with (2:3).
    EXPECT_EQ(again.error().line, 4U);
}

TEST(Scopes, LoadsAndStores)
{
    // Each call below passes a position of its own, so the @line:column in the listing ties every
    // instruction to the call that emitted it.
    Fixture f(FnKind::Normal, true);
    auto& c = f.compiler;
    // The own name is set on the state and not declared. It resolves to a slot the listing shows
    // as %fn.
    c.state().own_name = JsStr("self");
    ASSERT_TRUE(c.declare(JsStr("k"), BKind::Const, { 1, 1 }));
    ASSERT_TRUE(c.declare_var(JsStr("v"), { 1, 1 }));
    // With no binding of these names in sight, the three loads become constants in the code. They
    // touch neither the global object nor the constant table, which ends up holding just "g".
    c.load_name(JsStr("undefined"), { 2, 1 });
    c.load_name(JsStr("NaN"), { 2, 2 });
    c.load_name(JsStr("Infinity"), { 2, 3 });
    c.load_name(JsStr("g"), { 2, 4 });
    c.store_name(JsStr("g"), { 3, 1 }, false);
    // The last argument marks an initialising store. An ordinary store to the const k becomes
    // ConstAssign, and the same store with true becomes Init on its slot.
    c.store_name(JsStr("k"), { 3, 2 }, false);
    c.store_name(JsStr("k"), { 3, 3 }, true);
    c.store_name(JsStr("v"), { 3, 4 }, false);
    // The state is strict, so assigning to the own name emits ConstAssign, as for a const.
    c.store_name(JsStr("self"), { 3, 5 }, false);
    c.load_name(JsStr("self"), { 3, 6 });
    // this and arguments get slots when first asked for, which is why they come after k, v and %fn
    // in the locals.
    c.load_name(JsStr("this"), { 3, 7 });
    c.load_name(JsStr("arguments"), { 3, 8 });
    // A declared undefined wins over the built-in constant: the load after this reads slot 5,
    // where the one at 2:1 gave Undef.
    ASSERT_TRUE(c.declare(JsStr("undefined"), BKind::Let, { 4, 1 }));
    c.load_name(JsStr("undefined"), { 4, 2 });
    EXPECT_EQ(f.listing(), "  locals: 0:k 1:v 2:%fn 3:this 4:arguments 5:undefined\n"
                           "  consts: 0:\"g\"\n"
                           "     0 @2:1 Undef\n"
                           "     1 @2:2 Num NaN\n"
                           "     2 @2:3 Num Infinity\n"
                           "     3 @2:4 LoadGlobal 0:\"g\"\n"
                           "     4 @3:1 StoreGlobal 0:\"g\"\n"
                           "     5 @3:2 ConstAssign\n"
                           "     6 @3:3 Init 0:k\n"
                           "     7 @3:4 Store 1:v\n"
                           "     8 @3:5 ConstAssign\n"
                           "     9 @3:6 Load 2:%fn\n"
                           "    10 @3:7 Load 3:this\n"
                           "    11 @3:8 Load 4:arguments\n"
                           "    12 @4:2 Load 5:undefined\n");

    // The own name of a function expression drops stores in sloppy code.
    Fixture sloppy;
    sloppy.compiler.state().own_name = JsStr("self");
    sloppy.compiler.store_name(JsStr("self"), { 1, 1 }, false);
    // The value to store is already on the stack, so dropping the store still has to pop it or the
    // stack would be left one value too deep.
    EXPECT_NE(sloppy.listing().find("Pop"), std::string::npos);
}

TEST(Scopes, CapturesAndCells)
{
    // This needs three nested states, so it drives a Compiler directly instead of using the
    // fixture.
    Compiler c("t.js");
    c.push_state(FState(FnKind::Normal, false)); // program
    ASSERT_TRUE(c.declare(JsStr("x"), BKind::Const, { 1, 1 }));
    c.push_state(FState(FnKind::Normal, false)); // function f
    c.push_state(FState(FnKind::Arrow, false));  // arrow inside f

    // An arrow reaches the enclosing function's this through a cell.
    c.load_name(JsStr("this"), { 2, 1 });
    // A name two functions out is captured by the middle one first.
    c.load_name(JsStr("x"), { 2, 2 });
    // That x is a const is still known through the capture, so the store turns into ConstAssign
    // inside the arrow as well.
    c.store_name(JsStr("x"), { 2, 3 }, false);
    // A second load of x reuses capture ^1, so the arrow ends with three captures for its four
    // loads.
    c.load_name(JsStr("x"), { 2, 4 });
    c.load_name(JsStr("arguments"), { 2, 5 });
    // finish works on the innermost state, so the units come out from the inside outwards: arrow,
    // f, program.
    auto arrow = c.finish("", true, 0, 0, SourceText());
    auto f = c.finish("f", true, 0, 0, SourceText());
    auto program = c.finish("", true, 0, 0, SourceText());

    // "local 0" is a slot of the directly enclosing function f, and "outer ^0" is an entry in f's
    // own capture list. So the arrow's x goes through f's capture 0 to the program's slot 0.
    EXPECT_EQ(disassemble(*arrow), "unit \"\" Arrow params 0 simple length 0 locals 0 own_cost 0\n"
                                   "  captures: ^0:this=local 0 ^1:x=outer ^0 ^2:arguments=local 1\n"
                                   "     0 @2:1 LoadFree ^0:this\n"
                                   "     1 @2:2 LoadFree ^1:x\n"
                                   "     2 @2:3 ConstAssign\n"
                                   "     3 @2:4 LoadFree ^1:x\n"
                                   "     4 @2:5 LoadFree ^2:arguments\n");
    // The two locals are this and arguments, created in f because the arrow asked for them. x is
    // not among them, as f holds it as a capture.
    EXPECT_EQ(f->local_names.size(), 2U);
    EXPECT_EQ(f->this_slot, 0U);
    EXPECT_EQ(f->arguments_slot, 1U);
    // Both locals of f are read by the arrow, so both must live in cells; the same goes for x in
    // the program below.
    EXPECT_EQ(f->cell_slots, (std::vector<bool> { true, true }));
    EXPECT_EQ(f->captures, (std::vector<Capture> { { Capture::From::Local, 0 } }));
    EXPECT_EQ(program->cell_slots, (std::vector<bool> { true }));
}

TEST(Scopes, LookupsThroughWith)
{
    Fixture f;
    auto& c = f.compiler;
    // Set by hand because no with statement is compiled here.
    c.has_with = true;
    ASSERT_TRUE(c.declare(JsStr("%with1"), BKind::Hidden, { 1, 1 }));
    c.push_scope();
    // The scope names the hidden variable that holds the object. Lookups that walk out through
    // this scope test that object first.
    c.state().scopes.back().with_var = JsStr("%with1");
    c.load_name(JsStr("x"), { 2, 1 });
    // Gives the following store a value to consume. No position is passed, so the listing shows it
    // at 2:1, the position last used.
    c.emit(Op::make(OpCode::Num));
    c.store_name(JsStr("x"), { 3, 1 }, false);
    // An initialising store skips the with object and goes straight to the global, giving the
    // single instruction 17.
    c.store_name(JsStr("x"), { 4, 1 }, true);
    // this and the internal %home are not looked up on the with object either; each loads directly
    // from its slot.
    c.load_name(JsStr("this"), { 5, 1 });
    c.load_name(JsStr("%home"), { 5, 2 });
    // A load tests the object with WithHas, then reads the property or jumps to the global load at
    // 6. A store finds its value beneath the freshly loaded object, so Swap puts them in the order
    // SetProp takes, and Pop drops the result that SetProp leaves.
    EXPECT_EQ(f.listing(), "  locals: 0:%with1 1:this 2:%home\n"
                           "  consts: 0:\"x\"\n"
                           "     0 @2:1 Load 0:%with1\n"
                           "     1 @2:1 WithHas 0:\"x\"\n"
                           "     2 @2:1 JumpIfFalse ->6\n"
                           "     3 @2:1 Load 0:%with1\n"
                           "     4 @2:1 GetProp 0:\"x\"\n"
                           "     5 @2:1 Jump ->7\n"
                           "     6 @2:1 LoadGlobal 0:\"x\"\n"
                           "     7 @2:1 Num 0\n"
                           "     8 @3:1 Load 0:%with1\n"
                           "     9 @3:1 WithHas 0:\"x\"\n"
                           "    10 @3:1 JumpIfFalse ->16\n"
                           "    11 @3:1 Load 0:%with1\n"
                           "    12 @3:1 Swap\n"
                           "    13 @3:1 SetProp 0:\"x\"\n"
                           "    14 @3:1 Pop\n"
                           "    15 @3:1 Jump ->17\n"
                           "    16 @3:1 StoreGlobal 0:\"x\"\n"
                           "    17 @4:1 StoreGlobal 0:\"x\"\n"
                           "    18 @5:1 Load 1:this\n"
                           "    19 @5:2 Load 2:%home\n");

    // A declaration inside the with body shadows the object; an inner function's
    // own arguments ends the walk.
    Fixture g;
    // From here with_chain is asked directly and no code is emitted, so %with1 needs no
    // declaration.
    g.compiler.has_with = true;
    g.compiler.push_scope();
    g.compiler.state().scopes.back().with_var = JsStr("%with1");
    g.compiler.push_scope();
    ASSERT_TRUE(g.compiler.declare(JsStr("y"), BKind::Let, { 1, 1 }));
    EXPECT_TRUE(g.compiler.with_chain("y").empty());
    // z is declared nowhere, so the walk goes on past the block and meets the one with scope.
    EXPECT_EQ(g.compiler.with_chain("z").size(), 1U);
    g.compiler.push_state(FState(FnKind::Normal, false));
    EXPECT_TRUE(g.compiler.with_chain("arguments").empty());
    g.compiler.push_state(FState(FnKind::Arrow, false));
    // The walk for z crosses both the arrow and the function around it and still reaches the with
    // scope of the outermost state.
    EXPECT_EQ(g.compiler.with_chain("z").size(), 1U);
}

TEST(Scopes, HoistGlobal)
{
    Fixture f;
    f.compiler.hoist_global(JsStr("x"));
    // The name is created only where typeof gives "undefined", so a global that already holds a
    // value keeps it. In JavaScript typeof does not throw for a missing name, as a plain read
    // would. Target 8 is just past the last instruction and so skips the whole assignment.
    EXPECT_EQ(f.listing(), "  consts: 0:\"x\" 1:\"undefined\" 2:\"globalThis\"\n"
                           "     0 @0:0 TypeofGlobal 0:\"x\"\n"
                           "     1 @0:0 Const 1:\"undefined\"\n"
                           "     2 @0:0 StrictEq\n"
                           "     3 @0:0 JumpIfFalse ->8\n"
                           "     4 @0:0 LoadGlobal 2:\"globalThis\"\n"
                           "     5 @0:0 Undef\n"
                           "     6 @0:0 SetProp 0:\"x\"\n"
                           "     7 @0:0 Pop\n");
}

TEST(Scopes, CollectVars)
{
    struct Case {
        const char* source;
        parser::Goal goal;
        bool strict;
        const char* names;
    };
    // Names come in source order. Top-level let, const, class and function names are left out, as
    // are the variables of inner functions (h) and the catch parameter (q). A function inside a
    // block counts in sloppy code, like f in the second row, but not in strict code, as the third
    // row shows.
    const Case cases[] = {
        { "var a, [b, {c}] = x; let d; const e = 1; class F {} function g() { var h }", parser::Goal::Script, false,
          "a b c" },
        { "if (x) { var a; function f() {} } else var b; for (var i = 0;;) var j;"
          "for (var k in o) {} for (var l of o) {} while (x) var m; do var n; while (0);"
          "lbl: var o; try { var p } catch (q) { var r } finally { var s }"
          "switch (x) { case 1: var t; default: var u }",
          parser::Goal::Script, false, "a f b i j k l m n o p r s t u" },
        { "{ function f() {} }", parser::Goal::Script, true, "" },
        { "export var a; export function f() {} export default function g() {} export let z;",
          parser::Goal::Module, true, "a" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto program = parser::parse(c.source, c.goal);
        ASSERT_TRUE(program) << program.error().msg;
        std::vector<std::pair<JsStr, Pos>> names;
        for (const auto& stmt : program->body)
            Compiler::collect_vars_stmt(stmt, names, c.strict, true);
        std::string joined;
        for (const auto& [name, pos] : names)
            joined += (joined.empty() ? "" : " ") + std::string(name.text());
        EXPECT_EQ(joined, c.names);
        // The whole list in one walk finds the same names in the same order.
        std::vector<std::pair<JsStr, Pos>> listed;
        Compiler compiler("t.js");
        compiler.collect_vars(program->body, listed, c.strict, true);
        // Sizes must match before the loop, which indexes listed by the length of names.
        ASSERT_EQ(listed.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(listed[i].first, names[i].first);
    }
}

TEST(Scopes, StatesReusedAfterAnErrorStartFresh)
{
    // A compiler that failed inside nested functions compiles the next program as a
    // fresh one would: the function states it keeps for reuse carry nothing over.
    auto compile = [](Compiler& compiler, const char* source) -> std::string {
        auto program = parser::parse(source, parser::Goal::Script);
        // ASSERT macros return void and cannot be used in a lambda that returns a string, so a
        // failed parse is reported here and then left through the check below.
        EXPECT_TRUE(program) << source;
        if (!program)
            return {};
        auto code = compiler.compile_program(*program, {}, false);
        // Listing and error message both come back as text, so one comparison covers success and
        // failure.
        return code ? disassemble(**code) : code.error().msg;
    };
    // The error comes two functions deep, at "var a" after "let a", when scopes, slots, constants
    // and captures have already been filled at both levels.
    const char* failing = "f(1).call('text'); (function (p) { var x = 1; p.call('text');"
                          "  return function g() { let y = x + p; y.go(x); { let z; } let a; var a; }; })();";
    // Uses many of the same names and strings in a different arrangement, so anything left in a
    // reused state would change slots, constants or captures in the listing.
    const char* next = "f(1).call('text'); (function (p) { var x = 2; p.go('text'); return () => x + p; })();"
                       "{ let z = f; }";
    Compiler reused("t.js");
    EXPECT_EQ(compile(reused, failing), "Identifier 'a' has already been declared");
    Compiler fresh("t.js");
    EXPECT_EQ(compile(reused, next), compile(fresh, next));
    EXPECT_EQ(reused.depth(), 0U);
}

TEST(Scopes, LargeScopesFindTheMostRecentEntry)
{
    // Past a few entries a scope keeps an index; lookups with texts of other records find
    // the newest entry of a name at every size, and a cleared scope finds nothing.
    Scope scope;
    // Names repeat every 30 entries: over 70 additions name0 to name9 are added three times and
    // the others twice.
    auto name = [](std::uint32_t i) { return JsStr("name" + std::to_string(i % 30)); };
    for (std::uint32_t i = 0; i < 70; ++i) {
        scope.add(name(i), i, BKind::Var);
        for (std::uint32_t j = 0; j < 30; ++j) {
            const auto* entry = scope.find(name(j).text());
            // name(j) is first added at i == j, so before that it must be missing. Skipping here
            // also keeps the unsigned i - j below from wrapping.
            if (j > i) {
                EXPECT_EQ(entry, nullptr) << i << " " << j;
                continue;
            }
            ASSERT_NE(entry, nullptr) << i << " " << j;
            // The newest slot is the largest number up to i that leaves j when divided by 30. For
            // i = 65, j = 3 gives 3 + 62 / 30 * 30 = 63, and j = 10 gives 10 + 55 / 30 * 30 = 40.
            EXPECT_EQ(entry->slot, j + (i - j) / 30 * 30) << i << " " << j;
        }
    }
    EXPECT_EQ(scope.find("name30"), nullptr);
    // An empty text must not match an unused place in the index, yet it is a valid name once
    // added, as the next lines show.
    EXPECT_EQ(scope.find(""), nullptr);
    scope.add(JsStr(""), 70, BKind::Hidden);
    ASSERT_NE(scope.find(""), nullptr);
    EXPECT_EQ(scope.find("")->slot, 70U);
    // Clearing must empty the index along with the entries, or the old name1 could still be found.
    scope.clear();
    EXPECT_EQ(scope.find("name1"), nullptr);
    EXPECT_TRUE(scope.entries.empty());
}

} // namespace
} // namespace hv::jsvm
