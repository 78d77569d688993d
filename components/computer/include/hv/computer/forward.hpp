// Names of the computer core: one simulated machine held as plain data, with its
// inode file system, process table, packages, runtime session and debug sessions.
#pragma once

#include <cstdint>

namespace hv::computer {

struct VfsError;
struct Inode;
struct NodeKind;
struct Metadata;
class InodeTable;
struct Vfs;
struct Process;
struct ProcessState;
struct FileDescriptor;
enum class SignalDisposition : std::uint8_t;
struct ProcessTable;
struct Package;
struct PackageReceipt;
struct PackageManager;
struct RuntimeSession;
struct Hardware;
struct CommandResult;
struct Computer;

namespace debug {
struct Session;
struct DebugTable;
} // namespace debug

} // namespace hv::computer
