// The copy-on-write holder lives in base; computer code names it here too.
#pragma once

#include "hv/base/shared.hpp"

namespace hv::computer {

using hv::Shared;

} // namespace hv::computer
