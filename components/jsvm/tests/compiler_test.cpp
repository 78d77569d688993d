// Compile errors, function lengths and costs, chains far longer than any nesting limit,
// and the structural check over every unit compiled from the real-script corpus and the
// parser conformance package.
#include "hv/jsvm/compiler.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include <sstream>
#include <string>

#include <fmt/format.h>

#include "compile_support.hpp"
#include "corpus_files.hpp"
#include "syntax_support.hpp"

namespace hv::jsvm::testing {
namespace {

namespace fs = std::filesystem;
using namespace ast;

// The whole rendered error is compared, so a change of wording, position or length shows up alike.
// In the four redeclaration cases the position is that of the let's name, whichever declaration
// comes first: column 5 in the first source, column 12 in the second.
TEST(Compiler, Errors)
{
    struct Case {
        const char* source;
        Setting setting;
        const char* error;
    };
    // A shorthand with a default, { a = 1 }, is legal only while the braces may still turn into a
    // pattern; the .b after them settles that they are an object literal, so the error points at
    // the a in column 4.
    const Case cases[] = {
        { "let x; var x;", Setting::Script, "error Identifier 'x' has already been declared at 1:5 len 1" },
        { "var x; let x;", Setting::Script, "error Identifier 'x' has already been declared at 1:12 len 1" },
        { "function f(a) { let a; }", Setting::Script, "error Identifier 'a' has already been declared at 1:21 len 1" },
        { "let abc; { var abc; }", Setting::Script, "error Identifier 'abc' has already been declared at 1:5 len 3" },
        { "[{ a = 1 }.b]", Setting::Script, "error Invalid shorthand property initializer at 1:4 len 1" },
        { "f() = 1", Setting::Script, "error Invalid left-hand side in assignment at 1:1 len 3" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(compile(c.source, c.setting).error, c.error);
    }
}

// The legal neighbours of the cases in Errors. A var may repeat a var or a parameter, and clashes
// with a let only when it is hoisted through the block holding that let: in the third source var x
// stands outside the block, and the var inside has another name.
TEST(Compiler, AcceptedRedeclarations)
{
    for (const char* source : { "var x; var x;", "function f(a) { var a; }", "{ let x; { var y; } } var x;",
                                "{ function f() {} var g; }", "function f(a, a) {}" }) {
        SCOPED_TRACE(source);
        auto compiled = compile(source, Setting::Script);
        EXPECT_TRUE(compiled.code) << compiled.error;
    }
}

TEST(Compiler, PrivateMembersCannotBeDeleted)
{
    // delete this.#p, built by hand: the parser admits private names only in classes.
    Pos at { 1, 1 };
    // The positions are those the text would have, delete at column 1, this at 8 and #p at 13, so
    // the check at the end shows that the error is placed at the delete expression.
    auto object = std::make_unique<Expr>(ExprKind::This {}, Pos { 1, 8 });
    auto member = std::make_unique<Expr>(
        ExprKind::Member { MemberProp { MemberProp::Private { Pos { 1, 13 }, JsStr("p") } }, std::move(object), false },
        Pos { 1, 8 });
    Expr del(ExprKind::Unary { UnaryOp::Delete, std::move(member) }, at);
    Compiler compiler("t.js");
    compiler.push_state(FState(FnKind::Method, true));
    auto done = compiler.compile_expr(del);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().msg, "Private fields can not be deleted");
    EXPECT_EQ(done.error().line, 1U);
    EXPECT_EQ(done.error().col, 1U);
}

TEST(Compiler, LengthsAndCosts)
{
    struct Case {
        const char* source;
        std::uint32_t length;
        bool simple;
    };
    // Length counts the parameters before the first default value or rest parameter, so (a, b = 1,
    // c) gives 1 although c has no default. A destructured parameter counts, which makes ({a}, b)
    // 2, but like a default or a rest it makes the list not simple.
    const Case cases[] = {
        { "(function f(a, b = 1, c) {})", 1, false },
        { "((...r) => 0)", 0, false },
        { "(function (a, b, c) {})", 3, true },
        { "(function ({a}, b) {})", 2, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto compiled = compile(c.source, Setting::Script);
        ASSERT_TRUE(compiled.code) << compiled.error;
        ASSERT_EQ(compiled.code->children.size(), 1U);
        EXPECT_EQ(compiled.code->children[0]->length, c.length);
        EXPECT_EQ(compiled.code->children[0]->simple_params, c.simple);
    }

    // A 10-byte program holding a 4-byte function costs 6 of its own.
    auto program = compile("(x=>x);;;;", Setting::Script);
    ASSERT_TRUE(program.code);
    EXPECT_EQ(program.code->children[0]->source.view(), "x=>x");
    // Every unit's source is a span of the one program text.
    EXPECT_EQ(program.code->children[0]->source.whole(), program.code->source.whole());
    EXPECT_EQ(program.code->own_cost, 6U);

    // Sources are cut by characters and kept in UTF-8, ill-formed bytes read as U+FFFD.
    auto accented = compile("(\xc3\xa9=>\xc3\xa9);\"\xff\";", Setting::Script);
    ASSERT_TRUE(accented.code) << accented.error;
    // Four characters but six bytes, as each accented letter takes two; a cut by byte offsets
    // would split the second letter.
    EXPECT_EQ(accented.code->children[0]->source.view(), "\xc3\xa9=>\xc3\xa9");
    EXPECT_EQ(accented.code->source.view(), "(\xc3\xa9=>\xc3\xa9);\"\xef\xbf\xbd\";");
    // Counted on the kept text: U+FFFD takes three bytes where the ill-formed byte took one, so
    // the program is 15 bytes long, less 6 for the arrow function.
    EXPECT_EQ(accented.code->own_cost, 9U);

    // CommonJS parameters fill slots 0 to 4.
    auto body = compile("module.exports = __dirname;", Setting::CommonJs);
    ASSERT_TRUE(body.code);
    std::vector<std::string> names;
    for (const auto& name : body.code->local_names)
        names.emplace_back(name.text());
    // The body declares no names of its own, so the five parameters are the whole list, in slot
    // order.
    EXPECT_EQ(names, (std::vector<std::string> { "exports", "require", "module", "__filename", "__dirname" }));
    EXPECT_EQ(body.code->param_count, 5U);
}

// A left-associative chain nests one tree level per link although its source looks flat, so a
// compiler that called itself once per link would run out of stack.
TEST(Compiler, LongChainsCompileWithoutDeepRecursion)
{
    struct Case {
        const char* name;
        std::string source;
    };
    std::string plus = "a";
    for (int i = 1; i < 1'000'000; ++i)
        plus += "+a";
    std::string members = "a";
    for (int i = 0; i < 100'000; ++i)
        members += ".b";
    std::string calls = "f";
    for (int i = 0; i < 100'000; ++i)
        calls += "()";
    std::string mixed = "a";
    for (int i = 0; i < 50'000; ++i)
        mixed += "[0].b?.(1)";
    std::string logical = "a";
    // Starts with || and then alternates. As && binds tighter, a||a&&a||a&&a groups as
    // a||(a&&a)||(a&&a), so one operator is compiled as the operand of the other.
    for (int i = 0; i < 100'000; ++i)
        logical += i % 2 ? "&&a" : "||a";
    const Case cases[] = {
        { "a million-term sum", plus }, { "member chain", members }, { "call chain", calls },
        { "mixed chain", mixed }, { "logical chain", logical },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto compiled = compile(c.source, Setting::Script);
        ASSERT_TRUE(compiled.code) << compiled.error;
        EXPECT_TRUE(check_code(*compiled.code).empty());
        // Call texts are cut, so a call chain's constants stay linear in the source.
        for (const auto& constant : compiled.code->consts) {
            // The callee of call number n, counted from 0, is 1 + 2n bytes of source; kept whole,
            // the 100,000 texts would add up to about ten billion bytes.
            if (constant.is(Value::Tag::String))
                EXPECT_LE(constant.as_string().text().size(), 1003U);
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer enlarges stack frames with guard areas, so the same recursion needs much more
// room: 256 MiB instead of 4.
constexpr std::size_t compile_stack = std::size_t(256) << 20;
#else
// The parser's deepest constructs fit a 4 MiB thread; compiling them must fit it too.
constexpr std::size_t compile_stack = std::size_t(4) << 20;
#endif

TEST(Compiler, DeepestNestingsCompileOnTheParsersStack)
{
    // Constructs nested to the parser's limit (1,000 levels; two per nesting for the
    // ones that open two).
    struct Case {
        const char* name;
        const char* open;
        const char* middle;
        const char* close;
        int count;
    };
    // A source is open repeated count times, then middle, then close repeated count times. The
    // count of 500 goes with the forms that open two levels per round: a parenthesis and a
    // function, a class and a method. The 999 object literals and the assignment put in front of
    // them make 1,000.
    const Case cases[] = {
        { "parentheses", "(", "a", ")", 1000 },
        { "array literals", "[", "", "]", 1000 },
        { "object literals", "{a:", "1", "}", 999 },
        { "blocks", "{let a;", "", "}", 1000 },
        { "argument lists", "f(", "", ")", 1000 },
        { "template substitutions", "`${", "a", "}`", 1000 },
        { "logical not", "!", "a", "", 1000 },
        { "arrows", "a => ", "a", "", 1000 },
        { "conditionals", "a ? ", "a", " : a", 1000 },
        { "assignments", "a = ", "a", "", 1000 },
        { "exponents", "a ** ", "a", "", 1000 },
        { "array patterns", "[", "a", "] = x", 1000 },
        { "if statements", "if (a) ", "b;", "", 1000 },
        { "functions", "function f() {", "", "}", 1000 },
        { "function expressions", "(function () {", "", "})", 500 },
        { "classes", "class A { m() {", "", "} }", 500 },
        { "switch statements", "switch (a) { case 1: ", "", "}", 1000 },
        { "for-of bodies", "for (const x of y) ", ";", "", 1000 },
        { "try blocks", "try {", "", "} finally {}", 1000 },
        { "with bodies", "with (a) ", "b;", "", 1000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Object literals stand as an assignment's value, not as blocks.
        std::string source = std::string_view(c.name) == "object literals" ? "x = " : "";
        for (int i = 0; i < c.count; ++i)
            source += c.open;
        source += c.middle;
        for (int i = 0; i < c.count; ++i)
            source += c.close;
        // Stays in place if the callback is never run, so that the check below fails instead of
        // passing on an empty text.
        std::string error = "not run";
        // Parsing, compiling and destroying the result all happen inside the callback and so
        // within the given stack; only the error text is carried out for the check.
        run_with_stack(compile_stack, [&] {
            auto compiled = compile(source, Setting::Script);
            error = compiled.code ? "" : compiled.error;
        });
        EXPECT_EQ(error, "");
    }
}

// Compiles a file as its caller would (a script, or a module when it uses module syntax);
// the error text when it does not compile, empty when it does (and passes the check),
// "parse" when the parser refuses it.
std::string compile_file(const std::string& text, bool module_hint, std::vector<std::string>& problems,
                         const std::string& name)
{
    bool module = module_hint;
    auto program = parser::parse(text, module ? parser::Goal::Module : parser::Goal::Script);
    // A file without the module hint is first tried as a script, and parsed again as a module when
    // that fails or when the tree asks for it; refused under both goals, it ends as "parse". A
    // hinted file gets one attempt, as the flag is already set.
    if ((!program || program->needs_module) && !module) {
        module = true;
        program = parser::parse(text, parser::Goal::Module);
    }
    if (!program)
        return "parse";
    Compiler compiler(name, text);
    std::vector<std::string> params;
    // The parameter names start with %, which cannot occur in a JavaScript identifier, so no name
    // in the file can clash with them.
    if (module)
        params = { "%ns", "%import", "%meta" };
    auto code = compiler.compile_program(*program, params, module);
    if (!code)
        return code.error().msg;
    // Problems do not change the result: the function still returns an empty text, and the caller
    // has to look at the vector, where each entry carries the file's name.
    for (auto& problem : check_code(**code))
        problems.push_back(name + ": " + problem);
    return {};
}

// Compiles every file the parser accepts, fails on structural problems and on compile
// errors, and reports the figures.
void compile_all(const std::vector<std::pair<std::string, std::string>>& files, const std::string& label)
{
    std::vector<std::string> problems;
    std::size_t compiled = 0, pending = 0;
    for (const auto& [name, path] : files) {
        auto error = compile_file(read_file(path), name.ends_with(".mjs") || name.ends_with(".module.js"), problems, name);
        // The text tells three outcomes apart: empty is compiled, "parse" is only counted, and
        // anything else is a compiler message and fails the test. ADD_FAILURE does not leave the
        // loop, so one bad file does not hide the others.
        if (error.empty())
            ++compiled;
        else if (error == "parse")
            ++pending;
        else
            ADD_FAILURE() << name << ": " << error;
    }
    for (const auto& problem : problems)
        ADD_FAILURE() << problem;
    auto figures = fmt::format("{}: {} of {} files compile, {} refused by the parser", label, compiled,
                               files.size(), pending);
    std::printf("%s\n", figures.c_str());
    ::testing::Test::RecordProperty("figures", figures);
}

TEST(Compiler, CorpusUnitsAreSound)
{
    // A path serves as the name too, so failures give the full path. With none of the packages
    // installed the list is empty, and the figures read 0 of 0.
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& path : corpus_files())
        files.emplace_back(path, path);
    compile_all(files, "corpus");
}

TEST(Compiler, ConformancePassFilesCompileSoundly)
{
    // The environment variable takes the place of the built-in path; set but empty, it counts as
    // unset.
    const char* named = std::getenv("HV_TEST262_PARSER_TESTS");
    fs::path root(named && *named ? named : HV_JSVM_TEST262_PARSER_TESTS);
    if (!fs::is_directory(root / "pass"))
        GTEST_SKIP() << "test262-parser-tests is not at " << root.string() << ": run scripts/fetch_test_data";
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(root / "pass"))
        if (entry.path().extension() == ".js")
            files.emplace_back(entry.path().filename().string(), entry.path().string());
    std::sort(files.begin(), files.end());
    compile_all(files, "pass/");
}

TEST(Compiler, ConformanceEarlyErrorsAreRefused)
{
    // Every early/ file must be refused by the parser or the compiler, except the ones
    // listed with their cause; new acceptances and new refusals of listed files both fail.
    const char* named = std::getenv("HV_TEST262_PARSER_TESTS");
    fs::path root(named && *named ? named : HV_JSVM_TEST262_PARSER_TESTS);
    if (!fs::is_directory(root / "early"))
        GTEST_SKIP() << "test262-parser-tests is not at " << root.string() << ": run scripts/fetch_test_data";
    // "# cause <name>: <rule>" declares a cause; "<file>  <cause>  <source>" lists a file.
    std::set<std::string> listed, causes;
    {
        std::istringstream list(read_file(HV_JSVM_CORPUS_DIR "/test262_early_accepted.txt"));
        for (std::string line; std::getline(list, line);) {
            // Takes the text between the eight-character prefix and the colon: in "# cause regex:
            // ..." the colon is at index 13, so 13 - 8 = 5 characters give regex. This branch must
            // come before the one that skips plain # lines, and a cause must be declared above the
            // files that name it.
            if (line.starts_with("# cause ")) {
                causes.insert(line.substr(8, line.find(':') - 8));
                continue;
            }
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string file, cause;
            fields >> file >> cause;
            if (!causes.contains(cause))
                ADD_FAILURE() << file << " is listed without a declared cause";
            listed.insert(file);
        }
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(root / "early"))
        if (entry.path().extension() == ".js")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::size_t refused = 0;
    for (const auto& path : files) {
        auto name = path.filename().string();
        std::vector<std::string> problems;
        // A refusal by either the parser or the compiler gives a non-empty text. A script the
        // parser refuses is tried again as a module inside compile_file, so it counts as refused
        // only if that attempt fails too.
        auto error = compile_file(read_file(path), name.ends_with(".module.js"), problems, name);
        bool refuses = !error.empty();
        refused += refuses;
        if (!refuses && !listed.contains(name))
            ADD_FAILURE() << name << " is accepted: list it with its cause or refuse it";
        if (refuses && listed.contains(name))
            ADD_FAILURE() << name << " is now refused: remove it from the list";
    }
    auto figures = fmt::format("early/: {} of {} refused", refused, files.size());
    std::printf("%s\n", figures.c_str());
    RecordProperty("figures", figures);
}

} // namespace
} // namespace hv::jsvm::testing
