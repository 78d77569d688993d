/*
 * Checks the steps between a parsed CSS declaration and a value ready for computing. A declaration
 * is first sorted into longhands, a custom property, a logical property or an error; var()
 * references are then replaced from a table of custom properties, which must themselves be
 * resolved first. Resolution shares a memo and a stack across calls, so one property's result
 * serves the others. Several tests probe the limits on nesting, value size and chain length that
 * keep hostile or careless sheets from exhausting memory or stack.
 */
#include "hv/web/style/declarations.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "hv/web/css/parser.hpp"
#include "hv/web/css/stylesheet.hpp"
#include "hv/web/values/expand.hpp"

namespace {

using namespace hv::web;
using namespace hv::web::style;
using css::ComponentValue;

// The declaration of one "name: value" text.
css::Declaration declaration(std::string_view text)
{
    auto list = css::parse_declaration_block(text);
    // A wrong count is reported but does not end the test; empty input then yields a default
    // declaration.
    EXPECT_EQ(list.size(), 1u) << text;
    return list.empty() ? css::Declaration {} : list.front();
}

std::vector<ComponentValue> values(std::string_view text)
{
    // Parsing the text as a custom property keeps arbitrary tokens, since no property grammar is
    // applied to them.
    return css::parse_declaration_block(std::string("--x: ") + std::string(text)).at(0).value;
}

// The value as CSS text, with an empty text for none.
std::string text(const std::optional<std::vector<ComponentValue>>& v) { return v ? css::component_values_to_string(*v) : "<fail>"; }

TEST(Declarations, ParseTable)
{
    struct Case {
        const char* declaration;
        const char* outcome; // "longhands N", "custom", "logical NAME", or "error KIND NAME DETAIL"
    };
    // Custom names keep their case, while other names are lowercased and lose a -webkit- prefix
    // before lookup. A known property with a bad value is a Value error; an unknown or
    // unimplemented name is a Property error. Logical values are checked here but keep their
    // logical name, and a value with var() passes unchecked because its final text is not known
    // yet.
    static constexpr Case cases[] = {
        { "--Accent: Blue", "custom --Accent Blue" },
        { "--x: initial", "custom-keyword --x" },
        { "--x:", "custom --x " },
        { "COLOR: red", "longhands 1" },
        { "color: nonsense", "error Value color nonsense" },
        { "colour: red", "error Property colour unknown property" },
        { "columns: 2", "error Property columns not implemented" },
        { "margin: 1px 2px", "longhands 4" },
        { "margin-inline-start: 4px", "logical margin-inline-start 4px" },
        { "padding-block: 1px 2px", "logical padding-block 1px 2px" },
        { "inline-size: 3px", "logical inline-size 3px" },
        { "margin-inline-start: x", "error Value margin-inline-start x" },
        { "-webkit-margin-block-foo: 1px", "error Property margin-block-foo unknown property" },
        { "width: var(--w)", "longhands 1" },
        { "all: inherit", "longhands 140" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        auto parsed = parse_declaration(declaration(c.declaration));
        // Stays empty if no branch matches, so an unexpected kind of result fails the comparison.
        std::string got;
        if (!parsed) {
            got = std::string("error ") + name_of(parsed.error().kind) + " " + parsed.error().name + " " + parsed.error().detail;
        } else if (auto* l = std::get_if<ParsedDecl::Longhands>(&parsed->value)) {
            got = "longhands " + std::to_string(l->pairs.size());
        } else if (auto* custom = std::get_if<ParsedDecl::Custom>(&parsed->value)) {
            if (auto* tokens = std::get_if<CustomDeclared::Tokens>(&custom->value.value))
                got = "custom " + custom->name + " " + css::component_values_to_string(tokens->values);
            else
                got = "custom-keyword " + custom->name;
        } else if (auto* logical = std::get_if<ParsedDecl::Logical>(&parsed->value)) {
            got = "logical " + logical->name + " " + css::component_values_to_string(logical->value);
        }
        EXPECT_EQ(got, c.outcome);
    }
    // The important flag changes nothing.
    css::Declaration important = declaration("color: red");
    // Importance is not part of the parse result, so a caller has to take it from the declaration
    // itself.
    important.important = true;
    EXPECT_EQ(parse_declaration(important), parse_declaration(declaration("color: red")));
}

TEST(Declarations, KnownAndSupported)
{
    EXPECT_TRUE(is_known_property("--anything"));
    EXPECT_TRUE(is_known_property("COLOR"));
    EXPECT_TRUE(is_known_property("border-inline-end"));
    EXPECT_TRUE(is_known_property("all"));
    EXPECT_TRUE(is_known_property("margin-inline-start"));
    EXPECT_FALSE(is_known_property("colour"));
    // A custom name needs two dashes; a single one is not enough.
    EXPECT_FALSE(is_known_property("-"));
    for (const values::Longhand& row : values::LONGHANDS) {
        std::string upper(row.name);
        // Property names match without regard to case, which is tried on each row of the table.
        // The cast to unsigned char is needed because toupper is undefined for negative values.
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(is_known_property(upper)) << upper;
    }

    EXPECT_TRUE(is_supported_declaration("--x", values("anything {at} all")));
    // An empty value is valid for a custom property, as is any other token list.
    EXPECT_TRUE(is_supported_declaration("--x", {}));
    EXPECT_TRUE(is_supported_declaration("Display", values("grid")));
    EXPECT_FALSE(is_supported_declaration("display", values("gird")));
    // A name that is recognized but not implemented counts as unsupported, so @supports takes the
    // page's fallback.
    EXPECT_FALSE(is_supported_declaration("columns", values("2")));
    EXPECT_FALSE(is_supported_declaration("colour", values("red")));
}

// The supports test as @supports uses it.
TEST(Declarations, SupportsConditions)
{
    // The first block passes and the second fails on its misspelt value. In the third, the custom
    // property passes and the unknown `colour` is negated to true, leaving the selectors "a" and
    // "i".
    auto sheet = css::parse_stylesheet("@supports (display: grid) { a { color: red } }"
                                       "@supports (display: gird) { b { color: red } }"
                                       "@supports (--x: {}) and (not (colour: red)) { i { color: red } }",
        true, false);
    ASSERT_TRUE(sheet);
    std::string kept;
    for (const css::EffectiveStyleRule& r : sheet->effective_style_rules({}, is_supported_declaration))
        kept += r.selectors->spec_to_string();
    EXPECT_EQ(kept, "ai");
}

TEST(Declarations, SplitVarArgs)
{
    // Wraps the arguments in var(...) and parses that, so the function under test gets the token
    // list found inside a real var().
    auto split = [](std::string_view args) { return split_var_args(values(std::string("var(") + std::string(args) + ")")[0].if_function()->value); };
    auto a = split("--a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->first, "--a");
    EXPECT_FALSE(a->second);
    a = split(" --a , 1px 2px ");
    ASSERT_TRUE(a && a->second);
    EXPECT_EQ(css::component_values_to_string(*a->second), "1px 2px");
    // Whitespace around the fallback is trimmed but the one inside stays: 1px, a space, 2px.
    EXPECT_EQ(a->second->size(), 3u);
    a = split("--a,");
    ASSERT_TRUE(a && a->second);
    // A trailing comma gives a fallback that is present but empty, which is not the same as having
    // none: the first substitutes nothing, the second makes a missing name fail.
    EXPECT_TRUE(a->second->empty());
    EXPECT_FALSE(split("a"));
    EXPECT_FALSE(split("--a b"));
    EXPECT_FALSE(split(""));
    EXPECT_FALSE(split("-"));
}

TEST(Declarations, SubstituteVar)
{
    // The mixed-case name is there to show that custom property names are case-sensitive, although
    // function names such as VAR and ENV are not.
    CustomProperties custom { { "--a", values("10px") }, { "--Case", values("1") } };
    struct Case {
        const char* value;
        const char* expected;
    };
    // One failure anywhere fails the whole value, even inside another function. A fallback may
    // hold further references, which are substituted in turn.
    static constexpr Case cases[] = {
        { "var(--a)", "10px" },
        { "calc(var(--a) * 2)", "calc(10px * 2)" },
        { "var(--missing, 5px)", "5px" },
        { "var(--missing)", "<fail>" },
        { "var(--missing, var(--a))", "10px" },
        { "env(safe-area-inset-top)", "<fail>" },
        { "f(ENV(x))", "<fail>" },
        { " var(--a) ", "10px" },
        { "var(--case)", "<fail>" },
        { "[var(--Case)] x", "[1] x" },
        { "VAR(--a)", "10px" },
        { "var(--a b)", "<fail>" },
        { "var(--missing,)", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(text(substitute_var(values(c.value), custom)), c.expected);
    }
}

// A value nesting `levels` functions around var(--a).
std::string nested(int levels)
{
    // For example, two levels give f(f(var(--a))).
    std::string value = "var(--a)";
    for (int i = 0; i < levels; ++i)
        value = "f(" + value + ")";
    return value;
}

TEST(Declarations, NestingLimit)
{
    CustomProperties custom { { "--a", values("1") } };
    // The limit counts how deep a token list lies: 32 wrappers put the var() at depth 32, which is
    // allowed, and one more is refused.
    EXPECT_TRUE(substitute_var(values(nested(32)), custom));
    EXPECT_FALSE(substitute_var(values(nested(33)), custom));
    // The last argument is the starting depth. Each fallback adds one, so from 31 the inner
    // fallback lies at 33 and fails, while from 30 it lies at 32 and passes.
    EXPECT_FALSE(substitute_var(values("var(--m, var(--m, x))"), custom, 31));
    EXPECT_TRUE(substitute_var(values("var(--m, var(--m, x))"), custom, 30));
}

// Resolves every declared custom property in name order, as an element's style does.
std::map<std::string, std::string> resolve_all(const CustomProperties& declared, const CustomProperties& parent = {})
{
    // One resolution serves all names, so a property already resolved as another's dependency is
    // taken from the memo. A memo entry without a value marks a failed property.
    CustomResolution resolution { declared, parent, {}, {} };
    for (const auto& [name, value] : declared)
        resolve_one(name, resolution);
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : resolution.memo)
        out[name] = text(value);
    return out;
}

TEST(Declarations, SubstituteCustom)
{
    // env() is kept as text in a custom property, unlike in an ordinary value. Members of a cycle
    // fail even with a fallback of their own, as --self shows, but a property outside the cycle
    // may use its fallback: --r becomes "3px in", the second part coming from the parent.
    CustomProperties declared {
        { "--a", values("env(x) var(--b)") },
        { "--b", values("2px") },
        { "--self", values("var(--self, 1px)") },
        { "--p", values("var(--q)") },
        { "--q", values("var(--p)") },
        { "--r", values("var(--p, 3px) var(--inherited)") },
        { "--s", values("var(--nothing)") },
        { "--t", values("var(--nothing,)") },
    };
    CustomProperties parent { { "--inherited", values("in") } };
    auto resolved = resolve_all(declared, parent);
    EXPECT_EQ(resolved["--a"], "env(x) 2px");
    EXPECT_EQ(resolved["--b"], "2px");
    EXPECT_EQ(resolved["--self"], "<fail>");
    EXPECT_EQ(resolved["--p"], "<fail>");
    EXPECT_EQ(resolved["--q"], "<fail>");
    EXPECT_EQ(resolved["--r"], "3px in");
    EXPECT_EQ(resolved["--s"], "<fail>");
    EXPECT_EQ(resolved["--t"], "");
}

// Each property doubles the one before: 2^40 values unless the cap stops the growth.
TEST(Declarations, DoublingCustomPropertiesAreCapped)
{
    CustomProperties declared { { "--v00", values("x") } };
    for (int i = 1; i <= 40; ++i) {
        char name[8], previous[8];
        // Two digits keep text order equal to number order, and the five characters plus
        // terminator fit the buffer.
        std::snprintf(name, sizeof name, "--v%02d", i);
        std::snprintf(previous, sizeof previous, "--v%02d", i - 1);
        // Two references and the space between them turn n values into 2n + 1: 1, 3, 7, 15 and so
        // on.
        declared[name] = values(std::string("var(") + previous + ") var(" + previous + ")");
    }
    CustomResolution resolution { declared, {}, {}, {} };
    for (const auto& [name, value] : declared)
        resolve_one(name, resolution);
    // --vNN holds 2^(NN+1) - 1 values: --v15 has 65535, --v16 would have 131071.
    ASSERT_TRUE(resolution.memo.at("--v15"));
    EXPECT_EQ(resolution.memo.at("--v15")->size(), 65535u);
    EXPECT_FALSE(resolution.memo.at("--v16"));
    // Names past the cap fail in turn, because each refers to one without a value and gives no
    // fallback.
    EXPECT_FALSE(resolution.memo.at("--v40"));

    // A declaration using a capped value many times is refused as well.
    CustomProperties computed { { "--big", *resolution.memo.at("--v15") } };
    EXPECT_TRUE(substitute_var(values("var(--big)"), computed));
    // Each copy fits on its own, but two and a space make 131071 values, so the cap applies to the
    // total and not to a single reference.
    EXPECT_FALSE(substitute_var(values("var(--big) var(--big)"), computed));
}

// A long chain of references, each nested deeply, neither overflows the stack nor
// resolves past the chain limit.
TEST(Declarations, LongReferenceChains)
{
    CustomProperties declared;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        std::string inner = i + 1 < n ? "var(--p" + std::to_string(i + 1) + ")" : "end";
        // 31 wrappers stay within the nesting limit for a single value, so only the length of the
        // chain can cause a failure here.
        for (int k = 0; k < 31; ++k)
            inner = "f(" + inner + ")";
        declared["--p" + std::to_string(i)] = values(inner);
    }
    CustomResolution resolution { declared, {}, {}, {} };
    for (const auto& [name, value] : declared)
        resolve_one(name, resolution);
    // The last property holds no reference, so it resolves without needing the chain.
    EXPECT_TRUE(resolution.memo.at("--p1999"));
    // Names are taken off the stack on the failing paths too; one left behind would look like a
    // cycle to later calls.
    EXPECT_TRUE(resolution.stack.empty());
    // Resolution in name order starts at --p0; the chain is cut 128 names deep, and what
    // leads to the cut has no value, like a reference to an undefined property.
    EXPECT_FALSE(resolution.memo.at("--p0"));
    EXPECT_FALSE(resolution.memo.at("--p128"));
}

} // namespace
