// Names of the applications component, for headers that only pass its types along.
#pragma once

#include <cstdint>

namespace hv::applications {

enum class AppTag : std::uint8_t;
enum class Held : std::uint8_t;
class NativeApp;
struct Status;
struct TaggedContent;

} // namespace hv::applications
