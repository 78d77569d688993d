/*
 * Builds a listing as one string from the virtual file system's metadata, changing nothing. File
 * operands are rendered at once, while directories wait in a queue; each one taken from the front
 * is filtered and sorted by block and turned into text by render. Under -R its subdirectories go
 * back to the front of the queue. render reads each entry's status once and passes it on to the
 * JSON or long layout, or prints plain names itself. Entries and status are matched by index, so
 * the two lists must keep the same length and order.
 */
#include "hv/commands/files/ls.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>

#include <fmt/format.h>

#include "file_common.hpp"
#include "hv/base/try.hpp"
#include "hv/command/options.hpp"
#include "hv/command/sizes.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::files {

using namespace computer;
using namespace command;

namespace {

// These two options have no letter of their own. Their codes must differ from each other and from
// the letters ls accepts, since has_option and last_value look options up by code.
constexpr char32_t color_code = private_code(1);
constexpr char32_t json_code = private_code(2);

// Holds what the filtering, sorting and layout functions need. The -d and -R options stay local to
// ls, because they only steer which directories are queued.
struct LsFlags {
    bool all = false;
    bool almost_all = false;
    bool long_layout = false;
    bool human = false;
    bool classify = false;
    bool slash = false;
    bool reverse = false;
    bool time = false;
    bool size = false;
    bool inode = false;
    bool numeric = false;
    bool json = false;
};

// The name keeps the spelling the user gave, such as "src/a", and the path is what lookups use, so
// a listing never has to resolve printed text.
struct Entry {
    std::string name; // what is printed
    std::string path; // absolute, where the status is read
};

std::string date_text(std::uint64_t tick)
{
    CivilTime t = clock(tick);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// The day is padded to two places with a space, so day 5 takes as much room as day 15 and the
// names after it line up. Year and seconds are left out here; the JSON layout gets them from
// date_text.
std::string long_date(std::uint64_t tick)
{
    CivilTime t = clock(tick);
    return fmt::format("{} {:>2} {:02}:{:02}", month_abbreviation(t.month), t.day, t.hour, t.minute);
}

// With both -F and -p, -F decides alone. The symlink test comes before the mode test, so a link
// gets "@" whatever its mode bits are. One execute bit of any class is enough for "*": 0755 and
// 0610 get it, 0644 does not.
std::string indicator(const LsFlags& flags, const Metadata& meta)
{
    if (flags.classify) {
        if (meta.is_symlink)
            return "@";
        if (meta.is_dir)
            return "/";
        return (meta.mode & 0111) ? "*" : "";
    }
    if (flags.slash && meta.is_dir)
        return "/";
    return "";
}

std::string render_json(const std::vector<Entry>& entries, const std::vector<std::optional<Metadata>>& status)
{
    std::string out = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            out += ",";
        const auto& meta = status[i];
        // An entry whose status could not be read still gets an object, so the array has one
        // element per entry.
        if (!meta) {
            out += "{\"name\":" + json_string(entries[i].name) + ",\"kind\":\"unknown\"}";
            continue;
        }
        std::string_view kind = meta->is_symlink ? "symlink" : meta->is_dir ? "directory" : "file";
        // Names, paths, owners and groups may hold any character and go through json_string; the
        // quoted dates and mode need no escaping. The mode is a string because a JSON number
        // cannot start with zero: 0644 is written "0644". The object stays open here so that a
        // link target can be added before the closing brace.
        out += fmt::format("{{\"name\":{},\"path\":{},\"kind\":\"{}\",\"size\":{},\"mode\":\"{:04o}\",\"owner\":{},"
                           "\"group\":{},\"links\":{},\"inode\":{},\"atime\":\"{}\",\"mtime\":\"{}\",\"ctime\":\"{}\"",
            json_string(entries[i].name), json_string(entries[i].path), kind, shown_size(*meta), meta->mode & 07777,
            json_string(meta->owner), json_string(meta->group), meta->links, meta->inode, date_text(meta->accessed),
            date_text(meta->modified), date_text(meta->changed));
        if (meta->target)
            out += ",\"target\":" + json_string(*meta->target);
        out += "}";
    }
    return out + "]\n";
}

// Measures first and prints second: every size text and column width must be known before the
// first line, or the columns would not align.
std::string render_long(const Computer& computer, const std::vector<Entry>& entries,
    const std::vector<std::optional<Metadata>>& status, const LsFlags& flags, bool show_total)
{
    // 1. Size texts.
    std::vector<std::string> sizes;
    // Each status adds exactly one text, "?" when unread, so sizes[i] belongs to entries[i].
    for (const auto& meta : status) {
        if (!meta)
            sizes.emplace_back("?");
        else
            sizes.push_back(flags.human ? human(shown_size(*meta)) : std::to_string(shown_size(*meta)));
    }

    // 2. Total blocks of four kibibytes.
    std::uint64_t total = 0;
    // Sizes are rounded up to whole blocks: 0 bytes count 0, 1 and 4096 count 4, and 4097 counts
    // 8. Unread entries add nothing.
    for (const auto& meta : status) {
        if (meta)
            total += 4 * ((shown_size(*meta) + 4095) / 4096);
    }

    // 3. Column widths.
    auto owner_text = [&](const Metadata& meta) {
        return flags.numeric ? std::to_string(computer.hardware.uid) : meta.owner;
    };
    auto group_text = [&](const Metadata& meta) {
        return flags.numeric ? std::to_string(computer.hardware.gid) : meta.group;
    };
    std::size_t links_width = 0, owner_width = 0, group_width = 0, size_width = 0;
    bool any = false;
    for (const auto& meta : status) {
        if (!meta)
            continue;
        any = true;
        links_width = std::max(links_width, std::to_string(meta->links).size());
        owner_width = std::max(owner_width, owner_text(*meta).size());
        group_width = std::max(group_width, group_text(*meta).size());
    }
    if (!any)
        links_width = owner_width = group_width = 1;
    // The size column is shared by read and unread rows, so "?" takes part in its width.
    for (const auto& size : sizes)
        size_width = std::max(size_width, size.size());
    if (sizes.empty())
        size_width = 1;

    // 4. The total line.
    std::string out;
    if (show_total)
        out += fmt::format("total {}\n", total);

    // 5. One line per entry.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& meta = status[i];
        if (!meta) {
            out += fmt::format("?????????? ? ? ? {:>{}} ? {}\n", sizes[i], size_width, entries[i].name);
            continue;
        }
        std::string inode = flags.inode ? std::to_string(meta->inode) + " " : "";
        // A nested {} takes its width from the argument right after the value, so each padded
        // value must be followed by its width. Link count 3 with width 2 prints as " 3". Numbers
        // align right and names align left.
        out += fmt::format("{}{} {:>{}} {:<{}} {:<{}} {:>{}} {} {}{}", inode,
            mode_string(meta->mode, meta->is_dir, meta->is_symlink), meta->links, links_width, owner_text(*meta),
            owner_width, group_text(*meta), group_width, sizes[i], size_width, long_date(meta->modified),
            entries[i].name, indicator(flags, *meta));
        // The target comes after the indicator, so with -F a link reads "name@ -> target".
        if (meta->target)
            out += " -> " + *meta->target;
        out += "\n";
    }
    return out;
}

// JSON wins over the long layout, and that over plain names. show_total matters to the long layout
// alone.
std::string render(const Computer& computer, const std::vector<Entry>& entries, const LsFlags& flags, bool show_total)
{
    std::vector<std::optional<Metadata>> status;
    for (const auto& entry : entries) {
        // Links are not followed, so a link is described as itself. A failed lookup becomes an
        // empty status and is shown with placeholders; it does not end the listing.
        auto meta = computer.vfs.metadata(entry.path, false);
        status.push_back(meta ? std::optional<Metadata>(std::move(*meta)) : std::nullopt);
    }
    if (flags.json)
        return render_json(entries, status);
    if (flags.long_layout)
        return render_long(computer, entries, status, flags, show_total);
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& meta = status[i];
        if (flags.inode)
            out += meta ? std::to_string(meta->inode) + " " : "? ";
        out += entries[i].name;
        if (meta)
            out += indicator(flags, *meta);
        out += "\n";
    }
    return out;
}

// The readable names of a directory in name order, or the file-system failure.
std::expected<std::vector<std::string>, Fail> readable_names(const Computer& computer, std::string_view path)
{
    // The listing call below is not given a user, so the permission check has to happen here
    // first.
    if (auto access = computer.vfs.check_access(path, computer.user, true, false, true); !access)
        return std::unexpected(Fail::from(access.error()));
    auto names = computer.vfs.list(path);
    if (!names)
        return std::unexpected(Fail::from(names.error()));
    return std::move(*names);
}

// The order of steps matters: hidden names are dropped before sorting, reversal follows sorting,
// and "." and ".." are added last so that neither sort nor reversal moves them.
std::expected<std::vector<Entry>, Fail> block(const Computer& computer, const Entry& directory,
    const LsFlags& flags)
{
    // 1-2. Names in the file system's order.
    auto names = HV_TRY(readable_names(computer, directory.path));

    // 3. Hidden names.
    std::vector<std::string> kept;
    for (auto& name : names) {
        if (flags.all || flags.almost_all || !name.starts_with('.'))
            kept.push_back(std::move(name));
    }

    // 4. Stable sorts: time wins over size.
    auto key = [&](const std::string& name) -> std::uint64_t {
        auto meta = computer.vfs.metadata(normalize_path(directory.path, name), false);
        // A name without readable status gets key 0 and so sorts among the oldest or smallest.
        if (!meta)
            return 0;
        // The key is used only when -t or -S is set, so the absence of -t means size here.
        return flags.time ? meta->modified : shown_size(*meta);
    };
    if (flags.time || flags.size) {
        std::vector<std::pair<std::uint64_t, std::string>> keyed;
        // Keys are read once per name, so the sort does no lookups. The string is moved when the
        // pair is built, after key(name) has already read it.
        for (auto& name : kept)
            keyed.emplace_back(key(name), std::move(name));
        // Larger keys come first, and equal keys keep the file system's order. Sizes a=10, b=30,
        // c=10 give b, a, c, and the reversal below turns that into c, a, b.
        std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) { return a.first > b.first; });
        kept.clear();
        for (auto& [k, name] : keyed)
            kept.push_back(std::move(name));
    }

    // 5. Reverse.
    if (flags.reverse)
        std::ranges::reverse(kept);

    // 6-7. "." and ".." first under -a.
    std::vector<Entry> entries;
    if (flags.all) {
        entries.push_back({ ".", normalize_path(directory.path, ".") });
        entries.push_back({ "..", normalize_path(directory.path, "..") });
    }
    for (auto& name : kept) {
        // The path must be built before the name is moved into the entry.
        std::string path = normalize_path(directory.path, name);
        entries.push_back({ std::move(name), std::move(path) });
    }
    return entries;
}

// Gives the directories to visit next under -R, in the file system's order: -t, -S and -r affect
// the printed names but not the order of descent.
std::expected<std::vector<Entry>, Fail> subdirectories(const Computer& computer, const Entry& directory,
    const LsFlags& flags)
{
    auto names = HV_TRY(readable_names(computer, directory.path));
    // Stripping slashes avoids doubled ones: "src/" with child "a" gives "src/a". For "/" the
    // prefix becomes empty, which gives "/a".
    std::string prefix = directory.name;
    while (prefix.ends_with('/'))
        prefix.pop_back();
    std::vector<Entry> out;
    for (auto& name : names) {
        if (!(flags.all || flags.almost_all || name.empty() || !name.starts_with('.')))
            continue;
        std::string path = normalize_path(directory.path, name);
        // Without following links, a symlink to a directory is not entered, so a link back to an
        // ancestor cannot make the walk endless.
        auto meta = computer.vfs.metadata(path, false);
        if (!meta || !meta->is_dir)
            continue;
        out.push_back({ prefix + "/" + name, std::move(path) });
    }
    return out;
}

} // namespace

std::string json_string(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        // The unsigned value is needed for the control-character test. Where char is signed, bytes
        // of 0x80 and above would be negative and be escaped by mistake; this way UTF-8 text is
        // copied unchanged.
        auto byte = static_cast<unsigned char>(c);
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (byte < 0x20)
            out += fmt::format("\\u{:04x}", byte);
        else
            out.push_back(c);
    }
    return out + "\"";
}

CommandOutcome ls(const Computer& computer, std::span<const std::string> words)
{
    // 1. Options; --color takes a value that must name no colour.
    static constexpr std::array<LongOption, 11> long_options = { {
        { "all", U'a' },
        { "almost-all", U'A' },
        { "directory", U'd' },
        { "human-readable", U'h' },
        { "classify", U'F' },
        { "inode", U'i' },
        { "reverse", U'r' },
        { "recursive", U'R' },
        { "numeric-uid-gid", U'n' },
        { "color", color_code },
        { "json", json_code },
    } };
    // The list ends with a zero, like the string literals other commands pass, because the private
    // code cannot be typed as a letter in one.
    constexpr char32_t valued[] = { color_code, 0 };
    auto parsed = HV_TRY(options("ls", words, U"aAldh1FpirtSRn", valued, long_options));
    // The output has no colours, so modes that permit plain text are accepted and others, such as
    // "always", are usage errors.
    if (auto color = last_value(parsed, color_code)) {
        constexpr std::array<std::string_view, 5> accepted = { "", "no", "none", "auto", "never" };
        if (std::ranges::find(accepted, *color) == accepted.end())
            return std::unexpected(Fail::usage("ls: unsupported --color mode `" + *color + "`"));
    }

    // 2. Flags and operands.
    LsFlags flags;
    flags.all = has_option(parsed, U'a');
    flags.almost_all = has_option(parsed, U'A');
    flags.long_layout = has_option(parsed, U'l');
    flags.human = has_option(parsed, U'h');
    flags.classify = has_option(parsed, U'F');
    flags.slash = has_option(parsed, U'p');
    flags.reverse = has_option(parsed, U'r');
    flags.time = has_option(parsed, U't');
    flags.size = has_option(parsed, U'S');
    flags.inode = has_option(parsed, U'i');
    flags.numeric = has_option(parsed, U'n');
    flags.json = has_option(parsed, json_code);
    bool as_entries = has_option(parsed, U'd');
    bool recursive = has_option(parsed, U'R');
    std::vector<std::string> operands = parsed.operands;
    if (operands.empty())
        operands.emplace_back(".");

    // 3. File operands at once, directories into the queue.
    std::string out;
    std::deque<Entry> queue;
    std::size_t directory_operands = 0;
    for (const auto& operand : operands) {
        std::string path = normalize_path(computer.cwd, operand);
        auto meta = computer.vfs.metadata(path, false);
        if (!meta)
            return std::unexpected(
                Fail::from("cannot access '" + operand + "': No such file or directory"));
        bool is_dir = meta->is_dir;
        // An operand that links to a directory is listed as that directory. A dangling link fails
        // the second lookup and stays an entry of its own.
        if (!is_dir && meta->is_symlink) {
            auto followed = computer.vfs.metadata(path, true);
            is_dir = followed && followed->is_dir;
        }
        if (is_dir && !as_entries) {
            queue.push_back({ operand, std::move(path) });
            ++directory_operands;
        } else {
            // Each file operand is rendered separately, so long columns are not aligned between
            // them and --json writes one array per operand.
            out += render(computer, { Entry { operand, std::move(path) } }, flags, false);
        }
    }

    // 4. Headers unless JSON, or a single directory alone.
    bool headers = !(flags.json || (directory_operands <= 1 && !recursive && out.empty()));

    // 5. The queue, depth first under -R.
    while (!queue.empty()) {
        Entry directory = std::move(queue.front());
        queue.pop_front();
        // A blank line separates a directory from whatever was printed before it, so the first
        // section gets none.
        if (!out.empty())
            out += "\n";
        // The choice was fixed before the loop: a lone directory has no heading, but "ls a.txt
        // src" prints one because the file has already filled out.
        if (headers)
            out += directory.name + ":\n";
        auto entries = HV_TRY(block(computer, directory, flags));
        out += render(computer, entries, flags, true);
        if (recursive) {
            auto children = HV_TRY(subdirectories(computer, directory, flags));
            // Inserting at the front makes the walk depth first: with b still waiting, children x
            // and y of a give x, y, b.
            queue.insert(queue.begin(), children.begin(), children.end());
        }
    }
    return out;
}

} // namespace hv::commands::files
