// SystemSettings: a desktop's quick settings, the switches and sliders of its control
// centre, notification shade or settings application. The panels and the settings
// application read the switches by name; the desktop shell's actions flip them and set
// the two levels. Names are exact and case-sensitive.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace hv::applications {

struct SystemSettings {
    std::uint8_t brightness = 80; // 0 to 100 when set through set_level
    std::uint8_t volume = 60;
    bool wifi = true;
    bool bluetooth = true;
    bool airplane_mode = false;
    bool do_not_disturb = false;
    bool night_light = false;
    bool dark_mode = false;
    bool rotation_lock = false;
    bool flashlight = false;
    bool battery_saver = false;
    bool hotspot = false;
    bool word_wrap = false;

    // The switch of that name (one of the eleven flags above), or "unknown system
    // switch <name>".
    std::expected<bool, std::string> flag(std::string_view name) const;

    // Inverts the named switch and returns its new value, or flag()'s error. Switching
    // wifi, bluetooth or hotspot on switches airplane_mode off; switching airplane_mode
    // on switches those three off. Switching off changes nothing else.
    std::expected<bool, std::string> toggle(std::string_view name);

    // Stores min(value, 100) as "brightness" or "volume"; any other name fails with
    // "unknown system level <name>".
    std::expected<void, std::string> set_level(std::string_view name, std::uint8_t value);

    friend bool operator==(const SystemSettings&, const SystemSettings&) = default;
};

} // namespace hv::applications
