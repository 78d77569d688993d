/*
 * Checks the step from CSS text to a rule tree, together with the list of constructs reported as
 * unsupported. The parse helper runs parse_stylesheet in its lenient mode, and describe and
 * reports flatten the tree and the report list into strings for the tables. Other tests read the
 * sheet directly: its layer names, the style rules that apply in a media environment, imports,
 * keyframes and the limit on copies made by nesting.
 */
#include "hv/web/css/stylesheet.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace hv::web;
using namespace hv::web::css;

Stylesheet parse(std::string_view text)
{
    // The last argument turns strict mode off, so an unsupported construct is reported in the
    // sheet and does not fail the parse.
    auto sheet = parse_stylesheet(text, true, false);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded here
    // and the next line hands back an empty sheet instead of reading a missing one.
    EXPECT_TRUE(sheet.has_value());
    return sheet ? std::move(*sheet) : Stylesheet {};
}

// The rule tree in a short form: style rules as "order:selectors{declarations}",
// at-rules by name with their children in brackets.
void describe(const std::vector<Rule>& rules, std::string& out)
{
    for (const Rule& rule : rules) {
        // out is shared by the recursive calls, so a "[" left at its end by the parent marks the
        // first child, which gets no space.
        if (!out.empty() && out.back() != '[')
            out += ' ';
        if (const auto* s = rule.as<Rule::Style>()) {
            out += std::to_string(s->order) + ":" + s->selectors.spec_to_string() + "{";
            for (std::size_t i = 0; i < s->declarations.size(); ++i)
                out += (i ? ";" : "") + s->declarations[i].name + ":" + component_values_to_string(s->declarations[i].value);
            out += "}";
        } else if (const auto* m = rule.as<Rule::Media>()) {
            out += "@media(" + m->queries.to_string() + ")[";
            describe(m->rules, out);
            out += "]";
        } else if (const auto* l = rule.as<Rule::Layer>()) {
            out += "@layer(";
            for (std::size_t i = 0; i < l->names.size(); ++i)
                out += (i ? "," : "") + l->names[i];
            out += ")[";
            describe(l->rules, out);
            out += "]";
        } else if (const auto* s = rule.as<Rule::Supports>()) {
            out += "@supports[";
            describe(s->rules, out);
            out += "]";
        } else if (const auto* i = rule.as<Rule::Import>()) {
            out += "@import(" + i->url + "|" + i->media.to_string() + ")";
        } else if (const auto* n = rule.as<Rule::Namespace>()) {
            out += "@namespace(" + n->prefix.value_or("") + "|" + n->url + ")";
        } else if (const auto* k = rule.as<Rule::Keyframes>()) {
            out += "@keyframes(" + k->name + ")" + std::to_string(k->frames.size());
        } else if (const auto* p = rule.as<Rule::Page>()) {
            out += "@page(" + std::to_string(p->selectors.size()) + ")";
        } else if (rule.as<Rule::FontFace>()) {
            out += "@font-face";
        } else if (const auto* u = rule.as<Rule::Unknown>()) {
            out += "@?" + u->name + (u->block ? "{}" : "");
        }
    }
}

std::string describe(const Stylesheet& sheet)
{
    std::string out;
    describe(sheet.rules, out);
    return out;
}

std::string reports(const Stylesheet& sheet)
{
    std::string out;
    for (const Unsupported& u : sheet.unsupported)
        out += (out.empty() ? "" : " | ") + std::string(name_of(u.kind)) + "/" + u.name + "/" + u.detail;
    return out;
}

// An "@import" is still accepted after "@charset", "@layer" and "@namespace" statements, but not
// after a style rule. One bad selector drops the whole keyframe, so "0%, bad {}" followed by "100%
// {}" leaves a single frame.
TEST(Stylesheet, Conversion)
{
    struct Case {
        const char* text;
        const char* rules;
    };
    // Orders number the style rules through the whole sheet, nested ones included. Declarations
    // after a nested rule open another rule for the same selector: "color: red", "&:hover" and
    // "color: green" in one block get 0, 1 and 2, which keeps their source order. A dropped rule
    // uses up no number, so after "a::first-line {} a:foo {}" the rule for b gets 1.
    const Case cases[] = {
        { "@IMPORT url(a.css) screen;", "@import(a.css|screen)" },
        { "a{} @import url(a.css);", "0:a{}" },
        { "@charset 'x'; @layer x; @namespace svg url(y); @import 'a.css';", "@layer(x)[] @namespace(svg|y) @import(a.css|)" },
        { "@media all { @import 'a.css'; }", "@media(all)[]" },
        { "@import 'a.css' layer(base) supports(display:grid) print;", "@import(a.css|print)" },
        { "@import url( 'a.css' );", "@import(a.css|)" },
        { "@import url(a.css) layer;", "@import(a.css|)" },
        { "@import foo;", "" },
        { "@import 'a' {}", "" },
        { "@namespace url(x); @namespace a b c;", "@namespace(|x)" },
        { "@-webkit-keyframes spin { from {} 50% {} to {} }", "@keyframes(spin)3" },
        { "@keyframes x { 0%, bad {} 100% {} }", "@keyframes(x)1" },
        { "@keyframes { } @keyframes a b {} @keyframes 'q' {}", "@keyframes(q)0" },
        { "@layer a, b.c;", "@layer(a,b.c)[]" },
        { "@layer a, b { x{} } @layer a. { x{} } @layer ; y{}", "0:y{}" },
        { "@layer { } @layer { }", "@layer(#anon1)[] @layer(#anon2)[]" },
        { "@layer a { @layer { } }", "@layer(a)[@layer(#anon1)[]]" },
        { "@supports (display: grid) { a { } }", "@supports[0:a{}]" },
        { "color: red;", "" },
        { "color: red; a {}", "" },
        { "a { color: red; &:hover { color: blue } color: green }", "0:a{color:red} 1::is(a):hover{color:blue} 2:a{color:green}" },
        { "a { color: red; b {} color: blue }", "0:a{color:red} 1::is(a) b{} 2:a{color:blue}" },
        { "a { @media print { color: red } }", "0:a{} @media(print)[1:a{color:red}]" },
        { ".a, .b { .c & { x: y } }", "0:.a, .b{} 1:.c :is(.a, .b){x:y}" },
        { "& .x {}", "0::scope .x{}" },
        { "@media print { a { b: c } } @font-face { font-family: x } @page :first { margin: 0 }", "@media(print)[0:a{b:c}] @font-face @page(1)" },
        { "@media screen;", "" },
        { "a::first-line {} a:foo {} b{}", "0:a::first-line{} 1:b{}" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(parse(c.text)), c.rules);
    }
}

TEST(Stylesheet, Reports)
{
    struct Case {
        const char* text;
        const char* reports;
    };
    // A report does not always mean that the rule is gone: "a::first-line" is reported but stays
    // in the tree in the Conversion test, while "a:foo" is reported and dropped. Each affected
    // selector of a list has its own report.
    const Case cases[] = {
        { "@container (min-width: 1px) { a {} }", "AtRule/@container/unknown at-rule" },
        { "@Foo;", "AtRule/@Foo/unknown at-rule" },
        { "@-webkit-foo {}", "AtRule/@-webkit-foo/unknown at-rule" },
        { "@supports  display: grid  { a {} }", "AtRule/@supports/invalid condition `display: grid`" },
        { "a::first-line {}", "Selector/::first-line/pseudo-element parsed but not rendered" },
        { "a::first-letter, b::first-letter {}",
            "Selector/::first-letter/pseudo-element parsed but not rendered | Selector/::first-letter/pseudo-element parsed but not rendered" },
        { " a:foo {}", "Selector/a:foo/UnsupportedPseudoClass: :foo" },
        { "a b, {}", "Selector/a b,/Empty: expected a compound selector" },
        { "a { :has(:has(x)) {} }", "Selector/:has(:has(x))/NestedHas: :has() cannot be nested inside :has()" },
        { "@charset 'x'; @media screen; color: red; ;", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(reports(parse(c.text)), c.reports);
    }

    // An unknown at-rule is both reported and kept with its raw prelude and block, spaces
    // included. The report names it "@container", the rule "container".
    Stylesheet unknown = parse("@container (min-width: 1px) { a {} }");
    ASSERT_EQ(unknown.rules.size(), 1u);
    const auto* raw = unknown.rules[0].as<Rule::Unknown>();
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->name, "container");
    EXPECT_EQ(component_values_to_string(raw->prelude), " (min-width: 1px) ");
    EXPECT_EQ(component_values_to_string(*raw->block), " a {} ");
}

TEST(Stylesheet, StrictModeFailsAtTheFirstReport)
{
    // Both "b:foo" and "@bar" are unsupported; the one inside the layer comes first in the text,
    // so it becomes the error.
    auto sheet = parse_stylesheet("a{} @layer q { b:foo {} } @bar;", true, true);
    ASSERT_FALSE(sheet);
    EXPECT_EQ(sheet.error().kind, UnsupportedKind::Selector);
    EXPECT_EQ(sheet.error().name, "b:foo");
    EXPECT_TRUE(parse_stylesheet("a{} @layer q { b {} }", true, true).has_value());
}

// A dotted name registers its parents first, so "b.c" adds "b" too. A nested layer is listed by
// its full path, and a name that returns, like the last "@layer a", adds nothing.
TEST(Stylesheet, LayerNames)
{
    EXPECT_EQ(parse("@layer a, b.c;").layers, (std::vector<std::string> { "a", "b", "b.c" }));
    EXPECT_EQ(parse("@layer a { @layer b { x{} } }").layers, (std::vector<std::string> { "a", "a.b" }));
    EXPECT_EQ(parse("@layer a { @layer { } }").layers, (std::vector<std::string> { "a", "a.#anon1" }));
    EXPECT_EQ(parse("@layer a . b { @layer c.d; } @layer a;").layers, (std::vector<std::string> { "a", "a.b", "a.b.c", "a.b.c.d" }));
}

TEST(Stylesheet, EffectiveStyleRules)
{
    // The seven style rules have orders 0 to 6, and filtering leaves gaps instead of renumbering:
    // p, number 1, is missing on screen, and n, number 5, is missing in both runs because the
    // callback below refuses its value.
    Stylesheet sheet = parse(R"(
        x {}
        @media print { p {} }
        @media screen, print { s {} }
        @layer a { @layer b { ab {} } }
        @supports (display: grid) { g {} }
        @supports (display: nonsense) { n {} }
        @layer { anon {} }
    )");
    // The value reaches the callback without the space after the colon, so it can be compared with
    // "grid" directly.
    SupportsTest test = [](const std::string& name, std::span<const ComponentValue> value) {
        return name == "display" && component_values_to_string(value) == "grid";
    };
    auto effective = [&](bool print) {
        MediaEnvironment environment;
        environment.width = 800;
        environment.height = 600;
        environment.print = print;
        std::string out;
        for (const EffectiveStyleRule& r : sheet.effective_style_rules(environment, test)) {
            out += (out.empty() ? "" : " ") + r.selectors->spec_to_string() + "#" + std::to_string(r.order);
            // layer is an index into sheet.layers that a rule outside any layer lacks; a.b has
            // index 1, after its parent a.
            if (r.layer)
                out += "@" + sheet.layers[*r.layer];
        }
        return out;
    };
    EXPECT_EQ(effective(false), "x#0 s#2 ab#3@a.b g#4 anon#6@#anon1");
    EXPECT_EQ(effective(true), "x#0 p#1 s#2 ab#3@a.b g#4 anon#6@#anon1");
}

TEST(Stylesheet, ImportsAndClone)
{
    Stylesheet sheet = parse("@import 'a.css' screen, print; @import url(b.css); p { color: red }");
    EXPECT_EQ(sheet.imports(), (std::vector<std::pair<std::string, std::string>> { { "a.css", "screen, print" }, { "b.css", "" } }));
    Stylesheet copy = sheet.clone();
    EXPECT_EQ(copy, sheet);
    // origin repeats the second argument of parse_stylesheet, which the parse helper sets to true,
    // and the clone keeps it.
    EXPECT_TRUE(copy.origin);
    auto ua = parse_stylesheet("p{}", false, false);
    EXPECT_FALSE(ua->origin);
    EXPECT_NE(ua->clone(), copy);
}

TEST(Stylesheet, KeyframeSelectors)
{
    Stylesheet sheet = parse("@keyframes k { FROM, 50.5% { opacity: 0 } to { opacity: 1 } }");
    const auto* k = sheet.rules[0].as<Rule::Keyframes>();
    ASSERT_TRUE(k);
    ASSERT_EQ(k->frames.size(), 2u);
    ASSERT_EQ(k->frames[0].selectors.size(), 2u);
    EXPECT_EQ(k->frames[0].selectors[0].kind, KeyframeSelector::Kind::From);
    EXPECT_EQ(k->frames[0].selectors[1].kind, KeyframeSelector::Kind::Percentage);
    // The percentage is a fixed-point number with a million units to one percent: 50.5 * 1000000 =
    // 50500000.
    EXPECT_EQ(k->frames[0].selectors[1].percentage.value, 50500000);
    EXPECT_EQ(k->frames[1].declarations.size(), 1u);
}

TEST(Stylesheet, NestingCopiesAreBounded)
{
    // Each level doubles the parent ("& &"): the copies run out long before memory does.
    std::string text;
    // Without a limit, 40 levels would turn ".a" into 2 to the power 40 copies, about a million
    // million.
    for (int i = 0; i < 40; ++i)
        text += "& & {";
    text = ".a { " + text + " x: y" + std::string(40, '}') + " }";
    Stylesheet sheet = parse(text);
    std::uint64_t total = 0;
    // The text holds only style rules, so the result of as is used without a null check; an
    // at-rule added to the text would break that.
    for (const Rule& r : sheet.rules)
        total += r.as<Rule::Style>()->selectors.size();
    EXPECT_LE(total, 2 * max_nesting_copies);
    ASSERT_FALSE(sheet.unsupported.empty());
    // Going over the limit is reported like an unsupported construct, and parse still returns a
    // sheet.
    EXPECT_EQ(sheet.unsupported.back().detail, nesting_too_large);
}

} // namespace
