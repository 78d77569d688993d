/*
 * Gives DNS records and routes their JSON field tables; in a DNS record only ttl_us may be
 * missing, and it then takes its default.
 */
#include "hv/protocol/dns_record.hpp"

#include "hv/json/record.hpp"

namespace hv::protocol {

HV_JSON_RECORD(DnsRecord, "DnsRecord",
    field("name", &DnsRecord::name),
    field("address", &DnsRecord::address),
    field("ttl_us", &DnsRecord::ttl_us).or_default(),
    field("resolver", &DnsRecord::resolver))

HV_JSON_RECORD(Route, "Route",
    field("from", &Route::from),
    field("to", &Route::to),
    field("via", &Route::via))

} // namespace hv::protocol
