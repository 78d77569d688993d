/*
 * Checks the CSS parser by feeding short texts to its entry points and comparing the outcome, in
 * the table tests as text. There describe_items flattens the parsed items into one line, so a
 * whole item list fits in an expected string. Values are printed by component_values_to_string, so
 * an expectation depends on the serializer as well as on the parser.
 */
#include "hv/web/css/parser.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace hv::web::css;

// Items in a short readable form: "decl(name:value!)", "at(name|prelude|{block})",
// "rule(prelude|{block})", "invalid", separated by spaces.
std::string describe_items(const std::vector<Item>& items)
{
    std::string out;
    for (const Item& item : items) {
        if (!out.empty())
            out += ' ';
        if (const Declaration* d = item.if_declaration()) {
            out += "decl(" + d->name + ":" + component_values_to_string(d->value) + (d->important ? "!" : "") + ")";
        } else if (const AtRule* a = item.if_at_rule()) {
            out += "at(" + a->name + "|" + component_values_to_string(a->prelude);
            // An absent block and an empty one stay distinct: "@foo" gives "at(foo|)", "@media
            // screen{}" gives "at(media| screen|{})".
            if (a->block)
                out += "|{" + component_values_to_string(*a->block) + "}";
            out += ")";
        } else if (const QualifiedRule* q = item.if_qualified_rule()) {
            out += "rule(" + component_values_to_string(q->prelude) + "|{" + component_values_to_string(q->block) + "})";
        } else {
            out += "invalid";
        }
    }
    return out;
}

struct Case {
    const char* text;
    const char* items;
};

// These rows fix where an item ends. A stray "}" joins the prelude, so "} a{}" is a single rule,
// and a "{" inside parentheses does not open the rule's block, as in "a(b{c}){}".
TEST(Parser, StylesheetRules)
{
    const Case cases[] = {
        { "a{color:red}", "rule(a|{color:red})" },
        { "@import url(x.css);", "at(import| url(\"x.css\"))" },
        { "@media screen{}", "at(media| screen|{})" },
        { "@foo", "at(foo|)" },
        { "<!-- a{} -->", "rule(a|{})" },
        { "} a{}", "rule(} a|{})" },
        { "a b c", "invalid" },
        { "--x:1{} b{}", "invalid rule(b|{})" },
        { "@a x } y; b{}", "at(a| x } y) rule(b|{})" },
        { "a{b:c}}", "rule(a|{b:c}) invalid" },
        { "a(b{c}){}", "rule(a(b{c})|{})" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe_items(parse_stylesheet_rules(c.text)), c.items);
    }
}

TEST(Parser, DeclarationBlocks)
{
    // "!important" counts only at the end of a value; with an x after it, it stays in the value as
    // plain text. Names are lowercased except for custom properties, so "--Foo" keeps its case.
    const Case cases[] = {
        { "color : RED !IMPORTANT ;", "decl(color:RED!)" },
        { "--Foo: a", "decl(--Foo:a)" },
        { "COLOR: a", "decl(color:a)" },
        { "--x:", "decl(--x:)" },
        { "a: {} b", "" },
        { "a: {}", "decl(a:{})" },
        { "--x: {} b", "decl(--x:{} b)" },
        { "color: red ! important", "decl(color:red!)" },
        { "color: red !important x", "decl(color:red !important x)" },
        { "color: red !importantx", "decl(color:red !importantx)" },
        { "color red; width: 1px", "decl(width:1px)" },
        { "; ;", "" },
        { "color:", "decl(color:)" },
        { "color: !important", "decl(color:!)" },
        { "a: f(;); b: 1", "decl(a:f(;)) decl(b:1)" },
        { "@x; a: 1", "decl(a:1)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Item> items;
        // This function returns bare declarations, which are wrapped in an Item so that
        // describe_items can print them.
        for (Declaration& d : parse_declaration_block(c.text))
            items.push_back(Item { std::move(d) });
        EXPECT_EQ(describe_items(items), c.items);
    }
}

TEST(Parser, DeclarationListKeepsAtRulesAndInvalidItems)
{
    // "{x} d: 2" is one invalid item: a bad item runs on to the next ";" or the end, so d is lost
    // with the block.
    EXPECT_EQ(describe_items(parse_declaration_list("a: 1; @x y; 5: z; b c; {x} d: 2")),
        "decl(a:1) at(x| y) invalid invalid invalid");
    EXPECT_EQ(describe_items(parse_declaration_list("@page { a: 1 } b: 2")), "at(page| |{ a: 1 }) decl(b:2)");
}

// "a:hover{x:y}" starts like a declaration but must come out as a rule, while "--x: {a} b" stays a
// declaration. A stray "}" here separates two declarations instead of joining a prelude.
TEST(Parser, BlockContentsWithNesting)
{
    const Case cases[] = {
        { "color: red; a:hover{x:y} b{}", "decl(color:red) rule(a:hover|{x:y}) rule(b|{})" },
        { "a:hover{x:y}", "rule(a:hover|{x:y})" },
        { "a: 1 } b: 2", "decl(a:1) decl(b:2)" },
        { "@media print { c: d } e: f", "at(media| print |{ c: d }) decl(e:f)" },
        { "--x: {a} b; c: d", "decl(--x:{a} b) decl(c:d)" },
        { ">p{a:b}", "rule(>p|{a:b})" },
        { "!; a: b", "invalid decl(a:b)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe_items(parse_block_contents_values(parse_component_value_list(c.text))), c.items);
    }
}

TEST(Parser, ComponentValuesGroupAndSerialize)
{
    std::vector<ComponentValue> values = parse_component_value_list("rgb(1,2,3) [a] f(1");
    ASSERT_EQ(values.size(), 5u);
    ASSERT_TRUE(values[0].if_function());
    EXPECT_EQ(values[0].if_function()->name, "rgb");
    // Commas are values too, so "1,2,3" holds five.
    EXPECT_EQ(values[0].if_function()->value.size(), 5u);
    EXPECT_TRUE(values[2].is_block(TokenKind::OpenSquare));
    // The unclosed "f(1" ends with the input, and it prints with its ")".
    EXPECT_EQ(component_values_to_string(values), "rgb(1,2,3) [a] f(1)");

    // A mismatched closing token is an ordinary token inside a block.
    values = parse_component_value_list("[a)b]");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].if_block()->value.size(), 3u);
    EXPECT_EQ(component_values_to_string(values), "[a)b]");
}

} // namespace
