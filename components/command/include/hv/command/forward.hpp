// Names of the command conventions: what every command receives and shares.
#pragma once

namespace hv::command {

struct Fail;
struct Budgets;
struct Invocation;
class NestedRunner;
class ShellHost;
class OfflineHost;
struct Entry;
struct LongOption;
struct ParsedOptions;
struct WalkEntry;
struct CivilTime;
struct ModeSpec;

} // namespace hv::command
