// Preparing and delivering HTTP exchanges across a ten-node network: a client on
// one end of a chain of routers resolves a service's name, the request crosses the
// chain, the service's listener is found and the response travels back.
#include <benchmark/benchmark.h>

#include "hv/network/network.hpp"
#include "hv/protocol/http.hpp"

namespace {

using namespace hv::network;

Network ten_nodes()
{
    NetworkConfig config;
    for (int i = 0; i < 10; ++i)
        config.nodes.push_back(Node { "n" + std::to_string(i), { "10.0.0." + std::to_string(i + 1) } });
    for (int i = 0; i + 1 < 10; ++i)
        config.links.push_back(Link { "n" + std::to_string(i), "n" + std::to_string(i + 1), true, 100, 0, true });
    config.links.push_back(Link { "n0", "n5", true, 400, 0, true });
    config.dns = { DnsRecord { "site.example", { "10.0.0.10" } } };
    config.listeners = { Listener { "n9", "10.0.0.10", 80, Transport::Tcp, std::nullopt, "site" } };
    auto network = Network::from_config(std::move(config), 7);
    if (!network)
        throw std::runtime_error(network.error().display());
    return std::move(*network);
}

void BM_HttpExchanges(benchmark::State& state)
{
    auto request = hv::protocol::HttpRequest::get("http://site.example/index.html");
    for (auto _ : state) {
        Network network = ten_nodes();
        std::uint64_t now = 0;
        for (int i = 0; i < 100000; ++i) {
            auto resolved = network.prepare_http("n0", request, now);
            auto arrival = network.record_response(*resolved, 200, 512, resolved->ready_at);
            now = *arrival + 1;
        }
        benchmark::DoNotOptimize(network.traces.size());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_HttpExchanges)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
