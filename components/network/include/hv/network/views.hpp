// Value views of the network for the kernel: the state hash, the inspection report
// and the conversion of trace entries into events. Each is a json::Value tree whose
// objects hold their members in byte order of the names (so connection 10 comes
// before connection 9); every field of every record is present, absent optionals as
// null. None can fail.
#pragma once

#include "hv/json/value.hpp"
#include "hv/network/network.hpp"

namespace hv::network {

json::Value config_view(const NetworkConfig& config);
json::Value cache_view(const DnsCache& cache);
json::Value connections_view(const ConnectionMap& connections);
json::Value datagrams_view(const std::vector<Datagram>& datagrams);
json::Value pending_streams_view(const std::vector<PendingStream>& pending_streams);
json::Value trace_entry_view(const NetworkTrace& entry);

// Sets the member "pending_streams" of an object the caller is building.
void insert_pending_streams(json::Object& object, const Network& network);

// What the state hash takes: cache, config, connections, current_time, datagrams,
// next_id, pending_streams and rng. The trace and dns_ready_at are left out.
json::Value state_hash_view(const Network& network);

// The state hash's members plus dns_ready_at and traces.
json::Value inspection_view(const Network& network);

} // namespace hv::network
