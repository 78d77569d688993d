/*
 * Turns the state of a network into JSON values, with small views for single parts and two larger
 * ones that combine them. inspection_view builds on state_hash_view, so a member added to the
 * latter appears in both. The network is only read.
 */
#include "hv/network/views.hpp"

#include "json_forms.hpp"

namespace hv::network {

json::Value config_view(const NetworkConfig& config) { return json::to_value(config); }

json::Value cache_view(const DnsCache& cache) { return json::to_value(cache); }

json::Value connections_view(const ConnectionMap& connections) { return json::to_value(connections); }

json::Value datagrams_view(const std::vector<Datagram>& datagrams) { return json::to_value(datagrams); }

json::Value pending_streams_view(const std::vector<PendingStream>& pending_streams) { return json::to_value(pending_streams); }

json::Value trace_entry_view(const NetworkTrace& entry) { return json::to_value(entry); }

void insert_pending_streams(json::Object& object, const Network& network)
{
    object.insert_or_assign("pending_streams", pending_streams_view(network.pending_streams));
}

// Leaves out dns_ready_at and traces, so networks that differ only in those give equal views.
// Anything added here changes what counts as a difference.
json::Value state_hash_view(const Network& network)
{
    json::Object object {
        { "cache", cache_view(network.cache) },
        { "config", config_view(network.config) },
        { "connections", connections_view(network.connections) },
        { "current_time", json::Value(network.current_time) },
        { "datagrams", datagrams_view(network.datagrams) },
        { "next_id", json::Value(network.next_id) },
        { "rng", json::Value(network.rng) },
    };
    insert_pending_streams(object, network);
    return json::Value(std::move(object));
}

json::Value inspection_view(const Network& network)
{
    json::Value view = state_hash_view(network);
    // as_object relies on the view holding an object, which state_hash_view always returns.
    view.as_object().insert_or_assign("dns_ready_at", json::Value(network.dns_ready_at));
    view.as_object().insert_or_assign("traces", json::to_value(network.traces));
    return view;
}

} // namespace hv::network
