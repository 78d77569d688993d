// CSS property values: a declaration parsed into its declared value, computed into a style
// and written back as text, the work the cascade and the style interfaces do per
// declaration; a long calc() evaluated; shorthands expanded into their longhands; and a
// grid track list of many repeat() groups computed up to its cap. Counters are declarations
// (or evaluations) per second.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "hv/web/css/parser.hpp"
#include "hv/web/values/expand.hpp"
#include "hv/web/values/grid.hpp"
#include "hv/web/values/longhands.hpp"

namespace {

using namespace hv::web;

// Only longhand names belong here: ParseApplySerialize looks each one up with longhand_id and
// dereferences the answer, so a shorthand such as margin has no place in the table. Each value
// must also parse, since the timed loop dereferences that result too.
const char* const declarations[] = { "margin-top: 10px", "margin-left: auto", "padding-top: 1.5em", "width: calc(100% - 2rem)",
    "max-width: 960px", "height: min(50vh, 400px)", "border-top-width: thin", "border-top-style: solid",
    "border-top-color: rgba(0, 0, 0, .125)", "border-top-left-radius: .375rem", "color: #212529", "background-color: hsl(210 17% 98%)",
    "opacity: .65", "flex-grow: 1", "order: 2", "z-index: 1000", "outline-offset: -2px", "row-gap: 1rem",
    "color: color-mix(in srgb, currentcolor 50%, transparent)", "aspect-ratio: 16 / 9" };

// Splitting the text into component values happens once, before timing. An iteration then takes
// the 20 stored declarations through parse_longhand, the longhand's applier and serialize, all
// against one style.
void ParseApplySerialize(benchmark::State& state)
{
    struct Parsed {
        values::LonghandId id;
        std::string name;
        std::vector<css::ComponentValue> value;
    };
    std::vector<Parsed> parsed;
    // The reference is not const so that the component values can be moved out of the temporary
    // block, while the name is copied.
    for (const char* text : declarations)
        for (css::Declaration& d : css::parse_declaration_block(text))
            parsed.push_back({ *values::longhand_id(values::normalize_property_name(d.name)), d.name, std::move(d.value) });
    // The context keeps a pointer to this style, so it has to outlive the loop.
    style::ComputedStyle parent = style::ComputedStyle::initial();
    values::ComputeContext context;
    context.parent = &parent;
    for (auto _ : state) {
        // A fresh style per iteration keeps earlier results out. Within an iteration the
        // declarations build on each other: color occurs twice, and the second is applied over the
        // first.
        style::ComputedStyle s = style::ComputedStyle::initial();
        std::size_t length = 0;
        for (const Parsed& p : parsed) {
            auto v = values::parse_longhand(p.id, p.value);
            values::LONGHANDS[p.id].applier(s, *v, context);
            // Adding up the text lengths gives the serialized strings a use, so the work cannot be
            // dropped as dead.
            length += s.serialize(p.name)->size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * parsed.size()));
}
BENCHMARK(ParseApplySerialize);

// The expression is parsed once, and the loop times only the evaluation of the finished tree.
void EvaluateCalc(benchmark::State& state)
{
    std::string text = "calc(";
    // Each piece ends in a plus sign, so the last one joins the clamp() that follows: 100 repeated
    // terms and the clamp make 101 summands.
    for (int i = 0; i < 100; ++i)
        text += "(1px + 2% * 3) / 2 + ";
    text += "clamp(1px, 50%, 10em))";
    auto values_list = css::parse_component_value_list(text);
    values::Parser p(values_list);
    auto tree = values::parse_math_function(p);
    values::LengthContext context;
    for (auto _ : state) {
        auto v = tree->eval(context);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(EvaluateCalc);

// Values are turned into component values up front, so the loop measures expansion alone. The 12
// entries range from a simple pair of margins to layered backgrounds, font lists and grid
// templates with named lines and areas.
void ExpandShorthands(benchmark::State& state)
{
    const char* const shorthands[][2] = { { "margin", "0 auto" }, { "padding", ".5rem 1rem" }, { "border", "1px solid #dee2e6" },
        { "border-radius", ".25rem / .5rem" }, { "font", "italic bold 1rem/1.5 system-ui, sans-serif" }, { "flex", "1 1 auto" },
        { "background", "url(a.png) center / cover no-repeat, #fff" }, { "transition", "color .15s ease-in-out, opacity .3s" },
        { "grid-template", "[top] 'a a' 40px [mid] 'b c' / 1fr 2fr" }, { "grid-area", "1 / 2 / 3 / 4" }, { "place-items", "center" },
        { "margin-inline", "1px 2px" } };
    std::vector<std::pair<std::string, std::vector<css::ComponentValue>>> parsed;
    for (const auto& [name, value] : shorthands)
        parsed.emplace_back(name, css::parse_component_value_list(value));
    for (auto _ : state) {
        std::size_t pairs = 0;
        // Each shorthand must expand successfully, because the result is dereferenced for its
        // size.
        for (const auto& [name, value] : parsed)
            pairs += values::shorthands::expand(name, value, false)->size();
        benchmark::DoNotOptimize(pairs);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * parsed.size()));
}
BENCHMARK(ExpandShorthands);

// 200 groups of repeat(100, [a b] 1px): the list is full after half of them.
void CappedTrackList(benchmark::State& state)
{
    std::string text;
    // The groups ask for 200 * 100 = 20,000 tracks, so the cap is reached with half the input
    // still to come.
    for (int i = 0; i < 200; ++i)
        text += "repeat(100, [a b] 1px) ";
    auto values_list = css::parse_component_value_list(text);
    auto declared = values::parse_longhand(*values::longhand_id("grid-template-columns"), values_list);
    // This refers into the declared value, which must therefore stay alive through the loop.
    const auto& entries = declared->get<values::spec::TrackEntries>()->entries;
    values::LengthContext context;
    for (auto _ : state) {
        auto list = values::apply::compute_track_list(entries, context);
        benchmark::DoNotOptimize(list);
    }
    // One item is one whole track list, not one track.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(CappedTrackList);

} // namespace

BENCHMARK_MAIN();
