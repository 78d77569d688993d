// The CSS parser: tokens grouped into component values (functions and simple blocks),
// rule lists, at-rules, qualified rules and declarations with "!important". It produces
// raw items; the style sheet converter (stylesheet.hpp) turns them into rules. Parsing
// never fails: what does not parse leaves an `Item::Invalid` or is skipped.
//
//   std::vector<Declaration> decls = parse_declaration_block("color: red !important");
//   std::vector<ComponentValue> values = parse_component_value_list(":is(a, b) > c");
//
// Functions and blocks nest at most `max_nesting` deep; deeper ones are matched without
// recursion and kept empty with `too_deep` set. A declaration holding one is dropped.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/web/css/token.hpp"

namespace hv::web::css {

// An at-rule: its name as written (without "@"), everything before its block or ";",
// and the contents of its {} block when it has one.
struct AtRule {
    std::string name;
    std::vector<ComponentValue> prelude;
    std::optional<std::vector<ComponentValue>> block;
    bool too_deep = false; // the block was opened past max_nesting and lost its contents

    friend bool operator==(const AtRule&, const AtRule&) = default;
};

// A qualified rule (normally a style rule): everything before its {} block, whitespace
// included, and the block's contents, still unparsed.
struct QualifiedRule {
    std::vector<ComponentValue> prelude;
    std::vector<ComponentValue> block;
    bool too_deep = false; // the block was opened past max_nesting and lost its contents

    friend bool operator==(const QualifiedRule&, const QualifiedRule&) = default;
};

// One raw item of a rule list, a declaration list or a block's contents.
struct Item {
    // A place where a declaration or qualified rule failed to parse.
    struct Invalid {
        friend bool operator==(const Invalid&, const Invalid&) = default;
    };

    std::variant<Declaration, AtRule, QualifiedRule, Invalid> value;

    const Declaration* if_declaration() const { return std::get_if<Declaration>(&value); }
    const AtRule* if_at_rule() const { return std::get_if<AtRule>(&value); }
    const QualifiedRule* if_qualified_rule() const { return std::get_if<QualifiedRule>(&value); }
    bool is_invalid() const { return std::holds_alternative<Invalid>(value); }

    friend bool operator==(const Item&, const Item&) = default;
};

// A cursor over component values that are already grouped (functions and blocks
// formed). Consuming moves the values out of the list, so a list may be read by one
// stream only; operations that may fail and be retried look ahead before they move.
class Stream {
public:
    explicit Stream(std::span<ComponentValue> values)
        : m_values(values)
    {
    }

    bool at_end() const { return m_pos >= m_values.size(); }
    const ComponentValue& peek() const { return m_values[m_pos]; }
    std::size_t pos() const { return m_pos; }
    void set_pos(std::size_t pos) { m_pos = pos; }
    void skip_whitespace();

    // The next value (precondition: not at the end).
    ComponentValue consume_component_value();
    // An at-rule (precondition: the next value is an at-keyword).
    AtRule consume_at_rule();
    std::optional<QualifiedRule> consume_qualified_rule(bool nested, bool stop_at_semicolon);
    std::vector<Item> consume_rule_list(bool top_level);
    std::optional<Declaration> consume_declaration(bool nested, bool stop_at_semicolon);
    // A declaration, or none with `pos` left wherever reading stopped (the caller goes
    // back): consume_declaration without skipping the remnants of a bad one.
    std::optional<Declaration> try_declaration(bool nested, bool stop_at_semicolon);
    void consume_bad_declaration_remnants(bool nested);

private:
    std::span<ComponentValue> m_values;
    std::size_t m_pos = 0;
};

// The tokens of the text, each as a component value (nothing grouped).
std::vector<ComponentValue> to_values(std::string_view text);

// Groups functions and blocks: the component values of a list of tokens (values that
// are already functions or blocks stay as they are). Nesting deeper than max_nesting
// is matched without recursion and left as an empty value with `too_deep` set.
std::vector<ComponentValue> group(std::vector<ComponentValue> values);

// The component values of the text, functions and blocks grouped, whitespace kept.
std::vector<ComponentValue> parse_component_value_list(std::string_view text);

// The top-level rule list of a style sheet.
std::vector<Item> parse_stylesheet_rules(std::string_view text);

// A list of declarations, at-rules and invalid items (style attributes, declaration-only
// blocks), by the declaration-list algorithm without nesting.
std::vector<Item> parse_declaration_list(std::string_view text);
std::vector<Item> parse_declaration_list_values(std::vector<ComponentValue> values);

// The declarations of a declaration list, in order; everything else dropped.
std::vector<Declaration> parse_declaration_block(std::string_view text);
std::vector<Declaration> declarations_only(std::vector<ComponentValue> values);

// The contents of a style rule's block, with nesting: declarations, nested qualified
// rules, at-rules and invalid items, flat and in source order.
std::vector<Item> parse_block_contents_values(std::vector<ComponentValue> values);

// Appends the value's CSS text: tokens as serialize_token writes them, functions and
// blocks with their brackets; nothing is inserted between values.
void serialize_component_value(const ComponentValue& value, std::string& out);
std::string component_values_to_string(std::span<const ComponentValue> values);

} // namespace hv::web::css
