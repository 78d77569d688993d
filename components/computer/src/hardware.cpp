/*
 * Ties the Hardware struct to its JSON object form; each key is a string spelled out beside its
 * member pointer, so renaming a member in C++ leaves the stored key unchanged.
 */
#include "hv/computer/hardware.hpp"

#include "hv/json/record.hpp"

namespace hv::computer {

HV_JSON_RECORD(Hardware, "Hardware",
    field("cpus", &Hardware::cpus),
    field("memory_bytes", &Hardware::memory_bytes),
    field("disk_bytes", &Hardware::disk_bytes),
    field("device", &Hardware::device),
    field("interface", &Hardware::interface),
    field("ipv4", &Hardware::ipv4),
    field("prefix", &Hardware::prefix),
    field("mac", &Hardware::mac),
    field("gateway", &Hardware::gateway),
    field("boot_tick", &Hardware::boot_tick),
    field("uid", &Hardware::uid),
    field("gid", &Hardware::gid))

} // namespace hv::computer
