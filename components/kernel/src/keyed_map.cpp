/*
 * Words the message for a repeated key, quoting it in backticks.
 */
#include "hv/kernel/keyed_map.hpp"

namespace hv::kernel {

std::string duplicate_key_message(std::string_view key)
{
    return "duplicate key `" + std::string(key) + "`";
}

} // namespace hv::kernel
