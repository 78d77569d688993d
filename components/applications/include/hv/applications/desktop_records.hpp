// The desktop's small records: bookmarks, downloads and notices of its lists, the
// screen's power state, the phone looks' on-screen keyboard and the state of their
// Recents screen. The desktop state holds them, and the shell context hands them to
// the looks' chrome while it draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hv::applications {

// A saved page of the browser; the phone keyboards reuse it for a suggested word
// (`title`) and the target id that types it (`url`).
struct Bookmark {
    std::string title;
    std::string url;

    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// A file the browser saved.
struct Download {
    std::string name;
    std::string path; // where it was saved
    std::string url;  // where it came from
    std::uint64_t bytes = 0;

    friend bool operator==(const Download&, const Download&) = default;
};

// One notification of the desktop.
struct Notice {
    std::string app; // the application or source that posted it
    std::string title;
    std::string body;
    std::uint64_t time_us = 0;         // the desktop clock when it was posted
    std::optional<std::string> action; // a control id carried with the notice
    bool seen = false;

    friend bool operator==(const Notice&, const Notice&) = default;
};

// Whether the screen is on and unlocked, shows the lock screen or is dark.
enum class ScreenState : std::uint8_t {
    active,
    locked,
    off,
};

// The on-screen keyboard's shift key: "once" upper-cases the next character only,
// "lock" every character until it is changed.
enum class Shift : std::uint8_t {
    off,
    once,
    lock,
};

// The key page the on-screen keyboard shows.
enum class Plane : std::uint8_t {
    letters,
    numbers,
    symbols,
};

// The on-screen keyboard of the phone looks.
struct KeyboardState {
    Shift shift = Shift::off;
    Plane plane = Plane::letters;

    friend bool operator==(const KeyboardState&, const KeyboardState&) = default;
};

// The Recents screen of the phone looks: the application card centred on it, if any,
// and whether its Select mode is on.
struct Overview {
    std::optional<std::int32_t> slot;
    bool select = false;

    friend bool operator==(const Overview&, const Overview&) = default;
};

} // namespace hv::applications
