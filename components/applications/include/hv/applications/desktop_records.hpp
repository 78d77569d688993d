// The desktop's small records: bookmarks, downloads and notices of its lists, the
// screen's power state, the phone looks' on-screen keyboard and the state of their
// Recents screen. The desktop state holds them, and the shell context hands them to
// the looks' chrome while it draws.
//
// JSON: each record an object of its fields in the order below (every field written,
// a notice's absent action as null; a keyboard's or overview's forms are noted at the
// type), read with keys in any order or from an array of the values in order; the
// enumerations are their lower-case spellings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hv/json/forward.hpp"

namespace hv::applications {

// A saved page of the browser; the phone keyboards reuse it for a suggested word
// (`title`) and the target id that types it (`url`).
struct Bookmark {
    std::string title;
    std::string url;
};
HV_JSON_DECLARE(Bookmark);

// A file the browser saved.
struct Download {
    std::string name;
    std::string path; // where it was saved
    std::string url;  // where it came from
    std::uint64_t bytes = 0;
};
HV_JSON_DECLARE(Download);

// One notification of the desktop.
struct Notice {
    std::string app; // the application or source that posted it
    std::string title;
    std::string body;
    std::uint64_t time_us = 0;         // the desktop clock when it was posted
    std::optional<std::string> action; // a control id carried with the notice
    bool seen = false;
};
// Every field required but `action` (missing reads as none); the array form holds all six.
HV_JSON_DECLARE(Notice);

// Whether the screen is on and unlocked, shows the lock screen or is dark.
enum class ScreenState : std::uint8_t {
    active,
    locked,
    off,
};
HV_JSON_DECLARE_ENUM(ScreenState);

// The on-screen keyboard's shift key: "once" upper-cases the next character only,
// "lock" every character until it is changed.
enum class Shift : std::uint8_t {
    off,
    once,
    lock,
};
HV_JSON_DECLARE_ENUM(Shift);

// The key page the on-screen keyboard shows.
enum class Plane : std::uint8_t {
    letters,
    numbers,
    symbols,
};
HV_JSON_DECLARE_ENUM(Plane);

// The on-screen keyboard of the phone looks.
struct KeyboardState {
    Shift shift = Shift::off;
    Plane plane = Plane::letters;

    // The text one key of character `c` types: c itself with shift off, else its full
    // upper-case mapping ("SS" for the sharp s). A "once" shift is used up.
    std::string apply(char32_t c);
};
// Both keys required.
HV_JSON_DECLARE(KeyboardState);

// The Recents screen of the phone looks: the application card centred on it, if any,
// and whether its Select mode is on.
struct Overview {
    std::optional<std::int32_t> slot;
    bool select = false;

    // No card centred and Select off.
    bool is_default() const { return !slot && !select; }
};
// "slot" written only when present and "select" only when true (the default is {});
// either may be missing.
HV_JSON_DECLARE(Overview);

} // namespace hv::applications
