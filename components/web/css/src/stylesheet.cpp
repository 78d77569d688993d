/*
 * Converts CSS text into a tree of rules and later picks out the style rules that apply in a given
 * environment. parse_stylesheet splits the text into items and runs one Converter over them;
 * convert_items hands each item to the at-rule or style-rule conversion, and those come back to it
 * for their blocks. The converter's order counter, copy budget, layer stack and seen_rule flag are
 * shared by the whole recursion, so items have to be converted in source order. Media and supports
 * conditions are stored, not decided, during conversion; effective_style_rules tests them when it
 * walks the finished tree.
 */
#include "hv/web/css/stylesheet.hpp"

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"

namespace hv::web::css {

namespace {

// The limits start crossed, begin at the size and end at 0, so text holding nothing but whitespace
// gives an empty string. Offsets are in bytes: " a b " gives begin 1 and end 4.
std::string trim_white_space(std::string_view text)
{
    std::size_t begin = text.size(), end = 0;
    utf8::for_each(text, [&](char32_t c, std::size_t offset) {
        if (utf8::is_white_space(c))
            return;
        begin = std::min(begin, offset);
        end = offset + utf8::decode(text, offset).length;
    });
    return begin >= end ? std::string() : std::string(text.substr(begin, end - begin));
}

// The pointers refer to the caller's values and are good only while those stay in place.
std::vector<const ComponentValue*> non_space(std::span<const ComponentValue> values)
{
    std::vector<const ComponentValue*> out;
    for (const ComponentValue& v : values) {
        if (!v.is(TokenKind::Whitespace))
            out.push_back(&v);
    }
    return out;
}

// The URL a value gives: a string, a URL token, or url("...").
std::optional<std::string> url_of(const ComponentValue& value)
{
    if (const Token* t = value.if_token()) {
        if (t->kind == TokenKind::String || t->kind == TokenKind::Url)
            return t->text;
        return std::nullopt;
    }
    const auto* f = value.if_function();
    if (!f || !ascii::equal_ignoring_case(f->name, "url"))
        return std::nullopt;
    for (const ComponentValue& arg : f->value) {
        if (arg.is(TokenKind::Whitespace))
            continue;
        const Token* t = arg.if_token();
        if (t && t->kind == TokenKind::String)
            return t->text;
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::span<const ComponentValue>> pieces_at_commas(std::span<const ComponentValue> values) { return split_commas(values); }

// A layer name: identifiers joined by "." (whitespace ignored).
std::optional<std::string> layer_name(std::span<const ComponentValue> piece)
{
    std::vector<const ComponentValue*> values = non_space(piece);
    // Names and dots alternate, so a valid name has an odd number of values: "a.b" has three,
    // while "a." has two and is refused.
    if (values.empty() || values.size() % 2 == 0)
        return std::nullopt;
    std::string name;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i % 2 == 1) {
            if (!values[i]->is_delim('.'))
                return std::nullopt;
            name += '.';
            continue;
        }
        const Token* t = values[i]->if_token();
        if (!t || t->kind != TokenKind::Ident)
            return std::nullopt;
        name += t->text;
    }
    return name;
}

// One bad piece refuses the whole prelude. An empty prelude is a single empty piece and so gives
// nothing as well, which convert_layer takes, together with a check for emptiness, as an anonymous
// layer.
std::optional<std::vector<std::string>> layer_names(std::span<const ComponentValue> prelude)
{
    std::vector<std::string> names;
    for (std::span<const ComponentValue> piece : pieces_at_commas(prelude)) {
        auto name = layer_name(piece);
        if (!name)
            return std::nullopt;
        names.push_back(std::move(*name));
    }
    return names;
}

// Reads the URL, steps over layer and supports modifiers, and gives what is left to the media
// query parser. For "url(a.css) layer(x) screen" the media list is built from screen.
std::optional<Rule> read_import(std::span<const ComponentValue> prelude)
{
    std::size_t pos = 0;
    while (pos < prelude.size() && prelude[pos].is(TokenKind::Whitespace))
        ++pos;
    if (pos >= prelude.size())
        return std::nullopt;
    auto url = url_of(prelude[pos]);
    if (!url)
        return std::nullopt;
    ++pos;

    // The layer and supports modifiers are skipped.
    while (true) {
        std::size_t next = pos;
        while (next < prelude.size() && prelude[next].is(TokenKind::Whitespace))
            ++next;
        if (next >= prelude.size())
            break;
        const ComponentValue& v = prelude[next];
        const Token* t = v.if_token();
        const auto* f = v.if_function();
        bool modifier = (t && t->kind == TokenKind::Ident && ascii::equal_ignoring_case(t->text, "layer"))
            || (f && (ascii::equal_ignoring_case(f->name, "layer") || ascii::equal_ignoring_case(f->name, "supports")));
        if (!modifier)
            break;
        pos = next + 1;
    }
    return Rule { Rule::Import { std::move(*url), MediaQueryList::from_values(prelude.subspan(pos)) } };
}

// One value is the URL of the default namespace; two are a prefix and a URL. Any other shape gives
// no rule.
std::optional<Rule> read_namespace(std::span<const ComponentValue> prelude)
{
    std::vector<const ComponentValue*> values = non_space(prelude);
    if (values.size() == 1) {
        if (auto url = url_of(*values[0]))
            return Rule { Rule::Namespace { std::nullopt, std::move(*url) } };
    } else if (values.size() == 2) {
        const Token* prefix = values[0]->if_token();
        auto url = url_of(*values[1]);
        if (prefix && prefix->kind == TokenKind::Ident && url)
            return Rule { Rule::Namespace { prefix->text, std::move(*url) } };
    }
    return std::nullopt;
}

std::vector<std::string> page_selectors(std::span<const ComponentValue> prelude)
{
    std::vector<std::string> out;
    for (std::span<const ComponentValue> piece : pieces_at_commas(prelude)) {
        std::string text = trim_white_space(component_values_to_string(piece));
        if (!text.empty())
            out.push_back(std::move(text));
    }
    return out;
}

// A keyframe's selectors; none when a piece is empty or not a percentage, "from" or "to".
std::optional<std::vector<KeyframeSelector>> keyframe_selectors(std::span<const ComponentValue> prelude)
{
    std::vector<KeyframeSelector> out;
    bool valid = true;
    for (std::span<const ComponentValue> piece : pieces_at_commas(prelude)) {
        std::vector<const ComponentValue*> values = non_space(piece);
        const Token* t = values.size() == 1 ? values[0]->if_token() : nullptr;
        if (t && t->kind == TokenKind::Percentage)
            out.push_back({ KeyframeSelector::Kind::Percentage, t->number });
        else if (t && t->kind == TokenKind::Ident && ascii::equal_ignoring_case(t->text, "from"))
            out.push_back({ KeyframeSelector::Kind::From, {} });
        else if (t && t->kind == TokenKind::Ident && ascii::equal_ignoring_case(t->text, "to"))
            out.push_back({ KeyframeSelector::Kind::To, {} });
        else
            valid = false;
    }
    if (!valid)
        return std::nullopt;
    return out;
}

} // namespace

bool operator==(const Rule& a, const Rule& b)
{
    if (a.value.index() != b.value.index())
        return false;
    return std::visit(
        [&](const auto& x) {
            using R = std::decay_t<decltype(x)>;
            const R& y = std::get<R>(b.value);
            if constexpr (std::is_same_v<R, Rule::Style>)
                return x.order == y.order && x.selectors == y.selectors && x.declarations == y.declarations;
            else if constexpr (std::is_same_v<R, Rule::Media>)
                return x.queries == y.queries && x.rules == y.rules;
            else if constexpr (std::is_same_v<R, Rule::Import>)
                return x.url == y.url && x.media == y.media;
            else if constexpr (std::is_same_v<R, Rule::FontFace>)
                return x.declarations == y.declarations;
            else if constexpr (std::is_same_v<R, Rule::Keyframes>)
                return x.name == y.name && x.frames == y.frames;
            else if constexpr (std::is_same_v<R, Rule::Supports>)
                return x.condition == y.condition && x.rules == y.rules;
            else if constexpr (std::is_same_v<R, Rule::Layer>)
                return x.names == y.names && x.rules == y.rules;
            else if constexpr (std::is_same_v<R, Rule::Page>)
                return x.selectors == y.selectors && x.declarations == y.declarations;
            else if constexpr (std::is_same_v<R, Rule::Namespace>)
                return x.prefix == y.prefix && x.url == y.url;
            else
                return x.name == y.name && x.prelude == y.prelude && x.block == y.block;
        },
        a.value);
}

Converted<Stylesheet> parse_stylesheet(std::string_view text, bool origin, bool strict)
{
    // 1-2. The top-level items and a fresh converter.
    std::vector<Item> items = parse_stylesheet_rules(text);
    Converter converter(strict);

    // 3-4. One conversion of the whole list; in strict mode its first report fails it.
    std::vector<Rule> rules = HV_TRY(converter.convert_items(std::move(items), nullptr, true));

    // 5. The sheet.
    Stylesheet sheet;
    sheet.rules = std::move(rules);
    sheet.layers = std::move(converter.layers);
    sheet.unsupported = std::move(converter.unsupported);
    sheet.origin = origin;
    return sheet;
}

// This is where strict and lenient conversion part. The error returned in strict mode is passed up
// by HV_TRY to parse_stylesheet; in lenient mode the record is stored and success is returned, so
// the caller has to drop or keep the rule itself.
Converted<void> Converter::report(UnsupportedKind kind, std::string name, std::string detail)
{
    Unsupported record { kind, std::move(name), std::move(detail) };
    if (strict)
        return std::unexpected(std::move(record));
    unsupported.push_back(std::move(record));
    return {};
}

// Turns a run of declarations standing between or after nested rules into a style rule of its own
// with a copy of the parent's selectors. The size of that copy is charged to copy_budget, which is
// shared by the whole sheet, so repeated copying has a limit.
Converted<void> Converter::flush(std::vector<Declaration>& pending, const SelectorList& parent, std::vector<Rule>& out)
{
    if (pending.empty())
        return {};
    std::uint64_t cost = parent.size();
    // The run is cleared before reporting; otherwise lenient conversion would try the same
    // declarations again at the next flush.
    if (cost > copy_budget) {
        pending.clear();
        return report(UnsupportedKind::Selector, "&", std::string(nesting_too_large));
    }
    copy_budget -= cost;
    out.push_back(Rule { Rule::Style { next_order++, parent, std::move(pending) } });
    pending.clear();
    return {};
}

// parent is the selector list of the enclosing style rule, or null outside one. It decides whether
// bare declarations are kept: in ".a { @media print { color: red } }" the declaration becomes a
// rule for .a inside the media rule, while in a top-level "@media print { color: red }" it is
// dropped.
Converted<std::vector<Rule>> Converter::convert_items(std::vector<Item> items, const SelectorList* parent, bool top_level)
{
    std::vector<Rule> out;
    std::vector<Declaration> pending;
    for (Item& item : items) {
        // 1-2. Declarations wait for the enclosing style rule; invalid items are skipped.
        if (auto* declaration = std::get_if<Declaration>(&item.value)) {
            if (parent)
                pending.push_back(std::move(*declaration));
            continue;
        }
        if (item.is_invalid())
            continue;

        // 3. A rule first closes the run of declarations before it.
        if (parent)
            HV_TRY(flush(pending, *parent, out));
        if (auto* at_rule = std::get_if<AtRule>(&item.value)) {
            std::optional<Rule> rule = HV_TRY(convert_at_rule(std::move(*at_rule), parent, top_level));
            if (rule)
                out.push_back(std::move(*rule));
        } else {
            // Set before the conversion, so even a style rule refused for its selector ends the
            // part of the sheet where "@import" is accepted.
            seen_rule = true;
            HV_TRY(convert_style_rule(std::move(std::get<QualifiedRule>(item.value)), parent, out));
        }
    }

    // 5. Declarations after the last nested rule.
    if (parent)
        HV_TRY(flush(pending, *parent, out));
    return out;
}

Converted<std::vector<Rule>> Converter::convert_block(std::vector<ComponentValue> block, const SelectorList* parent)
{
    return convert_items(parse_block_contents_values(std::move(block)), parent, false);
}

Converted<std::optional<Rule>> Converter::convert_at_rule(AtRule rule, const SelectorList* parent, bool top_level)
{
    std::string name = ascii::to_lower(rule.name);
    // "-webkit-keyframes" is handled as "keyframes"; the 8 is the length of the prefix. Reports
    // still show rule.name as written.
    if (name.size() >= 8 && name.starts_with("-webkit-"))
        name.erase(0, 8);
    auto dropped = [] { return Converted<std::optional<Rule>>(std::nullopt); };
    bool needs_block = name == "media" || name == "supports" || name == "font-face" || name == "keyframes" || name == "page";
    // Later branches take *rule.block without testing it and depend on this check.
    if (needs_block && !rule.block)
        return dropped();

    // A block nested past the limit (or an unknown rule holding such nesting) goes with a
    // report.
    bool known = needs_block || name == "charset" || name == "import" || name == "namespace" || name == "layer";
    if (rule.too_deep || (!known && holds_too_deep(rule.prelude))) {
        HV_TRY(report(UnsupportedKind::AtRule, "@" + rule.name, std::string(nested_too_deeply)));
        return dropped();
    }

    if (name == "charset")
        return dropped();
    if (name == "import") {
        // "@charset", "@namespace" and "@layer" statements do not set seen_rule, so an import
        // after "@layer a;" is still read.
        if (!top_level || seen_rule || rule.block)
            return dropped();
        return read_import(rule.prelude);
    }
    if (name == "namespace") {
        if (!top_level)
            return dropped();
        return read_namespace(rule.prelude);
    }
    // Handled before seen_rule is set, because the statement form must leave it alone;
    // convert_layer sets it for the block form.
    if (name == "layer")
        return convert_layer(std::move(rule), parent);

    seen_rule = true;
    if (name == "media") {
        MediaQueryList queries = MediaQueryList::from_values(rule.prelude);
        std::vector<Rule> rules = HV_TRY(convert_block(std::move(*rule.block), parent));
        return Rule { Rule::Media { std::move(queries), std::move(rules) } };
    }
    if (name == "supports") {
        // A condition that cannot be parsed takes the whole block with it, and nothing inside is
        // converted. One that parses is kept unevaluated, and the block is converted whether or
        // not it will hold.
        auto condition = parse_supports_condition(rule.prelude);
        if (!condition) {
            std::string text = trim_white_space(component_values_to_string(rule.prelude));
            HV_TRY(report(UnsupportedKind::AtRule, "@supports", "invalid condition `" + text + "`"));
            return dropped();
        }
        std::vector<Rule> rules = HV_TRY(convert_block(std::move(*rule.block), parent));
        return Rule { Rule::Supports { std::move(*condition), std::move(rules) } };
    }
    if (name == "font-face")
        return Rule { Rule::FontFace { declarations_only(std::move(*rule.block)) } };
    if (name == "keyframes")
        return convert_keyframes(std::move(rule));
    if (name == "page") {
        std::vector<std::string> selectors = page_selectors(rule.prelude);
        return Rule { Rule::Page { std::move(selectors), declarations_only(std::move(*rule.block)) } };
    }

    // In lenient mode the unknown rule is both reported and kept with its prelude and block. The
    // report goes first because the next line moves the name away.
    HV_TRY(report(UnsupportedKind::AtRule, "@" + rule.name, "unknown at-rule"));
    return Rule { Rule::Unknown { std::move(rule.name), std::move(rule.prelude), std::move(rule.block) } };
}

std::optional<Rule> Converter::convert_keyframes(AtRule rule)
{
    std::vector<const ComponentValue*> prelude = non_space(rule.prelude);
    const Token* name = prelude.size() == 1 ? prelude[0]->if_token() : nullptr;
    // A keyframes rule without exactly one name, as an identifier or string, is dropped without a
    // report.
    if (!name || (name->kind != TokenKind::Ident && name->kind != TokenKind::String))
        return std::nullopt;
    Rule::Keyframes keyframes { name->text, {} };
    std::vector<ComponentValue> block = std::move(*rule.block);
    for (Item& item : Stream(block).consume_rule_list(false)) {
        auto* frame = std::get_if<QualifiedRule>(&item.value);
        if (!frame || frame->too_deep)
            continue;
        auto selectors = keyframe_selectors(frame->prelude);
        if (!selectors || selectors->empty())
            continue;
        keyframes.frames.push_back({ std::move(*selectors), declarations_only(std::move(frame->block)) });
    }
    return Rule { std::move(keyframes) };
}

// Handles both forms, the statement "@layer a, b;" and the block. Names are registered in the
// order they are met, and that fixes their positions in the sheet's layers.
Converted<std::optional<Rule>> Converter::convert_layer(AtRule rule, const SelectorList* parent)
{
    auto names = layer_names(rule.prelude);

    // 1. A statement registers its names.
    if (!rule.block) {
        if (!names)
            return std::nullopt;
        for (const std::string& n : *names)
            register_layer(n);
        return Rule { Rule::Layer { std::move(*names), {} } };
    }

    // 2. A block takes one name, or none for an anonymous layer.
    seen_rule = true;
    std::string name;
    if (names && names->size() == 1) {
        name = std::move(names->front());
    } else if (!names && non_space(rule.prelude).empty()) {
        // The running number gives every anonymous block a name of its own, "#anon1", then
        // "#anon2", so two of them do not merge into one layer.
        name = "#anon" + std::to_string(++anonymous_layers);
    } else {
        return std::nullopt;
    }

    // 3. Its rules, converted inside the layer.
    register_layer(name);
    // Pushed after registering, since register_layer puts the stack in front of the name itself.
    // While it is there, "@layer b" inside a registers "a.b".
    layer_stack.push_back(name);
    // HV_TRY would return before the pop, so the error is held until the stack is restored.
    auto rules = convert_block(std::move(*rule.block), parent);
    layer_stack.pop_back();
    if (!rules)
        return std::unexpected(std::move(rules.error()));
    return Rule { Rule::Layer { { std::move(name) }, std::move(*rules) } };
}

// Registers the full name and every outer layer before it. With "a" on the stack and "b.c" as the
// name, full is "a.b.c" and the cuts at 1, 3 and 5 add "a", "a.b" and "a.b.c" in that order.
void Converter::register_layer(std::string_view local_name)
{
    std::string full;
    for (const std::string& outer : layer_stack) {
        full += outer;
        full += '.';
    }
    full += local_name;
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        if (cut != full.size() && full[cut] != '.')
            continue;
        std::string prefix = full.substr(0, cut);
        if (m_registered.insert(prefix).second)
            layers.push_back(std::move(prefix));
    }
}

// Pushes the rule, then its nested rules after it in the same list, so out receives a flat run
// instead of a tree. A selector error or an exhausted budget drops the rule with everything nested
// in it.
Converted<void> Converter::convert_style_rule(QualifiedRule rule, const SelectorList* parent, std::vector<Rule>& out)
{
    // 1. The rule's text, for reports.
    auto text = [&] { return trim_white_space(component_values_to_string(rule.prelude)); };
    if (rule.too_deep)
        return report(UnsupportedKind::Selector, text(), std::string(nested_too_deeply));

    // 2. Selectors, with "&" resolved: against the parent, or to :scope at the top.
    SelectorList resolved;
    SelectorError error;
    bool failed = false;
    // The top level reads plain selectors; a nested rule reads relative ones, which may open with
    // a combinator as in "> .b".
    if (!parent) {
        auto list = parse_selector_list(std::span<const ComponentValue>(rule.prelude));
        if (!list)
            error = std::move(list.error()), failed = true;
        else if (list->contains_nesting())
            resolved = list->resolve_nesting(nullptr);
        else
            resolved = std::move(*list); // nothing to resolve: the copy would be equal
    } else {
        auto relative = parse_relative_list(rule.prelude, false);
        if (relative) {
            // Copies of the parent are counted against the sheet's budget first.
            std::uint64_t copies = 0;
            for (const RelativeSelector& r : *relative)
                copies += r.parent_copies();
            std::uint64_t parent_size = parent->size() + 1;
            // Dividing the budget avoids multiplying copies by parent_size before the product is
            // known to fit. With 10 left and a parent_size of 4, two copies pass and cost 8, and
            // three do not.
            if (copies > 0 && (copies > copy_budget / parent_size))
                return report(UnsupportedKind::Selector, text(), std::string(nesting_too_large));
            copy_budget -= copies * parent_size;
            for (const RelativeSelector& r : *relative)
                resolved.selectors.push_back(r.resolve_nesting(parent));
        } else {
            error = std::move(relative.error()), failed = true;
        }
    }
    if (failed)
        return report(UnsupportedKind::Selector, text(), std::string(name_of(error.kind)) + ": " + error.message);

    // 3. Pseudo-elements that are parsed but not rendered.
    for (const ComplexSelector& c : resolved.selectors) {
        // The rule itself is kept after this report; in strict mode conversion ends here.
        if (c.pseudo_element == PseudoElement::FirstLine || c.pseudo_element == PseudoElement::FirstLetter)
            HV_TRY(report(UnsupportedKind::Selector, std::string("::") + name_of(*c.pseudo_element), "pseudo-element parsed but not rendered"));
    }

    // 4. The block: its leading declarations are the rule's own; the rest is nested.
    std::vector<Item> items = parse_block_contents_values(std::move(rule.block));
    std::vector<Declaration> own;
    std::vector<Item> rest;
    for (Item& item : items) {
        if (item.is_invalid())
            continue;
        auto* declaration = std::get_if<Declaration>(&item.value);
        // Only declarations before the first nested item belong to the rule itself. In ".a {
        // color: red; .b {} top: 0 }" color is taken here, and top goes to rest and becomes a
        // later rule for .a through flush.
        if (declaration && rest.empty())
            own.push_back(std::move(*declaration));
        else
            rest.push_back(std::move(item));
    }

    // 5. The style rule.
    out.push_back(Rule { Rule::Style { next_order++, std::move(resolved), std::move(own) } });

    // 6. The nested rules, and declarations between them, after it, with the rule's
    //    selectors as their parent (`out` does not grow until they are converted).
    if (!rest.empty()) {
        const SelectorList& selectors = std::get<Rule::Style>(out.back().value).selectors;
        std::vector<Rule> nested = HV_TRY(convert_items(std::move(rest), &selectors, false));
        for (Rule& r : nested)
            out.push_back(std::move(r));
    }
    return {};
}

namespace {

using LayerIndex = std::map<std::string, std::size_t, std::less<>>;

// Goes through the tree in order and collects style rules with the position of the layer around
// them, or none outside layers. A media or supports rule that does not hold is skipped with
// everything inside it.
void walk(const Stylesheet& sheet, std::span<const Rule> list, const MediaEnvironment& environment, const SupportsTest& test,
    std::optional<std::size_t> layer, std::vector<std::string>& layer_names, const LayerIndex& index, std::vector<EffectiveStyleRule>& out)
{
    // Rule trees are as deep as the nesting the parser allows, so this recursion is bounded.
    for (const Rule& rule : list) {
        if (const auto* style = rule.as<Rule::Style>()) {
            // The entry points into the sheet, so it must not outlive the sheet's rules.
            out.push_back({ layer, &style->selectors, &style->declarations, style->order });
        } else if (const auto* media = rule.as<Rule::Media>()) {
            if (media->queries.matches(environment))
                walk(sheet, media->rules, environment, test, layer, layer_names, index, out);
        } else if (const auto* supports = rule.as<Rule::Supports>()) {
            if (supports->condition.evaluate(test))
                walk(sheet, supports->rules, environment, test, layer, layer_names, index, out);
        } else if (const auto* l = rule.as<Rule::Layer>(); l && !l->rules.empty()) {
            layer_names.push_back(l->names.empty() ? std::string() : l->names.front());
            // The path is joined with dots exactly as register_layer does it, because the index is
            // searched by that full name. "b.c" inside "a" looks up "a.b.c".
            std::string full;
            for (std::size_t i = 0; i < layer_names.size(); ++i) {
                if (i > 0)
                    full += '.';
                full += layer_names[i];
            }
            auto found = index.find(full);
            std::optional<std::size_t> position;
            if (found != index.end())
                position = found->second;
            // The inner position replaces the outer one for everything below, and the pop restores
            // the path for the next sibling.
            walk(sheet, l->rules, environment, test, position, layer_names, index, out);
            layer_names.pop_back();
        }
    }
}

} // namespace

// Results come in tree order, not sorted by layer; each entry carries its layer position and order
// number for the caller to rank by.
std::vector<EffectiveStyleRule> Stylesheet::effective_style_rules(const MediaEnvironment& environment, const SupportsTest& test) const
{
    std::vector<EffectiveStyleRule> out;
    std::vector<std::string> names;
    walk_rules(rules, environment, test, std::nullopt, names, out);
    return out;
}

void Stylesheet::walk_rules(std::span<const Rule> list, const MediaEnvironment& environment, const SupportsTest& test,
    std::optional<std::size_t> layer, std::vector<std::string>& layer_names, std::vector<EffectiveStyleRule>& out) const
{
    // The layer names are looked up in an index made once per walk.
    LayerIndex index;
    for (std::size_t i = 0; i < layers.size(); ++i)
        index.emplace(layers[i], i);
    walk(*this, list, environment, test, layer, layer_names, index, out);
}

// Only the top-level list needs searching, since conversion drops an "@import" found inside a
// block. The media condition is returned as text and not tested.
std::vector<std::pair<std::string, std::string>> Stylesheet::imports() const
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const Rule& rule : rules) {
        if (const auto* import = rule.as<Rule::Import>())
            out.emplace_back(import->url, import->media.to_string());
    }
    return out;
}

} // namespace hv::web::css
