// The cascade: a full styling run of a 1,000-element page with 500 author rules (class,
// id, descendant, child, attribute, :hover and nth selectors, 3 to 8 declarations each),
// engine build included, reported per element against the goal of 10 us; and a state
// restyle after one hover change.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "hv/web/html/parser.hpp"
#include "hv/web/style/engine.hpp"

namespace {

using namespace hv::web;

constexpr int element_goal = 1000;

// A page of nested sections, lists and paragraphs: exactly 1,000 elements in all.
std::string page_html()
{
    std::string html = "<!doctype html><html><head><title>t</title></head><body>";
    int elements = 5; // html, head, title, body, and the main div below
    html += "<div id=main class='c0 wrap'>";
    int n = 0;
    while (elements < element_goal) {
        int k = n++;
        if (elements + 6 <= element_goal) {
            html += "<section class='c" + std::to_string(k % 40) + "' id=s" + std::to_string(k) + " data-k=" + std::to_string(k % 7)
                + "><h2 class=c" + std::to_string((k + 3) % 40) + ">h</h2><ul><li class=c" + std::to_string((k + 5) % 40)
                + ">a</li><li>b <a href='/x" + std::to_string(k) + "'>l</a></li></ul></section>";
            elements += 6;
        } else {
            html += "<p class=c" + std::to_string(k % 40) + ">p</p>";
            elements += 1;
        }
    }
    return html + "</div></body></html>";
}

// 500 rules over the page's names, chosen by a fixed sequence.
std::string page_css()
{
    static const char* const properties[] = { "color: red", "margin-top: 2px", "padding-left: 1em", "font-size: 14px",
        "background-color: #eee", "border-top: 1px solid blue", "display: block", "width: 50%", "line-height: 1.4",
        "text-align: center", "font-weight: bold", "opacity: 0.5" };
    std::string css;
    std::uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 33);
    };
    for (int i = 0; i < 500; ++i) {
        std::string c = "c" + std::to_string(next() % 40);
        std::string d = "c" + std::to_string(next() % 40);
        switch (i % 8) {
        case 0: css += "." + c; break;
        case 1: css += "#s" + std::to_string(next() % 160); break;
        case 2: css += "." + c + " li"; break;
        case 3: css += "section." + c + " > h2"; break;
        case 4: css += "[data-k=\"" + std::to_string(next() % 7) + "\"] ." + d; break;
        case 5: css += "." + c + ":hover"; break;
        case 6: css += "li:nth-child(" + std::to_string(next() % 3 + 1) + "n+1)"; break;
        default: css += "#main ." + c + " a"; break;
        }
        css += " {";
        int count = 3 + static_cast<int>(next() % 6);
        for (int j = 0; j < count; ++j)
            css += " " + std::string(properties[next() % 12]) + ";";
        css += " }\n";
    }
    return css;
}

// The page, its sheet and the environment, built once per benchmark.
struct Page {
    dom::Document doc = html::parse_with_options(page_html(), {});
    std::vector<css::Stylesheet> sheets { *css::parse_stylesheet(page_css(), true, false) };
    css::MediaEnvironment environment { .width = 1024, .height = 768 };
    css::MatchContext context;
};

void BM_CascadePage(benchmark::State& state)
{
    Page page;
    std::size_t elements = 0;
    for (dom::NodeId n : page.doc.descendants(0))
        elements += page.doc.node(n).kind.if_element() != nullptr;
    for (auto _ : state) {
        auto styles = style::cascade(page.doc, page.sheets, page.environment, page.context, false);
        benchmark::DoNotOptimize(styles);
        // Releasing the caller's result is not part of the cascade.
        state.PauseTiming();
        styles = std::unexpected(Unsupported {});
        state.ResumeTiming();
    }
    state.counters["elements"] = static_cast<double>(elements);
    // Seconds per element (printed with an SI prefix: "5u" is 5 us; the goal is 10u).
    state.counters["per_element"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(elements), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CascadePage)->Unit(benchmark::kMillisecond);

void BM_RestyleStateAfterHover(benchmark::State& state)
{
    Page page;
    auto styles = style::cascade(page.doc, page.sheets, page.environment, page.context, false);
    dom::NodeId a = page.doc.by_id("s10")[0], b = page.doc.by_id("s11")[0];
    bool on_a = false;
    for (auto _ : state) {
        std::vector<dom::NodeId> changed(page.context.hover.begin(), page.context.hover.end());
        page.context.hover = css::inclusive_ancestors(page.doc, on_a ? b : a);
        on_a = !on_a;
        changed.insert(changed.end(), page.context.hover.begin(), page.context.hover.end());
        auto done = style::restyle_state(page.doc, *styles, changed, page.sheets, page.environment, page.context, false);
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(BM_RestyleStateAfterHover)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
