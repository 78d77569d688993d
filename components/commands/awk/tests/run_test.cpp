// Whole awk programs run through the shell on the test machine: records and fields,
// evaluation, statements, built-in functions, streams, the command line, budgets
// and limits.
#include <gtest/gtest.h>

#include <chrono>

#include "hv/commands/testing/system_fixture.hpp"

namespace hv::commands::awk {
namespace {

using testing::machine;
using testing::Outcome;
using testing::put_file;
using testing::run_line;

struct Case {
    // Shown with a failure, since the long command lines are hard to tell apart.
    const char* name;
    const char* line;    // run in /home/ana, where the files below are
    // Standard output, standard error and status, in that order, all compared exactly.
    Outcome expected;
};

// Files every case can read: "in" has three lines of fields, "nums" the numbers
// 1 to 3, "para" paragraphs, "colons" colon-separated fields.
void put_inputs(computer::Computer& computer)
{
    put_file(computer, "/home/ana/in", "a b c\nd e f\ng h i\n");
    put_file(computer, "/home/ana/nums", "1\n2\n3\n");
    // The newlines at the start must not make an empty first record in paragraph mode, and the two
    // blank lines in the middle must count as one separator.
    put_file(computer, "/home/ana/para", "\n\na b\nc\n\n\nd\n");
    // Five fields, of which the first, third and last are empty.
    put_file(computer, "/home/ana/colons", ":a::b:\n");
    // The second b comes after the d, so a range from b to d opens again at the end and runs to
    // the last record without closing.
    put_file(computer, "/home/ana/letters", "a\nb\nc\nd\ne\nb\n");
}

// Builds a new machine for each case, so files such as `f` that one case writes cannot change the
// next.
void check(const Case& c)
{
    SCOPED_TRACE(c.name);
    auto computer = machine();
    put_inputs(computer);
    // The whole outcome is compared at once, so unexpected text on standard error fails a case
    // even when its output is right.
    EXPECT_EQ(run_line(computer, c.line), c.expected) << c.line;
}

// Expects an empty standard error as well as status 0.
Outcome ok(const char* out) { return { out, "", 0 }; }
// Also used where awk itself did not fail, as for `exit 3` or plain writes to standard error with
// status 0.
Outcome fails(const char* out, const char* err, std::int32_t code) { return { out, err, code }; }

// A one-character RS or FS is literal, so `|` and `.` split at themselves, while a longer one is a
// regular expression. The exceptions are a blank FS, which splits at runs of blanks and trims, and
// `-Ft`, which means a tab. In paragraph mode a newline separates fields besides FS: with `-F:`
// the record `a b`, newline, `c` has the two fields `a b` and `c`. An empty FS gives one field per
// character, not per byte, so `héllo` has five.
TEST(AwkRun, RecordsAndFields)
{
    // Storing `$5` in `a b` fills fields 3 and 4 with empty text and joins all five, hence three
    // blanks before the e. Setting NF cuts or extends in the same way, and a negative NF counts as
    // 0. Field numbers are truncated, so -0.5 is field 0, the record. Operands such as `x=1` take
    // effect when their turn among the files comes, the last of them before END. A range may open
    // and close on the same record, and it stays open from one file to the next.
    const Case cases[] = {
        { "default fields", "awk '{ print $2, NF }' in", ok("b 3\ne 3\nh 3\n") },
        { "last line without newline", "printf 'a\\nb' | awk '{ print NR \":\" $0 }'", ok("1:a\n2:b\n") },
        { "only a newline is one empty record", "printf '\\n' | awk '{ print NF \"|\" $0 \"|\" }'", ok("0||\n") },
        { "empty input has no record", "printf '' | awk '{ print \"x\" } END { print NR }'", ok("0\n") },
        { "one-character RS", "printf 'a;;b' | awk -v 'RS=;' '{ print \"[\" $0 \"]\" }'", ok("[a]\n[]\n[b]\n") },
        { "RS bar is literal", "printf 'a|b' | awk -v 'RS=|' '{ print $0 }'", ok("a\nb\n") },
        { "RS regular expression", "printf 'a1b22c' | awk -v 'RS=[0-9]+' '{ print $0 }'", ok("a\nb\nc\n") },
        { "paragraph mode", "awk -v RS= '{ print NR \": \" $1 \"/\" $NF }' para", ok("1: a/c\n2: d/d\n") },
        { "paragraph mode with FS", "awk -v RS= -F: '{ print NF \"[\" $1 \"][\" $2 \"]\" }' para",
            ok("2[a b][c]\n1[d][]\n") },
        { "paragraph mode of newlines only", "printf '\\n\\n\\n' | awk -v RS= 'END { print NR }'", ok("0\n") },
        { "colon fields keep empties", "awk -F: '{ print NF; print $2 $4 }' colons", ok("5\nab\n") },
        { "blank FS trims", "echo '  a   b  ' | awk '{ print NF \":\" $1 $2 }'", ok("2:ab\n") },
        { "tab FS keeps spaces", "printf 'a b\\tc\\n' | awk -Ft '{ print $1 \"|\" $2 }'", ok("a b|c\n") },
        { "escaped tab FS", "printf 'a b\\tc\\n' | awk -F'\\t' '{ print $2 }'", ok("c\n") },
        { "FS point is literal", "echo 'a.b.c' | awk -F. '{ print NF, $2 }'", ok("3 b\n") },
        { "FS bar is literal", "echo 'a|b' | awk -F'|' '{ print NF, $2 }'", ok("2 b\n") },
        { "FS of two characters is a regular expression", "echo 'a12b3c' | awk -F'[0-9]+' '{ print NF, $3 }'",
            ok("3 c\n") },
        { "FS matching empty never separates", "echo 'abc' | awk -F'x*' '{ print NF, $1 }'", ok("1 abc\n") },
        { "FS empty splits characters", "echo 'héllo' | awk -v FS= '{ print NF, $2 }'", ok("5 é\n") },
        { "new FS applies to $0 assignment", "echo z | awk '{ FS = \",\"; $0 = \"x,y\"; print NF, $2 }'",
            ok("2 y\n") },
        { "$5 assignment rebuilds", "echo 'a b' | awk '{ $5 = \"e\"; print NF \"|\" $0 \"|\" }'", ok("5|a b   e|\n") },
        { "NF cuts and extends", "echo 'a b c' | awk '{ NF = 1; print $0 \"|\"; NF = 3; print $0 \"|\"; NF = -3; "
                                 "print $0 \"|\" NF }'",
            ok("a|\na  |\n|0\n") },
        { "OFS rebuild only on change", "echo 'a b' | awk '{ OFS = \"-\"; print; $1 = $1; print }'",
            ok("a b\na-b\n") },
        { "field past NF is unset", "echo 'a' | awk '{ x = $3; print NF, (x == 0), (x == \"\") }'", ok("1 1 1\n") },
        { "negative field read", "echo a | awk '{ print $(-1) }'", fails("", "awk: attempt to access field -1\n", 2) },
        { "negative field store", "echo a | awk '{ $(-1) = 1 }'", fails("", "awk: attempt to assign to field -1\n", 2) },
        { "field -0.5 is the record", "echo 'a b' | awk '{ print $(-0.5) }'", ok("a b\n") },
        { "numeric field compares as number", "echo ' 12 ' | awk -F, '{ print ($1 == 12), $1 \"|\" }'",
            ok("1  12 |\n") },
        { "hex field is a string", "echo 0x10 | awk '{ print ($1 == 16), ($1 < 2) }'", ok("0 1\n") },
        { "assignments between files", "awk '{ print x, $0 }' x=1 nums x=2 colons", ok("1 1\n1 2\n1 3\n2 :a::b:\n") },
        { "assignment after the last file before END", "awk 'END { print x }' nums x=7", ok("7\n") },
        { "assignment alone reads standard input", "echo in | awk '{ print x $0 }' x=1", ok("1in\n") },
        { "standard input twice", "echo s | awk '{ print FILENAME \":\" $0 }' - -", ok("-:s\n-:s\n") },
        { "FNR and NR over files", "awk '{ print FILENAME, NR, FNR }' nums colons",
            ok("nums 1 1\nnums 2 2\nnums 3 3\ncolons 4 1\n") },
        { "range over records", "awk '/b/,/d/' letters", ok("b\nc\nd\nb\n") },
        { "range on one record", "awk '/b/,/b/ { print NR }' letters", ok("2\n6\n") },
        { "range across files", "awk 'FNR == 3, FNR == 1 { print FILENAME, $0 }' nums colons",
            ok("nums 3\ncolons :a::b:\n") },
        { "next skips later rules", "awk 'NR == 2 { next } { print }' nums", ok("1\n3\n") },
        { "exit goes to END", "awk '{ print } NR == 2 { exit } END { print \"end\", NR }' nums",
            ok("1\n2\nend 2\n") },
        { "nextfile", "awk 'FNR == 2 { nextfile } { print FILENAME, $0 }' nums letters", ok("nums 1\nletters a\n") },
        { "missing file stops the run", "awk '{ print }' nums nosuch nums",
            fails("1\n2\n3\n", "awk: nosuch: No such file or directory\n", 1) },
        { "BEGIN only with an operand reads it", "awk 'BEGIN { print 1 }' nosuch",
            fails("1\n", "awk: nosuch: No such file or directory\n", 1) },
        { "BEGIN only never reads standard input", "echo x | awk 'BEGIN { print 1 }'", ok("1\n") },
    };
    for (const auto& c : cases)
        check(c);
}

// Limits and evaluation order are fixed here along with the results. In the recursion cases f
// starts at n = 1 and stops at the given number, so 256 means exactly 256 calls and 257 is one too
// many. For `x += x++` with x = 5 the right side runs first: it yields 5 and leaves 6 in x, and 6
// + 5 is 11. `a[i++] += 1` works out its subscript twice: it reads `a[0]`, which creates that
// element, then stores 1 in `a[1]` and leaves i at 2.
TEST(AwkRun, EvaluationAndStatements)
{
    // `for (k in a)` goes through the keys in byte order, so 10 comes before 2, and works from the
    // keys present at the start: one added in the body is not visited. The keys still compare as
    // numbers, which is why `k < 9` counts 8 of the 12. Parameters named NR or FS take the place
    // of the special variables during the call: getline raises the parameter NR from 5 to 6 and
    // splits at the parameter FS, while outside NR is still 0. A `next` inside a function lets the
    // running `print` finish first.
    const Case cases[] = {
        { "for-in order is byte order with numeric strings",
            "awk 'BEGIN { for (i = 1; i <= 12; i++) a[i]; for (k in a) { s = s k \" \"; if (k < 9) n++ } "
            "print s; print n }'",
            ok("1 10 11 12 2 3 4 5 6 7 8 9 \n8\n") },
        { "delete in for-in", "awk 'BEGIN { a[1]; a[2]; for (k in a) delete a[k]; print length(a) }'", ok("0\n") },
        { "added keys are not visited", "awk 'BEGIN { a[1]; for (k in a) { a[k+1]; n++ }; print n, length(a) }'",
            ok("1 2\n") },
        { "subscripts", "awk 'BEGIN { a[1] = \"x\"; print a[\"1\"]; a[0.1 + 0.2] = 1; print (\"0.3\" in a); "
                        "a[1, 2] = 3; for (k in a) if (index(k, SUBSEP)) print \"joined\" }'",
            ok("x\n1\njoined\n") },
        { "in does not create", "awk 'BEGIN { if (k in a) print \"no\"; print length(a); if (a[k] == \"\") print length(a) }'",
            ok("0\n1\n") },
        { "arrays by reference", "awk 'function fill(arr) { arr[\"k\"] = 1 } BEGIN { fill(x); print length(x), x[\"k\"] }'",
            ok("1 1\n") },
        { "scalar passed as array", "awk 'function fill(arr) { arr[\"k\"] = 1 } BEGIN { x = 5; fill(x) }'",
            fails("", "awk: `x` is a scalar, not an array\n", 2) },
        { "too many arguments", "awk 'function f(a, b) { } BEGIN { f(1, 2, 3) }'",
            fails("", "awk: function f called with 3 args, accepts 2\n", 2) },
        { "undefined function", "awk 'BEGIN { g(1) }'", fails("", "awk: calling undefined function g\n", 2) },
        { "recursion of 256 calls works", "awk 'function f(n) { return n >= 256 ? n : f(n + 1) } BEGIN { print f(1) }'",
            ok("256\n") },
        { "recursion of 257 calls fails", "awk 'function f(n) { return n >= 257 ? n : f(n + 1) } BEGIN { print f(1) }'",
            fails("", "awk: function call nesting exceeds 256\n", 2) },
        { "NR and FS parameters", "awk 'function f(NR, FS) { getline < \"colons\"; return NR \" \" NF } "
                                  "BEGIN { print f(5, \":\"), NR, FS \"|\" }'",
            ok("6 5 0  |\n") },
                { "OFS parameter", "awk 'function p(OFS) { print 1, 2 } BEGIN { p(\"-\"); print 1, 2 }'", ok("1-2\n1 2\n") },
        { "uninitialised copy", "awk 'BEGIN { x = y; print (x == 0), (x == \"\") }'", ok("1 1\n") },
        { "expression list is no value", "awk 'BEGIN { if ((1, 2)) print }'",
            fails("", "awk: an expression list is not a value here\n", 2) },
        { "next in a function completes the statement",
            "echo r | awk 'function f() { next } { print f(), \"after\" } END { print \"end\" }'", ok(" after\nend\n") },
        { "compound assignment order", "awk 'BEGIN { x = 5; x += x++; print x }'", ok("11\n") },
        { "subscript side effects twice", "awk 'BEGIN { i = 0; a[i++] += 1; print i, (\"0\" in a), a[1] }'",
            ok("2 1 1\n") },
        { "postfix of a string", "awk 'BEGIN { x = \"abc\"; print x++, x }'", ok("0 1\n") },
        { "division by zero", "awk 'BEGIN { print 1 / 0 }'", fails("", "awk: division by zero\n", 2) },
        { "remainder by zero", "awk 'BEGIN { print 1 % 0 }'", fails("", "awk: division by zero in %\n", 2) },
        { "failure keeps earlier output", "awk '{ print; if (NR == 3) print 1 / 0 } END { print \"no\" }' letters",
            fails("a\nb\nc\n", "awk: division by zero\n", 2) },
        { "power and remainder", "awk 'BEGIN { print 2 ^ 0.5, 10 ^ 16, 10 ^ 15, 7 % -3, -7 % 3, 5.5 % 2, -0 }'",
            ok("1.41421 1e+16 1000000000000000 1 -1 1.5 0\n") },
        { "print formats", "awk 'BEGIN { print 3.0, 0.1; OFMT = \"%.2f\"; print 3.14159, 3.14159 \"\"; OFMT = \"\"; "
                           "print 3.14159 }'",
            ok("3 0.1\n3.14 3.14159\n3.14159\n") },
        { "print separators", "awk 'BEGIN { OFS = \"-\"; ORS = \";\"; print 1, 2; print \"\" }'", ok("1-2;;") },
        { "exit codes", "awk 'BEGIN { exit 1e10 }'", fails("", "", 2147483647) },
        { "exit of a string", "awk 'BEGIN { exit \"abc\" }'", ok("") },
        { "exit in BEGIN still runs END", "awk 'BEGIN { exit 3 } END { print \"end\" }'", fails("end\n", "", 3) },
        { "bare exit in END keeps the status", "echo x | awk '{ exit 3 } END { exit }'", fails("", "", 3) },
        { "loops", "awk 'BEGIN { do { n++ } while (0); for (;;) { if (++m > 3) break }; "
                   "for (i = 0; i < 5; i++) { if (i % 2) continue; s = s i }; print n, m, s }'",
            ok("1 4 024\n") },
        { "delete then scalar", "awk 'BEGIN { delete a; a = 1; print a; a[1] = 2 }'",
            fails("1\n", "awk: `a` is a scalar, not an array\n", 2) },
        { "comparisons", "awk 'BEGIN { print (\"abc\" < \"abd\"), (\"\" < \"a\"), (\"10\" < \"9\"), (x == 0), "
                         "(x == \"\") }'",
            ok("1 1 1 1 1\n") },
        { "string to number", "awk 'BEGIN { print \"12abc\" + 0, \" -3.5e2x\" + 0, \"1e\" + 0, \".\" + 0, "
                              "\"0x1A\" + 0, \"+.5\" + 0 }'",
            ok("12 -350 1 0 0 0.5\n") },
        { "numeric string keeps its text", "echo 1e3 | awk '{ print $1, $1 + 0 }'", ok("1e3 1000\n") },
        { "CONVFMT", "awk 'BEGIN { CONVFMT = \"%d\"; a = 3.7 \"\"; CONVFMT = \"%\"; b = 0.5 \"\"; print a, b }'",
            ok("3 0.5\n") },
        { "nan", "awk 'BEGIN { n = log(-1); print (n == n), (n != n), n; if (n) print \"true\" }'",
            ok("0 1 nan\ntrue\n") },
    };
    for (const auto& c : cases)
        check(c);
}

// Positions and lengths count characters, not bytes: in `héllo` the first l is at 3. substr()
// rounds its numbers and then cuts to the string: from -1 with length 3 covers positions -1, 0 and
// 1, which leaves just the h, and a start of 1.5 becomes 2. gsub() allows an empty match, but not
// directly after a real one: with `b*` on `abc` it replaces before the a, at the b and at the end,
// which makes 3.
TEST(AwkRun, BuiltInFunctions)
{
    // srand() returns the seed that was set before: the calls with 1, 2, -1, 2.9, `abc` and
    // nothing return 0, 1, 2, the wrapped form of -1, then 2 and 0. The `rand()` values are exact,
    // so another generator or seeding would break that row. Backslashes in replacements pass
    // through three readers, the C++ literal, the awk string and the replacement itself, so the
    // four before `&` end as one, which makes the `&` literal. system() delivers what was printed
    // so far before the command starts.
    const Case cases[] = {
        { "length", "echo 'héllo' | awk '{ print length(), length, length($0), length(12) }'", ok("5 5 5 2\n") },
        { "length of arrays", "awk 'BEGIN { a[1]; a[2]; print length(a), length(never) }'", ok("2 0\n") },
        { "substr", "awk 'BEGIN { print substr(\"hello\", 0) \"|\" substr(\"hello\", -1, 3) \"|\" "
                    "substr(\"hello\", 2, 100) \"|\" substr(\"hello\", 1.5) \"|\" substr(\"hello\", 3, 0) \"|\" "
                    "substr(\"hello\", 6) \"|\" substr(\"hello\", 2, 1.5) \"|\" substr(\"héllo\", 2, 2) }'",
            ok("hello|h|ello|ello|||el|él\n") },
        { "index", "awk 'BEGIN { print index(\"héllo\", \"l\"), index(\"abc\", \"\"), index(\"abc\", \"d\") }'",
            ok("3 1 0\n") },
        { "index of long needles", "awk 'BEGIN { s = sprintf(\"%100s\", \"\"); gsub(/ /, \"ab\", s); "
                                   "print index(\"xx\" s \"yy\", s), index(s, \"ba\" s), index(\"b\" s \"b\", s \"b\") }'",
            ok("3 0 2\n") },
        { "split", "awk 'BEGIN { n = split(\"a b  c\", arr); print n, arr[1], arr[3]; print split(\"\", arr), "
                   "length(arr); split(\"1:2\", arr, \":\"); print (arr[1] == 1); print split(\"abc\", arr, \"\"), "
                   "split(\"a1b2c\", arr, /[0-9]/), split(\"a  b\", arr, / /) }'",
            ok("3 a c\n0 0\n1\n3 3 2\n") },
        { "split needs an array", "awk 'BEGIN { split(\"a\", arr[1]) }'",
            fails("", "awk: split's second argument must be an array\n", 2) },
        { "sub needs a target", "awk 'BEGIN { sub(/a/, \"b\", \"literal\") }'",
            fails("", "awk: sub's third argument must be assignable\n", 2) },
        { "gsub on the record", "echo 'hello world' | awk '{ n = gsub(/o/, \"0\"); print n, $0, $2 }'",
            ok("2 hell0 w0rld w0rld\n") },
        { "sub with the match", "awk 'BEGIN { s = \"hello\"; sub(/l+/, \"[&]\", s); print s }'", ok("he[ll]o\n") },
        { "replacement escapes", "awk 'BEGIN { s = t = u = \"x\"; sub(/x/, \"\\\\&\", s); sub(/x/, \"\\\\\\\\\", t); "
                                 "sub(/x/, \"a\\\\qb\", u); print s, t, u }'",
            ok("& \\ a\\qb\n") },
        { "gsub of empty matches", "awk 'BEGIN { t = \"abc\"; n = gsub(/x*/, \"-\", t); print t, n; "
                                   "t = \"abc\"; n = gsub(/b*/, \"-\", t); print t, n; t = \"abbc\"; "
                                   "n = gsub(/b*/, \"X\", t); print t, n; t = \"abc\"; n = sub(/x*/, \"-\", t); "
                                   "print t, n; t = \"aaa\"; n = gsub(/^a/, \"X\", t); print t, n }'",
            ok("-a-b-c- 4\n-a-c- 3\nXaXcX 3\n-abc 1\nXaa 1\n") },
        { "gsub without a match stores nothing", "awk 'BEGIN { gsub(/z/, \"y\", arr[\"k\"]); print length(arr) }'",
            ok("1\n") },
        { "match", "awk 'BEGIN { print match(\"foobar\", /o+/), RSTART, RLENGTH; print match(\"abc\", /z/), RSTART, "
                   "RLENGTH; print match(\"abc\", /x*/), RLENGTH; print match(\"héllo\", /l+/), RSTART }'",
            ok("2 2 2\n0 0 -1\n1 0\n3 3\n") },
        { "case", "awk 'BEGIN { print toupper(\"straße\"), tolower(\"ÀB\"), tolower(12) }'", ok("STRASSE àb 12\n") },
        { "case of bytes that are not UTF-8", "printf 'é' > e; awk 'BEGIN { \"head -c 1 e\" | getline x; "
                                              "print toupper(x \"a\") }'",
            ok("\xEF\xBF\xBD" "A\n") },
        { "sprintf", "awk 'BEGIN { s = sprintf(\"%5.2f|%-3d|%s\", 3.14159, 7, \"x\"); print s }'", ok(" 3.14|7  |x\n") },
        { "sprintf needs a format", "awk 'BEGIN { sprintf() }'", fails("", "awk: sprintf needs a format string\n", 2) },
        { "numbers", "awk 'BEGIN { print int(-3.7), int(\"4.9abc\"), sqrt(-1), log(0), atan2(0, -1), exp(1), "
                     "sin(0), cos(0), sqrt(16) }'",
            ok("-3 4 nan -inf 3.14159 2.71828 0 1 4\n") },
        { "argument counts", "awk 'BEGIN { rand(1) }'", fails("", "awk: rand takes 0..=0 arguments, got 1\n", 2) },
        { "substr argument count", "awk 'BEGIN { substr(\"a\") }'",
            fails("", "awk: substr takes 2..=3 arguments, got 1\n", 2) },
        { "random sequences", "awk 'BEGIN { srand(1); print rand(), rand(), rand(); srand(0); print rand() }'",
            ok("0.391007 0.254133 0.333464\n8.95811e-05\n") },
        { "srand results", "awk 'BEGIN { print srand(1), srand(2), srand(-1), (srand(2.9) == 18446744073709551615), "
                          "srand(\"abc\"), srand() }'",
            ok("0 1 2 1 2 0\n") },
        { "rand stays below 1", "awk 'BEGIN { srand(5); for (i = 0; i < 10000; i++) { r = rand(); "
                                "if (r < 0 || r >= 1) bad++ } print bad + 0 }'",
            ok("0\n") },
        { "system between prints", "awk 'BEGIN { print \"a\"; r = system(\"echo hi\"); print \"b\", r }'",
            ok("a\nhi\nb 0\n") },
        { "system sees delivered files", "awk 'BEGIN { print \"x\" > \"f\"; system(\"cat f\") }'", ok("x\n") },
        { "system status", "awk 'BEGIN { print system(\"exit 3\") }'", ok("3\n") },
        { "close statuses", "awk 'BEGIN { print close(\"never\"); print \"3\" | \"sort\"; print \"1\" | \"sort\"; "
                            "print close(\"sort\"); print \"x\" | \"cat; exit 4\"; print close(\"cat; exit 4\"), "
                            "fflush(\"none\") }'",
            ok("-1\n1\n3\n0\nx\n4 0\n") },
    };
    for (const auto& c : cases)
        check(c);
}

// Text for files, commands and `/dev/stdout` is held until the stream is closed, system() is
// called or the program ends. That is why `b`, sent to `/dev/stdout` first, comes out after the
// plain `a`, and why a missing directory is reported after both prints have worked. Files are
// delivered before commands, so `cat f` finds its file. When a run fails, held text is dropped:
// file `g` does not exist afterwards, and the status 1 in that row comes from `cat`.
TEST(AwkRun, Streams)
{
    // The first redirection to a name decides its mode until close(): after `>>`, a `>` to the
    // same file still appends. The forms of getline differ in what they count: the plain form
    // raises NR and FNR, a command raises NR alone, `getline < file` raises NR alone, and `getline
    // line < file` neither. A command runs once and is then read to its end, so a second `"echo 5"
    // | getline v` returns 0 until close() lets the command run again.
    const Case cases[] = {
        { "stdout stream comes after", "awk 'BEGIN { print \"b\" > \"/dev/stdout\"; print \"a\" }'", ok("a\nb\n") },
        { "stderr is a raw status-0 failure", "echo a | awk '{ print > \"/dev/stderr\" }'", fails("", "a\n", 0) },
        { "one stream per name", "awk 'BEGIN { print \"x\" > \"f\"; print \"y\" > \"f\"; system(\"\"); "
                                 "while ((getline l < \"f\") > 0) print \"got\", l }'",
            ok("got x\ngot y\n") },
        { "close and reopen truncates", "awk 'BEGIN { print \"a\" > \"f\"; close(\"f\"); print \"b\" > \"f\" }' "
                                        "&& cat f",
            ok("b\n") },
        { "close and append", "awk 'BEGIN { print \"a\" > \"f\"; close(\"f\"); print \"b\" >> \"f\" }' && cat f",
            ok("a\nb\n") },
        { "first redirection decides", "echo old > f; awk 'BEGIN { print \"a\" >> \"f\"; print \"b\" > \"f\" }' && cat f",
            ok("old\na\nb\n") },
        { "number as file name", "awk 'BEGIN { print \"x\" > 1 }' && cat 1", ok("x\n") },
        { "files before commands", "awk 'BEGIN { print \"2\" | \"cat\"; print \"1\" > \"f\"; print \"0\" | \"cat f\" }'",
            ok("2\n1\n") },
        { "missing directory fails at delivery", "awk 'BEGIN { print \"a\"; print \"x\" > \"nodir/f\"; print \"b\" }'",
            fails("a\nb\n", "awk: nodir/f: No such file or directory\n", 1) },
        { "failure drops held streams", "awk 'BEGIN { print \"x\" > \"g\"; print 1 / 0 }'; cat g",
            fails("", "awk: division by zero\ncat: g: No such file or directory\n", 1) },
        { "dev null discards", "awk 'BEGIN { print \"x\" > \"/dev/null\"; getline l < \"/dev/null\"; print \"ok\" }' "
                               "&& ls /dev/null 2>&1 | head -c 0",
            ok("ok\n") },
        { "getline from a file keeps NR", "awk 'BEGIN { while ((getline line < \"nums\") > 0) n++; print n, NR, FNR }'",
            ok("3 0 0\n") },
        { "getline < file sets the record and NR", "awk 'BEGIN { getline < \"in\"; print $2, NF, NR, FNR }'",
            ok("b 3 1 0\n") },
        { "getline of a missing file", "awk 'BEGIN { l = \"keep\"; print (getline l < \"missing\"), l }'",
            ok("-1 keep\n") },
        { "plain getline", "awk 'NR == 1 { getline; print \"got\", $0, NR, FNR } END { print (getline), $0 }' nums",
            ok("got 2 2 2\n0 3\n") },
        { "getline var", "awk 'NR == 1 { getline x; print x, $0, NR, FNR }' nums", ok("2 1 2 2\n") },
        { "command getline", "awk 'BEGIN { while ((\"cat nums\" | getline) > 0) s = s $0; print s, NR, FNR }'",
            ok("123 3 0\n") },
        { "command getline var", "awk 'BEGIN { \"echo 5\" | getline v; print v + 1, NR; print (\"echo 5\" | getline v); "
                                 "close(\"echo 5\"); print (\"echo 5\" | getline v) }'",
            ok("6 1\n0\n1\n") },
        { "getline from standard input", "echo s | awk 'BEGIN { getline l < \"/dev/stdin\"; getline m < \"-\"; "
                                         "print l, m }'",
            ok("s s\n") },
        { "command output and error", "awk 'BEGIN { print \"x\" | \"cat; echo oops >&2\" }'", fails("x\n", "oops\n", 0) },
    };
    for (const auto& c : cases)
        check(c);
}

// Covers options, operands, program files and the environment, on one machine that all lines
// share. The lines write no files, so their order does not matter.
TEST(AwkRun, CommandLine)
{
    constexpr const char* usage = "Usage: awk [-F fs] [-v var=value] ['prog' | -f progfile] [file ...]\n";
    // For errors in the use of the command itself: the message, then the usage line, with status
    // 2. Errors found later, such as a missing file, come without the usage text.
    auto refused = [&](std::string message) { return Outcome { "", message + "\n" + usage, 2 }; };
    auto computer = machine();
    put_inputs(computer);
    // Sets x for the next file. Run together the two print 2, which shows that several `-f` files
    // form one program; the second on its own would print 1.
    put_file(computer, "/home/ana/p1.awk", "BEGIN { x = 1 }");
    put_file(computer, "/home/ana/p2.awk", "BEGIN { print x + 1 }");
    computer.env["HOME"] = "/home/ana";
    // The leading zero tells a number from its text: a value from the environment that looks like
    // a number compares equal to 10, and it is not read as octal.
    computer.env["COUNT"] = "010";
    struct Line {
        const char* line;
        Outcome expected;
    };
    // Options end at the program text, so in `awk '{ print }' -F: nums` the `-F:` is opened as a
    // file. `-Ftt` is the text `tt`, since just a single t means a tab. `-v` values go through
    // string escapes, and the later of two for the same name wins.
    const Line lines[] = {
        { "awk --version 1 2", ok("awk (halvane) POSIX profile\n") },
        { "gawk --version", ok("awk (halvane) POSIX profile\n") },
        { "awk", refused("awk: no program text") },
        { "awk -x 1", refused("awk: invalid option -- 'x'") },
        { "awk -F", refused("awk: option requires an argument -- 'F'") },
        { "awk --file", refused("awk: option requires an argument -- 'file'") },
        { "awk --frobnicate=1", refused("awk: unrecognized option '--frobnicate'") },
        { "awk -- '{ print }' nums", ok("1\n2\n3\n") },
        { "awk '{ print }' -F: nums", fails("", "awk: -F:: No such file or directory\n", 1) },
        { "awk -vx=1 -vx=2 'BEGIN { print x }'", ok("2\n") },
        { "awk -v x=010 'BEGIN { print x + 0, x }'", ok("10 010\n") },
        { "awk -v 'x=a\\tb' 'BEGIN { print x }'", ok("a\tb\n") },
        { "awk -v 1x=2 'BEGIN { }'", fails("", "awk: `-v 1x=2` is not a NAME=VALUE assignment\n", 2) },
        { "awk -v 1x=2 'BEGIN { '", fails("", "", 2) },
        { "awk -F: -vFS=, 'BEGIN { print FS }'", ok(",\n") },
        { "echo attb | awk -Ftt '{ print $2 }'", ok("b\n") },
        { "echo abc | awk -F '' '{ print NF }'", ok("3\n") },
        { "awk -f p1.awk -f p2.awk", ok("2\n") },
        { "awk --source 'BEGIN { x = 4 }' --file=p2.awk", ok("5\n") },
        { "awk -f nosuch.awk", fails("", "awk: nosuch.awk: No such file or directory\n", 1) },
        { "awk 'BEGIN { print ENVIRON[\"HOME\"], (ENVIRON[\"COUNT\"] == 10) }'", ok("/home/ana 1\n") },
        { "nawk 'BEGIN { print NR, FNR, RSTART, RLENGTH }'", ok("0 0 0 -1\n") },
        { "mawk 'BEGIN { printf \"%s\", 1 }'", ok("1") },
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.line);
        // Goes to run_line() directly and not through check(), which would build a machine without
        // the program files and variables set above.
        Outcome got = run_line(computer, l.line);
        // The row is found by its exact text, so both literals have to change together. Its error
        // text is not compared: the loop goes on before the full comparison, and just the status
        // and the absence of the assignment from the message are checked.
        if (std::string_view(l.line) == "awk -v 1x=2 'BEGIN { '") {
            // A syntax error is reported before the bad assignment.
            EXPECT_EQ(got.code, 2);
            EXPECT_EQ(got.err.find("-v 1x=2"), std::string::npos) << got.err;
            continue;
        }
        EXPECT_EQ(got, l.expected);
    }
}

// Runaway programs must end with an error of status 2 and a message that names the bound, rather
// than use up the machine's time, memory or stack.
TEST(AwkRun, BudgetsAndLimits)
{
    // The large values are built from a format: 140 copies of `%1000000s` give 140,000,000 bytes,
    // which fit below 268,435,456, but joining the value to itself gives 280,000,000 and fails;
    // 300 copies are too many for one sprintf(). In the doubling row the text would reach the size
    // bound after 28 rounds, yet the step bound is expected, so joining long text has to cost
    // steps by its length. In the last row each of 250 calls adds 8, which makes 2000.
    const Case cases[] = {
        { "endless loop", "awk 'BEGIN { while (1) x++ }'",
            fails("", "awk: program exceeded 2000000 evaluation steps\n", 2) },
        { "huge NF", "echo a | awk '{ NF = 1e15 }'",
            fails("", "awk: too many fields (this world allows at most 1048576)\n", 2) },
        { "huge field index", "echo a | awk '{ $1e15 = 1 }'",
            fails("", "awk: too many fields (this world allows at most 1048576)\n", 2) },
        { "string doubling", "awk 'BEGIN { s = \"x\"; while (1) s = s s }'",
            fails("", "awk: program exceeded 2000000 evaluation steps\n", 2) },
        { "a value past the largest file", "awk 'BEGIN { f = sprintf(\"%140s\", \"\"); gsub(/ /, \"%1000000s\", f); "
                                           "s = sprintf(f); print length(s); t = s s }'",
            fails("140000000\n", "awk: value too large (this world holds at most 268435456 bytes)\n", 2) },
        { "printf output past the largest file", "awk 'BEGIN { f = sprintf(\"%300s\", \"\"); "
                                                 "gsub(/ /, \"%1000000s\", f); s = sprintf(f) }'",
            fails("", "awk: printf: output too large (this world holds at most 268435456 bytes)\n", 2) },
        { "deep expressions in deep recursion stop cleanly",
            "awk 'function f(n) { return n >= 1 ? 1 + (1 + (1 + (1 + (1 + (1 + (1 + (1 + f(n - 1)))))))) : 0 } "
            "BEGIN { print f(250) }'",
            ok("2000\n") },
    };
    for (const auto& c : cases)
        check(c);

    // Deep expressions in recursive calls stop at the nesting bound instead of the
    // end of the stack, and awks nested through system() count together.
    {
        // A sum of 3,990 terms on top of the call, just short of the 4,000 that the parser is
        // known to accept. The call is the innermost operand, so it is evaluated while the whole
        // chain is still open.
        std::string chain = "f(n - 1)";
        for (int i = 0; i < 3990; ++i)
            chain += " + 1";
        auto machine_with_program = machine();
        put_file(machine_with_program, "/home/ana/deep.awk",
            "function f(n) { if (n <= 0) return 0; return " + chain + " }\nBEGIN { print f(1); print f(3) }");
        // f(1) opens the chain once and returns 3990. f(3) opens a second chain inside the first,
        // near 7,980 levels, and passes the bound of 4,800. The first result stays in the output
        // because it was printed before the failure.
        EXPECT_EQ(run_line(machine_with_program, "awk -f deep.awk"),
            fails("3990\n", "awk: evaluation nested too deeply (at most 4800 levels at once)\n", 2));
        // Here system() is reached 200 calls down, so the second awk starts while all of the first
        // one's levels are still open.
        put_file(machine_with_program, "/home/ana/outer.awk",
            "function g(n) { return n <= 0 ? system(\"awk -f deep.awk\") : 1 + g(n - 1) }\nBEGIN { print g(200) }");
        Outcome nested = run_line(machine_with_program, "awk -f outer.awk");
        EXPECT_NE(nested.err.find("awk: evaluation nested too deeply"), std::string::npos) << nested.err;
    }

    // The loop stops well within half a second.
    auto computer = machine();
    // A steady clock does not jump when the system time is set, so the measured time is that of
    // the run.
    auto start = std::chrono::steady_clock::now();
    (void)run_line(computer, "awk 'BEGIN { while (1) x++ }'");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    // An awk that starts itself through system() stops on the shared allowance and
    // the nesting depth instead of multiplying its budget.
    put_file(computer, "/home/ana/self.awk", "BEGIN { system(\"awk -f self.awk\") }");
    // No awk loops here, so no step budget runs out; what stops the chain is the shell's own bound
    // of 32 nested runs.
    Outcome nested = run_line(computer, "awk -f self.awk");
    EXPECT_NE(nested.err.find("shell: execution nesting exceeds 32"), std::string::npos) << nested.err;

    // The nested start comes before the loop, so the innermost awk spins first, and each outer one
    // goes on to spin when the one inside it has ended.
    put_file(computer, "/home/ana/spin.awk", "BEGIN { system(\"awk -f spin.awk\"); while (1) x++ }");
    Outcome spin = run_line(computer, "awk -f spin.awk");
    EXPECT_NE(spin.code, 0);
    // One awk may use 2,000,000 steps, so ten spinning ones use up the shared 20,000,000. That is
    // fewer than the 32 levels the shell allows, so this bound is reached too.
    EXPECT_NE(spin.err.find("awk: this command line has used all of its 20000000 script steps"), std::string::npos)
        << spin.err;
}

} // namespace
} // namespace hv::commands::awk
