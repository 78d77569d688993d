// `md5sum`, `sha1sum` and `sha256sum`: digest lines, and the checking of them.
#include <array>
#include <map>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/datautils/digests.hpp"
#include "hv/commands/datautils/tools.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::datautils {

using namespace command;
using namespace computer;

namespace {

// Digests of the files one command has read, by absolute path ("-" for standard
// input), so that naming a file many times reads and hashes it once.
class DigestCache {
public:
    DigestCache(const Invocation& call)
        : m_call(call)
    {
    }

    std::expected<std::string, Fail> of(std::string_view operand)
    {
        std::string key = operand == "-" ? "-" : normalize_path(m_call.computer.cwd, operand);
        auto found = m_digests.find(key);
        if (found != m_digests.end())
            return found->second;
        Bytes bytes = HV_TRY(read_bytes(m_call.computer, m_call.name, operand, m_call.input));
        return m_digests.emplace(std::move(key), digest(m_call.name, bytes)).first->second;
    }

private:
    const Invocation& m_call;
    std::map<std::string, std::string> m_digests;
};

} // namespace

CommandOutcome cmd_checksum(const Invocation& call)
{
    static constexpr std::array<LongOption, 3> long_options = { {
        { "check", U'c' },
        { "binary", U'b' },
        { "text", U't' },
    } };
    std::string_view name = call.name;
    auto parsed = HV_TRY(options(name, call.args(), U"cbt", U"", long_options));
    std::vector<std::string> inputs = parsed.operands;
    if (inputs.empty())
        inputs.emplace_back("-");
    DigestCache digests(call);
    textutils::Output out;

    // Digest mode: one line per input; the first unreadable one fails the command.
    if (!has_option(parsed, U'c')) {
        for (const auto& input : inputs) {
            std::string digest = HV_TRY(digests.of(input));
            out.add(fmt::format("{}  {}\n", digest, input));
        }
        return out.take(name);
    }

    // Check mode: each check list's lines name a file and its expected digest.
    std::uint64_t failures = 0;
    for (const auto& input : inputs) {
        std::string list = HV_TRY(read_text(call.computer, name, input, call.input));
        for (std::string_view line : textutils::lines_of(list)) {
            if (out.full())
                break;

            // 3. The digest up to the first white space; then spaces and asterisks.
            std::optional<std::size_t> space;
            std::size_t after = 0;
            utf8::for_each(line, [&](char32_t c, std::size_t at) {
                if (!space && utf8::is_white_space(c)) {
                    space = at;
                    after = at + utf8::decode(line, at).length;
                }
            });
            if (!space)
                continue;
            std::string_view expected = line.substr(0, *space);
            std::string_view file = line.substr(after);
            file.remove_prefix(std::min(file.find_first_not_of(" *"), file.size()));

            // 4-5. The file's digest, or the reason it could not be read.
            auto actual = digests.of(file);
            if (!actual) {
                out.add(actual.error().message);
                out.add(fmt::format("\n{}: FAILED open or read\n", file));
                ++failures;
            } else if (*actual == expected) {
                out.add(fmt::format("{}: OK\n", file));
            } else {
                out.add(fmt::format("{}: FAILED\n", file));
                ++failures;
            }
        }
    }

    // 6. A warning and status 1 when any file failed.
    std::string report = HV_TRY(out.take(name));
    if (failures == 0)
        return report;
    Fail fail = Fail::from(fmt::format("{}: WARNING: {} computed checksum did NOT match", name, failures));
    fail.stdout_text = std::move(report);
    return std::unexpected(std::move(fail));
}

} // namespace hv::commands::datautils
