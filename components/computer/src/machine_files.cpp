#include "hv/computer/machine_files.hpp"

#include <algorithm>
#include <array>

#include "hv/computer/computer.hpp"
#include "hv/computer/path.hpp"

namespace hv::computer::sqlite {

std::expected<std::optional<Bytes>, std::string> MachineFiles::read(std::string_view path) const
{
    // 1. The absolute path.
    std::string absolute = normalize_path(m_computer.cwd, path);

    // 2. A path that leads nowhere is a missing file, not a failure.
    if (!m_computer.vfs.lookup(absolute, true))
        return std::optional<Bytes>();

    // 3. The user must be allowed to read it.
    if (auto allowed = m_computer.vfs.check_access(absolute, m_computer.user, true, false, false); !allowed)
        return std::unexpected(allowed.error().display());

    // 4. Its bytes; a directory, for one, fails.
    auto bytes = m_computer.vfs.read(absolute);
    if (!bytes)
        return std::unexpected(bytes.error().display());
    return std::optional<Bytes>(std::move(*bytes));
}

std::expected<void, std::string> MachineFiles::write(std::string_view path, const Bytes& data)
{
    std::string absolute = normalize_path(m_computer.cwd, path);
    if (auto written = m_computer.vfs.write_as(absolute, data, m_computer.user, m_now); !written)
        return std::unexpected(written.error().display());
    return {};
}

bool reads_stdin(std::span<const std::string> words)
{
    // 1. The command alone reads its SQL from standard input.
    if (words.size() <= 1)
        return true;

    // 2. Count positional words: options (and the values of those that take one) until
    //    the database name, then everything.
    static constexpr std::array<std::string_view, 5> with_value = { "cmd", "init", "newline", "separator", "nullvalue" };
    std::size_t positional = 0;
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string_view word = words[i];
        if (positional > 0 || word.empty() || word[0] != '-') {
            ++positional;
            continue;
        }
        auto start = word.find_first_not_of('-');
        std::string_view name = start == std::string_view::npos ? std::string_view() : word.substr(start);
        if (std::ranges::find(with_value, name) != with_value.end())
            ++i; // the option's value, whatever it is
    }

    // 3. SQL text follows the database name only with two positional words or more.
    return positional < 2;
}

} // namespace hv::computer::sqlite
