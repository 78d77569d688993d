// `realpath` and `readlink`: canonical paths with links resolved, and link targets.
#include <array>
#include <optional>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/names.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::textutils {

using namespace computer;
using namespace command;

namespace {

// Link replacements made for one component before the walk goes on with the next.
constexpr unsigned max_component_hops = 16;

// Whether the user may look into the directory that holds `path`: search permission
// on it and on every directory on the way. A directory that does not exist hides
// nothing.
std::expected<void, VfsError::Kind> reachable(const Computer& computer, std::string_view path)
{
    std::string_view directory = path_directory(path);
    auto meta = computer.vfs.metadata(directory, true);
    if (!meta || !meta->is_dir)
        return {};
    auto access = computer.vfs.check_access(directory, computer.user, false, false, true);
    if (!access && access.error().kind == VfsError::Kind::PermissionDenied)
        return std::unexpected(VfsError::Kind::PermissionDenied);
    return {};
}

// The absolute path with its links resolved component by component; a missing
// component stays as text.
std::expected<std::string, VfsError::Kind> resolve(const Computer& computer, std::string_view absolute)
{
    std::string current = "/";
    for (std::string_view name : path_components(absolute)) {
        current = join_path(current, name);
        for (unsigned hop = 0; hop < max_component_hops; ++hop) {
            HV_TRY(reachable(computer, current));
            auto meta = computer.vfs.metadata(current, false);
            if (!meta || !meta->is_symlink)
                break;
            auto target = computer.vfs.read_link(current);
            if (!target)
                break;
            current = normalize_path(target->starts_with('/') ? "/" : path_directory(current), *target);
        }
    }
    return current;
}

} // namespace

CommandOutcome cmd_realpath(const Invocation& call)
{
    std::string name(call.name);
    const Computer& computer = call.computer;

    // 1-3. Options, -z refused, at least one operand.
    static constexpr std::array<LongOption, 7> long_options = { {
        { "canonicalize-missing", U'm' },
        { "canonicalize-existing", U'e' },
        { "no-symlinks", U's' },
        { "canonicalize", U'f' },
        { "quiet", U'q' },
        { "silent", U'q' },
        { "zero", U'z' },
    } };
    auto parsed = HV_TRY(options(name, call.args(), U"emsfnqz", U"", long_options));
    if (has_option(parsed, U'z'))
        return std::unexpected(Fail::usage(name + ": -z (NUL output) is not modelled by this world"));
    if (parsed.operands.empty())
        return std::unexpected(Fail::usage(name + ": missing operand\n" + usage_line(name)));

    // 4. The mode: readlink prints link targets unless -f, -e or -m asks for paths.
    bool readlink = name == "readlink";
    bool existing = has_option(parsed, U'e');
    bool missing = has_option(parsed, U'm');
    bool canonical = !readlink || existing || missing || has_option(parsed, U'f');
    bool quiet = has_option(parsed, U'q');
    bool literal = has_option(parsed, U's');

    // 5. Each operand in turn; the first failure ends the command unless -q skips it.
    std::string out;
    for (const auto& operand : parsed.operands) {
        std::string absolute = normalize_path(computer.cwd, operand);
        std::optional<VfsError::Kind> failed;
        if (!canonical) {
            auto reach = reachable(computer, absolute);
            auto target = computer.vfs.read_link(absolute);
            if (!reach)
                failed = reach.error();
            else if (!target)
                failed = target.error().kind;
            else
                out += *target + "\n";
        } else {
            std::expected<std::string, VfsError::Kind> candidate = absolute;
            if (!literal)
                candidate = resolve(computer, absolute);
            else if (auto reach = reachable(computer, absolute); !reach)
                candidate = std::unexpected(reach.error());
            // The final check: the path must exist under -e and for readlink -f; a
            // path hidden from the user exists for nobody.
            if (!candidate) {
                failed = candidate.error();
            } else if (auto reach = reachable(computer, *candidate); !reach) {
                failed = reach.error();
            } else if (computer.vfs.lookup(*candidate, true)) {
                out += *candidate + "\n";
            } else if (!existing && (!readlink || missing)) {
                out += *candidate + "\n";
            } else {
                failed = VfsError::Kind::NotFound;
            }
        }
        if (failed && !quiet)
            return std::unexpected(Fail::io(name, operand, *failed));
    }

    // 6. Everything collected, only when nothing failed.
    return out;
}

} // namespace hv::commands::textutils
