// Hardware: a computer's hardware description. Every constructed computer gets the
// default values below.
#pragma once

#include <cstdint>
#include <string>

#include "hv/json/forward.hpp"

namespace hv::computer {

struct Hardware {
    std::uint32_t cpus = 4;
    std::uint64_t memory_bytes = 8589934592;  // 8 GiB
    std::uint64_t disk_bytes = 68719476736;   // 64 GiB
    std::string device = "/dev/vda1";         // the root disk
    std::string interface = "eth0";
    std::string ipv4 = "10.0.2.15";
    std::uint8_t prefix = 24;
    std::string mac = "52:54:00:12:34:56";
    std::string gateway = "10.0.2.1";
    std::uint64_t boot_tick = 0;
    std::uint32_t uid = 1000;
    std::uint32_t gid = 1000;
};
// All twelve keys are required when the document is present.
HV_JSON_DECLARE(Hardware);

} // namespace hv::computer
