// Names of the applications component, for headers that only pass its types along.
#pragma once

#include <cstdint>

namespace hv::applications {

enum class AppTag : std::uint8_t;
enum class Held : std::uint8_t;
class NativeApp;
struct Status;
struct TaggedContent;

// The desktop's records.
struct AppInstance;
struct AppState;
struct Bookmark;
struct Clipboard;
struct DesktopState;
struct Download;
struct FileRow;
struct FileTab;
struct KeyboardState;
struct Notice;
struct Overview;
struct PointerCapture;
struct RegisteredApplications;
struct Rename;
struct SystemSettings;
struct TerminalEntry;
struct Window;
enum class EntryKind : std::uint8_t;
enum class FileScope : std::uint8_t;
enum class FileView : std::uint8_t;
enum class Plane : std::uint8_t;
enum class ScreenState : std::uint8_t;
enum class Shift : std::uint8_t;
enum class SortKey : std::uint8_t;
enum class WindowSnap : std::uint8_t;

} // namespace hv::applications
