// Preparing and delivering HTTP exchanges across a ten-node network: a client on
// one end of a chain of routers resolves a service's name, the request crosses the
// chain, the service's listener is found and the response travels back.
#include <benchmark/benchmark.h>

#include "hv/network/network.hpp"
#include "hv/protocol/http.hpp"
#include "hv/protocol/world_definition.hpp"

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

// Building the network of a world with N computers, each on its own node, and one
// service with a domain for every tenth computer: construction checks every address,
// name and listener against the others, which must stay near-linear.
hv::protocol::WorldDefinition world_of(int computers)
{
    hv::protocol::WorldDefinition definition;
    definition.id = "bench";
    for (int i = 0; i < computers; ++i) {
        hv::protocol::ComputerDefinition computer;
        computer.id = "c" + std::to_string(i);
        computer.address = "10." + std::to_string(i / 62500) + "." + std::to_string(i / 250 % 250) + "." + std::to_string(i % 250 + 1);
        definition.computers.push_back(std::move(computer));
        if (i % 10 == 0) {
            hv::protocol::ServiceDefinition service;
            service.id = "s" + std::to_string(i);
            service.kind = "static-site";
            service.node = "c" + std::to_string(i);
            service.domains = { "site" + std::to_string(i) + ".test" };
            definition.services.push_back(std::move(service));
        }
    }
    return definition;
}

void BM_BuildNetwork(benchmark::State& state)
{
    auto definition = world_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto network = Network::with_seed(definition, 7);
        if (!network)
            throw std::runtime_error(network.error().display());
        benchmark::DoNotOptimize(network->config.nodes.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildNetwork)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// Adding one computer to such a world derives the whole configuration again.
void BM_AddComputer(benchmark::State& state)
{
    auto definition = world_of(static_cast<int>(state.range(0)));
    auto built = Network::with_seed(definition, 7);
    if (!built)
        throw std::runtime_error(built.error().display());
    hv::protocol::ComputerDefinition added;
    added.id = "added";
    added.address = "10.200.0.1";
    definition.computers.push_back(added);
    for (auto _ : state) {
        Network network = *built;
        auto changed = network.reconfigure_topology(definition);
        if (!changed)
            throw std::runtime_error(changed.error().display());
        benchmark::DoNotOptimize(network.config.nodes.size());
    }
}
BENCHMARK(BM_AddComputer)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
