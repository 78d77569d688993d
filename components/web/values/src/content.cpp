/*
 * Parses, stores and writes back the values for content, quotes and the two counter properties.
 * The parse functions turn tokens into a Specified value, the apply functions copy it into a
 * ComputedStyle, and the serialize functions turn the computed fields into text. A parser here
 * stops at the first component it can't use and leaves it unread, so noticing leftovers is the
 * caller's part. Both counter properties share one parser, one store step and one writer, and
 * differ only in the default number and the field.
 */
#include "hv/web/values/content.hpp"

#include "hv/base/ascii.hpp"
#include "hv/web/values/background.hpp"
#include "hv/web/values/keywords.hpp"
#include "hv/web/values/number.hpp"

namespace hv::web::values {

using style::ComputedStyle;
using style::ContentItem;

namespace {

// Item means one was appended, and NoItem that a keyword was consumed which adds nothing.
// NotRecognised means the parser was put back and the list ends there; Invalid fails the whole
// value, with no rewind.
enum class Outcome : std::uint8_t { Item, NoItem, NotRecognised, Invalid };

// A style after the comma of counter() or counters(), when one is written; then nothing
// but whitespace may remain.
bool counter_tail(Parser& args, ContentItem& item)
{
    // With no comma the item keeps the style it was built with. A comma commits to a style: if no
    // known keyword follows, the arguments are invalid.
    if (args.expect_token(css::TokenKind::Comma)) {
        auto style = parse::list_style_type_keyword(args);
        if (!style)
            return false;
        item.style = *style;
    }
    return args.only_whitespace_left();
}

// counter(), counters() or attr(); false when the arguments make the value invalid.
bool function_item(const css::ComponentValue::Function& f, const std::string& name, ContentItem& item)
{
    Parser args(f.value);
    if (name == "attr") {
        const css::ComponentValue* first = args.next_non_whitespace();
        const css::Token* t = first ? first->if_token() : nullptr;
        if (!t || t->kind != css::TokenKind::Ident)
            return false;
        item = ContentItem { ContentItem::Kind::Attr, t->text };
        return true;
    }
    auto counter = parse_custom_ident(args);
    if (!counter)
        return false;
    // Replaces the whole item, so it has to come before counter_tail sets the style.
    item = ContentItem { ContentItem::Kind::Counter, std::move(*counter) };
    // counters() also takes a separator string, read and not kept.
    if (name == "counters" && (!args.expect_token(css::TokenKind::Comma) || !args.expect_token(css::TokenKind::String)))
        return false;
    return counter_tail(args, item);
}

Outcome content_item(Parser& p, std::vector<ContentItem>& items)
{
    if (const css::Token* s = p.expect_token(css::TokenKind::String)) {
        items.push_back(ContentItem { ContentItem::Kind::String, s->text });
        return Outcome::Item;
    }
    // Tried before the function branch, which turns away each function name but its own three.
    if (auto url = p.expect_url()) {
        items.push_back(ContentItem { ContentItem::Kind::Url, std::move(*url) });
        return Outcome::Item;
    }
    std::size_t start = p.position();
    const css::ComponentValue* v = p.next_non_whitespace();
    if (!v) {
        p.restore(start);
        return Outcome::NotRecognised;
    }
    // An identifier that matches none of the words below falls out of this branch to the restore
    // at the end, so it ends the list without making the value invalid here.
    if (const css::Token* t = v->if_token(); t && t->kind == css::TokenKind::Ident) {
        std::string word = ascii::to_lower(t->text);
        if (word == "open-quote" || word == "close-quote") {
            items.push_back(ContentItem { word == "open-quote" ? ContentItem::Kind::OpenQuote : ContentItem::Kind::CloseQuote });
            return Outcome::Item;
        }
        if (word == "no-open-quote" || word == "no-close-quote")
            return Outcome::NoItem;
    } else if (const auto* f = v->if_function()) {
        std::string name = ascii::to_lower(f->name);
        if (name != "counter" && name != "counters" && name != "attr")
            return Outcome::Invalid;
        ContentItem item;
        if (!function_item(*f, name, item))
            return Outcome::Invalid;
        items.push_back(std::move(item));
        return Outcome::Item;
    }
    p.restore(start);
    return Outcome::NotRecognised;
}

// Accepts null, which is what next_non_whitespace gives at the end of the input.
bool is_integer_token(const css::ComponentValue* v)
{
    const css::Token* t = v ? v->if_token() : nullptr;
    return t && t->kind == css::TokenKind::Number && t->number.is_integer;
}

// A name as an identifier that reads back as the same one name.
std::string ident_text(const std::string& name) { return css::serialize_identifier(name); }

} // namespace

namespace parse {

std::optional<Specified> content(Parser& p)
{
    // 1. normal and none stand alone.
    if (p.expect_ident("normal"))
        return Specified { spec::Content { style::Content { style::Content::Kind::Normal, {} } } };
    if (p.expect_ident("none"))
        return Specified { spec::Content { style::Content { style::Content::Kind::None, {} } } };

    // 2. Items separated by whitespace, up to the first component that is none.
    std::vector<ContentItem> items;
    // Each pass that goes on has consumed a component, and the end of the input gives
    // NotRecognised, so the loop ends. An empty value leaves with no items and fails in step 3.
    for (;;) {
        Outcome outcome = content_item(p, items);
        if (outcome == Outcome::Invalid)
            return std::nullopt;
        if (outcome == Outcome::NotRecognised)
            break;
    }
    // 3. A value of only no-open-quote and no-close-quote gives nothing to show.
    if (items.empty())
        return std::nullopt;
    return Specified { spec::Content { style::Content { style::Content::Kind::Items, std::move(items) } } };
}

std::optional<Specified> quotes(Parser& p)
{
    // none is an empty list of pairs and auto a flag; they stay apart until apply::quotes.
    if (p.expect_ident("none"))
        return Specified { spec::Quotes {} };
    if (p.expect_ident("auto"))
        return Specified { spec::Quotes { true, {} } };
    spec::Quotes out;
    for (;;) {
        const css::Token* open = p.expect_token(css::TokenKind::String);
        if (!open)
            break;
        // Strings count only in pairs: "a" "b" gives one, while a third string without a partner
        // fails the whole value instead of being dropped.
        const css::Token* close = p.expect_token(css::TokenKind::String);
        if (!close)
            return std::nullopt;
        out.pairs.emplace_back(open->text, close->text);
    }
    if (out.pairs.empty())
        return std::nullopt;
    return Specified { std::move(out) };
}

std::optional<Specified> counters(Parser& p, std::int32_t default_value)
{
    if (p.expect_ident("none"))
        return Specified { spec::Counters {} };
    spec::Counters out;
    // With a default of 1, "a 2 b" gives a = 2 and b = 1. Entries keep their written order, and a
    // repeated name is added again, not merged.
    while (auto name = parse_custom_ident(p)) {
        std::int32_t value = default_value;
        // Taken after the name, so that a component which is not an integer, often the next name,
        // is put back without losing this one.
        std::size_t after_name = p.position();
        if (const css::ComponentValue* v = p.next_non_whitespace(); is_integer_token(v))
            value = sat_i32(round_div(v->if_token()->number.value, 1'000'000));
        else
            p.restore(after_name);
        out.counters.emplace_back(std::move(*name), value);
    }
    if (out.counters.empty())
        return std::nullopt;
    return Specified { std::move(out) };
}

// A name without a number starts at 0 here, and adds 1 in counter_increment.
std::optional<Specified> counter_reset(Parser& p) { return counters(p, 0); }
std::optional<Specified> counter_increment(Parser& p) { return counters(p, 1); }

} // namespace parse

namespace apply {

bool content(ComputedStyle& style, const Specified& v, const ComputeContext&)
{
    const auto* c = v.get<spec::Content>();
    if (!c)
        return false;
    style.content = c->value;
    return true;
}

bool quotes(ComputedStyle& style, const Specified& v, const ComputeContext&)
{
    const auto* q = v.get<spec::Quotes>();
    if (!q)
        return false;
    // auto takes the pairs of the initial style, so the computed value no longer tells that auto
    // was written. none stores an empty list, which content_row::quotes writes as "none".
    style.quotes = q->is_auto ? ComputedStyle::initial().quotes : q->pairs;
    return true;
}

// Replaces the whole list, so none, which parses to an empty one, clears the field. A value of
// another type returns false and leaves the field as it was.
static bool store_counters(std::vector<std::pair<std::string, std::int32_t>>& field, const Specified& v)
{
    const auto* c = v.get<spec::Counters>();
    if (!c)
        return false;
    field = c->counters;
    return true;
}

bool counter_reset(ComputedStyle& style, const Specified& v, const ComputeContext&) { return store_counters(style.counter_reset, v); }
bool counter_increment(ComputedStyle& style, const Specified& v, const ComputeContext&)
{
    return store_counters(style.counter_increment, v);
}

} // namespace apply

namespace serialize {

std::string content(const style::Content& value)
{
    using Kind = ContentItem::Kind;
    if (value.kind == style::Content::Kind::Normal)
        return "normal";
    if (value.kind == style::Content::Kind::None)
        return "none";
    std::string out;
    for (const ContentItem& item : value.items) {
        // An empty out marks the first item; this works because each kind below writes some text.
        if (!out.empty())
            out += ' ';
        switch (item.kind) {
        case Kind::String: out += quote(item.text); break;
        case Kind::Attr: out += "attr(" + ident_text(item.text) + ")"; break;
        case Kind::Counter:
            out += "counter(" + ident_text(item.text);
            // Decimal is left out, so such a counter named a is written counter(a), and other
            // styles follow after a comma.
            if (item.style != style::ListStyleType::Decimal)
                out += std::string(", ") + std::string(list_style_type(item.style));
            out += ')';
            break;
        case Kind::OpenQuote: out += "open-quote"; break;
        case Kind::CloseQuote: out += "close-quote"; break;
        case Kind::Url: out += "url(" + quote(item.text) + ")"; break;
        }
    }
    return out;
}

std::string counters(const std::vector<std::pair<std::string, std::int32_t>>& list)
{
    if (list.empty())
        return "none";
    std::string out;
    for (const auto& [name, value] : list) {
        if (!out.empty())
            out += ' ';
        // The number is written even when it equals a default. The defaults of the two properties
        // differ, and this way the text reads back the same under either.
        out += ident_text(name) + " " + std::to_string(value);
    }
    return out;
}

namespace content_row {

// The qualified name is needed: inside content_row a plain content would find this function first
// and hide the one that takes a style::Content. counters has no namesake here and can be called
// plainly.
std::string content(const ComputedStyle& s) { return serialize::content(s.content); }

std::string quotes(const ComputedStyle& s)
{
    if (s.quotes.empty())
        return "none";
    std::string out;
    for (const auto& [open, close] : s.quotes) {
        if (!out.empty())
            out += ' ';
        out += quote(open) + " " + quote(close);
    }
    return out;
}

std::string counter_reset(const ComputedStyle& s) { return counters(s.counter_reset); }
std::string counter_increment(const ComputedStyle& s) { return counters(s.counter_increment); }

} // namespace content_row

} // namespace serialize

} // namespace hv::web::values
