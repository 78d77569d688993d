/*
 * Checks selector parsing, printing, specificity and the resolution of nesting. A text goes
 * through parse_selector_list, or through parse_component_value_list and parse_relative_list where
 * it may begin with a combinator, and yields either a selector model or an error with a kind and a
 * message. Many checks compare printed text, so they cover spec_to_string together with the
 * parser. The nesting test puts a parent list in place of "&" and looks at the text, size and
 * specificity of the result.
 */
#include "hv/web/css/selector.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hv/web/css/parser.hpp"

namespace {

using namespace hv::web::css;

std::string canonical(std::string_view text)
{
    auto list = parse_selector_list(text);
    // An error is returned as text too, so a refused selector shows up in a table as a mismatch
    // that names its kind and message.
    if (!list)
        return std::string("error: ") + name_of(list.error().kind) + ": " + list.error().message;
    return list->spec_to_string();
}

std::string spec(const Specificity& s) { return std::to_string(s.ids) + "," + std::to_string(s.classes) + "," + std::to_string(s.types); }

TEST(Selector, ModelOfACompound)
{
    auto list = parse_selector_list("div.a#b[x]:hover::before");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->selectors.size(), 1u);
    // This reference points into list, so c must not be used once list is assigned again below.
    const ComplexSelector& c = list->selectors[0];
    ASSERT_EQ(c.compounds.size(), 1u);
    // The five are div, .a, #b, [x] and :hover; the pseudo-element is kept on the complex
    // selector, not among the simples.
    EXPECT_EQ(c.compounds[0].simples.size(), 5u);
    EXPECT_EQ(c.pseudo_element, PseudoElement::Before);

    list = parse_selector_list("::before");
    ASSERT_TRUE(list);
    // A lone pseudo-element still gets a compound, with no simples in it, and prints with "*" in
    // front.
    EXPECT_TRUE(list->selectors[0].compounds[0].simples.empty());
    EXPECT_EQ(list->spec_to_string(), "*::before");

    list = parse_selector_list("a b c");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->selectors[0].compounds.size(), 3u);
    EXPECT_EQ(list->selectors[0].combinators, (std::vector<Combinator> { Combinator::Descendant, Combinator::Descendant }));

    list = parse_selector_list(":nth-child(-n+2)");
    ASSERT_TRUE(list);
    const PseudoClass* nth = list->selectors[0].compounds[0].simples[0].if_pseudo_class();
    ASSERT_TRUE(nth);
    EXPECT_EQ(nth->kind, PseudoClass::Kind::Nth);
    // In "-n+2" the n has no digit, which means 1, so a is -1.
    EXPECT_EQ(nth->a, -1);
    EXPECT_EQ(nth->b, 2);

    list = parse_selector_list(":lang(en, 'de-CH', *)");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->selectors[0].compounds[0].simples[0].if_pseudo_class()->ranges, (std::vector<std::string> { "en", "de-CH", "*" }));
}

// ":is()" forgives: a bad branch is dropped and the others stay, so ":is(.a, ::before, :foo, .b)"
// prints as ":is(.a, .b)". A ":has()" inside another ":has()" is such a bad branch, which leaves
// ":has(:is())". ":not()" does not forgive, as the Errors test shows.
TEST(Selector, CanonicalText)
{
    struct Case {
        const char* text;
        const char* canonical;
    };
    // Different spellings print alike: namespace prefixes vanish, ":-webkit-any" and ":before"
    // become ":is" and "::before", and odd becomes 2n+1. Language ranges print bare when they are
    // identifiers and quoted otherwise, so 'de-CH' loses its quotes, '1x' keeps them and "*" gains
    // them.
    const Case cases[] = {
        { "a>b", "a > b" },
        { "a > b", "a > b" },
        { "a>  b", "a > b" },
        { "a+b~c", "a + b ~ c" },
        { "a,b", "a, b" },
        { "a ,b", "a, b" },
        { "[type=text]", "[type=\"text\"]" },
        { "[lang|=en I]", "[lang|=\"en\" i]" },
        { "[x=\"5\" I]", "[x=\"5\" i]" },
        { "[x $= 'y' s]", "[x$=\"y\" s]" },
        { "[ns|href]", "[href]" },
        { "[*|a^=b]", "[a^=\"b\"]" },
        { "[|a*=b]", "[a*=\"b\"]" },
        { "a:before", "a::before" },
        { ":after, :first-line, :first-letter", "*::after, *::first-line, *::first-letter" },
        { "::Marker", "*::marker" },
        { "a::before, b", "a::before, b" },
        { "ns|div", "div" },
        { "*|div", "div" },
        { "|div", "div" },
        { "ns|*", "*" },
        { ":MATCHES(.a)", ":is(.a)" },
        { ":-webkit-any(.a, .b)", ":is(.a, .b)" },
        { ":HOVER", ":hover" },
        { ":Not(.a)", ":not(.a)" },
        { ":nth-child(odd)", ":nth-child(2n+1)" },
        { ":nth-child(EVEN)", ":nth-child(2n)" },
        { ":nth-child(+n)", ":nth-child(n)" },
        { ":nth-child(0n+5)", ":nth-child(5)" },
        { ":nth-child(-5)", ":nth-child(-5)" },
        { ":nth-child(n)", ":nth-child(n)" },
        { ":nth-child(-n+3)", ":nth-child(-n+3)" },
        { ":nth-child(+n-1)", ":nth-child(n-1)" },
        { ":nth-child(2n +1)", ":nth-child(2n+1)" },
        { ":nth-child(2n + 1)", ":nth-child(2n+1)" },
        { ":nth-child(2n- 1)", ":nth-child(2n-1)" },
        { ":nth-child(3n-2)", ":nth-child(3n-2)" },
        { ":nth-child(-n- 4)", ":nth-child(-n-4)" },
        { ":nth-child( 2N+1 )", ":nth-child(2n+1)" },
        { ":nth-last-child(-n+3 of li)", ":nth-last-child(-n+3 of li)" },
        { ":nth-child(2n of .a, .b)", ":nth-child(2n of .a, .b)" },
        { ":dir(RTL)", ":dir(rtl)" },
        { ":has(img)", ":has(img)" },
        { ":has(> img, + p)", ":has(> img, + p)" },
        { ":lang(en, 'de-CH')", ":lang(en, de-CH)" },
        { ":lang('1x', *)", ":lang(\"1x\", \"*\")" },
        { ":is()", ":is()" },
        { ":is(.a, ::before, :foo, .b)", ":is(.a, .b)" },
        { ":has(:is(:has(a)))", ":has(:is())" },
        { ".\\31 a#\\31 x", ".\\31 a#\\31 x" },
        { "&.x", "&.x" },
        { "[x ~= y]", "[x~=\"y\"]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = canonical(c.text);
        EXPECT_EQ(text, c.canonical);
        EXPECT_EQ(canonical(text), text); // the canonical text is a fixed point
    }
}

// Both the kind and the exact message are pinned, because the stylesheet reports repeat them. For
// an unsupported pseudo-class the message is just the name as written, with "()" added for a
// function, as in ":Contains()".
TEST(Selector, Errors)
{
    struct Case {
        const char* text;
        SelectorErrorKind kind;
        const char* message;
    };
    using K = SelectorErrorKind;
    // The tokens decide some rows: ".1" is a number, so no compound starts there and the kind is
    // Empty, whereas ". a" has a lone "." and fails for want of a class name. A magnitude of
    // 2147483648, one above the largest 32-bit signed integer, is refused with either sign.
    const Case cases[] = {
        { "", K::Empty, "expected a compound selector" },
        { "a,", K::Empty, "expected a compound selector" },
        { "a >", K::Empty, "expected a compound selector" },
        { "a > , b", K::Empty, "expected a compound selector" },
        { ":not()", K::Empty, "expected a compound selector" },
        { ":has()", K::Empty, "expected a compound selector" },
        { ":nth-child(2n of)", K::Empty, "expected a compound selector" },
        { "ns|", K::Syntax, "expected a type after the namespace prefix" },
        { "#1a", K::Syntax, "invalid id selector #1a" },
        { ".", K::Syntax, "expected a class name after `.`" },
        { ". a", K::Syntax, "expected a class name after `.`" },
        { ".1", K::Empty, "expected a compound selector" },
        { "a:", K::Syntax, "expected a pseudo-class name after `:`" },
        { "a::1", K::Syntax, "expected a pseudo-class name after `:`" },
        { ":Foo", K::UnsupportedPseudoClass, ":Foo" },
        { ":marker", K::UnsupportedPseudoClass, ":marker" },
        { ":Contains(x)", K::UnsupportedPseudoClass, ":Contains()" },
        { "::foo", K::UnsupportedPseudoElement, "::foo" },
        { "::slotted(a)", K::UnsupportedPseudoElement, "::slotted()" },
        { "a::before:hover", K::Syntax, "a pseudo-element must end the selector" },
        { "a::before b", K::Syntax, "a pseudo-element must end the selector" },
        { "[]", K::Syntax, "expected an attribute name" },
        { "[5]", K::Syntax, "expected an attribute name" },
        { "[x ~ = y]", K::Syntax, "unexpected ~ in attribute selector" },
        { "a | b", K::Syntax, "expected a type after the namespace prefix" },
        { "[x y]", K::Syntax, "unexpected y in attribute selector" },
        { "[x!=y]", K::Syntax, "unknown attribute operator !=" },
        { "[x=5]", K::Syntax, "expected an attribute value" },
        { "[x=]", K::Syntax, "expected an attribute value" },
        { "[x=y z]", K::Syntax, "unexpected z after attribute value" },
        { "[x=y ii]", K::Syntax, "unexpected ii after attribute value" },
        { "[x=y i j]", K::Syntax, "trailing content in attribute selector" },
        { ":not(a::before)", K::Syntax, ":not() cannot contain a pseudo-element" },
        { ":NTH-CHILD(n of a::after)", K::Syntax, ":nth-child() cannot contain a pseudo-element" },
        { ":has(a::before)", K::Syntax, ":has() cannot contain a pseudo-element" },
        { ":has(:has(a))", K::NestedHas, ":has() cannot be nested inside :has()" },
        { ":has(:not(:has(a)))", K::NestedHas, ":has() cannot be nested inside :has()" },
        { ":has(:nth-child(n of :has(a)))", K::NestedHas, ":has() cannot be nested inside :has()" },
        { ":lang()", K::Syntax, "invalid :lang() argument" },
        { ":lang(en fr)", K::Syntax, "invalid :lang() argument" },
        { ":lang(en,)", K::Syntax, "invalid :lang() argument" },
        { ":lang(5)", K::Syntax, "invalid :lang() argument" },
        { ":dir(auto)", K::Syntax, "invalid :dir() argument" },
        { ":dir(ltr rtl)", K::Syntax, "invalid :dir() argument" },
        { ":nth-child(2n + -1)", K::Syntax, "invalid An+B in :nth-child()" },
        { ":nth-child(+ n)", K::Syntax, "invalid An+B in :nth-child()" },
        { ":nth-child(+-n)", K::Syntax, "invalid An+B in :nth-child()" },
        { ":nth-child(1.0)", K::Syntax, "invalid An+B in :nth-child()" },
        { ":nth-child(2147483648)", K::Syntax, "invalid An+B in :nth-child()" },
        { ":nth-child(n-2147483648)", K::Syntax, "invalid An+B in :nth-child()" },
        { ":Nth-Child()", K::Syntax, "invalid An+B in :Nth-Child()" },
        { ":nth-child(2n 3)", K::Syntax, "unexpected 3 in :nth-child()" },
        { ":nth-of-type(2n of .a)", K::Syntax, "unexpected of in :nth-of-type()" },
        { "a b)", K::Syntax, "unexpected )" },
        { "a{}", K::Syntax, "unexpected {}" },
        { "a||b", K::ColumnCombinator, "the column combinator `||` is not supported" },
        { "a || b", K::ColumnCombinator, "the column combinator `||` is not supported" },
        { ":not(.a, :foo)", K::UnsupportedPseudoClass, ":foo" },
        { ":not(:foo)", K::UnsupportedPseudoClass, ":foo" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto list = parse_selector_list(c.text);
        // error() may be read only when there is no value, so this check must come first; its
        // failure ends the whole test, not just the row.
        ASSERT_FALSE(list.has_value());
        EXPECT_EQ(list.error().kind, c.kind);
        EXPECT_EQ(list.error().message, c.message);
    }
    EXPECT_STREQ(name_of(SelectorErrorKind::NestedHas), "NestedHas");
}

TEST(Selector, RelativeLists)
{
    std::vector<ComponentValue> values = parse_component_value_list(" > a, + b ~ c,d");
    auto list = parse_relative_list(values, false);
    ASSERT_TRUE(list);
    // Only a leading combinator belongs to the relative selector: in "+ b ~ c" the "+" goes to
    // combinator and the "~" stays within the selector. With none written, as for d, it is
    // Descendant.
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].combinator, Combinator::Child);
    EXPECT_EQ((*list)[1].combinator, Combinator::NextSibling);
    EXPECT_EQ((*list)[2].combinator, Combinator::Descendant);
    values = parse_component_value_list("> a b)");
    EXPECT_EQ(parse_relative_list(values, false).error().message, "unexpected )");
}

TEST(Selector, Specificity)
{
    struct Case {
        const char* text;
        const char* specificity;
    };
    // A functional pseudo-class takes the most specific branch of its argument, so ":is(#a, .b)"
    // gives 1,0,0, but ":where()" gives zero. ":nth-child(2n of #a, .b)" adds its own 0,1,0 to the
    // 1,0,0 of #a, hence 1,1,0. A bare "&" counts zero until a parent is put in its place.
    const Case cases[] = {
        { "#a .b c", "1,1,1" },
        { "a::before", "0,0,2" },
        { ":is(#a, .b)", "1,0,0" },
        { ":where(#a)", "0,0,0" },
        { ":not(.a.b)", "0,2,0" },
        { ":has(> #x, .y)", "1,0,0" },
        { ":nth-child(2n)", "0,1,0" },
        { ":nth-child(2n of #a, .b)", "1,1,0" },
        { ":is()", "0,0,0" },
        { "*", "0,0,0" },
        { "[x]:lang(en):dir(ltr)", "0,3,0" },
        { "&", "0,0,0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto list = parse_selector_list(c.text);
        ASSERT_TRUE(list);
        EXPECT_EQ(spec(*list->max_specificity()), c.specificity);
    }
    // Ids are compared first, then classes, then types, so no number of classes or types outweighs
    // one id.
    EXPECT_GT((Specificity { 1, 0, 0 }), (Specificity { 0, 9, 9 }));
    EXPECT_GT((Specificity { 0, 1, 0 }), (Specificity { 0, 0, 9 }));
    EXPECT_FALSE(SelectorList {}.max_specificity());
}

TEST(Selector, NestingResolution)
{
    struct Case {
        const char* parent; // empty: the top level
        const char* nested;
        const char* resolved;
    };
    // A selector without "&" gets the parent as an implicit prefix, joined by its leading
    // combinator or a space. An "&" in it, even inside ":not()", rules the prefix out. Branches of
    // ":is()" are handled one by one, so in ":is(&.b, .c)" only ".c" gets a prefix. At the top
    // level "&" becomes ":scope" and ".x" is left alone.
    const Case cases[] = {
        { "", "&", ":scope" },
        { "", "&.x", ":scope.x" },
        { "", ".x", ".x" },
        { ".a, .b", ".c", ":is(.a, .b) .c" },
        { ".a, .b", "> .c", ":is(.a, .b) > .c" },
        { ".a, .b", "&:hover", ":is(.a, .b):hover" },
        { ".a, .b", ".c &", ".c :is(.a, .b)" },
        { ".a, .b", ":not(&)", ":not(:is(.a, .b))" },
        { ".a", ":is(&.b, .c)", ":is(:is(.a).b, :is(.a) .c)" },
        { "#p, .q", ".c", ":is(#p, .q) .c" },
        { "#p, .q", "& + &", ":is(#p, .q) + :is(#p, .q)" },
        { "#p, .q", "+ .c", ":is(#p, .q) + .c" },
        { ".a", ":has(& > .c)", ":has(:is(.a) > .c)" },
        { ".a", ":has(> .c)", ":is(.a) :has(> .c)" },
        { ".a", ":nth-child(2n of &)", ":nth-child(2n of :is(.a))" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parent) + " / " + c.nested);
        std::vector<ComponentValue> values = parse_component_value_list(c.nested);
        std::optional<SelectorList> parent;
        if (*c.parent)
            parent = *parse_selector_list(c.parent);
        std::string out;
        if (parent) {
            auto relative = parse_relative_list(values, false);
            ASSERT_TRUE(relative);
            SelectorList list;
            for (const RelativeSelector& r : *relative) {
                // Resolving makes a new selector and leaves r as it was, so the two can be
                // compared below.
                ComplexSelector resolved = r.resolve_nesting(&*parent);
                // parent_copies predicts the size: each "&" (one simple selector) gives way
                // to a copy of :is(<parent>), and so does each implicit prefix.
                std::string own = SelectorList { { r.selector } }.spec_to_string();
                // Counting characters is enough because "&" occurs in these rows only as the
                // nesting selector, never inside a string.
                std::uint64_t ampersands = std::count(own.begin(), own.end(), '&');
                // With a parent of size s, "& + &" goes from size n to n - 2 + 2 * (s + 1). ".c"
                // has no "&" but one implicit prefix, so it grows by s + 1. ":is(&.b, .c)" has one
                // of each, hence two copies for one "&" removed.
                EXPECT_EQ(SelectorList { { resolved } }.size(),
                    SelectorList { { r.selector } }.size() - ampersands + r.parent_copies() * (parent->size() + 1));
                // The move must stay after the size check, which still copies from resolved.
                list.selectors.push_back(std::move(resolved));
            }
            out = list.spec_to_string();
        } else {
            out = parse_selector_list(values)->resolve_nesting(nullptr).spec_to_string();
        }
        EXPECT_EQ(out, c.resolved);
    }

    // Under the parent "#p, .q", ".c" has the specificity of its most specific parent.
    auto parent = *parse_selector_list("#p, .q");
    std::vector<ComponentValue> values = parse_component_value_list(".c");
    ComplexSelector resolved = (*parse_relative_list(values, false))[0].resolve_nesting(&parent);
    // The parent's :is() counts as #p, 1,0,0, even where .q is what matches, and .c adds 0,1,0.
    EXPECT_EQ(spec(resolved.specificity()), "1,1,0");
    // :scope counts as a pseudo-class, 0,1,0, so with .x the sum is 0,2,0.
    EXPECT_EQ(spec(parse_selector_list("&.x")->resolve_nesting(nullptr).selectors[0].specificity()), "0,2,0");
}

TEST(Selector, FormatAnB)
{
    struct Case {
        std::int32_t a, b;
        const char* text;
    };
    // A zero a drops the n term and a zero b drops the offset, but 0 and 0 must still print "0".
    // With a of 1 or -1 the digit is left out. A negative b brings its own sign, so only a
    // positive b after n needs a "+".
    const Case cases[] = { { 0, 0, "0" }, { 1, 0, "n" }, { -1, 0, "-n" }, { 1, -1, "n-1" }, { -2, 5, "-2n+5" }, { 3, -7, "3n-7" }, { 0, -3, "-3" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_anb(c.a, c.b), c.text);
    }
}

} // namespace
