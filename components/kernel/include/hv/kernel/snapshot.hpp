// Snapshot: a checkpoint of one world kernel: the world definition it runs, the one it
// was built from, the versions of the service modules it was built with, and its whole
// state (clock, random streams, computers, network, service instances, task queue,
// unclaimed HTTP answers, event log). The kernel takes one as a cheap copy of its
// shared state and restores or forks from it after validating it; export writes it as
// JSON text and import reads it back. Reading checks only the shape of the document.
//
// JSON: compact, members in declaration order, maps in ascending byte order of their
// keys, the event log in append order; shared parts are written as plain values and
// every part read gets a single new owner. Readers accept members in any order (or an
// array of the member values), skip unknown members, and refuse repeated members, a
// key repeated in a map, and missing required members.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/base/append_list.hpp"
#include "hv/computer/computer.hpp"
#include "hv/base/shared.hpp"
#include "hv/determinism/determinism.hpp"
#include "hv/json/forward.hpp"
#include "hv/json/value.hpp"
#include "hv/kernel/hashed.hpp"
#include "hv/kernel/keyed_map.hpp"
#include "hv/kernel/task.hpp"
#include "hv/network/network.hpp"
#include "hv/protocol/agent.hpp"
#include "hv/protocol/http.hpp"
#include "hv/protocol/sim_error.hpp"
#include "hv/protocol/world_definition.hpp"

namespace hv::kernel {

// One service instance of the world, keyed by the id of its service definition.
struct ServiceInstance {
    std::string kind;       // the key under which its service is registered
    std::uint64_t seed = 0; // drawn for the instance when the world was built
    Hashed<json::Value> state; // handed to the service with every request and effect
};
HV_JSON_DECLARE(ServiceInstance);

using HashedComputer = Hashed<computer::Computer, ComputerPiece>;
using HashedDefinition = Hashed<protocol::WorldDefinition, DefinitionPiece>;
using ServiceMap = KeyedMap<ServiceInstance>;
using ComputerMap = KeyedMap<HashedComputer>;
using ResponseMap = KeyedMap<protocol::HttpOutcome>; // by exchange id
// In append order. It only grows; copies of the state share what it held.
using EventLog = AppendList<protocol::EventRecord>;

// The kernel's whole mutable state. The records the state hash writes are held with
// their hash bytes (hashed.hpp); the clock, the random streams and the event log's
// length are written afresh each time.
struct State {
    determinism::Clock clock;
    determinism::Determinism determinism;
    ComputerMap computers;
    Hashed<network::Network> network;
    ServiceMap services;
    Hashed<TaskQueue> scheduler;
    Hashed<ResponseMap> responses; // answers of finished exchanges not yet taken by their requester
    EventLog events;
};
HV_JSON_DECLARE(State);

struct Snapshot {
    static constexpr std::uint32_t format_version = 1;
    static constexpr std::string_view engine_tag = "halvane/0.2.0";

    std::uint32_t version = format_version;
    std::string engine = std::string(engine_tag);
    HashedDefinition definition; // the one the kernel runs now
    std::optional<HashedDefinition> baseline; // the one it was built from
    KeyedMap<std::string> modules; // service kind -> decimal text of its module version
    Shared<State> state;
    bool external_pending = false; // live host effects were unfinished when it was taken

    // Not part of the snapshot's JSON or equality: set by the kernel that took it in
    // memory to the state it took. While `state` still shares it, the state is one a
    // running kernel made, and validation spares it the deep checks of its computers
    // and network; a changed, replaced or imported state gets every check.
    std::optional<Shared<State>> taken_in_memory;
};
HV_JSON_DECLARE(Snapshot);

// Appends the snapshot's compact JSON text to the buffer. Cannot fail.
void write_snapshot(const Snapshot& snapshot, std::string& buffer);

// Reads a text that is exactly one snapshot document. A failure has code
// "serialization" and the reader's message with its line and column.
[[nodiscard]] protocol::Result<Snapshot> read_snapshot(std::string_view text);

// The value forms the state hash and inspection build (objects in key byte order).
json::Value services_value(const ServiceMap& services);
json::Value scheduler_value(const TaskQueue& scheduler);

// Whether the snapshot, written inside `enclosing_levels` arrays and objects of a larger
// document (1 for the member "kernel" of an exported document), can be read back as far
// as nesting goes: the reader refuses nesting past json::TextReader::max_depth levels
// (free data such as a service's state or an event's data has room of its own below
// where it starts), while the writer has no limit. Refuses exactly what the reader
// would; fails with code "serialization", naming the service whose state nests too
// deep, or else the depth where the reader would stop.
[[nodiscard]] protocol::Result<void> check_readable_depth(const Snapshot& snapshot, int enclosing_levels);

} // namespace hv::kernel
