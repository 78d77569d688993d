// The HTML parser on what pages hold and on what an attacker sends. A 1 MB page of
// typical markup built here deterministically (nested blocks, tables, lists,
// attributes, character references, inline script and style), to parse at 50 MB/s or
// more (its counters give the tags per kilobyte); and three hostile inputs, each to parse in well under a second: 200,000
// nested divs followed by 200,000 p end tags, 80,000 b start tags with distinct
// attributes, and 50,000 table cells holding unclosed links.
#include <algorithm>
#include <string>

#include <benchmark/benchmark.h>

#include "hv/web/html/parser.hpp"

namespace {

// A page shaped like common sites: a head with a style sheet, then sections of
// prose with inline markup and character references, lists, a small table, an image
// and a form field, and every few sections an inline script. About one tag per 40
// bytes; text, scripts and styles make up roughly half of the bytes.
std::string typical_page(std::size_t size)
{
    std::string page = "<!DOCTYPE html>\n<html lang=en><head><meta charset=utf-8><title>Catalogue &amp; prices</title>\n"
                       "<link rel=stylesheet href=\"/css/site.css\"><style>\n";
    for (int rule = 0; rule < 60; ++rule) {
        std::string n = std::to_string(rule);
        page += ".card-" + n + " > p, .card-" + n + " li { margin: 0 0 " + n + "px; color: #3" + n
            + "; font: 14px/1.4 system-ui, sans-serif }\n";
    }
    page += "</style></head>\n<body class=\"catalogue page\">\n";
    for (std::size_t i = 0; page.size() < size; ++i) {
        const std::string n = std::to_string(i);
        page += "<section class=\"card card-" + n + " wide\" id=\"s" + n + "\" data-index=" + n + ">\n"
            + "  <header><h2>Item " + n + " &mdash; details and specifications</h2></header>\n"
            + "  <div class=\"body text\">\n    <p>Paragraph " + n
            + " says &quot;hello&quot; &amp; goes on for a while, as the text of a product page does: it describes "
              "what the item is, what it is made of and why someone might want it, with <a href=\"/item/"
            + n + "?ref=list&amp;page=2\" title=\"More about item " + n + "\">a link to the details</a>, some <b>bold</b> "
            + "and <em>emphasised</em> words, and a closing remark &copy; 2024 Example Shop.</p>\n"
            + "    <ul class=features><li>Durable frame &amp; finish</li><li>Weight under 2&nbsp;kg</li>"
              "<li>Ships in 3 &ndash; 5 days</li></ul>\n"
            + "    <table class=grid><thead><tr><th>Variant<th>Price</tr></thead>\n      <tbody><tr><td>Standard "
            + n + "<td>&#36;" + n + ".00</tr><tr><td>Deluxe<td>&#x20AC;" + n + "9</tr></tbody></table>\n"
            + "    <img src=\"/images/items/" + n + "/thumbnail.png\" alt=\"Picture of item " + n
            + "\" width=120 height=90><br>\n    <input type=text name=quantity value=1 aria-label=\"Quantity\">\n"
            + "  </div>\n</section>\n";
        if (i % 6 == 5) {
            page += "<script>\n(function () {\n  var items = document.querySelectorAll('.card');\n"
                    "  for (var k = 0; k < items.length && k < 100; k++) {\n"
                    "    items[k].addEventListener('click', function (event) { if (event.target.tagName === 'A') "
                    "{ return; } this.classList.toggle('open'); });\n  }\n"
                    "  window.analytics = window.analytics || []; window.analytics.push(['view', "
                + n + "]);\n})();\n</script>\n";
        }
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

// Times the parse; freeing the document (which happens when a page is dropped) is not
// counted.
void run_parse(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        auto document = hv::web::html::parse_with_options(text, {});
        benchmark::DoNotOptimize(document.nodes.data());
        state.PauseTiming();
        document = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["input_bytes"] = static_cast<double>(text.size());
}

void ParseTypicalPage(benchmark::State& state)
{
    const std::string page = typical_page(1 << 20);
    run_parse(state, page);
    state.counters["tags_per_kb"] = static_cast<double>(std::count(page.begin(), page.end(), '<')) * 1024 / page.size();
}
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


namespace {

// The tokenizer alone over the same page.
void TokenizeTypicalPage(benchmark::State& state)
{
    const std::string page = typical_page(1 << 20);
    for (auto _ : state) {
        hv::web::html::tokenizer::Tokenizer tokenizer(page);
        std::size_t tokens = 0;
        while (!tokenizer.eof_emitted || tokenizer.queued) {
            if (tokenizer.queued) {
                tokenizer.queued.reset();
                ++tokens;
            } else if (tokenizer.step()) {
                ++tokens;
            }
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(TokenizeTypicalPage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
