// Selector matching and var() substitution on the shapes that blow up when done
// naively: a long descendant chain and :has() inside :is() over 1,000 nested divs, and
// 40 custom properties that each double the one before (goal: each well under a
// second). MatchPage matches 500 rules against a 1,000-element page with the ancestor
// filter, as a styling run does.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "hv/web/css/dependencies.hpp"
#include "hv/web/css/matching.hpp"
#include "hv/web/css/parser.hpp"
#include "hv/web/html/parser.hpp"
#include "hv/web/style/declarations.hpp"

namespace {

using namespace hv::web;

dom::Document nested_divs(int depth, const char* leaf)
{
    dom::Document doc = html::parse_with_options("<body></body>", {});
    dom::NodeId at = *doc.body();
    for (int i = 0; i < depth; ++i) {
        dom::NodeId div = doc.create(dom::NodeKind::html("div"));
        doc.insert_before(at, div);
        at = div;
    }
    doc.insert_before(at, doc.create(dom::NodeKind::html(leaf)));
    return doc;
}

// Matches the list against every element of the document with one context; returns
// how many matched.
int match_all(const dom::Document& doc, const css::SelectorList& list)
{
    css::MatchContext context;
    int matched = 0;
    for (dom::NodeId node : doc.descendants(0)) {
        if (!doc.node(node).kind.if_element())
            continue;
        for (const css::ComplexSelector& s : list.selectors) {
            if (css::match_from(doc, node, s, s.compounds.size() - 1, context)) {
                ++matched;
                break;
            }
        }
    }
    return matched;
}

// Matches the selectors against every element of `depth` nested divs around `leaf`.
void match_nested(benchmark::State& state, const char* leaf, const char* selectors)
{
    dom::Document doc = nested_divs(1000, leaf);
    auto list = css::parse_selector_list(selectors);
    int matched = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(matched = match_all(doc, *list));
    state.counters["matched"] = matched;
}

void DescendantChain(benchmark::State& state)
{
    match_nested(state, "p",
        "div div div div div div div div div div p, section div div div div div div div div div div p, "
        "section div div div div div div div div div div div, body > div div div div div div div div div div div");
}
BENCHMARK(DescendantChain)->Unit(benchmark::kMillisecond);

void HasInsideIs(benchmark::State& state)
{
    match_nested(state, "span", "div:is(:has(div span)) div:is(:has(span)) div, :is(:has(b div)) div, :is(:has(div div b)) div div");
}
BENCHMARK(HasInsideIs)->Unit(benchmark::kMillisecond);

// Selectors that match nothing climb every ancestor of every element.
void HasInsideIsFailing(benchmark::State& state)
{
    match_nested(state, "span", ":is(:has(b div)) div, :is(:has(div div b)) div div");
}
BENCHMARK(HasInsideIsFailing)->Unit(benchmark::kMillisecond);

// `.c1 *` over a 20,000-deep chain of divs whose top one is .c1: every element's left
// part matches far up. A fresh context remembers per element what its ancestors match
// (Remembered); a context whose memory is full walks every ancestor chain (Walked), as
// matching did before.
void deep_chain(benchmark::State& state, bool walked)
{
    dom::Document doc = html::parse_with_options("<body></body>", {});
    dom::NodeId at = *doc.body();
    for (int i = 0; i < 20000; ++i) {
        std::vector<dom::Attribute> attrs;
        if (i == 0)
            attrs.push_back({ "class", "c1" });
        dom::NodeId div = doc.create(dom::NodeKind::html("div", attrs));
        doc.insert_before(at, div);
        at = div;
    }
    auto list = css::parse_selector_list(".c1 *");
    int matched = 0;
    for (auto _ : state) {
        css::MatchContext context;
        if (walked) {
            state.PauseTiming();
            for (std::uint64_t i = 0; i < css::MatchContext::Cache::reach_limit; ++i)
                context.cache.reach.emplace(std::make_pair(nullptr, i), false);
            state.ResumeTiming();
        }
        for (dom::NodeId node : doc.descendants(0))
            matched = doc.node(node).kind.if_element() && css::match_from(doc, node, list->selectors[0], 1, context) ? matched + 1 : matched;
        benchmark::DoNotOptimize(matched);
        state.PauseTiming();
        context = {};
        state.ResumeTiming();
    }
    state.counters["matched"] = double(matched) / double(state.iterations());
}

void DeepChainRemembered(benchmark::State& state) { deep_chain(state, false); }
BENCHMARK(DeepChainRemembered)->Unit(benchmark::kMillisecond);

void DeepChainWalked(benchmark::State& state) { deep_chain(state, true); }
BENCHMARK(DeepChainWalked)->Unit(benchmark::kMillisecond)->Iterations(1);

void DoublingCustomProperties(benchmark::State& state)
{
    style::CustomProperties declared;
    declared["--v00"] = css::parse_declaration_block("--x: x").at(0).value;
    for (int i = 1; i <= 40; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "--v%02d: var(--v%02d) var(--v%02d)", i, i - 1, i - 1);
        css::Declaration d = css::parse_declaration_block(text).at(0);
        declared[d.name] = d.value;
    }
    for (auto _ : state) {
        style::CustomResolution resolution { declared, {}, {}, {} };
        for (const auto& [name, value] : declared)
            style::resolve_one(name, resolution);
        benchmark::DoNotOptimize(resolution.memo);
    }
}
BENCHMARK(DoublingCustomProperties)->Unit(benchmark::kMillisecond);

// A page of 1,000 elements (sections of lists and paragraphs with classes, ids and
// attributes) and 500 rules of class, id, descendant, child, attribute, :hover and nth
// selectors, all generated from fixed counters.
void MatchPage(benchmark::State& state)
{
    std::string html = "<body>";
    int elements = 1;
    for (int s = 0; elements < 1000; ++s) {
        html += "<section id=s" + std::to_string(s) + " class='c" + std::to_string(s % 7) + "'><ul>";
        elements += 2;
        for (int i = 0; i < 8 && elements < 1000; ++i, elements += 3)
            html += "<li class='item i" + std::to_string(i) + "' data-k=" + std::to_string(i % 3) + "><a href=#x>t</a><p>x</p></li>";
        html += "</ul></section>";
    }
    dom::Document doc = html::parse_with_options(html, {});
    std::string rules;
    const char* shapes[] = { ".c%d .item", "#s%d > ul", "section.c%d li:nth-child(2n+1)", "[data-k='%d'] a", "li.i%d:hover p",
        ".c%d ul > li + li", "ul li.i%d a", "section#s%d p" };
    std::vector<css::ComplexSelector> selectors;
    for (int r = 0; r < 500; ++r) {
        char text[96];
        std::snprintf(text, sizeof text, shapes[r % 8], r % 11);
        selectors.push_back(css::parse_selector_list(text)->selectors.at(0));
    }
    std::vector<std::uint64_t> requirements;
    for (const auto& s : selectors)
        requirements.push_back(css::ancestor_requirements(s));

    std::int64_t matched = 0;
    for (auto _ : state) {
        css::MatchContext context;
        matched = 0;
        // Walk in tree order, keeping the ancestor keys of each open element.
        std::vector<std::pair<dom::NodeId, css::AncestorKeys>> open;
        for (dom::NodeId node : doc.descendants(0)) {
            if (!doc.node(node).kind.if_element())
                continue;
            const auto parent = doc.node(node).parent;
            while (!open.empty() && open.back().first != *parent)
                open.pop_back();
            css::AncestorKeys keys = open.empty() ? css::AncestorKeys::of(doc, node) : open.back().second.under(doc, *parent);
            for (std::size_t r = 0; r < selectors.size(); ++r) {
                if ((requirements[r] & ~keys.mask) == 0 && css::match_from(doc, node, selectors[r], selectors[r].compounds.size() - 1, context))
                    ++matched;
            }
            open.emplace_back(node, std::move(keys));
        }
    }
    state.counters["matches"] = static_cast<double>(matched);
    state.counters["elements"] = elements;
}
BENCHMARK(MatchPage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
