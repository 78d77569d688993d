// The JSON form of a web page's document streamed into a Digest: browser history puts
// every HTML page's document into each state hash, so this runs on every step that
// hashes. A 40,000-node page (nested sections of paragraphs, links and text); the
// throughput counter is JSON text per second, to hold at 300 MB/s or more.
#include <string>

#include <benchmark/benchmark.h>

#include "hv/base/digest.hpp"
#include "hv/web/dom/json_form.hpp"
#include "hv/web/html/serializer.hpp"

namespace {

using namespace hv::web::dom;

Document page_document(std::size_t node_count)
{
    Document doc;
    NodeId html = doc.create(NodeKind::html("html", { { "lang", "en" } }));
    doc.insert_before(0, html);
    NodeId body = doc.create(NodeKind::html("body"));
    doc.insert_before(html, body);
    NodeId section = body;
    for (std::size_t i = 0; doc.size() < node_count; ++i) {
        if (i % 40 == 0) {
            section = doc.create(NodeKind::html("section", { { "id", "s" + std::to_string(i) }, { "class", "card wide" } }));
            doc.insert_before(body, section);
        }
        NodeId p = doc.create(NodeKind::html("p", { { "class", "text" } }));
        doc.insert_before(section, p);
        doc.insert_before(p, doc.create(NodeKind::text("Paragraph " + std::to_string(i) + " says \"hello\" & more text here.")));
        if (i % 3 == 0) {
            NodeId a = doc.create(NodeKind::html("a", { { "href", "/item/" + std::to_string(i) }, { "title", "Item" } }));
            doc.insert_before(p, a);
            doc.insert_before(a, doc.create(NodeKind::text("link")));
        }
    }
    return doc;
}

void DocumentJsonIntoDigest(benchmark::State& state)
{
    Document doc = page_document(40000);
    const std::size_t bytes = to_json(doc).size();
    for (auto _ : state) {
        hv::Digest digest;
        write_digest(digest, doc);
        benchmark::DoNotOptimize(digest.finish());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["nodes"] = static_cast<double>(doc.size());
}
BENCHMARK(DocumentJsonIntoDigest)->Unit(benchmark::kMillisecond);

void DocumentJsonIntoText(benchmark::State& state)
{
    Document doc = page_document(40000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = to_json(doc);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(DocumentJsonIntoText)->Unit(benchmark::kMillisecond);

void SerializeHtml(benchmark::State& state)
{
    Document doc = page_document(40000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string html;
        hv::web::html::serialize_one(doc, 0, html);
        bytes = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(SerializeHtml)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
