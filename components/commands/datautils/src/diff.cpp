// `diff`: the command: its options, what it compares (two files, a file and a
// directory, two directories, two trees) and the reading of each pair.
#include <algorithm>
#include <array>
#include <set>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/datautils/diff_text.hpp"
#include "hv/commands/datautils/tools.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/computer/computer.hpp"
#include "count_value.hpp"

namespace hv::commands::datautils {

using namespace command;
using namespace computer;

namespace {

bool is_directory(const Computer& computer, std::string_view path)
{
    auto metadata = computer.vfs.metadata(normalize_path(computer.cwd, path), true);
    return metadata && metadata->is_dir;
}

// The entry names of a directory the user may read and search; none otherwise.
std::vector<std::string> listing(const Computer& computer, const std::string& path)
{
    if (!computer.vfs.check_access(path, computer.user, true, false, true))
        return {};
    auto names = computer.vfs.list(path);
    return names ? std::move(*names) : std::vector<std::string>();
}

// "{}/{}" of a path as typed and a name.
std::string joined(std::string_view path, std::string_view name) { return fmt::format("{}/{}", path, name); }

// The text after the last "/" of an operand as typed.
std::string_view base_of(std::string_view operand)
{
    auto slash = operand.rfind('/');
    return slash == std::string_view::npos ? operand : operand.substr(slash + 1);
}

// One pair of files: both looked up, both read, then compared as text.
std::expected<DiffOutcome, Fail> compare_pair(const Computer& computer, const std::string& path1,
    const std::string& path2, const DiffOptions& options, std::string_view input)
{
    // 1-2. A path that cannot be looked up is missing: a failure without -N.
    auto exists = [&](const std::string& path) {
        return computer.vfs.lookup(normalize_path(computer.cwd, path), true).has_value();
    };
    bool exists1 = exists(path1), exists2 = exists(path2);
    for (const auto& [path, found] : { std::pair { &path1, exists1 }, std::pair { &path2, exists2 } }) {
        if (!found && !options.new_file)
            return std::unexpected(Fail::usage(fmt::format("diff: {}: No such file or directory", *path)));
    }

    // 3. The bytes of each file that exists ("-" is a path here, not standard input).
    auto read = [&](const std::string& path, bool found) -> std::expected<std::string, Fail> {
        if (!found)
            return std::string();
        auto bytes = HV_TRY(read_bytes(computer, "diff", path == "-" ? "./-" : path, input));
        return to_string(bytes);
    };
    std::string bytes1 = HV_TRY(read(path1, exists1));
    std::string bytes2 = HV_TRY(read(path2, exists2));

    // 4. The comparison of the texts.
    auto text = [](const std::string& bytes) {
        return utf8::is_valid(bytes) ? bytes : utf8::lossy(bytes, utf8::Replace::each_byte);
    };
    return diff_text(path1, path2, text(bytes1), text(bytes2), options, bytes1 != bytes2);
}

// Every file and link below a directory, by its path relative to the root.
std::vector<std::string> tree_files(const Computer& computer, const std::string& root)
{
    std::vector<std::string> files;
    std::vector<std::string> stack = { root };
    while (!stack.empty()) {
        std::string directory = std::move(stack.back());
        stack.pop_back();
        for (const auto& name : listing(computer, directory)) {
            std::string child = directory == "/" ? "/" + name : directory + "/" + name;
            auto metadata = computer.vfs.metadata(child, false);
            if (metadata && metadata->is_dir)
                stack.push_back(std::move(child));
            else
                files.push_back(std::move(child));
        }
    }
    std::ranges::sort(files);
    std::string prefix = root == "/" ? "/" : root + "/";
    for (auto& file : files)
        file.erase(0, prefix.size());
    return files;
}

constexpr std::array<LongOption, 10> diff_long_options = { {
    { "brief", U'q' },
    { "recursive", U'r' },
    { "ignore-case", U'i' },
    { "ignore-all-space", U'w' },
    { "ignore-space-change", U'b' },
    { "ignore-blank-lines", U'B' },
    { "report-identical-files", U's' },
    { "new-file", U'N' },
    { "context", U'c' },
    { "unified", U'U' },
} };

} // namespace

CommandOutcome cmd_diff(const Invocation& call)
{
    // 1. "-U5" and "-u5" stand for "--unified=5".
    std::vector<std::string> words;
    for (const auto& word : call.args()) {
        bool digits = word.size() > 2 && (word.starts_with("-U") || word.starts_with("-u"))
            && std::all_of(word.begin() + 2, word.end(), ascii::is_digit);
        words.push_back(digits ? "--unified=" + word.substr(2) : word);
    }
    auto parsed = HV_TRY(options("diff", words, U"qriwbBsNcu", U"U", diff_long_options));

    // 2. The options; -U must be a count.
    DiffOptions options;
    options.unified = has_option(parsed, U'u') || has_option(parsed, U'U');
    if (auto value = textutils::last_value(parsed, U'U'))
        options.unified_context = HV_TRY(count_value("diff: invalid context length", *value));
    options.context = has_option(parsed, U'c');
    options.brief = has_option(parsed, U'q');
    options.report_identical = has_option(parsed, U's');
    options.ignore_case = has_option(parsed, U'i');
    options.ignore_space_change = has_option(parsed, U'b');
    options.ignore_all_space = has_option(parsed, U'w');
    options.ignore_blank_lines = has_option(parsed, U'B');
    options.recursive = has_option(parsed, U'r');
    options.new_file = has_option(parsed, U'N');

    // 3. Two operands.
    if (parsed.operands.size() != 2)
        return std::unexpected(Fail::usage("diff: missing operand\n" + usage_line("diff")));
    const std::string& file1 = parsed.operands[0];
    const std::string& file2 = parsed.operands[1];

    // What to compare: pairs of paths as typed, in order; common subdirectories of two
    // directories compared without -r are reported and not entered.
    const Computer& computer = call.computer;
    bool directory1 = is_directory(computer, file1), directory2 = is_directory(computer, file2);
    textutils::Output out;
    bool differ = false;
    auto compare = [&](const std::string& path1, const std::string& path2) -> std::expected<void, Fail> {
        auto outcome = HV_TRY(compare_pair(computer, path1, path2, options, call.input));
        out.add(outcome.text);
        differ = differ || outcome.differ;
        return {};
    };
    if (!directory1 && !directory2) {
        HV_TRY(compare(file1, file2));
    } else if (!directory1) {
        HV_TRY(compare(file1, joined(file2, base_of(file1))));
    } else if (!directory2) {
        HV_TRY(compare(joined(file1, base_of(file2)), file2));
    } else if (!options.recursive) {
        std::set<std::string> names;
        for (const auto& root : { file1, file2 }) {
            for (auto& name : listing(computer, normalize_path(computer.cwd, root)))
                names.insert(std::move(name));
        }
        for (const auto& name : names) {
            std::string path1 = joined(file1, name), path2 = joined(file2, name);
            if (is_directory(computer, path1) && is_directory(computer, path2))
                out.add(fmt::format("Common subdirectories: {} and {}\n", path1, path2));
            else
                HV_TRY(compare(path1, path2));
        }
    } else {
        std::set<std::string> relative;
        for (const auto& root : { file1, file2 }) {
            for (auto& path : tree_files(computer, normalize_path(computer.cwd, root)))
                relative.insert(std::move(path));
        }
        for (const auto& path : relative)
            HV_TRY(compare(joined(file1, path), joined(file2, path)));
    }

    // The reports in order: status 1 when any pair differs.
    std::string text = HV_TRY(out.take("diff"));
    if (!differ)
        return text;
    Fail fail = Fail::from("");
    fail.stdout_text = std::move(text);
    return std::unexpected(std::move(fail));
}

} // namespace hv::commands::datautils
