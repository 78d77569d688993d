// Building the engine of one run: the layer order, the rules in effect of every sheet
// with their declarations parsed once, the rule indexes, the merged selector
// dependencies, and the @font-face and @keyframes rules.
#include "hv/web/style/engine.hpp"

#include <algorithm>

#include "hv/web/style/fonts.hpp"
#include "hv/web/style/ua.hpp"
#include "hv/web/values/color.hpp"
#include "hv/web/values/number.hpp"

namespace hv::web::style {

namespace {

std::int32_t to_units(std::int32_t px) { return values::sat_i32(static_cast<values::i128>(px) * 64); }

std::optional<Target> target_of(const css::ComplexSelector& selector)
{
    if (!selector.pseudo_element)
        return Target::Element;
    switch (*selector.pseudo_element) {
    case css::PseudoElement::Before: return Target::Before;
    case css::PseudoElement::After: return Target::After;
    case css::PseudoElement::Marker: return Target::Marker;
    case css::PseudoElement::Placeholder: return Target::Placeholder;
    default: return std::nullopt;
    }
}

} // namespace

void Engine::record(Unsupported report)
{
    if (reported.emplace(report.kind, report.name, report.detail).second)
        unsupported.push_back(std::move(report));
}

void Engine::collect_at_rules(std::span<const css::Rule> rules, const css::MediaEnvironment& environment)
{
    for (const css::Rule& rule : rules) {
        if (const auto* media = rule.as<css::Rule::Media>()) {
            if (media->queries.matches(environment))
                collect_at_rules(media->rules, environment);
        } else if (const auto* supports = rule.as<css::Rule::Supports>()) {
            // The condition holds for at-rules as it does for style rules.
            if (supports->condition.evaluate(is_supported_declaration))
                collect_at_rules(supports->rules, environment);
        } else if (const auto* layer = rule.as<css::Rule::Layer>()) {
            collect_at_rules(layer->rules, environment);
        } else if (const auto* face = rule.as<css::Rule::FontFace>()) {
            if (auto record = fonts::font_face(face->declarations))
                font_faces.push_back(std::move(*record));
        } else if (const auto* frames = rule.as<css::Rule::Keyframes>()) {
            keyframes.insert_or_assign(frames->name, frames->frames);
        }
    }
}

Styled<Engine> Engine::build(const dom::Document& document, std::span<const css::Stylesheet> sheets,
    const css::MediaEnvironment& environment, const css::MatchContext& context, bool strict)
{
    // 1. An empty engine for this document and context. What an earlier run cached in
    // the context may refer to selectors that are gone or to a document since changed.
    Engine engine;
    engine.document = &document;
    engine.context = &context;
    context.cache = {};
    engine.strict = strict;
    engine.quirks = document.quirks == dom::QuirksMode::Quirks;
    engine.metric_compatible_fonts = environment.metric_compatible_fonts;
    engine.viewport_width = to_units(environment.width);
    engine.viewport_height = to_units(environment.height);

    // 2. The default text colour from the body's text attribute.
    if (auto body = document.body())
        if (auto text = document.attr(*body, "text"))
            if (auto color = values::parse_legacy_color(*text))
                engine.text_color = *color;

    // 3. The layer order: the author sheets' layer names, first mention first.
    std::map<std::string, std::uint64_t, std::less<>> layer_numbers;
    for (const css::Stylesheet& sheet : sheets)
        for (const std::string& name : sheet.layers)
            layer_numbers.try_emplace(name, layer_numbers.size());
    engine.layer_count = layer_numbers.size();

    // 4. The sheets in cascade order.
    std::vector<const css::Stylesheet*> list { &sheet() };
    if (engine.quirks)
        list.push_back(&quirks_sheet());
    for (const css::Stylesheet& s : sheets)
        list.push_back(&s);

    // 5. Each sheet in turn.
    std::uint32_t counter = 0;
    const css::SupportsTest test = is_supported_declaration;
    for (const css::Stylesheet* s : list) {
        for (const Unsupported& report : s->unsupported)
            engine.record(report);
        engine.collect_at_rules(s->rules, environment);
        bool sheet_strict = strict && s->origin;

        for (const css::EffectiveStyleRule& rule : s->effective_style_rules(environment, test)) {
            // The rule's layer in the document-wide order.
            std::optional<std::uint64_t> layer;
            if (rule.layer && *rule.layer < s->layers.size()) {
                auto it = layer_numbers.find(s->layers[*rule.layer]);
                if (it != layer_numbers.end())
                    layer = it->second;
            }

            // Its declarations, parsed once.
            auto block = std::make_shared<ParsedBlock>();
            block->reserve(rule.declarations->size());
            for (const css::Declaration& d : *rule.declarations) {
                auto parsed = parse_declaration(d);
                if (parsed) {
                    block->emplace_back(std::move(*parsed), d.important);
                    continue;
                }
                if (sheet_strict)
                    return std::unexpected(std::move(parsed.error()));
                engine.record(std::move(parsed.error()));
                block->emplace_back(ParsedDecl { ParsedDecl::Skipped {} }, d.important);
            }
            SharedBlock shared = std::move(block);
            std::uint32_t order = ++counter;

            // Each selector goes to the index of its target.
            for (const css::ComplexSelector& selector : rule.selectors->selectors) {
                auto target = target_of(selector);
                if (!target) {
                    auto element = *selector.pseudo_element;
                    if (element == css::PseudoElement::Selection)
                        continue;
                    Unsupported report { UnsupportedKind::Selector, std::string("::") + css::name_of(element), selector.to_string() };
                    if (strict)
                        return std::unexpected(std::move(report));
                    engine.record(std::move(report));
                    continue;
                }
                engine.deps.merge(selector.dependencies());
                RuleData data { layer, shared, selector.specificity(), order, s->origin };
                engine.indexes[static_cast<std::size_t>(*target)].add(std::move(data), selector, css::ancestor_requirements(selector));
            }
        }
    }
    return engine;
}

} // namespace hv::web::style
