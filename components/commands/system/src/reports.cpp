/*
 * Builds the printed reports of free, ip and top from the hardware record and process table of a
 * simulated computer, which they take as const and so leave unchanged. Each command parses its
 * words with options(), turns down what it does not model through usage(), and then returns the
 * finished text. Memory use comes from resident_total in both free and top, while ip derives its
 * network and broadcast through the dotted-address helpers. Only top needs the time, for its
 * clock, uptime and rows.
 */
#include "hv/commands/system/reports.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/command/clock.hpp"
#include "hv/command/options.hpp"
#include "hv/command/sizes.hpp"
#include "hv/commands/system/disks.hpp"
#include "hv/commands/system/processes.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::system {

using namespace computer;
using namespace command;

namespace {

std::unexpected<Fail> usage(std::string message) { return std::unexpected(Fail::usage(std::move(message))); }

std::string address_text(std::uint32_t value)
{
    return fmt::format("{}.{}.{}.{}", value >> 24, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// A prefix of 24 shifts by 8 and gives 0xFFFFFF00; anything from 32 up is taken as 32, which keeps
// the shift count from going negative.
std::uint32_t netmask(std::uint8_t prefix)
{
    if (prefix >= 32)
        return 0xFFFFFFFF;
    if (prefix == 0)
        return 0;
    // The 64-bit constant lets the bits move past position 31, and the cast then drops them.
    return static_cast<std::uint32_t>(0xFFFFFFFFull << (32 - prefix));
}

// The address value of a dotted text: the pieces that read as numbers of at most
// 32 bits, combined when exactly four remain, else 0.
std::uint32_t address_value(std::string_view text)
{
    std::vector<std::uint32_t> numbers;
    while (true) {
        auto cut = text.find('.');
        std::string_view piece = text.substr(0, cut);
        // std::from_chars accepts no plus sign, so one is removed first; a second one makes the
        // piece fail.
        if (piece.starts_with('+'))
            piece.remove_prefix(1);
        std::uint32_t number = 0;
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
        // A piece is kept when the whole of it was read as digits, so an empty one, `5x` or a
        // number over 32 bits is passed over without ending the scan: `10.x.0.0.5` still leaves
        // four numbers.
        if (!piece.empty() && error == std::errc() && end == piece.data() + piece.size()
            && piece.find_first_not_of("0123456789") == std::string_view::npos)
            numbers.push_back(number);
        if (cut == std::string_view::npos)
            break;
        text.remove_prefix(cut + 1);
    }
    if (numbers.size() != 4)
        return 0;
    return numbers[0] << 24 | numbers[1] << 16 | numbers[2] << 8 | numbers[3];
}

std::uint64_t resident_total(std::span<const Process> processes)
{
    std::uint64_t total = 0;
    for (const auto& process : processes)
        total += process.rss_bytes;
    return total;
}

} // namespace

CommandOutcome cmd_free(const Computer& computer, std::span<const std::string> words)
{
    // 1. Options; no operands.
    static constexpr std::array<LongOption, 5> long_options = { { { "bytes", U'b' }, { "kibi", U'k' },
        { "mebi", U'm' }, { "gibi", U'g' }, { "human", U'h' } } };
    auto parsed = HV_TRY(options("free", words, U"bkmgh", U"", long_options));
    if (!parsed.operands.empty())
        return usage(fmt::format("free: unsupported operand `{}`", parsed.operands[0]));

    // 2. The amounts.
    std::uint64_t total = computer.hardware.memory_bytes;
    // Resident sizes can add up to more than the hardware holds; the cap keeps the unsigned
    // subtraction below from wrapping.
    std::uint64_t used = std::min(total, resident_total(computer.processes.list()));
    std::uint64_t free = total - used;

    // 3. Their unit, by the first switch of h, b, m, g present.
    auto amount = [&](std::uint64_t bytes) {
        // The order of these tests decides, not the order of the words, so `free -b -h` prints
        // human sizes.
        if (has_option(parsed, U'h')) {
            std::string text = human(bytes);
            // A text ending in a digit carries no unit letter and gets B, so 512 becomes 512B,
            // while 2.0M becomes 2.0Mi.
            return text + (ascii::is_digit(text.back()) ? "B" : "i");
        }
        if (has_option(parsed, U'b'))
            return std::to_string(bytes);
        if (has_option(parsed, U'm'))
            return std::to_string(bytes / 1'048'576);
        if (has_option(parsed, U'g'))
            return std::to_string(bytes / 1'073'741'824);
        // Kibibytes are the default, so k is accepted but not tested; `free -k -m` prints
        // mebibytes. The divisions round down, so 1535 bytes show as 1.
        return std::to_string(bytes / 1024);
    };

    // 4. Three lines.
    std::string out = fmt::format("{:15}{:>12}{:>12}{:>12}{:>12}{:>12}{:>12}\n", "", "total", "used", "free", "shared",
        "buff/cache", "available");
    // Shared and cache are fixed at zero, which is why available repeats free. The zeros pass
    // through amount too and so follow the chosen unit's format.
    out += fmt::format("{:<15}{:>12}{:>12}{:>12}{:>12}{:>12}{:>12}\n", "Mem:", amount(total), amount(used),
        amount(free), amount(0), amount(0), amount(free));
    out += fmt::format("{:<15}{:>12}{:>12}{:>12}\n", "Swap:", amount(0), amount(0), amount(0));
    return out;
}

CommandOutcome cmd_ip(const Computer& computer, std::span<const std::string> words)
{
    // 1. No options at all.
    auto parsed = HV_TRY(options("ip", words, U"", U"", {}));

    // 2-3. The action, then the object.
    const auto& operands = parsed.operands;
    std::string object = operands.empty() ? std::string() : operands[0];
    std::string action = operands.size() < 2 ? std::string("show") : operands[1];
    // Checked before the object, so `ip bogus add` is refused for `add`. With no operands the
    // default action passes, and the empty object is caught next.
    if (action != "l" && action != "s" && action != "show" && action != "list")
        return usage(fmt::format("ip: unsupported action `{}`; the simulated NIC is read-only", action));
    if (object.empty())
        return usage("ip: missing object; try `ip addr`, `ip link` or `ip route`");

    // 4. Address arithmetic.
    const Hardware& nic = computer.hardware;
    std::uint32_t value = address_value(nic.ipv4);
    std::uint32_t mask = netmask(nic.prefix);
    std::string network = address_text(value & mask);
    std::string broadcast = address_text(value | ~mask);

    // 5-7. The reports.
    if (object == "a" || object == "addr" || object == "address")
        return fmt::format("1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536 qdisc noqueue state UNKNOWN group default qlen 1000\n"
                           "    link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00\n"
                           "    inet 127.0.0.1/8 scope host lo\n"
                           "       valid_lft forever preferred_lft forever\n"
                           "2: {0}: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc fq_codel state UP group default "
                           "qlen 1000\n"
                           "    link/ether {1} brd ff:ff:ff:ff:ff:ff\n"
                           "    inet {2}/{3} brd {4} scope global {0}\n"
                           "       valid_lft forever preferred_lft forever\n",
            nic.interface, nic.mac, nic.ipv4, nic.prefix, broadcast);
    if (object == "l" || object == "link")
        return fmt::format("1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536 qdisc noqueue state UNKNOWN mode DEFAULT group "
                           "default qlen 1000\n"
                           "    link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00\n"
                           "2: {0}: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc fq_codel state UP mode DEFAULT "
                           "group default qlen 1000\n"
                           "    link/ether {1} brd ff:ff:ff:ff:ff:ff\n",
            nic.interface, nic.mac);
    if (object == "r" || object == "route")
        return fmt::format("default via {0} dev {1} proto dhcp metric 100\n"
                           "{2}/{3} dev {1} proto kernel scope link src {4} metric 100\n",
            nic.gateway, nic.interface, network, nic.prefix, nic.ipv4);
    return usage(fmt::format("ip: unsupported object `{}`; this world models addr, link and route only", object));
}

CommandOutcome cmd_top(const Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1-4. Batch mode with one iteration only.
    static constexpr std::array<LongOption, 3> long_options = { { { "batch-mode", U'b' },
        { "iterations", U'n' }, { "sort-override", U'o' } } };
    auto parsed = HV_TRY(options("top", words, U"b", U"no", long_options));
    if (!parsed.operands.empty())
        return usage(fmt::format("top: unsupported operand `{}`; this world models `top -b -n1`",
            parsed.operands[0]));
    if (!has_option(parsed, U'b'))
        return usage("top: interactive mode needs a terminal this world does not model; use `top -b -n1`");
    // Optionals tell an absent switch from one with an empty value, and the loop overwrites them,
    // so the last `-n` or `-o` counts.
    std::optional<std::string> iterations;
    std::optional<std::string> sort;
    for (const auto& [letter, value] : parsed.options) {
        if (letter == U'n')
            iterations = value;
        else if (letter == U'o')
            sort = value;
    }
    if (!iterations)
        return usage("top: `-b` needs an iteration count; use `top -b -n1`");
    if (*iterations != "1")
        return usage(fmt::format("top: `-n {}` would need simulated time to pass between samples; use `top -b -n1` "
                                 "and advance the clock between snapshots",
            *iterations));

    // 5. The sort key: resident size, largest first, unless -o names another.
    PsSortKey key { true, "rss" };
    if (sort) {
        std::string_view name = *sort;
        // A named column sorts descending unless it starts with a plus: `+pid` lists the smallest
        // pid first, while `-pid` and `pid` mean the same.
        key.descending = true;
        if (name.starts_with('+')) {
            name.remove_prefix(1);
            key.descending = false;
        } else if (name.starts_with('-')) {
            name.remove_prefix(1);
        }
        // ps_canonical distinguishes case, so the name is lowered first: `%CPU` becomes `%cpu` and
        // then `pcpu`.
        key.column = ps_canonical(ascii::to_lower(name));
        if (!ps_header(key.column))
            return usage(fmt::format("top: unknown sort column `{}`", *sort));
    }

    // 6-7. Rows and totals.
    auto rows = ps_rows(computer, now, true, {}, {}, std::span<const PsSortKey>(&key, 1));
    // Summed over the rows and not capped, unlike in free, so the free amount below has its own
    // guard against wrapping.
    std::uint64_t used = resident_total(rows);
    std::uint64_t total = computer.hardware.memory_bytes;
    std::uint64_t boot = computer.hardware.boot_tick;
    // A time before the boot tick counts as no uptime instead of wrapping to a huge value.
    std::uint64_t up = now > boot ? now - boot : 0;

    // 8.1. The summary line.
    CivilTime time = clock(now);
    // Ticks are microseconds. From one hour on the form is hours and minutes: 5'400'000'000 gives
    // ` 1:30`, while 90'000'000 stays `1 min`.
    std::string uptime = up >= 3'600'000'000
        ? fmt::format("{:>2}:{:02}", up / 3'600'000'000, up / 60'000'000 % 60)
        : fmt::format("{} min", up / 60'000'000);
    std::string out = fmt::format("top - {:02}:{:02}:{:02} up {},  1 user,  load average: 0.00, 0.00, 0.00\n",
        time.hour, time.minute, time.second, uptime);

    // 8.2. Tasks by state.
    std::array<std::size_t, 4> counts {};
    for (const auto& row : rows) {
        auto letter = ps_state_letter(row.state);
        // Letters other than R, S and T fall in the last slot, which is printed as zombie, so the
        // four counts add up to the total.
        counts[letter == 'R' ? 0 : letter == 'S' ? 1 : letter == 'T' ? 2 : 3] += 1;
    }
    out += fmt::format("Tasks: {:>4} total, {:>4} running, {:>4} sleeping, {:>4} stopped, {:>4} zombie\n", rows.size(),
        counts[0], counts[1], counts[2], counts[3]);

    // 8.3-8.5. Processor and memory.
    out += "%Cpu(s):  0.0 us,  0.0 sy,  0.0 ni,100.0 id,  0.0 wa,  0.0 hi,  0.0 si,  0.0 st\n";
    double total_mib = static_cast<double>(total) / 1'048'576.0;
    double used_mib = static_cast<double>(used) / 1'048'576.0;
    double free_mib = static_cast<double>(total > used ? total - used : 0) / 1'048'576.0;
    out += fmt::format("MiB Mem : {:>9.1f} total, {:>9.1f} free, {:>9.1f} used, {:>9.1f} buff/cache\n", total_mib,
        free_mib, used_mib, 0.0);
    out += fmt::format("MiB Swap: {:>9.1f} total, {:>9.1f} free, {:>9.1f} used. {:>9.1f} avail Mem\n", 0.0, 0.0, 0.0,
        free_mib);

    // 8.6-8.8. The process table.
    out += "\n    PID USER      PR  NI    VIRT    RES  S  %CPU  %MEM     TIME+ COMMAND\n";
    for (const auto& row : rows) {
        // Hundredths of a second: a cpu_us of 83'450'000 makes 8345, which prints as 1:23.45.
        // Minutes are not folded into hours.
        std::uint64_t centis = row.cpu_us / 10'000;
        std::string cpu_time = fmt::format("{}:{:02}.{:02}", row.cpu_us / 60'000'000, centis / 100 % 60, centis % 100);
        // VIRT is the resident size plus a fixed 64 MiB, so 2048 KiB resident shows as 67584. PR,
        // NI and %CPU are constants.
        out += fmt::format("{:>7} {:<9} 20   0 {:>7} {:>6}  {} {:>5} {:>5} {:>9} {}\n", row.pid, row.owner,
            (row.rss_bytes + 67'108'864) / 1024, row.rss_bytes / 1024, ps_state_letter(row.state), "0.0",
            ps_memory_percent(row.rss_bytes, total), cpu_time, ps_program(row.command));
    }
    return out;
}

} // namespace hv::commands::system
