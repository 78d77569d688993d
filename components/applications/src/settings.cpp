/*
 * Reads and changes the desktop's on/off switches and its two levels by name. One table pairs
 * switch names with pointers to boolean members, and reading and toggling share one lookup, so
 * both accept the same names and report the same error. Toggling also settles the conflict between
 * airplane mode and the radios. Levels are matched by name without the table and are capped.
 */
#include "hv/applications/settings.hpp"

#include <algorithm>
#include <array>

namespace hv::applications {

namespace {

struct Switch {
    std::string_view name;
    bool SystemSettings::*member;
};

constexpr auto switches = std::to_array<Switch>({
    { "wifi", &SystemSettings::wifi },
    { "bluetooth", &SystemSettings::bluetooth },
    { "airplane_mode", &SystemSettings::airplane_mode },
    { "do_not_disturb", &SystemSettings::do_not_disturb },
    { "night_light", &SystemSettings::night_light },
    { "dark_mode", &SystemSettings::dark_mode },
    { "rotation_lock", &SystemSettings::rotation_lock },
    { "flashlight", &SystemSettings::flashlight },
    { "battery_saver", &SystemSettings::battery_saver },
    { "hotspot", &SystemSettings::hotspot },
    { "word_wrap", &SystemSettings::word_wrap },
});

// The radios that airplane mode excludes.
constexpr auto radios = std::to_array({ &SystemSettings::wifi, &SystemSettings::bluetooth, &SystemSettings::hotspot });

std::expected<bool SystemSettings::*, std::string> find_switch(std::string_view name)
{
    for (const auto& entry : switches) {
        if (entry.name == name)
            return entry.member;
    }
    return std::unexpected("unknown system switch " + std::string(name));
}

} // namespace

std::expected<bool, std::string> SystemSettings::flag(std::string_view name) const
{
    auto found = find_switch(name);
    if (!found)
        return std::unexpected(std::move(found.error()));
    // Parsed as this->*(*found): the inner star unwraps the expected, then the member pointer is
    // applied to this object.
    return this->**found;
}

std::expected<bool, std::string> SystemSettings::toggle(std::string_view name)
{
    auto found = find_switch(name);
    if (!found)
        return std::unexpected(std::move(found.error()));
    auto member = *found;

    // 1. The switch flips.
    this->*member = !(this->*member);
    // Switching off stops here, so airplane mode does not bring the radios back: with wifi on,
    // toggling airplane mode twice leaves wifi off.
    if (!(this->*member))
        return false;

    // 2. Airplane mode and the radios exclude each other when one is switched on.
    if (member == &SystemSettings::airplane_mode) {
        for (auto radio : radios)
            this->*radio = false;
    } else if (std::ranges::find(radios, member) != radios.end()) {
        // The other radios stay off; turning on bluetooth ends airplane mode without starting
        // wifi.
        airplane_mode = false;
    }
    return true;
}

std::expected<void, std::string> SystemSettings::set_level(std::string_view name, std::uint8_t value)
{
    // Too large a value is capped, not refused: 250 is stored as 100.
    auto level = std::min<std::uint8_t>(value, 100);
    if (name == "brightness")
        brightness = level;
    else if (name == "volume")
        volume = level;
    else
        return std::unexpected("unknown system level " + std::string(name));
    return {};
}

} // namespace hv::applications
