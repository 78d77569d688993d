// Names of the kernel component, for headers that only pass its records around.
#pragma once

namespace hv::kernel {

struct KeyOrder;
struct ReplyTarget;
struct PendingHttp;
struct Task;
struct ServiceInstance;
struct State;
struct Snapshot;
struct HashText;
struct ComputerPiece;
struct DefinitionPiece;
template <typename T, typename Piece>
class Hashed;
class Runtime;
class RuntimeShell;

} // namespace hv::kernel
