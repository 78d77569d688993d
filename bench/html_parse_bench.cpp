// The HTML parser on what pages hold and on what an attacker sends. A 1 MB page of
// typical markup built here deterministically (nested blocks, tables, lists,
// attributes, character references, inline script and style), to parse at 50 MB/s or
// more; and three hostile inputs, each to parse in well under a second: 200,000
// nested divs followed by 200,000 p end tags, 80,000 b start tags with distinct
// attributes, and 50,000 table cells holding unclosed links.
#include <string>

#include <benchmark/benchmark.h>

#include "hv/web/html/parser.hpp"

namespace {

std::string typical_page(std::size_t size)
{
    std::string page = "<!DOCTYPE html>\n<html lang=en><head><meta charset=utf-8><title>Catalogue &amp; prices</title>"
                       "<style>body { margin: 0 } .card > p { color: #333 }</style>"
                       "<script>var items = []; function add(a, b) { return a < b ? a : b; }</script></head>\n<body>\n";
    for (std::size_t i = 0; page.size() < size; ++i) {
        const std::string n = std::to_string(i);
        page += "<section class=\"card wide\" id=\"s" + n + "\" data-index=" + n + ">\n  <header><h2>Item " + n
            + " &mdash; details</h2></header>\n  <div class=body><p>Paragraph " + n
            + " says &quot;hello&quot; &amp; more text, with <a href=\"/item/" + n + "?a=1&amp;b=2\" title='Item'>a link</a>"
            + " and <b>bold</b>, <em>emphasis</em> &copy; 2024.</p>\n    <ul><li>one<li>two &lt; three<li>four</ul>\n"
            + "    <table class=grid><thead><tr><th>Name<th>Price</tr></thead><tbody><tr><td>Widget " + n
            + "<td>&#36;" + n + ".00</tr><tr><td>Gadget<td>&#x20AC;3</tr></tbody></table>\n"
            + "    <img src=\"/i/" + n + ".png\" alt=\"picture\"><br><input type=text name=q value=\"\">\n"
            + "  </div>\n  <script>items.push(" + n + "); if (items.length > 3 && true) { add(1, 2); }</script>\n"
            + "</section>\n";
    }
    page += "</body></html>\n";
    return page;
}

std::string repeat(std::string_view text, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

void run_parse(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        auto document = hv::web::html::parse_with_options(text, {});
        benchmark::DoNotOptimize(document.nodes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["input_bytes"] = static_cast<double>(text.size());
}

void ParseTypicalPage(benchmark::State& state) { run_parse(state, typical_page(1 << 20)); }
BENCHMARK(ParseTypicalPage)->Unit(benchmark::kMillisecond);

void ParseDeepDivs(benchmark::State& state) { run_parse(state, repeat("<div>", 200000) + repeat("</p>", 200000)); }
BENCHMARK(ParseDeepDivs)->Unit(benchmark::kMillisecond);

void ParseDistinctBolds(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 80000; ++i)
        text += "<b id=" + std::to_string(i) + ">";
    run_parse(state, text);
}
BENCHMARK(ParseDistinctBolds)->Unit(benchmark::kMillisecond);

void ParseCellsOfLinks(benchmark::State& state)
{
    run_parse(state, "<table><tr>" + repeat("<td><a href=#>x", 50000) + "</table>");
}
BENCHMARK(ParseCellsOfLinks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
