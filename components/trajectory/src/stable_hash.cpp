/*
 * Gives entry_hash and stable_hash their shared SHA-256 step, as hex.
 */
#include "hv/trajectory/journal.hpp"

#include "hv/base/sha256.hpp"

namespace hv::trajectory {

std::string hash_text(std::string_view json_text) { return to_hex(sha256(json_text)); }

} // namespace hv::trajectory
