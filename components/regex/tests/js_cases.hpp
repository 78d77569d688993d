// JavaScript rows shared by the engine's tests and the node peer test. Spans are
// code-point indices ("start-end" per group, "_" for a group that took no part).
#pragma once

#include <cstddef>
#include <string_view>

namespace hv::regex::testing {

struct MatchRow {
    std::string_view pattern;
    std::string_view flags; // i m s u, and y for sticky
    std::string_view subject;
    std::string_view expected;
    std::size_t start = 0;
};

// Rows where the engine and node agree (node's `d` indices, converted to code points).
inline constexpr MatchRow js_matches[] = {
    { "(a|ab)(c|bcd)(d*)", "", "abcd", "0-4 0-1 1-4 4-4" },
    { "(a*)*b", "", "aaac", "none" },
    { "(a*)*", "", "", "0-0 _" },
    { "a{2,3}?", "", "aaaa", "0-2" },
    { "a{2,3}", "", "aaaa", "0-3" },
    { "(ab){2}", "", "ababab", "0-4 2-4" },
    { "a+?", "", "aaa", "0-1" },
    { "<.*?>", "", "<a><b>", "0-3" },
    { "a|ab", "", "ab", "0-1" },
    { "a|", "", "b", "0-0" },
    { "(a)|b", "", "b", "0-1 _" },
    { "(?:a|b)*c", "", "ababc", "0-5" },
    { "x*", "", "", "0-0" },
    { "$", "", "ab", "2-2" },
    { "\\B", "", "ab", "1-1" },
    { "\\bfoo\\b", "", "a foo b", "2-5" },
    { "\\bfoo\\b", "", "afoo", "none" },
    { "(a)?\\1b", "", "b", "0-1 _" },
    { "\\1(a)", "", "aa", "0-1 0-1" },
    { "(a)\\1", "i", "aA", "0-2 0-1" },
    { "(?<x>a)\\k<x>", "", "aa", "0-2 0-1" },
    { "\\k<a>", "", "k<a>", "0-4" },
    { "(?<n$>x)", "", "x", "0-1 0-1" },
    { "(?<=a+)b", "", "aaab", "3-4" },
    { "(?<!a)b", "", "abcb", "3-4" },
    { "(?<=(a))b", "", "ab", "1-2 0-1" },
    { "(?=(a))a", "", "a", "0-1 0-1" },
    { "(?!(a))b", "", "b", "0-1 _" },
    { "(?=a)*b", "", "b", "0-1" },
    { "^b", "m", "a\nb", "2-3" },
    { "a$", "m", "a\nb", "0-1" },
    { ".", "", "\r", "none" },
    { ".", "", "\xE2\x80\xA8", "none" },
    { ".", "s", "\r", "0-1" },
    { "[^]", "", "\n", "0-1" },
    { "[]a]", "", "a]", "none" },
    { "a{,3}", "", "a{,3}", "0-5" },
    { "a{}", "", "a{}", "0-3" },
    { "a{x}", "", "a{x}", "0-4" },
    { "{", "", "{", "0-1" },
    { "\\w+", "", "h\xC3\xA9llo", "0-1" },
    { "\\s", "", "\xEF\xBB\xBF", "0-1" },
    { "\\d", "", "\xD9\xA0", "none" },
    { "[\\d-z]", "", "-", "0-1" },
    { "\\cJ", "", "\n", "0-1" },
    { "\\0", "", std::string_view("\0", 1), "0-1" },
    { "\\x41\\u0042", "", "AB", "0-2" },
    { "[^a]", "i", "A", "none" },
    { "b", "y", "ab", "none" },
    { "b", "y", "ab", "1-2", 1 },
    // Astral text: with `u` the engine and node both see code points.
    { ".", "u", "\xF0\x9F\x98\x80", "0-1" },
    { "\xF0\x9F\x98\x80+", "u", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "0-2" },
    { "[\xF0\x9F\x98\x80-\xF0\x9F\x98\x82]", "u", "x\xF0\x9F\x98\x81", "1-2" },
    { "\\u{1F600}", "u", "\xF0\x9F\x98\x80", "0-1" },
    { "\\p{Lu}\\p{Ll}+", "u", "hello World", "6-11" },
    { "\\p{L}+", "u", "\xCE\xB1\xCE\xB2\xCE\xB3" "1", "0-3" },
    { "\\p{gc=L}\\p{General_Category=Letter}", "u", "1ab", "1-3" },
    { "\\P{N}", "u", "1a", "1-2" },
    // Surrogate pairs in the pattern without `u` match the same pair of UTF-16 units.
    { "a\xF0\x9F\x98\x80" "b", "", "xa\xF0\x9F\x98\x80" "b", "1-4" },
    { "(\xF0\x9F\x98\x80)\\1", "", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "0-2 0-1" },
    // Case rule rows where simple case folding (node with `u`) agrees.
    { "k", "iu", "\xE2\x84\xAA", "0-1" },
    { "[a-z]", "iu", "\xE2\x84\xAA", "0-1" },
    { "[A-Z]", "iu", "\xC5\xBF", "0-1" },
    { "\xC3\x9F", "iu", "\xE1\xBA\x9E", "0-1" },
    { "\xC4\xB0", "iu", "i", "none" },
    { "\xC4\xB0", "iu", "\xC4\xB0", "0-1" },
    { "\\u212A", "iu", "K", "0-1" },
};

// Rows where the engine follows its own design and node differs; the comment says what
// node gives.
inline constexpr MatchRow js_departures[] = {
    { "(?:(a)|b)+", "", "ab", "0-2 0-1" },            // node clears group 1 each iteration: _
    { "(a)\\5", "", "a", "0-1 0-1" },                 // node reads \5 as the octal escape U+0005: none
    { "(?<=(\\d+)(\\d+))$", "", "1053", "4-4 2-3 3-4" }, // node matches lookbehinds backwards: 0-1 1-4
    { "(?<=a$)b", "", "ab", "1-2" },                  // node's $ sees the whole text: none
    { "k", "i", "\xE2\x84\xAA", "0-1" },               // node without u folds by uppercase: none
    { "[a-z]", "i", "\xE2\x84\xAA", "0-1" },           // none
    { "^b", "m", "a\rb", "none" },                    // node: CR ends a line: 2-3
    { "^b", "m", "a\xE2\x80\xA8" "b", "none" },        // node: U+2028 ends a line: 2-3
    { "\xF0\x9F\x98\x80+", "", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "0-2" }, // node repeats the low surrogate: 0-1
    { "[\xF0\x9F\x98\x80]", "", "\xF0\x9F\x98\x80", "0-1" },    // node matches one UTF-16 unit
    { "\\c1", "", "\x11", "0-1" },                    // node reads \c1 as the text "\c1"
    { "\\1", "", "", "0-0" },                         // node reads \1 as the octal escape U+0001: none
    { "\\p{ gc = L }", "u", "1a", "1-2" },             // node allows no white space in the braces
    { "a\\99999999999999999999b", "", "ab", "0-2" },   // a number past a machine word names no group;
                                                      // node: the text "99999999999999999999"
};

struct ErrorRow {
    std::string_view pattern;
    std::string_view flags;
    std::string_view message; // as RegExp shows it (the caller's rewrite with the flag text)
    std::size_t position;
};

// Compile errors where the engine and node agree.
inline constexpr ErrorRow js_errors[] = {
    { "a)", "g", "Invalid regular expression: /a)/g: Unmatched ')'", 1 },
    { "(?<a>x)(?<a>y)", "", "Invalid regular expression: /(?<a>x)(?<a>y)/: Duplicate capture group name", 7 },
    { "a{3,2}", "", "Invalid regular expression: /a{3,2}/: numbers out of order in {} quantifier", 1 },
    { "[z-a]", "", "Invalid regular expression: /[z-a]/: Range out of order in character class", 1 },
    { "\\x4g", "u", "Invalid regular expression: /\\x4g/u: Invalid escape", 0 },
    { "*", "", "Invalid regular expression: /*/: Nothing to repeat", 0 },
    { "a**", "", "Invalid regular expression: /a**/: Nothing to repeat", 2 },
    { "a*?*", "", "Invalid regular expression: /a*?*/: Nothing to repeat", 3 },
    { "a*+", "", "Invalid regular expression: /a*+/: Nothing to repeat", 2 },
    { "^*", "", "Invalid regular expression: /^*/: Nothing to repeat", 1 },
    { "\\b+", "", "Invalid regular expression: /\\b+/: Nothing to repeat", 2 },
    { "{", "u", "Invalid regular expression: /{/u: Lone quantifier brackets", 0 },
    { "a}", "u", "Invalid regular expression: /a}/u: Lone quantifier brackets", 1 },
    { "(a", "", "Invalid regular expression: /(a/: Unterminated group", 0 },
    { "(?", "", "Invalid regular expression: /(?/: Invalid group", 0 },
    { "(?P<a>x)", "", "Invalid regular expression: /(?P<a>x)/: Invalid group", 0 },
    { "(?>a)", "", "Invalid regular expression: /(?>a)/: Invalid group", 0 },
    { "(?<1>x)", "", "Invalid regular expression: /(?<1>x)/: Invalid capture group name", 3 },
    { "(?<a", "", "Invalid regular expression: /(?<a/: Invalid capture group name", 3 },
    { "(?<a>x)\\k", "", "Invalid regular expression: /(?<a>x)\\k/: Invalid named reference", 7 },
    { "\\", "", "Invalid regular expression: /\\/: \\ at end of pattern", 0 },
    { "\\u{110000}", "u", "Invalid regular expression: /\\u{110000}/u: Invalid Unicode escape", 0 },
    { "[a-\\d]", "u", "Invalid regular expression: /[a-\\d]/u: Invalid character class", 1 },
    { "[a", "", "Invalid regular expression: /[a/: Unterminated character class", 0 },
    { "\\a", "u", "Invalid regular expression: /\\a/u: Invalid escape", 0 },
    { "\\p", "u", "Invalid regular expression: /\\p/u: Invalid property name", 0 },
    { "x\\p{L", "u", "Invalid regular expression: /x\\p{L/u: Invalid property name", 1 },
};

// Compile errors where the engine follows its own design.
inline constexpr ErrorRow js_error_departures[] = {
    // node knows scripts; here only the table's names are known.
    { "\\p{Script=Greek}", "u", "Invalid regular expression: /\\p{Script=Greek}/u: Invalid property name \\p{Script=Greek}", 0 },
    { "\\x4g", "", "Invalid regular expression: /\\x4g/: Invalid escape", 0 },         // node: the text "x4g"
    { "\\ud83d\\ude00", "", "Invalid regular expression: /\\ud83d\\ude00/: bad escape", 0 }, // node: a surrogate pair
    { "(?<$n>x)", "", "Invalid regular expression: /(?<$n>x)/: Invalid capture group name", 3 }, // node accepts
    { "\\k<a>(?<=x)", "", "Invalid named capture referenced", 0 },                       // node: the text "k<a>"
    { "\\k<b>(?<a>x)", "", "Invalid named capture referenced", 0 },                      // node wraps the message
};

struct ReplaceRow {
    std::string_view pattern;
    std::string_view subject;
    std::string_view replacement;
    std::string_view expected;
};

// One replace of the first match; the expansion must equal node's `replace`.
inline constexpr ReplaceRow js_replacements[] = {
    { "b", "abc", "[$&]", "a[b]c" },
    { "b", "abc", "$`", "aac" },
    { "b", "abc", "$'", "acc" },
    { "b", "abc", "$$", "a$c" },
    { "(b)(c)", "abc", "$3", "a$3" },
    { "b", "abc", "$<x>", "a$<x>c" },
    { "(?<y>b)", "abc", "$<x>|$<y>", "a|bc" },
    { "(?<y>b)", "abc", "$<y", "a$<yc" },
    { "(x)?b", "abc", "[$1]", "a[]c" },
    { "(b)", "abc", "$01|$10|$0|$", "ab|b0|$0|$c" },
    { "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "abcdefghij", "$10|$11|$1", "j|a1|a" },
    { "\xF0\x9F\x98\x80", "x\xF0\x9F\x98\x80y", "<$`|$&|$'>", "x<x|\xF0\x9F\x98\x80|y>y" },
};

} // namespace hv::regex::testing
